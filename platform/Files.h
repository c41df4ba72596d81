#pragma once
// Opening files that the user names: never hanging on a FIFO or a device,
// and telling the system's reason when a file cannot be used.
#include <string>

#include "platform/UniqueFd.h"

namespace morvask {

// Opens path read-only and keeps it only when it is a regular file. open()
// of a FIFO would wait for a writer, so it opens without blocking and looks
// before reading. On failure: an empty descriptor, and the reason ("Is a
// directory", "Permission denied", "not a regular file") in why. extraFlags
// adds flags such as O_NOFOLLOW.
UniqueFd OpenRegularFile(const std::string& path, std::string* why = nullptr, int extraFlags = 0);
// The same, relative to an open folder.
UniqueFd OpenRegularFileAt(int folder, const std::string& name, std::string* why = nullptr,
                           int extraFlags = 0);

}  // namespace morvask
