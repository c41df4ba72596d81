// On Windows SDL hears of pads plugged in through its own window's messages,
// which wake its event wait: there is nothing to watch, and Watching() says so.
#include "hosts/sdl/DeviceWatch.h"

namespace morvask {

struct DeviceWatch::Udev {};

DeviceWatch::DeviceWatch(Uint32 wakeType, const std::string& folder, bool)
    : wakeType_(wakeType), folder_(folder) {}
DeviceWatch::~DeviceWatch() = default;

}  // namespace morvask
