// The routes of `lla check --content`: a small adventure that can be
// finished, and each way of spoiling it.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "tests/Finishable.h"
#include "tests/TestUtil.h"
#include "tools/check/ContentCheck.h"

namespace morvask {
namespace {

using Entries = std::map<std::string, std::string>;  // UTF-8 name and text

using test::Finishable;

// Each test takes the entries of a finishable adventure, changes some and reads the warnings back
// as text.
class RoutesTest : public ::testing::Test {
 protected:
  // Takes the same way as a real archive: names and texts become Shift_JIS, are packed into a
  // file, and are read back by TLla before CheckContent walks them. Each call writes the same file
  // name, so it sees only its own entries.
  std::vector<std::string> Check(const Entries& entries) {
    std::vector<std::pair<std::string, std::string>> packed;
    for (const auto& [name, text] : entries)
      packed.emplace_back(test::Sjis(name), test::Sjis(text));
    TLla archive;
    EXPECT_TRUE(archive.Open(dir_.Write("Morvask.dat", test::ArchiveBytes(packed))));
    std::vector<std::string> out;
    for (const auto& w : CheckContent(Adventure(archive), std::nullopt))
      out.push_back(w.ToString());
    return out;
  }

  test::TempDir dir_;
};

TEST_F(RoutesTest, AFinishableAdventureHasNoWarnings) {
  EXPECT_EQ(Check(Finishable()), std::vector<std::string>{});
}

// A case replaces whole entries, so the line number in its expected warning counts from the top of
// the entry as given there, or of the one in Finishable if the case leaves it alone.
TEST_F(RoutesTest, EachSpoiledRouteIsNamedWithItsEntryAndLine) {
  struct Case {
    const char* name;
    Entries changed;       // entries replaced or added
    std::string expected;  // the start of one of the warnings
  };
  // Cells are (column, row) from 0. In "ending walled in" the door at (3, 1) may open, but (4, 1)
  // is still wall before E at (5, 1). The jump to Pit names no cell, so the warning shows Pit's
  // DefX and DefY, (1, 1). The second way into Cave lands at (4, 1), east of the gate Q at (3, 1),
  // while the lever V that opens it stands west at (2, 1). W at (5, 2) touches only the ending's
  // cell, so nobody gets to it before the game is over.
  const std::vector<Case> cases = {
      {"no ending at all",
       {{"CaveDef.txt", "DefX=1\nDefY=1\nG=z,Change,,,a\nE=g,Mes,Bye\nU=f,Jump,Map1,4,1\n"}},
       "Map1Def.txt: no event says \"Ending\""},
      {"ending walled in",
       {{"Cave.txt", "hhhhhhh\nhaaGhEh\nhUhhhhh\n"}},
       "CaveDef.txt:4: \"Ending\" is out of reach"},
      {"a pit with no way out",
       {{"Map1.txt", "hhhhhhh\nhSaaaDh\nhhPhhhh\n"},
        {"Map1Def.txt",
         "DefX=2\nDefY=1\nS=l,Mes,\"ひがし に どうくつ\"\nD=e,Jump,Cave,1,1\nP=e,Jump,Pit\n"},
        {"Pit.txt", "hhh\nhah\nhhh\n"},
        {"PitDef.txt", "DefX=1\nDefY=1\n"}},
       "Map1Def.txt:5: a trap: this \"Jump\" to \"Pit\" (1, 1) leads where the Ending is out of "
       "reach"},
      {"a second way in behind a gate its lever opens",
       {{"Map1.txt", "hhhhhhh\nhSaaaDh\nhhBhhhh\n"},
        {"Map1Def.txt",
         "DefX=2\nDefY=1\nS=l,Mes,\"ひがし に どうくつ\"\nD=e,Jump,Cave,1,1\nB=e,Jump,Cave,4,1\n"},
        {"Cave.txt", "hhhhhhh\nhaVQaEh\nhUhhhhh\n"},
        {"CaveDef.txt",
         "DefX=1\nDefY=1\nV=l,Mes,\"もん を あけよう\",Change,3,1,a\nQ=h,Mes,\"もん\"\nE=g,Ending\n"
         "U=f,Jump,Map1,4,1\n"}},
       "Map1Def.txt:5: a trap: this \"Jump\" to \"Cave\" (4, 1) leads where the way back to the "
       "rest of the map stays shut: \"Change,3,1,a\" of \"V\" at (2, 1) would open (3, 1)"},
      {"a map behind walls",
       {{"Map1.txt", "hhhhhhh\nhSaaaDh\nhhhhhhh\nhKhhhhh\n"},
        {"Map1Def.txt",
         "DefX=2\nDefY=1\nS=l,Mes,\"ひがし に どうくつ\"\nD=e,Jump,Cave,1,1\nK=e,Jump,Far\n"},
        {"Far.txt", "hhh\nhah\nhhh\n"},
        {"FarDef.txt", "DefX=1\nDefY=1\n"}},
       "FarDef.txt: the map \"Far\" is never reached"},
      {"an event behind walls",
       {{"Cave.txt", "hhhhhhh\nhaaGaEh\nhUhhhWh\nhhhhhhh\n"},
        {"CaveDef.txt",
         "DefX=1\nDefY=1\nG=z,Change,,,a\nE=g,Ending\nU=f,Jump,Map1,4,1\nW=l,Mes,Hi\n"}},
       "CaveDef.txt:6: the event of \"W\" at (5, 2) never runs"},
      {"a door drawn like its wall",
       {{"CaveDef.txt", "DefX=1\nDefY=1\nG=h,Change,,,a\nE=g,Ending\nU=f,Jump,Map1,4,1\n"}},
       "CaveDef.txt:3: \"G\" at (3, 1) opens the way (\"Change\") but is drawn like the walls"},
      {"a door drawn as a mountain among stone",
       {{"CaveDef.txt", "DefX=1\nDefY=1\nG=i,Change,,,a\nE=g,Ending\nU=f,Jump,Map1,4,1\n"}},
       "CaveDef.txt:3: \"G\" at (3, 1) opens the way (\"Change\") but is drawn like the walls"},
      {"a hint naming a cell without a message",
       {{"CaveDef.txt",
         "DefX=1\nDefY=1\nG=h,Change,,,a\nE=g,Ending\nU=f,Jump,Map1,4,1\nhint G E\n"}},
       "CaveDef.txt:6: the hint names \"E\", which shows no message on this map"},
      {"a weak weapon given again after a strong one",
       {{"Map1Def.txt", "DefX=2\nDefY=1\nS=l,Buki,3,こんぼう2\nD=e,Jump,Cave,1,1\n"},
        {"Cave.txt", "hhhhhhh\nhaaGaEh\nhUWhhhh\n"},
        {"CaveDef.txt",
         "DefX=1\nDefY=1\nG=z,Change,,,a\nE=g,Ending\nU=f,Jump,Map1,4,1\nW=l,Buki,7,つるぎ\n"}},
       "Map1Def.txt:3: the reward \"Buki,3,こんぼう2\" is given again when \"Map1\" is entered "
       "again, after the stronger \"Buki,7,つるぎ\" (CaveDef.txt:6)"},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so one case's damage doesn't carry over into the next.
    Entries entries = Finishable();
    for (const auto& [name, text] : c.changed) entries[name] = text;
    const auto warnings = Check(entries);
    bool found = false;
    // With a start position of 0, rfind matches only at the beginning of the warning. Other
    // warnings may appear beside the expected one, since one spoiled entry can have several
    // effects.
    for (const auto& w : warnings) found = found || w.rfind(c.expected, 0) == 0;
    EXPECT_TRUE(found) << c.name << ": " << ::testing::PrintToString(warnings);
  }
}

// The counterpart of two cases above: the same door and the same kind of repeated reward, but in
// settings where they must pass.
TEST_F(RoutesTest, ADoorSpokenOfIsNoWallAndTheOnlyWeaponMayComeAgain) {
  Entries entries = Finishable();
  // The door looks like stone, but the old man on its map tells of it.
  entries["Cave.txt"] = "hhhhhhh\nhaaGaEh\nhUTbhhh\n";
  // G is drawn as h like the walls, which alone brings a warning. The hint line ties it to T,
  // whose message is on the same map and whose cell (2, 2) can be reached from (2, 1), before the
  // door at (3, 1).
  entries["CaveDef.txt"] =
      "DefX=1\nDefY=1\nG=h,Change,,,a\nE=g,Ending\nU=f,Jump,Map1,4,1\n"
      "T=l,Mes,\"ひがし の かべ は うごく\"\nhint G T\n";
  // One weapon, given on every visit: nothing stronger is lost.
  entries["Map1Def.txt"] = "DefX=2\nDefY=1\nS=l,Buki,3,こんぼう2\nD=e,Jump,Cave,1,1\n";
  // The whole list is compared with an empty one, so a new warning of another kind fails this too.
  EXPECT_EQ(Check(entries), std::vector<std::string>{});
}

}  // namespace
}  // namespace morvask
