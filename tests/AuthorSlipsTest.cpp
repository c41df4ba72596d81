// The slips a new author makes, one at a time in a small adventure that
// checks clean: each finding's severity, file, line and words, and the exit
// status `lla build` and `lla check --content` give for it.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>

#include "tests/Finishable.h"
#include "tests/TestUtil.h"
#include "text/ToSjis.h"
#include "tools/check/ContentCheck.h"

namespace morvask {
namespace {

using Entries = std::map<std::string, std::string>;  // UTF-8 name and text

using test::Finishable;

// Check takes an adventure the way the tools meet it: it packs the entries into an archive on
// disk, opens that with TLla, runs CheckContent over it and hands back what PrintFindings would
// show and return. Tests therefore compare the words an author reads, not the fields behind them.
class AuthorSlipsTest : public ::testing::Test {
 protected:
  // The printed findings, and the exit status.
  std::pair<std::vector<std::string>, int> Check(const Entries& entries) {
    // Names go through Sjis as well as texts, since the entries are written here in UTF-8. The map
    // yields them sorted by name, so the packing order doesn't depend on the order a case lists
    // them in.
    std::vector<std::pair<std::string, std::string>> packed;
    for (const auto& [name, text] : entries)
      packed.emplace_back(test::Sjis(name), test::Sjis(text));
    TLla archive;
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function with a
    // result can't compile.
    EXPECT_TRUE(archive.Open(dir_.Write("Morvask.dat", test::ArchiveBytes(packed))));
    const auto findings = CheckContent(Adventure(archive), std::nullopt);
    std::vector<std::string> lines;
    for (const auto& w : findings) lines.push_back(w.Printed());
    // Only the status is wanted from PrintFindings; the text it writes here is dropped, and
    // PrintFindingsTest looks at its layout.
    std::ostringstream out;
    return {lines, PrintFindings(findings, out)};
  }

