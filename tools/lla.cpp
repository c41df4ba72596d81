// lla: list, extract, pack, unpack and check the game's resource archives.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/Lla.h"
#include "platform/GameError.h"
#include "platform/UniqueFd.h"
#include "text/TextList.h"

namespace morvask {
namespace {

constexpr const char* kUsage =
    "usage: lla COMMAND ARGS\n"
    "Reads and writes the game's resource archive (Morvask.dat).\n"
    "\n"
    "  lla list ARCHIVE             one line per entry: name<TAB>offset<TAB>size\n"
    "  lla extract ARCHIVE NAME [OUT]\n"
    "                               an entry's bytes to OUT or stdout; the name is\n"
    "                               found as the game finds it (letter case ignored)\n"
    "  lla pack ARCHIVE DIR         every regular file directly in DIR, in byte order\n"
    "                               of their names, into a new ARCHIVE\n"
    "  lla unpack ARCHIVE DIR       each entry as a file in DIR\n"
    "  lla check ARCHIVE            exit 0 when sound, else one line per problem\n"
    "  lla --help                   this text\n"
    "\n"
    "Exit status: 0 success, 1 failure or problems found, 2 usage error.\n";

// What went wrong, a path or an entry's name, and the reason, printed by Fail as "lla: what: why".
struct Failure {
  std::string what, why;
};

// Returns the exit status for failure, so a command can end with "return Fail(...)". Usage does
// the same with status 2.
int Fail(const Failure& f) {
  std::cerr << "lla: " << f.what << ": " << f.why << "\n";
  return 1;
}

int Usage(const std::string& why) {
  std::cerr << "lla: " << why << "\n" << kUsage;
  return 2;
}

// Reads errno as it stands, so call it right after the failed call, before another one can change
// it.
std::string ErrnoText() {
  return std::strerror(errno);
}

// Opens an archive for the commands that read one, turning the reader's
// errors into messages for a terminal.
std::optional<Failure> OpenArchive(TLla& archive, const std::string& path) {
  try {
    if (!archive.Open(path)) return Failure{path, "not an archive (bad magic)"};
  } catch (const GameError&) {
    // The exception alone does not tell a missing file from a damaged one. If stat fails too,
    // errno holds the reason to show; otherwise the contents are blamed.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Failure{path, ErrnoText()};
    return Failure{path, "damaged archive: header or directory cut short"};
  }
  return std::nullopt;
}

int List(const std::string& path) {
  TLla archive;
  if (auto f = OpenArchive(archive, path)) return Fail(*f);
  for (const auto& e : archive.Entries())
    std::cout << e.name << '\t' << e.offset << '\t' << e.size << '\n';
  return 0;
}

// write may take only part of the bytes: of 10 it may take 6, and the loop goes on with the other
// 4. A call interrupted by a signal is repeated, and empty input succeeds without a write.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

int Extract(const std::string& path, const std::string& name, const char* out) {
  TLla archive;
  if (auto f = OpenArchive(archive, path)) return Fail(*f);
  // The entry is read into memory before OUT is opened, so a wrong name or a damaged entry leaves
  // an existing OUT as it was.
  MemoryStream data;
  try {
    if (!archive.Extract(name, &data)) return Fail({name, "no such entry in " + path});
  } catch (const GameError&) {
    return Fail({name, "entry runs past the end of the archive or has a negative size"});
  }
  if (!out) return WriteAll(STDOUT_FILENO, data.Data()) ? 0 : Fail({"stdout", ErrnoText()});
  UniqueFd fd(::open(out, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd || !WriteAll(fd.Get(), data.Data())) return Fail({out, ErrnoText()});
  return 0;
}

// No value means the file could not be opened; an empty file gives an empty string, which Pack
// stores as an entry of size 0.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Regular files directly in dir, sorted by the byte order of their names.
std::optional<std::vector<std::string>> RegularFiles(const std::string& dir) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return std::nullopt;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d.get())) {
    struct stat st {};
    std::string full = dir + "/" + e->d_name;
    // stat follows links, so a link to a regular file is packed under the link's own name.
    // Folders, "." and ".." among them, fail the test, and names that stat cannot resolve are left
    // out.
    if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(e->d_name);
  }
  // readdir promises no order; sorting makes the same files give the same directory each time. By
  // bytes, "B" (66) comes before "a" (97).
  std::sort(names.begin(), names.end());
  return names;
}

// The result is put straight in front of a file name, so the slash is kept: "out/a.dat" gives
// "out/". A bare "a.dat" gives ".", which only adds a dot to the temporary name and leaves it in
// the current directory.
std::string DirectoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

int Pack(const std::string& path, const std::string& dir) {
  auto names = RegularFiles(dir);
  if (!names) return Fail({dir, ErrnoText()});
  // directory and contents run in parallel: the bytes must be written in the order in which the
  // directory lists them.
  std::vector<std::pair<std::string, int32_t>> directory;
  std::vector<std::string> contents;
  for (const auto& name : *names) {
    auto bytes = ReadFile(dir + "/" + name);
    if (!bytes) return Fail({dir + "/" + name, ErrnoText()});
    // Sizes are stored as int32_t: 2147483647 bytes still fit, one more would turn negative in the
    // cast below.
    if (bytes->size() > 0x7FFFFFFFu) return Fail({name, "larger than 2 GiB"});
    if (name.find('=') != std::string::npos)
      std::cerr << "lla: " << name << ": warning: a name holding \"=\" can never be found\n";
    directory.emplace_back(name, static_cast<int32_t>(bytes->size()));
    contents.push_back(std::move(*bytes));
  }
  // Built beside the target, so that the rename stays within one file system and replaces an old
  // archive in one step. Until then a failure leaves the old one untouched. mkstemp writes the
  // final name over the X's.
  std::string temp = DirectoryOf(path) + ".lla-pack-XXXXXX";
  UniqueFd fd(::mkstemp(temp.data()));
  if (!fd) return Fail({temp, ErrnoText()});
  bool ok = WriteAll(fd.Get(), LlaHeaderAndDirectory(directory));
  for (const auto& c : contents) ok = ok && WriteAll(fd.Get(), c);
  // mkstemp creates the file for its owner alone, so the usual mode is set here. fsync comes
  // before the rename, lest the archive's name point to data not yet on the disk.
  ok = ok && ::fchmod(fd.Get(), 0644) == 0 && ::fsync(fd.Get()) == 0;
  fd.Reset();
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    // The reason is saved before unlink, which may change errno.
    Failure f{path, ErrnoText()};
    ::unlink(temp.c_str());
    return Fail(f);
  }
  return 0;
}

