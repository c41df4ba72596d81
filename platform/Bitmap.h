#pragma once
// 32-bit pixel bitmaps (0x00RRGGBB, rows top to bottom) and the drawing the
// game needs from a canvas. Rows are copied with memcpy or filled with
// std::fill; nothing here goes pixel by pixel through a call.
#include <cstddef>
#include <cstdint>
#include <span>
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
  bool operator==(const Rect&) const = default;
};

class Bitmap {
 public:
  Bitmap() = default;
  // A new bitmap is white, as the toolkit's are.
  Bitmap(int width, int height, Color fill = kWhite);
  // A bitmap over width × height pixels it does not own, rows back to back
  // (a window's memory). They must outlive it; a copy owns its pixels, and
  // assigning to it leaves them alone.
  static Bitmap Over(Color* pixels, int width, int height);
  Bitmap(const Bitmap& other);
  Bitmap(Bitmap&& other) noexcept;
  Bitmap& operator=(const Bitmap& other);
  Bitmap& operator=(Bitmap&& other) noexcept;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  Color* Row(int y) {
    ++version_;
    return data_ + static_cast<size_t>(y) * width_;
  }
  const Color* Row(int y) const { return data_ + static_cast<size_t>(y) * width_; }
  Color Pixel(int x, int y) const { return Row(y)[x]; }
  std::span<const Color> Pixels() const { return {data_, static_cast<size_t>(width_) * height_}; }
  // Grows with every change to the pixels and every assignment, so whoever
  // showed the bitmap can tell whether it still shows what it holds without
  // comparing them.
  uint64_t Version() const { return version_; }
  // Counts as a change whose pixels are still to come.
  void Touch() { ++version_; }

  // Clipped to the bitmap.
  void FillRect(Rect rect, Color color);
  // Copies src with its top-left at (x, y), clipped (to clip, too).
  void Draw(const Bitmap& src, int x, int y);
  void Draw(const Bitmap& src, int x, int y, Rect clip);
  // Copies the given runs of src's pixels (a mask turned into row spans, so
  // unmasked stretches go by memcpy); pixels outside them stay unchanged.
  struct Span {
    int y, left, right;
  };
  void DrawSpans(const Bitmap& src, const std::vector<Span>& spans, int x, int y);
  // Nearest-neighbour stretch of the whole of src into dest, clipped.
  void StretchDraw(Rect dest, const Bitmap& src);

  // The same size and pixels.
  bool operator==(const Bitmap& other) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Color> own_;  // empty over borrowed pixels
  Color* data_ = nullptr;   // own_.data(), or the borrowed pixels
  uint64_t version_ = 0;
};

}  // namespace morvask
