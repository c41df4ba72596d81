#pragma once
// What the player's keyboard and gamepads mean to the window: the virtual
// key a release gives the game, or a fullscreen toggle the host keeps.
#include <SDL.h>

#include <map>
#include <memory>
#include <set>

#include "hosts/sdl/DeviceWatch.h"

namespace morvask {

struct Input {
  int key = 0;                    // a virtual key for FormKeyUp, 0 for none
  int held = 0;                   // a walk key that went down, for hold to walk
  int source = 0;                 // the key, button or stick of key or held
  bool toggleFullscreen = false;  // F11 or Alt+Enter
};

// Game controllers as the keyboard: the D-pad and left stick walk, A (south)
// is Enter, B (east) Backspace, Start Space. Like keys, each counts once, when
// let go; the stick when it comes back to the centre, for the way it was
// pushed furthest. Pads plugged in at any time are opened as they arrive:
// a watch on the devices wakes the event loop, which is when SDL looks.
class Gamepads {
 public:
  Gamepads();
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // What an event amounts to; opens and closes pads. Also takes the device
  // watch's wake-ups. A D-pad button or the stick pushed a new way is held.
  Input InputFor(const SDL_Event& event);
  int Count() const { return static_cast<int>(pads_.size()); }

 private:
  struct Closer {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
  };
  struct Pad {
    std::unique_ptr<SDL_GameController, Closer> controller;
    int x = 0, y = 0;  // the left stick
    int held = 0;      // the way it was pushed furthest, as a key; 0 in the centre
    int furthest = 0;
  };
  void Open(int deviceIndex);
  void Follow();
  Input StickMoved(Pad& pad, const SDL_ControllerAxisEvent& motion);

  bool ready_;
  Uint32 wakeType_ = 0;
  std::unique_ptr<DeviceWatch> watch_;
  std::map<SDL_JoystickID, Pad> pads_;
};

// Keyboard and pads together; events it does not know are no input.
class InputMap {
 public:
  Input Translate(const SDL_Event& event);
  Gamepads& Pads() { return pads_; }

 private:
  Gamepads pads_;
  std::set<SDL_Keycode> swallowed_;  // Enter keys that were part of Alt+Enter
};

// SDL keys to the virtual key codes the game reads; 0 for keys it ignores.
int VirtualKey(SDL_Keycode key);

}  // namespace morvask
