#pragma once
// The General MIDI instruments every MIDI player shares. The soundfont is
// read cut down to the programs the songs asked for so far (its tables for
// all of them take megabytes), and each synthesizer plays from one shared
// copy; a song asking for more reads a new cut holding them all, and the old
// one goes with its last song. An instrument's samples are read when a
// synthesizer first takes it and let go when none holds it; all of that
// (taking an instrument, playing, going) is done under Mutex(), whatever
// thread does it.
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/FluidSynth.h"
#include "platform/SoundFontCut.h"

namespace morvask {

// The soundfont cannot be used: MIDI music stays silent.
struct SoundFontError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class SoundFont : public std::enable_shared_from_this<SoundFont> {
 public:
  // Nothing is read until the first synthesizer. `cut` false reads every
  // preset, as the synthesizer does by itself (to compare against).
  SoundFont(std::string path, int rate, bool cut = true);
  ~SoundFont();
  SoundFont(const SoundFont&) = delete;
  SoundFont& operator=(const SoundFont&) = delete;

  struct Preset {
    int bank, program;
  };
  struct Cut;
  // A synthesizer with the instruments of `programs`, which keeps them
  // alive, and keeps the samples of the presets in `keep` read as long as it
  // lives: its song then never waits for them in the mixer's thread, not
  // even when it starts again. Raises std::runtime_error when the soundfont
  // cannot be read.
  class Synth {
   public:
    Synth(std::shared_ptr<SoundFont> font, const Programs& programs,
          const std::vector<Preset>& keep);
    ~Synth();
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;
    fluid_synth_t* Get() const { return synth_; }
    const FluidSynth& Library() const { return *font_->library_; }
    std::mutex& Mutex() const { return font_->mutex_; }
    // Before a note: adds voices when few are free, so that the note steals
    // none from a song that still has fewer than kPolyphony sounding.
    void MakeRoom();

   private:
    std::shared_ptr<SoundFont> font_;
    Cut* cut_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    std::vector<int> kept_;  // the holder's channels that keep its presets
  };
  std::unique_ptr<Synth> NewSynth(const Programs& programs, const std::vector<Preset>& keep = {});

  // Loads the synthesizer library and checks that the soundfont can be read
  // if that was not done yet; raises like NewSynth. A soundfont that failed
  // once is not read again.
  void Load();
  // Whether the soundfont read last is cut down, not read whole.
  bool CutDown() const { return !cuts_.empty() && cuts_.back()->file; }

  // A soundfont as loaded into the holder, and the synthesizers playing it.
  struct Cut {
    std::unique_ptr<SoundFontCut> file;  // none when it is the whole file
    Programs programs;
    fluid_sfont_t* sfont = nullptr;
    int id = 0, users = 0;
  };

 private:
  // Voices at once (FluidSynth's default is 256, at 10 KB each): a song that
  // sounds more loses its quietest. The bundled songs never pass 96. A
  // synthesizer starts with fewer and adds more as its song needs them; a
  // note takes a voice for each zone it sounds, a few at most.
  static constexpr int kPolyphony = 128, kFirstVoices = 32, kMoreVoices = 16, kNoteVoices = 16;
  // The holder's channels past the first 16 keep the songs' presets (a few
  // kilobytes each); a song that finds none free reads its own as it plays.
  static constexpr int kHolderChannels = 64;
  fluid_settings_t* NewSettings(int polyphony) const;
  Cut& CutFor(Programs programs);  // under the mutex
  void LoadCut(Programs programs);
  void Release(Cut& cut);
  void Unload(size_t cut);
  int Keep(const Cut& cut, Preset preset);  // the channel, or -1
  void LetGo(int channel);

  std::string path_;
  int rate_;
  bool cut_;
  std::unique_ptr<FluidSynth> library_;  // first, so it goes last
  fluid_settings_t* settings_ = nullptr;
  fluid_settings_t* holderSettings_ = nullptr;
  fluid_synth_t* holder_ = nullptr;  // owns the soundfont; never plays
  // Every cut the holder keeps, the newest last; each outlives its sfont.
  std::vector<std::unique_ptr<Cut>> cuts_;
  std::vector<bool> keeping_;  // by holder channel
  std::mutex mutex_;
  std::string failure_;  // why the soundfont could not be read
};

}  // namespace morvask
