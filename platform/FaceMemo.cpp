#include "platform/FaceMemo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/Files.h"
#include "platform/StagedFile.h"

namespace morvask {
namespace {

constexpr std::string_view kHeader = "morvask faces 1\n";
constexpr std::string_view kEnd = "--\n";
// Far above a memo of a few faces; anything longer is not ours.
constexpr size_t kLargestMemo = 64 << 10;

// What fontconfig reads beyond the files: where it looks, and the language
// its matches prefer.
constexpr const char* kEnvironment[] = {"FONTCONFIG_FILE",
                                        "FONTCONFIG_PATH",
                                        "FONTCONFIG_SYSROOT",
                                        "FC_LANG",
                                        "LC_ALL",
                                        "LC_CTYPE",
                                        "LANG",
                                        "HOME",
                                        "XDG_CONFIG_HOME",
                                        "XDG_CACHE_HOME",
                                        "XDG_DATA_HOME"};

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string Stamped(const struct stat& st) {
  std::ostringstream out;
  out << st.st_size << ' ' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec << ' '
      << st.st_ctim.tv_sec << '.' << st.st_ctim.tv_nsec << ' ' << st.st_ino;
  return out.str();
}

// A path's size and change times, or "-" when it is not there.
std::string FileStamp(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "-";
  return Stamped(st);
}

// The same for a face, which only a regular file can be: a FIFO would hang
// FreeType's read.
std::string FaceStamp(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "-";
  return Stamped(st);
}

// The memo's text when it is a regular file of a memo's size; else empty,
// and a bad memo is as good as none.
std::string ReadMemo(const std::string& path) {
  UniqueFd fd = OpenRegularFile(path);
  std::string text(kLargestMemo + 1, '\0');
  size_t done = 0;
  while (fd && done < text.size()) {
    const ssize_t n = ::read(fd.Get(), text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  text.resize(done > kLargestMemo ? 0 : done);
  return text;
}

// An absolute path, or empty: a relative one would lead wherever the game
// runs, which is its data folder.
[[maybe_unused]] std::string AbsoluteEnv(const char* name) {
  std::string value = Env(name);
  return value.starts_with('/') ? value : "";
}

// Memo lines are split at tabs and newlines: names holding them are not kept.
bool Plain(std::string_view text) {
  return text.find_first_of("\t\n") == std::string_view::npos;
}

std::string Escaped(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\t') c = ' ';
  return text;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

FaceMemo::FaceMemo(std::string memo, std::vector<std::string> watched)
    : memo_(std::move(memo)), watched_(std::move(watched)) {}

std::vector<std::string> FaceMemo::FontconfigInputs() {
#ifdef _WIN32
  return {};  // no fontconfig: the faces are the program's own, beside it
#else
  const std::string home = Env("HOME");
  auto under = [](const std::string& variable, const std::string& fallback) {
    return !variable.empty() ? variable : fallback;
  };
  const std::string config = under(Env("XDG_CONFIG_HOME"), home + "/.config") + "/fontconfig";
  const std::string cache = under(Env("XDG_CACHE_HOME"), home + "/.cache") + "/fontconfig";
  const std::string data = under(Env("XDG_DATA_HOME"), home + "/.local/share") + "/fonts";
  std::vector<std::string> inputs = {
      under(Env("FONTCONFIG_FILE"), "/etc/fonts/fonts.conf"),
      "/etc/fonts",
      "/etc/fonts/conf.d",
      config,
      config + "/fonts.conf",
      config + "/conf.d",
      home + "/.fonts.conf",
      home + "/.fonts.conf.d",
      "/var/cache/fontconfig",
      cache,
      home + "/.fontconfig",
      "/usr/share/fonts",
      "/usr/local/share/fonts",
      data,
      home + "/.fonts",
  };
  if (const std::string path = Env("FONTCONFIG_PATH"); !path.empty()) inputs.push_back(path);
  return inputs;
#endif
}

std::string FaceMemo::DefaultFile() {
#ifdef _WIN32
  // What a Windows program keeps goes under the player's local application
  // data, never beside the program.
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  return local && *local ? windows::Utf8(local) + "\\Morvask\\faces" : "";
#else
  if (const std::string cache = AbsoluteEnv("XDG_CACHE_HOME"); !cache.empty())
    return cache + "/morvask/faces";
  if (const std::string home = AbsoluteEnv("HOME"); !home.empty())
    return home + "/.cache/morvask/faces";
  return "";
#endif
}

std::string FaceMemo::Stamp() const {
  std::string stamp;
  for (const char* name : kEnvironment)
    stamp += std::string(name) + '=' + Escaped(Env(name)) + '\n';
  for (const std::string& path : watched_) stamp += Escaped(path) + '\t' + FileStamp(path) + '\n';
  return stamp;
}

void FaceMemo::Read() {
  read_ = true;
  if (memo_.empty()) return;
  const std::string text = ReadMemo(memo_);
  const std::string expected = std::string(kHeader) + Stamp() + std::string(kEnd);
  if (text.compare(0, expected.size(), expected) != 0) return;
  stamp_ = expected;
  std::string_view rest = std::string_view(text).substr(expected.size());
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos) break;  // a line cut short: the rest is lost
    const auto fields = Fields(rest.substr(0, end));
    rest.remove_prefix(end + 1);
    int index = 0;
    if (fields.size() != 4 || fields[0].empty() || fields[1].empty()) continue;
    auto [last, error] =
        std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), index);
    if (error != std::errc() || last != fields[2].data() + fields[2].size() || index < 0) continue;
    entries_.push_back(
        {std::string(fields[0]), {std::string(fields[1]), index}, std::string(fields[3])});
  }
}

std::optional<FoundFace> FaceMemo::Find(std::string_view pattern) {
  if (!read_) Read();
  for (const Entry& e : entries_)
    if (e.pattern == pattern && e.fileStamp != "-" && FaceStamp(e.face.file) == e.fileStamp)
      return e.face;
  return std::nullopt;
}

void FaceMemo::Remember(std::string_view pattern, const FoundFace& face) {
  if (memo_.empty() || !Plain(pattern) || !Plain(face.file) || pattern.empty()) return;
  if (FaceStamp(face.file) == "-") return;
  if (!read_) Read();
  // Found now, under what holds now (fontconfig may have just refreshed its
  // caches): answers found under another state go.
  const std::string stamp = std::string(kHeader) + Stamp() + std::string(kEnd);
  if (stamp != stamp_) entries_.clear();
  stamp_ = stamp;
  std::erase_if(entries_, [&](const Entry& e) { return e.pattern == pattern; });
  entries_.push_back({std::string(pattern), face, FaceStamp(face.file)});
  Write();
}

void FaceMemo::Write() const {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The name is UTF-8, which a path takes as such only from char8_t.
  const fs::path target(std::u8string(memo_.begin(), memo_.end()));
  fs::create_directories(target.parent_path(), ec);
  const std::u8string parent = target.parent_path().u8string();
  const std::u8string name = target.filename().u8string();
  // Nameless until whole, then renamed over the old memo: never written
  // through a link someone left in the folder.
  UniqueFd folder(
      ::open(std::string(parent.begin(), parent.end()).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::ostringstream out;
  out << stamp_;
  for (const Entry& e : entries_)
    out << e.pattern << '\t' << e.face.file << '\t' << e.face.index << '\t' << e.fileStamp << '\n';
  StagedFile file;
  std::string why;
  if (folder && file.Create(folder.Get(), why) && file.Write(out.str(), why))
    file.PublishOver(std::string(name.begin(), name.end()), why);
}

}  // namespace morvask
