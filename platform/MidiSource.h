#pragma once
// A MIDI song played by a synthesizer of its own, rendered as the mixer asks
// for it, so nothing is rendered ahead and opening costs no rendering.
#include <memory>

#include "platform/MidiFile.h"
#include "platform/SoundFont.h"
#include "platform/SoundSource.h"

namespace morvask {

class MidiSource : public SoundSource {
 public:
  // Raises std::runtime_error for a song with no length or when the cannot be read.
  // soundfont cannot be read. The song's events are taken, not copied.
  MidiSource(MidiSong song, SoundFont& font, int rate = kMixRate);
  int64_t Length() const override { return length_; }
  void Seek(int64_t frame) override;
  void Render(float* out, int frames) override;

 private:
  void Send(const MidiEvent& e);
  void SendDue();
  int64_t FrameOf(size_t event) const;

  std::unique_ptr<SoundFont::Synth> synth_;
  std::vector<MidiEvent> events_;
  int rate_;
  int64_t length_ = 0;
  int64_t position_ = 0;
  size_t next_ = 0;  // the first event not sent yet
};

}  // namespace morvask
