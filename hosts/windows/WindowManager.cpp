// Windows always grants fullscreen itself.
#include "hosts/sdl/WindowManager.h"

namespace morvask {

bool WithoutWindowManager(SDL_Window*) {
  return false;
}

}  // namespace morvask
