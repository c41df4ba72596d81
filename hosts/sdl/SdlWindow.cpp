#include "hosts/sdl/SdlWindow.h"

#include <new>
#include <stdexcept>

#include "hosts/sdl/ErrorBox.h"
#include "hosts/sdl/Input.h"
#include "hosts/sdl/Scaler.h"
#include "hosts/sdl/WalkRepeat.h"
#include "hosts/sdl/WindowManager.h"

namespace morvask {
namespace {

// The timer's ticks arrive as events, so handlers stay on this thread. The
// event's type and the arming it belongs to travel in the callback's pointer.
constexpr Sint32 kArmingMask = 0x7FFF;

Uint32 PushTimerEvent(Uint32 interval, void* param) {
  const auto packed = reinterpret_cast<uintptr_t>(param);
  SDL_Event event{};
  event.type = static_cast<Uint32>(packed & 0xFFFF);
  event.user.code = static_cast<Sint32>(packed >> 16);
  SDL_PushEvent(&event);
  return interval;
}

class TimerDriver {
 public:
  // SDL's timer runs a thread of its own: started after the first frame, so
  // the start before it runs single-threaded (glibc then takes no locks).
  TimerDriver() : type_(SDL_RegisterEvents(1)) {
    if (type_ == static_cast<Uint32>(-1)) throw std::runtime_error("no event type for the timer");
    if (SDL_InitSubSystem(SDL_INIT_TIMER) != 0)
      throw std::runtime_error(std::string("no timer: ") + SDL_GetError());
  }
  ~TimerDriver() { Cancel(); }
  TimerDriver(const TimerDriver&) = delete;
  TimerDriver& operator=(const TimerDriver&) = delete;

  // Re-arms SDL's timer when the game set its timer since the last look.
  void Sync(const TTimer& timer) {
    if (timer.Generation() == seen_) return;
    seen_ = timer.Generation();
    Cancel();
    armed_ = (armed_ + 1) & kArmingMask;
    const uintptr_t packed = uintptr_t{type_} | uintptr_t(armed_) << 16;
    if (timer.Enabled() && timer.Interval() > 0)
      id_ = SDL_AddTimer(static_cast<Uint32>(timer.Interval()), PushTimerEvent,
                         reinterpret_cast<void*>(packed));
  }
  bool Owns(const SDL_Event& e) const { return e.type == type_; }
  // Ticks queued by a timer that was re-armed since are stale.
  bool Current(const SDL_UserEvent& e) const { return e.code == armed_; }

 private:
  void Cancel() {
    if (id_) SDL_RemoveTimer(id_);
    id_ = 0;
  }
  const Uint32 type_;
  SDL_TimerID id_ = 0;
  uint64_t seen_ = UINT64_MAX;
  Sint32 armed_ = 0;
};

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

// SDL frees the window's pixels at the first look after a change of size,
// which may come before the loop sees the change: the session lets go of
// them as soon as SDL announces it.
class FrameRelease {
 public:
  FrameRelease(Session& session, SDL_Window* window)
      : session_(session), window_(SDL_GetWindowID(window)) {
    SDL_AddEventWatch(Watch, this);
  }
  ~FrameRelease() { SDL_DelEventWatch(Watch, this); }
  FrameRelease(const FrameRelease&) = delete;
  FrameRelease& operator=(const FrameRelease&) = delete;

