/*
 * Shows an error in a window of its own, painted by ErrorBoxPicture, and holds the caller until
 * the player dismisses it. ShowErrorBox writes the text to stderr, then builds the picture and a
 * Box, whose Run takes over SDL's event queue. Events for the box are used up, the player's input
 * is dropped, and the rest is kept and put back in the queue once the box has closed. If an
 * exception stops the painted box, SDL's plain message box is shown instead.
 */
#include "hosts/sdl/ErrorBox.h"

#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "hosts/sdl/ErrorBoxPicture.h"
#include "platform/FaceMemo.h"
#include "text/Encoding.h"

namespace morvask {
namespace {

constexpr char kCaption[] = "Morvask";

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// The invisible drivers would leave the player waiting on a box nobody sees.
bool CanShowWindows() {
  // SDL gives null here while its video part is not started, and then no window can be made
  // either.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  const std::string_view name(driver);
  return name != "offscreen" && name != "dummy";
}

// Keys, mouse, pads and touch: meant for the game, which takes none meanwhile.
bool IsInput(Uint32 type) {
  // Pads being plugged in or removed fall outside these ranges, so Handle keeps those events and
  // the game still learns of them afterwards.
  return (type >= SDL_KEYDOWN && type < SDL_MOUSEMOTION) ||
         (type >= SDL_MOUSEMOTION && type <= SDL_MOUSEWHEEL) ||
         (type >= SDL_JOYAXISMOTION && type <= SDL_JOYBUTTONUP) ||
         (type >= SDL_CONTROLLERAXISMOTION && type <= SDL_CONTROLLERBUTTONUP) ||
         (type >= SDL_CONTROLLERTOUCHPADDOWN && type <= SDL_CONTROLLERSENSORUPDATE) ||
         (type >= SDL_FINGERDOWN && type <= SDL_MULTIGESTURE);
}

bool ClosesBox(SDL_Keycode key) {
  return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || key == SDLK_ESCAPE;
}

bool ClosesBox(Uint8 button) {
  return button == SDL_CONTROLLER_BUTTON_A || button == SDL_CONTROLLER_BUTTON_B ||
         button == SDL_CONTROLLER_BUTTON_START;
}

// Where the box may spread: most of the screen the parent is on.
int WidestBox(SDL_Window* parent) {
  SDL_Rect usable{};
  const int display = parent ? SDL_GetWindowDisplayIndex(parent) : 0;
  // A failed query or an empty area falls back to 640 pixels. Otherwise the box may take three
  // quarters of the width: 1920 usable pixels allow 1440.
  if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0 || usable.w <= 0)
    return 640;
  return usable.w * 3 / 4;
}

class Box {
 public:
  // Create reads parent_ and picture_, so window_ must stay declared after both. The two are held
  // by reference and have to outlive the box.
  Box(const BoxParent& parent, ErrorBoxPicture& picture)
      : parent_(parent), picture_(picture), window_(Create()) {}
  explicit operator bool() const { return window_ != nullptr; }

  // Shows the box and waits for OK. Returns what was kept for the game.
  std::vector<SDL_Event> Run();

 private:
  SDL_Window* Create() const;
  void Present();
  bool Handle(const SDL_Event& event);  // true when the box is done
  bool HandleWindow(const SDL_Event& event);
  void Press(bool pressed);
  void Keep(const SDL_Event& event);

