// The yardstick for the game window's start-up time and memory: the least an
// SDL program can do to show one drawn frame and then sleep, done the same way
// the game does it (window surface, no accelerated framebuffer).
// With --present-keys it also shows the field's part of the window again at
// every key release, as the game does after a step: what presenting costs.
#include <SDL.h>

#include <cstring>

int main(int argc, char** argv) {
  const bool presentKeys = argc > 1 && std::strcmp(argv[1], "--present-keys") == 0;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "minimal-sdl: %s", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("MinimalSdl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 480, 497, 0);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface) {
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "minimal-sdl: %s", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  // The game's background colour, so one probe serves both programs.
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xF0, 0xF0, 0xF0));
  SDL_UpdateWindowSurface(window);
  SDL_Event event;
  const SDL_Rect field{0, 0, 480, 416};
  while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
    if (presentKeys && event.type == SDL_KEYUP) SDL_UpdateWindowSurfaceRects(window, &field, 1);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
