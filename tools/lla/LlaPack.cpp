// lla pack: the regular files of a folder into a new archive. The inputs are
// streamed one after another, so memory stays small whatever their size, and
// the archive is written as a file without a name that takes its place only
// when complete: a pack that fails or is killed leaves the old archive and
// nothing else behind.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "archive/NameIndex.h"
#include "platform/Files.h"
#include "text/TextList.h"
#include "tools/lla/LlaTool.h"

namespace morvask::lla {
namespace {

struct Input {
  std::string name;
  int32_t size;
};

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

std::string Join(const std::string& dir, std::string_view name) {
  return dir + "/" + Printable(name);
}

// Regular files directly in the folder, in the byte order of their names.
// Links are skipped with a warning: packing follows none.
std::optional<std::vector<Input>> ListInputs(int folder, const std::string& dir, Failure& failure) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(::fdopendir(::dup(folder)), ::closedir);
  if (!d) {
    failure = {dir, ErrnoText()};
    return std::nullopt;
  }
  std::vector<Input> inputs;
  while (dirent* e = ::readdir(d.get())) {
    struct stat st {};
    if (::fstatat(folder, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      Warn(Join(dir, e->d_name), "symbolic link skipped");
      continue;
    }
    if (!S_ISREG(st.st_mode)) continue;
    if (st.st_size > 0x7FFFFFFF) {
      failure = {Join(dir, e->d_name), "larger than 2 GiB"};
      return std::nullopt;
    }
    inputs.push_back({e->d_name, static_cast<int32_t>(st.st_size)});
  }
  std::sort(inputs.begin(), inputs.end(),
            [](const Input& a, const Input& b) { return a.name < b.name; });
  return inputs;
}

// Names the game or unpack will not treat as the author meant.
void WarnAboutNames(const std::vector<Input>& inputs) {
  std::map<std::string, std::string> seen;  // folded key → first name
  for (const auto& in : inputs) {
    if (in.name.find('=') != std::string::npos)
      Warn(Printable(in.name), "a name holding \"=\" can never be found");
    auto [first, fresh] = seen.try_emplace(FoldCase(DirectoryKey(in.name)), in.name);
    if (!fresh)
      Warn(Printable(in.name),
           "hidden by \"" + Printable(first->second) +
               "\" (names equal ignoring letter case): the game never finds it");
    if (auto why = UnsafeNameReason(in.name))
      Warn(Printable(in.name), "unpack refuses it: " + *why);
  }
}

// The archive being written: a file without a name in the destination's
// folder (or, where the file system has no such files, a temporary name
// removed on failure).
class Output {
 public:
  bool Create(const std::string& path, Failure& failure) {
    folder_ = FolderOf(path);
    fd_.Reset(::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644));
    if (fd_) return true;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      failure = {folder_, ErrnoText()};
      return false;
    }
    temp_ = FreshName();
    fd_.Reset(::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!fd_) failure = {temp_, ErrnoText()};
    if (!fd_) temp_.clear();
    return static_cast<bool>(fd_);
  }
  ~Output() {
    if (!temp_.empty()) ::unlink(temp_.c_str());
  }
  int Fd() const { return fd_.Get(); }

  // Gives the finished file the destination's name, replacing what was
  // there in one step.
  bool Publish(const std::string& path, Failure& failure) {
    if (::fchmod(fd_.Get(), 0644) != 0 || ::fsync(fd_.Get()) != 0) {
      failure = {path, ErrnoText()};
      return false;
    }
    if (temp_.empty() && !LinkUnderFreshName(failure)) return false;
    if (::rename(temp_.c_str(), path.c_str()) != 0) {
      failure = {path, ErrnoText()};
      return false;
    }
    temp_.clear();
    return true;
  }

 private:
  std::string FreshName() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = folder_ + (folder_.back() == '/' ? "" : "/") + ".lla-pack-";
    for (int i = 0; i < 6; ++i) name += kLetters[random_() % 36];
    return name;
  }
  // An unnamed file cannot replace a name: it is linked under a fresh one
  // first, then renamed over the destination.
  bool LinkUnderFreshName(Failure& failure) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.Get());
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = FreshName();
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temp_ = std::move(name);
        return true;
      }
      if (errno != EEXIST) break;
    }
    failure = {folder_, ErrnoText()};
    return false;
  }

  std::string folder_, temp_;
  UniqueFd fd_;
  std::random_device random_;
};

// Copies exactly the size listed for the input; a file that changed in
// between would make the directory lie.
bool CopyInput(int folder, const std::string& dir, const Input& in, int out,
               const std::string& path, std::vector<char>& buffer, Failure& failure) {
  std::string why;
  UniqueFd fd = OpenRegularFileAt(folder, in.name, &why, O_NOFOLLOW);
  struct stat st {};
  if (!fd || ::fstat(fd.Get(), &st) != 0) {
    failure = {Join(dir, in.name), why.empty() ? ErrnoText() : why};
    return false;
  }
  if (st.st_size != in.size) {
    failure = {Join(dir, in.name), "changed while packing"};
    return false;
  }
  for (int64_t left = in.size; left > 0;) {
    ssize_t got = ::read(fd.Get(), buffer.data(), std::min<int64_t>(left, buffer.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      failure = {Join(dir, in.name), got < 0 ? ErrnoText() : "changed while packing"};
      return false;
    }
    if (!WriteAll(out, std::string_view(buffer.data(), static_cast<size_t>(got)))) {
      failure = {path, ErrnoText()};
      return false;
    }
    left -= got;
  }
  return true;
}

}  // namespace

int Pack(const std::string& path, const std::string& dir) {
  Failure failure;
  UniqueFd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return Fail({dir, ErrnoText()});
  auto inputs = ListInputs(folder.Get(), dir, failure);
  if (!inputs) return Fail(failure);
  WarnAboutNames(*inputs);
  std::vector<std::pair<std::string, int32_t>> directory;
  for (const auto& in : *inputs) directory.emplace_back(in.name, in.size);

  Output output;
  if (!output.Create(path, failure)) return Fail(failure);
  if (!WriteAll(output.Fd(), LlaHeaderAndDirectory(directory))) return Fail({path, ErrnoText()});
  std::vector<char> buffer(1 << 18);
  for (const auto& in : *inputs)
    if (!CopyInput(folder.Get(), dir, in, output.Fd(), path, buffer, failure)) return Fail(failure);
  if (!output.Publish(path, failure)) return Fail(failure);
  return 0;
}

}  // namespace morvask::lla
