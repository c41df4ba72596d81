#pragma once
// 32-bit pixel bitmaps (0x00RRGGBB, rows top to bottom) and the drawing the
// game needs from a canvas. Rows are copied with memcpy or filled with
// std::fill; nothing here goes pixel by pixel through a call.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvask {

using Color = uint32_t;

inline constexpr Color kBlack = 0x000000;
inline constexpr Color kWhite = 0xFFFFFF;
inline constexpr Color kNavy = 0x000080;
inline constexpr Color kAqua = 0x00FFFF;
inline constexpr Color kYellow = 0xFFFF00;
inline constexpr Color kButtonFace = 0xF0F0F0;
inline constexpr Color kWindowText = 0x000000;

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

class Bitmap {
 public:
  Bitmap() = default;
  // A new bitmap is white, as the toolkit's are.
  Bitmap(int width, int height, Color fill = kWhite);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  Color* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const Color* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
  Color Pixel(int x, int y) const { return Row(y)[x]; }
  const std::vector<Color>& Pixels() const { return pixels_; }

  // Clipped to the bitmap.
  void FillRect(Rect rect, Color color);
  // Copies src with its top-left at (x, y), clipped.
  void Draw(const Bitmap& src, int x, int y);
  // Copies the given runs of src's pixels (a mask turned into row spans, so
  // unmasked stretches go by memcpy); pixels outside them stay unchanged.
  struct Span {
    int y, left, right;
  };
  void DrawSpans(const Bitmap& src, const std::vector<Span>& spans, int x, int y);
  // Nearest-neighbour stretch of the whole of src into dest, clipped.
  void StretchDraw(Rect dest, const Bitmap& src);

  bool operator==(const Bitmap&) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Color> pixels_;
};

}  // namespace morvask
