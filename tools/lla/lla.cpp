// lla: list, extract, pack, unpack and check the game's resource archives.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/NameIndex.h"
#include "platform/Files.h"
#include "platform/GameError.h"
#include "text/TextList.h"
#include "tools/check/Balance.h"
#include "tools/check/ContentCheck.h"
#include "tools/lla/LlaTool.h"

namespace morvask::lla {
namespace {

// Usage sends this to stderr after a complaint and --help sends it to stdout, so the help can be
// piped and a mistyped command leaves stdout empty. Its spellings and argument counts have to be
// kept in step with the branches in Run by hand.
constexpr const char* kUsage =
    "usage: lla COMMAND ARGS\n"
    "Reads and writes the game's resource archive (Morvask.dat).\n"
    "\n"
    "  lla list ARCHIVE             one line per entry: name<TAB>offset<TAB>size;\n"
    "                               control bytes and \"\\\" in names escaped C-style\n"
    "  lla extract ARCHIVE NAME [OUT]\n"
    "                               an entry's bytes to OUT or stdout; the name is\n"
    "                               found as the game finds it (letter case ignored)\n"
    "  lla pack ARCHIVE DIR         every regular file directly in DIR, in byte order\n"
    "                               of their names, into a new ARCHIVE; symbolic\n"
    "                               links are skipped\n"
    "  lla unpack ARCHIVE DIR       each entry as a new file in DIR; writes nothing\n"
    "                               when a name is unsafe, when two entries share a\n"
    "                               name, or when a file of that name is already there\n"
    "  lla check ARCHIVE            exit 0 when sound, else one line per problem\n"
    "  lla check --content ARCHIVE [DATA_DIR]\n"
    "                               also reads the adventure as the game would and\n"
    "                               reports ENTRY:LINE:COLUMN: error: what can strand\n"
    "                               a player or stop the game (traps, an Ending out of\n"
    "                               reach, unknown commands and enemies, an enemy never\n"
    "                               beaten), then warning: what authors rarely mean;\n"
    "                               with DATA_DIR, sound files are looked for there.\n"
    "                               Exit 0 clean, 1 warnings, 2 errors\n"
    "  lla check --balance ARCHIVE  each scripted fight along the route: the level it\n"
    "                               is met at, the level it needs, and whether it can\n"
    "                               be beaten at the highest level the adventure allows\n"
    "  lla build SRC OUT            a playable data folder OUT from an author's UTF-8\n"
    "                               sources: SRC/archive/ (the texts, made Shift-JIS;\n"
    "                               a character it cannot hold stops the build with\n"
    "                               FILE:LINE:COLUMN), SRC/music/ (note lists made into\n"
    "                               NAME.mid and NAME.wav), SRC/sound/ (copied); then\n"
    "                               the content check. Exit 0 clean, 1 warnings, 2 errors\n"
    "                               (the archive is written all the same, to test-play)\n"
    "  lla --help                   this text\n"
    "\n"
    "Exit status: 0 success, 1 failure or problems found, 2 usage error; the\n"
    "content checks and build: 0 clean, 1 warnings, 2 errors.\n";

constexpr const char* kDamagedEntry =
    "damaged entry: runs past the end of the archive, or a negative size or offset";

// Returns 2 so that Run can end with it in one expression, apart from the 1 that Check gives for
// problems found.
int Usage(const std::string& why) {
  std::cerr << "lla: " << why << "\n" << kUsage;
  return 2;
}

// Whether a name prints as it stands: no control byte and no backslash
// (Printable escapes those), eight bytes at a time.
bool PrintsAsItStands(std::string_view name) {
  // kOnes holds 1 in each byte, so a multiple of it repeats one byte value eight times; kHigh
  // picks the top bit of each byte, where the tests below leave their mark.
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  // Subtracting 1 sets the top bit of a zero byte, and ~x drops bytes that had it set already. A
  // borrow may also mark a byte above a true zero, which does not matter as the result is only
  // asked whether it is zero.
  auto zeroBytes = [](uint64_t x) { return (x - kOnes) & ~x & kHigh; };
  for (size_t i = 0; i < name.size(); i += 8) {
    uint64_t w = 0x2020202020202020ull;  // padding that asks for nothing
    // Only the bytes left are copied: a name of 11 bytes is taken as 8 and then 3, with the other
    // five still spaces.
    std::memcpy(&w, name.data() + i, std::min<size_t>(8, name.size() - i));
    // Three tests in one: a byte below 0x20, a 0x7F, or a backslash, the last two turned into zero
    // bytes by the XOR. 0x1F less 0x20 borrows and sets the top bit, while 0x20 leaves 0. Bytes
    // from 0x80 up are dropped by ~w, so Shift-JIS lead bytes count as printable.
    if (((w - 0x20 * kOnes) & ~w & kHigh) | zeroBytes(w ^ (0x7F * kOnes)) |
        zeroBytes(w ^ ('\\' * kOnes)))
      return false;
  }
  return true;
}

// Lines gather in a buffer written out in large pieces.
class Listing {
 public:
  Listing() : buffer_(std::make_unique<char[]>(kSize)) {}

