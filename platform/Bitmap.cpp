/*
 * Holds pixels in its own vector or in borrowed memory, and reaches them through data_, which
 * points at whichever is in use. Drawing clips to the destination first, then copies runs of a
 * row, finding the source pixel by subtracting the drawing position. Writes fetch their rows
 * through the non-const Row, which raises version_, so one drawing call can raise it many times.
 */
#include "platform/Bitmap.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvask {

// Negative sizes become 0. Members are initialised in declaration order, which lets own_ use the
// clamped sizes and data_ the finished own_.
Bitmap::Bitmap(int width, int height, Color fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      own_(static_cast<size_t>(width_) * height_, fill),
      data_(own_.data()) {}

Bitmap Bitmap::Over(Color* pixels, int width, int height) {
  Bitmap b;
  b.width_ = std::max(width, 0);
  b.height_ = std::max(height, 0);
  b.data_ = pixels;
  return b;
}

// Reads through Pixels, since own_ is empty when other borrows its memory.
Bitmap::Bitmap(const Bitmap& other)
    : width_(other.width_),
      height_(other.height_),
      own_(other.Pixels().begin(), other.Pixels().end()),
      data_(own_.data()),
      version_(other.version_) {}

// Moving a vector keeps its buffer, so other.data_ stays right for owned and borrowed pixels
// alike.
Bitmap::Bitmap(Bitmap&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      own_(std::move(other.own_)),
      data_(other.data_),
      version_(other.version_) {
  other.width_ = other.height_ = 0;
  other.data_ = nullptr;
}

// A replacement is a change, whatever the versions were.
Bitmap& Bitmap::operator=(const Bitmap& other) {
  if (this == &other) return *this;
  // Versions 3 and 7 give 8, so whoever remembers either bitmap's present version sees a change.
  const uint64_t next = std::max(version_, other.version_) + 1;
  own_.assign(other.Pixels().begin(), other.Pixels().end());
  width_ = other.width_;
  height_ = other.height_;
  data_ = own_.data();
  version_ = next;
  return *this;
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
  if (this == &other) return *this;
  const uint64_t next = std::max(version_, other.version_) + 1;
  own_ = std::move(other.own_);
  width_ = other.width_;
  height_ = other.height_;
  data_ = other.data_;
  version_ = next;
  other.width_ = other.height_ = 0;
  other.data_ = nullptr;
  return *this;
}

bool Bitmap::operator==(const Bitmap& other) const {
  // Sizes go first: std::equal gets no end for the second range and would read past a smaller one.
  return width_ == other.width_ && height_ == other.height_ &&
         std::equal(Pixels().begin(), Pixels().end(), other.Pixels().begin());
}

void Bitmap::Draw(const Bitmap& src, int x, int y) {
  Draw(src, x, y, {x, y, x + src.width_, y + src.height_});
}

namespace {

// Rows as wide as a map chip are copied inline: the call to memcpy would cost
// as much as the copy.
void CopyPixels(Color* to, const Color* from, int n) {
  if (n == 32)
    std::memcpy(to, from, 32 * sizeof(Color));
  else
    std::memcpy(to, from, static_cast<size_t>(n) * sizeof(Color));
}

// Every pixel twice, side by side: the view shown at double size.
void CopyDoubled(Color* to, const Color* from, int n) {
  int i = 0;
#if defined(__SSE2__)
  // Pixels A B C D become A A B B and C C D D. The last n % 4 pixels fall to the loop below, which
  // does them all without SSE2.
  for (; i + 4 <= n; i += 4) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * i), _mm_unpacklo_epi32(four, four));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * i + 4), _mm_unpackhi_epi32(four, four));
  }
#endif
  for (; i < n; ++i) {
    // The factor repeats the pixel in both halves, 0x00123456 becoming 0x0012345600123456, so byte
    // order does not matter.
    const uint64_t pair = from[i] * 0x100000001ull;
    std::memcpy(to + 2 * i, &pair, sizeof pair);
  }
}

}  // namespace

