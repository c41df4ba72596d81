// --watch follows the data folder with inotify, which Windows lacks.
#include "hosts/sdl/ArchiveWatch.h"

namespace morvask {

ArchiveWatch::ArchiveWatch(Uint32 wakeType, const std::string&, Say)
    : wakeType_(wakeType), why_("not available on Windows; the adventure is read once") {}
ArchiveWatch::~ArchiveWatch() = default;

}  // namespace morvask
