/*
 * Reads an archive into maps, their definitions and commands, then works out where jumps put the
 * hero. The constructor sets the order: all maps are loaded first, since a landing looks up its
 * target and takes that map's start; then the landings are found; then Order walks them to sort
 * the maps and mark the reached ones. Landings and the order hold pointers into maps_, so maps
 * must not be added, moved or removed once the landings exist. Names and keys are compared without
 * regard to letter case throughout.
 */
#include "tools/check/Adventure.h"

#include <algorithm>
#include <array>
#include <climits>
#include <exception>
#include <utility>

#include "platform/MemoryStream.h"

namespace morvask {
namespace {

bool EndsWithIgnoringCase(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() &&
         SameTextIgnoringCase(text.substr(text.size() - tail.size()), tail);
}

}  // namespace

std::vector<RawItem> SplitItems(std::string_view text) {
  std::vector<RawItem> items;
  CommaReader reader(text);
  CommaItem item;
  while (reader.Next(item)) items.push_back(item);
  return items;
}

std::vector<Command> ParseCommands(const std::vector<RawItem>& items) {
  std::vector<Command> commands;
  bool afterBattle = false, dead = false;
  for (size_t i = 0; i < items.size();) {
    Command c;
    c.text = items[i];
    c.word = WordOf(items[i].text);
    // Both flags are stored before this command can change them, so they describe what came
    // earlier. For Enemy, Change, Enemy, Change, afterBattle reads false, true, true, true and
    // neverRuns reads false, false, false, true.
    c.afterBattle = afterBattle;
    c.neverRuns = dead;
    // Arguments are stepped over together with their word, so an argument spelled like a command
    // is not read as one.
    const size_t taken = ArgumentsTaken(c.word, items.size() - i - 1);
    c.args.assign(items.begin() + static_cast<ptrdiff_t>(i + 1),
                  items.begin() + static_cast<ptrdiff_t>(i + 1 + taken));
    if (c.word == Word::kEnemy && taken == 1) {
      // The rest waits for the battle; inside that wait, a second battle
      // discards everything after it.
      if (afterBattle) dead = true;
      afterBattle = true;
    }
    if (c.word == Word::kEnding || c.word == Word::kGameOver) dead = true;
    commands.push_back(std::move(c));
    i += 1 + taken;
  }
  return commands;
}

std::optional<int> Definition::Look() const {
  if (value.empty()) return std::nullopt;
  return LookChip(value);
}

bool Definition::IsEntry() const {
  return SameTextIgnoringCase(key, "IN");
}

// An item that begins exactly where a quoted one ended has no comma between them, which is how
// text right after a closing quote shows up.
bool Definition::QuoteSwallows() const {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].unclosed) return true;
    if (items[i].quoted && i + 1 < items.size() && items[i + 1].offset == items[i].end) return true;
  }
  return false;
}

// Rows may differ in length; the longest one counts.
int Map::Width() const {
  int width = 0;
  for (const auto& row : rows.Items()) width = std::max(width, static_cast<int>(row.size()));
  return width;
}

bool Map::Inside(int32_t x, int32_t y) const {
  // The row is checked before it is indexed, and x is measured against that row alone. With rows
  // of 10 and 7 cells, x = 8 is inside the first and outside the second.
  return y >= 0 && y < rows.Count() && x >= 0 && x < static_cast<int32_t>(rows[y].size());
}

int32_t Map::TileAt(int32_t x, int32_t y) const {
  if (!Inside(x, y)) return -1;
  const auto c = static_cast<unsigned char>(rows[y][x]);
  // A plain tile byte wins over a definition with the same key.
  if (const auto chip = PlainChip(c)) return *chip;
  const Definition* d = DefinitionOf(Bytes(1, static_cast<char>(c)));
  if (!d || !d->Look()) return -1;
  return *d->Look();
}

const Definition* Map::DefinitionOf(std::string_view key) const {
  // The first match decides: if its value is empty the answer is nullptr, and the search does not
  // go on. The pointer holds only while definitions is left unchanged.
  for (const auto& d : definitions)
    if (SameTextIgnoringCase(d.key, key)) return d.value.empty() ? nullptr : &d;
  return nullptr;
}

int Map::LineOf(std::string_view key) const {
  const int i = defs.IndexOfName(key);
  return i < 0 ? 0 : i + 1;
}

