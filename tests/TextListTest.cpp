/*
 * Checks how TextList breaks text into lines and comma items, finds name=value lines, reports
 * errors and counts its changes, along with the number and error-text helpers used beside it.
 * Lines and Split each fill a fresh list and return its items as a vector, so a table of cases can
 * compare whole results. Expected texts outside ASCII pass through Sjis, because the list works on
 * CP932 bytes.
 */
#include "text/TextList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/GameError.h"
#include "tests/TestUtil.h"

namespace morvask {
namespace {

using test::Sjis;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::vector<Bytes> Lines(std::string_view text) {
  TextList list;
  list.LoadFromText(text);
  return test::ItemsOf(list);
}

std::vector<Bytes> Split(std::string_view text) {
  TextList list;
  list.SetCommaText(text);
  return test::ItemsOf(list);
}

// A break ends a line rather than starting one, so "a\r\n" has no empty line after it. "\r\n" is
// one break but "\n\r" is two. A zero byte ends the text; those cases give their length, since a
// plain literal would stop there by itself.
TEST(TextListLoad, LineBreakRules) {
  struct Case {
    std::string_view text;
    std::vector<Bytes> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"\n", {""}},
      {"\n\nx", {"", "", "x"}},
      {std::string_view("a\nb\0c\nd", 7), {"a", "b"}},
      {std::string_view("\0abc", 4), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.text), c.lines) << testing::PrintToString(c.text);
}

TEST(TextListLookup, FirstMatchIgnoringCaseUntrimmed) {
  TextList list;
  list.LoadFromText("no equals\nEnemy=10,Slime\nENEMY=5,Bat\nDefX =5\nDefY= 7\nEmpty=\n=root");
  EXPECT_EQ(list.Value("enemy"), "10,Slime");
  EXPECT_EQ(list.Value("DefX"), "");  // key has a trailing blank
  EXPECT_EQ(list.Value("DefX "), "5");
  EXPECT_EQ(list.Value("defy"), " 7");  // value keeps its leading blank
  EXPECT_EQ(list.Value("Empty"), "");
  EXPECT_EQ(list.Value(""), "root");
  EXPECT_EQ(list.Value("no equals"), "");
  EXPECT_EQ(list.Value("Enemy=10"), "");  // a key never holds "="
  EXPECT_EQ(list.IndexOfName("ENEMY"), 1);
}

// The Cyrillic line needs care: а is 84 70 and А is 84 40, 30 hex apart, but я is 84 91 and Я is
// 84 60, 31 hex apart. One fixed distance for the whole run would miss the letters after the gap.
TEST(TextListLookup, DoubleByteLettersFoldButKanaDoNot) {
  TextList list;
  list.Add(Sjis("ＡＢＣ=latin"));
  list.Add(Sjis("ΑΩ=greek"));
  list.Add(Sjis("АЯЮ=cyrillic"));
  list.Add(Sjis("ア=kana"));
  EXPECT_EQ(list.Value(Sjis("ａｂｃ")), "latin");
  EXPECT_EQ(list.Value(Sjis("αω")), "greek");
  EXPECT_EQ(list.Value(Sjis("аяю")), "cyrillic");  // lower-case run skips trail byte 0x7F
  EXPECT_EQ(list.Value(Sjis("ア")), "kana");
  EXPECT_EQ(list.Value(Sjis("ｱ")), "");  // half-width kana is another letter
  EXPECT_EQ(list.Value("abc"), "");      // full-width is not ASCII
}

// Blanks separate items just as commas do, and those around a comma add nothing. A comma at the
// very end opens no new item: "a," is one item and "a,," is two. In quotes a doubled quote stands
// for one, and the closing quote ends the item even with no separator after it.
TEST(TextListSplit, CommaListRules) {
  struct Case {
    std::string_view text;
    std::vector<Bytes> items;
  };
  const Case cases[] = {
      {"Mes,Hello World", {"Mes", "Hello", "World"}},
      {"Mes,\"Hello World\"", {"Mes", "Hello World"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,", {"a"}},
      {"a,,", {"a", ""}},
      {"a b", {"a", "b"}},
      {"", {}},
      {" \t ", {}},
      {"  a ,  b  ", {"a", "b"}},
      {"\"a b\",c", {"a b", "c"}},
      {"\"ab\"cd", {"ab", "cd"}},
      {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
      {"\"b,,,,,", {"b,,,,"}},  // unclosed: the rest without its last byte
      {"\"", {""}},
      {"Jump,,3,4", {"Jump", "", "3", "4"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.text), c.items) << c.text;
}

TEST(TextListSplit, DoubleByteCharactersStayWhole) {
  // The ideographic space (81 40) is not a blank; a lone lead byte takes the
  // comma after it into the item.
  EXPECT_THAT(Split(Sjis("こんにちは　せかい,x")), ElementsAre(Sjis("こんにちは　せかい"), "x"));
  EXPECT_THAT(Split("\x83,a,b"), ElementsAre("\x83,a", "b"));
  // In quotes, too, the lead byte takes the byte after it, here a quote, so the item runs on to
  // the next quote: 83 22 78.
  EXPECT_THAT(Split("\"\x83\"x\",y"), ElementsAre("\x83\"x", "y"));
  // "ソ" is 83 5C: its trail byte is a backslash and must not matter.
  EXPECT_THAT(Split(Sjis("ソ,表")), ElementsAre(Sjis("ソ"), Sjis("表")));
}

// Decimals must fit a signed 32-bit number, while hex gives the bit pattern, so $FFFFFFFF is -1.
// Leading zeros do not count against its eight digits. Only leading spaces are skipped, and a sign
// goes with decimals alone. No valid case yields 99, so a refusal cannot pass for a number.
TEST(TextListInt, ReadsDecimalAndHexWithin32Bits) {
  struct Case {
    std::string_view text;
    int32_t value;
  };
  const Case cases[] = {
      {"12", 12},
      {"-12", -12},
      {"+7", 7},
      {"  42", 42},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"0x1F", 31},
      {"0X1f", 31},
      {"$10", 16},
      {"x10", 16},
      {"X10", 16},
      {"$FFFFFFFF", -1},
      {"$000000001", 1},
      {"$80000000", INT32_MIN},
      // Not integers: the default.
      {"12abc", 99},
      {"", 99},
      {" ", 99},
      {"12 ", 99},
      {"1.5", 99},
      {"-$10", 99},
      {"+0x10", 99},
      {"2147483648", 99},
      {"-2147483649", 99},
      {"$100000000", 99},
      {"0x", 99},
      {"$", 99},
      {"-", 99},
      {"\t5", 99},
      {"99999999999999999999", 99},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToIntDef(c.text, 99), c.value) << c.text;
}

TEST(TextListErrors, CarryTheExactTexts) {
  TextList list;
  list.Add("x");
  try {
    (void)list[3];
    FAIL();
  } catch (const GameError& e) {
    EXPECT_EQ(e.Message(), Sjis("リストのインデックスが範囲を超えています (3)"));
  }
  EXPECT_THROW(list.Delete(-1), GameError);
  // With one item in the list, index 1 is already past the end: Put replaces an item and does not
  // append.
  EXPECT_THROW(list.Put(1, "y"), GameError);
  try {
    FirstByte("");
    FAIL();
  } catch (const GameError& e) {
    EXPECT_EQ(e.Message(), Sjis("範囲チェックエラー"));
  }
  EXPECT_EQ(FirstByte("b,5"), 'b');
}

// Whoever looked at a list can tell it changed without keeping a copy.
TEST(TextListChanges, GrowWithEveryChangeAndNotWithReads) {
  TextList list;
  list.LoadFromText("a=1\nb=2");
  // These run in this order on one list, so every index must exist when its turn comes. Assigning
  // a copy of the list to itself leaves the lines equal and must still count, so comparing
  // contents would not do.
  const std::function<void(TextList&)> changes[] = {
      [](TextList& l) { l.PutByte(0, 2, '9'); },  [](TextList& l) { l.Put(1, "c=3"); },
      [](TextList& l) { l.Insert(0, "x"); },      [](TextList& l) { l.Delete(0); },
      [](TextList& l) { l.Add("d=4"); },          [](TextList& l) { l = TextList(l); },
      [](TextList& l) { l.LoadFromText("a=1"); }, [](TextList& l) { l.Clear(); },
  };
  for (const auto& change : changes) {
    const uint64_t before = list.Changes();
    (void)list.Value("a"), (void)list.IndexOfName("b"), (void)list.Count();
    EXPECT_EQ(list.Changes(), before) << "a read";
    change(list);
    // Only growth is asked for, not a step of exactly one.
    EXPECT_GT(list.Changes(), before);
  }
}

TEST(TextListDecimal, PlainDigits) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-3), "-3");
  // The smallest value has no positive counterpart in 32 bits, so negating it before taking the
  // digits would overflow.
  EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
}

// The ")" of "index (1)" is 29 hex, below the period's 2E, so nothing is added; "c" is 63 hex and
// gets one. A text that already ends in a period, or is empty, stays as it is.
TEST(ErrorBox, AppendsPeriodAfterBytesSortingAfterIt) {
  EXPECT_EQ(WithErrorBoxPeriod(Sjis("範囲チェックエラー")), Sjis("範囲チェックエラー."));
  EXPECT_EQ(WithErrorBoxPeriod("index (1)"), "index (1)");
  EXPECT_EQ(WithErrorBoxPeriod("done."), "done.");
  EXPECT_EQ(WithErrorBoxPeriod("abc"), "abc.");
  EXPECT_EQ(WithErrorBoxPeriod(""), "");
}

}  // namespace
}  // namespace morvask
