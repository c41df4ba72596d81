/*
 * Gives the fixed font folder without a trailing slash, which FcFontMatch adds.
 */
#include "hosts/web/shim/Faces.h"

namespace morvask::web {

std::string FontFolder() {
  return "/fonts";
}

}  // namespace morvask::web
