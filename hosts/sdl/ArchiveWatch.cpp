#include "hosts/sdl/ArchiveWatch.h"

#include "hosts/sdl/Inotify.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace morvask {
namespace {

// A file written in place ends with a close; one written aside and renamed
// over (lla pack, lla build) arrives by a move.
constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR;
// A build writes several files one after another: one reload after them.
constexpr int kQuietMs = 150;

// Half-written files of our tools, and hidden ones, are no news.
bool Interesting(std::string_view name) {
  return !name.empty() && name[0] != '.' && !name.ends_with(".part");
}

}  // namespace

ArchiveWatch::ArchiveWatch(Uint32 wakeType, const std::string& folder)
    : wakeType_(wakeType),
      inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      stop_(eventfd(0, EFD_CLOEXEC)) {
  if (!inotify_ || !stop_ || inotify_add_watch(inotify_.Get(), folder.c_str(), kEvents) < 0) {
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

// Reads what inotify has; true when a file that matters changed.
bool ArchiveWatch::News() {
  bool news = false;
  ForEachInotifyEvent(inotify_.Get(), [&](const inotify_event& event) {
    if (event.len > 0 && !(event.mask & IN_ISDIR) && Interesting(event.name)) news = true;
  });
  return news;
}

void ArchiveWatch::Run() {
  std::array<pollfd, 2> fds{{{stop_.Get(), POLLIN, 0}, {inotify_.Get(), POLLIN, 0}}};
  bool pending = false;
  for (;;) {
    // Asleep for good until something happens; after news, only until quiet.
    const int ready = poll(fds.data(), fds.size(), pending ? kQuietMs : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents) return;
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
