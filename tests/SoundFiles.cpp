/*
 * Makes the sound and MIDI files that the tests feed to the loaders. Audio files hold a quiet 440
 * Hz tone written through libsndfile, the same on every channel. MIDI songs are built in memory:
 * each MidiWriter call appends a delta time and an event to one track and returns the writer for
 * chaining, and Bytes wraps that track in its chunks.
 */
#include "tests/SoundFiles.h"

#include <sndfile.h>

#include <cmath>
#include <stdexcept>

namespace morvask::test {

namespace {

void WriteTone(const std::string& path, int ms, int rate, int channels, int format) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) throw std::runtime_error("cannot write " + path);
  // Multiplies before dividing, in 64 bits, so short tones keep their frames: 250 ms at 44100
  // gives 11025.
  const sf_count_t frames = static_cast<sf_count_t>(rate) * ms / 1000;
  std::vector<float> samples(static_cast<size_t>(frames) * channels);
  for (sf_count_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples[i * channels + c] = 0.25f * std::sin(2 * M_PI * 440.0 * i / rate);
  sf_writef_float(f, samples.data(), frames);
  sf_close(f);
}

}  // namespace

void WriteWav(const std::string& path, int ms, int rate, int channels) {
  WriteTone(path, ms, rate, channels, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

void WriteOgg(const std::string& path, int ms) {
  WriteTone(path, ms, 44100, 1, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
}

std::string Vlq(uint32_t v) {
  // The last byte goes in first with its top bit clear, then higher groups are put before it with
  // the bit set. 480 becomes 0x83 0x60, and 0 still gives one byte.
  std::string out(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  return out;
}

namespace {

// Most significant byte first, as MIDI files want: Big(480, 2) is 0x01 0xE0.
std::string Big(uint32_t v, int n) {
  std::string out;
  for (int i = n - 1; i >= 0; --i) out += static_cast<char>(v >> (8 * i) & 0xFF);
  return out;
}

}  // namespace

MidiWriter& MidiWriter::Event(uint32_t delta, const std::string& bytes) {
  track_ += Vlq(delta) + bytes;
  return *this;
}

MidiWriter& MidiWriter::Tempo(uint32_t delta, uint32_t microsPerQuarter) {
  return Event(delta, std::string("\xFF\x51\x03", 3) + Big(microsPerQuarter, 3));
}

MidiWriter& MidiWriter::Program(uint32_t delta, int channel, int program) {
  return Event(delta, {static_cast<char>(0xC0 | channel), static_cast<char>(program)});
}

MidiWriter& MidiWriter::NoteOn(uint32_t delta, int channel, int key, int velocity) {
  return Event(delta, {static_cast<char>(0x90 | channel), static_cast<char>(key),
                       static_cast<char>(velocity)});
}

MidiWriter& MidiWriter::NoteOff(uint32_t delta, int channel, int key) {
  return Event(delta, {static_cast<char>(0x80 | channel), static_cast<char>(key), 0});
}

MidiWriter& MidiWriter::Raw(uint32_t delta, const std::string& bytes) {
  return Event(delta, bytes);
}

std::string MidiWriter::Bytes(uint32_t endDelta) const {
  // The explicit length keeps the final zero byte, which a plain literal would lose. The end event
  // goes into a copy, so the writer can be extended and Bytes called again.
  const std::string track = track_ + Vlq(endDelta) + std::string("\xFF\x2F\x00", 3);
  return "MThd" + Big(6, 4) + Big(0, 2) + Big(1, 2) + Big(division_, 2) + "MTrk" +
         Big(static_cast<uint32_t>(track.size()), 4) + track;
}

}  // namespace morvask::test
