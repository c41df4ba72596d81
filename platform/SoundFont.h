#pragma once
// The General MIDI instruments every MIDI player shares. The soundfont is
// read once, on the first synthesizer asked for, and each synthesizer plays
// from that one copy.
#include <memory>
#include <string>

#include "platform/FluidSynth.h"

namespace morvask {

class SoundFont : public std::enable_shared_from_this<SoundFont> {
 public:
  // Nothing is read until the first synthesizer.
  SoundFont(std::string path, int rate);
  ~SoundFont();
  SoundFont(const SoundFont&) = delete;
  SoundFont& operator=(const SoundFont&) = delete;

  // A synthesizer with the instruments, which keeps them alive. Raises
  // std::runtime_error when the soundfont cannot be read.
  class Synth {
   public:
    explicit Synth(std::shared_ptr<SoundFont> font);
    ~Synth();
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;
    fluid_synth_t* Get() const { return synth_; }
    const FluidSynth& Library() const { return *font_->library_; }

   private:
    std::shared_ptr<SoundFont> font_;
    fluid_synth_t* synth_ = nullptr;
  };
  std::unique_ptr<Synth> NewSynth();

  // Loads the synthesizer library and reads the soundfont if that was not
  // tried yet; raises like NewSynth. A soundfont that failed once is not
  // read again.
  void Load();
  bool Loaded() const { return sfont_ != nullptr; }

 private:
  // Voices at once (FluidSynth's default is 256, at 10 KB each): a song that
  // sounds more loses its quietest. The bundled songs never pass 96.
  static constexpr int kPolyphony = 128;
  fluid_settings_t* NewSettings(int polyphony) const;

  std::string path_;
  int rate_;
  std::unique_ptr<FluidSynth> library_;  // first, so it goes last
  fluid_settings_t* settings_ = nullptr;
  fluid_settings_t* holderSettings_ = nullptr;
  fluid_synth_t* holder_ = nullptr;  // owns the soundfont; never plays
  fluid_sfont_t* sfont_ = nullptr;
  std::string failure_;  // why the soundfont could not be read
};

}  // namespace morvask
