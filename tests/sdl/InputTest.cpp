// The window's input: pads through SDL's virtual joystick (no hardware), the
// keyboard through made-up key events, both down to the keys the game reads.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "hosts/sdl/Input.h"
#include "tests/GameFixture.h"

namespace morvask {
namespace {

// SDL's pads without a display: events and controllers only.
class SdlPads : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
  void TearDown() override { SDL_Quit(); }
};
// Runs at static initialization, so the environment is registered before the tests start; gtest
// takes ownership of the object and deletes it.
const auto* const kSdl = ::testing::AddGlobalTestEnvironment(new SdlPads);

// A pad with every standard button and axis, plugged in while it lives.
class VirtualPad {
 public:
  // Buttons and axes are addressed by their SDL_GameController numbers, so the counts are the _MAX
  // values. A failed attach gives index -1, for which opening returns null; Ok() reports that, and
  // tests check it before touching the pad.
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Virtual pad";
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    joystick_ = SDL_JoystickOpen(index_);
  }
  // The joystick is closed before its device is detached. Detaching leaves a removal event in
  // SDL's queue for the next Keys() call to read.
  ~VirtualPad() {
    SDL_JoystickClose(joystick_);
    SDL_JoystickDetachVirtual(index_);
  }
  bool Ok() const { return joystick_ != nullptr; }
  void Button(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
    SDL_JoystickUpdate();  // each change its own event, as a hand makes them
  }
  void Press(SDL_GameControllerButton button) {
    Button(button, true);
    Button(button, false);
  }
  // x and y must fit a Sint16, -32768 to 32767, with negative y meaning up. SDL sends a separate
  // event for each axis that changed, so one call can reach Translate as two events.
  void Stick(int x, int y) {
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
    SDL_JoystickUpdate();
  }

 private:
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

// Every key the events so far amount to.
std::vector<int> Keys(InputMap& input) {
  std::vector<int> keys;
  SDL_Event event;
  // Empties SDL's queue in order, so a second call sees only what happened since. Events for which
  // Translate gives key 0 are left out, even if they set held.
  while (SDL_PollEvent(&event))
    if (int key = input.Translate(event).key) keys.push_back(key);
  return keys;
}

using Keys_ = std::vector<int>;

TEST(Gamepad, ButtonsGiveTheirKeysWhenLetGo) {
  InputMap input;
  VirtualPad pad;
  ASSERT_TRUE(pad.Ok()) << SDL_GetError();
  // The pad's arrival is itself an event: translating it here lets the map count the pad and hear
  // its buttons.
  Keys(input);
  ASSERT_EQ(input.Pads().Count(), 1);
  const struct {
    SDL_GameControllerButton button;
    int key;
  } cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, VK_LEFT},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, VK_UP},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, VK_RIGHT},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, VK_DOWN},
      {SDL_CONTROLLER_BUTTON_A, VK_RETURN},
      {SDL_CONTROLLER_BUTTON_B, VK_BACK},
      {SDL_CONTROLLER_BUTTON_START, VK_SPACE},
      {SDL_CONTROLLER_BUTTON_X, 0},
      {SDL_CONTROLLER_BUTTON_BACK, 0},
  };
  for (const auto& c : cases) {
    pad.Button(c.button, true);
    EXPECT_EQ(Keys(input), Keys_{}) << "held button " << c.button;
    pad.Button(c.button, false);
    EXPECT_EQ(Keys(input), c.key ? Keys_{c.key} : Keys_{}) << "released button " << c.button;
  }
}

TEST(Gamepad, StickStepsOnceWhenItComesBackToTheCentre) {
  InputMap input;
  VirtualPad pad;
  ASSERT_TRUE(pad.Ok()) << SDL_GetError();
  Keys(input);
  // The rows share one InputMap and build on each other, so their order matters. A push is
  // remembered until the centre, where it gives one key: 12000 neither ends a push nor starts one,
  // while 4000 counts as centred. Up at 32767 outdoes the earlier 20000 to the right, giving
  // VK_UP; in the last rows right reaches 32767 but only equals down, so VK_DOWN stays.
  const struct {
    int x, y;
    Keys_ keys;
    const char* what;
  } moves[] = {
      {-32768, 0, {}, "pushed left"},
      {-30000, 3000, {}, "held left, wobbling"},
      {-12000, 0, {}, "eased off, not yet centred"},
      {-30000, 0, {}, "pushed again: no repeat"},
      {0, 0, {VK_LEFT}, "back in the centre"},
      {12000, 0, {}, "a nudge is no step"},
      {0, 0, {}, "back from a nudge"},
      {20000, 0, {}, "pushed right a little, on its way up"},
      {20000, -32767, {}, "up and a little right"},
      {20000, 0, {}, "springing back, one axis first"},
      {0, 0, {VK_UP}, "centre: the way it was pushed furthest"},
      {0, 32767, {}, "down"},
      {32767, 32767, {}, "round to down-right"},
      {32767, 0, {}, "round to right"},
      {4000, 4000, {VK_DOWN}, "near the centre"},
  };
  for (const auto& m : moves) {
    pad.Stick(m.x, m.y);
    EXPECT_EQ(Keys(input), m.keys) << m.what;
  }
}

