#pragma once
// Small sound files made by the tests themselves.
#include <cstdint>
#include <string>
#include <vector>

namespace morvask::test {

// A WAV of a quiet tone, ms long, written to path.
void WriteWav(const std::string& path, int ms, int rate = 44100, int channels = 1);
// The same tone as OGG/Vorbis.
void WriteOgg(const std::string& path, int ms);

// A standard MIDI file built event by event.
class MidiWriter {
 public:
  explicit MidiWriter(int ticksPerQuarter = 480) : division_(ticksPerQuarter) {}
  // Events on the one track, each after delta ticks.
  MidiWriter& Tempo(uint32_t delta, uint32_t microsPerQuarter);
  MidiWriter& Program(uint32_t delta, int channel, int program);
  MidiWriter& NoteOn(uint32_t delta, int channel, int key, int velocity = 100);
  MidiWriter& NoteOff(uint32_t delta, int channel, int key);
  MidiWriter& Raw(uint32_t delta, const std::string& bytes);  // status and data as they stand
  // The file: one track ended delta ticks after the last event.
  std::string Bytes(uint32_t endDelta = 0) const;

 private:
  MidiWriter& Event(uint32_t delta, const std::string& bytes);
  int division_;
  std::string track_;
};

// The big-endian and variable-length numbers of the format.
std::string Vlq(uint32_t v);

}  // namespace morvask::test
