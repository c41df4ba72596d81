#include "platform/MidiFile.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/SoundFiles.h"

namespace morvask {
namespace {

using test::MidiWriter;

TEST(MidiFileTest, LengthFollowsTempoChangesToTheLastEvent) {
  // Half a second at 120 bpm, then one quarter at 60 bpm, then a quarter of
  // silence at 60 bpm before the end of the track.
  const std::string bytes = MidiWriter(480)
                                .Program(0, 0, 0)
                                .NoteOn(0, 0, 60)
                                .Tempo(480, 1000000)
                                .NoteOff(480, 0, 60)
                                .Bytes(480);
  const MidiSong song = ParseMidi(bytes);
  EXPECT_EQ(song.lengthMicros, 2500000);
  ASSERT_EQ(song.events.size(), 3u);
  EXPECT_EQ(song.events[1].status, 0x90);
  EXPECT_EQ(song.events[2].micros, 1500000);
}

TEST(MidiFileTest, TracksMergeInTimeAndRunningStatusCarriesOn) {
  // Format 1: the tempo in the first track governs the second.
  auto track = [](const std::string& events) {
    std::string t = events + std::string("\x00\xFF\x2F\x00", 4);
    return "MTrk" + std::string{0, 0, 0, static_cast<char>(t.size())} + t;
  };
  const std::string header("MThd\0\0\0\x06\0\x01\0\x02\x00\x60", 14);  // 96 ticks a quarter
  const std::string tempo = track(std::string("\x00\xFF\x51\x03\x07\xA1\x20", 7));  // 0.5 s
  // Note on, then a second note on by running status, 96 ticks apart.
  const std::string notes = track(std::string("\x00\x91\x3C\x40\x60\x3E\x40", 7));
  const MidiSong song = ParseMidi(header + tempo + notes);
  ASSERT_EQ(song.events.size(), 2u);
  EXPECT_EQ(song.events[1].status, 0x91);
  EXPECT_EQ(song.events[1].data1, 0x3E);
  EXPECT_EQ(song.events[1].micros, 500000);
  EXPECT_EQ(song.lengthMicros, 500000);
}

TEST(MidiFileTest, SmpteTimeAndSystemExclusive) {
  // 25 frames a second, 40 ticks a frame: a tick is a millisecond.
  std::string bytes =
      MidiWriter(0).Raw(0, std::string("\xF0\x05\x7E\x7F\x09\x01\xF7", 7)).Bytes(250);
  bytes[12] = static_cast<char>(-25);
  bytes[13] = 40;
  const MidiSong song = ParseMidi(bytes);
  ASSERT_EQ(song.events.size(), 1u);
  EXPECT_EQ(song.events[0].status, 0xF0);
  EXPECT_EQ(song.events[0].sysex, std::string("\x7E\x7F\x09\x01", 4));
  EXPECT_EQ(song.lengthMicros, 250000);
}

TEST(MidiFileTest, ATrackCutShortKeepsItsWholeEvents) {
  std::string bytes = MidiWriter().NoteOn(0, 0, 60).NoteOff(960, 0, 60).Bytes();
  bytes.resize(bytes.size() - 5);  // into the note-off
  const MidiSong song = ParseMidi(bytes);
  EXPECT_EQ(song.events.size(), 1u);
  EXPECT_EQ(song.lengthMicros, 0);
}

TEST(MidiFileTest, DamagedFilesAreRefused) {
  const std::string good = MidiWriter().NoteOn(0, 0, 60).Bytes(480);
  std::string noDivision = good;
  noDivision[12] = noDivision[13] = 0;
  std::string dataWithoutStatus = good;
  dataWithoutStatus[23] = 0x3C;  // the note-on's status byte
  for (const std::string& bytes : {std::string("RIFF"), good.substr(0, 10), noDivision,
                                   dataWithoutStatus, MidiWriter().Raw(0, "\xF3\x01").Bytes()})
    EXPECT_THROW(ParseMidi(bytes), std::runtime_error);
}

// A file under the size limit may still hold millions of events, each costing
// far more than its three bytes: past any song's count it is refused.
TEST(MidiFileTest, MoreEventsThanAnySongAreRefused) {
  auto song = [](size_t events) {
    std::string track = std::string("\x00\x90\x40\x40", 4);
    for (size_t i = 1; i < events; ++i) track += "\x01\x40\x40";
    const std::string header("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\x7f\xff\xff\xff", 22);
    return header + track;
  };
  EXPECT_EQ(ParseMidi(song(500000)).events.size(), 500000u);
  EXPECT_THROW(ParseMidi(song(600000)), std::runtime_error);
}

}  // namespace
}  // namespace morvask
