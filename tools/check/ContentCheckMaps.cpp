#include <algorithm>
#include <map>

#include "text/Encoding.h"
#include "tools/check/ContentChecker.h"

namespace morvask::content {
namespace {

constexpr int kMaxShortRows = 3;  // short rows named per map
// PutBack ends its text with this and CheckLandings tests for that ending to choose the severity,
// so it must stay the last thing appended.
constexpr std::string_view kStranded = ": the hero would be stranded";

}  // namespace

void Checker::CheckMap(const Map& map) {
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
  CheckDuplicateKeys(map);
  for (const auto& d : map.definitions) CheckDefinition(map, d);
}

// One warning per kind of bad cell byte, at its first cell.
void Checker::CheckCells(const Map& map) {
  struct Seen {
    int32_t x, y;
    int count;
  };
  // The map finds a byte's entry again; `order` keeps the bytes as first met, row by row, so the
  // warnings follow the map and not the byte values.
  std::map<unsigned char, Seen> bad;
  std::vector<unsigned char> order;
  for (int32_t y = 0; y < map.rows.Count(); ++y)
    for (int32_t x = 0; x < static_cast<int32_t>(map.rows[y].size()); ++x) {
      const auto c = static_cast<unsigned char>(map.rows[y][x]);
      const bool plain = IsPlainTile(c);
      // A plain tile's chip is its byte less 96, so "a" (97) is chip 1; any other byte needs a
      // definition under its one-character key.
      if (plain ? HasChip(c - 96)
                : map.DefinitionOf(std::string(1, static_cast<char>(c))) != nullptr)
        continue;
      // A byte met before keeps its first x and y, and the count starts at 0 because the increment
      // below also counts the first cell.
      auto [it, fresh] = bad.try_emplace(c, Seen{x, y, 0});
      if (fresh) order.push_back(c);
      ++it->second.count;
    }
  for (unsigned char c : order) {
    const Seen& s = bad[c];
    const std::string what = IsPlainTile(c)
                                 ? "gives no chip (" + WhyNoChip(c - 96) + "): white and blocking"
                                 : "has no definition: black and blocking";
    std::string more = s.count > 1 ? " (" + std::to_string(s.count) + " cells)" : "";
    if (auto hint = ChipHint(std::string(1, static_cast<char>(c)))) more += " (" + *hint + ")";
    Warn(map.RowsEntry(), s.y + 1,
         "cell " + Cell(s.x, s.y) + " " + CellName(c) + " " + what + more);
  }
}

// A row cut short leaves a black gap that blocks the way.
void Checker::CheckRows(const Map& map) {
  const int width = map.Width();
  int shown = 0, more = 0;
  for (int y = 0; y < map.rows.Count(); ++y) {
    const int length = static_cast<int>(map.rows[y].size());
    if (length >= width) continue;
    // With five short rows, three are named and the closing line reports 2 more.
    if (++shown > kMaxShortRows) {
      ++more;
      continue;
    }
    Warn(map.RowsEntry(), y + 1,
         "row " + std::to_string(y) + " is " + std::to_string(length) + " cells long and the map " +
             std::to_string(width) + " wide: the cells past its end are black and block",
         ColumnIn(map.rows[y], map.rows[y].size()));
  }
  if (more > 0)
    Warn(map.RowsEntry(), 0, std::to_string(more) + " more rows are shorter than the map");
}

std::string Checker::CellName(unsigned char c) {
  // Space, control bytes and those from 0x7F up are spelled in hex, so 0x8A gives "byte 0x8A".
  if (c >= 0x21 && c < 0x7F) return "\"" + std::string(1, static_cast<char>(c)) + "\"";
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("byte 0x") + kHex[c >> 4] + kHex[c & 15];
}

void Checker::CheckStart(const Map& map) {
  if (!map.hasRows || !map.hasDefs) return;
  const int32_t chip = map.TileAt(map.defX, map.defY);
  if (Walkable(chip)) return;
  // DefX's line comes first, then DefY's, and 0 when neither key is written.
  int line = map.LineOf("DefX") ? map.LineOf("DefX") : map.LineOf("DefY");
  Warn(map.DefsEntry(), line,
       "the start " + Cell(map.defX, map.defY) + " is " + Blocking(map, map.defX, map.defY));
}

std::string Checker::Blocking(const Map& map, int32_t x, int32_t y) {
  if (!map.Inside(x, y)) return "outside the map";
  return "on a blocking cell (chip " + std::to_string(map.TileAt(x, y)) + ")";
}

void Checker::CheckEncounters(const Map& map) {
  const int line = map.LineOf("Enemy");
  if (line == 0) return;
  const auto items = SplitItems(map.defs.Value("Enemy"));
  int sum = 0;
  // Items alternate weight and name; an odd last item is left out here and reported after the
  // loop.
  for (size_t i = 0; i + 1 < items.size(); i += 2) {
    const auto& weight = items[i].text;
    const auto& name = items[i + 1].text;
    if (!IsInteger(weight))
      Warn(map.DefsEntry(), line,
           "encounter weight " + Q(weight) + " is not a number (counts as 0)");
    // The low byte is read as signed: 300 becomes 44 and 200 becomes -56, which adds nothing to
    // the sum.
    const int w = static_cast<signed char>(StrToIntDef(weight, 0) & 0xFF);
    if (IsInteger(weight) && w != StrToIntDef(weight, 0))
      Warn(map.DefsEntry(), line,
           "encounter weight " + Q(weight) + " is kept in one byte and counts as " +
               std::to_string(w));
    sum += std::max(w, 0);
    if (!name.empty() && !KnownEnemy(name))
      Error(map.DefsEntry(), line, "encounter enemy " + Q(name) + " is not in Enemy.txt");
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

void Checker::CheckLandings() {
  for (const auto& l : a_.Landings()) {
    if (!l.to || !l.to->hasRows || !l.x || !l.y) continue;
    if (Walkable(l.to->TileAt(*l.x, *l.y))) continue;
    // At() works out the column from these two members, so they must be set before Report; the 1
    // added steps over the "=".
    defLine_ = l.from->defs[l.definition->line - 1];
    valueStart_ = l.definition->key.size() + 1;
    const std::string back = PutBack(l);
    Report(back.ends_with(kStranded) ? Severity::kError : Severity::kWarning, l.from->DefsEntry(),
           l.definition->line,
           "\"Jump\" lands on " + Cell(*l.x, *l.y) + " of " + Q(l.to->name) + ", " +
               Blocking(*l.to, *l.x, *l.y) + ": " + back,
           At(l.command->text));
  }
}

// Where the walk puts the hero back: the cell they stepped from, beside
// the event's cell, at the same coordinates on the new map.
std::string Checker::PutBack(const Landing& l) {
  const std::string back = "the hero is put back at the coordinates they came from";
  const auto cell = l.from->OnlyCellOf(l.definition->key);
  // An entry event is not stepped into, and without a cell for the key there are no neighbours to
  // try.
  if (l.definition->IsEntry() || !cell) return back;
  static constexpr int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const auto& step : kSteps) {
    const int32_t x = cell->first + step[0], y = cell->second + step[1];
    // Only a neighbour walkable on the old map and blocked on the new one strands the hero: for an
    // event at (5, 3), the first tried is (4, 3) on both maps. One such neighbour is enough.
    if (!Walkable(l.from->TileAt(x, y)) || Walkable(l.to->TileAt(x, y))) continue;
    return back + ", and " + Cell(x, y) + " is " + Blocking(*l.to, x, y) + " of " + Q(l.to->name) +
           std::string(kStranded);
  }
  return back;
}

}  // namespace morvask::content
