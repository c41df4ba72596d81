#pragma once
// The window's controls as plain data: place, size, font, colour, caption
// and visibility. The window is drawn from this data (see app/PaintWindow),
// so a host only has to present the picture.
#include <cstdint>
#include <string>

#include "platform/Bitmap.h"
#include "platform/Fonts.h"
#include "text/TextList.h"

namespace morvask {

struct TControl {
  std::string Name;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = true;
  Rect Bounds() const { return {Left, Top, Left + Width, Top + Height}; }
  bool operator==(const TControl&) const = default;
};

enum class TAlignment { LeftJustify, RightJustify, Center };

// Labels and static text: one line of text in a box.
struct TLabel : TControl {
  Bytes Caption;
  TFont Font;
  TAlignment Alignment = TAlignment::LeftJustify;
  bool Transparent = true;  // otherwise the box is filled with Color
  morvask::Color Color = kButtonFace;
  bool operator==(const TLabel&) const = default;
};

struct TStaticText : TLabel {};

struct TMemo : TControl {
  TextList Lines;
  TFont Font;
  morvask::Color Color = kWhite;
  int LineHeight = 15;
  bool operator==(const TMemo&) const = default;
};

struct TPanel : TControl {
  morvask::Color Color = kButtonFace;
  bool operator==(const TPanel&) const = default;
};

// A bevel drawn as a single line along one edge of its box.
struct TBevel : TControl {
  enum class TShape { BottomLine, LeftLine } Shape = TShape::BottomLine;
  bool operator==(const TBevel&) const = default;
};

struct TImage : TControl {
  Bitmap Picture;  // empty until something is drawn; drawn at the top-left
};

// Setting Enabled or Interval restarts the countdown, as the toolkit's timer
// does; hosts watch Generation to re-arm their clock.
class TTimer {
 public:
  bool Enabled() const { return enabled_; }
  int Interval() const { return interval_; }
  uint64_t Generation() const { return generation_; }
  void SetEnabled(bool enabled) {
    enabled_ = enabled;
    ++generation_;
  }
  void SetInterval(int interval) {
    interval_ = interval;
    ++generation_;
  }

 private:
  bool enabled_ = true;
  int interval_ = 1000;
  uint64_t generation_ = 0;
};

}  // namespace morvask
