// Moving the window's pixels on the server is X11's: on Windows the damage is
// sent as it is, as on any display XScroll does not work on.
#include "hosts/sdl/XScroll.h"

namespace morvask {

struct XScroll::State {};

XScroll::XScroll(SDL_Window*) {}
XScroll::~XScroll() = default;
bool XScroll::Works() const {
  return false;
}
void XScroll::Move(Rect, int, int) {}
bool XScroll::DrawsChips(const TImageList&) {
  return false;
}
void XScroll::DrawChips(const std::vector<FieldCell>&) {}
bool XScroll::Put(const Bitmap&, const std::vector<Rect>&) {
  return false;
}
void XScroll::Flush() {}
bool XScroll::Owns(const SDL_Event&) const {
  return false;
}

}  // namespace morvask
