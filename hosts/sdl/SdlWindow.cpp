#include "hosts/sdl/SdlWindow.h"

#include <cstring>
#include <iostream>
#include <stdexcept>

#include "text/Encoding.h"

namespace morvask {
namespace {

constexpr char kCaption[] = "Morvask";

// SDL keys to the virtual key codes the game reads; 0 for keys it ignores.
int VirtualKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_BACKSPACE:
      return VK_BACK;
    default:
      if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
      if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
      return 0;
  }
}

// The timer's ticks arrive as events, so handlers stay on this thread.
Uint32 PushTimerEvent(Uint32 interval, void* param) {
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  event.user.code = static_cast<Sint32>(reinterpret_cast<intptr_t>(param));
  SDL_PushEvent(&event);
  return interval;
}

class TimerDriver {
 public:
  // Re-arms SDL's timer when the game set its timer since the last look.
  void Sync(const TTimer& timer) {
    if (timer.Generation() == seen_) return;
    seen_ = timer.Generation();
    Cancel();
    ++armed_;
    if (timer.Enabled() && timer.Interval() > 0)
      id_ = SDL_AddTimer(static_cast<Uint32>(timer.Interval()), PushTimerEvent,
                         reinterpret_cast<void*>(static_cast<intptr_t>(armed_)));
  }
  // Ticks queued by a timer that was re-armed since are stale.
  bool Current(const SDL_UserEvent& e) const { return e.code == armed_; }
  ~TimerDriver() { Cancel(); }

 private:
  void Cancel() {
    if (id_) SDL_RemoveTimer(id_);
    id_ = 0;
  }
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

bool InRect(const TControl& c, const TControl& parent, int x, int y) {
  int left = parent.Left + c.Left, top = parent.Top + c.Top;
  return x >= left && x < left + c.Width && y >= top && y < top + c.Height;
}

}  // namespace

SdlWindow::SdlWindow(const std::string& caption, int width, int height)
    : window_(SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN)) {
  if (!window_) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
}

void SdlWindow::Size(int& width, int& height) const {
  SDL_GetWindowSize(window_.get(), &width, &height);
}

void SdlWindow::Present(const Bitmap& frame) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  Surface source = SurfaceOver(frame);
  if (!surface || !source) return;
  SDL_BlitSurface(source.get(), nullptr, surface, nullptr);
  SDL_UpdateWindowSurface(window_.get());
}

void SdlWindow::SetIcon(const Bitmap& picture) {
  if (Surface icon = SurfaceOver(picture)) SDL_SetWindowIcon(window_.get(), icon.get());
}

void ShowErrorBox(SDL_Window* parent, const std::string& sjis) {
  std::string text = SjisToUtf8(sjis);
  std::cerr << "morvask: " << text << std::endl;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kCaption, text.c_str(), parent);
}

void RunEventLoop(Session& session, FontEngine& fonts, SdlWindow& window) {
  TimerDriver timer;
  auto handle = [&](const std::function<void(TfmMain&)>& handler) {
    for (const auto& error : session.Handle(handler)) ShowErrorBox(window.Get(), error);
    timer.Sync(session.Form().Timer);
    if (session.Paint(fonts)) window.Present(session.Frame());
  };
  timer.Sync(session.Form().Timer);
  session.Paint(fonts);
  // Drawing into a window that is not mapped yet is thrown away.
  SDL_ShowWindow(window.Get());
  window.Present(session.Frame());

  SDL_Event event;
  while (SDL_WaitEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        return;
      case SDL_KEYUP:
        if (int key = VirtualKey(event.key.keysym.sym))
          handle([key](TfmMain& f) { f.FormKeyUp(key); });
        break;
      case SDL_USEREVENT:
        if (timer.Current(event.user) && session.Form().Timer.Enabled())
          handle([](TfmMain& f) { f.TimerTimer(); });
        break;
      case SDL_MOUSEBUTTONDOWN: {
        const TfmMain& f = session.Form();
        if (InRect(f.mmMes, f.Panel1, event.button.x, event.button.y))
          handle([](TfmMain& form) { form.mmMesEnter(); });
        break;
      }
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          int w, h;
          window.Size(w, h);
          session.Form().SetClientSize(w, h);
          handle([](TfmMain& f) { f.FormResize(); });
          window.Present(session.Frame());  // the new surface starts blank
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          window.Present(session.Frame());
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace morvask