// Gives the reason why an entry's name cannot serve as a plain file name directly in the target
// folder, or nothing when it can.
std::optional<std::string> UnsafeNameReason(std::string_view name) {
  if (name.empty()) return "empty name";
  if (name == "." || name == "..") return "name is \".\" or \"..\"";
  // The length 3 is given because the set itself ends in a NUL; without it the view would stop
  // there and hold only the slash and the backslash.
  if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
    return "name holds \"/\", \"\\\" or NUL";
  return std::nullopt;
}

int Unpack(const std::string& path, const std::string& dir) {
  TLla archive;
  if (auto f = OpenArchive(archive, path)) return Fail(*f);
  // All names are checked before the first file is written, so one bad name stops the command with
  // the folder unchanged.
  for (const auto& e : archive.Entries())
    if (auto why = UnsafeNameReason(e.name))
      return Fail({"entry \"" + std::string(e.name) + "\"", *why});
  for (const auto& e : archive.Entries()) {
    // Read in full before its file is opened: a damaged entry creates no file, though those of the
    // entries before it remain.
    MemoryStream data;
    try {
      // By record, not by name: entries hidden by an earlier name come out too.
      archive.ExtractEntry(e, data);
    } catch (const GameError&) {
      return Fail(
          {std::string(e.name), "entry runs past the end of the archive or has a negative size"});
    }
    std::string out = dir + "/" + std::string(e.name);
    UniqueFd fd(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd || !WriteAll(fd.Get(), data.Data())) return Fail({out, ErrnoText()});
  }
  return 0;
}

// Reads the layout directly instead of through TLla, so that it can go on past a bad entry and
// list the rest. Only faults that leave no layout to look at end it early with a single line.
std::vector<std::string> Problems(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.Get(), &st) != 0) return {path + ": " + ErrnoText()};
  std::optional<LlaLayout> layout;
  try {
    layout = ReadLlaLayout(fd.Get(), st.st_size);
  } catch (const GameError&) {
    return {"header or directory cut short: the file is too short to hold them"};
  }
  if (!layout) return {"bad magic: not an archive"};
  std::vector<std::string> problems;
  if (layout->directoryCutShort)
    problems.push_back("directory cut short: entry " + std::to_string(layout->entries.size()) +
                       " does not fit inside the directory length");
  std::map<std::string, std::string> seen;  // folded name → first name
  for (const auto& e : layout->entries) {
    const std::string quoted = "entry \"" + std::string(e.name) + "\"";
    // Offset 100 with size 50 ends at 150: sound in a file of 150 bytes, reported in one of 120. A
    // negative size is caught first, as its sum would prove nothing.
    if (e.size < 0)
      problems.push_back(quoted + ": negative size " + std::to_string(e.size));
    else if (e.offset + e.size > st.st_size)
      problems.push_back(quoted + ": runs past the end of the file");
    if (e.name.find('=') != std::string::npos)
      problems.push_back(quoted + ": holds \"=\", so the game can never find it");
    // try_emplace keeps the first name under each folded key. After "A.bmp", both "a.bmp" and
    // "a.BMP" are reported as hidden by "A.bmp".
    auto [it, fresh] = seen.try_emplace(FoldCase(DirectoryKey(e.name)), std::string(e.name));
    if (!fresh)
      problems.push_back(quoted + ": hidden by the earlier entry \"" + it->second +
                         "\" (names equal ignoring letter case)");
  }
  return problems;
}

// The problems are this command's result, so they go to stdout, without the "lla:" that errors
// carry on stderr.
int Check(const std::string& path) {
  auto problems = Problems(path);
  for (const auto& p : problems) std::cout << p << '\n';
  return problems.empty() ? 0 : 1;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return Usage("no command");
  const std::string& cmd = args[0];
  // The number of arguments after the command. A known command with the wrong number matches no
  // line below and ends in the usage error, like an unknown one.
  size_t n = args.size() - 1;
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    std::cout << kUsage;
    return 0;
  }
  if (cmd == "list" && n == 1) return List(args[1]);
  // Without a third argument the null pointer tells Extract to write to stdout.
  if (cmd == "extract" && (n == 2 || n == 3))
    return Extract(args[1], args[2], n == 3 ? args[3].c_str() : nullptr);
  if (cmd == "pack" && n == 2) return Pack(args[1], args[2]);
  if (cmd == "unpack" && n == 2) return Unpack(args[1], args[2]);
  if (cmd == "check" && n == 1) return Check(args[1]);
  return Usage("bad command or arguments: " + cmd);
}

}  // namespace
}  // namespace morvask

int main(int argc, char** argv) {
  // Leaves out the program's name, so args[0] is the command.
  return morvask::Run(std::vector<std::string>(argv + 1, argv + argc));
}
