#include <gtest/gtest.h>

#include <algorithm>

#include "tests/GameFixture.h"

namespace morvask {
namespace {

using test::GameTest;
using test::Sjis;
using test::SjisLines;

TEST_F(GameTest, TileAtReadsPlainTilesDefinitionsAndTheOutside) {
  TfmMain& f = Play({{"Map1.txt", "abc#X\nA9`{\n\x01z"},
                     {"Map1Def.txt", "#=b\nx=h,Mes,Locked\na=c\n9=9\n`=`\n{={"}});
  const struct {
    int x, y, tile;
  } cases[] = {
      {0, 0, 1},           {1, 0, 2},   {2, 0, 3},  // plain tiles
      {3, 0, 2},                                    // "#" defined as b
      {4, 0, 8},                                    // "X" finds the "x" line: keys ignore case
      {0, 1, 3},                                    // "A" finds "a=c"
      {1, 1, 9 - 96 + 48},                          // a digit look gives a negative index
      {2, 1, 0},           {3, 1, 27},              // grave accent 0, "{" 27
      {0, 2, -1},                                   // byte 1 has no definition
      {1, 2, 26},          {2, 2, -1},              // x equal to the row's length is outside
      {-1, 0, -1},         {0, -1, -1}, {0, 3, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(f.TileAt(c.x, c.y), c.tile) << c.x << "," << c.y;
}

TEST_F(GameTest, LoadMapSetsTheStartAndPairsTheEncounters) {
  struct Case {
    std::string enemy;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"30,Slime,20,Bat",
       {"\x1ESlime",
        "\x14"
        "Bat"}},
      {"30,Slime,20", {"\x1ESlime", "20"}},
      {"300,Slime,x,Bat,-1,Imp", {std::string("\x2CSlime"), std::string("\0Bat", 4), "\xFFImp"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    TfmMain& f =
        Play({{"Map1.txt", "aaaa\naaaa"}, {"Map1Def.txt", "DefX=3\nDefY= 1\nEnemy=" + c.enemy}});
    EXPECT_EQ(f.PlayerX, 3);
    EXPECT_EQ(f.PlayerY, 1);  // int() skips leading spaces
    EXPECT_EQ(test::ItemsOf(f.EncounterTable), c.entries) << c.enemy;
  }
}

TEST_F(GameTest, EntryEventRunsOnceWithItsFirstItemDroppedAsALook) {
  Play({{"Map1.txt", "a"}, {"Map1Def.txt", "IN=,Mes,Welcome"}});
  EXPECT_EQ(Messages(), SjisLines({"ぼうけん かいし", "Welcome"}));
  Play({{"Map1.txt", "a"}, {"Map1Def.txt", "IN=Mes,Welcome"}});
  EXPECT_EQ(Messages(), SjisLines({"ぼうけん かいし"}));
}

TEST_F(GameTest, MissingEntriesLoadAsEmptyAndAreReported) {
  TfmMain& f = Play({{"Map1Def.txt", "DefX=2\nDefY=3\nEnemy=5,Slime\nIN=,Mes,Hi"}});
  EXPECT_EQ(f.MapRows.Count(), 0);
  EXPECT_EQ(f.PlayerX, 2);
  EXPECT_EQ(f.EncounterTable.Count(), 1);
  EXPECT_EQ(Messages().back(), "Hi");
  EXPECT_EQ(warnings_, std::vector<std::string>{"Map1.txt: no such entry; the map has no rows"});
  TfmMain& g = Play({{"Map1.txt", "ab#"}});
  EXPECT_EQ(g.MapDefs.Count(), 0);
  EXPECT_EQ(g.PlayerX, 0);
  EXPECT_EQ(g.TileAt(2, 0), -1);
  // Jumping to a missing map drops the previous one.
  g.LoadMap("Nowhere");
  EXPECT_EQ(g.MapRows.Count(), 0);
  EXPECT_EQ(warnings_.back(), "NowhereDef.txt: no such entry; the map has no definitions");
}

TEST_F(GameTest, MapsWhoseEntryEventsJumpToEachOtherStopNestingAndStayUsable) {
  TfmMain& f = Play({{"Map1.txt", "aaa"},
                     {"Map1Def.txt", "DefX=1\nIN=,Mes,one,Jump,Map2"},
                     {"Map2.txt", "bbb\nbbb"},
                     {"Map2Def.txt", "DefX=2\nIN=,Mes,two,Jump,Map1"}});
  EXPECT_EQ(f.GameState, Walking);
  EXPECT_EQ(f.mmMes.Lines.Count(), 1 + 64);  // the start line and 64 loads' greetings
  EXPECT_EQ(warnings_, std::vector<std::string>{"Map1: map loads stopped: nested deeper than 64"});
  // The cap ends the whole chain: no load finished, so none redrew.
  EXPECT_TRUE(f.imgField.Picture.Empty());
  f.FormKeyUp(VK_RIGHT);  // the game goes on
  EXPECT_EQ(f.GameState, Walking);
  EXPECT_FALSE(f.imgField.Picture.Empty());
}

// Each level swallowing the cap's error ran its second jump: 2^64 loads.
TEST_F(GameTest, TwoJumpsInAnEntryEventEndAtTheNestingCap) {
  TfmMain& f = Play({{"Map1.txt", "aaa"}, {"Map1Def.txt", "IN=,Jump,Map1,0,0,Jump,Map1,0,0"}});
  EXPECT_EQ(f.GameState, Walking);
  EXPECT_EQ(warnings_, std::vector<std::string>{"Map1: map loads stopped: nested deeper than 64"});
}

// Twenty maps, each entering the next four times: 4^19 loads, none nested
// deep. The work of one event run is bounded instead: the run ends there,
// the rest of the cell's event included, and says so once.
TEST_F(GameTest, EntryEventsThatMultiplyTheirWorkAreBounded) {
  test::Entries entries = {{"Map1.txt", "aX"}, {"Map1Def.txt", "X=a,Jump,M0,1,0,Mes,after"}};
  for (int k = 0; k < 20; ++k) {
    const std::string next = ",Jump,M" + std::to_string(k + 1);
    entries.push_back(
        {"M" + std::to_string(k) + "Def.txt", "IN=,Mes,m" + next + next + next + next});
  }
  TfmMain& f = Play(entries);
  warnings_.clear();
  f.FormKeyUp(VK_RIGHT);
  const auto lines = Messages();
  EXPECT_GT(lines.size(), 20u);
  EXPECT_LT(lines.size(), 10000u);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "after"), 0);
  // Said once; the hero, put back on a map with no rows, is said stranded too.
  EXPECT_EQ(std::count(warnings_.begin(), warnings_.end(),
                       "M0: map loads stopped: more work than one key may ask for"),
            1);
  EXPECT_EQ(std::count_if(warnings_.begin(), warnings_.end(),
                          [](const std::string& w) { return w.find("stopped") != w.npos; }),
            1);
  f.FormKeyUp(VK_LEFT);  // the next key starts with a fresh budget
  EXPECT_EQ(f.GameState, Walking);
}

// Outside any load a list is bounded too: a cell's own event stops.
TEST_F(GameTest, ALongEventStopsWhenItsWorkRunsOut) {
  std::string sounds;
  for (int i = 0; i < 60; ++i) sounds += ",Se,x.wav";
  TfmMain& f =
      Play({{"Map1.txt", "aX"}, {"Map1Def.txt", "X=a,Mes,before" + sounds + ",Mes,after"}});
  f.FormKeyUp(VK_RIGHT);
  EXPECT_EQ(Messages(), std::vector<std::string>{"before"});
  EXPECT_EQ(warnings_.back(), "event stopped: more work than one key may ask for");
}

TEST_F(GameTest, ErrorsWhileLoadingAreSwallowedStopTheLoadAndAreReported) {
  TfmMain& f = Play({{"Map1.txt", "aa"}, {"Map1Def.txt", "DefX=1\nIN=,Change,0,0,,Mes,after"}});
  EXPECT_EQ(f.PlayerX, 1);
  EXPECT_EQ(Messages(), SjisLines({"ぼうけん かいし"}));
  EXPECT_TRUE(f.imgField.Picture.Empty());  // the redraw came after the error
  EXPECT_EQ(warnings_,
            std::vector<std::string>{"Map1Def.txt: entry event stopped: 範囲チェックエラー"});
}

}  // namespace
}  // namespace morvask
