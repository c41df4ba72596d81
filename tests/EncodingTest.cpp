#include "text/Encoding.h"

#include <gtest/gtest.h>

#include "tests/TestUtil.h"

namespace morvask {
namespace {

using test::Sjis;

TEST(Encoding, DecodesCp932AndReplacesBadBytesOneByOne) {
  struct Case {
    std::string sjis;
    std::string utf8;
    std::u32string utf32;
  };
  const Case cases[] = {
      {"", "", U""},
      {"Morvask 1.0", "Morvask 1.0", U"Morvask 1.0"},
      {Sjis("スペース キー で ぼうけん かいし"), "スペース キー で ぼうけん かいし",
       U"スペース キー で ぼうけん かいし"},
      // Half-width katakana are single bytes.
      {"\xD3\xD9\xCA\xDE\xBD\xB8", "ﾓﾙﾊﾞｽｸ", U"ﾓﾙﾊﾞｽｸ"},
      {"\x82\xAB\x82\xA9\x82\xAD\x81\x46", "きかく：", U"きかく："},
      // 0x5C is a backslash, alone or as a trail byte (表).
      {"C:\\\x95\x5C", "C:\\表", U"C:\\表"},
      // The vendor rows of the code page.
      {"\x87\x40", "①", U"①"},
      {"a\x80-", "a\uFFFD-", U"a\uFFFD-"},
      {"\xA0x", "\uFFFDx", U"\uFFFDx"},
      {"x\xFD\xFF", "x\uFFFD\uFFFD", U"x\uFFFD\uFFFD"},
      {"ab\x82", "ab\uFFFD", U"ab\uFFFD"},
      // A lead byte with a bad trail loses only itself.
      {"\x82 z\x82\xA0", "\uFFFD zあ", U"\uFFFD zあ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SjisToUtf8(c.sjis), c.utf8) << testing::PrintToString(c.sjis);
    EXPECT_EQ(SjisToUtf32(c.sjis), c.utf32) << testing::PrintToString(c.sjis);
  }
}

}  // namespace
}  // namespace morvask
