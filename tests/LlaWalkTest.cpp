// The directory is read a piece at a time, both into the archive's table and
// walked through a small window for listings: entries split between pieces,
// names longer than the window and a directory cut short must come out as
// one read of the whole directory gives them.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstring>

#include "archive/LlaFormat.h"
#include "platform/GameError.h"
#include "platform/UniqueFd.h"
#include "tests/TestUtil.h"

namespace morvask {
namespace {

struct Listed {
  std::string name;
  int64_t offset;
  int32_t size;
  bool operator==(const Listed&) const = default;
};

std::vector<Listed> Walk(int fd, int64_t size, LlaWalk& how) {
  std::vector<Listed> out;
  how = ForEachLlaEntry(fd, size, [&](const LlaEntry& e) {
    out.push_back({std::string(e.name), e.offset, e.size});
  });
  return out;
}

std::vector<Listed> Whole(const LlaLayout& layout) {
  std::vector<Listed> out;
  for (const auto& e : layout.entries) out.push_back({std::string(e.name), e.offset, e.size});
  return out;
}

TEST(LlaWalk, PiecesGiveWhatTheWholeDirectoryGives) {
  std::vector<std::pair<std::string, int32_t>> entries;
  for (int i = 0; i < 30000; ++i) entries.emplace_back("Entry" + std::to_string(i * 7), i % 5);
  entries.emplace_back(std::string(700000, 'L'), 3);  // longer than the window
  entries.emplace_back("", 1);
  entries.emplace_back("after", 2);
  const std::string whole = LlaHeaderAndDirectory(entries);
  test::TempDir dir;
  // The same directory, then one cut short inside its last entry.
  std::string cut = whole.substr(0, whole.size() - 3);
  const int32_t shorter = static_cast<int32_t>(cut.size() - kLlaHeaderSize);
  std::memcpy(cut.data() + 8, &shorter, 4);
  for (const auto& [bytes, cutShort] : {std::pair{whole, false}, std::pair{cut, true}}) {
    UniqueFd fd(::open(dir.Write("a.dat", bytes + "data").c_str(), O_RDONLY));
    const int64_t size = static_cast<int64_t>(bytes.size() + 4);
    auto layout = ReadLlaLayout(fd.Get(), size);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->directoryCutShort, cutShort);
    EXPECT_EQ(layout->entries.size(), entries.size() - (cutShort ? 1 : 0));
    LlaWalk how;
    EXPECT_EQ(Walk(fd.Get(), size, how), Whole(*layout));
    EXPECT_EQ(how, cutShort ? LlaWalk::kCutShort : LlaWalk::kWhole);
  }
}

TEST(LlaWalk, BadMagicAndShortHeadersAsTheReaderTellsThem) {
  test::TempDir dir;
  LlaWalk how;
  UniqueFd other(::open(dir.Write("b.dat", "PK\x03\x04 not ours").c_str(), O_RDONLY));
  EXPECT_TRUE(Walk(other.Get(), 14, how).empty());
  EXPECT_EQ(how, LlaWalk::kBadMagic);
  UniqueFd empty(::open(dir.Write("e.dat", LlaHeaderAndDirectory({})).c_str(), O_RDONLY));
  EXPECT_TRUE(Walk(empty.Get(), kLlaHeaderSize, how).empty());
  EXPECT_EQ(how, LlaWalk::kWhole);
  const std::string longD = std::string("\x07LLA\0\0\0\0\x10\0\0\0abc", 15);
  UniqueFd cut(::open(dir.Write("c.dat", longD).c_str(), O_RDONLY));
  EXPECT_THROW(Walk(cut.Get(), 15, how), GameError);
}

}  // namespace
}  // namespace morvask
