#include "hosts/sdl/SdlWindow.h"

#include <stdexcept>

#include "hosts/sdl/ErrorBox.h"
#include "hosts/sdl/Input.h"
#include "hosts/sdl/Scaler.h"
#include "hosts/sdl/WindowManager.h"

namespace morvask {
namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A surface over the bitmap's own pixels (no copy); it must not outlive them.
Surface SurfaceOver(const Bitmap& bitmap) {
  return Surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Color*>(bitmap.Pixels().data()),
                                                    bitmap.Width(), bitmap.Height(), 32,
                                                    bitmap.Width() * 4, SDL_PIXELFORMAT_RGB888));
}

}  // namespace

SdlWindow::SdlWindow(const std::string& caption, int width, int height)
    : window_(SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN)),
      scroll_(window_.get()) {
  if (!window_) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
}

bool SdlWindow::CanScroll() {
  return scroll_.Works() && !Fullscreen();
}

void SdlWindow::Show(const Session& session) {
  const std::optional<FieldInFrame>& now = session.Field();
  std::optional<FieldStep> step;
  if (shown_ && now && CanScroll()) step = StepBetween(*shown_, *now);
  if (!step) {
    Present(session.Frame(), session.Damage());
    shown_ = now;
    return;
  }
  if (step->dx || step->dy) scroll_.Move(step->area, step->dx, step->dy);
  std::vector<Rect> rects;
  if (scroll_.DrawsChips(session.Form().ilChips))
    scroll_.DrawChips(step->cells);
  else
    for (const FieldCell& c : step->cells) rects.push_back(c.at);
  // The rest of the view is where the move put it.
  for (const Rect& r : session.Damage())
    for (const Rect& part : Outside(r, step->area)) rects.push_back(part);
  // Sending the rectangles sends what waits before them; with none, nothing has.
  if (rects.empty())
    scroll_.Flush();
  else
    Put(session.Frame(), rects);
  shown_ = now;
}

void SdlWindow::ShowWhole(const Session& session) {
  Present(session.Frame());
  shown_ = session.Field();
}

void SdlWindow::Size(int& width, int& height) const {
  SDL_GetWindowSize(window_.get(), &width, &height);
}

void SdlWindow::Present(const Bitmap& frame) {
  shown_.reset();
  const std::vector<Rect> all{{0, 0, frame.Width(), frame.Height()}};
  if (!Fullscreen()) return Put(frame, all);
  const std::vector<SDL_Rect> parts =
      PresentScaled(SDL_GetWindowSurface(window_.get()), frame, all, true);
  SDL_UpdateWindowSurfaceRects(window_.get(), parts.data(), static_cast<int>(parts.size()));
}

void SdlWindow::Present(const Bitmap& frame, const std::vector<Rect>& rects) {
  shown_.reset();
  Put(frame, rects);
}

// The frame's rectangles into the window's memory, then to the screen.
void SdlWindow::Put(const Bitmap& frame, const std::vector<Rect>& rects) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (!surface || rects.empty()) return;
  if (Fullscreen()) {
    const std::vector<SDL_Rect> parts = PresentScaled(surface, frame, rects, false);
    SDL_UpdateWindowSurfaceRects(window_.get(), parts.data(), static_cast<int>(parts.size()));
    return;
  }
  Surface source = SurfaceOver(frame);
  if (!source) return;
  std::vector<SDL_Rect> parts;
  for (const Rect& r : rects) {
    SDL_Rect part{r.left, r.top, r.Width(), r.Height()};
    SDL_Rect to = part;  // a blit writes back what it clipped
    SDL_BlitSurface(source.get(), &part, surface, &to);
    parts.push_back(part);
  }
  SDL_UpdateWindowSurfaceRects(window_.get(), parts.data(), static_cast<int>(parts.size()));
}

void SdlWindow::ToggleFullscreen() {
  SDL_Window* window = window_.get();
  if (Fullscreen()) {
    fullscreen_ = false;
    if (!byHand_) SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, windowedWidth_, windowedHeight_);
    if (byHand_) SDL_SetWindowPosition(window, windowedX_, windowedY_);
    return;
  }
  SDL_GetWindowSize(window, &windowedWidth_, &windowedHeight_);
  SDL_GetWindowPosition(window, &windowedX_, &windowedY_);
  byHand_ = WithoutWindowManager(window);
  SDL_Rect screen{};
  if (byHand_ && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &screen) != 0) return;
  fullscreen_ = true;
  if (!byHand_) {
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  // Nobody to ask: the window covers its screen itself (there are no borders).
  SDL_SetWindowPosition(window, screen.x, screen.y);
  SDL_SetWindowSize(window, screen.w, screen.h);
}

