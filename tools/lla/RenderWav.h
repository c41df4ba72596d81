#pragma once
// A WAV file made from a note list of SRC/music, through the soundfont the
// game plays MIDI files with; raises BuildError.
#include <string>

#include "tools/lla/BuildSource.h"

namespace morvask::lla {

void RenderWav(const BuildSource& src, const std::string& notes, const std::string& out);

}  // namespace morvask::lla