TEST(Gamepad, APadPluggedInWhileRunningWorksAtOnceAndUnpluggedIsForgotten) {
  InputMap input;
  Keys(input);
  EXPECT_EQ(input.Pads().Count(), 0);
  {
    VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    Keys(input);  // the window's loop sees the pad arrive
    pad.Press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(Keys(input), Keys_{VK_SPACE});
    EXPECT_EQ(input.Pads().Count(), 1);
  }
  // The block's end detached the pad; reading its removal event brings the count back to 0.
  Keys(input);
  EXPECT_EQ(input.Pads().Count(), 0);
  VirtualPad again;
  Keys(input);
  again.Press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(Keys(input), Keys_{VK_RETURN});
}

// Builds the event by hand without queueing it; the tests hand it straight to Translate.
// Everything not set stays zero, the scancode included, so these tests tell keys apart by sym.
SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat;
  event.key.keysym.sym = sym;
  event.key.keysym.mod = mod;
  return event;
}

TEST(Keyboard, TheHostKeepsItsFullscreenChords) {
  InputMap input;
  // The steps run in order on one map, because a chord has to be remembered past its key down:
  // Alt+keypad Enter toggles, and that Enter's release gives 0 even with no modifier left. The
  // next plain Enter must give VK_RETURN again.
  const struct {
    SDL_Event event;
    int key;
    bool toggle;
    const char* what;
  } steps[] = {
      {Key(SDL_KEYDOWN, SDLK_RETURN), 0, false, "Enter down"},
      {Key(SDL_KEYUP, SDLK_RETURN), VK_RETURN, false, "Enter up reaches the game"},
      {Key(SDL_KEYDOWN, SDLK_F11), 0, true, "F11 toggles"},
      {Key(SDL_KEYDOWN, SDLK_F11, KMOD_NONE, true), 0, false, "F11 held: once"},
      {Key(SDL_KEYUP, SDLK_F11), 0, false, "F11 up is not for the game"},
      {Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), 0, true, "Alt+Enter toggles"},
      {Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, true), 0, false, "Alt+Enter held: once"},
      {Key(SDL_KEYUP, SDLK_RETURN, KMOD_LALT), 0, false, "its Enter never reaches the game"},
      {Key(SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_RALT), 0, true, "AltGr+keypad Enter toggles"},
      {Key(SDL_KEYUP, SDLK_KP_ENTER), 0, false, "Alt let go first: still not the game's"},
      {Key(SDL_KEYDOWN, SDLK_RETURN), 0, false, "Enter down again"},
      {Key(SDL_KEYUP, SDLK_RETURN), VK_RETURN, false, "a plain Enter is the game's again"},
      {Key(SDL_KEYUP, SDLK_SPACE), VK_SPACE, false, "Space"},
      {Key(SDL_KEYUP, SDLK_BACKSPACE), VK_BACK, false, "Backspace"},
      {Key(SDL_KEYUP, SDLK_ESCAPE), 0, false, "keys the game does not read"},
  };
  for (const auto& s : steps) {
    Input got = input.Translate(s.event);
    EXPECT_EQ(got.key, s.key) << s.what;
    EXPECT_EQ(got.toggleFullscreen, s.toggle) << s.what;
  }
}

