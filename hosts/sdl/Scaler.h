#pragma once
// Fullscreen shows the whole window, field and panel together, blown up by
// the largest whole factor that fits the screen and centred on black: every
// pixel a square of pixels, so text stays crisp.
#include <SDL.h>

#include <vector>

#include "platform/Bitmap.h"

namespace morvask {

struct Placement {
  int factor = 1;
  int left = 0, top = 0;  // where the frame's top-left lands on the screen
};

// A frame of width × height on a screen: at least 1×, centred.
Placement PlaceScaled(int width, int height, int screenWidth, int screenHeight);

// Draws the given rectangles of frame, scaled, into screen; with whole the
// rest of the screen is painted black too. Returns the screen's rectangles
// that changed, for SDL_UpdateWindowSurfaceRects.
std::vector<SDL_Rect> PresentScaled(SDL_Surface* screen, const Bitmap& frame,
                                    const std::vector<Rect>& rects, bool whole);

}  // namespace morvask
