// Maps and map definitions: loading, cell chips and cell events.
#include <string>

#include "app/MainForm.h"
#include "platform/GameError.h"

namespace morvask {
namespace {

// Entry events may jump on to further maps; two maps that jump to each
// other would otherwise nest loads until the stack gives out.
constexpr int kMaxNestedLoads = 64;

bool IsPlainTile(unsigned char c) {
  return c >= 'a' && c <= 'z';
}

void LoadEntry(const TLla& archive, const Bytes& name, MemoryStream& stream, TextList& into) {
  stream.Clear();
  archive.Extract(name, &stream);
  stream.Rewind();
  into.LoadFromText(stream.Remaining());
}

}  // namespace

void TfmMain::LoadMap(const Bytes& name) {
  // Every error inside a load is swallowed here, at the outermost load.
  try {
    LoadMapNested(name);
  } catch (const std::exception&) {
  }
}

void TfmMain::LoadMapNested(const Bytes& name) {
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(++d) {}
    ~Depth() { --depth; }
  } depth(mapLoadDepth_);
  if (mapLoadDepth_ > kMaxNestedLoads)
    throw GameError("map loads nested deeper than " + std::to_string(kMaxNestedLoads));

  MemoryStream stream;
  LoadEntry(Archive, name + ".txt", stream, MapRows);
  LoadEntry(Archive, name + "Def.txt", stream, MapDefs);
  PlayerX = StrToIntDef(MapDefs.Value("DefX"), 0);
  PlayerY = StrToIntDef(MapDefs.Value("DefY"), 0);
  EncounterTable.SetCommaText(MapDefs.Value("Enemy"));
  for (int i = 0; i < EncounterTable.Count() - 1; ++i) {
    const char weight = static_cast<char>(StrToIntDef(EncounterTable[i], 0) & 0xFF);
    EncounterTable.Put(i, Bytes(1, weight) + EncounterTable[i + 1]);
    EncounterTable.Delete(i + 1);
  }
  RunEvent("IN");
  DrawField();
}

int32_t TfmMain::TileAt(int32_t x, int32_t y) const {
  if (y < 0 || y >= MapRows.Count()) return -1;
  const Bytes& row = MapRows[y];
  if (x < 0 || x >= static_cast<int32_t>(row.size())) return -1;
  const auto c = static_cast<unsigned char>(row[x]);
  if (IsPlainTile(c)) return c - 96;
  const Bytes v = MapDefs.Value(Bytes(1, static_cast<char>(c)));
  if (v.empty()) return -1;
  return static_cast<signed char>(v[0]) - 96;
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
  RunCommands(commands);
  return true;
}

}  // namespace morvask