  // gtest builds a new fixture for each test, so each has its own directory, while several Check
  // calls within one test write to the same one.
  test::TempDir dir_;
};

// The baseline for the cases below. They look for one line among the findings, so a stray finding
// in the unchanged adventure could pass unseen there; here the list must be empty.
TEST_F(AuthorSlipsTest, TheCleanAdventureHasNoFindings) {
  const auto [lines, status] = Check(Finishable());
  EXPECT_EQ(lines, std::vector<std::string>{});
  EXPECT_EQ(status, 0);
}

TEST_F(AuthorSlipsTest, EachSlipIsFoundWithTheSeverityOfItsHarm) {
  struct Case {
    const char* name;
    // Each value is a whole file, not a patch, so a case repeats the lines it leaves alone. Line
    // numbers in the expected text count within this replacement.
    Entries changed;       // entries replaced or added
    // Other findings may stand beside this one, but the line itself must match to the letter:
    // file, place, severity and wording.
    std::string expected;  // one of the printed findings, whole
    // 2 when the worst finding is an error, 1 when there are only warnings.
    int status;
  };
  // Columns count from 1 and point at the item at fault, not always at the command. In
  // "G=z,Change,,,4" the "4" is the 14th character, hence 3:14; in "U=f,Jump,Map9,4,1" the missing
  // map begins at the 10th, hence 5:10, though Jump itself begins at the 5th. Findings about a
  // whole line, such as one without "=", carry no column.
  const std::vector<Case> cases = {
      {"a chip's number where its letter belongs",
       {{"CaveDef.txt", "DefX=1\nDefY=1\nG=z,Change,,,4\nE=g,Ending\nU=f,Jump,Map1,4,1\n"}},
       "CaveDef.txt:3:14: error: \"Change\" writes \"4\", which has no definition on this map: "
       "the cell turns black and blocks (\"4\" is chip \"d\": write \"d\")",
       2},
      {"a full-width comma",
       {{"Map1Def.txt", "DefX=2\nDefY=1\nS=l,Mes,\"ひがし に どうくつ\"\nD=e,Jump，Cave,1,1\n"}},
       "Map1Def.txt:4:5: error: \"Jump，Cave\" is not a command: \"，\" is a full-width comma; "
       "write \",\"; it is skipped",
       2},
      {"a full-width equals sign",
       {{"CaveDef.txt", "DefX=1\nDefY=1\nG=z,Change,,,a\nE＝g,Ending\nU=f,Jump,Map1,4,1\n"}},
       "CaveDef.txt:4: error: the line has no \"=\" and is skipped: \"＝\" is a full-width "
       "equals sign; write \"=\"",
       2},
      {"a pit entered by a one-way jump",
       {{"Map1.txt", "hhhhhhh\nhSaaaDh\nhhPhhhh\n"},
        {"Map1Def.txt",
         "DefX=2\nDefY=1\nS=l,Mes,\"ひがし に どうくつ\"\nD=e,Jump,Cave,1,1\nP=e,Jump,Pit\n"},
        {"Pit.txt", "hhh\nhah\nhhh\n"},
        {"PitDef.txt", "DefX=1\nDefY=1\n"}},
       "Map1Def.txt:5: error: a trap: this \"Jump\" to \"Pit\" (1, 1) leads where the Ending "
       "is out of reach: nothing within reach there opens a way on",
       2},
      {"entry events that jump to each other",
       {{"Map1Def.txt",
         "DefX=2\nDefY=1\nS=l,Mes,\"ひがし に どうくつ\"\nD=e,Jump,Cave,1,1\nIN=,Jump,Cave\n"},
        {"CaveDef.txt",
         "DefX=1\nDefY=1\nIN=,Mes,くらい,Jump,Map1\nG=z,Change,,,a\nE=g,Ending\nU=f,Jump,Map1,4,"
         "1\n"}},
       "Map1Def.txt:5:5: error: entry events jump round for ever: \"Map1\" → \"Cave\" → "
       "\"Map1\"; the game stops them (\"more work than one key may ask for\") on the wrong map",
       2},
      {"a message without its text, which does nothing",
       {{"CaveDef.txt", "DefX=1\nDefY=1\nG=z,Change,,,a\nE=g,Ending\nU=f,Jump,Map1,4,1,Mes\n"}},
       "CaveDef.txt:5:19: warning: \"Mes\" takes an item after it and has none: it does nothing",
       1},
      {"an unknown enemy in the encounters",
       {{"CaveDef.txt",
         "DefX=1\nDefY=1\nEnemy=10,コウモリ\nG=z,Change,,,a\nE=g,Ending\nU=f,Jump,Map1,4,1\n"}},
       "CaveDef.txt:3: error: encounter enemy \"コウモリ\" is not in Enemy.txt",
       2},
      {"a jump to a map that is not there",
       {{"CaveDef.txt", "DefX=1\nDefY=1\nG=z,Change,,,a\nE=g,Ending\nU=f,Jump,Map9,4,1\n"}},
       "CaveDef.txt:5:10: error: \"Jump\" to \"Map9\": no such map (\"Map9.txt\")",
       2},
      {"the same key twice, letter case aside",
       {{"CaveDef.txt",
         "DefX=1\nDefY=1\nG=z,Change,,,a\nE=g,Ending\nU=f,Jump,Map1,4,1\ng=l,Mes,もん\n"}},
       "CaveDef.txt:6: warning: the key \"g\" is defined again: line 3 defines \"G\" and the "
       "game reads only that one (keys ignore letter case)",
       1},
      {"credits wider than the window",
       {{"Credits.txt",
         "#おしまい\n+つくった ひと\nとても とても ながい ながい なまえ の ひと です\n"}},
       "Credits.txt:3: warning: \"とても とても ながい ながい なまえ の ひと です\" is 635 "
       "pixels wide; its place shows 480",
       1},
      {"a boss that cannot be beaten at any level",
       {{"Enemy.txt", "スライム=m,5,3,1,2\nまおう=s,9999,200,50,100\n"},
        {"Map1Def.txt",
         "DefX=2\nDefY=1\nEnemy=10,スライム\nS=l,Mes,\"ひがし に どうくつ\"\nD=e,Jump,Cave,1,1\n"},
        {"CaveDef.txt",
         "DefX=1\nDefY=1\nG=s,Enemy,まおう,Change,3,1,a\nE=g,Ending\nU=f,Jump,Map1,4,1\n"}},
       "CaveDef.txt:3: error: enemy \"まおう\" cannot be beaten: the hero dies even at level "
       "15 with weapon 0, the most the adventure gives (lla check --balance)",
       2},
      {"a boss met far below the level it needs",
       {{"Enemy.txt", "スライム=m,5,3,1,2\nまおう=s,60,20,3,10\n"},
        {"Map1Def.txt",
         "DefX=2\nDefY=1\nEnemy=10,スライム\nS=l,Mes,\"ひがし に どうくつ\"\nD=e,Jump,Cave,1,1\n"},
        {"CaveDef.txt",
         "DefX=1\nDefY=1\nG=s,Enemy,まおう,Change,3,1,a\nE=g,Ending\nU=f,Jump,Map1,4,1\n"}},
       "CaveDef.txt:3: warning: enemy \"まおう\" needs level 5 and is met at about level 1 "
       "(lla check --balance)",
       1},
      {"an opening line wider than the window",
       {{"Opening.txt", "とても とても ながい ながい ながい ながい ながい ながい ぎょう\n"}},
       "Opening.txt:1: warning: \"とても とても ながい ながい ながい ながい ながい ながい ぎょう\" "
       "is 399 "
       "pixels wide; its place shows 334",
       1},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that slips don't add up from one case to the next.
    Entries entries = Finishable();
    // Assignment through the index replaces a file that exists and adds one that doesn't; insert
    // would leave the existing text in place and the slip would never be made.
    for (const auto& [name, text] : c.changed) entries[name] = text;
    const auto [lines, status] = Check(entries);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.expected), lines.end())
        << c.name << ": " << ::testing::PrintToString(lines);
    // The status covers all findings together, so a warning case also fails if its change brings
    // an unexpected error: 2 instead of 1.
    EXPECT_EQ(status, c.status) << c.name;
  }
}

