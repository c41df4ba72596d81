#pragma once
// SDL looks for newly plugged pads only while it pumps events, and with no
// pad open its event wait sleeps on the display alone. This watch wakes the
// event loop when input devices come, go or become readable, and never
// otherwise, so an idle game sleeps yet a pad is noticed as it arrives.
#include <SDL.h>

#include <string>
#include <thread>

#include "platform/UniqueFd.h"

namespace morvask {

class DeviceWatch {
 public:
  // Pushes an event of WAKE_TYPE on each change in FOLDER (watched from its
  // parent until it exists) and, with UDEV, on each input device udev
  // announces: SDL hears of a device from udev when udev runs, from the
  // folder when it does not.
  DeviceWatch(Uint32 wakeType, const std::string& folder = "/dev/input", bool udev = true);
  ~DeviceWatch();
  DeviceWatch(const DeviceWatch&) = delete;
  DeviceWatch& operator=(const DeviceWatch&) = delete;

  // False when neither source could be watched (then nothing ever wakes).
  bool Watching() const { return thread_.joinable(); }

 private:
  struct Udev;
  void Run();
  bool WatchFolder();
  bool FolderNews();
  void Wake() const;

  const Uint32 wakeType_;
  const std::string folder_;
  UniqueFd inotify_;
  int folderWatch_ = -1;
  UniqueFd stop_;  // an eventfd: written once to end the thread
  std::unique_ptr<Udev> udev_;
  std::thread thread_;
};

}  // namespace morvask
