/*
 * Opens files by the names an adventure may give them and checks which file, if any, comes back.
 * Each test runs inside a temporary "data" folder made the current directory, so relative paths in
 * the tests mean that folder, and its parent serves as the outside. Read() turns the outcome into
 * text that can be compared with what Write() stored.
 */
#include "platform/DataFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/TestUtil.h"

namespace morvask {
namespace {

namespace fs = std::filesystem;
using test::Sjis;
using test::TempDir;

// The data folder is the current directory, as the game makes it.
class DataFileTest : public ::testing::Test {
 protected:
  DataFileTest() : cwd_(fs::current_path()) {
    fs::create_directories(root_.Path() / "data" / "Sound");
    fs::current_path(root_.Path() / "data");
  }
  // Leaves the folder before root_ is destroyed, as the destructor's body runs ahead of the
  // members' own, so the process is not left standing in a removed directory.
  ~DataFileTest() override { fs::current_path(cwd_); }
  std::string Read(std::string_view name) {
    // "(none)" stands for a refused or missing file; an opened file that gives no bytes reads as
    // "" instead.
    UniqueFd fd = OpenDataFile(name);
    if (!fd) return "(none)";
    char buffer[64] = {};
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    return std::string(buffer, n > 0 ? n : 0);
  }
  void Write(const fs::path& path, std::string_view bytes) {
    root_.Write((fs::path("data") / path).string(), bytes);
  }

  fs::path cwd_;
  TempDir root_;
};

TEST_F(DataFileTest, NamesWrittenOnWindowsFindTheirFiles) {
  Write("door.wav", "door");
  Write("Sound/Town.MID", "town");
  Write("ダンジョン.mid", "dungeon");  // a UTF-8 name on disk
  Write("case.wav", "lower");
  Write("CASE.wav", "upper");
  const struct {
    std::string name, content;
  } cases[] = {
      {"door.wav", "door"},
      {"DOOR.WAV", "door"},
      {"Sound\\town.mid", "town"},
      {"sound/TOWN.mid", "town"},
      {".\\Sound\\\\Town.MID", "town"},
      {Sjis("ダンジョン.mid"), "dungeon"},
      {"case.wav", "lower"},  // an exact match wins over a folded one
      {"CASE.wav", "upper"},
      {"Case.wav", "upper"},  // of several folded matches, the first in byte order
      {"missing.wav", "(none)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.name), c.content) << c.name;
}

TEST_F(DataFileTest, NamesReachingOutsideOrAtOtherThingsAreRefused) {
  Write("secret.wav", "outside");
  fs::rename(root_.Path() / "data" / "secret.wav", root_.Path() / "secret.wav");
  ASSERT_EQ(::mkfifo("pipe.wav", 0600), 0);  // nobody writes: opening it must not wait
  const std::string outside = (root_.Path() / "secret.wav").string();
  for (const std::string& name :
       {outside, std::string("../secret.wav"), std::string("..\\secret.wav"),
        std::string("Sound/../../secret.wav"), std::string("\\secret.wav"),
        std::string("C:\\secret.wav"), std::string("pipe.wav"), std::string("Sound"),
        std::string(""), std::string("/dev/zero")})
    EXPECT_EQ(Read(name), "(none)") << name;

  // Links resolve inside the data folder; one that leaves it is no file.
  Write("Sound/in.wav", "inside");
  fs::create_symlink("../secret.wav", "up.wav");
  fs::create_symlink(outside, "absolute.wav");
  fs::create_symlink("../../secret.wav", "Sound/upper.wav");
  fs::create_symlink("..", "Parent");
  fs::create_symlink("Sound/in.wav", "link.wav");
  fs::create_symlink("../Sound", "Sound/Again");
  // "Parent/data/Sound/in.wav" ends inside the data folder again but is refused, because the path
  // leaves it on the way. "parent" checks that a link found by folding letter case gets the same
  // treatment.
  for (const char* name : {"up.wav", "absolute.wav", "Sound/upper.wav", "Parent/secret.wav",
                           "parent/secret.wav", "Parent/data/Sound/in.wav"})
    EXPECT_EQ(Read(name), "(none)") << name;
  // ".." in a link is no fault by itself: "Sound/Again" climbs one level and is still inside.
  EXPECT_EQ(Read("link.wav"), "inside");
  EXPECT_EQ(Read("Sound/Again/in.wav"), "inside");
}

TEST_F(DataFileTest, AShiftJisTrailByteThatLooksLikeABackslashSeparatesNothing) {
  const std::string name = Sjis("表.wav");  // 0x95 0x5C
  ASSERT_EQ(name[1], '\\');
  // Stored under its Shift-JIS bytes, unlike the UTF-8 name in the first test, so the name has to
  // match as it stands.
  Write(name, "table");
  EXPECT_EQ(Read(name), "table");
}

}  // namespace
}  // namespace morvask