  // The caller must finish with Flush, since lines still in the buffer are not written when a
  // Listing is destroyed. A failed write is not reported here but remembered in ok_.
  void Add(const LlaEntry& e) {
    std::string escaped;
    std::string_view name = e.name;
    // escaped owns the rewritten name and has to live as long as the view of it; a plain name is
    // copied straight from the entry.
    if (!PrintsAsItStands(name)) name = escaped = Printable(name);
    // The name, two numbers of at most 20 characters and three separators.
    if (static_cast<size_t>(end_ - used_) < name.size() + 43) {
      Flush();
      // Even an empty buffer cannot take this name, so it goes out directly, after the Flush that
      // keeps the lines in order. The cleared name then adds nothing below, and the tab and
      // numbers follow through the buffer.
      if (kSize < name.size() + 43) {
        ok_ = ok_ && WriteAll(STDOUT_FILENO, name);
        name = {};
      }
    }
    used_ = std::copy(name.begin(), name.end(), used_);
    *used_++ = '\t';
    // to_chars has room here because of the 43 bytes reserved above, so its error code is not
    // looked at.
    used_ = std::to_chars(used_, end_, e.offset).ptr;
    *used_++ = '\t';
    used_ = std::to_chars(used_, end_, e.size).ptr;
    *used_++ = '\n';
  }
  // False when standard output refused the bytes.
  bool Flush() {
    // Once a write has failed, ok_ holds back the later ones, so output does not resume after a
    // gap. The buffer is emptied all the same, which keeps the room Add counts on.
    ok_ = ok_ && WriteAll(STDOUT_FILENO, std::string_view(buffer_.get(), used_ - buffer_.get()));
    used_ = buffer_.get();
    return ok_;
  }

