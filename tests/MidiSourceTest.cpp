#include "platform/MidiSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/SoundSystem.h"
#include "tests/SoundFiles.h"

namespace morvask {
namespace {

using test::MidiWriter;

float Peak(MidiSource& song, int frames) {
  std::vector<float> out(2 * static_cast<size_t>(frames));
  song.Render(out.data(), frames);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::abs(v));
  return peak;
}

// One note of an instrument on a channel, a quarter second long.
MidiSong Note(int channel, int program, int key) {
  return ParseMidi(MidiWriter()
                       .Program(0, channel, program)
                       .NoteOn(0, channel, key)
                       .NoteOff(240, channel, key)
                       .Bytes());
}

// The soundfont's instruments are read as songs take them and let go when
// no song holds them: each must sound whatever was read or let go before.
TEST(MidiSourceTest, EveryInstrumentSoundsWhicheverSongsCameAndWent) {
  auto font = std::make_shared<SoundFont>(kDefaultSoundFont, kMixRate);
  struct Case {
    int channel, program, key;
  } cases[] = {{0, 0, 60}, {0, 40, 67}, {3, 73, 72}, {9, 0, 38}, {0, 40, 64}};
  std::unique_ptr<MidiSource> kept;
  for (const Case& c : cases) {
    auto song = std::make_unique<MidiSource>(Note(c.channel, c.program, c.key), *font);
    song->Seek(0);
    EXPECT_GT(Peak(*song, 4410), 0.01f) << "program " << c.program << " on channel " << c.channel;
    if (!kept) kept = std::move(song);  // the piano's song stays open throughout
  }
  // Sought back into its note's setting-up, the first song takes its
  // instrument again after every other song let theirs go.
  kept->Seek(0);
  EXPECT_GT(Peak(*kept, 4410), 0.01f);
}

// More instruments than the soundfont keeps for open songs: the rest are
// read as the song takes them, and sound all the same.
TEST(MidiSourceTest, ASongOfEveryInstrumentSoundsEachOne) {
  auto font = std::make_shared<SoundFont>(kDefaultSoundFont, kMixRate);
  constexpr int kPrograms = 80, kTicks = 96;  // a tenth of a second each at 120 bpm
  MidiWriter song;
  for (int p = 0; p < kPrograms; ++p) song.Program(0, 0, p).NoteOn(0, 0, 60).NoteOff(kTicks, 0, 60);
  MidiSource source(ParseMidi(song.Bytes()), *font);
  const auto kept = std::make_unique<MidiSource>(ParseMidi(song.Bytes()), *font);  // keeps them too
  source.Seek(0);
  for (int p = 0; p < kPrograms; ++p)
    ASSERT_GT(Peak(source, kMixRate / 10), 0.001f) << "program " << p;
}

// A synthesizer starts with few voices and adds more as notes need them: a
// big chord sounds every note, as its parts played apart and added up do.
TEST(MidiSourceTest, AChordOfManyNotesStealsNoVoice) {
  auto font = std::make_shared<SoundFont>(kDefaultSoundFont, kMixRate);
  constexpr int kParts = 4, kNotes = 10, kFrames = kMixRate / 2;
  auto chord = [](int first, int parts) {
    MidiWriter song;
    for (int n = first * kNotes; n < (first + parts) * kNotes; ++n) song.NoteOn(0, n % 8, 30 + n);
    return ParseMidi(song.Bytes(960));
  };
  std::vector<float> parts(2 * kFrames), out(2 * kFrames);
  for (int p = 0; p < kParts; ++p) {
    MidiSource part(chord(p, 1), *font);
    part.Seek(0);
    part.Render(out.data(), kFrames);
    for (size_t i = 0; i < out.size(); ++i) parts[i] += out[i];
  }
  MidiSource whole(chord(0, kParts), *font);
  whole.Seek(0);
  whole.Render(out.data(), kFrames);
  float worst = 0;
  for (size_t i = 0; i < out.size(); ++i) worst = std::max(worst, std::abs(out[i] - parts[i]));
  EXPECT_LT(worst, 1e-4f);
}

}  // namespace
}  // namespace morvask