SDL_Point SdlWindow::ToClient(SDL_Point at, const Bitmap& frame) {
  if (!Fullscreen()) return at;
  int w, h;
  Size(w, h);
  const Placement place = PlaceScaled(frame.Width(), frame.Height(), w, h);
  const auto down = [&](int v, int from) {
    return v < from ? -1 : (v - from) / place.factor;  // left of or above it: outside
  };
  return {down(at.x, place.left), down(at.y, place.top)};
}

bool SdlWindow::Fullscreen() {
  // A window manager may end fullscreen on its own.
  if (fullscreen_ && !byHand_ && !(SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN))
    fullscreen_ = false;
  return fullscreen_;
}

void SdlWindow::SetIcon(const Bitmap& picture) {
  if (Surface icon = SurfaceOver(picture)) SDL_SetWindowIcon(window_.get(), icon.get());
}

void RunEventLoop(Session& session, FontEngine& fonts, SdlWindow& window, SdlAudio& audio,
                  const HostEvent& hostEvent) {
  session.UseClock(SDL_GetTicks64);
  const BoxParent box{window.Get(), &fonts, [&] { window.ShowWhole(session); }};
  // What a handler changed, shown; its errors in the box, one at a time.
  auto show = [&](const Session::Errors& errors) {
    for (const auto& error : errors) ShowErrorBox(box, error);
    audio.Sync();
    if (session.Paint(fonts)) window.Show(session);
    if (!session.PaintError().empty()) ShowErrorBox(box, session.PaintError());
  };
  // A test start's entry event may have begun its music already.
  audio.Sync();
  session.Paint(fonts);
  // Drawing into a window that is not mapped yet is thrown away.
  SDL_ShowWindow(window.Get());
  window.ShowWhole(session);

  // Pads are looked for once the window is up; nothing waits for them.
  InputMap input;
  SDL_Event event;
  for (;;) {
    // Asleep until an event unless the game's timer or a held key is due.
    const int wait = session.WakeIn();
    if (wait == 0) {
      show(session.Advance());
      continue;
    }
    if (wait < 0 && !SDL_WaitEvent(&event)) return;
    if (wait > 0 && !SDL_WaitEventTimeout(&event, wait)) continue;
    switch (event.type) {
      case SDL_QUIT:
        return;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
      case SDL_CONTROLLERAXISMOTION: {
        const Input in = input.Translate(event);
        if (in.toggleFullscreen) {
          window.ToggleFullscreen();
          window.ShowWhole(session);
        }
        if (in.held) session.KeyDown(in.held, in.source);  // runs nothing: a hold begins
        // A pad pulled out mid-walk never lets its key go.
        if (event.type == SDL_CONTROLLERDEVICEREMOVED) session.KeysLost();
        if (in.key) show(session.KeyUp(in.key, in.source));
        break;
      }
      case SDL_MOUSEBUTTONDOWN: {
        const SDL_Point at = window.ToClient({event.button.x, event.button.y}, session.Frame());
        show(session.Click(at.x, at.y));
        break;
      }
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !window.Fullscreen()) {
          int w, h;
          window.Size(w, h);
          show(session.Resize(w, h));
          window.ShowWhole(session);  // the new surface starts blank
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          window.ShowWhole(session);  // in fullscreen the client area keeps its size, scaled
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          session.KeysLost();  // the key may be let go in another window
        }
        break;
      default:
        if (audio.Owns(event)) {
          show(session.Handle([&](TfmMain&) { audio.Deliver(event); }));
        } else if (window.ScrollLost(event)) {
          window.ShowWhole(session);
        } else if (hostEvent.handler && event.type == hostEvent.type) {
          show(session.Handle(hostEvent.handler));
        } else {
          input.Translate(event);  // the pads' news
        }
        break;
    }
  }
}

}  // namespace morvask