 private:
  static constexpr size_t kSize = 64 << 10;
  std::unique_ptr<char[]> buffer_;
  // This pointer and end_ take their values from buffer_ and must stay declared after it, as
  // members are initialised in the order of declaration.
  char* used_ = buffer_.get();
  char* const end_ = buffer_.get() + kSize;
  bool ok_ = true;
};

// The directory is walked as it is read: no table of entries, no index.
int List(const std::string& path) {
  std::string why;
  UniqueFd fd = OpenRegularFile(path, &why);
  if (!fd) return Fail({path, why});
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return Fail({path, ErrnoText()});
  Listing listing;
  LlaWalk walk;
  try {
    walk = ForEachLlaEntry(fd.Get(), st.st_size, [&](const LlaEntry& e) { listing.Add(e); });
  } catch (const GameError&) {
    return Fail({path, "damaged archive: header or directory cut short"});
  }
  if (walk == LlaWalk::kBadMagic) return Fail({path, "not an archive (bad magic)"});
  // This sends the last partial buffer, and its answer also covers writes that failed earlier
  // inside Add.
  return listing.Flush() ? 0 : Fail({"stdout", ErrnoText()});
}

// The entry is read whole into memory before OUT is opened, because O_TRUNC empties an existing
// file: a wrong name or a damaged entry leaves that file as it was. With a null out the bytes go
// to stdout.
int Extract(const std::string& path, const std::string& name, const char* out) {
  TLla archive;
  if (auto f = OpenArchive(archive, path)) return Fail(*f);
  MemoryStream data;
  try {
    if (!archive.Extract(name, &data)) return Fail({name, "no such entry in " + path});
  } catch (const GameError&) {
    return Fail({name, kDamagedEntry});
  }
  if (!out) return WriteAll(STDOUT_FILENO, data.Data()) ? 0 : Fail({"stdout", ErrnoText()});
  UniqueFd fd(::open(out, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd || !WriteAll(fd.Get(), data.Data())) return Fail({out, ErrnoText()});
  return 0;
}

using Problems = std::vector<ContentWarning>;

// A damaged entry stops the game; a name it cannot use is only lost.
void EntryProblems(const LlaLayout& layout, int64_t fileSize, Problems& problems) {
  std::map<std::string, std::string> seen;  // folded name → first name
  for (const auto& e : layout.entries) {
    const std::string quoted = Quoted(e.name);
    auto add = [&](std::string text, Severity severity) {
      problems.push_back({quoted, 0, std::move(text), 0, severity});
    };
    // At most one of these three is reported for an entry. The negative size comes first, since a
    // range worked out from it would mean nothing.
    if (e.size < 0)
      add("negative size " + std::to_string(e.size), Severity::kError);
    else if (e.offset < layout.dataStart)
      add("starts before the contents (moved back by a negative size)", Severity::kError);
    else if (!LlaEntryInBounds(e, layout.dataStart, fileSize))
      add("runs past the end of the file", Severity::kError);
    // From here on the name is judged apart from the range, so one entry can carry a range error
    // and several name warnings.
    if (e.name.find('=') != std::string::npos)
      add("holds \"=\", so the game can never find it", Severity::kWarning);
    if (auto why = UnsafeNameReason(e.name)) add("unpack refuses it: " + *why, Severity::kWarning);
    // The key is the form in which two names collide, the value the first spelling met.
    // try_emplace leaves that first one in place, so a third duplicate is reported against it too.
    auto [it, fresh] = seen.try_emplace(FoldCase(DirectoryKey(e.name)), std::string(e.name));
    if (!fresh)
      add("hidden by the earlier entry \"" + Printable(it->second) +
              "\" (names equal ignoring letter case)",
          Severity::kWarning);
  }
}

// Without a layout there are no entries to look at, so a file too short or with a wrong magic
// gives a single error. When only the directory is cut short, the entries that were read are still
// examined after that error.
Problems ProblemsOf(int fd, int64_t fileSize) {
  std::optional<LlaLayout> layout;
  auto whole = [](const char* what, std::string why) {
    return Problems{{what, 0, std::move(why), 0, Severity::kError}};
  };
  try {
    layout = ReadLlaLayout(fd, fileSize);
  } catch (const GameError&) {
    return whole("header or directory cut short", "the file is too short to hold them");
  }
  if (!layout) return whole("bad magic", "not an archive");
  Problems problems;
  if (layout->directoryCutShort)
    problems = whole("directory cut short", "entry " + std::to_string(layout->entries.size()) +
                                                " does not fit inside the directory length");
  EntryProblems(*layout, fileSize, problems);
  return problems;
}

}  // namespace

// A returned Failure means the file could not be opened or measured; damage inside the archive
// goes into problems, with nullopt returned. problems is replaced, not added to, so a caller
// collecting more findings must call this first, as CheckWithContent does.
std::optional<Failure> ArchiveProblems(const std::string& path, Problems& problems) {
  std::string why;
  UniqueFd fd = OpenRegularFile(path, &why);
  struct stat st {};
  if (!fd) return Failure{path, why};
  if (::fstat(fd.Get(), &st) != 0) return Failure{path, ErrnoText()};
  problems = ProblemsOf(fd.Get(), st.st_size);
  return std::nullopt;
}

namespace {

int Check(const std::string& path) {
  Problems problems;
  if (auto f = ArchiveProblems(path, problems)) return Fail(*f);
  for (const auto& p : problems) std::cout << p.ToString() << '\n';
  // Warnings count here as much as errors: a single name that unpack refuses gives 1.
  return problems.empty() ? 0 : 1;
}

// The archive's problems and the adventure's findings, errors first.
int CheckWithContent(const std::string& path, const std::optional<std::string>& dataFolder) {
  Problems findings;
  if (auto f = ArchiveProblems(path, findings)) return Fail(*f);
  TLla lla;
  // OpenArchive returns a failure or nothing, so the negation means that it opened. Otherwise the
  // adventure is left unread and the findings so far are still printed.
  if (!OpenArchive(lla, path))
    for (auto& w : CheckContent(Adventure(lla), dataFolder)) findings.push_back(std::move(w));
  return PrintFindings(findings, std::cout);
}

// The balance report: each scripted fight along the route, then its findings.
int CheckBalanceOf(const std::string& path) {
  TLla lla;
  // Unlike in CheckWithContent, an archive that does not open ends the command, as there is
  // nothing else to report.
  if (auto f = OpenArchive(lla, path)) return Fail(*f);
  const Adventure adventure(lla);
  const BalanceReport report = CheckBalance(adventure);
  for (const auto& line : report.lines) std::cout << line << '\n';
  return PrintFindings(report.findings, std::cout);
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return Usage("no command");
  const std::string& cmd = args[0];
  // The number of arguments after the command. Each branch tests it before indexing args, so
  // args[3] is read only when n is 3.
  size_t n = args.size() - 1;
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    std::cout << kUsage;
    return 0;
  }
  if (cmd == "list" && n == 1) return List(args[1]);
  if (cmd == "extract" && (n == 2 || n == 3))
    return Extract(args[1], args[2], n == 3 ? args[3].c_str() : nullptr);
  if (cmd == "pack" && n == 2) return Pack(args[1], args[2]);
  if (cmd == "unpack" && n == 2) return Unpack(args[1], args[2]);
  if (cmd == "build" && n == 2) return Build(args[1], args[2]);
  if (cmd == "check" && n == 1) return Check(args[1]);
  // Two arguments to check need an option in front: "check a b" matches none of these branches and
  // ends in Usage.
  if (cmd == "check" && n == 2 && args[1] == "--balance") return CheckBalanceOf(args[2]);
  if (cmd == "check" && (n == 2 || n == 3) && args[1] == "--content")
    return CheckWithContent(args[2], n == 3 ? std::optional(args[3]) : std::nullopt);
  return Usage("bad command or arguments: " + cmd);
}

}  // namespace
}  // namespace morvask::lla

int main(int argc, char** argv) {
  return morvask::lla::Run(std::vector<std::string>(argv + 1, argv + argc));
}
