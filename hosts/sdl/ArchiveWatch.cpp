#include "hosts/sdl/ArchiveWatch.h"

#include "hosts/sdl/Inotify.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string_view>

namespace morvask {
namespace {

// A file written in place ends with a close; one written aside and renamed
// over (lla pack) arrives by a move. The folder itself may be replaced
// (lla build), removed or renamed.
constexpr uint32_t kEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;
// A build writes several files one after another: one reload after them.
constexpr int kQuietMs = 150;
// While the folder is gone, how often to look for it again.
constexpr int kLookAgainMs = 250;

// Half-written files of our tools, and hidden ones, are no news.
bool Interesting(std::string_view name) {
  return !name.empty() && name[0] != '.' && !name.ends_with(".part");
}

}  // namespace

ArchiveWatch::ArchiveWatch(Uint32 wakeType, const std::string& folder, Say say)
    : wakeType_(wakeType),
      folder_(folder),
      say_(std::move(say)),
      inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      stop_(eventfd(0, EFD_CLOEXEC)) {
  if (!say_) say_ = [](const std::string& line) { std::cerr << "morvask: " << line << std::endl; };
  if (!inotify_ || !stop_ || !WatchFolder()) {
    why_ = folder + ": " + std::strerror(errno);
    return;
  }
  thread_ = std::thread(&ArchiveWatch::Run, this);
}

ArchiveWatch::~ArchiveWatch() {
  if (!thread_.joinable()) return;
  SignalStop(stop_.Get());
  thread_.join();
}

// Watches the folder that now stands at the path; false when there is none.
bool ArchiveWatch::WatchFolder() {
  struct stat st {};
  const int wd = inotify_add_watch(inotify_.Get(), folder_.c_str(), kEvents);
  if (wd < 0 || ::stat(folder_.c_str(), &st) != 0) return false;
  if (watch_ >= 0 && watch_ != wd) inotify_rm_watch(inotify_.Get(), watch_);
  watch_ = wd;
  device_ = st.st_dev;
  inode_ = st.st_ino;
  return true;
}

// Reads what inotify has; true when a file that matters changed, or the
// folder was replaced.
bool ArchiveWatch::News() {
  bool news = false, moved = false, gone = false;
  ForEachInotifyEvent(inotify_.Get(), [&](const inotify_event& event) {
    if (event.wd != watch_) return;  // a folder watched before
    if (event.mask & IN_MOVE_SELF) moved = true;
    if (event.mask & (IN_DELETE_SELF | IN_IGNORED)) gone = true;
    if (event.len > 0 && !(event.mask & IN_ISDIR) && Interesting(event.name)) news = true;
  });
  if (gone) {
    watch_ = -1;
    if (WatchFolder()) return true;  // already back
    say_("--watch: the data folder " + folder_ + " is gone; it is watched again when it is back");
    return false;
  }
  // Renamed away, the folder is followed; another in its place is taken up.
  struct stat st {};
  if (moved && ::stat(folder_.c_str(), &st) == 0 && (st.st_dev != device_ || st.st_ino != inode_))
    return WatchFolder() || news;
  return news;
}

void ArchiveWatch::Run() {
  std::array<pollfd, 2> fds{{{stop_.Get(), POLLIN, 0}, {inotify_.Get(), POLLIN, 0}}};
  bool pending = false;
  for (;;) {
    // Asleep for good until something happens; after news, only until
    // quiet; while the folder is gone, looking for it now and then.
    const int timeout = pending ? kQuietMs : watch_ < 0 ? kLookAgainMs : -1;
    const int ready = poll(fds.data(), fds.size(), timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents) return;
    if (ready == 0 && watch_ < 0) {
      if (WatchFolder()) {
        say_("--watch: the data folder " + folder_ + " is back");
        pending = true;
      }
      continue;
    }
    if (ready == 0) {
      pending = false;
      SDL_Event event{};
      event.type = wakeType_;
      SDL_PushEvent(&event);
      continue;
    }
    if (fds[1].revents && News()) pending = true;
  }
}

}  // namespace morvask