// A tab parts items as a comma does, as the game reads it.
TEST_F(AuthorSlipsTest, ATabBetweenItemsIsNoSlip) {
  Entries entries = Finishable();
  // The tab ends the item ひがし and lets a second Mes begin, just as a comma would. The blank in the
  // second message is kept by its quotes.
  entries["Map1Def.txt"] =
      "DefX=2\nDefY=1\nS=l,Mes,ひがし\tMes,\"に どうくつ\"\nD=e,Jump,Cave,1,1\n";
  EXPECT_EQ(Check(entries).first, std::vector<std::string>{});
  // Without quotes a blank does end the message: "ひがし に" shows only ひがし. Comparing the whole list
  // also proves that the lost rest brings no second finding.
  entries["Map1Def.txt"] = "DefX=2\nDefY=1\nS=l,Mes,ひがし に\nD=e,Jump,Cave,1,1\n";
  EXPECT_EQ(Check(entries).first,
            std::vector<std::string>{"Map1Def.txt:3: warning: the message \"ひがし\" ends at a "
                                     "blank and the rest is lost: put messages with blanks in "
                                     "double quotes"});
}

TEST(PrintFindingsTest, ErrorsComeFirstAndOneLineCloses) {
  // The warning is given first on purpose, so the output shows the sorting. The fourth field is
  // the column, and 0 means none: the first prints as "Map1Def.txt:3:", the second as
  // "CaveDef.txt:4:2:".
  const std::vector<ContentWarning> findings = {
      {"Map1Def.txt", 3, "wide", 0, Severity::kWarning},
      {"CaveDef.txt", 4, "a trap", 2, Severity::kError},
  };
  std::ostringstream out;
  EXPECT_EQ(PrintFindings(findings, out), 2);
  EXPECT_EQ(out.str(),
            "CaveDef.txt:4:2: error: a trap\n"
            "Map1Def.txt:3: warning: wide\n"
            "1 error (1 place can strand a player or stop the game), 1 warning\n");
  // With nothing to report even the closing count is left out.
  std::ostringstream none;
  EXPECT_EQ(PrintFindings({}, none), 0);
  EXPECT_EQ(none.str(), "");
}

// Sources as editors write them: a byte-order mark and CR LF are no text.
TEST(ToSjisTest, AByteOrderMarkIsDroppedAndCountsNoColumn) {
  // The literal is split because a hex escape takes in every hex digit after it: "\xBFD" would
  // read the D of DefX as part of the number. The a below needs the same split.
  EXPECT_EQ(std::get<std::string>(Utf8ToSjis("\xEF\xBB\xBF"
                                             "DefX=1\r\n")),
            "DefX=1\r\n");
  const std::string text =
      "\xEF\xBB\xBF"
      "a😀";
  const auto refusal = std::get<SjisRefusal>(Utf8ToSjis(text));
  // The offset counts bytes of the source with the mark included: three for the mark and one for
  // "a". The column leaves the mark out, so "a" is column 1 and the refused character column 2.
  EXPECT_EQ(refusal.offset, 4u);
  EXPECT_EQ(PlaceOf(text, refusal.offset).column, 2);
  // The same when the text comes in pieces that cut the mark.
  for (size_t cut : {size_t{1}, size_t{2}}) {
    // Pieces of two bytes part the text as EF BB, BF 61, F0 9F, 98 80, cutting both the mark and
    // the refused character, so the stream has to carry unfinished bytes from one Feed to the
    // next.
    SjisStream stream;
    std::string out;
    std::optional<SjisRefusal> said;
    for (size_t at = 0; at < text.size() && !said; at += cut)
      said = stream.Feed(std::string_view(text).substr(at, cut), out);
    ASSERT_TRUE(said);
    // Offset and place count from the start of the whole text, not of the piece that was refused.
    EXPECT_EQ(said->offset, 4u);
    EXPECT_EQ(std::pair(said->place.line, said->place.column), std::pair(1, 2));
    // What came before the refusal has already been written, without the mark.
    EXPECT_EQ(out, "a");
  }
  for (const std::string cutMark : {"\xEF", "\xEF\xBB"}) {  // a mark cut short is no mark
    SjisStream stream;
    std::string out;
    // Feed can't object yet, because the next piece might complete the mark; only Finish knows
    // that nothing follows.
    EXPECT_FALSE(stream.Feed(cutMark, out));
    EXPECT_TRUE(stream.Finish());
  }
  EXPECT_EQ(CodePointName("😀"), "U+1F600");
  // Asked for by name the mark is a character like others; only at the start of a converted text
  // is it dropped.
  EXPECT_EQ(CodePointName("\xEF\xBB\xBF"), "U+FEFF");
}

}  // namespace
}  // namespace morvask