std::optional<Bytes> ReadEntry(const TLla& archive, std::string_view name) {
  MemoryStream stream;
  try {
    if (!archive.Extract(name, &stream)) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return stream.Data();
}

Adventure::Adventure(const TLla& archive) : archive_(archive) {
  if (auto text = ReadEntry(archive, "Enemy.txt")) {
    hasEnemyTable_ = true;
    enemies_.LoadFromText(*text);
  }
  // A map is "Map1" or has a definition entry; rows alone are a map only
  // when a jump names them.
  AddMap("Map1");
  // The 7 cut off is the length of "Def.txt", which leaves the map's name.
  for (const auto& e : archive.Entries())
    if (EndsWithIgnoringCase(e.name, "Def.txt")) AddMap(e.name.substr(0, e.name.size() - 7));
  // AddMap may append to maps_ inside this loop. An index with the size read anew each turn also
  // visits the new maps, and a deque keeps references to its elements valid when it grows at the
  // end, so the inner loops can go on.
  for (size_t i = 0; i < maps_.size(); ++i) {
    for (const auto& d : maps_[i].definitions)
      for (const auto& c : d.commands)
        if (c.word == Word::kJump && !c.args.empty() && !c.args[0].text.empty())
          AddMap(c.args[0].text);
  }
  for (const auto& map : maps_) FindLandings(map);
  Order();
}

void Adventure::AddMap(std::string_view name) {
  // Names differing only in case are one map, under the spelling met first.
  if (FindMap(name)) return;
  Map map;
  map.name = Bytes(name);
  Load(map);
  // A name without any entry is not kept, so FindMap later answers nullptr for a jump that leads
  // nowhere.
  if (map.hasRows || map.hasDefs) maps_.push_back(std::move(map));
}

void Adventure::Load(Map& map) {
  if (auto rows = ReadEntry(archive_, map.RowsEntry())) {
    map.hasRows = true;
    map.rows.LoadFromText(*rows);
  }
  if (auto defs = ReadEntry(archive_, map.DefsEntry())) {
    map.hasDefs = true;
    map.defs.LoadFromText(*defs);
  }
  map.defX = StrToIntDef(map.defs.Value("DefX"), 0);
  map.defY = StrToIntDef(map.defs.Value("DefY"), 0);
  for (int i = 0; i < map.defs.Count(); ++i) {
    const Bytes& line = map.defs[i];
    std::string_view key;
    if (!SplitKey(line, key)) continue;
    // Settings such as "DefX" share this list; they are passed over here and read by name instead.
    if (key.size() != 1 && !SameTextIgnoringCase(key, "IN")) continue;
    bool seen = false;
    // The first line of a key takes it even when its value is empty, which agrees with how
    // DefinitionOf looks keys up.
    for (const auto& d : map.definitions) seen = seen || SameTextIgnoringCase(d.key, key);
    if (seen) continue;
    Definition d;
    d.key = Bytes(key);
    d.line = i + 1;
    // Skips the key and the one separator byte after it.
    d.value = line.substr(key.size() + 1);
    d.items = SplitItems(d.value);
    // The first item is the look, so commands start at the second. Without any item there is
    // nothing to step past.
    if (!d.items.empty())
      d.commands = ParseCommands(std::vector<RawItem>(d.items.begin() + 1, d.items.end()));
    map.definitions.push_back(std::move(d));
  }
}

const Map* Adventure::FindMap(std::string_view name) const {
  for (const auto& map : maps_)
    if (SameTextIgnoringCase(map.name, name)) return &map;
  return nullptr;
}

std::optional<std::pair<int32_t, int32_t>> Map::OnlyCellOf(std::string_view key) const {
  std::optional<std::pair<int32_t, int32_t>> found;
  for (int32_t y = 0; y < rows.Count(); ++y)
    for (int32_t x = 0; x < static_cast<int32_t>(rows[y].size()); ++x)
      if (SameTextIgnoringCase(std::string_view(&rows[y][x], 1), key)) {
        // A second cell with the key makes the hero's position ambiguous, so the search gives up
        // at once.
        if (found) return std::nullopt;
        found = std::pair{x, y};
      }
  return found;
}

void Adventure::FindLandings(const Map& map) {
  for (const auto& d : map.definitions) {
    // Where the hero stands while the event runs: the start for "IN", the
    // event's cell for a cell (when only one cell holds it).
    const Map* here = &map;
    std::optional<int32_t> x, y;
    if (d.IsEntry()) {
      x = map.defX;
      y = map.defY;
    } else if (auto cell = map.OnlyCellOf(d.key)) {
      x = cell->first;
      y = cell->second;
    }
    for (const auto& c : d.commands) {
      if (c.word == Word::kEnemy && !c.afterBattle) {
        // After the battle the hero stands where they stood before it.
        x.reset();
        y.reset();
      }
      if (c.word != Word::kJump || c.args.empty()) continue;
      // Starts as "stay where you are"; the parts the jump names then replace it. The values
      // follow the field order of Landing.
      Landing l{&map, &d, &c, here, here ? here->name : Bytes(), x, y};
      if (!c.args[0].text.empty()) {
        l.toName = c.args[0].text;
        l.to = FindMap(l.toName);
        // A named map first puts the hero at its start; coordinates given below override that.
        l.x = l.to ? std::optional(l.to->defX) : std::nullopt;
        l.y = l.to ? std::optional(l.to->defY) : std::nullopt;
      }
      if (c.args.size() == 3) {
        // INT32_MIN stands for "not a number", and each coordinate is replaced on its own: from
        // (2, 3), an empty x with 5 for y leads to (2, 5).
        const int32_t nx = StrToIntDef(c.args[1].text, INT32_MIN);
        const int32_t ny = StrToIntDef(c.args[2].text, INT32_MIN);
        if (nx != INT32_MIN) l.x = nx;
        if (ny != INT32_MIN) l.y = ny;
      }
      landings_.push_back(l);
      here = l.to;
      x = l.x;
      y = l.y;
    }
  }
}

void Adventure::Order() {
  order_.clear();
  if (const Map* first = FindMap("Map1")) order_.push_back(first);
  // order_ is both the result and the queue, which gives breadth-first order: if "Map1" jumps to A
  // and B, and A to C, the order is "Map1", A, B, C. An index is needed because the vector grows
  // during the walk.
  for (size_t i = 0; i < order_.size(); ++i)
    for (const auto& l : landings_)
      if (l.from == order_[i] && l.to &&
          std::find(order_.begin(), order_.end(), l.to) == order_.end())
        order_.push_back(l.to);
  for (auto& map : maps_) {
    // The flag is taken before the map is appended; afterwards every map would be found in the
    // list.
    map.reached = std::find(order_.begin(), order_.end(), &map) != order_.end();
    if (!map.reached) order_.push_back(&map);
  }
}

std::vector<Bytes> Adventure::TextEntries() const {
  std::vector<Bytes> names;
  for (const auto& e : archive_.Entries())
    if (EndsWithIgnoringCase(e.name, ".txt")) names.emplace_back(e.name);
  return names;
}

}  // namespace morvask
