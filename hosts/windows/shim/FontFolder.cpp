// The package's faces, in "fonts" beside the program.
#include "Win32.h"
#include "hosts/web/shim/Faces.h"

namespace morvask::web {

std::string FontFolder() {
  return windows::ProgramFolder() + "\\fonts";
}

}  // namespace morvask::web
