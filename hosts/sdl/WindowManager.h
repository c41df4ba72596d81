#pragma once
#include <SDL.h>

namespace morvask {

// True when the window is on an X display with no window manager running.
// Fullscreen is a window manager's to grant: without one, asking for it
// changes nothing on the screen.
bool WithoutWindowManager(SDL_Window* window);

}  // namespace morvask
