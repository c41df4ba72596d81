/*
 * Draws parts of a frame onto an SDL surface, enlarged by a whole factor and centred.
 * PresentScaled gets the placement from PlaceScaled, clips each rectangle to the frame and hands
 * it to ScaleRows or BlitScaled, depending on the surface's pixel format. It returns the screen
 * areas concerned; bringing them to the window is left to the caller.
 */
#include "hosts/sdl/Scaler.h"

#include <algorithm>
#include <cstring>

namespace morvask {
namespace {

SDL_Rect Clipped(SDL_Rect r, const SDL_Surface* screen) {
  SDL_Rect all{0, 0, screen->w, screen->h}, out{};
  return SDL_IntersectRect(&r, &all, &out) ? out : SDL_Rect{};
}

// Straight into the screen's rows when it holds pixels as our bitmaps do.
void ScaleRows(SDL_Surface* screen, const Bitmap& frame, Rect r, const Placement& at) {
  const int k = at.factor;
  for (int y = r.top; y < r.bottom; ++y) {
    const int sy = at.top + y * k;
    // Only at factor 1 can the frame be larger than the screen; its rows that fall outside are
    // skipped.
    if (sy < 0 || sy + k > screen->h) continue;
    auto* row = reinterpret_cast<Color*>(static_cast<Uint8*>(screen->pixels) + sy * screen->pitch);
    const Color* src = frame.Row(y);
    for (int x = r.left; x < r.right; ++x) {
      const int sx = at.left + x * k;
      if (sx < 0 || sx + k > screen->w) continue;
      std::fill_n(row + sx, k, src[x]);
    }
    const int from = std::max(0, at.left + r.left * k);
    const int to = std::min(screen->w, at.left + r.right * k);
    // The first screen row of the block is copied to the k - 1 rows below it. Testing to > from
    // keeps a negative length from becoming a huge size_t.
    for (int i = 1; i < k && to > from; ++i)
      std::memcpy(reinterpret_cast<Uint8*>(row + from) + i * screen->pitch, row + from,
                  static_cast<size_t>(to - from) * sizeof(Color));
  }
}

// Any other pixel format: SDL converts and stretches (whole factors are exact).
void BlitScaled(SDL_Surface* screen, const Bitmap& frame, Rect r, const Placement& at) {
  // The surface borrows the frame's pixels without copying them; they are only read, hence the
  // const_cast.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<Color*>(frame.Pixels().data()), frame.Width(), frame.Height(), 32,
      frame.Width() * 4, SDL_PIXELFORMAT_RGB888);
  if (!source) return;
  SDL_Rect from{r.left, r.top, r.Width(), r.Height()};
  SDL_Rect to{at.left + r.left * at.factor, at.top + r.top * at.factor, r.Width() * at.factor,
              r.Height() * at.factor};
  SDL_BlitScaled(source, &from, screen, &to);
  SDL_FreeSurface(source);
}

}  // namespace

Placement PlaceScaled(int width, int height, int screenWidth, int screenHeight) {
  Placement at;
  // A 640 × 480 frame on 1920 × 1080 gets min(3, 2) = 2 and offsets 320 and 60. A frame larger
  // than the screen keeps factor 1 and gets negative offsets, so its middle shows.
  if (width > 0 && height > 0)
    at.factor = std::max(1, std::min(screenWidth / width, screenHeight / height));
  at.left = (screenWidth - width * at.factor) / 2;
  at.top = (screenHeight - height * at.factor) / 2;
  return at;
}

std::vector<SDL_Rect> PresentScaled(SDL_Surface* screen, const Bitmap& frame,
                                    const std::vector<Rect>& rects, bool whole) {
  std::vector<SDL_Rect> changed;
  if (!screen || frame.Empty()) return changed;
  const Placement at = PlaceScaled(frame.Width(), frame.Height(), screen->w, screen->h);
  const bool direct = screen->format->format == SDL_PIXELFORMAT_RGB888;
  if (SDL_MUSTLOCK(screen)) SDL_LockSurface(screen);
  // Clearing has to come before the rectangles are drawn. The whole screen is reported here once,
  // so the loop adds no areas of its own.
  if (whole) {
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    changed.push_back({0, 0, screen->w, screen->h});
  }
  for (Rect r : rects) {
    r = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, frame.Width()),
         std::min(r.bottom, frame.Height())};
    if (r.left >= r.right || r.top >= r.bottom) continue;
    if (direct)
      ScaleRows(screen, frame, r, at);
    else
      BlitScaled(screen, frame, r, at);
    if (!whole)
      changed.push_back(Clipped({at.left + r.left * at.factor, at.top + r.top * at.factor,
                                 r.Width() * at.factor, r.Height() * at.factor},
                                screen));
  }
  if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
  std::erase_if(changed, [](const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; });
  return changed;
}

}  // namespace morvask
