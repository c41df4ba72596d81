#include "tools/check/ContentCheck.h"

#include <fcntl.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <set>

#include "platform/DataFile.h"
#include "platform/Fonts.h"
#include "text/Encoding.h"
#include "tools/check/Routes.h"

namespace morvask {
namespace {

constexpr int kLastChip = 20;
constexpr int kMaxEncodingLines = 3;  // bad lines named per entry
constexpr int kMaxShortRows = 3;      // short rows named per map
// The message area as the window draws it: lines of the 15-pixel
// proportional Gothic, 334 pixels wide, four shown at once. The weapon's
// name: 12 pixels high in a 97-pixel box.
constexpr int kMessageWidth = 334, kMessageLines = 4;
constexpr int kWeaponWidth = 97;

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

bool IsInteger(std::string_view text) {
  return StrToIntDef(text, INT32_MIN) != INT32_MIN || StrToIntDef(text, 0) != 0;
}

// Whole text valid UTF-8 with at least one multi-byte character.
bool LooksLikeUtf8(std::string_view text) {
  bool multi = false;
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    size_t n = b < 0x80             ? 1
               : (b & 0xE0) == 0xC0 ? 2
               : (b & 0xF0) == 0xE0 ? 3
               : (b & 0xF8) == 0xF0 ? 4
                                    : 0;
    if (n == 0 || (n == 2 && b < 0xC2) || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    multi = multi || n > 1;
    i += n;
  }
  return multi;
}

// The column (1-based, in characters) of a byte of a Shift-JIS line.
int ColumnIn(std::string_view line, size_t byte) {
  return static_cast<int>(SjisToUtf32(line.substr(0, std::min(byte, line.size()))).size()) + 1;
}

constexpr std::string_view kCommandWords[] = {"Mes", "Enemy", "Jump",   "Yado",   "Buki",
                                              "Bgm", "Se",    "Change", "Ending", "GameOver"};

// Edits (insert, delete, replace, swap two neighbours) from a to b, letter
// case ignored.
size_t Distance(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
          lower(a[i - 2]) == lower(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// The command a misspelt word most likely meant: letter case aside, one
// edit for short words, two for longer ones.
std::optional<std::string_view> CloseCommand(std::string_view word) {
  if (word.size() < 2 || word.size() > 12) return std::nullopt;
  for (std::string_view command : kCommandWords) {
    const size_t allowed = command.size() <= 3 ? 1 : 2;
    if (Distance(word, command) <= allowed) return command;
  }
  return std::nullopt;
}

std::string WhyNoChip(int chip) {
  if (chip == 0) return "chip 0 is the hero";
  return "no chip " + std::to_string(chip) + "; the chips are 1 (\"a\") to 20 (\"t\")";
}

class Checker {
 public:
  Checker(const Adventure& adventure, const std::optional<std::string>& dataFolder,
          FontEngine* fonts)
      : a_(adventure), dataFolder_(dataFolder), given_(fonts) {}

  std::vector<ContentWarning> Run() {
    CheckEncoding();
    CheckEnemyTable();
    if (!a_.FindMap("Map1")) Warn("Map1.txt", 0, "missing: a new game starts on the map \"Map1\"");
    for (const Map* map : a_.Maps()) CheckMap(*map);
    CheckOwnTexts();
    CheckLandings();
    CheckBattleMusic();
    for (auto& w : CheckRoutes(a_)) warnings_.push_back(std::move(w));
    Sort();
    return std::move(warnings_);
  }

 private:
  void Warn(std::string_view entry, int line, std::string text, int column = 0) {
    // Text that is not Shift-JIS reads as garbage: its own warning says all.
    if (!checkingEncoding_ && badEncoding_.count(FoldCase(Utf8(entry)))) return;
    warnings_.push_back({Utf8(entry), line, std::move(text), column});
  }

  // The column of an item of the definition being checked.
  int At(const RawItem& item) const { return ColumnIn(defLine_, valueStart_ + item.offset); }

  void CheckEncoding() {
    checkingEncoding_ = true;
    for (const auto& name : a_.TextEntries()) {
      const size_t before = warnings_.size();
      CheckEntryEncoding(name);
      if (warnings_.size() > before) badEncoding_.insert(FoldCase(Utf8(name)));
    }
    checkingEncoding_ = false;
  }

  void CheckEntryEncoding(const Bytes& name) {
    {
      auto text = ReadEntry(a_.Archive(), name);
      if (!text) return;
      TextList lines;
      lines.LoadFromText(*text);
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
        if (++bad <= kMaxEncodingLines)
          Warn(name, i + 1, "not valid Shift-JIS text: the rest of this entry is not checked",
               static_cast<int>(at) + 1);
      }
      if (bad > kMaxEncodingLines)
        Warn(name, 0,
             std::to_string(bad - kMaxEncodingLines) + " more lines are not valid Shift-JIS");
    }
  }

  void CheckEnemyTable() {
    // Without a table every enemy named anywhere is reported where it is named.
    const TextList& table = a_.EnemyTable();
    for (int i = 0; i < table.Count(); ++i) {
      std::string_view key;
      if (!SplitKey(table[i], key)) continue;
      if (table.IndexOfName(key) != i) {
        Warn("Enemy.txt", i + 1,
             "enemy " + Q(key) + " is hidden by line " +
                 std::to_string(table.IndexOfName(key) + 1) + " (names ignore letter case)");
        continue;
      }
      const Bytes value = table[i].substr(key.size() + 1);
      auto items = SplitItems(value);
      if (items.empty() || items[0].text.empty() || value.empty()) {
        Warn("Enemy.txt", i + 1, "enemy " + Q(key) + " has no look: a battle with it fails");
        continue;
      }
      const int chip = static_cast<signed char>(value[0]) - 96;
      if (!HasChip(chip))
        Warn("Enemy.txt", i + 1,
             "look " + Q(value.substr(0, 1)) + " gives no chip (" + WhyNoChip(chip) + ")");
      static constexpr const char* kNames[] = {"hit points", "attack", "defense", "experience"};
      static constexpr int kDefaults[] = {10, 3, 1, 1};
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
      if (items.size() != 5)
        Warn("Enemy.txt", i + 1,
             "enemy " + Q(key) + " has " + std::to_string(items.size() - 1) +
                 " numbers after its look; it takes four: hit points, attack, defense, "
                 "experience (" +
                 (items.size() > 5 ? "the rest are ignored)" : "missing ones take 10, 3, 1, 1)"),
             column(std::min<size_t>(items.size(), 5)));
    }
  }

  bool KnownEnemy(std::string_view name) const { return !a_.EnemyTable().Value(name).empty(); }

  void CheckMap(const Map& map) {
    if (!map.hasRows)
      Warn(map.RowsEntry(), 0,
           "missing: the map " + Q(map.name) + " has no rows, so it is all black");
    if (!map.hasDefs)
      Warn(map.DefsEntry(), 0,
           "missing: the map " + Q(map.name) + " has no definitions, so the hero starts at (0, 0)");
    if (!map.reached)
      Warn(map.DefsEntry(), 0, "the map " + Q(map.name) + " is reached by no \"Jump\" from Map1");
    CheckCells(map);
    CheckRows(map);
    CheckStart(map);
    CheckEncounters(map);
    for (const auto& d : map.definitions) CheckDefinition(map, d);
  }

  // One warning per kind of bad cell byte, at its first cell.
  void CheckCells(const Map& map) {
    struct Seen {
      int32_t x, y;
      int count;
    };
    std::map<unsigned char, Seen> bad;
    std::vector<unsigned char> order;
    for (int32_t y = 0; y < map.rows.Count(); ++y)
      for (int32_t x = 0; x < static_cast<int32_t>(map.rows[y].size()); ++x) {
        const auto c = static_cast<unsigned char>(map.rows[y][x]);
        const bool plain = c >= 'a' && c <= 'z';
        if (plain ? HasChip(c - 96)
                  : map.DefinitionOf(std::string(1, static_cast<char>(c))) != nullptr)
          continue;
        auto [it, fresh] = bad.try_emplace(c, Seen{x, y, 0});
        if (fresh) order.push_back(c);
        ++it->second.count;
      }
    for (unsigned char c : order) {
      const Seen& s = bad[c];
      const std::string what = c >= 'a' && c <= 'z'
                                   ? "gives no chip (" + WhyNoChip(c - 96) + "): white and blocking"
                                   : "has no definition: black and blocking";
      std::string more = s.count > 1 ? " (" + std::to_string(s.count) + " cells)" : "";
      Warn(map.RowsEntry(), s.y + 1,
           "cell " + Cell(s.x, s.y) + " " + CellName(c) + " " + what + more);
    }
  }

  // A row cut short leaves a black gap that blocks the way.
  void CheckRows(const Map& map) {
    const int width = map.Width();
    int shown = 0, more = 0;
    for (int y = 0; y < map.rows.Count(); ++y) {
      const int length = static_cast<int>(map.rows[y].size());
      if (length >= width) continue;
      if (++shown > kMaxShortRows) {
        ++more;
        continue;
      }
      Warn(map.RowsEntry(), y + 1,
           "row " + std::to_string(y) + " is " + std::to_string(length) +
               " cells long and the map " + std::to_string(width) +
               " wide: the cells past its end are black and block",
           ColumnIn(map.rows[y], map.rows[y].size()));
    }
    if (more > 0)
      Warn(map.RowsEntry(), 0, std::to_string(more) + " more rows are shorter than the map");
  }

  static std::string CellName(unsigned char c) {
    if (c >= 0x21 && c < 0x7F) return "\"" + std::string(1, static_cast<char>(c)) + "\"";
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("byte 0x") + kHex[c >> 4] + kHex[c & 15];
  }

  void CheckStart(const Map& map) {
    if (!map.hasRows || !map.hasDefs) return;
    const int32_t chip = map.TileAt(map.defX, map.defY);
    if (Walkable(chip)) return;
    int line = map.LineOf("DefX") ? map.LineOf("DefX") : map.LineOf("DefY");
    Warn(map.DefsEntry(), line,
         "the start " + Cell(map.defX, map.defY) + " is " + Blocking(map, map.defX, map.defY));
  }

  static std::string Blocking(const Map& map, int32_t x, int32_t y) {
    if (!map.Inside(x, y)) return "outside the map";
    return "on a blocking cell (chip " + std::to_string(map.TileAt(x, y)) + ")";
  }

  void CheckEncounters(const Map& map) {
    const int line = map.LineOf("Enemy");
    if (line == 0) return;
    const auto items = SplitItems(map.defs.Value("Enemy"));
    int sum = 0;
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
      const auto& weight = items[i].text;
      const auto& name = items[i + 1].text;
      if (!IsInteger(weight))
        Warn(map.DefsEntry(), line,
             "encounter weight " + Q(weight) + " is not a number (counts as 0)");
      const int w = static_cast<signed char>(StrToIntDef(weight, 0) & 0xFF);
      if (IsInteger(weight) && w != StrToIntDef(weight, 0))
        Warn(map.DefsEntry(), line,
             "encounter weight " + Q(weight) + " is kept in one byte and counts as " +
                 std::to_string(w));
      sum += std::max(w, 0);
      if (!name.empty() && !KnownEnemy(name))
        Warn(map.DefsEntry(), line, "encounter enemy " + Q(name) + " is not in Enemy.txt");
    }
    if (items.size() % 2 == 1)
      Warn(map.DefsEntry(), line,
           "the encounter list does not pair up: " + Q(items.back().text) + " has no partner");
    if (sum > 100)
      Warn(map.DefsEntry(), line,
           "encounter weights add up to " + std::to_string(sum) +
               ", over 100: later enemies come "
               "less often than written, or never");
  }

  void CheckDefinition(const Map& map, const Definition& d) {
    const Bytes& entry = map.DefsEntry();
    defLine_ = map.defs[d.line - 1];
    valueStart_ = d.key.size() + 1;
    CheckQuotes(entry, d);
    if (!d.IsEntry() && d.Look() && !HasChip(*d.Look()))
      Warn(entry, d.line,
           "look " + Q(d.value.substr(0, 1)) + " of " + Q(d.key) + " gives no chip (" +
               WhyNoChip(*d.Look()) + "): cells holding it are not enterable");
    if (EntryLooksLikeCommand(d))
      Warn(entry, d.line,
           "the first item of IN, " + Q(d.items[0].text) +
               ", is dropped like a look: start the value with a comma (IN=,...)");
    CheckBlanks(entry, d);
    CheckTextSizes(entry, d);
    CheckMessagesBeforeEnding(entry, d);
    const Map* here = &map;
    bool warnedDead = false;
    // What follows a stray word (or a command taken as IN's look) is usually
    // its argument: one warning says it all.
    bool warnedWord = EntryLooksLikeCommand(d);
    for (size_t i = 0; i < d.commands.size(); ++i) {
      if (!d.commands[i].neverRuns && !warnedWord && WrongArguments(entry, d, i)) {
        warnedWord = true;  // the items it leaves come up as words: one warning
        continue;
      }
      const Command& c = d.commands[i];
      if (c.neverRuns) {
        if (!warnedDead && !c.text.text.empty())
          Warn(entry, d.line,
               Q(c.text.text) + " and what follows never run: they come after " +
                   DeadReason(d.commands, i));
        warnedDead = true;
        continue;
      }
      const bool stray = i > 0 && LastItem(d.commands[i - 1]).cutAtBlank;
      switch (c.word) {
        case Word::kNone:
          if (!c.text.text.empty() && !stray && !warnedWord) {
            warnedWord = true;
            const auto close = CloseCommand(c.text.text);
            Warn(entry, d.line,
                 Q(c.text.text) + " is not a command" +
                     (close ? ": did you mean \"" + std::string(*close) + "\"?"
                            : " (words match exactly, letter case too)") +
                     "; it is skipped",
                 At(c.text));
          }
          break;
        case Word::kEnemy:
          if (!c.args.empty() && !KnownEnemy(c.args[0].text))
            Warn(entry, d.line, "enemy " + Q(c.args[0].text) + " is not in Enemy.txt",
                 At(c.args[0]));
          break;
        case Word::kJump:
          if (!c.args.empty()) here = CheckJump(entry, d, c, here);
          break;
        case Word::kBgm:
        case Word::kSe:
          CheckSoundFile(entry, d.line, c);
          break;
        case Word::kChange:
          if (c.args.size() == 3) CheckChange(entry, d.line, c, here);
          break;
        default:
          break;
      }
    }
  }

  // A quote left open swallows what follows it: to the end of the line, or
  // to the next opening quote, where text then follows the "closing" one.
  void CheckQuotes(const Bytes& entry, const Definition& d) {
    for (size_t i = 0; i < d.items.size(); ++i) {
      const RawItem& item = d.items[i];
      if (item.unclosed) {
        Warn(entry, d.line,
             "the double quote opened here is never closed: the rest of the line, commands "
             "and all, becomes one item",
             At(item));
        return;
      }
      if (item.quoted && i + 1 < d.items.size() && d.items[i + 1].offset == item.end) {
        Warn(entry, d.line,
             "the double quote opened here closes only at column " +
                 std::to_string(ColumnIn(defLine_, valueStart_ + item.end - 1)) +
                 ", with text right after it: is a closing quote missing? " + Q(item.text) +
                 " is one item",
             At(item));
        return;
      }
    }
  }

  // A command short of what it takes: its own items then come up as words.
  bool WrongArguments(const Bytes& entry, const Definition& d, size_t i) {
    const Command& c = d.commands[i];
    const Command* next = i + 1 < d.commands.size() ? &d.commands[i + 1] : nullptr;
    std::string why;
    if (c.word == Word::kJump && c.args.size() == 1 && next && next->word == Word::kNone &&
        IsInteger(next->text.text))
      why = "\"Jump\" to " + Q(c.args[0].text) + " has one coordinate, " + Q(next->text.text) +
            ": give a column and a row (Jump,MAP,X,Y), or none";
    else if (c.word == Word::kChange && c.args.size() < 3)
      why = "\"Change\" takes a column, a row and a cell byte (Change,X,Y,C); it has " +
            std::to_string(d.commands.size() - i - 1 + CountArgs(d.commands, i + 1)) +
            " items after it and does nothing";
    else if (c.args.empty() &&
             (c.word == Word::kMes || c.word == Word::kEnemy || c.word == Word::kBgm ||
              c.word == Word::kSe || c.word == Word::kBuki))
      why = Q(c.text.text) + " takes an item after it and has none: it does nothing";
    if (why.empty()) return false;
    Warn(entry, d.line, why, At(c.text));
    return true;
  }

  static size_t CountArgs(const std::vector<Command>& commands, size_t from) {
    size_t n = 0;
    for (size_t k = from; k < commands.size(); ++k) n += commands[k].args.size();
    return n;
  }

  // "IN=Mes,..." written for "IN=,Mes,...": the first item goes as the look.
  static bool EntryLooksLikeCommand(const Definition& d) {
    return d.IsEntry() && !d.items.empty() && d.items[0].text.size() > 1 && !d.items[0].quoted;
  }

  static const RawItem& LastItem(const Command& c) {
    return c.args.empty() ? c.text : c.args.back();
  }

  static std::string DeadReason(const std::vector<Command>& commands, size_t i) {
    for (size_t k = i; k-- > 0;) {
      if (commands[k].word == Word::kEnding) return "\"Ending\"";
      if (commands[k].word == Word::kGameOver) return "\"GameOver\"";
      if (commands[k].word == Word::kEnemy)
        return "a second \"Enemy\", which drops the rest of the list";
    }
    return "the end of the game";
  }

  void CheckBlanks(const Bytes& entry, const Definition& d) {
    for (const auto& c : d.commands) {
      if (c.word == Word::kMes && !c.args.empty() && c.args[0].cutAtBlank) {
        Warn(entry, d.line,
             "the message " + Q(c.args[0].text) +
                 " ends at a blank and the rest is lost: put messages with blanks in double "
                 "quotes");
        return;
      }
    }
    for (const auto& item : d.items)
      if (item.cutAtBlank) {
        Warn(entry, d.line,
             Q(item.text) +
                 " ends at a blank, so what follows is an item of its own: quote texts with "
                 "blanks");
        return;
      }
  }

  // A message shown just before "Ending" is cleared with the field before
  // anyone reads it.
  void CheckMessagesBeforeEnding(const Bytes& entry, const Definition& d) {
    const Command* shown = nullptr;
    for (const auto& c : d.commands) {
      if (c.neverRuns) break;
      if (c.word == Word::kMes) shown = &c;
      if (c.word == Word::kEnemy) shown = nullptr;  // the battle's own lines follow
      if (c.word == Word::kEnding && shown) {
        Warn(entry, d.line,
             "the message " + Q(shown->args[0].text) +
                 " comes just before \"Ending\", which clears it at once");
        return;
      }
    }
  }

  // Texts the window would cut off: a message wider than the message area,
  // more lines than it shows at once, a weapon name wider than its box.
  void CheckTextSizes(const Bytes& entry, const Definition& d) {
    FontEngine* fonts = Fonts();
    if (!fonts) return;
    const TFont message{std::string(kProportionalGothic), 15, true, 0};
    const TFont weapon{std::string(kProportionalGothic), 12, false, 0};
    int lines = 0;
    for (const auto& c : d.commands) {
      if (c.neverRuns || c.args.empty()) continue;
      if (c.word == Word::kMes) {
        lines += !c.afterBattle;
        const int w = fonts->TextWidth(c.args[0].text, message);
        if (w > kMessageWidth)
          Warn(entry, d.line,
               "the message " + Q(c.args[0].text) + " is " + std::to_string(w) +
                   " pixels wide; the message area shows " + std::to_string(kMessageWidth));
      }
      if (c.word == Word::kBuki && c.args.size() == 2) {
        const int w = fonts->TextWidth(c.args[1].text, weapon);
        if (w > kWeaponWidth)
          Warn(entry, d.line,
               "the weapon name " + Q(c.args[1].text) + " is " + std::to_string(w) +
                   " pixels wide; its box shows " + std::to_string(kWeaponWidth));
      }
    }
    if (lines > kMessageLines)
      Warn(entry, d.line,
           "the event adds " + std::to_string(lines) + " message lines; the message area shows " +
               std::to_string(kMessageLines) + ", so the first ones scroll away");
  }

  // The optional entries that give an adventure its own texts.
  void CheckOwnTexts() {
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
      const auto items = SplitItems(lines.Count() > 0 ? lines[0] : Bytes());
      if (items.empty() || !IsInteger(items[0].text))
        Warn("Weapon.txt", 1, "the starting weapon is written POWER,NAME (its power counts as 0)");
      const TFont font{std::string(kProportionalGothic), 12, false, 0};
      if (items.size() > 1) CheckWidth("Weapon.txt", 1, items[1].text, font, kWeaponWidth);
    }
  }