  const BoxParent& parent_;
  ErrorBoxPicture& picture_;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  bool pressed_ = false;
  // The key, and below it the pad button, that pressed OK. Only the release of that same one
  // closes the box; -1 matches no button, since SDL numbers them from 0.
  SDL_Keycode heldKey_ = SDLK_UNKNOWN;
  int heldButton_ = -1;
  bool mouseHeld_ = false;
  std::vector<SDL_Event> kept_;
};

SDL_Window* Box::Create() const {
  const int w = picture_.Width(), h = picture_.Height();
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  // Hidden at first, so that Run can tie the window to its parent before it appears.
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (parent_.window) {
    int px, py, pw, ph;
    SDL_GetWindowPosition(parent_.window, &px, &py);
    SDL_GetWindowSize(parent_.window, &pw, &ph);
    // Centres the box on the parent: a parent at 100 and 640 wide with a box of 400 gives 100 +
    // 120 = 220. A box wider than its parent gets a negative offset and sticks out equally on both
    // sides.
    x = px + (pw - w) / 2;
    y = py + (ph - h) / 2;
    flags |= SDL_WINDOW_SKIP_TASKBAR;
  }
  return SDL_CreateWindow(kCaption, x, y, w, h, flags);
}

void Box::Present() {
  // Fetched anew for each painting, because SDL makes a window's surface invalid when the window
  // is resized.
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  Bitmap face = picture_.Paint(pressed_);
  // The SDL surface borrows the pixels of face without copying them. As face is declared first it
  // is destroyed last, so the pixels outlive the surface. Each row is Width() * 4 bytes, four for
  // a pixel.
  std::unique_ptr<SDL_Surface, SurfaceDeleter> source(SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<Color*>(face.Pixels().data()), face.Width(), face.Height(), 32, face.Width() * 4,
      SDL_PIXELFORMAT_RGB888));
  if (!surface || !source) return;
  SDL_BlitSurface(source.get(), nullptr, surface, nullptr);
  SDL_UpdateWindowSurface(window_.get());
}

void Box::Press(bool pressed) {
  // Mouse motion calls this for every small move, so the box is repainted only when the button's
  // look changes.
  if (pressed == pressed_) return;
  pressed_ = pressed;
  Present();
}

// The rest of the game's news waits; a repeated tick or wake-up says no
// more than the first.
void Box::Keep(const SDL_Event& event) {
  // Two events of one user type with code 0 are kept once, while one with code 1 is kept beside
  // them. Events below SDL_USEREVENT are all kept, in the order they came.
  if (event.type >= SDL_USEREVENT)
    for (const SDL_Event& k : kept_)
      if (k.type == event.type && k.user.code == event.user.code) return;
  kept_.push_back(event);
}

bool Box::HandleWindow(const SDL_Event& e) {
  const SDL_WindowEvent& event = e.window;
  if (event.windowID == SDL_GetWindowID(window_.get())) {
    if (event.event == SDL_WINDOWEVENT_EXPOSED) Present();
    return event.event == SDL_WINDOWEVENT_CLOSE;
  }
  if (parent_.window && event.windowID == SDL_GetWindowID(parent_.window)) {
    if (event.event == SDL_WINDOWEVENT_EXPOSED) {
      // The game's own loop is not running while the box is open, so its window is repainted
      // through this callback.
      if (parent_.redraw) parent_.redraw();
      return false;
    }
    if (event.event == SDL_WINDOWEVENT_CLOSE) {  // the player closed the game
      // Closing the game's window is turned into SDL_QUIT, which ends the box now and reaches the
      // game when the kept events are put back.
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      Keep(quit);
      return true;
    }
  }
  Keep(e);
  return false;
}

