/*
 * Paints one map as a picture in layers, where later layers cover earlier ones: the chips, the
 * event frames, the changed cells, the start, the jump landings and last the rulers. CellRect is
 * the one place that turns a cell into pixels, so frames and labels agree on where a cell lies.
 * The frames of a cell use growing insets and each kind of label has a corner of its own, so
 * several marks on one cell stay readable. The map must be one the Adventure itself holds, because
 * landings are matched by address.
 */
#include <algorithm>
#include <map>

#include "tools/atlas/Atlas.h"

namespace morvask {
namespace {

constexpr Color kEventFrame = 0xFFD700;
constexpr Color kStartFrame = 0x00E000;
constexpr Color kLandingFrame = 0xFF00FF;
constexpr Color kChangeFrame = 0x00C8FF;
constexpr Color kLabelBack = 0x000000;

// The strips lie inside the rectangle, so a thicker frame grows inward and never reaches a
// neighbouring cell.
void Frame(Bitmap& canvas, Rect r, int width, Color color) {
  canvas.FillRect({r.left, r.top, r.right, r.top + width}, color);
  canvas.FillRect({r.left, r.bottom - width, r.right, r.bottom}, color);
  canvas.FillRect({r.left, r.top, r.left + width, r.bottom}, color);
  canvas.FillRect({r.right - width, r.top, r.right, r.bottom}, color);
}

// Cells stand right and below the rulers.
Rect CellRect(int32_t x, int32_t y, int inset = 0) {
  constexpr int r = kAtlasRuler;
  // The insets nest the frames of AtlasPicture: events take pixels 0 to 2 from the edge, changes 2
  // to 3, the start 3 to 5 and landings 6 to 8. Widening one means moving the ones inside it.
  return {r + x * kChipSize + inset, r + y * kChipSize + inset, r + (x + 1) * kChipSize - inset,
          r + (y + 1) * kChipSize - inset};
}

enum class Corner { kTopLeft, kBottomLeft, kBottomRight, kTopRight };

// A short label in a corner of a cell, on a black box.
void Label(Bitmap& canvas, FontEngine& fonts, int32_t x, int32_t y, const std::string& text,
           Color color, Corner corner) {
  TFont font{std::string(kFixedGothic), 11, false, color};
  // The two extra pixels leave one on each side of the text, which is drawn at lx + 1.
  const int w = fonts.TextWidth(text, font) + 2;
  const int h = fonts.CellHeight(font);
  const Rect cell = CellRect(x, y);
  const bool left = corner == Corner::kTopLeft || corner == Corner::kBottomLeft;
  const bool top = corner == Corner::kTopLeft || corner == Corner::kTopRight;
  // The box keeps to its corner, so a text wider than the cell spills over the neighbour: to the
  // right from a left corner, to the left from a right one.
  const int lx = left ? cell.left : cell.right - w;
  const int ly = top ? cell.top : cell.bottom - h;
  const Rect box{lx, ly, lx + w, ly + h};
  canvas.FillRect(box, kLabelBack);
  fonts.TextOut(canvas, box, lx + 1, ly, text, font);
}

// The cells of this map that an event's cell holds.
std::vector<std::pair<int32_t, int32_t>> CellsOf(const Map& map, const Definition& d) {
  // The test compares addresses, so d must be an element of map.definitions and not a copy.
  // DefinitionOf ignores letter case, so cells "a" and "A" both belong to a definition keyed "a".
  std::vector<std::pair<int32_t, int32_t>> cells;
  for (int32_t y = 0; y < map.rows.Count(); ++y)
    for (int32_t x = 0; x < static_cast<int32_t>(map.rows[y].size()); ++x)
      if (map.DefinitionOf(std::string(1, map.rows[y][x])) == &d) cells.emplace_back(x, y);
  return cells;
}

// The cells that "Change" commands of this map write: named places, and an
// event's own cells for one without a place (a door that opens).
std::vector<std::pair<int32_t, int32_t>> ChangedCells(const Map& map) {
  std::vector<std::pair<int32_t, int32_t>> cells;
  for (const auto& d : map.definitions) {
    bool away = false;  // after a jump to another map
    for (const auto& c : d.commands) {
      // A jump with an empty map name stays on this map, so only a named one ends the search for
      // this definition's changes.
      if (c.word == Word::kJump && !c.args.empty() && !c.args[0].text.empty()) away = true;
      if (c.word != Word::kChange || c.args.size() != 3 || away || c.neverRuns) continue;
      // An "IN" event has no cell of its own, and a change after a battle is not taken to mean the
      // event's cell; without a place, both fall through to the numbers below and add nothing.
      if (c.args[0].text.empty() && c.args[1].text.empty() && !d.IsEntry() && !c.afterBattle) {
        for (const auto& cell : CellsOf(map, d)) cells.push_back(cell);
        continue;
      }
      // The default -1 lies outside every map, so Inside drops a place that is missing or not a
      // number.
      const int32_t x = StrToIntDef(c.args[0].text, -1), y = StrToIntDef(c.args[1].text, -1);
      if (map.Inside(x, y)) cells.emplace_back(x, y);
    }
  }
  return cells;
}

}  // namespace

bool Drawable(const Map& map) {
  // Both limits count: 200 × 200 is exactly 40000 and passes, while 1024 × 40 is 40960 and fails
  // although each side is allowed. The 64-bit product cannot overflow here.
  constexpr int64_t kMaxSide = 1024, kMaxCells = 40000;
  const int64_t w = map.Width(), h = map.rows.Count();
  return w <= kMaxSide && h <= kMaxSide && w * h <= kMaxCells;
}

// Keeps the order of Landings(), from which AtlasPicture numbers its labels. Landings whose
// position is not fully known are left out, so callers may dereference x and y. The pointers hold
// as long as the adventure does.
std::vector<const Landing*> LandingsOn(const Adventure& adventure, const Map& map) {
  std::vector<const Landing*> on;
  for (const auto& l : adventure.Landings())
    if (l.to == &map && l.x && l.y) on.push_back(&l);
  return on;
}

namespace {

constexpr Color kRulerBack = 0x202020;
constexpr Color kRulerInk = 0xE0E0E0;
constexpr Color kRulerTick = 0x808080;
constexpr int kNumberEvery = 5;

// Rulers along the top and the left: a tick at every cell, its number at
// every fifth, so a place reads off the picture as "Jump" writes it.
void DrawRulers(Bitmap& canvas, FontEngine& fonts, int columns, int rows) {
  const int r = kAtlasRuler;
  canvas.FillRect({0, 0, canvas.Width(), r}, kRulerBack);
  canvas.FillRect({0, 0, r, canvas.Height()}, kRulerBack);
  const TFont font{std::string(kFixedGothic), 11, false, kRulerInk};
  for (int i = 0; i <= std::max(columns, rows); ++i) {
    const int at = r + i * kChipSize;
    // Every fifth tick crosses the whole ruler; the others are a quarter as long.
    const int tick = i % kNumberEvery == 0 ? r : r / 4;
    if (i <= columns) canvas.FillRect({at, r - tick, at + 1, r}, kRulerTick);
    if (i <= rows) canvas.FillRect({r - tick, at, r, at + 1}, kRulerTick);
    if (i % kNumberEvery != 0) continue;
    const std::string n = std::to_string(i);
    // The last index is the closing edge of the map and starts no cell, so it gets no number: 10
    // columns are numbered 0 and 5. The box reaches as far as the next number.
    if (i < columns)
      fonts.TextOut(canvas, {at + 2, 0, at + kChipSize * kNumberEvery, r}, at + 3, 1, n, font);
    if (i < rows) fonts.TextOut(canvas, {0, at + 1, r, at + kChipSize}, 1, at + 2, n, font);
  }
}

}  // namespace

Bitmap AtlasPicture(const Adventure& adventure, const Map& map, const TImageList& chips,
                    FontEngine& fonts) {
  // A map without rows still gets a canvas of one cell.
  const int width = std::max(map.Width(), 1), height = std::max(map.rows.Count(), 1);
  Bitmap canvas(kAtlasRuler + width * kChipSize, kAtlasRuler + height * kChipSize, kBlack);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const int32_t chip = map.TileAt(x, y);
      // Negative means past the end of a short row, a cell without a usable definition or a look
      // below the first chip; the cell stays black.
      if (chip < 0) continue;
      // White goes down first, so whatever a chip leaves unpainted does not show the black canvas.
      canvas.FillRect(CellRect(x, y), kWhite);
      chips.Draw(canvas, kAtlasRuler + x * kChipSize, kAtlasRuler + y * kChipSize, chip);
    }
  for (int32_t y = 0; y < map.rows.Count(); ++y)
    for (int32_t x = 0; x < static_cast<int32_t>(map.rows[y].size()); ++x) {
      const char c = map.rows[y][x];
      if (IsPlainTile(static_cast<unsigned char>(c))) continue;
      const Definition* d = map.DefinitionOf(std::string(1, c));
      // A definition with a look but no commands only changes how the cell is drawn, so it is not
      // marked as an event.
      if (!d || d->commands.empty()) continue;
      Frame(canvas, CellRect(x, y), 2, kEventFrame);
      Label(canvas, fonts, x, y, std::string(1, c), kEventFrame, Corner::kTopLeft);
    }
  // Inside an event's gold frame, so a door shows both.
  for (const auto& [x, y] : ChangedCells(map)) Frame(canvas, CellRect(x, y, 2), 1, kChangeFrame);
  if (map.Inside(map.defX, map.defY) || map.hasDefs) {
    Frame(canvas, CellRect(map.defX, map.defY, 3), 2, kStartFrame);
    Label(canvas, fonts, map.defX, map.defY, "S", kStartFrame, Corner::kBottomLeft);
  }
  // One label a cell, naming every jump that lands there.
  std::map<std::pair<int32_t, int32_t>, std::string> landed;
  const auto landings = LandingsOn(adventure, map);
  for (size_t i = 0; i < landings.size(); ++i) {
    // Landings are gathered before drawing because a second label in the same corner would cover
    // the first. If the first and third landing share a cell, its label reads "J1,3".
    std::string& label = landed[{*landings[i]->x, *landings[i]->y}];
    label += (label.empty() ? "J" : ",") + std::to_string(i + 1);
  }
  for (const auto& [cell, label] : landed) {
    Frame(canvas, CellRect(cell.first, cell.second, 6), 2, kLandingFrame);
    Label(canvas, fonts, cell.first, cell.second, label, kLandingFrame, Corner::kBottomRight);
  }
  // Rulers come last so that they cover a wide landing label in the first column, which grows left
  // out of its cell.
  DrawRulers(canvas, fonts, width, height);
  return canvas;
}

}  // namespace morvask
