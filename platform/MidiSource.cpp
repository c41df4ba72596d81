#include "platform/MidiSource.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace morvask {
namespace {

int64_t FrameAt(int64_t micros, int rate) {
  return static_cast<int64_t>(static_cast<__int128>(micros) * rate / 1000000);
}

// Events that set a channel up rather than sound a note: replayed when
// jumping into the middle of a song, so it plays on with the right voices.
bool SetsUp(const MidiEvent& e) {
  const uint8_t kind = e.status & 0xF0;
  return e.status == 0xF0 || kind == 0xB0 || kind == 0xC0 || kind == 0xE0;
}

constexpr int kDrumChannel = 9, kDrumBank = 128;

// Every preset the song's channels may take: those they start with and each
// its program changes select, in the bank last chosen (the drum channel keeps
// its own; a bank's fine part is ignored, as the synthesizer does).
std::vector<SoundFont::Preset> PresetsOf(const std::vector<MidiEvent>& events) {
  std::vector<SoundFont::Preset> presets{{0, 0}, {kDrumBank, 0}};
  std::array<int, 16> bank{};
  auto add = [&](SoundFont::Preset p) {
    if (std::none_of(presets.begin(), presets.end(), [&](SoundFont::Preset q) {
          return q.bank == p.bank && q.program == p.program;
        }))
      presets.push_back(p);
  };
  for (const MidiEvent& e : events) {
    const int channel = e.status & 0x0F;
    if ((e.status & 0xF0) == 0xB0 && e.data1 == 0) bank[channel] = e.data2;
    if ((e.status & 0xF0) == 0xC0)
      add({channel == kDrumChannel ? kDrumBank : bank[channel], e.data1});
  }
  return presets;
}

// Every program the song's channels may choose. A system exclusive message
// may turn any channel into a drum channel: then every program may be a kit.
Programs ProgramsOf(const std::vector<MidiEvent>& events) {
  Programs programs;
  bool exclusive = false;
  for (const MidiEvent& e : events) {
    exclusive |= e.status == 0xF0;
    if ((e.status & 0xF0) != 0xC0) continue;
    const size_t program = e.data1 & 0x7F;
    programs.melodic.set(program);  // a drum channel may be given a melodic bank too
    if ((e.status & 0x0F) == kDrumChannel) programs.drums.set(program);
  }
  if (exclusive) programs.drums |= programs.melodic;
  return programs;
}

}  // namespace

MidiSource::MidiSource(MidiSong song, SoundFont& font, int rate)
    : events_(std::move(song.events)), rate_(rate), length_(FrameAt(song.lengthMicros, rate)) {
  if (length_ <= 0) throw std::runtime_error("a MIDI file with no length");
  synth_ = font.NewSynth(ProgramsOf(events_), PresetsOf(events_));
}

int64_t MidiSource::FrameOf(size_t event) const {
  return FrameAt(events_[event].micros, rate_);
}

void MidiSource::Send(const MidiEvent& e) {
  const FluidSynth& fluid = synth_->Library();
  fluid_synth_t* s = synth_->Get();
  const int channel = e.status & 0x0F;
  switch (e.status & 0xF0) {
    case 0x80:
      fluid.fluid_synth_noteoff(s, channel, e.data1);
      break;
    case 0x90:
      if (e.data2 > 0) synth_->MakeRoom();
      fluid.fluid_synth_noteon(s, channel, e.data1, e.data2);  // velocity 0 is a note-off
      break;
    case 0xA0:
      fluid.fluid_synth_key_pressure(s, channel, e.data1, e.data2);
      break;
    case 0xB0:
      fluid.fluid_synth_cc(s, channel, e.data1, e.data2);
      break;
    case 0xC0:
      fluid.fluid_synth_program_change(s, channel, e.data1);
      break;
    case 0xD0:
      fluid.fluid_synth_channel_pressure(s, channel, e.data1);
      break;
    case 0xE0:
      fluid.fluid_synth_pitch_bend(s, channel, e.data1 | e.data2 << 7);
      break;
    case 0xF0:
      fluid.fluid_synth_sysex(s, e.sysex.data(), static_cast<int>(e.sysex.size()), nullptr, nullptr,
                              nullptr, 0);
      break;
  }
}

void MidiSource::SendDue() {
  while (next_ < events_.size() && FrameOf(next_) <= position_) Send(events_[next_++]);
}

void MidiSource::Seek(int64_t frame) {
  std::lock_guard lock(synth_->Mutex());
  synth_->Library().fluid_synth_system_reset(synth_->Get());
  position_ = std::clamp<int64_t>(frame, 0, length_);
  next_ = 0;
  for (; next_ < events_.size() && FrameOf(next_) < position_; ++next_)
    if (SetsUp(events_[next_])) Send(events_[next_]);
}

void MidiSource::Render(float* out, int frames) {
  std::lock_guard lock(synth_->Mutex());
  while (frames > 0) {
    SendDue();
    int64_t chunk = frames;
    if (next_ < events_.size()) chunk = std::min(chunk, FrameOf(next_) - position_);
    const int n = static_cast<int>(chunk);
    synth_->Library().fluid_synth_write_float(synth_->Get(), n, out, 0, 2, out, 1, 2);
    out += 2 * n;
    frames -= n;
    position_ += n;
  }
  SendDue();
}

}  // namespace morvask