bool Box::Handle(const SDL_Event& event) {
  const Uint32 box = SDL_GetWindowID(window_.get());
  switch (event.type) {
    case SDL_QUIT:
      Keep(event);
      return true;
    case SDL_WINDOWEVENT:
      return HandleWindow(event);
    case SDL_KEYDOWN:
      // Repeats are ignored, so a key already held down when the box opens, such as Enter in a
      // battle, does not press OK.
      if (event.key.windowID == box && ClosesBox(event.key.keysym.sym) && !event.key.repeat) {
        heldKey_ = event.key.keysym.sym;
        Press(true);
      }
      return false;
    case SDL_KEYUP:
      // Closed as the key comes up, so its release does not reach the game.
      return heldKey_ != SDLK_UNKNOWN && event.key.keysym.sym == heldKey_;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.windowID == box && event.button.button == SDL_BUTTON_LEFT &&
          picture_.OnOk(event.button.x, event.button.y)) {
        mouseHeld_ = true;
        Press(true);
      }
      return false;
    case SDL_MOUSEMOTION:
      // While the left button is held, OK looks pressed only with the pointer over it, so the
      // player can slide off to cancel and back on again.
      if (mouseHeld_)
        Press(event.motion.windowID == box && picture_.OnOk(event.motion.x, event.motion.y));
      return false;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT || !mouseHeld_) return false;
      mouseHeld_ = false;
      Press(false);
      // Closes the box only if the press began on OK and the release is on it too.
      return event.button.windowID == box && picture_.OnOk(event.button.x, event.button.y);
    case SDL_CONTROLLERBUTTONDOWN:
      // Pad events carry no window, so unlike keys they are taken without asking which window has
      // the focus.
      if (ClosesBox(event.cbutton.button)) {
        heldButton_ = event.cbutton.button;
        Press(true);
      }
      return false;
    case SDL_CONTROLLERBUTTONUP:
      return event.cbutton.button == heldButton_;
    default:
      if (!IsInput(event.type)) Keep(event);
      return false;
  }
}

std::vector<SDL_Event> Box::Run() {
  SDL_Window* box = window_.get();
  if (parent_.window) SDL_SetWindowModalFor(box, parent_.window);
  SDL_ShowWindow(box);
  Present();
  // With no window manager nobody else would give it the keyboard.
  SDL_RaiseWindow(box);
  SDL_SetWindowInputFocus(box);
  SDL_Event event;
  while (SDL_WaitEvent(&event))
    if (Handle(event)) break;
  // The box goes away before the parent is raised, so that the focus returns to the game's window.
  window_.reset();
  if (parent_.window) {
    SDL_RaiseWindow(parent_.window);
    SDL_SetWindowInputFocus(parent_.window);
  }
  return std::move(kept_);
}

// The desktop's own box: its fonts lack Japanese, but it is better than none.
void ShowPlainBox(const BoxParent& parent, const std::string& text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kCaption, text.c_str(), parent.window);
}

}  // namespace

int DisplayDpi(SDL_Window* window) {
  float ddpi = 0, hdpi = 0, vdpi = 0;
  const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
  // Without a usable answer from SDL, 96 dots per inch is assumed. Otherwise the horizontal value
  // is rounded to the nearest whole number: 143.6 becomes 144.
  if (SDL_GetDisplayDPI(display < 0 ? 0 : display, &ddpi, &hdpi, &vdpi) != 0 || hdpi < 1) return 96;
  return static_cast<int>(hdpi + 0.5f);
}

void ShowErrorBox(const BoxParent& parent, const std::string& sjis, const std::string& subject) {
  const std::string text = SjisToUtf8(sjis);
  // Written before any attempt at a window, so the message is on stderr even when no box can be
  // shown.
  std::cerr << "morvask: " << (subject.empty() ? "" : subject + ": ") << text << std::endl;
  if (!CanShowWindows()) return;
  // Declared outside the try block because the events are put back after it, when the box and its
  // picture are gone.
  std::vector<SDL_Event> kept;
  try {
    // The game's faces when it has them; else opened now, for this box only.
    std::unique_ptr<FontEngine> own;
    FontEngine* fonts = parent.fonts;
    // own is declared before the picture and so outlives it, which matters because the picture is
    // built on this engine.
    if (!fonts) fonts = (own = std::make_unique<FontEngine>(FaceMemo::DefaultFile())).get();
    ErrorBoxPicture picture(*fonts, sjis, DisplayDpi(parent.window), WidestBox(parent.window));
    Box box(parent, picture);
    if (!box) return;
    kept = box.Run();
  } catch (const std::exception&) {
    // No Japanese face, or no memory for the picture.
    ShowPlainBox(parent, text);
    return;
  }
  if (!kept.empty())
    SDL_PeepEvents(kept.data(), static_cast<int>(kept.size()), SDL_ADDEVENT, SDL_FIRSTEVENT,
                   SDL_LASTEVENT);
}

}  // namespace morvask
