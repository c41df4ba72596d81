/*
 * Checks filling, drawing, copying by spans and stretching, mostly at the edges, where clipping
 * has to hold. Sources come from Numbered, so a pixel's colour tells which source pixel it was
 * copied from, and the draw and stretch tests work out each expected pixel on their own.
 */
#include "platform/Bitmap.h"

#include <gtest/gtest.h>

namespace morvask {
namespace {

// A bitmap whose every pixel tells its own place: 0xXXYY.
Bitmap Numbered(int w, int h) {
  Bitmap b(w, h);
  // Pixel (2, 1) becomes 0x0201; places stay distinct while the height is at most 256.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.Row(y)[x] = static_cast<Color>(x << 8 | y);
  return b;
}

TEST(Bitmap, NewBitmapsAreWhiteAndFillsClip) {
  Bitmap b(4, 3);
  EXPECT_EQ(b.Pixel(3, 2), kWhite);
  // Right and bottom are excluded: clipped to the bitmap, this fills columns 0 and 1 of rows 1 and
  // 2.
  b.FillRect({-5, 1, 2, 10}, kBlack);
  EXPECT_EQ(b.Pixel(0, 0), kWhite);
  EXPECT_EQ(b.Pixel(1, 2), kBlack);
  EXPECT_EQ(b.Pixel(2, 2), kWhite);
  b.FillRect({3, 0, 1, 3}, kNavy);  // an inverted rectangle fills nothing
  EXPECT_EQ(b.Pixel(2, 0), kWhite);
}

TEST(Bitmap, DrawClipsOnEverySide) {
  const Bitmap src = Numbered(3, 3);
  // From wholly outside on one side to wholly outside on the other.
  for (int dx = -4; dx <= 4; ++dx) {
    for (int dy = -4; dy <= 4; ++dy) {
      Bitmap dst(4, 4, kBlack);
      dst.Draw(src, dx, dy);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
          bool inside = x - dx >= 0 && x - dx < 3 && y - dy >= 0 && y - dy < 3;
          ASSERT_EQ(dst.Pixel(x, y), inside ? src.Pixel(x - dx, y - dy) : kBlack)
              << dx << "," << dy << " at " << x << "," << y;
        }
    }
  }
}

TEST(Bitmap, SpansCopyOnlyTheirPixels) {
  const Bitmap src = Numbered(4, 2);
  Bitmap dst(6, 3, kBlack);
  // A span is row, first column and the column after the last. Moved by (−1, 1), columns 1 and 2
  // of row 0 land on 0 and 1 of row 1, and the second span loses its first pixel at the left edge.
  dst.DrawSpans(src, {{0, 1, 3}, {1, 0, 4}}, -1, 1);
  EXPECT_EQ(dst.Pixel(0, 1), src.Pixel(1, 0));
  EXPECT_EQ(dst.Pixel(1, 1), src.Pixel(2, 0));
  EXPECT_EQ(dst.Pixel(2, 1), kBlack);  // outside the span
  EXPECT_EQ(dst.Pixel(0, 2), src.Pixel(1, 1));
  EXPECT_EQ(dst.Pixel(2, 2), src.Pixel(3, 1));
  EXPECT_EQ(dst.Pixel(3, 2), kBlack);
}

TEST(Bitmap, StretchRepeatsOrDropsPixelsWithoutSmoothing) {
  const Bitmap src = Numbered(3, 2);
  const struct {
    Rect dest;
  } cases[] = {{{0, 0, 6, 4}}, {{1, 1, 3, 2}}, {{-2, -1, 5, 3}}, {{0, 0, 3, 2}}, {{2, 0, 9, 7}}};
  for (const auto& c : cases) {
    Bitmap dst(7, 5, kBlack);
    dst.StretchDraw(c.dest, src);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        bool inside = x >= c.dest.left && x < c.dest.right && y >= c.dest.top && y < c.dest.bottom;
        // The scale comes from the whole target, even where it is clipped: for −2 to 5, column 0
        // takes source column 2 × 3 / 7 = 0 and column 1 takes 9 / 7 = 1.
        Color expected = inside ? src.Pixel((x - c.dest.left) * 3 / c.dest.Width(),
                                            (y - c.dest.top) * 2 / c.dest.Height())
                                : kBlack;
        ASSERT_EQ(dst.Pixel(x, y), expected) << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace morvask
