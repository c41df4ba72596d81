/*
 * Lays out and paints a message box in memory. The constructor does the layout once: it wraps the
 * text, takes the box's size from the lines, the icon and the button, and stores the rectangles.
 * Paint draws from those into a new bitmap on each call, so the button it shows is the one that
 * hit tests use. The font engine is held by reference and used again by Paint, so it must outlive
 * the object.
 */
#include "hosts/sdl/ErrorBoxPicture.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "text/TextList.h"

namespace morvask {
namespace {

// Sizes at 96 dots per inch.
constexpr int kMargin = 24;
constexpr int kIconSize = 32;
constexpr int kIconGap = 12;
constexpr int kFontHeight = 12;
constexpr int kFooterHeight = 42;
constexpr int kButtonWidth = 88, kButtonHeight = 26, kButtonMargin = 12;
constexpr int kMinWidth = 200;

constexpr Color kStopRed = 0xE81123;
constexpr Color kButtonFill = 0xE1E1E1, kButtonEdge = 0x0078D7;
constexpr Color kPressedFill = 0xCCE4F7, kPressedEdge = 0x005499;

// Moves each channel of under towards over by amount, from 0 to 1, and rounds: 255 towards 17 at
// 0.5 gives 136.
Color Mix(Color under, Color over, double amount) {
  auto channel = [&](int shift) {
    const double u = (under >> shift) & 0xFF, o = (over >> shift) & 0xFF;
    return static_cast<Color>(std::lround(u + (o - u) * amount)) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

// A red disc with a white cross, smoothed by sampling each pixel 4 × 4 times.
void DrawStopIcon(Bitmap& bitmap, Rect where) {
  const double size = where.Width(), centre = size / 2, radius = size / 2 - 0.5;
  // Half the width and half the length of an arm, measured along the diagonals: 2.4 and about 10
  // pixels at size 32.
  const double stroke = size * 0.075, reach = size * 0.22 * std::sqrt(2.0);
  constexpr int kSamples = 4;
  for (int y = 0; y < where.Height(); ++y) {
    for (int x = 0; x < where.Width(); ++x) {
      int disc = 0, cross = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double dx = x + (sx + 0.5) / kSamples - centre;
          const double dy = y + (sy + 0.5) / kSamples - centre;
          if (dx * dx + dy * dy > radius * radius) continue;
          ++disc;
          // Distances across and along the two diagonals.
          const double a = std::abs(dx - dy) / std::sqrt(2.0),
                       b = std::abs(dx + dy) / std::sqrt(2.0);
          if ((a <= stroke && b <= reach) || (b <= stroke && a <= reach)) ++cross;
        }
      }
      if (!disc) continue;
      constexpr double kAll = kSamples * kSamples;
      Color& pixel = bitmap.Row(where.top + y)[where.left + x];
      // Cross samples count only inside the disc, so white goes on over the red. With 8 of 16
      // samples in the disc and none in the cross, half of what was there shows through.
      pixel = Mix(Mix(pixel, kStopRed, disc / kAll), kWhite, cross / kAll);
    }
  }
}

void Frame(Bitmap& bitmap, Rect r, Color edge, Color fill) {
  bitmap.FillRect(r, edge);
  bitmap.FillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, fill);
}

}  // namespace