// The first row two pixels a store, the others copies of it.
void Bitmap::FillRect(Rect r, Color color) {
  int left = std::max(r.left, 0), right = std::min(r.right, width_);
  int top = std::max(r.top, 0), bottom = std::min(r.bottom, height_);
  if (left >= right || top >= bottom) return;
  Color* first = Row(top) + left;
  const uint64_t pair = color * 0x100000001ull;
  const int n = right - left;
  for (int i = 0; i + 2 <= n; i += 2) std::memcpy(first + i, &pair, sizeof pair);
  if (n % 2) first[n - 1] = color;
  for (int y = top + 1; y < bottom; ++y) CopyPixels(Row(y) + left, first, n);
}

void Bitmap::Draw(const Bitmap& src, int x, int y, Rect clip) {
  const int left = std::max({clip.left, x, 0}), top = std::max({clip.top, y, 0});
  const int right = std::min({clip.right, x + src.width_, width_});
  const int bottom = std::min({clip.bottom, y + src.height_, height_});
  if (left >= right) return;
  // A picture kept in this bitmap's own memory (the field in the window's) is
  // where it would be drawn already.
  if (src.width_ == width_ && src.data_ == data_ + static_cast<ptrdiff_t>(y) * width_ + x) {
    // No Row call counts this change, so it is counted here.
    ++version_;
    return;
  }
  for (int row = top; row < bottom; ++row)
    CopyPixels(Row(row) + left, src.Row(row - y) + (left - x), right - left);
}

// Spans are in src's coordinates and are clipped only to this bitmap, so they must lie within src.
void Bitmap::DrawSpans(const Bitmap& src, const std::vector<Span>& spans, int x, int y) {
  for (const Span& span : spans) {
    int dy = y + span.y;
    if (dy < 0 || dy >= height_) continue;
    int left = std::max(x + span.left, 0), right = std::min(x + span.right, width_);
    if (left >= right) continue;
    CopyPixels(Row(dy) + left, src.Row(span.y) + (left - x), right - left);
  }
}

void Bitmap::StretchDraw(Rect dest, const Bitmap& src) {
  int dw = dest.Width(), dh = dest.Height();
  if (dw <= 0 || dh <= 0 || src.Empty()) return;
  if (dw == src.width_ && dh == src.height_) return Draw(src, dest.left, dest.top);
  int left = std::max(dest.left, 0), right = std::min(dest.right, width_);
  if (left >= right) return;
  // CopyDoubled starts at source column 0 and writes the full width, so it fits only when neither
  // side is clipped.
  const bool doubled = dw == 2 * src.width_ && left == dest.left && right == dest.right;
  // Otherwise the source column of every destination column, computed once.
  std::vector<int> column(doubled ? 0 : right - left);
  // Counted from dest.left, not the clipped left, so clipping does not shift the picture: 4
  // columns stretched to 6 read 0, 0, 1, 2, 2, 3.
  for (size_t i = 0; i < column.size(); ++i)
    column[i] = static_cast<int>(static_cast<int64_t>(left + static_cast<int>(i) - dest.left) *
                                 src.width_ / dw);
  int previousSourceRow = -1;
  int previousY = -1;
  for (int y = std::max(dest.top, 0); y < std::min(dest.bottom, height_); ++y) {
    int sy = static_cast<int>(static_cast<int64_t>(y - dest.top) * src.height_ / dh);
    Color* to = Row(y) + left;
    // Enlarging repeats source rows, and the row just written is already stretched, so it is
    // copied. The starting −1 matches no source row, so previousY is set before its first use.
    if (sy == previousSourceRow) {
      std::memcpy(to, Row(previousY) + left, sizeof(Color) * (right - left));
    } else if (doubled) {
      CopyDoubled(to, src.Row(sy), src.width_);
    } else {
      const Color* from = src.Row(sy);
      for (size_t i = 0; i < column.size(); ++i) to[i] = from[column[i]];
    }
    previousSourceRow = sy;
    previousY = y;
  }
}

}  // namespace morvask
