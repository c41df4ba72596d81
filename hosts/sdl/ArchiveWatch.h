#pragma once
// `--watch`: wakes the event loop when the adventure's files change, so an
// author sees a rebuilt archive at once. An inotify watch on the data
// folder: the thread sleeps in poll while nothing changes.
#include <SDL.h>

#include <string>
#include <thread>

#include "platform/UniqueFd.h"

namespace morvask {

class ArchiveWatch {
 public:
  // Pushes an event of wakeType once the files of folder (Morvask.dat, the
  // sound files) have changed and a short quiet has followed.
  ArchiveWatch(Uint32 wakeType, const std::string& folder);
  ~ArchiveWatch();
  ArchiveWatch(const ArchiveWatch&) = delete;
  ArchiveWatch& operator=(const ArchiveWatch&) = delete;

  // False when the folder cannot be watched; why says so.
  bool Watching() const { return thread_.joinable(); }
  const std::string& Why() const { return why_; }

 private:
  void Run();
  bool News();

  const Uint32 wakeType_;
  UniqueFd inotify_;
  UniqueFd stop_;  // an eventfd: written once to end the thread
  std::string why_;
  std::thread thread_;
};

}  // namespace morvask
