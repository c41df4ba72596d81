#include "hosts/sdl/XScroll.h"

#include <SDL_syswm.h>

#include <algorithm>

#include "hosts/sdl/Xlib.h"

namespace morvask {

struct XScroll::State {
  Xlib x;
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  Uint32 lost = 0;  // the event type that asks for the whole window
  SDL_EventFilter previous = nullptr;
  void* previousData = nullptr;

  // X's events reach SDL's filter as SDL_SYSWMEVENT: the server's word on a
  // copy is read and dropped, with everything else X sends, before the queue.
  static int Filter(void* data, SDL_Event* event) {
    auto* self = static_cast<State*>(data);
    if (event->type != SDL_SYSWMEVENT)
      return self->previous ? self->previous(self->previousData, event) : 1;
    const SDL_SysWMmsg* msg = event->syswm.msg;
    if (msg && msg->subsystem == SDL_SYSWM_X11) {
      const XEvent& x = msg->msg.x11.event;
      if (x.type == GraphicsExpose && x.xgraphicsexpose.drawable == self->window &&
          x.xgraphicsexpose.count == 0) {
        SDL_Event lost{};
        lost.type = self->lost;
        SDL_PushEvent(&lost);
      }
    }
    return 0;
  }
};

XScroll::XScroll(SDL_Window* window) : state_(std::make_unique<State>()) {
  State& s = *state_;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  if (!s.x.createGc || !s.x.freeGc || !s.x.copyArea) return;
  s.lost = SDL_RegisterEvents(1);
  if (s.lost == static_cast<Uint32>(-1)) return;
  s.display = info.info.x11.display;
  s.window = info.info.x11.window;
  XGCValues values{};
  values.graphics_exposures = True;  // a copy from pixels the server lacks is reported
  s.gc = s.x.createGc(s.display, s.window, GCGraphicsExposures, &values);
  if (!s.gc) return;
  SDL_GetEventFilter(&s.previous, &s.previousData);
  SDL_SetEventFilter(State::Filter, &s);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

XScroll::~XScroll() {
  State& s = *state_;
  if (!s.gc) return;
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
  SDL_SetEventFilter(s.previous, s.previousData);
  s.x.freeGc(s.display, s.gc);
}

bool XScroll::Works() const {
  return state_->gc != nullptr;
}

void XScroll::Move(Rect area, int dx, int dy) {
  State& s = *state_;
  if (!s.gc) return;
  const Rect to{std::max(area.left, area.left + dx), std::max(area.top, area.top + dy),
                std::min(area.right, area.right + dx), std::min(area.bottom, area.bottom + dy)};
  if (to.Width() <= 0 || to.Height() <= 0) return;
  s.x.copyArea(s.display, s.window, s.window, s.gc, to.left - dx, to.top - dy,
               static_cast<unsigned>(to.Width()), static_cast<unsigned>(to.Height()), to.left,
               to.top);
}

bool XScroll::Owns(const SDL_Event& event) const {
  return state_->gc && event.type == state_->lost;
}

}  // namespace morvask