  void CheckWidth(std::string_view entry, int line, const Bytes& text, const TFont& font,
                  int room = kMessageWidth) {
    FontEngine* fonts = Fonts();
    if (!fonts) return;
    const int w = fonts->TextWidth(text, font);
    if (w > room)
      Warn(entry, line,
           Q(text) + " is " + std::to_string(w) + " pixels wide; its place shows " +
               std::to_string(room));
  }

  // The font engine, opened on first use; nullptr where no font can be found.
  FontEngine* Fonts() {
    if (given_) return given_;
    if (!fontsTried_) {
      fontsTried_ = true;
      try {
        fonts_ = std::make_unique<FontEngine>();
      } catch (const std::exception&) {
      }
    }
    return fonts_.get();
  }

  const Map* CheckJump(const Bytes& entry, const Definition& d, const Command& c, const Map* here) {
    const Bytes& target = c.args[0].text;
    if (c.args.size() == 3)
      for (size_t k = 1; k < 3; ++k)
        if (!c.args[k].text.empty() && !IsInteger(c.args[k].text)) {
          Warn(entry, d.line,
               "\"Jump\" takes the two items after its map, " + Q(c.args[1].text) + " and " +
                   Q(c.args[2].text) +
                   ", as column and row: put \"Jump\" last or give its coordinates");
          break;
        }
    if (target.empty()) return here;
    const Map* to = a_.FindMap(target);
    if (!to)
      Warn(entry, d.line, "\"Jump\" to " + Q(target) + ": no such map (" + Q(target + ".txt") + ")",
           At(c.args[0]));
    return to;
  }

