// Fullscreen's picture: the window blown up by a whole factor, centred on
// black, each pixel a square.
#include "hosts/sdl/Scaler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace morvask {
namespace {

TEST(Scaler, TheLargestWholeFactorThatFitsCentred) {
  // The factor is the smaller whole quotient of the two sides, at least 1, and the offsets are
  // half the space left: 480 × 497 on 1920 × 1080 gives min(4, 2) = 2, left (1920 - 960) / 2 = 480
  // and top (1080 - 994) / 2 = 43. On 400 × 300 the offsets go negative, -98.5 rounding towards
  // zero to -98.
  const struct {
    int w, h, sw, sh, factor, left, top;
  } cases[] = {
      {480, 497, 1024, 768, 1, 272, 135}, {480, 497, 1280, 1024, 2, 160, 15},
      {480, 497, 1920, 1080, 2, 480, 43}, {480, 497, 3840, 2160, 4, 960, 86},
      {960, 994, 1920, 1080, 1, 480, 43}, {480, 497, 480, 497, 1, 0, 0},
      {480, 497, 400, 300, 1, -40, -98},  // a screen too small: centred, never shrunk
  };
  for (const auto& c : cases) {
    const Placement at = PlaceScaled(c.w, c.h, c.sw, c.sh);
    EXPECT_EQ(at.factor, c.factor) << c.sw << "x" << c.sh;
    EXPECT_EQ(at.left, c.left) << c.sw << "x" << c.sh;
    EXPECT_EQ(at.top, c.top) << c.sw << "x" << c.sh;
  }
}

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// Each frame pixel as a factor × factor square, black all round; only the
// presented rectangles change.
TEST(Scaler, EachPixelASquareOnBlackInAnyPixelFormat) {
  Bitmap frame(5, 3);
  // Fifteen different colours, multiples 1 to 15 of 0x102030, so a misplaced pixel shows; the
  // largest, 0xF1E2D0, still fits 24 bits.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) frame.FillRect({x, y, x + 1, y + 1}, 0x102030 * (1 + x + 5 * y));
  for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB565}) {
    std::unique_ptr<SDL_Surface, SurfaceFree> screen(
        SDL_CreateRGBSurfaceWithFormat(0, 17, 11, 32, format));
    ASSERT_TRUE(screen) << SDL_GetError();
    // White tells untouched pixels from those painted black.
    SDL_FillRect(screen.get(), nullptr, SDL_MapRGB(screen->format, 255, 255, 255));
    auto at = [&](int x, int y) {
      Uint32 pixel = 0;
      const auto* row = static_cast<const Uint8*>(screen->pixels) + y * screen->pitch;
      std::memcpy(&pixel, row + x * screen->format->BytesPerPixel, screen->format->BytesPerPixel);
      Uint8 r, g, b;
      SDL_GetRGB(pixel, screen->format, &r, &g, &b);
      return Color{Uint32(r) << 16 | Uint32(g) << 8 | b};
    };
    auto expected = [&](int x, int y, Color outside) {
      // 3x at (1, 1) on a 17 × 11 screen
      const int fx = (x - 1) / 3, fy = (y - 1) / 3;
      if (x < 1 || y < 1 || fx >= 5 || fy >= 3) return outside;
      Color c = frame.Pixel(fx, fy);
      // RGB565 drops low bits, so the expected colour takes the same round trip.
      if (format == SDL_PIXELFORMAT_RGB565) {
        Uint8 r, g, b;
        SDL_GetRGB(SDL_MapRGB(screen->format, c >> 16, (c >> 8) & 0xFF, c & 0xFF), screen->format,
                   &r, &g, &b);
        c = Uint32(r) << 16 | Uint32(g) << 8 | b;
      }
      return c;
    };
    // The rectangle's right and bottom are exclusive, so it covers frame pixels 1 to 2 across and
    // row 1: at 3x from (1, 1) that is 6 × 3 at (4, 4), whose last pixel is (9, 6).
    auto changed = PresentScaled(screen.get(), frame, {{1, 1, 3, 2}}, false);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].x, 4);
    EXPECT_EQ(changed[0].y, 4);
    EXPECT_EQ(changed[0].w, 6);
    EXPECT_EQ(changed[0].h, 3);
    EXPECT_EQ(at(3, 4), kWhite) << "outside the rectangle";
    EXPECT_EQ(at(4, 4), expected(4, 4, kWhite));
    EXPECT_EQ(at(9, 6), expected(9, 6, kWhite));

    // With true the black border is painted too, so the change reported is the full 17 wide.
    changed = PresentScaled(screen.get(), frame, {{0, 0, 5, 3}}, true);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].w, 17);
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 17; ++x)
        ASSERT_EQ(at(x, y), expected(x, y, kBlack)) << x << "," << y << " format " << format;
  }
}

}  // namespace
}  // namespace morvask
