// Note lists, their lint and the MIDI files made from them.
#include <gtest/gtest.h>

#include "tools/music/Smf.h"

namespace morvask {
namespace {

constexpr int kQuarter = kTicksPerQuarter;

// The lead has five notes because the tied g4 counts once, the chord bb3+d4 counts as two and the
// rest adds none.
TEST(NoteListTest, ReadsNotesTiesRepeatsAndDrums) {
  const Song song = ParseNoteList(
      "tempo 100\nmeter 3/4\n"
      "part lead 73 volume=90\n"
      "v70\n| c4:4 e4 g4~ | g4:2 bb3+d4:8. r:16 |\n"
      "part beat drums\n[ | kick:4 hat:8 hat:8 snare:4 ]x2\n");
  EXPECT_EQ(song.BarTicks(), 3 * kQuarter);
  ASSERT_EQ(song.parts.size(), 2u);
  const Part& lead = song.parts[0];
  ASSERT_EQ(lead.notes.size(), 5u);
  EXPECT_EQ(lead.notes[1].key, 64);
  EXPECT_EQ(lead.notes[2].key, 67);
  EXPECT_EQ(lead.notes[2].length, 3 * kQuarter);  // tied across the bar line
  EXPECT_EQ(lead.notes[3].key, 58);
  // A dotted eighth is half a quarter and half as much again: 1/2 + 1/4 = 3/4.
  EXPECT_EQ(lead.notes[3].length, kQuarter * 3 / 4);
  EXPECT_EQ(lead.notes[0].velocity, 70);
  EXPECT_EQ(song.parts[1].channel, 9);
  // The bracketed bar holds four hits filling 1 + 1/2 + 1/2 + 1 = 3 quarters; played twice, it is
  // as long as the lead's two bars.
  EXPECT_EQ(song.parts[1].notes.size(), 8u);
  EXPECT_EQ(song.length, 2 * song.BarTicks());
}

TEST(NoteListTest, MistakesNameTheirLine) {
  struct Case {
    std::string text;
    int line;
    std::string what;
  };
  // The last two cases go past a limit. Three nested x64 repeats ask for 262144 bars. At tempo 20
  // a quarter lasts 3 seconds, so 26 bars of four quarters take 312 seconds, where 25 would take
  // exactly 300.
  const std::vector<Case> cases = {
      {"part a 0\n| c4:4 d4 e4 |\n", 2, "bar 1 of part a holds 3 quarter notes; the meter wants 4"},
      {"part a 0\n| c4:4 d4 e4 f4 |\npart b 0\n| c4:1 | c4:1 |\n", 4, "part a is 1 bars long"},
      {"part a 0\n| h4:1 |\n", 2, "not a note: \"h4\""},
      {"part a 0\n| c999999999:1 |\n", 2, "note outside the keyboard"},
      {"part a 0\n| c4:3 d4:4 |\n", 2, "a length is 1, 2, 4"},
      {"part a 0\n| c4:2~ d4:2 |\n", 2, "a tie must go on to the same notes"},
      {"part a 0\n[ | c4:1 |\n", 2, "a \"[\" is never closed"},
      {"| c4:1 |\n", 1, "notes before any part"},
      {"part a 0 loud=3\n", 1, "unknown part option \"loud\""},
      {"chords | C/\xff |\npart a 0\n| c4:1 |\n", 1, "not a bass note: \"C/\xff\""},
      {"part a 0\n[ [ [ | c4:1 | ]x64 ]x64 ]x64\n", 2, "the repeats ask for more than"},
      {"tempo 20\npart a 0\n[ | c4:1 | ]x26\n", 3, "the song lasts more than 300 seconds"},
  };
  for (const auto& c : cases) {
    try {
      ParseNoteList(c.text);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const NoteListError& e) {
      EXPECT_EQ(e.line, c.line) << c.text;
      // Compares only as much of the message as the case gives, so a case may stop before the
      // details.
      EXPECT_EQ(e.message.substr(0, c.what.size()), c.what) << e.message;
    }
  }
}

TEST(NoteListTest, LintQuestionsLongNotesOutsideTheChordAndHeldSeconds) {
  const Song song = ParseNoteList(
      "chords | C | G7 |\n"
      "part lead 0\n| e5:4 f5:8 e5:8 a5:2 | b4:2 f5:2 |\n"
      "part pad 0\n| c4+g4:1 | g3+d4:2 f#4:2 |\n");
  const auto warnings = LintSong(song);
  // The f5 in bar 1 is outside C too, but lasts only an eighth and is passed over. The f5 in bar 2
  // belongs to G7 and is named only for its clash with f#4.
  ASSERT_EQ(warnings.size(), 3u) << ::testing::PrintToString(warnings);
  EXPECT_EQ(warnings[0], "bar 1 beat 3: lead holds a5 over C (line 3)");
  EXPECT_EQ(warnings[1], "bar 2 beat 3: pad holds f#4 over G7 (line 5)");
  EXPECT_EQ(warnings[2], "bar 2 beat 3: lead f5 against pad f#4 (lines 3, 5)");
}

// Reads the variable-length deltas of each track and adds them up.
std::vector<int64_t> TrackLengths(const std::string& smf) {
  std::vector<int64_t> lengths;
  // Skips the header chunk: 8 bytes of tag and size, then 6 of data.
  size_t pos = 14;
  while (pos + 8 <= smf.size()) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(smf[i]); };
    const size_t size = (size_t{byte(pos + 4)} << 24) | (byte(pos + 5) << 16) |
                        (byte(pos + 6) << 8) | byte(pos + 7);
    size_t p = pos + 8, end = p + size;
    int64_t ticks = 0;
    uint8_t status = 0;
    while (p < end) {
      // Seven bits come from each byte, and a set top bit means another follows: 0x8F 0x00 is 15 *
      // 128 = 1920 ticks.
      uint32_t delta = 0;
      do delta = (delta << 7) | (byte(p) & 0x7F);
      while (byte(p++) & 0x80);
      ticks += delta;
      // A meta event is 0xFF, a type, a length and its data. Its delta is already added, so the
      // end-of-track event's wait counts.
      if (byte(p) == 0xFF) {
        p += 3 + byte(p + 2);
        continue;
      }
      // Every channel event must carry its own status byte here; running status would be misread.
      status = byte(p++);
      p += (status & 0xF0) == 0xC0 ? 1 : 2;
    }
    lengths.push_back(ticks);
    pos = end;
  }
  return lengths;
}

TEST(NoteListTest, MidiTracksAllEndAtTheLastBarLine) {
  const Song song =
      ParseNoteList("tempo 90\npart a 10\n| c5:2 r:2 | r:1 |\npart b 32\n| c3:1 | c3:2. r:4 |\n");
  const std::string smf = WriteSmf(song);
  ASSERT_EQ(smf.substr(0, 4), "MThd");
  EXPECT_EQ(static_cast<uint8_t>(smf[11]), 3);  // the tempo track and two parts
  // Two bars of four quarters make 8, though the last notes end after 2 quarters in part a and 7
  // in part b.
  EXPECT_EQ(TrackLengths(smf), (std::vector<int64_t>{8 * kQuarter, 8 * kQuarter, 8 * kQuarter}));
}

}  // namespace
}  // namespace morvask
