#pragma once
// Songs heard through a General MIDI soundfont: rendering to samples, WAV
// files in and out, and the levels a check looks at.
#include <array>
#include <string>
#include <vector>

#include "tools/music/NoteList.h"

namespace morvask {

inline constexpr int kRenderRate = 44100;
// The game's synthesizer gain, so a rendered WAV is as loud as a MIDI file
// the game plays.
inline constexpr double kRenderGain = 0.5;

struct Audio {
  int rate = kRenderRate;
  int channels = 2;
  std::vector<float> samples;  // interleaved
  double Seconds() const { return static_cast<double>(samples.size()) / channels / rate; }
};

// A looping song is rendered twice and its second pass kept, so what still
// rings at its end rings on at its start; a song rendered once keeps its
// tail until it falls silent, then fades out in a few milliseconds.
// Raises std::runtime_error when the soundfont cannot be read.
Audio RenderSong(const Song& song, const std::string& soundfont);

struct Levels {
  double peakDb = -200, rmsDb = -200, seconds = 0;
  // The step from the last sample to the first, as a share of the largest
  // step inside: near or below 1 when the loop joins without a click.
  double seamRatio = 0;
};
Levels Measure(const Audio& audio);

// The chords as a listener hears them: for each written chord, the energy of
// the twelve pitch classes (0 = C) over its span of the rendered sound.
std::vector<std::array<double, 12>> HeardChords(const Audio& audio, const Song& song);

// 16-bit PCM; raises std::runtime_error on failure.
void WriteWav(const Audio& audio, const std::string& path);
Audio ReadWav(const std::string& path);

}  // namespace morvask
