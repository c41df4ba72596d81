/*
 * Runs comma-separated event commands in a game started on a tiny world and compares the messages,
 * map rows, player position and battle state they leave. Play() starts the game and Run() takes
 * one command list, so table tests call Play() again for a fresh state in each case. Expected
 * Japanese text goes through Sjis() or SjisLines(), because the game holds its strings in
 * Shift-JIS.
 */
#include <gtest/gtest.h>

#include "tests/GameFixture.h"
#include "text/TextError.h"

namespace morvask {
namespace {

using test::GameTest;
using test::Sjis;
using test::SjisLines;

// Map1 has three rows and Town two, so the row count tells which map is loaded. Row 1 of Map1 is
// short on purpose: (2, 1) lies inside the map's height but past that row's end.
const test::Entries kWorld = {
    {"Map1.txt", "aaaa\naa\naaaa"},
    {"Map1Def.txt", "DefX=1\nDefY=0"},
    {"Town.txt", "bbbbbb\nbbbbbb"},
    {"TownDef.txt", "DefX=5\nDefY=1\nIN=,Mes,Town"},
    {"Enemy.txt", "Slime=m,5,1,1,1\nBoss=s,1,1,1,1"},
};

TEST_F(GameTest, MessagesFollowTheCommaListRules) {
  const struct {
    std::string commands;
    std::vector<std::string> lines;
  } cases[] = {
      {"Mes,Hello,Mes,World", {"Hello", "World"}},
      {"mes,Hello", {}},
      {"Mes,Hello World", {"Hello"}},
      {"Mes,\"Hello, World\"", {"Hello, World"}},
      {"Mes", {}},
      {"Nothing,Mes,After", {"After"}},
      {"Ending,Mes,After", {}},
      {"Mes,\"やどや へ ようこそ\"", {"やどや へ ようこそ"}},
  };
  for (const auto& c : cases) {
    Play(kWorld);
    Form().mmMes.Lines.Clear();
    Run(c.commands);
    EXPECT_EQ(Messages(), SjisLines(c.lines)) << c.commands;
  }
}

TEST_F(GameTest, JumpForms) {
  // An empty or non-numeric coordinate leaves the player at (1, 0), which is both Map1's start and
  // where they already stand, so these cases do not tell the two apart.
  const struct {
    std::string commands;
    int rows, x, y;
  } cases[] = {
      {"Jump,Town", 2, 5, 1},   {"Jump,Town,3,0", 2, 3, 0}, {"Jump,,3,2", 3, 3, 2},
      {"Jump,,,2", 3, 1, 2},    {"Jump", 3, 1, 0},          {"Jump,,x,y", 3, 1, 0},
      {"Jump,Town,7", 2, 5, 1},  // a lone coordinate is a stray word
  };
  for (const auto& c : cases) {
    TfmMain& f = Play(kWorld);
    Run(c.commands);
    EXPECT_EQ(f.MapRows.Count(), c.rows) << c.commands;
    EXPECT_EQ(f.PlayerX, c.x) << c.commands;
    EXPECT_EQ(f.PlayerY, c.y) << c.commands;
  }
}

TEST_F(GameTest, ChangeRewritesOneCellWithinTheMapAndAlwaysConsumesItsArguments) {
  const struct {
    std::string commands;
    std::vector<std::string> rows;
  } cases[] = {
      {"Change,2,0,c", {"aaca", "aa", "aaaa"}},
      {"Change,2,1,c", {"aaaa", "aa", "aaaa"}},  // row 1 is too short
      {"Change,-1,0,c,Mes,x", {"aaaa", "aa", "aaaa"}},
      {"Change,0,3,c", {"aaaa", "aa", "aaaa"}},
      {"Change,,,b", {"abaa", "aa", "aaaa"}},        // the cell under the player
      {"Change,0,0,hello", {"haaa", "aa", "aaaa"}},  // one byte only
      {"Change,0,0", {"aaaa", "aa", "aaaa"}},
  };
  for (const auto& c : cases) {
    TfmMain& f = Play(kWorld);
    f.mmMes.Lines.Clear();
    Run(c.commands);
    EXPECT_EQ(test::ItemsOf(f.MapRows), c.rows) << c.commands;
  }
  // The table compares rows alone, so the out-of-range form runs once more to show that its three
  // arguments were skipped and "Mes" still ran.
  Run("Change,-1,0,c,Mes,x");
  EXPECT_EQ(Messages(), SjisLines({"x"}));
  EXPECT_THROW(Run("Change,0,0,,x"), GameError);  // inside the map, nothing to write
}

TEST_F(GameTest, InnAndWeapons) {
  TfmMain& f = Play(kWorld);
  f.Hp = 3;
  Run("Yado,Mes,Rested");
  EXPECT_EQ(f.Hp, 10);
  EXPECT_EQ(f.lbHP.Caption, "10");
  EXPECT_EQ(Messages().back(), "Rested");
  // Attack is the weapon's power plus 3 here: 5 gives 8. A power that is no number, as in "Buki,x"
  // below, leaves the old weapon in place.
  Run("Buki,5");
  EXPECT_EQ(f.WeaponPower, 5);
  EXPECT_EQ(f.Attack, 8);
  EXPECT_EQ(f.stWeapon.Caption, Sjis("こんぼう"));
  Run("Buki,7,どうのつるぎ");
  EXPECT_EQ(f.WeaponPower, 7);
  EXPECT_EQ(f.stWeapon.Caption, Sjis("どうのつるぎ"));
  Run("Buki,x");
  EXPECT_EQ(f.WeaponPower, 7);
}

TEST_F(GameTest, EnemyDefersTheRestUntilTheBattleIsWon) {
  TfmMain& f = Play(kWorld);
  Run("Enemy,Boss,Mes,Won");
  EXPECT_EQ(f.GameState, Fighting);
  EXPECT_EQ(test::ItemsOf(f.PendingCommands), (std::vector<std::string>{"Mes", "Won"}));
  // One Enter wins against Boss, and winning runs the deferred commands and empties the list.
  f.FormKeyUp(VK_RETURN);
  EXPECT_EQ(f.GameState, Walking);
  EXPECT_EQ(Messages().back(), "Won");
  EXPECT_TRUE(f.PendingCommands.Empty());
}

TEST_F(GameTest, AMissingEnemyLeavesThePendingCommandsAlone) {
  TfmMain& f = Play(kWorld);
  f.PendingCommands.Add("Mes");
  f.PendingCommands.Add("Old");
  // The lookup has to fail before the state or the pending list is touched; otherwise "Old" would
  // be lost to a battle that never began.
  EXPECT_THROW(Run("Enemy,Nobody,Mes,New"), GameError);
  EXPECT_EQ(f.GameState, Walking);
  EXPECT_EQ(test::ItemsOf(f.PendingCommands), (std::vector<std::string>{"Mes", "Old"}));
}

TEST_F(GameTest, GameOverEndsTheGameAndTheList) {
  TfmMain& f = Play(kWorld);
  Run("GameOver,Mes,After");
  EXPECT_EQ(f.GameState, Idle);
  EXPECT_EQ(Messages().back(), Sjis("しんだ"));
  EXPECT_EQ(f.MapRows.Count(), 0);
}

// Long lists are consumed from the front without moving the rest; the
// results stay those of deleting item by item.
TEST_F(GameTest, LongListsRunEveryCommandInOrder) {
  TfmMain& f = Play(kWorld);
  f.mmMes.Lines.Clear();
  std::string commands;
  // Seven items a round make 210000 in all, which would crawl if each removal moved the rest. The
  // last round, 29999, is odd and writes "b".
  for (int i = 0; i < 30000; ++i)
    commands += "Mes," + std::to_string(i) + ",Change,0,0," + (i % 2 ? "b," : "c,") + "Stray,";
  Run(commands + "Yado");
  const auto lines = Messages();
  ASSERT_EQ(lines.size(), 30000u);
  EXPECT_EQ(lines[29999], "29999");
  EXPECT_EQ(f.MapRows[0], "baaa");
}

TEST_F(GameTest, LongEncounterListsPairInOrder) {
  std::string enemy;
  for (int i = 0; i < 30001; ++i) enemy += std::to_string(i % 100) + ",E" + std::to_string(i) + ",";
  TfmMain& f = Play({{"Map1.txt", "a"}, {"Map1Def.txt", "Enemy=" + enemy + "7"}});
  ASSERT_EQ(f.EncounterTable.Count(), 30002);
  // An entry is one weight byte followed by the name. 30000 % 100 is 0, so the explicit length 7
  // keeps the leading NUL from ending the string.
  EXPECT_EQ(f.EncounterTable[30000], std::string("\0E30000", 7));
  // 12345 % 100 is 45, or 0x2D. The literal is split because the "E" would otherwise be read as
  // another hex digit of the escape.
  EXPECT_EQ(f.EncounterTable[12345],
            "\x2D"
            "E12345");
  EXPECT_EQ(f.EncounterTable[30001], "7");  // unpaired
}

}  // namespace
}  // namespace morvask
