// X errors: a wake-up sent to a window closed meanwhile never ends the game,
// whenever its error is read; any other X error still does. Needs an X
// display (tests/e2e/x_errors.sh runs it on a private one).
#include <gtest/gtest.h>

#include <cstdlib>

// Xlib's macros (None, Bool…) would break gtest's names, so they come after.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "hosts/sdl/XErrors.h"

namespace morvask {
namespace {

// What a request from a second connection, as SDL's wake-up comes, does to
// a window SDL has just closed; the error is read only once SDL has quit.
void SendAfterClosing(bool wakeup) {
  setenv("SDL_VIDEODRIVER", "x11", 1);
  XErrorFilter filter;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) std::exit(3);
  SDL_Window* window = SDL_CreateWindow("box", 0, 0, 64, 32, SDL_WINDOW_HIDDEN);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info)) std::exit(3);
  const Window closed = info.info.x11.window;
  Display* waker = XOpenDisplay(nullptr);
  if (!waker) std::exit(3);
  SDL_DestroyWindow(window);
  XSync(info.info.x11.display, False);
  if (wakeup) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = closed;
    event.xclient.format = 8;
    XSendEvent(waker, closed, False, NoEventMask, &event);
  } else {
    XMapWindow(waker, closed);
  }
  XFlush(waker);
  SDL_Quit();
  XSync(waker, False);
  XCloseDisplay(waker);
  std::exit(0);
}

TEST(XErrorFilter, LetsAWakeupToAClosedWindowPassAndNothingElse) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "needs an X display";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(SendAfterClosing(true), testing::ExitedWithCode(0), "^$");
  EXPECT_EXIT(SendAfterClosing(false), testing::ExitedWithCode(1), "BadWindow");
}

}  // namespace
}  // namespace morvask
