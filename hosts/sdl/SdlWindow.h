#pragma once
// The game in a real window: SDL's window surface, keyboard, pads and error
// boxes. Asleep in SDL_WaitEvent while nothing happens and nothing is due.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Session.h"
#include "hosts/sdl/SdlAudio.h"
#include "hosts/sdl/XScroll.h"

namespace morvask {

struct SdlDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

class SdlWindow {
 public:
  // Opens the window (hidden until the first frame is ready).
  SdlWindow(const std::string& caption, int width, int height);
  SDL_Window* Get() const { return window_.get(); }
  // Shows the frame, or the given rectangles of it.
  void Present(const Bitmap& frame);
  void Present(const Bitmap& frame, const std::vector<Rect>& rects);
  // What the session's last paint changed. A step of the walking view is
  // shown by moving the window's own pixels where the X server can, and
  // drawing only the cells that come in.
  void Show(const Session& session);
  // The session's whole frame, as after an expose.
  void ShowWhole(const Session& session);
  // The server could not move them all: the window is to be shown whole.
  bool ScrollLost(const SDL_Event& event) const { return scroll_.Owns(event); }
  // Client area in pixels.
  void Size(int& width, int& height) const;
  // Fullscreen on or off, with or without a window manager; off gives back
  // the size and place it had before.
  void ToggleFullscreen();
  // In fullscreen the client area keeps its size and is shown scaled.
  bool Fullscreen();
  // A point in the window as a point of the frame it shows.
  SDL_Point ToClient(SDL_Point at, const Bitmap& frame);
  // The picture the desktop shows for the window.
  void SetIcon(const Bitmap& picture);

 private:
  bool CanScroll();
  void Put(const Bitmap& frame, const std::vector<Rect>& rects);

  std::unique_ptr<SDL_Window, SdlDeleter> window_;
  XScroll scroll_;
  // What the window shows of the walking view, when it shows one whole.
  std::optional<FieldInFrame> shown_;
  int windowedWidth_ = 0, windowedHeight_ = 0, windowedX_ = 0, windowedY_ = 0;
  bool fullscreen_ = false;
  bool byHand_ = false;  // fullscreen with no window manager: the window covers the screen
};

// An event of the host's own and the handler it runs, as a key's would run.
struct HostEvent {
  Uint32 type = 0;
  std::function<void(TfmMain&)> handler;
};

// Runs the event loop until the window closes.
void RunEventLoop(Session& session, FontEngine& fonts, SdlWindow& window, SdlAudio& audio,
                  const HostEvent& hostEvent = {});

}  // namespace morvask
