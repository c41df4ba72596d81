// The key indexes of long text lists and of the archive directory must answer
// exactly what a first-match scan answers, whatever the keys hold.
#include "text/KeyIndex.h"

#include <gtest/gtest.h>

#include <random>

#include "archive/Lla.h"
#include "tests/TestUtil.h"
#include "text/TextList.h"

namespace morvask {
namespace {

using test::Sjis;

// Keys that fold alike, differ by a blank, cross the eight-byte words the
// hash reads, or hold double-byte letters, kana and lone lead bytes.
std::vector<Bytes> TrickyKeys() {
  // The list is built anew on each call, so callers may add to their copy. Fullwidth, Greek and
  // Cyrillic pairs must fold like "a" and "A", while "ア" and its halfwidth form stay two different
  // keys unless the comparison itself joins them.
  return {"a",
          "A",
          "ab",
          "AB",
          "DefX",
          "DEFX",
          "DefX ",
          " defx",
          "",
          "#",
          "1",
          "Enemy",
          "abcdefgh",
          "ABCDEFGH",
          "abcdefghi",
          "LongerThanSixteenBytes",
          "longerthansixteenbytes",
          Sjis("ＡＢ"),
          Sjis("ａｂ"),
          Sjis("ΑΩ"),
          Sjis("αω"),
          Sjis("АЯ"),
          Sjis("ая"),
          Sjis("ア"),
          Sjis("ｱ"),
          "\x82",
          "x\x82",
          Sjis("名前Name"),
          Sjis("名前NAME")};
}

// The plain reference the indexes are measured against. A line counts only if it holds "=", its
// key ends at the first one, and the lowest matching line wins: in "a=1", "A=2" the key "A" gives
// 0.
template <class Lines>
int ScanForKey(const Lines& lines, std::string_view key) {
  for (size_t i = 0; i < lines.size(); ++i) {
    auto eq = lines[i].find('=');
    if (eq != Bytes::npos && SameTextIgnoringCase(std::string_view(lines[i]).substr(0, eq), key))
      return static_cast<int>(i);
  }
  return -1;
}

std::vector<Bytes> Lookups() {
  std::vector<Bytes> keys = TrickyKeys();
  // A line's key stops before its first "=", so a lookup that itself holds "=" has to come back as
  // not found.
  for (const Bytes& k : TrickyKeys()) keys.push_back(k + "=");
  keys.push_back("a=b");
  keys.push_back("missing");
  return keys;
}

Bytes RandomLine(std::mt19937& random) {
  const std::vector<Bytes> keys = TrickyKeys();
  const Bytes& key = keys[random() % keys.size()];
  switch (random() % 5) {
    case 0:
      return key;  // no "=": not a key=value line
    case 1:
      // With key "a" this gives "a=a=7", whose key is still "a" and whose value is "a=7". It also
      // yields archive names that hold "=".
      return key + "=" + key + "=" + std::to_string(random() % 100);
    default:
      return key + "=" + std::to_string(random() % 100);
  }
}

// A failed ASSERT leaves only this helper, so the calling test goes on to its next change.
void ExpectSameAsScan(const TextList& list, const char* when) {
  for (const Bytes& key : Lookups()) {
    const int expected = ScanForKey(list.Items(), key);
    ASSERT_EQ(list.IndexOfName(key), expected) << when << ": " << testing::PrintToString(key);
    // The cut relies on the matched name having as many bytes as the key: "DefX=42" found as
    // "DEFX" is cut at 4 + 1 and leaves "42". A miss must not index the list with -1.
    const Bytes value = expected < 0 ? Bytes{} : list.Items()[expected].substr(key.size() + 1);
    EXPECT_EQ(list.Value(key), value) << when;
  }
}

TEST(KeyIndex, HashFoldsLetterCaseAndStopsAtTheKeysEnd) {
  for (auto [a, b] :
       std::vector<std::pair<Bytes, Bytes>>{{"DefX", "dEFx"},
                                            {"LongerThanSixteenBytes", "LONGERTHANSIXTEENBYTES"},
                                            {Sjis("ＡＢ名"), Sjis("ａｂ名")},
                                            {Sjis("xΩя"), Sjis("Xωя")}}) {
    EXPECT_EQ(FoldedHash(a), FoldedHash(b)) << a;
    size_t length = 0;
    bool hasEquals = false;
    // The hash must stop at the first "=". Comparing with b instead of a holds because the two
    // fold alike.
    EXPECT_EQ(FoldedKeyHash(a + "=" + b, length, hasEquals), FoldedHash(b)) << a;
    EXPECT_EQ(length, a.size());
    EXPECT_TRUE(hasEquals);
    // Without "=" the whole text is hashed, and the flag left true by the previous call has to be
    // reset.
    EXPECT_EQ(FoldedKeyHash(a, length, hasEquals), FoldedHash(a));
    EXPECT_FALSE(hasEquals);
  }
  EXPECT_NE(FoldedHash("DefX"), FoldedHash("DefX "));
  // The explicit length keeps the zero byte in the key; a key filled up with zeros must not pass
  // for one that really ends in a zero.
  EXPECT_NE(FoldedHash("a"), FoldedHash(std::string_view("a\0", 2)));
}

TEST(KeyIndex, LongListsAnswerAsAScanDoesThroughEveryChange) {
  std::mt19937 random(12);
  TextList list;
  for (int i = 0; i < 300; ++i) list.Add(RandomLine(random));
  ExpectSameAsScan(list, "loaded");
  list.Put(150, "a=put");
  list.Put(0, "ENEMY=first");
  ExpectSameAsScan(list, "after Put");
  // The bound is read again each time because the list shrinks. Every deletion shifts the lines
  // behind it, leaving 200.
  for (int i = 0; i < 100; ++i) list.Delete(static_cast<int>(random() % list.Count()));
  ExpectSameAsScan(list, "after Delete");
  list.Insert(0, "=root");
  // Inserting at Count() appends. After "=root" there are 201 lines, so "missing" is found for the
  // first time, at 201.
  list.Insert(list.Count(), "missing=last");
  ExpectSameAsScan(list, "after Insert");
  TextList copy = list;
  // Only the copy's lines move down by one; an index shared with the original would now answer
  // wrongly for one of them.
  copy.Insert(0, "DEFX=copy");
  ExpectSameAsScan(copy, "a changed copy");
  ExpectSameAsScan(list, "the original of a copy");
  // Two lines replace 202, so a position remembered from before could lie past the end.
  list.LoadFromText("a=1\nA=2");
  ExpectSameAsScan(list, "reloaded short");
  list.Clear();
  for (int i = 0; i < 40; ++i) list.Add(RandomLine(random));
  ExpectSameAsScan(list, "cleared and refilled");
}

TEST(KeyIndex, ArchiveFindsAsTheDirectoryScanDoes) {
  std::mt19937 random(7);
  std::vector<std::pair<std::string, std::string>> entries;
  std::vector<Bytes> lines;  // the directory as name=index lines
  for (int i = 0; i < 2000; ++i) {
    Bytes line = RandomLine(random);
    // Cuts off the random number at the last "=", so "a=a=7" becomes the name "a=a"; a line
    // without "=" is a name as it stands.
    Bytes name = line.substr(0, line.rfind('=') == Bytes::npos ? line.size() : line.rfind('='));
    entries.emplace_back(name, std::to_string(i));
    lines.push_back(name + "=" + std::to_string(i));
  }
  test::TempDir dir;
  TLla archive;
  ASSERT_TRUE(archive.Open(dir.Write("big.dat", test::ArchiveBytes(entries))));
  // The line's value must read as a number, which it does not when the name
  // itself holds "=".
  auto expected = [&](const Bytes& key) -> const TLla::FileInLla* {
    const int line = ScanForKey(lines, key);
    // The first match decides even when it is unusable: if entry 12 is named "a=a", its line
    // "a=a=12" answers for "a" and gives null, though a later entry may be plain "a".
    if (line < 0 || entries[line].first.find('=') != Bytes::npos) return nullptr;
    return &archive.Entries()[line];
  };
  // The first lookup scans, the later ones go through the index.
  for (const Bytes& key : Lookups())
    EXPECT_EQ(archive.Find(key), expected(key)) << testing::PrintToString(key);
  ASSERT_TRUE(archive.Open(dir.File("big.dat")));  // again: the index starts afresh
  for (const Bytes& key : {Bytes("DEFX"), Bytes(Sjis("ａｂ")), Bytes("a")})
    EXPECT_EQ(archive.Find(key), expected(key)) << key;
}

}  // namespace
}  // namespace morvask
