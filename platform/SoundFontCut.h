#pragma once
// A soundfont as the synthesizer's loader is shown it: only the presets of
// some programs and the instruments those play. The synthesizer builds
// tables for every zone of every preset it is given, a few megabytes for a
// General MIDI soundfont of which a song plays a dozen presets. Only the
// preset tables are rewritten; the samples are read from the real file where
// they lie, when a preset is first taken.
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include <fluidsynth.h>

#include "platform/UniqueFd.h"

namespace morvask {

// The programs a song may choose: in the drum bank (128), which only a drum
// channel reaches, and in every other bank. Keeping a program in every bank
// makes the synthesizer choose the same preset as from the whole soundfont:
// a preset missing in a bank falls back to the same program in bank 0, then
// to program 0, which is always kept (in the drum bank, to its program 0).
struct Programs {
  std::bitset<128> melodic, drums;

  Programs() { melodic.set(0), drums.set(0); }
  static Programs All();
  bool IsAll() const { return melodic.all() && drums.all(); }
  bool Has(int bank, int program) const;
  bool Covers(const Programs& other) const;
  Programs& operator|=(const Programs& other);
};

// The preset tables (the body of a "pdta" list, after its type) holding only
// the presets of `keep` and the instruments they play; the sample headers
// stay whole, so samples keep their numbers and offsets. Raises
// std::runtime_error for tables that are damaged.
std::string CutPresetTables(std::string_view tables, const Programs& keep);

class SoundFontCut {
 public:
  // Reads the file's layout and its preset tables; raises std::runtime_error
  // when it cannot be read or is not a soundfont.
  SoundFontCut(std::string path, const Programs& keep);
  SoundFontCut(const SoundFontCut&) = delete;
  SoundFontCut& operator=(const SoundFontCut&) = delete;

  // What the loader is to be asked to load: the file callbacks below know
  // this object again by it. It must outlive what is loaded from it.
  const std::string& Name() const { return name_; }
  // Gives a soundfont loader of the synthesizer library these callbacks.
  static void Install(decltype(&::fluid_sfloader_set_callbacks) setCallbacks,
                      fluid_sfloader_t* loader);

  int64_t Size() const { return size_; }
  // Copies `count` bytes of the cut file from `offset` on; false past its end
  // or when the real file cannot be read.
  bool Read(int fd, int64_t offset, char* out, size_t count) const;
  const std::string& Path() const { return path_; }

 private:
  std::string path_, name_;
  std::string head_;    // the file's first 12 bytes, with the new length
  int64_t tablesAt_;    // where the preset list starts, in both files
  std::string tables_;  // the cut preset list, header and all
  int64_t restAt_;      // what follows the preset list in the real file
  int64_t size_;        // of the cut file
};

}  // namespace morvask
