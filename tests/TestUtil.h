#pragma once
// Small helpers shared by the tests: temporary folders and files, Shift-JIS.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace morvask::test {

// A fresh folder under the system's temp folder, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string File(std::string_view name) const { return (path_ / name).string(); }
  // Writes bytes to a file in the folder and returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

// UTF-8 → Shift-JIS (CP932), for writing readable expectations.
std::string Sjis(std::string_view utf8);

// Runs morvask-script over the data folder with the script on stdin and
// returns what it printed.
std::string RunScript(const std::filesystem::path& data, const std::string& script);

// A text list's items, for comparing with a vector.
template <class List>
std::vector<std::string> ItemsOf(const List& list) {
  return {list.Items().begin(), list.Items().end()};
}

// An archive image holding the given entries, in the game's format.
std::string ArchiveBytes(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace morvask::test
