#include "platform/Bitmap.h"

#include <algorithm>
#include <cstring>

namespace morvask {

Bitmap::Bitmap(int width, int height, Color fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * height_, fill) {}

void Bitmap::FillRect(Rect r, Color color) {
  int left = std::max(r.left, 0), right = std::min(r.right, width_);
  int top = std::max(r.top, 0), bottom = std::min(r.bottom, height_);
  if (left >= right) return;
  for (int y = top; y < bottom; ++y) std::fill(Row(y) + left, Row(y) + right, color);
}

void Bitmap::Draw(const Bitmap& src, int x, int y) {
  int sx = std::max(0, -x), sy = std::max(0, -y);
  int w = std::min(src.width_ - sx, width_ - (x + sx));
  int h = std::min(src.height_ - sy, height_ - (y + sy));
  if (w <= 0) return;
  for (int row = 0; row < h; ++row)
    std::memcpy(Row(y + sy + row) + x + sx, src.Row(sy + row) + sx, sizeof(Color) * w);
}

void Bitmap::DrawSpans(const Bitmap& src, const std::vector<Span>& spans, int x, int y) {
  for (const Span& span : spans) {
    int dy = y + span.y;
    if (dy < 0 || dy >= height_) continue;
    int left = std::max(x + span.left, 0), right = std::min(x + span.right, width_);
    if (left >= right) continue;
    std::memcpy(Row(dy) + left, src.Row(span.y) + (left - x), sizeof(Color) * (right - left));
  }
}

void Bitmap::StretchDraw(Rect dest, const Bitmap& src) {
  int dw = dest.Width(), dh = dest.Height();
  if (dw <= 0 || dh <= 0 || src.Empty()) return;
  if (dw == src.width_ && dh == src.height_) return Draw(src, dest.left, dest.top);
  // Source column of every destination column, computed once.
  int left = std::max(dest.left, 0), right = std::min(dest.right, width_);
  if (left >= right) return;
  std::vector<int> column(right - left);
  for (int x = left; x < right; ++x)
    column[x - left] = static_cast<int>(static_cast<int64_t>(x - dest.left) * src.width_ / dw);
  int previousSourceRow = -1;
  int previousY = -1;
  for (int y = std::max(dest.top, 0); y < std::min(dest.bottom, height_); ++y) {
    int sy = static_cast<int>(static_cast<int64_t>(y - dest.top) * src.height_ / dh);
    Color* to = Row(y) + left;
    if (sy == previousSourceRow) {
      std::memcpy(to, Row(previousY) + left, sizeof(Color) * (right - left));
    } else {
      const Color* from = src.Row(sy);
      for (size_t i = 0; i < column.size(); ++i) to[i] = from[column[i]];
    }
    previousSourceRow = sy;
    previousY = y;
  }
}

}  // namespace morvask
