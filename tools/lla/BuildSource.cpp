/*
 * Reads an author's source folder through one descriptor opened by the constructor: subfolders are
 * opened relative to it, and files relative to their subfolder. Files supplies the names, and Open
 * turns one into a descriptor that Read and ConvertText drain in pieces. Failures are raised as
 * BuildError with the path already in the text, so a caller only has to print it.
 */
#include "tools/lla/BuildSource.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/Files.h"
#include "text/ToSjis.h"
#include "tools/lla/LlaTool.h"

namespace morvask::lla {
namespace {

constexpr size_t kPiece = 1 << 16;

// A read interrupted by a signal is tried again. 0 means end of file; a negative result leaves
// errno for the caller's message.
ssize_t ReadSome(int fd, char* buffer, size_t n) {
  ssize_t got;
  while ((got = ::read(fd, buffer, n)) < 0 && errno == EINTR) {
  }
  return got;
}

std::string Place(const std::string& path, TextPlace at) {
  return path + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

}  // namespace

BuildSource::BuildSource(const std::string& src)
    : path_(src), src_(::open(src.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (!src_) throw BuildError{src + ": " + ErrnoText()};
}

// For messages only: Printable may escape bytes of the name, so the result need not open the file.
std::string BuildSource::PathOf(const std::string& folder, const std::string& name) const {
  return path_ + (path_.ends_with('/') ? "" : "/") + folder + (name.empty() ? "" : "/") +
         Printable(name);
}

UniqueFd BuildSource::Folder(const std::string& folder) const {
  UniqueFd fd(
      ::openat(src_.Get(), folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd && errno == ELOOP) Warn(PathOf(folder, ""), "symbolic link skipped");
  return fd;
}

std::vector<std::string> BuildSource::Files(const std::string& folder) const {
  std::vector<std::string> files;
  UniqueFd dir = Folder(folder);
  if (!dir) return files;
  // closedir also closes the descriptor behind the stream, so it gets a duplicate and dir stays
  // open for fstatat.
  std::unique_ptr<DIR, int (*)(DIR*)> d(::fdopendir(::dup(dir.Get())), ::closedir);
  if (!d) throw BuildError{PathOf(folder, "") + ": " + ErrnoText()};
  while (const dirent* e = ::readdir(d.get())) {
    struct stat st {};
    if (::fstatat(dir.Get(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(st.st_mode)) Warn(PathOf(folder, e->d_name), "symbolic link skipped");
    if (S_ISREG(st.st_mode)) files.emplace_back(e->d_name);
  }
  // readdir promises no order; sorting keeps the archive's entries in the same order from build to
  // build.
  std::sort(files.begin(), files.end());
  return files;
}

UniqueFd BuildSource::Open(const std::string& folder, const std::string& name) const {
  UniqueFd dir = Folder(folder);
  std::string why = ErrnoText();
  UniqueFd fd = dir ? OpenRegularFileAt(dir.Get(), name, &why, O_NOFOLLOW) : UniqueFd();
  if (!fd) throw BuildError{PathOf(folder, name) + ": " + why};
  return fd;
}

std::string BuildSource::Read(const std::string& folder, const std::string& name) const {
  UniqueFd fd = Open(folder, name);
  std::string bytes;
  char buffer[kPiece];
  for (ssize_t got; (got = ReadSome(fd.Get(), buffer, sizeof buffer)) != 0;) {
    if (got < 0) throw BuildError{PathOf(folder, name) + ": " + ErrnoText()};
    bytes.append(buffer, static_cast<size_t>(got));
  }
  return bytes;
}

void BuildSource::ConvertText(const std::string& folder, const std::string& name,
                              const Sink& put) const {
  UniqueFd fd = Open(folder, name);
  const std::string path = PathOf(folder, name);
  auto buffer = std::make_unique<char[]>(kPiece);
  // One stream serves the whole file, so that the places it reports count from the file's start
  // and not from a piece's.
  SjisStream stream;
  std::string out;
  for (;;) {
    const ssize_t got = ReadSome(fd.Get(), buffer.get(), kPiece);
    if (got < 0) throw BuildError{path + ": " + ErrnoText()};
    const std::string_view piece(buffer.get(), static_cast<size_t>(got));
    out.clear();
    // An empty read is the end, where Finish can still refuse the text. Earlier pieces have
    // reached put by then, so the caller must be able to discard them, as the build does with its
    // unfinished folder.
    const auto refusal = got == 0 ? stream.Finish() : stream.Feed(piece, out);
    if (refusal)
      throw BuildError{Place(path, refusal->place) + ": " + RefusalWords(*refusal) +
                       "; nothing was written"};
    if (got == 0) return;
    put(out);
  }
}

std::string BuildSource::EntryName(const std::string& folder, const std::string& name) const {
  auto converted = Utf8ToSjis(name);
  if (auto* refusal = std::get_if<SjisRefusal>(&converted))
    throw BuildError{PathOf(folder, name) + ": the file's name: " + RefusalWords(*refusal) +
                     "; nothing was written"};
  return std::get<std::string>(converted);
}

}  // namespace morvask::lla
