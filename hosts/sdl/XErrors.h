#pragma once

#include <memory>

namespace morvask {

// Xlib ends the process on any X error nobody said to expect. SDL wakes its
// event wait by sending an event to a window over a connection of its own,
// so a wake-up can reach the server just after the window it names (an error
// box) was closed on the main connection. That error is harmless and is let
// pass; every other one goes to Xlib's own handler.
//
// Made before SDL's video starts and kept until it has quit: SDL restores the
// handler it found when it closes its connections, and the wake-up's error
// is often only read then.
class XErrorFilter {
 public:
  XErrorFilter();  // does nothing off X11
  ~XErrorFilter();
  XErrorFilter(const XErrorFilter&) = delete;
  XErrorFilter& operator=(const XErrorFilter&) = delete;

 private:
  struct Unload {
    void operator()(void* library) const;
  };
  std::unique_ptr<void, Unload> xlib_;
};

}  // namespace morvask