std::vector<std::string> WrapText(FontEngine& fonts, const TFont& font, std::string_view sjis,
                                  int maxWidth) {
  std::vector<std::string> lines;
  // Spaces where a line wraps are neither at its end nor at the next start.
  auto wrap = [&](std::string line) {
    while (line.ends_with(' ')) line.pop_back();
    lines.push_back(std::move(line));
  };
  // Letting start equal the size gives an empty message one empty line, and a final line feed an
  // empty line after it. Second bytes in Shift-JIS start at 0x40, so the search cannot hit half a
  // character.
  for (size_t start = 0; start <= sjis.size();) {
    const size_t end = std::min(sjis.find('\n', start), sjis.size());
    std::string_view paragraph = sjis.substr(start, end - start);
    if (paragraph.ends_with('\r')) paragraph.remove_suffix(1);
    std::string line;
    int width = 0;
    size_t space = std::string::npos;  // the last space in line
    bool wrapped = false;
    for (size_t i = 0; i < paragraph.size();) {
      const bool lead = IsLeadByte(static_cast<unsigned char>(paragraph[i]));
      const std::string_view c = paragraph.substr(i, lead && i + 1 < paragraph.size() ? 2 : 1);
      if (wrapped && line.empty() && c == " ") {
        i += c.size();
        continue;
      }
      const int w = fonts.TextWidth(c, font);
      // A character wider than maxWidth still goes on an empty line; without that test the loop
      // would never advance.
      if (width + w > maxWidth && !line.empty()) {
        // If the character that overflows is itself a space, the whole line is kept. Otherwise,
        // with room for 5 equal characters, "ab cdef" overflows at e: "ab" is wrapped, "cd" stays
        // in line and e is tried again.
        if (space != std::string::npos && space > 0 && c != " ") {
          wrap(line.substr(0, space));
          line.erase(0, space + 1);
        } else {
          wrap(std::exchange(line, {}));
        }
        width = fonts.TextWidth(line, font);
        space = std::string::npos;
        wrapped = true;
        continue;
      }
      if (c == " ") space = line.size();
      line += c;
      width += w;
      i += c.size();
    }
    // A paragraph's last line did not wrap, so it keeps its trailing spaces.
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

ErrorBoxPicture::ErrorBoxPicture(FontEngine& fonts, std::string_view sjis, int dpi, int maxWidth)
    : fonts_(fonts), dpi_(dpi) {
  font_ = TFont{std::string(kProportionalGothic), Scaled(kFontHeight), false, kBlack};
  const int margin = Scaled(kMargin), iconSize = Scaled(kIconSize);
  const int textLeft = margin + iconSize + Scaled(kIconGap);
  // Here maxWidth is for the whole box: at 96 dots per inch, 500 leaves 500 - 68 - 24 = 408 for
  // text. The floor of Scaled(100) can make the box wider than maxWidth.
  lines_ = WrapText(fonts, font_, sjis, std::max(maxWidth - textLeft - margin, Scaled(100)));
  int textWidth = 0;
  for (const auto& line : lines_) textWidth = std::max(textWidth, fonts.TextWidth(line, font_));
  const int textHeight = static_cast<int>(lines_.size()) * fonts.CellHeight(font_);

  // The icon and the text share a middle line while the text is no taller.
  const int body = std::max(iconSize, textHeight);
  // Beside taller text the icon moves down to stay centred: by 24 pixels for 80 of text and an
  // icon of 32.
  icon_ = {margin, margin + (body - iconSize) / 2, margin + iconSize,
           margin + (body - iconSize) / 2 + iconSize};
  const int textTop = margin + (body - textHeight) / 2;
  text_ = {textLeft, textTop, textLeft + textWidth, textTop + textHeight};

  const int buttonWidth = Scaled(kButtonWidth), buttonHeight = Scaled(kButtonHeight);
  const int buttonMargin = Scaled(kButtonMargin);
  footer_ = Scaled(kFooterHeight);
  width_ = std::max({text_.right + margin, buttonWidth + 2 * buttonMargin, Scaled(kMinWidth)});
  height_ = margin + body + margin + footer_;
  const int buttonTop = height_ - footer_ + (footer_ - buttonHeight) / 2;
  ok_ = {width_ - buttonMargin - buttonWidth, buttonTop, width_ - buttonMargin,
         buttonTop + buttonHeight};
}

// Adding 48, half of 96, rounds to the nearest pixel: 26 at 120 dots per inch is 32.5 and gives
// 33.
int ErrorBoxPicture::Scaled(int pixels) const {
  return (pixels * dpi_ + 48) / 96;
}

Bitmap ErrorBoxPicture::Paint(bool pressed) const {
  Bitmap box(width_, height_, kWhite);
  box.FillRect({0, height_ - footer_, width_, height_}, kButtonFace);
  // Must follow the background fill, since the icon's edge pixels are mixed with what is already
  // there.
  DrawStopIcon(box, icon_);
  const Rect all{0, 0, width_, height_};
  const int cell = fonts_.CellHeight(font_);
  int y = text_.top;
  for (const auto& line : lines_) {
    fonts_.TextOut(box, all, text_.left, y, line, font_);
    y += cell;
  }
  // The only button, so always the default one: a coloured edge.
  Frame(box, ok_, pressed ? kPressedEdge : kButtonEdge, pressed ? kPressedFill : kButtonFill);
  const int labelWidth = fonts_.TextWidth("OK", font_);
  fonts_.TextOut(box, ok_, ok_.left + (ok_.Width() - labelWidth) / 2,
                 ok_.top + (ok_.Height() - cell) / 2, "OK", font_);
  return box;
}

}  // namespace morvask
