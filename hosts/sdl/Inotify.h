#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace morvask {

// Hands each event waiting on the non-blocking inotify FD to VISIT, until
// none is left.
template <typename Visit>
void ForEachInotifyEvent(int fd, Visit&& visit) {
  alignas(inotify_event) std::array<char, 4096> buffer;
  ssize_t got;
  while ((got = read(fd, buffer.data(), buffer.size())) > 0) {
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      visit(*event);
    }
  }
}

// Wakes a watch thread that polls eventfd FD, so that it ends.
inline void SignalStop(int fd) {
  const uint64_t one = 1;
  while (write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

}  // namespace morvask
