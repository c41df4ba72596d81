#pragma once
// Moves pixels within the window on the X server, so that a step sends it
// only the cells that changed. Where the server has no pixels to move (part
// of the window covered or off the screen, with no compositor keeping them)
// it says so, and the loop is asked to show the window whole again.
#include <SDL.h>

#include <memory>

#include "platform/Bitmap.h"

namespace morvask {

class XScroll {
 public:
  // Works only on X11; elsewhere Works() is false and nothing is moved.
  explicit XScroll(SDL_Window* window);
  ~XScroll();
  XScroll(const XScroll&) = delete;
  XScroll& operator=(const XScroll&) = delete;

  bool Works() const;
  // The window's pixels inside area go (dx, dy); those that would leave it
  // are dropped, and those that come in are the caller's to send.
  void Move(Rect area, int dx, int dy);
  // An event of its own: the window is to be shown whole again.
  bool Owns(const SDL_Event& event) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace morvask
