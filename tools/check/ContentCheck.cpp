/*
 * Gathers what is wrong with an adventure into one list and prints it. CheckContent builds a
 * Checker, whose Run goes from single entries to the checks that need the whole adventure, then
 * sorts the result. Findings made through Warn and Error pass Report, which drops those about
 * entries that CheckEncoding has marked, so the encoding check has to run first. The small helpers
 * turn Shift-JIS bytes into the UTF-8 pieces and character columns that messages are made of.
 * PrintFindings works on the finished list alone and derives the exit status from it.
 */
#include "tools/check/ContentCheck.h"

#include <fcntl.h>

#include <algorithm>
#include <climits>

#include "assets/Chips.h"
#include "platform/DataFile.h"
#include "text/Encoding.h"
#include "tools/check/Balance.h"
#include "tools/check/ContentChecker.h"
#include "tools/check/Routes.h"

namespace morvask::content {
namespace {

constexpr int kMaxEncodingLines = 3;  // bad lines named per entry

// Whole text valid UTF-8 with at least one multi-byte character.
bool LooksLikeUtf8(std::string_view text) {
  bool multi = false;
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    // The lead byte tells how long the character is: 0x41 gives 1, 0xC3 gives 2, 0xE3 gives 3. A
    // byte that cannot lead, such as 0x81, gives 0 and fails the text.
    size_t n = b < 0x80             ? 1
               : (b & 0xE0) == 0xC0 ? 2
               : (b & 0xF0) == 0xE0 ? 3
               : (b & 0xF8) == 0xF0 ? 4
                                    : 0;
    // 0xC0 and 0xC1 could only start overlong forms of ASCII. The length test keeps the loop below
    // from reading past the end when the last character is cut short.
    if (n == 0 || (n == 2 && b < 0xC2) || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    multi = multi || n > 1;
    i += n;
  }
  // Plain ASCII is the same in both encodings, so it gives false and needs no converting.
  return multi;
}

}  // namespace

std::string Utf8(std::string_view sjis) {
  return SjisToUtf8(sjis);
}

std::string Q(std::string_view sjis) {
  return "\"" + Utf8(sjis) + "\"";
}

std::string Cell(int32_t x, int32_t y) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

bool HasChip(int chip) {
  return chip >= 1 && chip <= kLastChip;
}

// One call cannot tell a failed parse from text that spells its default, so a second default
// settles it: "-2147483648" gives INT32_MIN twice and passes, while "abc" gives INT32_MIN, then 0,
// and fails.
bool IsInteger(std::string_view text) {
  return StrToIntDef(text, INT32_MIN) != INT32_MIN || StrToIntDef(text, 0) != 0;
}

// Decodes the part before the byte and counts its characters, so a two-byte character takes one
// column. An offset past the end gives the column after the last character.
int ColumnIn(std::string_view line, size_t byte) {
  return static_cast<int>(SjisToUtf32(line.substr(0, std::min(byte, line.size()))).size()) + 1;
}

std::string WhyNoChip(int chip) {
  if (chip == 0) return "chip 0 is the hero";
  return "no chip " + std::to_string(chip) + "; the chips are 1 (\"a\") to " +
         std::to_string(kLastChip) + " (\"" + static_cast<char>(kLastChip + 96) + "\")";
}

std::vector<ContentWarning> Checker::Run() {
  CheckEncoding();
  CheckEnemyTable();
  if (!a_.FindMap("Map1")) Error("Map1.txt", 0, "missing: a new game starts on the map \"Map1\"");
  for (const Map* map : a_.Maps()) CheckMap(*map);
  CheckOwnTexts();
  CheckCredits();
  CheckEntryLoops();
  CheckLandings();
  CheckBattleMusic();
  // These two lists are added without passing Report, so badEncoding_ does not filter them. They
  // must be in before Sort.
  for (auto& w : CheckRoutes(a_)) warnings_.push_back(std::move(w));
  for (auto& w : CheckBalance(a_).findings) warnings_.push_back(std::move(w));
  Sort();
  return std::move(warnings_);
}

void Checker::Warn(std::string_view entry, int line, std::string text, int column) {
  Report(Severity::kWarning, entry, line, std::move(text), column);
}

void Checker::Error(std::string_view entry, int line, std::string text, int column) {
  Report(Severity::kError, entry, line, std::move(text), column);
}

// The key into badEncoding_ is the folded UTF-8 name, built the same way in CheckEncoding; if the
// two differed, garbage findings would come through. While checkingEncoding_ is set, an entry can
// report several bad lines of its own.
void Checker::Report(Severity severity, std::string_view entry, int line, std::string text,
                     int column) {
  // Text that is not Shift-JIS reads as garbage: its own finding says all.
  if (!checkingEncoding_ && badEncoding_.count(FoldCase(Utf8(entry)))) return;
  warnings_.push_back({Utf8(entry), line, std::move(text), column, severity});
}

void Checker::CheckEncoding() {
  checkingEncoding_ = true;
  for (const auto& name : a_.TextEntries()) {
    const size_t before = warnings_.size();
    CheckEntryEncoding(name);
    // CheckEntryEncoding returns nothing, so a list that has grown is the sign that this entry is
    // bad.
    if (warnings_.size() > before) badEncoding_.insert(FoldCase(Utf8(name)));
  }
  checkingEncoding_ = false;
}

void Checker::CheckEntryEncoding(const Bytes& name) {
  {
    auto text = ReadEntry(a_.Archive(), name);
    if (!text) return;
    TextList lines;
    lines.LoadFromText(*text);
    // This test comes first because UTF-8 text read as Shift-JIS could give a warning for line
    // after line, where one for the entry is enough.
    if (LooksLikeUtf8(*text)) {
      int first = 0;
      while (first < lines.Count() && LooksLikeUtf8(lines[first]) == false) ++first;
      Warn(name, first + 1,
           "UTF-8 text, not Shift-JIS: convert the file (lla build does) before packing it");
      return;
    }
    int bad = 0;
    for (int i = 0; i < lines.Count(); ++i) {
      const std::u32string decoded = SjisToUtf32(lines[i]);
      const size_t at = decoded.find(U'\uFFFD');
      if (at == std::u32string::npos) continue;
      // The count goes on past the limit for the sake of the closing warning: with 5 bad lines,
      // three are named and the last warning says 2 more.
      if (++bad <= kMaxEncodingLines)
        Warn(name, i + 1, "not valid Shift-JIS text: the rest of this entry is not checked",
             static_cast<int>(at) + 1);
    }
    if (bad > kMaxEncodingLines)
      Warn(name, 0,
           std::to_string(bad - kMaxEncodingLines) + " more lines are not valid Shift-JIS");
  }
}

void Checker::CheckEnemyTable() {
  // Without a table every enemy named anywhere is reported where it is named.
  const TextList& table = a_.EnemyTable();
  for (int i = 0; i < table.Count(); ++i) {
    std::string_view key;
    if (!SplitKey(table[i], key)) continue;
    // The lookup gives another line when the name is already taken, so this one is never read by
    // name and its values are not worth checking.
    if (table.IndexOfName(key) != i) {
      Warn("Enemy.txt", i + 1,
           "enemy " + Q(key) + " is hidden by line " + std::to_string(table.IndexOfName(key) + 1) +
               " (names ignore letter case)");
      continue;
    }
    const Bytes value = table[i].substr(key.size() + 1);
    auto items = SplitItems(value);
    // This has to come before value[0] is read below. A value such as ",10,3" is not empty but its
    // first item is, so both are tested.
    if (items.empty() || items[0].text.empty() || value.empty()) {
      Error("Enemy.txt", i + 1, "enemy " + Q(key) + " has no look: a battle with it fails");
      continue;
    }
    // Bytes above 127 turn negative, so they can never pass as a chip: 0x83 gives -125 - 96 =
    // -221, while "a" gives 97 - 96 = 1.
    const int chip = static_cast<signed char>(value[0]) - 96;
    if (!HasChip(chip))
      Warn("Enemy.txt", i + 1,
           "look " + Q(value.substr(0, 1)) + " gives no chip (" + WhyNoChip(chip) + ")");
    static constexpr const char* kNames[] = {"hit points", "attack", "defense", "experience"};
    // The same numbers as the defaults of EnemyStats in Balance.h; keep them in step.
    static constexpr int kDefaults[] = {10, 3, 1, 1};
    // Item offsets count from the start of the value, so the key and its "=" are added. An item
    // that is not there points at the end of the line.
    auto column = [&](size_t k) {
      return ColumnIn(table[i],
                      key.size() + 1 + (k < items.size() ? items[k].offset : value.size()));
    };
    for (size_t k = 1; k < items.size() && k <= 4; ++k)
      if (!items[k].text.empty() && !IsInteger(items[k].text))
        Warn("Enemy.txt", i + 1,
             std::string(kNames[k - 1]) + " " + Q(items[k].text) + " is not a number (" +
                 std::to_string(kDefaults[k - 1]) + " is used)",
             column(k));
    // Five items are the look and four numbers. "a,10,3" has three, so the warning says 2 numbers
    // and points past the end; with seven items it points at the first one ignored.
    if (items.size() != 5)
      Warn("Enemy.txt", i + 1,
           "enemy " + Q(key) + " has " + std::to_string(items.size() - 1) +
               " numbers after its look; it takes four: hit points, attack, defense, "
               "experience (" +
               (items.size() > 5 ? "the rest are ignored)" : "missing ones take 10, 3, 1, 1)"),
           column(std::min<size_t>(items.size(), 5)));
  }
}

// The optional entries that give an adventure its own texts.
void Checker::CheckOwnTexts() {
  if (auto title = ReadEntry(a_.Archive(), "Title.txt")) {
    TextList lines;
    lines.LoadFromText(*title);
    if (lines.Count() > 2)
      Warn("Title.txt", 3, "the title screen shows two lines: the maker's, then the title");
  }
  if (auto opening = ReadEntry(a_.Archive(), "Opening.txt")) {
    TextList lines;
    lines.LoadFromText(*opening);
    if (lines.Count() > kMessageLines)
      Warn("Opening.txt", kMessageLines + 1,
           "the message area shows " + std::to_string(kMessageLines) +
               " lines, so the first ones scroll away");
    const TFont message{std::string(kProportionalGothic), 15, true, 0};
    for (int i = 0; i < lines.Count(); ++i) CheckWidth("Opening.txt", i + 1, lines[i], message);
  }
  if (auto weapon = ReadEntry(a_.Archive(), "Weapon.txt")) {
    TextList lines;
    lines.LoadFromText(*weapon);
    // An empty file is treated as an empty first line, which holds no number and so gets the
    // warning below.
    const auto items = SplitItems(lines.Count() > 0 ? lines[0] : Bytes());
    if (items.empty() || !IsInteger(items[0].text))
      Warn("Weapon.txt", 1, "the starting weapon is written POWER,NAME (its power counts as 0)");
    const TFont font{std::string(kProportionalGothic), 12, false, 0};
    if (items.size() > 1) CheckWidth("Weapon.txt", 1, items[1].text, font, kWeaponWidth);
  }
}

void Checker::CheckWidth(std::string_view entry, int line, const Bytes& text, const TFont& font,
                         int room) {
  FontEngine* fonts = Fonts();
  if (!fonts) return;
  const int w = fonts->TextWidth(text, font);
  if (w > room)
    Warn(entry, line,
         Q(text) + " is " + std::to_string(w) + " pixels wide; its place shows " +
             std::to_string(room));
}

// The font engine, opened on first use; nullptr where no font can be found.
FontEngine* Checker::Fonts() {
  if (given_) return given_;
  // The flag is set before the attempt, so an engine that fails to open is not tried again for
  // each text. Callers must expect nullptr.
  if (!fontsTried_) {
    fontsTried_ = true;
    try {
      fonts_ = std::make_unique<FontEngine>();
    } catch (const std::exception&) {
    }
  }
  return fonts_.get();
}

void Checker::CheckBattleMusic() {
  if (!dataFolder_) return;
  if (auto why = MissingFile("battle.wav")) Warn("battle.wav", 0, *why + ": battles are silent");
}

// Why the data folder does not hold the file, or nullopt when it does: the
// file is looked for as the game opens it.
std::optional<std::string> Checker::MissingFile(const std::string& name) const {
  // Callers test dataFolder_ first, as it is dereferenced here without a check.
  UniqueFd folder(::open(dataFolder_->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return "the data folder " + *dataFolder_ + " cannot be opened";
  if (OpenDataFileAt(folder.Get(), name)) return std::nullopt;
  return "no such file in " + *dataFolder_;
}

// Entries in the order the author reads them: the enemy table, then each
// map's rows and definitions.
void Checker::Sort() {
  std::vector<std::string> order{"enemy.txt"};
  for (const Map* map : a_.Maps()) {
    order.push_back(FoldCase(Utf8(map->RowsEntry())));
    order.push_back(FoldCase(Utf8(map->DefsEntry())));
  }
  for (const char* own : {"title.txt", "opening.txt", "weapon.txt", "credits.txt"})
    order.push_back(own);
  // An entry that is not in the list, such as "battle.wav", ranks after all that are.
  auto rank = [&](const ContentWarning& w) {
    auto it = std::find(order.begin(), order.end(), FoldCase(w.entry));
    return it - order.begin();
  };
  // A stable sort keeps findings on the same line in the order the checks made them.
  std::stable_sort(warnings_.begin(), warnings_.end(),
                   [&](const ContentWarning& x, const ContentWarning& y) {
                     return std::pair(rank(x), x.line) < std::pair(rank(y), y.line);
                   });
}
}  // namespace morvask::content

namespace morvask {

namespace {

std::string Place(const ContentWarning& w) {
  return w.entry + (w.line > 0 ? ":" + std::to_string(w.line) : "") +
         (w.line > 0 && w.column > 0 ? ":" + std::to_string(w.column) : "") + ": ";
}

std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string ContentWarning::ToString() const {
  return Place(*this) + text;
}

std::string ContentWarning::Printed() const {
  return Place(*this) + (severity == Severity::kError ? "error: " : "warning: ") + text;
}

int PrintFindings(const std::vector<ContentWarning>& findings, std::ostream& out) {
  size_t errors = 0;
  for (const auto& w : findings)
    if (w.severity == Severity::kError) {
      out << w.Printed() << '\n';
      ++errors;
    }
  for (const auto& w : findings)
    if (w.severity == Severity::kWarning) out << w.Printed() << '\n';
  const size_t warnings = findings.size() - errors;
  if (findings.empty()) return 0;
  // One error and two warnings print "1 error (1 place can strand a player or stop the game), 2
  // warnings" and return 2.
  out << Count(errors, "error", "errors") << " ("
      << (errors == 0 ? "nothing strands a player"
                      : Count(errors, "place", "places") + " can strand a player or stop the game")
      << "), " << Count(warnings, "warning", "warnings") << '\n';
  return errors > 0 ? 2 : 1;
}

std::vector<ContentWarning> CheckContent(const Adventure& adventure,
                                         const std::optional<std::string>& dataFolder,
                                         FontEngine* fonts) {
  return content::Checker(adventure, dataFolder, fonts).Run();
}

}  // namespace morvask
