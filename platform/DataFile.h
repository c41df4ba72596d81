#pragma once
// Opening a file that game data names (a sound file) inside the data folder,
// which is the current directory. Names come from the archive, so they are
// not trusted: absolute names and ".." parts are refused, and so is anything
// that is not a regular file (a FIFO or device is never opened for reading).
// Data written on Windows is found too: "\" separates folders like "/", a
// part that does not exist exactly is matched ignoring letter case within
// its folder, and a Shift-JIS name is also tried as UTF-8.
#include <string_view>

#include "platform/UniqueFd.h"

namespace morvask {

// The open file, read-only and blocking; an empty descriptor when there is
// no such file or the name is refused.
UniqueFd OpenDataFile(std::string_view name);
// The same inside the folder open as descriptor folder (AT_FDCWD: the
// current directory), for the tools that check a data folder.
UniqueFd OpenDataFileAt(int folder, std::string_view name);

}  // namespace morvask
