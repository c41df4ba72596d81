/*
 * Checks the events written in a map's definitions, one definition at a time. CheckDefinition
 * notes the line being read in defLine_ and valueStart_, from which columns are worked out, then
 * runs the checks that look at the definition as a whole. After that it walks the commands in
 * order, carrying along the map the hero would be on, since a jump changes what a later "Change"
 * writes to. One slip often makes the items after it look wrong too, so flags and early returns
 * keep it to a single finding where they can.
 */
#include <algorithm>
#include <climits>

#include "text/Encoding.h"
#include "tools/check/ContentChecker.h"

namespace morvask::content {
namespace {

// CloseCommand suggests the first of these that is near enough, so their order decides between two
// that both are.
constexpr std::string_view kCommandWords[] = {"Mes", "Enemy", "Jump",   "Yado",   "Buki",
                                              "Bgm", "Se",    "Change", "Ending", "GameOver"};

// Edits (insert, delete, replace, swap two neighbours) from a to b, letter
// case ignored.
size_t Distance(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  // d[i][j] holds the edits that turn the first i letters of a into the first j of b. Row and
  // column 0 stand for the empty word, which costs one edit a letter.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two neighbours swapped count as one edit: "Jmup" is 1 away from "Jump", where replacing
      // both letters would cost 2.
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
          lower(a[i - 2]) == lower(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// The command a misspelt word most likely meant: letter case aside, one
// edit for short words, two for longer ones.
std::optional<std::string_view> CloseCommand(std::string_view word) {
  // A single letter is too little to go on. The longest command has 8 letters and two edits reach
  // 10 at most, so the upper limit loses no match and spares the table for long texts.
  if (word.size() < 2 || word.size() > 12) return std::nullopt;
  for (std::string_view command : kCommandWords) {
    // With two edits allowed, any two-letter word could become "Se". A word wrong only in letter
    // case has distance 0 and is found either way.
    const size_t allowed = command.size() <= 3 ? 1 : 2;
    if (Distance(word, command) <= allowed) return command;
  }
  return std::nullopt;
}

}  // namespace

void Checker::CheckDefinition(const Map& map, const Definition& d) {
  const Bytes& entry = map.DefsEntry();
  // d.line counts from 1, the list from 0. Both fields must be set before the checks below, as
  // CheckQuotes measures its columns with them; valueStart_ skips the key and its "=".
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
  // The map the hero is on when the next command runs. It is nullptr after a jump to a map that
  // does not exist, and CheckChange then leaves the map's cells alone.
  const Map* here = &map;
  bool warnedDead = false;
  // What follows a stray word (or a command taken as IN's look) is usually
  // its argument: one warning says it all.
  bool warnedWord = EntryLooksLikeCommand(d);
  for (size_t i = 0; i < d.commands.size(); ++i) {
    // A command reported here skips the switch below, and the flag then keeps the loose items it
    // leaves from being reported as unknown words.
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
      // The one warning speaks for the rest of the list, so later commands that never run are
      // passed over.
      warnedDead = true;
      continue;
    }
    // A word right after an item cut at a blank is the tail of that text, which CheckBlanks has
    // reported already.
    const bool stray = i > 0 && CutBySpace(d, LastItem(d.commands[i - 1]));
    switch (c.word) {
      case Word::kNone:
        if (!c.text.text.empty() && !stray && !warnedWord) {
          warnedWord = true;
          const auto close = CloseCommand(c.text.text);
          const auto fullWidth = FullWidthHint(c.text.text);
          Error(entry, d.line,
                Q(c.text.text) + " is not a command" +
                    (fullWidth ? ": " + *fullWidth
                     : close   ? ": did you mean \"" + std::string(*close) + "\"?"
                               : " (words match exactly, letter case too)") +
                    "; it is skipped",
                At(c.text));
        }
        break;
      case Word::kEnemy:
        if (!c.args.empty() && !KnownEnemy(c.args[0].text))
          Error(entry, d.line, "enemy " + Q(c.args[0].text) + " is not in Enemy.txt",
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
        // CheckChange reads three arguments without testing for them, so this count must be
        // checked first.
        if (c.args.size() == 3) CheckChange(entry, d.line, c, here);
        break;
      default:
        break;
    }
  }
}

// A quote left open swallows what follows it: to the end of the line, or
// to the next opening quote, where text then follows the "closing" one.
void Checker::CheckQuotes(const Bytes& entry, const Definition& d) {
  for (size_t i = 0; i < d.items.size(); ++i) {
    const RawItem& item = d.items[i];
    if (item.unclosed) {
      Warn(entry, d.line,
           "the double quote opened here is never closed: the rest of the line, commands "
           "and all, becomes one item",
           At(item));
      return;
    }
    // Offsets and ends count bytes from the start of the value. When the next item starts where
    // this one ends, as in "abc"def, no comma or blank stands between them.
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
bool Checker::WrongArguments(const Bytes& entry, const Definition& d, size_t i) {
  const Command& c = d.commands[i];
  const Command* next = i + 1 < d.commands.size() ? &d.commands[i + 1] : nullptr;
  std::string why;
  // In "Jump,Map2,5" the map is the only argument and the 5 comes up as the next command, a word
  // that means nothing but reads as a number.
  if (c.word == Word::kJump && c.args.size() == 1 && next && next->word == Word::kNone &&
      IsInteger(next->text.text))
    why = "\"Jump\" to " + Q(c.args[0].text) + " has one coordinate, " + Q(next->text.text) +
          ": give a column and a row (Jump,MAP,X,Y), or none";
  else if (c.word == Word::kChange && c.args.size() < 3)
    why = "\"Change\" takes a column, a row and a cell byte (Change,X,Y,C); it has " +
          std::to_string(d.commands.size() - i - 1 + CountArgs(d.commands, i + 1)) +
          " items after it and does nothing";
  else if (c.args.empty() && (c.word == Word::kMes || c.word == Word::kEnemy ||
                              c.word == Word::kBgm || c.word == Word::kSe || c.word == Word::kBuki))
    why = Q(c.text.text) + " takes an item after it and has none: it does nothing";
  // The caller takes true as "reported" and goes quiet about stray words, so a command with
  // nothing wrong must leave here with false.
  if (why.empty()) return false;
  // A jump or a change gone wrong can strand the hero; the rest do nothing.
  const bool strands = c.word == Word::kJump || c.word == Word::kChange;
  Report(strands ? Severity::kError : Severity::kWarning, entry, d.line, why, At(c.text));
  return true;
}

// Counts only arguments; WrongArguments adds one for the word of each later command. "Change,3,4",
// read as "Change" and two stray words, gives 2 + 0 = 2 items.
size_t Checker::CountArgs(const std::vector<Command>& commands, size_t from) {
  size_t n = 0;
  for (size_t k = from; k < commands.size(); ++k) n += commands[k].args.size();
  return n;
}

// "IN=Mes,..." written for "IN=,Mes,...": the first item goes as the look.
bool Checker::EntryLooksLikeCommand(const Definition& d) {
  // A look is one byte, so a longer first item is taken for a misplaced command: "Mes" has 3 bytes
  // and is reported, "a" is not.
  return d.IsEntry() && !d.items.empty() && d.items[0].text.size() > 1 && !d.items[0].quoted;
}

// The item that stands right before the next command, which is where a text cut at a blank would
// end. The reference points into the command, so it lasts only as long as that does.
const RawItem& Checker::LastItem(const Command& c) {
  return c.args.empty() ? c.text : c.args.back();
}

std::string Checker::DeadReason(const std::vector<Command>& commands, size_t i) {
  // The test comes before the decrement, so k runs from i - 1 down to 0 without wrapping round.
  // The nearest command that can end the list is the one named.
  for (size_t k = i; k-- > 0;) {
    if (commands[k].word == Word::kEnding) return "\"Ending\"";
    if (commands[k].word == Word::kGameOver) return "\"GameOver\"";
    if (commands[k].word == Word::kEnemy)
      return "a second \"Enemy\", which drops the rest of the list";
  }
  return "the end of the game";
}

void Checker::CheckBlanks(const Bytes& entry, const Definition& d) {
  // Messages are looked at first because their warning can say more; other items get the general
  // one. Either way a definition gets one warning at most.
  for (const auto& c : d.commands) {
    if (c.word == Word::kMes && !c.args.empty() && CutBySpace(d, c.args[0])) {
      Warn(entry, d.line,
           "the message " + Q(c.args[0].text) +
               " ends at a blank and the rest is lost: put messages with blanks in double "
               "quotes");
      return;
    }
  }
  for (const auto& item : d.items)
    if (CutBySpace(d, item)) {
      Warn(entry, d.line,
           Q(item.text) +
               " ends at a blank, so what follows is an item of its own: quote texts with "
               "blanks");
      return;
    }
}

// A message shown just before "Ending" is cleared with the field before
// anyone reads it.
void Checker::CheckMessagesBeforeEnding(const Bytes& entry, const Definition& d) {
  // The latest message with no battle after it. Commands other than "Enemy" leave it standing, so
  // a message, then "Bgm", then "Ending" still gets the warning.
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
void Checker::CheckTextSizes(const Bytes& entry, const Definition& d) {
  FontEngine* fonts = Fonts();
  if (!fonts) return;
  const TFont message{std::string(kProportionalGothic), 15, true, 0};
  const TFont weapon{std::string(kProportionalGothic), 12, false, 0};
  int lines = 0;
  for (const auto& c : d.commands) {
    if (c.neverRuns || c.args.empty()) continue;
    if (c.word == Word::kMes) {
      // Adds 1 for a message shown outside a battle's aftermath and 0 for one after it; the width
      // is checked for both.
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

// Returns the map on which the commands after the jump are to be checked: the target, the current
// map when the name is empty, or nullptr when there is no such map.
const Map* Checker::CheckJump(const Bytes& entry, const Definition& d, const Command& c,
                              const Map* here) {
  const Bytes& target = c.args[0].text;
  // Two items after the map are taken as its coordinates whatever they say: "Jump,Map2,Mes,Hello"
  // loses its message to them. An empty coordinate is let through, and one warning names both
  // items.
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
    Error(entry, d.line, "\"Jump\" to " + Q(target) + ": no such map (" + Q(target + ".txt") + ")",
          At(c.args[0]));
  return to;
}

void Checker::CheckChange(const Bytes& entry, int line, const Command& c, const Map* here) {
  // The first byte of this item is read further down, so an empty one has to leave here. It is
  // reported even when the map is unknown, since it fails on any map.
  if (c.args[2].text.empty()) {
    Error(entry, line, "\"Change\" with an empty cell byte raises an error when it runs",
          At(c.text));
    return;
  }
  if (!here) return;
  // INT32_MIN marks a coordinate that is not a number; the bounds are then not judged.
  const int32_t x = StrToIntDef(c.args[0].text, INT32_MIN);
  const int32_t y = StrToIntDef(c.args[1].text, INT32_MIN);
  if (x != INT32_MIN && y != INT32_MIN && !here->Inside(x, y))
    Warn(entry, line, "\"Change\" of " + Cell(x, y) + " is outside the map: nothing changes");
  const auto b = static_cast<unsigned char>(c.args[2].text[0]);
  const bool plain = IsPlainTile(b);
  const auto hint = ChipHint(c.args[2].text);
  // A plain tile gets its chip from its own byte, "a" being 1, while any other byte needs a
  // definition on the map the hero is on by then, which may not be the one this event belongs to.
  if (plain ? !HasChip(b - 96)
            : here->DefinitionOf(std::string(1, static_cast<char>(b))) == nullptr)
    Error(entry, line,
          "\"Change\" writes " + CellName(b) + ", which " +
              (plain ? "gives no chip" : "has no definition on this map") + ": the cell turns " +
              (plain ? "white" : "black") + " and blocks" + (hint ? " (" + *hint + ")" : ""),
          At(c.args[2]));
  // A lone two-byte character is left out, as it is one character to its author. "ab" is reported,
  // because only the "a" is written.
  if (c.args[2].text.size() > 1 && !(IsLeadByte(b) && c.args[2].text.size() == 2))
    Warn(entry, line, "\"Change\" writes only the first byte of " + Q(c.args[2].text));
}

void Checker::CheckSoundFile(const Bytes& entry, int line, const Command& c) {
  // MissingFile needs a data folder, so without one sound names go unchecked.
  if (!dataFolder_ || c.args.empty()) return;
  const std::string name = c.args[0].text;
  if (auto why = MissingFile(name))
    Warn(entry, line, (c.word == Word::kBgm ? "\"Bgm\" " : "\"Se\" ") + Q(name) + ": " + *why,
         At(c.args[0]));
}
}  // namespace morvask::content