  void CheckChange(const Bytes& entry, int line, const Command& c, const Map* here) {
    if (c.args[2].text.empty()) {
      Warn(entry, line, "\"Change\" with an empty cell byte raises an error when it runs",
           At(c.text));
      return;
    }
    if (!here) return;
    const int32_t x = StrToIntDef(c.args[0].text, INT32_MIN);
    const int32_t y = StrToIntDef(c.args[1].text, INT32_MIN);
    if (x != INT32_MIN && y != INT32_MIN && !here->Inside(x, y))
      Warn(entry, line, "\"Change\" of " + Cell(x, y) + " is outside the map: nothing changes");
    const auto b = static_cast<unsigned char>(c.args[2].text[0]);
    const bool plain = b >= 'a' && b <= 'z';
    if (plain ? !HasChip(b - 96)
              : here->DefinitionOf(std::string(1, static_cast<char>(b))) == nullptr)
      Warn(entry, line,
           "\"Change\" writes " + CellName(b) + ", which " +
               (plain ? "gives no chip" : "has no definition on this map") + ": the cell turns " +
               (plain ? "white" : "black") + " and blocks");
    if (c.args[2].text.size() > 1 && !(IsLeadByte(b) && c.args[2].text.size() == 2))
      Warn(entry, line, "\"Change\" writes only the first byte of " + Q(c.args[2].text));
  }

