#include "platform/SoundFontCut.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/MidiSource.h"
#include "platform/SoundSystem.h"
#include "tests/SoundFiles.h"
#include "tests/TestUtil.h"
#include "tools/music/Smf.h"

namespace morvask {
namespace {

using test::MidiWriter;

// The bundled songs' note lists, made into MIDI files as the build makes them.
const std::filesystem::path kMusic = MORVASK_FIXTURES "/../../data/music";

std::vector<float> Render(MidiSource& song, int frames) {
  std::vector<float> out(2 * static_cast<size_t>(frames));
  song.Seek(0);
  song.Render(out.data(), frames);
  return out;
}

float Peak(const std::vector<float>& samples) {
  float peak = 0;
  for (float v : samples) peak = std::max(peak, std::abs(v));
  return peak;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Bank selects the soundfont lacks (each falls back), a drum kit it has and
// one it lacks, and programs changed in the middle of the song.
std::string FallbackSong() {
  MidiWriter song;
  auto bank = [](int channel, int bank) {
    return std::string{static_cast<char>(0xB0 | channel), 0, static_cast<char>(bank)};
  };
  song.Raw(0, bank(0, 8)).Program(0, 0, 25);  // banks the soundfont lacks
  song.Raw(0, bank(2, 127)).Program(0, 2, 16);
  song.Raw(0, bank(3, 1)).Program(0, 3, 0);
  song.Program(0, 2, 8).NoteOn(0, 2, 40);
  song.Program(0, 9, 25).Program(0, 1, 30);  // a drum kit the soundfont has
  for (int ch : {0, 1, 2, 3}) song.NoteOn(0, ch, 60 + ch);
  for (int key = 35; key <= 81; key += 2) song.NoteOn(0, 9, key);  // kits differ in a few
  song.Program(240, 9, 99).Program(0, 1, 81);                      // a drum kit it lacks
  song.NoteOn(0, 9, 42).NoteOn(0, 1, 64);
  return song.Bytes(480);
}

// A song renders to the very same samples from the cut soundfont as from the
// whole one, whatever songs came before it.
TEST(SoundFontCutTest, SongsSoundTheSameAsFromTheWholeSoundFont) {
  auto whole = std::make_shared<SoundFont>(kDefaultSoundFont, kMixRate, false);
  auto cut = std::make_shared<SoundFont>(kDefaultSoundFont, kMixRate);
  std::vector<std::pair<std::string, std::string>> songs{{"fallbacks", FallbackSong()}};
  for (const char* name : {"field", "town", "cave", "castle"})
    songs.emplace_back(
        name, WriteSmf(ParseNoteList(ReadFile(kMusic / (std::string(name) + ".mid.txt")))));
  constexpr int kFrames = kMixRate * 3 / 2;
  // Each song stays open under the next, and the first is played again once
  // the others are gone, from a cut it no longer shares with them.
  std::vector<std::unique_ptr<MidiSource>> fromWhole, fromCut;
  for (const auto& [name, bytes] : songs) {
    fromWhole.push_back(std::make_unique<MidiSource>(ParseMidi(bytes), *whole));
    fromCut.push_back(std::make_unique<MidiSource>(ParseMidi(bytes), *cut));
    ASSERT_TRUE(cut->CutDown()) << name;
    const std::vector<float> expected = Render(*fromWhole.back(), kFrames);
    EXPECT_GT(Peak(expected), 0.01f) << name;
    EXPECT_TRUE(Render(*fromCut.back(), kFrames) == expected) << name;
  }
  fromWhole.resize(1);
  fromCut.resize(1);
  EXPECT_TRUE(Render(*fromCut[0], kFrames) == Render(*fromWhole[0], kFrames));
}

// The smallest preset tables: presets of a program and bank, each playing
// one instrument by its number; instrument i plays the sample samples[i].
struct Preset {
  uint16_t program, bank, instrument;
};
std::string Le16(uint16_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
std::string Chunk(const std::string& id, const std::string& body) {
  const auto n = static_cast<uint32_t>(body.size());
  return id + Le16(n & 0xFFFF) + Le16(static_cast<uint16_t>(n >> 16)) + body;
}
std::string Record(const std::string& name, size_t size, const std::string& numbers) {
  std::string r = name;
  r.resize(20, '\0');
  r += numbers;
  r.resize(size, '\0');
  return r;
}
std::string Tables(const std::vector<Preset>& presets, const std::vector<uint16_t>& samples) {
  std::string phdr, pbag, pgen, inst, ibag, igen, shdr;
  for (uint16_t p = 0; p < presets.size(); ++p) {
    const Preset pr = presets[p];
    const std::string name = "P" + std::to_string(pr.program) + "/" + std::to_string(pr.bank);
    phdr += Record(name, 38, Le16(pr.program) + Le16(pr.bank) + Le16(p));
    pbag += Le16(p) + Le16(0);
    pgen += Le16(41) + Le16(pr.instrument);
  }
  const auto np = static_cast<uint16_t>(presets.size());
  phdr += Record("EOP", 38, Le16(255) + Le16(255) + Le16(np));
  pbag += Le16(np) + Le16(0);
  for (uint16_t i = 0; i < samples.size(); ++i) {
    inst += Record("I" + std::to_string(samples[i]), 22, Le16(i));
    ibag += Le16(static_cast<uint16_t>(2 * i)) + Le16(0);
    igen += Le16(43) + Le16(0x7F00) + Le16(53) + Le16(samples[i]);
  }
  const auto ni = static_cast<uint16_t>(samples.size());
  inst += Record("EOI", 22, Le16(ni));
  ibag += Le16(static_cast<uint16_t>(2 * ni)) + Le16(0);
  for (int i = 0; i < 5; ++i) shdr += Record("S" + std::to_string(i), 46, "");
  return Chunk("phdr", phdr) + Chunk("pbag", pbag) + Chunk("pmod", std::string(10, '\0')) +
         Chunk("pgen", pgen + Le16(0) + Le16(0)) + Chunk("inst", inst) + Chunk("ibag", ibag) +
         Chunk("imod", std::string(10, '\0')) + Chunk("igen", igen + Le16(0) + Le16(0)) +
         Chunk("shdr", shdr);
}

TEST(SoundFontCutTest, KeepsThePresetsOfItsProgramsAndTheirInstruments) {
  const std::string tables =
      Tables({{0, 0, 0}, {5, 0, 2}, {7, 0, 1}, {5, 128, 1}, {9, 128, 3}, {0, 128, 3}, {9, 8, 1}},
             {0, 1, 2, 3});
  Programs keep;  // and program 0, always
  keep.melodic.set(5);
  keep.melodic.set(9);
  keep.drums.set(9);
  // In their order; the instruments too, renumbered; every sample stays.
  EXPECT_EQ(
      CutPresetTables(tables, keep),
      "pdta" + Tables({{0, 0, 0}, {5, 0, 2}, {9, 128, 3}, {0, 128, 3}, {9, 8, 1}}, {0, 1, 2, 3}));
  keep.melodic.reset(9);
  EXPECT_EQ(CutPresetTables(tables, keep),
            "pdta" + Tables({{0, 0, 0}, {5, 0, 1}, {9, 128, 2}, {0, 128, 2}}, {0, 2, 3}));
}

TEST(SoundFontCutTest, DamagedTablesAreRefused) {
  const std::string good = Tables({{0, 0, 0}, {1, 0, 1}}, {0, 1});
  const Programs all = Programs::All();
  ASSERT_NO_THROW(CutPresetTables(good, all));
  const size_t pgen = good.find("pgen") + 8, pbag = good.find("pbag") + 8;
  struct Case {
    const char* what;
    std::string tables;
  } cases[] = {
      {"cut short", good.substr(0, good.size() - 50)},
      {"a table missing", good.substr(0, good.find("shdr"))},
      {"an instrument past the table", std::string(good).replace(pgen + 6, 2, Le16(9))},
      {"zones out of order", std::string(good).replace(pbag + 4, 2, Le16(7))},
      {"a table of a wrong size", std::string(good).replace(good.find("pmod") + 4, 1, "\x0B")},
  };
  for (const Case& c : cases)
    EXPECT_THROW(CutPresetTables(c.tables, all), std::runtime_error) << c.what;
}

// A damaged soundfont: no song, a clear error each time it is asked for.
TEST(SoundFontCutTest, ADamagedSoundFontGivesAClearErrorEachTime) {
  test::TempDir dir;
  const std::string path = dir.Path() / "broken.sf2";
  std::ofstream(path, std::ios::binary) << std::string("RIFF\x10\0\0\0sfbkLIST\x04\0\0\0pdta", 24);
  auto font = std::make_shared<SoundFont>(path, kMixRate);
  const std::string song = MidiWriter().NoteOn(0, 0, 60).NoteOff(240, 0, 60).Bytes();
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      MidiSource source(ParseMidi(song), *font);
      ADD_FAILURE() << "a song from a damaged soundfont";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "cannot read the soundfont " + path);
    }
  }
}

}  // namespace
}  // namespace morvask
