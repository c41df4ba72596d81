#pragma once
// The error box: a small modal window of the game's own, caption "Morvask",
// with a stop icon, the message and OK. Enter, Space, Escape, a pad's A, B
// or Start, or a click on OK closes it.
#include <SDL.h>

#include <functional>
#include <string>

#include "platform/Fonts.h"

namespace morvask {

// What the game's window lends the box while it is up.
struct BoxParent {
  SDL_Window* window = nullptr;  // the box is centred over it; its input is dropped
  FontEngine* fonts = nullptr;   // the game's faces; without them the box opens its own
  std::function<void()> redraw;  // the window was uncovered
};

// Shows the Shift-JIS message and waits for OK. The same line goes to
// stderr first, after SUBJECT (such as a file) when there is one; it is all
// there is when no window can be shown. Events for the rest of the game that
// arrive meanwhile are kept for after (repeats once), a quit among them too.
void ShowErrorBox(const BoxParent& parent, const std::string& sjis,
                  const std::string& subject = {});

// The screen's dots per inch: 96 where the display does not say.
int DisplayDpi(SDL_Window* window = nullptr);

}  // namespace morvask
