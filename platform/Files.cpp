/*
 * Turns a path, or a name within a folder, into a read-only descriptor; both entry points share
 * one open-then-inspect routine, and every refusal leaves through one helper.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace morvask {
namespace {

UniqueFd Failed(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return {};
}

}  // namespace

UniqueFd OpenRegularFileAt(int folder, const std::string& name, std::string* why, int extraFlags) {
  UniqueFd fd(
      ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | extraFlags));
  if (!fd) return Failed(why, std::strerror(errno));
  struct stat st {};
  // Asks the descriptor rather than the path, so a rename in between cannot change which file is
  // judged.
  if (::fstat(fd.Get(), &st) != 0) return Failed(why, std::strerror(errno));
  // A directory opens read-only without error, so the reason is supplied here.
  if (S_ISDIR(st.st_mode)) return Failed(why, std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) return Failed(why, "not a regular file");
  // Reads of a regular file never block; plain mode all the same.
  ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

UniqueFd OpenRegularFile(const std::string& path, std::string* why, int extraFlags) {
  return OpenRegularFileAt(AT_FDCWD, path, why, extraFlags);
}

}  // namespace morvask
