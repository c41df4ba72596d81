// The Windows tools have no synthesizer: a note list becomes a MIDI file, but
// not a WAV file (the Linux build's lla renders those).
#include <stdexcept>

#include "tools/lla/RenderWav.h"
#include "tools/music/MusicRender.h"

namespace morvask {

namespace {

[[noreturn]] void NoSynthesizer() {
  throw std::runtime_error(
      "rendering a note list to WAV needs the synthesizer of the Linux build's lla");
}

}  // namespace

Audio RenderSong(const Song&, const std::string&) {
  NoSynthesizer();
}

void WriteWav(const Audio&, const std::string&) {
  NoSynthesizer();
}

void lla::RenderWav(const BuildSource& src, const std::string& notes, const std::string&) {
  throw BuildError{src.PathOf("music", notes) +
                   ": rendering a note list to WAV needs the Linux build's lla"};
}

}  // namespace morvask
