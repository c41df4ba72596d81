// The package's faces, in "fonts" beside the program.
#include "hosts/web/shim/Faces.h"
#include "hosts/windows/shim/Win32.h"

namespace morvask::web {

std::string FontFolder() {
  return windows::ProgramFolder() + "\\fonts";
}

}  // namespace morvask::web
