#pragma once
// A step as the window can show it by itself: the pixels of the view it
// shows moved by a cell, and only the cells that come in drawn. Pure: the
// window's X11 side carries it out.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/Session.h"

namespace morvask {

// A cell of the view the window draws itself: tile as in FieldLook (-1 for
// black), at its place in the window.
struct FieldCell {
  Rect at;
  int32_t tile = 0;
  bool operator==(const FieldCell&) const = default;
};

struct FieldStep {
  Rect area;  // the view; its pixels go (dx, dy), those leaving it are dropped
  int dx = 0, dy = 0;
  std::vector<FieldCell> cells;  // then these are drawn, in the window's pixels
};

// How a window that shows `shown` comes to show `now`: none when the two
// views differ in place or size, or lie more than a cell apart.
std::optional<FieldStep> StepBetween(const FieldInFrame& shown, const FieldInFrame& now);

// The parts of r outside hole, at most four.
std::vector<Rect> Outside(Rect r, Rect hole);

}  // namespace morvask
