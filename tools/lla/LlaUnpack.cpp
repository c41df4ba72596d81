// lla unpack: each entry as a new file in a folder. Everything that would
// refuse the archive is checked before the first file is made; every file is
// written whole without a name and named only when all are written, so a
// failure, or the tool killed while writing, leaves nothing: an unpack
// writes all or nothing.
#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <vector>

#include "platform/GameError.h"
#include "platform/StagedFile.h"
#include "tools/lla/LlaTool.h"

namespace morvask::lla {
namespace {

// The archive's names as files: each safe and each once.
std::optional<Failure> RefusedName(const TLla& archive) {
  std::map<std::string_view, size_t> seen;
  const auto& entries = archive.Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string_view name = entries[i].name;
    if (auto why = UnsafeNameReason(name)) return Failure{Quoted(name), *why};
    auto [first, fresh] = seen.try_emplace(name, i);
    if (!fresh)
      return Failure{Quoted(name), "entries " + std::to_string(first->second) + " and " +
                                       std::to_string(i) + " both have this name"};
  }
  return std::nullopt;
}

// Nothing of those names may stand in the folder yet, not even a link.
std::optional<Failure> AlreadyThere(const TLla& archive, int folder, const std::string& dir) {
  for (const auto& e : archive.Entries()) {
    struct stat st {};
    if (::fstatat(folder, std::string(e.name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      return Failure{dir + "/" + Printable(e.name), "already exists"};
  }
  return std::nullopt;
}

// Files made by this unpack; removed again unless it finishes.
class MadeFiles {
 public:
  explicit MadeFiles(int folder) : folder_(folder) {}
  MadeFiles(const MadeFiles&) = delete;
  MadeFiles& operator=(const MadeFiles&) = delete;
  ~MadeFiles() {
    if (!kept_)
      for (const auto& name : names_) ::unlinkat(folder_, name.c_str(), 0);
  }
  void Add(std::string name) { names_.push_back(std::move(name)); }
  void Keep() { kept_ = true; }

 private:
  int folder_;
  std::vector<std::string> names_;
  bool kept_ = false;
};

}  // namespace

int Unpack(const std::string& path, const std::string& dir) {
  TLla archive;
  if (auto f = OpenArchive(archive, path)) return Fail(*f);
  if (auto f = RefusedName(archive)) return Fail(*f);
  UniqueFd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return Fail({dir, ErrnoText()});
  if (auto f = AlreadyThere(archive, folder.Get(), dir)) return Fail(*f);
  std::vector<StagedFile> staged;
  std::string why;
  for (const auto& e : archive.Entries()) {
    MemoryStream data;
    try {
      // By record, not by name: entries hidden by an earlier name come out too.
      archive.ExtractEntry(e, data);
    } catch (const GameError&) {
      return Fail(
          {Quoted(e.name),
           "damaged entry: runs past the end of the archive, or a negative size or offset"});
    }
    StagedFile& file = staged.emplace_back();
    if (!file.Create(folder.Get(), why) || !file.Write(data.Data(), why))
      return Fail({dir + "/" + Printable(e.name), why});
  }
  // Never in place of anything, not even a link: what stands there is not ours.
  MadeFiles made(folder.Get());
  for (size_t i = 0; i < staged.size(); ++i) {
    const std::string name(archive.Entries()[i].name);
    if (!staged[i].PublishNew(name, why)) return Fail({dir + "/" + Printable(name), why});
    made.Add(name);
  }
  made.Keep();
  return 0;
}

}  // namespace morvask::lla
