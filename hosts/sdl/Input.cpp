#include "hosts/sdl/Input.h"

#include <algorithm>
#include <cstdlib>

#include "app/MainForm.h"

namespace morvask {
namespace {

// A push counts past half way; the stick is back below a quarter. Its axes
// move one event at a time, so the way it points is the way it was pushed
// furthest: a diagonal push or a spring back is no step sideways.
constexpr int kStickPushed = 16384;
constexpr int kStickCentred = 8192;

int ButtonKey(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return VK_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return VK_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return VK_RIGHT;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return VK_DOWN;
    case SDL_CONTROLLER_BUTTON_A:
      return VK_RETURN;
    case SDL_CONTROLLER_BUTTON_B:
      return VK_BACK;
    case SDL_CONTROLLER_BUTTON_START:
      return VK_SPACE;
    default:
      return 0;
  }
}

bool IsEnter(SDL_Keycode key) {
  return key == SDLK_RETURN || key == SDLK_KP_ENTER;
}

bool IsWalkKey(int key) {
  return key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
}

// Keyboard keys are their own sources (SDL's key codes are positive); a pad's
// buttons and stick count below zero, apart for each pad.
constexpr int kStickPart = SDL_CONTROLLER_BUTTON_MAX;

int PadSource(SDL_JoystickID pad, int part) {
  return -1 - (static_cast<int>(pad) & 0xFFFFF) * (kStickPart + 1) - part;
}

}  // namespace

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

Gamepads::Gamepads() {
  // A means the south button on every pad, whatever its label says.
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
  ready_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  wakeType_ = SDL_RegisterEvents(1);
  if (ready_ && wakeType_ != static_cast<Uint32>(-1))
    watch_ = std::make_unique<DeviceWatch>(wakeType_);
  Follow();
}

Gamepads::~Gamepads() {
  watch_.reset();
  pads_.clear();
  SDL_ResetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS);
  if (ready_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Left to itself, SDL's event wait wakes every few seconds to look for new
// pads, and polls all the time once one is there. It need do neither while
// no pad is open: the device watch says when to look.
void Gamepads::Follow() {
  const bool watched = watch_ && watch_->Watching();
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, watched && pads_.empty() ? "0" : "1");
}

void Gamepads::Open(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) return;
  SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  // SDL counts opens of one pad; a second arrival only adds a count.
  auto [pad, added] = pads_.try_emplace(id);
  if (added)
    pad->second.controller.reset(controller);
  else
    SDL_GameControllerClose(controller);
}

Input Gamepads::StickMoved(Pad& pad, const SDL_ControllerAxisEvent& motion) {
  if (motion.axis == SDL_CONTROLLER_AXIS_LEFTX)
    pad.x = motion.value;
  else if (motion.axis == SDL_CONTROLLER_AXIS_LEFTY)
    pad.y = motion.value;
  else
    return {};
  const int source = PadSource(motion.which, kStickPart);
  const int ax = std::abs(pad.x), ay = std::abs(pad.y), reach = std::max(ax, ay);
  if (reach < kStickCentred) {
    Input released{.key = pad.held, .source = source};
    pad.held = pad.furthest = 0;
    return released;
  }
  if (reach >= kStickPushed && reach > pad.furthest) {
    pad.furthest = reach;
    const int was = pad.held;
    pad.held = ax >= ay ? (pad.x < 0 ? VK_LEFT : VK_RIGHT) : (pad.y < 0 ? VK_UP : VK_DOWN);
    if (pad.held != was) return Input{.held = pad.held, .source = source};
  }
  return {};
}

Input Gamepads::InputFor(const SDL_Event& event) {
  if (event.type == wakeType_ && watch_) {
    SDL_JoystickUpdate();  // finds what came or went: their events follow
    return {};
  }
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      Open(event.cdevice.which);
      Follow();
      return {};
    case SDL_CONTROLLERDEVICEREMOVED:
      pads_.erase(event.cdevice.which);
      Follow();
      return {};
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      if (!pads_.count(event.cbutton.which)) return {};
      const int key = ButtonKey(event.cbutton.button);
      const int source = PadSource(event.cbutton.which, event.cbutton.button);
      if (event.type == SDL_CONTROLLERBUTTONUP) return Input{.key = key, .source = source};
      return Input{.held = IsWalkKey(key) ? key : 0, .source = source};
    }
    case SDL_CONTROLLERAXISMOTION: {
      auto pad = pads_.find(event.caxis.which);
      return pad == pads_.end() ? Input{} : StickMoved(pad->second, event.caxis);
    }
    default:
      return {};
  }
}

Input InputMap::Translate(const SDL_Event& event) {
  if (event.type == SDL_KEYDOWN) {
    const SDL_Keysym& key = event.key.keysym;
    bool altEnter = IsEnter(key.sym) && (key.mod & KMOD_ALT);
    if (altEnter) swallowed_.insert(key.sym);
    // Held down, a key repeats its press; the toggle goes once, the walk
    // keeps its own pace.
    if (event.key.repeat) return {};
    const int walk = VirtualKey(key.sym);
    return Input{.held = IsWalkKey(walk) ? walk : 0,
                 .source = static_cast<int>(key.sym),
                 .toggleFullscreen = altEnter || key.sym == SDLK_F11};
  }
  if (event.type == SDL_KEYUP) {
    // The Enter of Alt+Enter never reaches the game, whichever key is let go first.
    if (swallowed_.erase(event.key.keysym.sym)) return Input{};
    return Input{.key = VirtualKey(event.key.keysym.sym),
                 .source = static_cast<int>(event.key.keysym.sym)};
  }
  return pads_.InputFor(event);
}

}  // namespace morvask
