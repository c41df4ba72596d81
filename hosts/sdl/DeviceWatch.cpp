#include "hosts/sdl/DeviceWatch.h"

#include "hosts/sdl/Inotify.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace morvask {
namespace {

// Devices appear and go; udev changes their permissions after they appear,
// which is when SDL can first open them.
constexpr uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM | IN_ONLYDIR;
constexpr uint32_t kParentEvents = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;

struct UdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
};

}  // namespace

struct DeviceWatch::Udev {
  std::unique_ptr<udev, UdevDeleter> context{udev_new()};
  std::unique_ptr<udev_monitor, UdevDeleter> monitor;

  // Listens to udev's own announcements: they come after udev has readied a
  // device, at the moment SDL's listener gets them too.
  bool Listen() {
    if (!context) return false;
    monitor.reset(udev_monitor_new_from_netlink(context.get(), "udev"));
    return monitor &&
           udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "input", nullptr) >= 0 &&
           udev_monitor_enable_receiving(monitor.get()) >= 0;
  }
  int Fd() const { return udev_monitor_get_fd(monitor.get()); }
  void Drain() {
    while (std::unique_ptr<udev_device, UdevDeleter> device{
        udev_monitor_receive_device(monitor.get())}) {
    }
  }
};

DeviceWatch::DeviceWatch(Uint32 wakeType, const std::string& folder, bool udev)
    : wakeType_(wakeType),
      folder_(folder),
      inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      stop_(eventfd(0, EFD_CLOEXEC)) {
  bool folderWatched = inotify_ && WatchFolder();
  if (udev) {
    udev_ = std::make_unique<Udev>();
    if (!udev_->Listen()) udev_.reset();
  }
  if (stop_ && (folderWatched || udev_)) thread_ = std::thread(&DeviceWatch::Run, this);
}

DeviceWatch::~DeviceWatch() {
  if (!thread_.joinable()) return;
  SignalStop(stop_.Get());
  thread_.join();
}

// The folder itself, or its parent until the folder appears.
bool DeviceWatch::WatchFolder() {
  folderWatch_ = inotify_add_watch(inotify_.Get(), folder_.c_str(), kFolderEvents);
  if (folderWatch_ >= 0) return true;
  const std::string parent = std::filesystem::path(folder_).parent_path().string();
  return inotify_add_watch(inotify_.Get(), parent.empty() ? "." : parent.c_str(), kParentEvents) >=
         0;
}

// Reads what inotify has; true when the devices may have changed.
bool DeviceWatch::FolderNews() {
  bool news = false;
  ForEachInotifyEvent(inotify_.Get(), [&](const inotify_event& event) {
    if (event.wd == folderWatch_) {
      news = true;
      if (event.mask & IN_IGNORED) WatchFolder();  // the folder went away
    } else if (folderWatch_ < 0 && (event.mask & IN_ISDIR)) {
      // Something appeared beside where the folder belongs: is it here now?
      if (WatchFolder() && folderWatch_ >= 0) news = true;
    }
  });
  return news;
}

void DeviceWatch::Wake() const {
  SDL_Event event{};
  event.type = wakeType_;
  SDL_PushEvent(&event);
}

void DeviceWatch::Run() {
  std::array<pollfd, 3> fds{{{stop_.Get(), POLLIN, 0},
                             {inotify_.Get(), POLLIN, 0},
                             {udev_ ? udev_->Fd() : -1, POLLIN, 0}}};
  for (;;) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents) return;
    bool news = false;
    if (fds[1].revents) news = FolderNews();
    if (fds[2].revents) {
      udev_->Drain();
      news = true;
    }
    if (news) Wake();
  }
}

}  // namespace morvask
