#include "platform/SoundFont.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/Files.h"

namespace morvask {
namespace {

// The synthesizer's messages would land on the player's terminal.
void Quiet(int, const char*, void*) {}

void SilenceSynthLog(const FluidSynth& fluid) {
  for (int level = 0; level < LAST_LOG_LEVEL; ++level)
    fluid.fluid_set_log_function(level, Quiet, nullptr);
}

// Why the file is no soundfont the synthesizer may be given, or nullopt.
// Anything but a SoundFont 2 file would go to other loaders of the
// library's, which say so on stderr in their own words.
std::optional<std::string> Unusable(const std::string& path) {
  std::string why;
  UniqueFd fd = OpenRegularFile(path, &why);
  if (!fd) return "cannot read the soundfont " + path + " (" + why + ")";
  char head[12];
  if (::pread(fd.Get(), head, sizeof head, 0) != sizeof head ||
      std::string_view(head, 4) != "RIFF" || std::string_view(head + 8, 4) != "sfbk")
    return "the soundfont " + path + " is no SoundFont 2 file";
  return std::nullopt;
}

}  // namespace

SoundFont::SoundFont(std::string path, int rate, bool cut)
    : path_(std::move(path)), rate_(rate), cut_(cut) {}

SoundFont::~SoundFont() {
  if (holder_) library_->delete_fluid_synth(holder_);  // frees the soundfont with it
  if (holderSettings_) library_->delete_fluid_settings(holderSettings_);
  if (settings_) library_->delete_fluid_settings(settings_);
}

fluid_settings_t* SoundFont::NewSettings(int polyphony) const {
  const FluidSynth& fluid = *library_;
  fluid_settings_t* settings = fluid.new_fluid_settings();
  if (!settings) return nullptr;
  fluid.fluid_settings_setnum(settings, "synth.sample-rate", rate_);
  // Every call comes under the mixer's lock; the synthesizer's own is waste.
  fluid.fluid_settings_setint(settings, "synth.threadsafe-api", 0);
  fluid.fluid_settings_setnum(settings, "synth.gain", 0.5);
  // A song's instruments are read when a channel first takes them: a song
  // holds a few of the soundfont's samples rather than all 5 MB of them.
  fluid.fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
  // Each voice costs about 10 KB whether it sounds or not.
  fluid.fluid_settings_setint(settings, "synth.polyphony", polyphony);
  return settings;
}

void SoundFont::Load() {
  if (holder_) return;
  if (!failure_.empty()) throw SoundFontError(failure_);
  try {
    library_ = std::make_unique<FluidSynth>();
  } catch (const std::runtime_error& e) {
    throw SoundFontError(failure_ = e.what());
  }
  const FluidSynth& fluid = *library_;
  SilenceSynthLog(fluid);
  if (auto why = Unusable(path_)) throw SoundFontError(failure_ = *why);
  settings_ = NewSettings(kFirstVoices);
  // The holder never sounds a note: one voice is enough. It stays, as the
  // soundfont reads its instruments through it.
  holderSettings_ = settings_ ? NewSettings(1) : nullptr;
  if (holderSettings_)
    fluid.fluid_settings_setint(holderSettings_, "synth.midi-channels", kHolderChannels);
  holder_ = holderSettings_ ? fluid.new_fluid_synth(holderSettings_) : nullptr;
  fluid_sfloader_t* loader = holder_ ? fluid.new_fluid_defsfloader(holderSettings_) : nullptr;
  if (!loader) throw SoundFontError(failure_ = "no memory for the synthesizer");
  SoundFontCut::Install(fluid.fluid_sfloader_set_callbacks, loader);
  fluid.fluid_synth_add_sfloader(holder_, loader);  // the holder owns it from here
  keeping_.assign(kHolderChannels, false);
  std::fill_n(keeping_.begin(), 16, true);  // the holder's own, as a synthesizer starts
}

SoundFont::Cut& SoundFont::CutFor(Programs programs) {
  if (!cut_) programs = Programs::All();
  if (!cuts_.empty() && cuts_.back()->programs.Covers(programs)) return *cuts_.back();
  if (!cuts_.empty()) programs |= cuts_.back()->programs;
  LoadCut(programs);
  // Cuts no song plays from any more go now; the others with their last song.
  for (size_t i = cuts_.size() - 1; i-- > 0;)
    if (cuts_[i]->users == 0) Unload(i);
  return *cuts_.back();
}

void SoundFont::Unload(size_t cut) {
  library_->fluid_synth_sfunload(holder_, cuts_[cut]->id, 0);
  cuts_.erase(cuts_.begin() + static_cast<std::ptrdiff_t>(cut));
}

void SoundFont::LoadCut(Programs programs) {
  if (!failure_.empty()) throw SoundFontError(failure_);
  const FluidSynth& fluid = *library_;
  auto cut = std::make_unique<Cut>();
  int id = FLUID_FAILED;
  if (!programs.IsAll()) {
    try {
      cut->file = std::make_unique<SoundFontCut>(path_, programs);
      cut->programs = programs;
      id = fluid.fluid_synth_sfload(holder_, cut->file->Name().c_str(), 0);
    } catch (const std::runtime_error&) {  // one the cutter cannot read
    }
  }
  if (id == FLUID_FAILED) {  // then the synthesizer is to read the file whole, as it can
    cut->file.reset();
    cut->programs = Programs::All();
    id = fluid.fluid_synth_sfload(holder_, path_.c_str(), 0);
  }
  if (id == FLUID_FAILED) throw SoundFontError(failure_ = "cannot read the soundfont " + path_);
  cut->sfont = fluid.fluid_synth_get_sfont_by_id(holder_, id);
  cut->id = id;
  cuts_.push_back(std::move(cut));
}

void SoundFont::Release(Cut& cut) {
  if (--cut.users > 0 || &cut == cuts_.back().get()) return;
  const auto found =
      std::find_if(cuts_.begin(), cuts_.end(), [&](const auto& c) { return c.get() == &cut; });
  Unload(static_cast<size_t>(found - cuts_.begin()));
}

int SoundFont::Keep(const Cut& cut, Preset preset) {
  const auto free = std::find(keeping_.begin(), keeping_.end(), false);
  if (free == keeping_.end()) return -1;
  const int channel = static_cast<int>(free - keeping_.begin());
  if (library_->fluid_synth_program_select(holder_, channel, cut.id, preset.bank, preset.program) !=
      FLUID_OK)
    return -1;
  *free = true;
  return channel;
}

void SoundFont::LetGo(int channel) {
  library_->fluid_synth_unset_program(holder_, channel);
  keeping_[static_cast<size_t>(channel)] = false;
}

std::unique_ptr<SoundFont::Synth> SoundFont::NewSynth(const Programs& programs,
                                                      const std::vector<Preset>& keep) {
  Load();
  return std::make_unique<Synth>(shared_from_this(), programs, keep);
}

SoundFont::Synth::Synth(std::shared_ptr<SoundFont> font, const Programs& programs,
                        const std::vector<Preset>& keep)
    : font_(std::move(font)) {
  std::lock_guard lock(Mutex());
  cut_ = &font_->CutFor(programs);
  synth_ = Library().new_fluid_synth(font_->settings_);
  if (!synth_) throw std::runtime_error("no memory for the synthesizer");
  ++cut_->users;
  Library().fluid_synth_add_sfont(synth_, cut_->sfont);
  for (Preset preset : keep)
    if (int channel = font_->Keep(*cut_, preset); channel >= 0) kept_.push_back(channel);
}

void SoundFont::Synth::MakeRoom() {
  const FluidSynth& fluid = Library();
  const int voices = fluid.fluid_synth_get_polyphony(synth_);
  if (voices >= kPolyphony ||
      fluid.fluid_synth_get_active_voice_count(synth_) + kNoteVoices <= voices)
    return;
  fluid.fluid_synth_set_polyphony(synth_, std::min(kPolyphony, voices + kMoreVoices));
}

SoundFont::Synth::~Synth() {
  std::lock_guard lock(Mutex());
  for (int channel : kept_) font_->LetGo(channel);
  // The soundfont belongs to the holder: take it back before the synthesizer
  // would free it.
  Library().fluid_synth_remove_sfont(synth_, cut_->sfont);
  Library().delete_fluid_synth(synth_);
  font_->Release(*cut_);
}

}  // namespace morvask
