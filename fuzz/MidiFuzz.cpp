// MIDI files of any bytes: read or refused with std::runtime_error; a song
// that is read keeps its events in time order, all within its length.
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "platform/MidiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvask;
  MidiSong song;
  try {
    song = ParseMidi(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const std::runtime_error&) {
    return 0;
  }
  int64_t last = 0;
  for (const MidiEvent& e : song.events) {
    if (e.micros < last || e.micros > song.lengthMicros) std::abort();
    last = e.micros;
  }
  return 0;
}
