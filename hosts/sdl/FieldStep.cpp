/*
 * Works out how little a window must redraw when the field view scrolls by at most one cell, and
 * splits a rectangle around a hole. Both functions compute from their arguments alone and keep no
 * state.
 */
#include "hosts/sdl/FieldStep.h"

#include <algorithm>

#include "platform/Int32.h"

namespace morvask {

std::optional<FieldStep> StepBetween(const FieldInFrame& shown, const FieldInFrame& now) {
  if (shown.view != now.view) return std::nullopt;
  const int di = SubWrap(now.look.left, shown.look.left);
  const int dj = SubWrap(now.look.top, shown.look.top);
  if (di < -1 || di > 1 || dj < -1 || dj > 1) return std::nullopt;
  constexpr int kColumns = FieldLook::kColumns, kRows = FieldLook::kRows;
  FieldStep step{now.view, -di * kChipSize, -dj * kChipSize, {}};
  for (int j = 0; j < kRows; ++j)
    for (int i = 0; i < kColumns; ++i) {
      // With di = 1 the pixels move one cell left, so column i was shown at i + 1; the last column
      // has no such source and is drawn.
      const int si = i + di, sj = j + dj;  // where the cell moved onto it was shown
      const bool kept = si >= 0 && si < kColumns && sj >= 0 && sj < kRows &&
                        shown.look.Tile(si, sj) == now.look.Tile(i, j);
      if (kept) continue;
      const int x = now.view.left + i * kChipSize, y = now.view.top + j * kChipSize;
      step.cells.push_back({{x, y, x + kChipSize, y + kChipSize}, now.look.Tile(i, j)});
    }
  return step;
}

std::vector<Rect> Outside(Rect r, Rect hole) {
  const Rect in{std::max(r.left, hole.left), std::max(r.top, hole.top),
                std::min(r.right, hole.right), std::min(r.bottom, hole.bottom)};
  if (in.left >= in.right || in.top >= in.bottom) return {r};
  std::vector<Rect> parts;
  auto add = [&](Rect p) {
    if (p.left < p.right && p.top < p.bottom) parts.push_back(p);
  };
  // The top and bottom strips take the full width, the sides only the overlap's height, so the
  // parts never overlap.
  add({r.left, r.top, r.right, in.top});
  add({r.left, in.bottom, r.right, r.bottom});
  add({r.left, in.top, in.left, in.bottom});
  add({in.right, in.top, r.right, in.bottom});
  return parts;
}

}  // namespace morvask
