/*
 * Checks sounds that are played before their data is there. A note, made of the magic, a frame
 * count and a file name, stands in the sound's place; once the host has called AcceptLateSounds,
 * Decode turns it into a source that is silent until the real bytes replace the note. The tests
 * keep that source, overwrite the file under it and render again.
 */
#include "platform/LateSource.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/SoundSystem.h"
#include "tests/SoundFiles.h"
#include "tests/TestUtil.h"

namespace morvask {
namespace {

std::string Note(const std::string& body) {
  return std::string(kLateSoundMagic) + body;
}

UniqueFd Open(const std::string& path) {
  return UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

// Overwrites the file in place, as the page's file system does when a
// fetched sound replaces its note.
void Replace(const std::string& path, const std::string& from) {
  std::ifstream in(from, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  // Truncating keeps the same file behind descriptors that are already open, which is how the
  // waiting source gets to see the new bytes. Renaming another file over the path would leave it
  // reading the note.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

float Loudest(SoundSource& source, int frames) {
  // Frames are stereo, two floats each. A peak of exactly 0 therefore means silence on both
  // channels.
  std::vector<float> out(2 * static_cast<size_t>(frames));
  source.Render(out.data(), frames);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::abs(v));
  return peak;
}

TEST(LateSourceTest, NotesAreReadAndAnythingElseIsNot) {
  test::TempDir dir;
  struct Case {
    std::string bytes;
    bool note;
    int64_t frames;
    std::string name;
  };
  // A note needs a positive frame count, a name and the closing newline. "12 cut.wav" lacks the
  // newline and is refused, as a half-written note would be.
  const Case cases[] = {
      {Note("44100 field.mid\n"), true, 44100, "field.mid"},
      {Note("7 a name with spaces.wav\n"), true, 7, "a name with spaces.wav"},
      {Note("0 empty.wav\n"), false, 0, ""},
      {Note("-5 minus.wav\n"), false, 0, ""},
      {Note("12\n"), false, 0, ""},
      {Note("12 cut.wav"), false, 0, ""},
      {"RIFF....WAVEfmt ", false, 0, ""},
      {"", false, 0, ""},
  };
  for (const Case& c : cases) {
    UniqueFd fd = Open(dir.Write("note", c.bytes));
    const auto note = ReadLateSoundNote(fd.Get());
    EXPECT_EQ(note.has_value(), c.note) << c.bytes;
    if (note && c.note) {
      EXPECT_EQ(note->frames, c.frames);
      EXPECT_EQ(note->name, c.name);
    }
  }
}

TEST(LateSourceTest, SilentForItsLengthUntilTheSoundComesThenHeardFromWhereItStands) {
  test::TempDir dir;
  const std::string path = dir.Write("tone.wav", Note("88200 tone.wav\n"));
  test::WriteWav(dir.File("real.wav"), 2000);
  std::vector<std::string> wanted;
  SoundSystem sound;
  sound.AcceptLateSounds([&](const std::string& name) { wanted.push_back(name); });
  auto source = sound.Decode(Open(path));
  // The name is asked for by Decode itself, before anything is rendered.
  EXPECT_EQ(wanted, std::vector<std::string>{"tone.wav"});
  EXPECT_EQ(source->Length(), 88200);
  EXPECT_EQ(Loudest(*source, 4410), 0.0f);

  Replace(path, dir.File("real.wav"));
  auto heard = sound.Decode(Open(dir.File("real.wav")));
  // The late source has already spent 4410 frames in silence, so the sound is joined at that
  // frame, not at its beginning. The reference is moved there to make the samples comparable.
  heard->Seek(4410);
  std::vector<float> want(2 * 4410), got(2 * 4410);
  heard->Render(want.data(), 4410);
  source->Render(got.data(), 4410);
  EXPECT_EQ(got, want);
  EXPECT_TRUE(static_cast<LateSource&>(*source).Arrived());
}

TEST(LateSourceTest, AFileThatComesAsNoSoundStaysSilentAndNotesNeedTheHostsConsent) {
  test::TempDir dir;
  const std::string path = dir.Write("late.wav", Note("1000 late.wav\n"));
  SoundSystem sound;
  // A host that never asked for late sounds meets the note as no sound.
  EXPECT_THROW(sound.Decode(Open(path)), std::runtime_error);

  // The callback may ignore the name; setting it is what makes Decode accept notes.
  sound.AcceptLateSounds([](const std::string&) {});
  auto source = sound.Decode(Open(path));
  std::ofstream(path, std::ios::trunc) << "no sound at all";
  EXPECT_EQ(Loudest(*source, 1000), 0.0f);
  EXPECT_FALSE(static_cast<LateSource&>(*source).Arrived());
}

}  // namespace
}  // namespace morvask
