// Slips an author makes with the keyboard rather than the design: entry
// events that send each other back and forth, a key written twice,
// full-width punctuation, a chip's number for its letter, credits wider than
// the window.
#include <algorithm>
#include <climits>

#include "assets/Chips.h"
#include "text/Encoding.h"
#include "tools/check/ContentChecker.h"

namespace morvask::content {
namespace {

// The window's width at 96 dpi, and the credits' fonts (the ending's own).
constexpr int kWindowWidth = 480;
constexpr int kCreditHeight = 32, kCreditTitleHeight = 48;

struct FullWidth {
  char32_t character;
  const char* utf8;
  const char* name;
  const char* ascii;
};
constexpr FullWidth kFullWidth[] = {
    {U'\uFF0C', "，", "a full-width comma", ","},
    {U'\u3001', "、", "an ideographic comma", ","},
    {U'\uFF1D', "＝", "a full-width equals sign", "="},
    {U'\uFF02', "＂", "a full-width double quote", "\""},
    {U'\u201C', "“", "a curly double quote", "\""},
    {U'\u201D', "”", "a curly double quote", "\""},
    {U'\u3000', "　", "a full-width space", ","},
};

// The jump an entry event makes at once, before any battle; nullptr for none.
const Command* EntryJump(const Map& map) {
  const Definition* in = map.DefinitionOf("IN");
  if (!in) return nullptr;
  for (const auto& c : in->commands) {
    if (c.neverRuns || c.afterBattle) return nullptr;
    if (c.word == Word::kJump && !c.args.empty() && !c.args[0].text.empty()) return &c;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> FullWidthHint(std::string_view sjis) {
  const std::u32string text = SjisToUtf32(sjis);
  for (const FullWidth& f : kFullWidth)
    if (text.find(f.character) != std::u32string::npos)
      return std::string("\"") + f.utf8 + "\" is " + f.name + "; write \"" + f.ascii + "\"";
  return std::nullopt;
}

std::optional<std::string> ChipHint(std::string_view text) {
  const int n = StrToIntDef(text, 0);
  if (!IsInteger(text) || !HasChip(n)) return std::nullopt;
  const char letter = static_cast<char>('a' + n - 1);
  return "\"" + std::string(text) + "\" is chip \"" + letter + "\": write \"" + letter + "\"";
}

bool Checker::CutBySpace(const Definition& d, const RawItem& item) {
  // A tab between items parts them as a comma would, and authors mean it so.
  return item.cutAtBlank && (item.end >= d.value.size() || d.value[item.end] != '\t');
}

// Entry events that jump on at once, round to a map already passed: each
// load runs the next, until the game stops the event on the wrong map.
void Checker::CheckEntryLoops() {
  std::set<const Map*> told;
  for (const Map* start : a_.Maps()) {
    std::vector<const Map*> chain{start};
    while (const Command* jump = EntryJump(*chain.back())) {
      const Map* to = a_.FindMap(jump->args[0].text);
      if (!to) break;
      const bool again = std::find(chain.begin(), chain.end(), to) != chain.end();
      chain.push_back(to);
      if (!again) continue;
      // Told once, at the first map of the round; a chain into a round
      // from outside it is told there.
      if (to != start || told.count(start)) break;
      std::string round;
      for (const Map* m : chain) {
        round += (round.empty() ? "" : " → ") + Q(m->name);
        told.insert(m);
      }
      const Definition* in = start->DefinitionOf("IN");
      const Command* first = EntryJump(*start);
      Error(start->DefsEntry(), in->line,
            "entry events jump round for ever: " + round +
                "; the game stops them (\"more work than one key may ask for\") on the wrong map",
            ColumnIn(start->defs[in->line - 1], in->key.size() + 1 + first->text.offset));
      break;
    }
  }
}

// The game reads the first line of a key, letter case aside: a later one is lost.
void Checker::CheckDuplicateKeys(const Map& map) {
  for (int i = 0; i < map.defs.Count(); ++i) {
    std::string_view key;
    if (!SplitKey(map.defs[i], key)) {
      if (SjisToUtf32(map.defs[i]).find(U'\uFF1D') != std::u32string::npos)
        Error(map.DefsEntry(), i + 1,
              "the line has no \"=\" and is skipped: \"＝\" is a full-width equals sign; "
              "write \"=\"");
      continue;
    }
    const int first = map.defs.IndexOfName(key);
    if (first != i)
      Warn(map.DefsEntry(), i + 1,
           "the key " + Q(key) + " is defined again: line " + std::to_string(first + 1) +
               " defines " + Q(map.defs[first].substr(0, key.size())) +
               " and the game reads only that one (keys ignore letter case)");
  }
}

void Checker::CheckCredits() {
  auto credits = ReadEntry(a_.Archive(), "Credits.txt");
  if (!credits) return;
  TextList lines;
  lines.LoadFromText(*credits);
  for (int i = 0; i < lines.Count(); ++i) {
    std::string_view line = lines[i];
    TFont font{std::string(kProportionalGothic), kCreditHeight, true, 0};
    if (!line.empty() && (line[0] == '+' || line[0] == '#')) {
      if (line[0] == '#') font.height = kCreditTitleHeight;
      line.remove_prefix(1);
    }
    CheckWidth("Credits.txt", i + 1, Bytes(line), font, kWindowWidth);
  }
}

}  // namespace morvask::content
