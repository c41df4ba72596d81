#pragma once
// Where the bundled faces are: in the browser's file system, the page's
// folder (FontFolder.cpp); on Windows, the folder beside the program.
#include <string>

namespace morvask::web {

std::string FontFolder();

}  // namespace morvask::web
