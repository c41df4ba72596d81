// --watch's folder: replaced by a build, removed and made again, renamed.
#include "hosts/sdl/ArchiveWatch.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "tests/TestUtil.h"

namespace morvask {
namespace {

namespace fs = std::filesystem;

// Wake-ups of TYPE within MS milliseconds.
int WakeUps(Uint32 type, int ms) {
  int count = 0;
  const Uint32 until = SDL_GetTicks() + static_cast<Uint32>(ms);
  SDL_Event event;
  while (!SDL_TICKS_PASSED(SDL_GetTicks(), until))
    if (SDL_WaitEventTimeout(&event, 50) && event.type == type) ++count;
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

class ArchiveWatchTest : public ::testing::Test {
 protected:
  std::vector<std::string> Said() {
    std::lock_guard lock(mutex_);
    return said_;
  }
  ArchiveWatch::Say Sink() {
    return [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      said_.push_back(line);
    };
  }
  void Write(const fs::path& folder, const char* name) {
    fs::create_directories(folder);
    FILE* f = fopen((folder / name).c_str(), "w");
    fputs("x", f);
    fclose(f);
  }

  test::TempDir dir_;
  const fs::path data_ = dir_.Path() / "Morvask";
  const Uint32 type_ = SDL_RegisterEvents(1);
  std::mutex mutex_;
  std::vector<std::string> said_;
};

// Each way the folder changes, then a file written in the folder at the
// path: one reload each, and the author hears of a folder gone and back.
TEST_F(ArchiveWatchTest, FollowsTheFolderAtItsPath) {
  Write(data_, "Morvask.dat");
  ArchiveWatch watch(type_, data_.string(), Sink());
  ASSERT_TRUE(watch.Watching());
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"another folder renamed into its place",
       [&] {
         Write(dir_.Path() / ".new", "Morvask.dat");
         ASSERT_EQ(renameat2(AT_FDCWD, (dir_.Path() / ".new").c_str(), AT_FDCWD, data_.c_str(),
                             RENAME_EXCHANGE),
                   0);
         fs::remove_all(dir_.Path() / ".new");
       }},
      {"removed and made again",
       [&] {
         fs::remove_all(data_);
         EXPECT_EQ(WakeUps(type_, 600), 0) << "nothing to reload while it is gone";
         Write(data_, "Morvask.dat");
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_TRUE(Woken(type_));
    EXPECT_EQ(WakeUps(type_, 500), 0) << "one reload for one change";
    Write(data_, "Morvask.dat");
    EXPECT_TRUE(Woken(type_)) << "the folder at the path is watched";
  }
  const std::string folder = data_.string();
  EXPECT_EQ(Said(), (std::vector<std::string>{"--watch: the data folder " + folder +
                                                  " is gone; it is watched again when it is back",
                                              "--watch: the data folder " + folder + " is back"}));
  // Renamed away with nothing in its place: followed.
  fs::rename(data_, dir_.Path() / "Renamed");
  Write(dir_.Path() / "Renamed", "Morvask.dat");
  EXPECT_TRUE(Woken(type_));
}

}  // namespace
}  // namespace morvask
