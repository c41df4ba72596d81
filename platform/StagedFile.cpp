/*
 * Makes a file without a name in a folder, takes its bytes and links it into place once it is
 * whole. Create must come first: it stores the folder's descriptor, which publishing and the
 * destructor use. Where the folder refuses nameless files, the file gets a random temporary name
 * in temp_, so an empty temp_ means the nameless way. Both ways meet in LinkAs.
 */
#include "platform/StagedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace morvask {
namespace {

bool Failed(std::string& why) {
  why = std::strerror(errno);
  return false;
}

std::string FreshName(std::string_view base) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  // The cut keeps the name within the usual limit of 255 bytes: 1 + 200 + 5 + 8 is at most 214.
  std::string name = "." + std::string(base.substr(0, 200)) + ".new-";
  for (int i = 0; i < 8; ++i) name += kLetters[random() % 36];
  return name;
}

}  // namespace

bool StagedFile::Create(int folder, std::string& why) {
  folder_ = folder;
  fd_.Reset(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644));
  if (fd_) return true;
  // These three mean the kernel or file system has no O_TMPFILE; other errors, such as a folder
  // without write permission, are final.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return Failed(why);
  for (int attempt = 0; attempt < 100 && !fd_; ++attempt) {
    temp_ = FreshName("staged");
    fd_.Reset(::openat(folder, temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       0644));
    // Only a name already taken is worth another draw.
    if (!fd_ && errno != EEXIST) break;
  }
  if (!fd_) temp_.clear();
  return fd_ ? true : Failed(why);
}

StagedFile::~StagedFile() {
  if (!temp_.empty()) ::unlinkat(folder_, temp_.c_str(), 0);
}

bool StagedFile::Write(std::string_view bytes, std::string& why) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_.Get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Failed(why);
    // A write may take only part of the bytes; the rest goes round again.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool StagedFile::LinkAs(const std::string& name) {
  if (!temp_.empty()) {
    // A named stand-in cannot refuse to replace: link it, then drop its name.
    if (::linkat(folder_, temp_.c_str(), folder_, name.c_str(), 0) != 0) return false;
    ::unlinkat(folder_, temp_.c_str(), 0);
    // Emptied so that the destructor does not unlink a name this file no longer holds.
    temp_.clear();
    return true;
  }
  // A nameless file can be linked only through its descriptor; following the /proc link reaches
  // the file itself.
  const std::string self = "/proc/self/fd/" + std::to_string(fd_.Get());
  return ::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool StagedFile::PublishNew(const std::string& name, std::string& why) {
  return LinkAs(name) ? true : Failed(why);
}

bool StagedFile::PublishOver(const std::string& name, std::string& why) {
  // Linked under a fresh name first, then renamed over the old file.
  std::string fresh;
  // linkat refuses an existing name, while renameat replaces it in one step, hence the detour.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fresh = FreshName(name);
    if (LinkAs(fresh)) break;
    if (errno != EEXIST) return Failed(why);
    fresh.clear();
  }
  if (fresh.empty()) return Failed(why);
  if (::renameat(folder_, fresh.c_str(), folder_, name.c_str()) == 0) return true;
  // unlinkat may overwrite errno, and the caller should hear why the rename failed.
  const int error = errno;
  ::unlinkat(folder_, fresh.c_str(), 0);
  errno = error;
  return Failed(why);
}

}  // namespace morvask
