#pragma once
// Moves pixels within the window on the X server, and draws the field's
// chips there from a copy of them the server keeps, so that a step sends it
// a few requests and no pixels. Where the server has no pixels to move
// (part of the window covered or off the screen, with no compositor keeping
// them) it says so, and the loop is asked to show the window whole again.
#include <SDL.h>

#include <memory>
#include <vector>

#include "assets/Chips.h"
#include "hosts/sdl/FieldStep.h"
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
  // Whether it draws chips itself (a 24-bit true-colour window); the first
  // call hands the server its copy of them.
  bool DrawsChips(const TImageList& chips);
  void DrawChips(const std::vector<FieldCell>& cells);
  // Sends the frame's rectangles straight to the window, where its pixels
  // are 0xRRGGBB as the frame's are: the window then needs no memory of its
  // own (SDL's copy of it is as big as the frame). False where it cannot.
  bool Put(const Bitmap& frame, const std::vector<Rect>& rects);
  // Sends what is waiting, with no round trip.
  void Flush();
  // An event of its own: the window is to be shown whole again.
  bool Owns(const SDL_Event& event) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace morvask
