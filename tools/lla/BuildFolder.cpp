#include "tools/lla/BuildFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <memory>
#include <system_error>

#include "tools/lla/BuildSource.h"
#include "tools/lla/LlaTool.h"

namespace morvask::lla {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Refuse(const std::string& what, const std::string& why) {
  throw BuildError{what + ": " + why + "; nothing was written"};
}

bool Inside(const fs::path& inner, const fs::path& outer) {
  auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return o == outer.end();
}

// OUT as the folder it names: a link to a folder is followed, once checked.
fs::path ResolveOut(const std::string& out) {
  std::error_code ec;
  const fs::file_status link = fs::symlink_status(out, ec);
  if (fs::is_symlink(link)) {
    const fs::file_status target = fs::status(out, ec);
    if (!fs::exists(target)) Refuse(out, "a symbolic link to nothing");
    if (!fs::is_directory(target)) Refuse(out, "not a folder");
    return fs::canonical(out);
  }
  if (fs::exists(link) && !fs::is_directory(link)) Refuse(out, "not a folder");
  const fs::path path = fs::weakly_canonical(fs::absolute(out));
  fs::create_directories(path.parent_path(), ec);
  if (ec) Refuse(path.parent_path().string(), ec.message());
  return path;
}

// An OUT that holds folders is not a data folder: the build would replace
// more than it makes.
void CheckOldOut(const fs::path& out) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(out, ec))
    if (e.is_directory() && !e.is_symlink())
      Refuse(out.string(),
             "holds the folder \"" + e.path().filename().string() + "\", so it is no data folder");
}

// A process of its own that waits for the build to end, however it ends,
// then removes what is left at path: the unfinished folder, or the old OUT
// swapped out.
void Watch(int alive, const std::string& path) {
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(s, SIG_IGN);
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd : {0, 1, 2}) ::dup2(null, fd);
  char byte;
  while (::read(alive, &byte, 1) != 0 && errno == EINTR) {
  }
  // A child of the build (morvask-music) dies with it, but may still be
  // writing for a moment: removed until nothing comes back.
  for (int tries = 0; tries < 40; ++tries) {
    std::error_code ec;
    fs::remove_all(path, ec);
    fs::remove_all(path + ".old", ec);
    if (!fs::exists(path, ec) && !fs::exists(path + ".old", ec)) break;
    ::usleep(50000);
  }
  ::_exit(0);
}

}  // namespace

BuildFolder::BuildFolder(const std::string& src, const std::string& out) {
  const fs::path resolved = ResolveOut(out);
  std::error_code ec;
  const fs::path source = fs::canonical(src, ec);
  if (ec) Refuse(src, ec.message());
  if (Inside(resolved, source))
    Refuse(out, "lies inside SRC (" + src + "); give a folder outside it");
  if (Inside(source, resolved))
    Refuse(out, "holds SRC (" + src + "), which the build would replace");
  if (fs::is_directory(resolved)) CheckOldOut(resolved);
  out_ = resolved.string();
  std::string work =
      (resolved.parent_path() / ("." + resolved.filename().string() + ".lla-build-XXXXXX"))
          .string();
  StartWatcher();
  if (!::mkdtemp(work.data())) Refuse(resolved.parent_path().string(), ErrnoText());
  work_ = work;
  // The watcher learns the name before anything is written there.
  if (!WriteAll(alive_.Get(), work_ + '\n')) Refuse(work_, ErrnoText());
  folder_.Reset(::open(work_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A private folder while it is made, a data folder as any other after.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (!folder_ || ::fchmod(folder_.Get(), 0777 & ~mask) != 0) Refuse(work_, ErrnoText());
}

void BuildFolder::StartWatcher() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) Refuse("a pipe", ErrnoText());
  UniqueFd read(fds[0]);
  alive_.Reset(fds[1]);
  std::fflush(nullptr);
  watcher_ = ::fork();
  if (watcher_ < 0) Refuse("a watcher process", ErrnoText());
  if (watcher_ > 0) return;
  alive_.Reset();
  // The folder's name arrives first, one line.
  std::string path;
  char c;
  while (::read(read.Get(), &c, 1) == 1 && c != '\n') path += c;
  if (path.empty()) ::_exit(0);
  Watch(read.Get(), path);
}

BuildFolder::~BuildFolder() {
  folder_.Reset();
  alive_.Reset();  // the watcher removes what is left
  if (watcher_ > 0)
    while (::waitpid(watcher_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

UniqueFd BuildFolder::Create(const std::string& name) const {
  UniqueFd fd(::openat(folder_.Get(), name.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd) throw BuildError{OutPath(name) + ": " + ErrnoText()};
  return fd;
}

std::string BuildFolder::WorkPath(const std::string& name) const {
  return work_ + "/" + name;
}

std::string BuildFolder::OutPath(const std::string& name) const {
  return out_ + "/" + Printable(name);
}

UniqueFd BuildFolder::OpenOld(const std::string& name) const {
  UniqueFd old(::open(out_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!old) return old;
  UniqueFd fd(::openat(old.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (fd && (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))) fd.Reset();
  return fd;
}

bool BuildFolder::LinkOld(const std::string& name) const {
  UniqueFd old(::open(out_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return old && ::linkat(old.Get(), name.c_str(), folder_.Get(), name.c_str(), 0) == 0;
}

void BuildFolder::CarryOver() {
  UniqueFd old(::open(out_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!old) return;
  std::unique_ptr<DIR, int (*)(DIR*)> d(::fdopendir(::dup(old.Get())), ::closedir);
  if (!d) throw BuildError{out_ + ": " + ErrnoText()};
  while (const dirent* e = ::readdir(d.get())) {
    struct stat st {};
    if (::fstatat(folder_.Get(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) continue;  // made
    if (::fstatat(old.Get(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    bool kept = true;
    if (S_ISREG(st.st_mode)) {
      kept = ::linkat(old.Get(), e->d_name, folder_.Get(), e->d_name, 0) == 0;
    } else if (S_ISLNK(st.st_mode)) {
      std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
      const ssize_t n = ::readlinkat(old.Get(), e->d_name, target.data(), target.size());
      kept = n >= 0 && (target.resize(static_cast<size_t>(n)),
                        ::symlinkat(target.c_str(), folder_.Get(), e->d_name) == 0);
    }
    if (!kept) throw BuildError{OutPath(e->d_name) + ": not kept: " + ErrnoText()};
  }
}

void BuildFolder::Commit() {
  CarryOver();
  if (::fsync(folder_.Get()) != 0) throw BuildError{work_ + ": " + ErrnoText()};
  // The new folder and OUT change places in one step; the old OUT, now
  // under the work folder's name, goes with the watcher.
  if (::renameat2(AT_FDCWD, work_.c_str(), AT_FDCWD, out_.c_str(), RENAME_EXCHANGE) == 0) return;
  if (errno == ENOENT && ::rename(work_.c_str(), out_.c_str()) == 0) return;
  if (errno != EINVAL && errno != ENOSYS) throw BuildError{out_ + ": " + ErrnoText()};
  // A file system that cannot exchange: the old OUT steps aside first.
  const std::string aside = work_ + ".old";
  if (::rename(out_.c_str(), aside.c_str()) != 0) throw BuildError{out_ + ": " + ErrnoText()};
  if (::rename(work_.c_str(), out_.c_str()) == 0) return;
  const std::string why = ErrnoText();
  ::rename(aside.c_str(), out_.c_str());
  throw BuildError{out_ + ": " + why};
}

}  // namespace morvask::lla