  void CheckSoundFile(const Bytes& entry, int line, const Command& c) {
    if (!dataFolder_ || c.args.empty()) return;
    const std::string name = c.args[0].text;
    if (auto why = MissingFile(name))
      Warn(entry, line, (c.word == Word::kBgm ? "\"Bgm\" " : "\"Se\" ") + Q(name) + ": " + *why,
           At(c.args[0]));
  }

  void CheckBattleMusic() {
    if (!dataFolder_) return;
    if (auto why = MissingFile("battle.wav")) Warn("battle.wav", 0, *why + ": battles are silent");
  }

  // Why the data folder does not hold the file, or nullopt when it does: the
  // file is looked for as the game opens it.
  std::optional<std::string> MissingFile(const std::string& name) const {
    UniqueFd folder(::open(dataFolder_->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return "the data folder " + *dataFolder_ + " cannot be opened";
    if (OpenDataFileAt(folder.Get(), name)) return std::nullopt;
    return "no such file in " + *dataFolder_;
  }

  void CheckLandings() {
    for (const auto& l : a_.Landings()) {
      if (!l.to || !l.to->hasRows || !l.x || !l.y) continue;
      if (Walkable(l.to->TileAt(*l.x, *l.y))) continue;
      defLine_ = l.from->defs[l.definition->line - 1];
      valueStart_ = l.definition->key.size() + 1;
      Warn(l.from->DefsEntry(), l.definition->line,
           "\"Jump\" lands on " + Cell(*l.x, *l.y) + " of " + Q(l.to->name) + ", " +
               Blocking(*l.to, *l.x, *l.y) + ": " + PutBack(l),
           At(l.command->text));
    }
  }

  // Where the walk puts the hero back: the cell they stepped from, beside
  // the event's cell, at the same coordinates on the new map.
  static std::string PutBack(const Landing& l) {
    const std::string back = "the hero is put back at the coordinates they came from";
    const auto cell = OnlyCell(*l.from, l.definition->key);
    if (l.definition->IsEntry() || !cell) return back;
    static constexpr int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& step : kSteps) {
      const int32_t x = cell->first + step[0], y = cell->second + step[1];
      if (!Walkable(l.from->TileAt(x, y)) || Walkable(l.to->TileAt(x, y))) continue;
      return back + ", and " + Cell(x, y) + " is " + Blocking(*l.to, x, y) + " of " +
             Q(l.to->name) + ": the hero would be stranded";
    }
    return back;
  }

  static std::optional<std::pair<int32_t, int32_t>> OnlyCell(const Map& map, const Bytes& key) {
    std::optional<std::pair<int32_t, int32_t>> found;
    for (int32_t y = 0; y < map.rows.Count(); ++y)
      for (int32_t x = 0; x < static_cast<int32_t>(map.rows[y].size()); ++x)
        if (SameTextIgnoringCase(std::string_view(&map.rows[y][x], 1), key)) {
          if (found) return std::nullopt;
          found = std::pair{x, y};
        }
    return found;
  }

  // Entries in the order the author reads them: the enemy table, then each
  // map's rows and definitions.
  void Sort() {
    std::vector<std::string> order{"enemy.txt"};
    for (const Map* map : a_.Maps()) {
      order.push_back(FoldCase(Utf8(map->RowsEntry())));
      order.push_back(FoldCase(Utf8(map->DefsEntry())));
    }
    for (const char* own : {"title.txt", "opening.txt", "weapon.txt", "credits.txt"})
      order.push_back(own);
    auto rank = [&](const ContentWarning& w) {
      auto it = std::find(order.begin(), order.end(), FoldCase(w.entry));
      return it - order.begin();
    };
    std::stable_sort(warnings_.begin(), warnings_.end(),
                     [&](const ContentWarning& x, const ContentWarning& y) {
                       return std::pair(rank(x), x.line) < std::pair(rank(y), y.line);
                     });
  }

  const Adventure& a_;
  const std::optional<std::string>& dataFolder_;
  std::vector<ContentWarning> warnings_;
  std::set<std::string> badEncoding_;  // folded names of entries not Shift-JIS
  bool checkingEncoding_ = false;
  // The definition being checked: its line, and where its value starts.
  std::string_view defLine_;
  size_t valueStart_ = 0;
  FontEngine* given_;
  std::unique_ptr<FontEngine> fonts_;
  bool fontsTried_ = false;
};

}  // namespace

std::string ContentWarning::ToString() const {
  return entry + (line > 0 ? ":" + std::to_string(line) : "") +
         (line > 0 && column > 0 ? ":" + std::to_string(column) : "") + ": " + text;
}

std::vector<ContentWarning> CheckContent(const Adventure& adventure,
                                         const std::optional<std::string>& dataFolder,
                                         FontEngine* fonts) {
  return Checker(adventure, dataFolder, fonts).Run();
}

}  // namespace morvask
