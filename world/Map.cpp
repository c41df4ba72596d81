// Maps and map definitions: loading, cell chips and cell events.
#include <string>
#include <utility>

#include "app/MainForm.h"
#include "platform/GameError.h"
#include "world/Tiles.h"

namespace morvask {
namespace {

// Entry events may jump on to further maps; two maps that jump to each
// other would otherwise nest loads until the stack gives out.
constexpr int kMaxNestedLoads = 64;

// False when the archive has no such entry (the list is then empty).
bool LoadEntry(const TLla& archive, const Bytes& name, MemoryStream& stream, TextList& into) {
  stream.Clear();
  const bool found = archive.Extract(name, &stream);
  stream.Rewind();
  into.LoadFromText(stream.Remaining());
  return found;
}

// The "Enemy" list's items in pairs: a weight byte, then the name. An
// unpaired last item stays as it is.
void PairEncounters(const TextList& items, TextList& into) {
  into.Clear();
  const int n = items.Count();
  for (int i = 0; i + 1 < n; i += 2) {
    const char weight = static_cast<char>(StrToIntDef(items[i], 0) & 0xFF);
    into.Add(Bytes(1, weight) + items[i + 1]);
  }
  if (n % 2 == 1) into.Add(items[n - 1]);
}

Bytes ErrorText(const std::exception& e) {
  if (auto* game = dynamic_cast<const GameError*>(&e)) return game->Message();
  return e.what();
}

}  // namespace

void TfmMain::LoadMap(const Bytes& name) {
  // An error inside a load is swallowed by the load it arose in, and the
  // author hears where. A runaway passes every load up to the outermost.
  Bytes where;
  try {
    LoadMapNested(name, where);
  } catch (const RunawayEvent& e) {
    if (mapLoadDepth_ > 0) throw;
    if (budget_.FirstRunaway()) Warn(name + ": map loads stopped: " + e.what());
  } catch (const std::exception& e) {
    Warn(where + ": " + ErrorText(e));
  }
}

// where: the entry being read or run, for the report of an error.
void TfmMain::LoadMapNested(const Bytes& name, Bytes& where) {
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(++d) {}
    ~Depth() { --depth; }
  } depth(mapLoadDepth_);
  WorkBudget::Scope scope(budget_);
  if (mapLoadDepth_ > kMaxNestedLoads)
    throw RunawayEvent("nested deeper than " + std::to_string(kMaxNestedLoads));
  if (budget_.Exhausted()) throw RunawayEvent("more work than one key may ask for");

  MemoryStream stream;
  MapName = name;
  const Bytes rows = name + ".txt", defs = name + "Def.txt";
  where = rows + ": map not loaded";
  if (!LoadEntry(Archive, rows, stream, MapRows))
    Warn(rows + ": no such entry; the map has no rows");
  int64_t bytes = static_cast<int64_t>(stream.Data().size());
  where = defs + ": map not loaded";
  if (!LoadEntry(Archive, defs, stream, MapDefs))
    Warn(defs + ": no such entry; the map has no definitions");
  bytes += static_cast<int64_t>(stream.Data().size());
  budget_.Spend(WorkBudget::kPerLoad + bytes * WorkBudget::kPerByte +
                (MapRows.Count() + MapDefs.Count()) * WorkBudget::kPerItem +
                int64_t{imgField.Width} * imgField.Height / WorkBudget::kPixelsPerUnit);
  PlayerX = StrToIntDef(MapDefs.Value("DefX"), 0);
  PlayerY = StrToIntDef(MapDefs.Value("DefY"), 0);
  TextList items;
  items.SetCommaText(MapDefs.Value("Enemy"));
  PairEncounters(items, EncounterTable);
  budget_.Spend(items.Count() * WorkBudget::kPerItem);
  where = defs + ": entry event stopped";
  RunEvent("IN");
  DrawField();
}

void TfmMain::ReloadMapTexts() {
  MemoryStream stream;
  LoadEntry(Archive, MapName + ".txt", stream, MapRows);
  LoadEntry(Archive, MapName + "Def.txt", stream, MapDefs);
  TextList items;
  items.SetCommaText(MapDefs.Value("Enemy"));
  PairEncounters(items, EncounterTable);
}

int32_t TfmMain::TileAt(int32_t x, int32_t y) const {
  if (y < 0 || y >= MapRows.Count()) return -1;
  const Bytes& row = MapRows[y];
  if (x < 0 || x >= static_cast<int32_t>(row.size())) return -1;
  const auto c = static_cast<unsigned char>(row[x]);
  if (const auto chip = PlainChip(c)) return *chip;
  return LookChip(MapDefs.Value(Bytes(1, static_cast<char>(c))));
}

bool TfmMain::EventAt(int32_t x, int32_t y) {
  if (y < 0 || y >= MapRows.Count()) return false;
  const Bytes& row = MapRows[y];
  if (x < 0 || x >= static_cast<int32_t>(row.size())) return false;
  const char c = row[x];
  if (IsPlainTile(static_cast<unsigned char>(c))) return false;
  return RunEvent(Bytes(1, c));
}

bool TfmMain::RunEvent(const Bytes& key) {
  const Bytes v = MapDefs.Value(key);
  if (v.empty()) return false;
  TextList commands;
  commands.SetCommaText(v);
  if (commands.Count() > 0) commands.Delete(0);
  if (commands.Empty()) return false;
  // An entry event's jump runs the next map's inside this one.
  const Bytes outer = std::exchange(runningEvent_, "event \"" + key + "\"");
  try {
    RunCommands(commands);
  } catch (...) {
    runningEvent_ = outer;
    throw;
  }
  runningEvent_ = outer;
  return true;
}

}  // namespace morvask
