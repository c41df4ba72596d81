/*
 * Writes small archives into a temporary folder and checks how TLla opens them, finds entries and
 * extracts them. Sound archives come from ArchiveBytes; damaged ones are put together by hand as
 * magic, four zero bytes, directory size, directory and data. A directory entry is a name, a NUL
 * and a four-byte size, with no offset stored: offsets follow from the sizes before them. A wrong
 * magic makes Open return false, while files that cannot be opened or read raise GameError.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "archive/Lla.h"
#include "platform/GameError.h"
#include "tests/TestUtil.h"

namespace morvask {
namespace {

using test::ArchiveBytes;
using test::Sjis;
using test::TempDir;

// Lowest byte first. The unsigned cast gives negative sizes their two's complement bytes: 5
// becomes 05 00 00 00, -1 becomes four FF bytes.
std::string Le32(int32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

// A failed extraction is recorded but does not end the test; the text returned is whatever reached
// the stream.
std::string ExtractText(const TLla& a, std::string_view name) {
  MemoryStream s;
  EXPECT_TRUE(a.Extract(name, &s)) << name;
  return s.Data();
}

class ArchiveTest : public ::testing::Test {
 protected:
  // Each call writes the same a.dat, so a test that needs a second file beside it picks another
  // name.
  std::string Make(std::string_view bytes) { return dir_.Write("a.dat", bytes); }
  TempDir dir_;
  TLla archive_;
};

TEST_F(ArchiveTest, OpensFindsAndExtractsEntries) {
  auto path = Make(ArchiveBytes({{"Map1.txt", "abc\r\n"}, {"Enemy.txt", "Slime=m,5"}, {"", "e"}}));
  ASSERT_TRUE(archive_.Open(path));
  ASSERT_EQ(archive_.Entries().size(), 3u);
  // Offsets run back to back after the directory.
  const auto& e = archive_.Entries();
  // "abc" with its CR and LF is 5 bytes.
  EXPECT_EQ(e[1].offset, e[0].offset + 5);
  EXPECT_EQ(archive_.Find("enemy.txt"), &e[1]);
  EXPECT_EQ(archive_.Find(""), &e[2]);
  EXPECT_EQ(archive_.Find("Map2.txt"), nullptr);
  EXPECT_EQ(ExtractText(archive_, "ENEMY.TXT"), "Slime=m,5");
  // The entry exists; it is the missing stream that makes this false.
  EXPECT_FALSE(archive_.Extract("Map1.txt", nullptr));
  MemoryStream none;
  EXPECT_FALSE(archive_.Extract("nothing", &none));
  EXPECT_TRUE(none.Data().empty());
}

TEST_F(ArchiveTest, ExtractAppendsAtThePosition) {
  ASSERT_TRUE(archive_.Open(Make(ArchiveBytes({{"a", "xy"}, {"z", ""}}))));
  MemoryStream s;
  ASSERT_TRUE(archive_.Extract("a", &s));
  ASSERT_TRUE(archive_.Extract("a", &s));
  ASSERT_TRUE(archive_.Extract("z", &s));  // zero size copies nothing
  EXPECT_EQ(s.Data(), "xyxy");
  // Back at position 0, the two bytes replace the first "xy" and the stream keeps its four bytes,
  // with the position left after the second.
  s.Rewind();
  ASSERT_TRUE(archive_.Extract("a", &s));
  EXPECT_EQ(s.Data(), "xyxy");  // overwritten in place
  EXPECT_EQ(s.Position(), 2u);
}

TEST_F(ArchiveTest, FirstOfCaseEqualNamesWinsAndEqualsSignHides) {
  // Lookup treats the directory as NAME=INDEX lines split at the first "=". The third entry reads
  // "b=c=2", so its key is "b" and its value "c=2", and it hides the real "b" behind it.
  ASSERT_TRUE(archive_.Open(Make(ArchiveBytes(
      {{"Map1.txt", "first"}, {"MAP1.TXT", "second"}, {"b=c", "eq"}, {"b", "hidden"}}))));
  EXPECT_EQ(ExtractText(archive_, "map1.txt"), "first");
  EXPECT_EQ(archive_.Find("b=c"), nullptr);  // a key never holds "="
  EXPECT_EQ(archive_.Find("b"), nullptr);    // "b=c=2": its value is no number
  EXPECT_EQ(archive_.Find("B"), nullptr);
}

// The full-width letters are stored as capitals and sought as small ones, the ASCII ending the
// other way round, so both kinds must fold.
TEST_F(ArchiveTest, DoubleByteNamesFoldLikeTheDirectoryLookup) {
  ASSERT_TRUE(archive_.Open(Make(ArchiveBytes({{Sjis("ＭＡＰ.txt"), "w"}}))));
  EXPECT_NE(archive_.Find(Sjis("ｍａｐ.TXT")), nullptr);
}

TEST_F(ArchiveTest, EmptyDirectoryAndReopen) {
  ASSERT_TRUE(archive_.Open(Make(ArchiveBytes({{"old", "1"}}))));
  auto second = dir_.Write("b.dat", ArchiveBytes({}));
  // An archive with no entries is still a valid one, and opening it drops the entries of the one
  // before.
  EXPECT_TRUE(archive_.Open(second));
  EXPECT_TRUE(archive_.Entries().empty());
  EXPECT_EQ(archive_.Find("old"), nullptr);
}

TEST_F(ArchiveTest, BadMagicLeavesItEmpty) {
  // A good archive is opened first, so the checks below show that a refused one also clears what
  // was loaded.
  ASSERT_TRUE(archive_.Open(Make(ArchiveBytes({{"x", "1"}}))));
  std::string bytes = ArchiveBytes({{"x", "1"}});
  // The magic is compared by exact byte: "l" for "L" is enough to refuse it.
  bytes[1] = 'l';
  EXPECT_FALSE(archive_.Open(dir_.Write("bad.dat", bytes)));
  EXPECT_FALSE(archive_.IsOpen());
  EXPECT_EQ(archive_.Find("x"), nullptr);
  MemoryStream s;
  EXPECT_FALSE(archive_.Extract("x", &s));
}

TEST_F(ArchiveTest, MissingFileRaisesTheFileOpenError) {
  try {
    archive_.Open(dir_.File("Morvask.dat"));
    FAIL();
  } catch (const GameError& e) {
    // The message holds the path exactly as it was passed to Open, between Shift-JIS texts.
    EXPECT_EQ(e.Message(), Sjis("ファイル ") + dir_.File("Morvask.dat") + Sjis(" は開けません"));
  }
}

TEST_F(ArchiveTest, DamagedHeadersRaiseTheReadError) {
  const std::string magic("\x07LLA", 4);
  // Files that end inside the magic, a directory said to be 5 bytes long with only 3 behind it,
  // and a negative directory size.
  const std::string cases[] = {"", "\x07L", magic, magic + "\0\0\0\0",
                               magic + std::string(4, '\0') + Le32(5) + "abc",
                               magic + std::string(4, '\0') + Le32(-1),
                               // A 2 GB directory in a tiny file: refused without allocating it.
                               magic + std::string(4, '\0') + Le32(0x7FFFFFFF) + "tiny"};
  for (const auto& bytes : cases) {
    // A new archive for each case, so none depends on what the one before left.
    TLla a;
    EXPECT_THROW(a.Open(dir_.Write("d.dat", bytes)), GameError) << bytes.size();
  }
}

TEST_F(ArchiveTest, DirectoryEndsAtAnEntryThatDoesNotFit) {
  const std::string head = std::string("\x07LLA", 4) + std::string(4, '\0');
  // The first directory ends in a name without its NUL, the second in a size with two of its four
  // bytes. Either way the entry before it stays usable, and its single byte is the "Z" after the
  // directory.
  std::string dir1 = std::string("ok\0", 3) + Le32(1) + "noNul";
  std::string dir2 = std::string("ok\0", 3) + Le32(1) + std::string("cut\0\x01\x00", 6);
  for (const auto& dir : {dir1, dir2}) {
    ASSERT_TRUE(archive_.Open(Make(head + Le32(static_cast<int32_t>(dir.size())) + dir + "Z")));
    ASSERT_EQ(archive_.Entries().size(), 1u);
    EXPECT_EQ(ExtractText(archive_, "ok"), "Z");
  }
}

TEST_F(ArchiveTest, EntriesPastTheEndOrNegativeRaiseAndWriteNothing) {
  const std::string head = std::string("\x07LLA", 4) + std::string(4, '\0');
  // One entry claims 100 bytes where 5 follow, the other a negative size. Open accepts both; the
  // error comes only when they are extracted.
  std::string dir = std::string("long\0", 5) + Le32(100) + std::string("neg\0", 4) + Le32(-5);
  ASSERT_TRUE(archive_.Open(Make(head + Le32(static_cast<int32_t>(dir.size())) + dir + "short")));
  for (auto name : {"long", "neg"}) {
    MemoryStream s;
    // Text already in the stream shows that a refused entry adds nothing and removes nothing.
    s.Write("keep");
    try {
      archive_.Extract(name, &s);
      FAIL() << name;
    } catch (const GameError& e) {
      EXPECT_EQ(e.Message(), Sjis("ストリームからの読み込みエラー"));
    }
    EXPECT_EQ(s.Data(), "keep");
  }
}

// Sizes that sum to a negative offset: the offsets are computed without
// wrapping, and an entry outside the data area is refused before anything is
// reserved for it.
TEST_F(ArchiveTest, SizesThatMoveAnOffsetOutsideTheDataAreRefused) {
  const std::string head = std::string("\x07LLA", 4) + std::string(4, '\0');
  // The second entry starts 0x7FFFFFF0 bytes before the data and ends exactly where the data
  // begin, so a check of its end alone would let it through.
  const std::string wrap =
      std::string("\0", 1) + Le32(-0x7FFFFFF0) + std::string("a\0", 2) + Le32(0x7FFFFFF0);
  // Here "b" starts 20 bytes before the data, which puts its 5 bytes inside the header and
  // directory.
  const std::string back = std::string("n\0", 2) + Le32(-20) + std::string("b\0", 2) + Le32(5);
  for (const auto& dir : {wrap, back}) {
    ASSERT_TRUE(archive_.Open(Make(head + Le32(static_cast<int32_t>(dir.size())) + dir + "hello")));
    // The last entry is the one whose offset the negative size before it has moved.
    const auto& last = archive_.Entries().back();
    MemoryStream s;
    EXPECT_THROW(archive_.ExtractEntry(last, s), GameError) << last.offset;
    EXPECT_TRUE(s.Data().empty());
  }
}

// Neither blocks on a FIFO nor reads a folder as a short archive: each is a
// file that cannot be opened, with the system's reason.
TEST_F(ArchiveTest, OnlyRegularFilesOpen) {
  const std::string fifo = dir_.File("Morvask.dat");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The message is the same for both; only Reason tells them apart.
  const std::pair<std::string, std::string> cases[] = {{fifo, "not a regular file"},
                                                       {dir_.Path().string(), "Is a directory"}};
  for (const auto& [path, reason] : cases) {
    try {
      archive_.Open(path);
      FAIL() << path;
    } catch (const FileOpenError& e) {
      EXPECT_EQ(e.Message(), Sjis("ファイル ") + path + Sjis(" は開けません"));
      EXPECT_EQ(e.Reason(), reason);
    }
  }
}

}  // namespace
}  // namespace morvask
