#pragma once
// Standard MIDI files (formats 0, 1 and 2) read into one time-ordered list of
// the events a synthesizer plays, with times in microseconds from the start
// (tempo changes applied). The song ends with its last event, end-of-track
// marks included, so a loop starts over where the music ends.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvask {

struct MidiEvent {
  int64_t micros = 0;
  uint8_t status = 0;  // a channel message's status byte, or 0xF0 for system exclusive
  uint8_t data1 = 0, data2 = 0;
  std::string sysex;  // the message between 0xF0 and 0xF7
};

struct MidiSong {
  std::vector<MidiEvent> events;
  int64_t lengthMicros = 0;
};

// True when the bytes start like a MIDI file.
bool LooksLikeMidi(std::string_view bytes);
// Raises std::runtime_error for a file that is not a MIDI file or is damaged
// inside an event. A track cut short ends where its bytes end.
MidiSong ParseMidi(std::string_view bytes);

}  // namespace morvask