 private:
  static int Watch(void* self, SDL_Event* e) {
    auto* release = static_cast<FrameRelease*>(self);
    if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
        e->window.windowID == release->window_)
      release->session_.KeepOwnFrame();
    return 0;
  }
  Session& session_;
  const Uint32 window_;
};

bool InRect(const TControl& c, const TControl& parent, int x, int y) {
  int left = parent.Left + c.Left, top = parent.Top + c.Top;
  return x >= left && x < left + c.Width && y >= top && y < top + c.Height;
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

bool SdlWindow::DrawsChips(const TImageList& chips) {
  return CanScroll() && scroll_.DrawsChips(chips);
}

void SdlWindow::Show(const Session& session) {
  const FrameScroll& move = session.Scroll();
  if (move.Moves()) scroll_.Move(move.area, move.dx, move.dy);
  scroll_.DrawChips(session.Cells());
  // Sending the damage sends what waits before it; with none, nothing has.
  if (session.Damage().empty())
    scroll_.Flush();
  else
    Present(session.Painted(), session.Damage());
}

void SdlWindow::Size(int& width, int& height) const {
  SDL_GetWindowSize(window_.get(), &width, &height);
}

void SdlWindow::Present(const Bitmap& frame) {
  const std::vector<Rect> all{{0, 0, frame.Width(), frame.Height()}};
  if (!Fullscreen()) return Present(frame, all);
  const std::vector<SDL_Rect> parts =
      PresentScaled(SDL_GetWindowSurface(window_.get()), frame, all, true);
  SDL_UpdateWindowSurfaceRects(window_.get(), parts.data(), static_cast<int>(parts.size()));
}

void SdlWindow::LendSurface(Session& session) {
  if (Fullscreen()) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (!surface || surface->pixels == session.Painted().Pixels().data()) return;
  const TfmMain& form = session.Form();
  if (surface->format->format != SDL_PIXELFORMAT_RGB888 || surface->pitch != surface->w * 4 ||
      surface->w != form.ClientWidth() || surface->h != form.ClientHeight())
    return;
  session.KeepFrameIn(static_cast<Color*>(surface->pixels), surface->w, surface->h);
}

void SdlWindow::Present(const Bitmap& frame, const std::vector<Rect>& rects) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (!surface || rects.empty()) return;
  if (Fullscreen()) {
    const std::vector<SDL_Rect> parts = PresentScaled(surface, frame, rects, false);
    SDL_UpdateWindowSurfaceRects(window_.get(), parts.data(), static_cast<int>(parts.size()));
    return;
  }
  std::vector<SDL_Rect> parts;
  for (const Rect& r : rects) parts.push_back({r.left, r.top, r.Width(), r.Height()});
  if (surface->pixels != frame.Pixels().data()) {
    Surface source = SurfaceOver(frame);
    if (!source) return;
    for (SDL_Rect part : parts) {
      SDL_Rect to = part;  // a blit writes back what it clipped
      SDL_BlitSurface(source.get(), &part, surface, &to);
    }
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
  const BoxParent box{window.Get(), &fonts, [&] { window.Present(session.Frame()); }};
  // A window too large for memory keeps its last picture; the game goes on.
  auto paint = [&] {
    try {
      return session.Paint(fonts);
    } catch (const std::bad_alloc&) {
      ShowErrorBox(box, "out of memory: the window is too large to paint");
      return false;
    }
  };
  const FrameRelease release(session, window.Get());
  window.LendSurface(session);
  paint();
  // Drawing into a window that is not mapped yet is thrown away.
  SDL_ShowWindow(window.Get());
  window.Present(session.Frame());

  TimerDriver timer;
  timer.Sync(session.Form().Timer);
  WalkRepeat walk;
  auto handle = [&](const std::function<void(TfmMain&)>& handler) {
    session.AllowScroll(window.CanScroll(), window.DrawsChips(session.Form().ilChips));
    for (const auto& error : session.Handle(handler)) {
      walk.Stop();  // the box takes the keys while it is up, their releases too
      ShowErrorBox(box, error);
    }
    timer.Sync(session.Form().Timer);
    audio.Sync();
    window.LendSurface(session);
    if (paint()) window.Show(session);
  };

  // A held walk key steps on its own until something happens the player
  // should see first, whichever key brought it about.
  auto keyUp = [&](int key) {
    if (!walk.Walking()) return handle([key](TfmMain& f) { f.FormKeyUp(key); });
    const StepLook before = LookBeforeStep(session.Form());
    handle([key](TfmMain& f) { f.FormKeyUp(key); });
    if (!PlainStep(before, session.Form())) walk.Stop();
  };

  // Pads are looked for once the window is up; nothing waits for them.
  InputMap input;
  SDL_Event event;
  for (;;) {
    if (int repeated = walk.Due(SDL_GetTicks64())) {
      if (session.Form().GameState == Walking)
        keyUp(repeated);
      else
        walk.Stop();
      continue;
    }
    // Asleep until an event unless a held key's next step is due.
    if (const int wait = walk.Wait(SDL_GetTicks64()); wait < 0) {
      if (!SDL_WaitEvent(&event)) return;
    } else if (!SDL_WaitEventTimeout(&event, wait)) {
      continue;
    }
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
        Input in = input.Translate(event);
        if (in.toggleFullscreen) {
          session.KeepOwnFrame();
          window.ToggleFullscreen();
        }
        if (in.held) walk.Press(in.source, in.held, SDL_GetTicks64());
        // A pad pulled out mid-walk never lets its key go.
        if (event.type == SDL_CONTROLLERDEVICEREMOVED) walk.Stop();
        if (in.key && walk.Release(in.source)) keyUp(in.key);
        break;
      }
      case SDL_MOUSEBUTTONDOWN: {
        const TfmMain& f = session.Form();
        const SDL_Point at = window.ToClient({event.button.x, event.button.y}, session.Painted());
        if (InRect(f.mmMes, f.Panel1, at.x, at.y)) handle([](TfmMain& form) { form.mmMesEnter(); });
        break;
      }
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && window.Fullscreen()) {
          window.Present(session.Frame());  // the client area keeps its size, scaled
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          int w, h;
          window.Size(w, h);
          session.Form().SetClientSize(w, h);
          handle([](TfmMain& f) { f.FormResize(); });
          window.Present(session.Frame());  // the new surface starts blank
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          window.Present(session.Frame());
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          walk.Stop();  // the key may be let go in another window
        }
        break;
      default:
        if (timer.Owns(event)) {
          if (timer.Current(event.user) && session.Form().Timer.Enabled())
            handle([](TfmMain& f) { f.TimerTimer(); });
        } else if (audio.Owns(event)) {
          handle([&](TfmMain&) { audio.Deliver(event); });
        } else if (window.ScrollLost(event)) {
          window.Present(session.Frame());
        } else if (hostEvent.handler && event.type == hostEvent.type) {
          handle(hostEvent.handler);
        } else {
          input.Translate(event);  // the pads' news
        }
        break;
    }
  }
}

}  // namespace morvask
