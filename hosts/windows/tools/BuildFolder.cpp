// lla build's folder on Windows: written beside OUT and put in OUT's place
// once whole, as on Linux, but by two renames (Windows cannot exchange two
// folders) and with no watcher process: a killed build may leave its
// folder, named ".OUT.lla-build-NNNNNN", beside OUT.
#include "tools/lla/BuildFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <random>

#include "tools/lla/BuildSource.h"
#include "tools/lla/LlaTool.h"

namespace morvask::lla {
namespace {

// Called from the constructor alone, before Create can have made a file.
[[noreturn]] void Refuse(const std::string& what, const std::string& why) {
  throw BuildError{what + ": " + why + "; nothing was written"};
}

// Stops at one character, so "/" stays itself; "out//" becomes "out".
std::string Trimmed(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return path;
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// A data folder holds files only: removed file by file, then itself.
void RemoveFolder(const std::string& path) {
  // The listing is closed at the end of this if, before the rmdir below, as an open search can
  // keep Windows from removing the folder. Results are not checked: if something cannot be
  // deleted, the folder stays.
  if (std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(path.c_str()), ::closedir); d)
    while (const dirent* e = ::readdir(d.get()))
      if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..")
        ::unlink((path + "/" + e->d_name).c_str());
  ::rmdir(path.c_str());
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Checks OUT, then makes the work folder beside it, on the same volume, so that Commit can rename
// it into place. An OUT that does not exist yet is accepted.
BuildFolder::BuildFolder(const std::string& src, const std::string& out) {
  out_ = Trimmed(out);
  struct stat st {};
  if (::stat(out_.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) Refuse(out_, "not a folder");
  // Compares the paths as text, with a separator after SRC: for SRC "data", "data/out" is refused
  // but "data2" is not.
  if (const std::string s = Trimmed(src);
      out_ == s || out_.starts_with(s + "/") || out_.starts_with(s + "\\"))
    Refuse(out_, "lies inside SRC (" + src + "); give a folder outside it");
  const size_t slash = out_.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? out_ : out_.substr(slash + 1);
  std::random_device random;
  // mkdir makes the folder only if the name is free, so an earlier build's leftover is never
  // reused. For "a/out" the name is like "a/.out.lla-build-4711". A failure other than a taken
  // name ends the tries at once.
  for (int attempt = 0; attempt < 100 && work_.empty(); ++attempt) {
    const std::string work =
        ParentOf(out_) + "." + name + ".lla-build-" + std::to_string(random() % 1000000);
    if (::mkdir(work.c_str(), 0755) == 0)
      work_ = work;
    else if (errno != EEXIST)
      Refuse(work, ErrnoText());
  }
  if (work_.empty()) Refuse(ParentOf(out_), ErrnoText());
  // Kept open so that Create can name files relative to it.
  folder_.Reset(::open(work_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder_) Refuse(work_, ErrnoText());
}

// The descriptor goes first, since a folder does not vanish while a handle on it is open. After
// Commit work_ is empty and nothing is removed; otherwise the unfinished build is.
BuildFolder::~BuildFolder() {
  folder_.Reset();
  if (!work_.empty()) RemoveFolder(work_);
}

UniqueFd BuildFolder::Create(const std::string& name) const {
  // O_EXCL makes a second file of the same name an error instead of overwriting the first.
  UniqueFd fd(::openat(folder_.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!fd) throw BuildError{OutPath(name) + ": " + ErrnoText()};
  return fd;
}

std::string BuildFolder::WorkPath(const std::string& name) const {
  return work_ + "/" + name;
}

// For messages: it names the file where the user will look for it and passes the name through
// Printable. WorkPath gives the path on disk during the build.
std::string BuildFolder::OutPath(const std::string& name) const {
  return out_ + "/" + Printable(name);
}

void BuildFolder::StartWatcher() {}

// Windows has no hard links to lean on here: every file is written afresh.
UniqueFd BuildFolder::OpenOld(const std::string&) const {
  return UniqueFd();
}

bool BuildFolder::LinkOld(const std::string&) const {
  return false;
}

// The old OUT's files the build did not make are copied over.
void BuildFolder::CarryOver() {
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(out_.c_str()), ::closedir);
  if (!d) return;
  while (const dirent* e = ::readdir(d.get())) {
    struct stat st {};
    const std::string from = out_ + "/" + e->d_name;
    // Asking for regular files also leaves out "." and "..". The second stat matters just for its
    // result: a file the build made wins over the old one.
    if (::stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::stat(WorkPath(e->d_name).c_str(), &st) == 0)
      continue;
    UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    UniqueFd to = Create(e->d_name);
    std::string buffer(1 << 16, '\0');
    for (ssize_t got; (got = ::read(in.Get(), buffer.data(), buffer.size())) > 0;)
      if (!WriteAll(to.Get(), std::string_view(buffer.data(), static_cast<size_t>(got))))
        throw BuildError{OutPath(e->d_name) + ": not kept: " + ErrnoText()};
  }
}

// Until the first rename OUT is untouched, so an exception before it leaves the old folder whole
// and the destructor clears the work.
void BuildFolder::Commit() {
  // Must come before the reset, because it makes its files through Create, which needs folder_.
  CarryOver();
  folder_.Reset();
  const std::string aside = work_ + ".old";
  const bool old = IsFolder(out_);
  // The old OUT has to step aside first, as rename does not replace a folder here.
  if (old && ::rename(out_.c_str(), aside.c_str()) != 0)
    throw BuildError{out_ + ": " + ErrnoText()};
  if (::rename(work_.c_str(), out_.c_str()) != 0) {
    // The reason is taken before the old folder is renamed back, which may change errno.
    const std::string why = ErrnoText();
    if (old) ::rename(aside.c_str(), out_.c_str());
    throw BuildError{out_ + ": " + why};
  }
  // Tells the destructor that there is no work folder left to remove. The old files are deleted
  // last, once the new folder is in place.
  work_.clear();
  if (old) RemoveFolder(aside);
}

}  // namespace morvask::lla