// Hold to walk hears each walk key, button and stick as it goes down; its
// release comes from the same source.
TEST(Keyboard, WalkKeysAreHeldFromTheirFirstPress) {
  InputMap input;
  const Input right = input.Translate(Key(SDL_KEYDOWN, SDLK_RIGHT));
  EXPECT_EQ(right.held, VK_RIGHT);
  EXPECT_EQ(right.key, 0);
  EXPECT_EQ(input.Translate(Key(SDL_KEYDOWN, SDLK_RIGHT, KMOD_NONE, true)).held, 0)
      << "the keyboard's own repeat";
  EXPECT_EQ(input.Translate(Key(SDL_KEYDOWN, SDLK_RETURN)).held, 0) << "not a walk key";
  const Input up = input.Translate(Key(SDL_KEYUP, SDLK_RIGHT));
  EXPECT_EQ(up.key, VK_RIGHT);
  EXPECT_EQ(up.source, right.source);
}

TEST(Gamepad, TheDPadAndTheStickAreHeldTheWayTheyArePushed) {
  InputMap input;
  VirtualPad pad;
  ASSERT_TRUE(pad.Ok()) << SDL_GetError();
  std::vector<Input> got;
  // Like Keys(), but keeps the whole Input, including those with only held set. Each call clears
  // got, so a source needed later is copied out first.
  auto events = [&] {
    got.clear();
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (Input in = input.Translate(event); in.key || in.held) got.push_back(in);
    return got.size();
  };
  events();
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  ASSERT_EQ(events(), 1u);
  EXPECT_EQ(got[0].held, VK_UP);
  const int dpad = got[0].source;
  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(events(), 0u) << "A is no walk key";
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  ASSERT_EQ(events(), 1u);
  EXPECT_EQ(got[0].key, VK_UP);
  EXPECT_EQ(got[0].source, dpad);

  pad.Stick(0, -32767);
  ASSERT_EQ(events(), 1u);
  EXPECT_EQ(got[0].held, VK_UP);
  const int stick = got[0].source;
  // Both gave VK_UP, so the source is what tells the D-pad's hold from the stick's.
  EXPECT_NE(stick, dpad);
  pad.Stick(0, -30000);
  EXPECT_EQ(events(), 0u) << "still up";
  // Turning without passing the centre gives a new held from the same source. The centre then
  // gives only VK_LEFT, with no key for the earlier up.
  pad.Stick(-32768, 0);
  ASSERT_EQ(events(), 1u) << "pushed further left";
  EXPECT_EQ(got[0].held, VK_LEFT);
  EXPECT_EQ(got[0].source, stick);
  pad.Stick(0, 0);
  ASSERT_EQ(events(), 1u);
  EXPECT_EQ(got[0].key, VK_LEFT);
  EXPECT_EQ(got[0].source, stick);
}

std::string ReadFile(const std::string& path) {
  // Binary mode keeps the bytes as stored; a file that cannot be opened gives an empty string, not
  // an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A pad plays like the keyboard: the same adventure and seed as the
// scripted playthrough with keys, the same game.
class PadGame : public test::GameTest {};

TEST_F(PadGame, WalksAndFights) {
  test::Entries duel;
  for (const char* name : {"Enemy.txt", "Map1.txt", "Map1Def.txt"})
    duel.emplace_back(name, ReadFile(std::string(MORVASK_FIXTURES) + "/duel/" + name));
  TfmMain& form = Start(duel, 11);
  InputMap input;
  VirtualPad pad;
  ASSERT_TRUE(pad.Ok()) << SDL_GetError();
  // Presses wait in SDL's queue until this passes their keys on in order, so several can be made
  // before one call.
  auto play = [&] {
    for (int key : Keys(input)) form.FormKeyUp(key);
  };
  play();

  pad.Press(SDL_CONTROLLER_BUTTON_START);
  play();
  EXPECT_EQ(form.GameState, Walking);
  pad.Press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  play();
  EXPECT_EQ(form.GameState, Fighting) << "a slime on every step";
  pad.Press(SDL_CONTROLLER_BUTTON_A);
  pad.Press(SDL_CONTROLLER_BUTTON_A);
  play();
  EXPECT_EQ(form.GameState, Walking);
  EXPECT_EQ(form.Level, 2);
  // The step comes from the return to the centre; the push alone gives no key for FormKeyUp.
  pad.Stick(32767, 0);
  pad.Stick(0, 0);
  play();
  EXPECT_EQ(form.GameState, Fighting) << "the dragon's cell";
  pad.Press(SDL_CONTROLLER_BUTTON_B);
  play();
  // B arrives as VK_BACK, which here flees the fight: にげた means "ran away".
  EXPECT_EQ(Messages()[1], test::Sjis("にげた"));
}

}  // namespace
}  // namespace morvask
