#include "platform/DataFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "text/Encoding.h"
#include "text/TextList.h"

namespace morvask {
namespace {

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// The parts of a relative name, or nullopt when the name must be refused. In
// Shift-JIS a trail byte may be "\\" and separates nothing.
std::optional<std::vector<std::string>> SafeParts(std::string_view name, bool sjis) {
  if (name.empty() || IsSeparator(name[0])) return std::nullopt;
  // "C:…" names a drive.
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    return std::nullopt;
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !IsSeparator(name[i])) {
      part += name[i];
      if (sjis && IsLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size())
        part += name[++i];
      continue;
    }
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

bool SameAsciiIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// The entry of dir that part names: itself when it exists, else the first
// (in byte order) that equals it ignoring letter case.
std::optional<std::string> FindEntry(int dir, const std::string& part, bool sjis) {
  struct stat st {};
  if (::fstatat(dir, part.c_str(), &st, 0) == 0) return part;
  UniqueFd listing(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing) return std::nullopt;
  DIR* d = ::fdopendir(listing.Get());
  if (!d) return std::nullopt;
  (void)listing.Release();  // closedir closes it
  std::optional<std::string> found;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view entry = e->d_name;
    const bool same = sjis ? SameTextIgnoringCase(entry, part) : SameAsciiIgnoringCase(entry, part);
    if (same && (!found || entry < *found)) found = std::string(entry);
  }
  ::closedir(d);
  return found;
}

// Opens path inside folder, links included, as long as nothing leads out
// of it: a link to "../../elsewhere" is refused like a missing file.
#ifdef __EMSCRIPTEN__
// The page writes the browser's data folder itself, from plain files: it
// holds no links to lead anywhere.
UniqueFd OpenBeneath(int folder, const std::string& path, int flags) {
  return UniqueFd(::openat(folder, path.c_str(), flags | O_CLOEXEC));
}
#else
// Where the folder itself is, for checking what an open reached.
std::string RealPath(int fd) {
#ifdef _WIN32
  return windows::FinalPath(fd);  // with "/" between its parts
#else
  std::string path(4096, '\0');
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(self.c_str(), path.data(), path.size());
  path.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return path;
#endif
}

UniqueFd OpenBeneath(int folder, const std::string& path, int flags) {
#ifdef _WIN32
  // Windows: open, then look where it led (links and junctions resolved).
  UniqueFd fd(::openat(folder, path.c_str(), flags | O_CLOEXEC));
#else
  open_how how{};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  UniqueFd fd(static_cast<int>(::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how)));
  if (fd || errno != ENOSYS) return fd;
  // A kernel older than openat2: open, then look where it led.
  fd.Reset(::openat(folder, path.c_str(), flags | O_CLOEXEC));
#endif
  UniqueFd root(::openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  const std::string inside = RealPath(root.Get()), reached = RealPath(fd.Get());
  if (!fd || inside.empty() || !reached.starts_with(inside + (inside == "/" ? "" : "/"))) return {};
  return fd;
}
#endif

UniqueFd OpenParts(int folder, const std::vector<std::string>& parts, bool sjis) {
  UniqueFd dir(::openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::string path;
  for (size_t i = 0; dir && i + 1 < parts.size(); ++i) {
    auto entry = FindEntry(dir.Get(), parts[i], sjis);
    if (!entry) return {};
    path += *entry + "/";
    dir = OpenBeneath(folder, path, O_PATH | O_DIRECTORY);
  }
  if (!dir) return {};
  auto entry = FindEntry(dir.Get(), parts.back(), sjis);
  struct stat st {};
  if (!entry || ::fstatat(dir.Get(), entry->c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode))
    return {};
  // Non-blocking and checked again: what was a file a moment ago may not be.
  UniqueFd file = OpenBeneath(folder, path + *entry, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (!file || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  ::fcntl(file.Get(), F_SETFL, ::fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
  return file;
}

// The name as UTF-8 when it is Shift-JIS text that differs from its bytes.
std::optional<std::string> Utf8Form(std::string_view name) {
  if (std::all_of(name.begin(), name.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::nullopt;
  if (SjisToUtf32(name).find(U'\uFFFD') != std::u32string::npos) return std::nullopt;
  return SjisToUtf8(name);
}

}  // namespace

UniqueFd OpenDataFile(std::string_view name) {
  return OpenDataFileAt(AT_FDCWD, name);
}

UniqueFd OpenDataFileAt(int folder, std::string_view name) {
  if (auto parts = SafeParts(name, true))
    if (UniqueFd file = OpenParts(folder, *parts, true)) return file;
  if (auto utf8 = Utf8Form(name))
    if (auto parts = SafeParts(*utf8, false)) return OpenParts(folder, *parts, false);
  return {};
}

}  // namespace morvask
