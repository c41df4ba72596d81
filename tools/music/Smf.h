#pragma once
// Standard MIDI files and the timed events a synthesizer is given, from a
// note list's song.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/music/NoteList.h"

namespace morvask {

struct TimedEvent {
  int64_t tick = 0;
  uint8_t status = 0, data1 = 0, data2 = 0;  // a channel message
};

// Every channel message of the song in time order: the parts' settings at
// tick 0, then the notes; at one tick, note-offs come before note-ons.
std::vector<TimedEvent> SongEvents(const Song& song);

// A format 1 file: a tempo track, then one track a part. Every track ends at
// the song's last bar line, so a player that loops at the end keeps time.
std::string WriteSmf(const Song& song);

}  // namespace morvask
