#pragma once
// `--watch`: wakes the event loop when the adventure's files change, so an
// author sees a rebuilt archive at once. An inotify watch on the data
// folder: the thread sleeps in poll while nothing changes. A folder put in
// the old one's place (as `lla build` does) is watched from then; a folder
// that goes is said to have gone and watched again when it comes back.
#include <SDL.h>

#include <functional>
#include <string>
#include <thread>

#include "platform/UniqueFd.h"

namespace morvask {

class ArchiveWatch {
 public:
  using Say = std::function<void(const std::string&)>;
  // Pushes an event of wakeType once the files of folder (Morvask.dat, the
  // sound files) have changed and a short quiet has followed. What the
  // author should hear (the folder gone, back) goes to say, from the
  // watch's thread; by default to stderr.
  ArchiveWatch(Uint32 wakeType, const std::string& folder, Say say = {});
  ~ArchiveWatch();
  ArchiveWatch(const ArchiveWatch&) = delete;
  ArchiveWatch& operator=(const ArchiveWatch&) = delete;

  // False when the folder cannot be watched; why says so.
  bool Watching() const { return thread_.joinable(); }
  const std::string& Why() const { return why_; }

 private:
  void Run();
  bool News();
  bool WatchFolder();

  const Uint32 wakeType_;
  const std::string folder_;
  Say say_;
  UniqueFd inotify_;
  UniqueFd stop_;                              // an eventfd: written once to end the thread
  int watch_ = -1;                             // the folder's watch; -1 while it is gone
  unsigned long long device_ = 0, inode_ = 0;  // of the folder watched
  std::string why_;
  std::thread thread_;
};

}  // namespace morvask
