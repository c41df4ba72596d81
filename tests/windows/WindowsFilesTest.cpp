// What the Windows build adds under the game: UTF-8 paths reaching Windows as
// wide characters (folders named in Japanese, with spaces), sound files a
// Japanese player names in Unicode found from the archive's Shift-JIS, files
// published whole, the face note's place, and CP932 both ways.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <variant>

#include "hosts/web/shim/Cp932.h"
#include "platform/DataFile.h"
#include "platform/FaceMemo.h"
#include "platform/StagedFile.h"
#include "tests/TestUtil.h"
#include "text/Encoding.h"
#include "text/ToSjis.h"

namespace morvask {
namespace {

using test::Sjis;

// A folder named in Japanese with a space, made and entered through the POSIX
// calls, as the game enters its data folder; left and removed after.
class JapaneseFolder : public ::testing::Test {
 protected:
  JapaneseFolder() {
    char cwd[4096];
    was_ = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
    root_ = test_.Path().string() + "\\ゲーム の データ";
    EXPECT_EQ(::mkdir(root_.c_str(), 0755), 0) << std::strerror(errno);
    EXPECT_EQ(::mkdir((root_ + "\\効果音").c_str(), 0755), 0);
    EXPECT_EQ(::chdir(root_.c_str()), 0) << std::strerror(errno);
  }
  ~JapaneseFolder() override { ::chdir(was_.c_str()); }

  static void Write(const std::string& name, std::string_view bytes) {
    UniqueFd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    ASSERT_TRUE(fd) << name << ": " << std::strerror(errno);
    ASSERT_EQ(::write(fd.Get(), bytes.data(), static_cast<unsigned>(bytes.size())),
              static_cast<int>(bytes.size()));
  }
  static std::string Read(UniqueFd fd) {
    if (!fd) return "(none)";
    char buffer[64] = {};
    const int n = ::read(fd.Get(), buffer, sizeof buffer);
    return std::string(buffer, n > 0 ? n : 0);
  }

  test::TempDir test_;
  std::string root_, was_;
};

TEST_F(JapaneseFolder, SoundsNamedInShiftJisFindFilesWindowsNamesInUnicode) {
  Write("戦闘.wav", "battle");
  Write("効果音\\扉 の 音.WAV", "door");
  const struct {
    std::string name, content;
  } cases[] = {
      {Sjis("戦闘.wav"), "battle"},
      {Sjis("効果音\\扉 の 音.wav"), "door"},  // "\" of the folder, letter case of the name
      {Sjis("効果音/扉 の 音.WAV"), "door"},
      {Sjis("..\\ゲーム の データ\\戦闘.wav"), "(none)"},  // leads out, even back in
      {"C:\\Windows\\win.ini", "(none)"},
      {Sjis("効果音"), "(none)"},  // a folder is no sound
  };
  for (const auto& c : cases)
    EXPECT_EQ(Read(OpenDataFile(c.name)), c.content) << SjisToUtf8(c.name);
}

TEST_F(JapaneseFolder, AStagedFileTakesItsNameWholeAndLeavesNothingElse) {
  Write("note", "old");
  UniqueFd folder(::open(".", O_PATH | O_DIRECTORY));
  ASSERT_TRUE(folder);
  std::string why;
  {
    StagedFile file;
    ASSERT_TRUE(file.Create(folder.Get(), why)) << why;
    ASSERT_TRUE(file.Write("new note", why)) << why;
    ASSERT_TRUE(file.PublishOver("note", why)) << why;
  }
  EXPECT_EQ(Read(UniqueFd(::open("note", O_RDONLY))), "new note");
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    entries += !entry.is_directory();
  EXPECT_EQ(entries, 1);
}

TEST_F(JapaneseFolder, ReadingAtAnOffsetLeavesThePositionAlone) {
  Write("bytes", "0123456789");
  UniqueFd fd(::open("bytes", O_RDONLY));
  char at[3] = {}, next[2] = {};
  ASSERT_EQ(::read(fd.Get(), next, 1), 1);
  ASSERT_EQ(::pread(fd.Get(), at, 3, 6), 3);
  ASSERT_EQ(::read(fd.Get(), next, 1), 1);
  EXPECT_EQ(std::string(at, 3), "678");
  EXPECT_EQ(next[0], '1');
}

TEST_F(JapaneseFolder, TheFaceNoteLivesUnderLocalAppData) {
  const std::string local = root_ + "\\AppData Local";
  ASSERT_EQ(::setenv("LOCALAPPDATA", local.c_str(), 1), 0);
  const std::string note = FaceMemo::DefaultFile();
  EXPECT_EQ(note, local + "\\Morvask\\faces");
  Write("face.ttf", "a face");
  FaceMemo(note).Remember("IPAPGothic", {root_ + "\\face.ttf", 0});
  EXPECT_EQ(FaceMemo(note).Find("IPAPGothic"), (FoundFace{root_ + "\\face.ttf", 0}));
}

// Every CP932 character glibc reads comes back as the same bytes, or as the
// bytes glibc writes for it where two codes read the same.
TEST(Cp932, EveryCharacterGoesBothWays) {
  int pairs = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead)
    for (int trail = web::kFirstTrail; trail < web::kFirstTrail + web::kTrails; ++trail) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      const std::u32string text = SjisToUtf32(bytes);
      if (text.size() != 1 || text[0] == U'\uFFFD') continue;  // no character
      const std::string utf8 = SjisToUtf8(bytes);
      ++pairs;
      const auto back = Utf8ToSjis(utf8);
      ASSERT_TRUE(std::holds_alternative<std::string>(back)) << lead << " " << trail;
      EXPECT_EQ(SjisToUtf8(std::get<std::string>(back)), utf8);
    }
  EXPECT_GT(pairs, 7000);
  EXPECT_EQ(std::get<std::string>(Utf8ToSjis("ⅰ≒￢")), "\xFA\x40\x81\xE0\x81\xCA");
  EXPECT_TRUE(std::get<SjisRefusal>(Utf8ToSjis("ok \xC3")).invalidUtf8);
  const auto emoji = std::get<SjisRefusal>(Utf8ToSjis("ab😀"));
  EXPECT_EQ(emoji.offset, 2u);
  EXPECT_FALSE(emoji.invalidUtf8);
}

}  // namespace
}  // namespace morvask
