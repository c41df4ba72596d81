#pragma once
// The program's sound: one mixer, the shared MIDI instruments and the host's
// output. The host says how its output starts; it is started when the first
// sound opens, so a game that never makes a sound never touches a device.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/AudioMixer.h"
#include "platform/SoundFont.h"
#include "platform/UniqueFd.h"

namespace morvask {

// Where the build found the General MIDI soundfont.
extern const char* const kDefaultSoundFont;

class SoundSystem {
 public:
  // What a player should hear of, once (a soundfont that cannot be read,
  // so MIDI music is silent): to warn, by default "morvask: LINE" on stderr.
  explicit SoundSystem(std::string soundFontPath = kDefaultSoundFont,
                       std::function<void(const std::string&)> warn = {});
  ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  // How the host starts pulling from the mixer: true when it could. Without
  // one there is no device.
  void SetOutput(std::function<bool(AudioMixer&)> start);
  // The mixer once the output runs, starting it on the first call; null when
  // the machine has no sound device.
  AudioMixer* Device();
  AudioMixer& Mixer() { return mixer_; }
  SoundFont& Instruments() { return *font_; }

  // A readable sound from an open file: MIDI by its header, else any format
  // libsndfile knows. Raises std::runtime_error when it is neither.
  std::unique_ptr<SoundSource> Decode(UniqueFd file);

 private:
  std::shared_ptr<SoundFont> font_;
  AudioMixer mixer_;  // after the instruments: its synthesizers go first
  std::function<bool(AudioMixer&)> start_;
  std::optional<bool> running_;
  std::function<void(const std::string&)> warn_;
  bool toldFont_ = false;
};

}  // namespace morvask
