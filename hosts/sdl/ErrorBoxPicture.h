#pragma once
// The error box's face, drawn by the game itself (the desktop's own boxes
// have no Japanese glyphs): the stop icon, the message in the Japanese
// Gothic face, wrapped to fit, and the OK button, laid out for the screen's
// dots per inch.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Fonts.h"

namespace morvask {

class ErrorBoxPicture {
 public:
  // SJIS is the message; lines longer than MAX_WIDTH pixels wrap.
  ErrorBoxPicture(FontEngine& fonts, std::string_view sjis, int dpi, int maxWidth);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  Rect TextArea() const { return text_; }
  Rect Icon() const { return icon_; }
  Rect OkButton() const { return ok_; }
  bool OnOk(int x, int y) const {
    return x >= ok_.left && x < ok_.right && y >= ok_.top && y < ok_.bottom;
  }
  // The whole box; PRESSED shows the button held down.
  Bitmap Paint(bool pressed) const;

 private:
  int Scaled(int pixels) const;

  FontEngine& fonts_;
  int dpi_;
  TFont font_;
  std::vector<std::string> lines_;
  int width_ = 0, height_ = 0, footer_ = 0;
  Rect icon_, text_, ok_;
};

// SJIS broken into lines no wider than MAX_WIDTH in FONT: at line ends, else
// after the last space that fits, else between characters.
std::vector<std::string> WrapText(FontEngine& fonts, const TFont& font, std::string_view sjis,
                                  int maxWidth);

}  // namespace morvask
