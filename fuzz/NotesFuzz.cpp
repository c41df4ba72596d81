// Note lists of any text: they are read or refused with a line named, and a
// song that is read lints and becomes a MIDI file whose tracks all end at
// the song's end.
#include <cstdlib>
#include <string>

#include "tools/music/Smf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvask;
  Song song;
  try {
    song = ParseNoteList(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const NoteListError& e) {
    if (e.line < 0) std::abort();
    return 0;
  }
  LintSong(song);
  const std::string smf = WriteSmf(song);
  if (smf.compare(0, 4, "MThd") != 0 || song.length % song.BarTicks() != 0) std::abort();
  return 0;
}
