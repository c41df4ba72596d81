// The watch that wakes the event loop for plugged-in pads: a folder standing
// in for the devices' one, so changes can be made without hardware.
#include "hosts/sdl/DeviceWatch.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/TestUtil.h"

namespace morvask {
namespace {

namespace fs = std::filesystem;

// Wake-ups of TYPE within MS milliseconds.
int WakeUps(Uint32 type, int ms) {
  int count = 0;
  const Uint32 until = SDL_GetTicks() + static_cast<Uint32>(ms);
  SDL_Event event;
  for (int left = ms; left > 0; left = static_cast<int>(until - SDL_GetTicks())) {
    if (SDL_WaitEventTimeout(&event, left) && event.type == type) ++count;
    if (SDL_TICKS_PASSED(SDL_GetTicks(), until)) break;
  }
  return count;
}

// Waits for one wake-up, for as long as a loaded machine may need.
bool Woken(Uint32 type) {
  const Uint32 until = SDL_GetTicks() + 10000;
  SDL_Event event;
  while (!SDL_TICKS_PASSED(SDL_GetTicks(), until))
    if (SDL_WaitEventTimeout(&event, 100) && event.type == type) return true;
  return false;
}

TEST(DeviceWatch, WakesForEachChangeOfTheDevicesAndNeverWhenNothingChanges) {
  test::TempDir dir;
  const Uint32 type = SDL_RegisterEvents(1);
  DeviceWatch watch(type, dir.Path().string(), false);
  ASSERT_TRUE(watch.Watching());
  EXPECT_EQ(WakeUps(type, 1500), 0) << "idle";
  const std::string device = dir.File("event7");
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"a device appears", [&] { dir.Write("event7", ""); }},
      {"it becomes readable", [&] { chmod(device.c_str(), 0640); }},
      {"it is renamed into place", [&] { fs::rename(dir.Write(".new", ""), dir.File("js0")); }},
      {"it goes away", [&] { fs::remove(device); }},
  };
  for (const auto& c : changes) {
    c.change();
    EXPECT_TRUE(Woken(type)) << c.what;
    WakeUps(type, 100);  // one change may come as several events
  }
  EXPECT_EQ(WakeUps(type, 1000), 0) << "idle again";
}

TEST(DeviceWatch, AFolderThatAppearsLaterIsWatchedFromThen) {
  test::TempDir dir;
  const Uint32 type = SDL_RegisterEvents(1);
  const fs::path input = dir.Path() / "input";
  DeviceWatch watch(type, input.string(), false);
  ASSERT_TRUE(watch.Watching());
  dir.Write("unrelated", "");
  EXPECT_EQ(WakeUps(type, 500), 0) << "a file beside the folder";
  fs::create_directory(input);
  EXPECT_TRUE(Woken(type)) << "the folder appears";
  std::ofstream(input / "event0").put('\n');
  EXPECT_TRUE(Woken(type)) << "a device in it";
}

TEST(DeviceWatch, EndsAtOnceWhenNothingCanBeWatched) {
  const Uint32 type = SDL_RegisterEvents(1);
  DeviceWatch watch(type, "/proc/self/no/such/folder", false);
  EXPECT_FALSE(watch.Watching());
}

}  // namespace
}  // namespace morvask
