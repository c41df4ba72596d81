/*
 * Plays the battle rules through a real form: the generator's draws, the encounter roll, the start
 * of a battle from the enemy table, attack and flight, and what becomes of the commands queued
 * behind an Enemy command. Play starts the form on a small set of entries, Run gives it commands,
 * and key presses do the rest: Enter attacks, Backspace flees, Space starts again after a death.
 * Tests seed the generator or set the form's fields just before a key, so each outcome can be
 * worked out by hand.
 */
#include <gtest/gtest.h>

#include "battle/Random.h"
#include "tests/GameFixture.h"
#include "text/TextError.h"

namespace morvask {
namespace {

using test::GameTest;
using test::Sjis;
using test::SjisLines;

TEST(RandomTest, DrawsFollowTheGeneratorByHand) {
  // state := state × 0x0000015A00004E35 + 1; a draw is bits 32 to 62.
  const struct {
    // Seeds are unsigned: the last case gives 0x4E35 − 0x15A − 1 = 19674 first, and a seed widened
    // with its sign would not.
    uint32_t seed;
    // Seed 0 makes the state 1, whose upper half is 0, and then 0x0000015A00004E36, whose upper
    // half is 0x15A = 346. Seed 1 reaches that second state at once, so its row is the first one
    // moved up by one.
    std::vector<int32_t> draws;
  } cases[] = {
      {0, {0, 346, 13854878, 1621890440}},
      {1, {346, 13854878, 1621890440, 816282396}},
      {12345, {4271370, 1382990846, 2021515706, 1387358403}},
      {4294967295u, {19674, 386986254, 633379648, 1472523813}},
  };
  for (const auto& c : cases) {
    TRandom random;
    random.Seed(c.seed);
    std::vector<int32_t> got;
    for (size_t i = 0; i < c.draws.size(); ++i) got.push_back(random.Draw());
    EXPECT_EQ(got, c.draws) << c.seed;
  }
  TRandom random;
  random.Seed(12345);
  // The first draw, 4271370, modulo 100.
  EXPECT_EQ(random.Next(100), 70);
}

// Tests replace the map's definition as entries[1], so the order matters. Ghost's quote is left
// open and Blank has no items on purpose.
const test::Entries kField = {
    {"Map1.txt", "aaaaaaaa"},
    {"Map1Def.txt", "Enemy=10,Slime"},
    {"Enemy.txt", "Slime=m,5\nBrute=p,50,20,20,100\nGhost=\"b,1\nBlank=\nWeak=m,1,1,1,100"},
};

TEST_F(GameTest, EncounterWeightsAgainstTheDraw) {
  // Seed 12345 draws 70 first; each table is walked with that number.
  const struct {
    // Weights add up until the sum exceeds the draw: 71 beats 70, but 70 doesn't. 60 and 11 make
    // 71, so Brute comes; −10 and 81 make 71 as well, but −10 and 75 only 65. In "75,,60,Slime"
    // the draw falls to the empty name, which means no battle.
    std::string enemy;
    bool battle;
  } cases[] = {
      {"10,Slime", false},         {"71,Slime", true},     {"70,Slime", false},
      {"75,,60,Slime", false},     {"60,,60,Slime", true}, {"60,Slime,11,Brute", true},
      {"0,Slime,100,Weak", true},  {"127,Slime", true},    {"-10,Slime,75,Weak", false},
      {"-10,Slime,81,Weak", true}, {"100", false},
  };
  for (const auto& c : cases) {
    test::Entries entries = kField;
    entries[1].second = "Enemy=" + c.enemy;
    TfmMain& f = Play(entries);
    f.Random.Seed(12345);
    f.RollEncounter();
    EXPECT_EQ(f.GameState == Fighting, c.battle) << c.enemy;
  }
}

TEST_F(GameTest, AnEmptyUnpairedEncounterRaisesTheRangeError) {
  test::Entries entries = kField;
  // A lone "100" in the table above passes quietly; a lone empty item does not.
  entries[1].second = "Enemy=10,Slime,\"\"";
  TfmMain& f = Play(entries);
  f.Random.Seed(12345);  // 70: past Slime, on to the empty entry
  EXPECT_THROW(f.RollEncounter(), GameError);
}

TEST_F(GameTest, BeginBattleReadsTheTableWithDefaultsAndPaintsTheEnemy) {
  TfmMain& f = Play(kField);
  // The name is found whatever its letter case, and the message shows it as the caller wrote it.
  // The entry gives only chip and hit points, so attack 3, defense 1 and experience 1 are
  // defaults.
  f.BeginBattle("slime");
  EXPECT_EQ(f.GameState, Fighting);
  EXPECT_EQ(f.EnemyHp, 5);
  EXPECT_EQ(f.EnemyAttack, 3);
  EXPECT_EQ(f.EnemyDefense, 1);
  EXPECT_EQ(f.EnemyExp, 1);
  EXPECT_EQ(Messages().back(), Sjis("slime が あらわれた"));
  // The chip fills the 416-pixel square in the middle, black around it.
  const Bitmap& p = f.imgField.Picture;
  ASSERT_EQ(p.Width(), 480);
  EXPECT_EQ(p.Pixel(31, 200), kBlack);
  EXPECT_EQ(p.Pixel(448, 200), kBlack);
  // The square starts at (480 − 416) / 2 = 32 and enlarges the chip 13 times, so chip pixel 16
  // lands at 13 × 16. The index 13 is another matter: m is the 13th letter.
  EXPECT_EQ(p.Pixel(32 + 13 * 16, 13 * 16), f.ilChips[13].picture.Pixel(16, 16));
  // Resizing keeps the battle picture.
  f.SetClientSize(960, 497);
  f.FormResize();
  EXPECT_EQ(f.imgField.Picture.Width(), 480);
}

TEST_F(GameTest, BrokenEnemiesRaiseBeforeTheBattleBegins) {
  // Ghost's open quote swallows the comma, which leaves one item, "b,1", and no item 1 for the hit
  // points.
  const struct {
    std::string name, message;
  } cases[] = {
      {"Nobody", "範囲チェックエラー"},
      {"Blank", "範囲チェックエラー"},
      {"Ghost", "リストのインデックスが範囲を超えています (1)"},
  };
  for (const auto& c : cases) {
    TfmMain& f = Play(kField);
    try {
      f.BeginBattle(c.name);
      FAIL() << c.name;
    } catch (const GameError& e) {
      EXPECT_EQ(e.Message(), Sjis(c.message));
    }
    EXPECT_EQ(f.GameState, Walking);
    // The line count shows that no enemy was announced before the error.
    EXPECT_EQ(f.mmMes.Lines.Count(), 1);
  }
}

TEST_F(GameTest, AttacksDealAtLeastOneAndVictoryGivesOneLevel) {
  TfmMain& f = Play(kField);
  f.Exp = 9;
  f.BeginBattle("Slime");
  f.mmMes.Lines.Clear();
  // 3 − 5 would be −2; the floor makes it 1, just enough for the last hit point. The victory then
  // takes experience from 9 to 10, where level 2 begins.
  f.Attack = 3;
  f.EnemyDefense = 5;
  f.EnemyHp = 1;
  f.FormKeyUp(VK_RETURN);
  EXPECT_EQ(Messages(), SjisLines({"こうげき した", "1 のダメージ", "たおした", "1 の けいけんち",
                                   "レベル が あがった"}));
  EXPECT_EQ(f.Level, 2);
  EXPECT_EQ(f.Hp, 20);
  EXPECT_EQ(f.lbEXP.Caption, "10");
  EXPECT_EQ(f.GameState, Walking);
  f.BeginBattle("Weak");  // 100 experience: enough for several levels, one is gained
  f.FormKeyUp(VK_RETURN);
  EXPECT_EQ(f.Level, 3);
  EXPECT_EQ(f.Exp, 110);
}

TEST_F(GameTest, TheEnemyAnswersAndDeathReturnsToIdle) {
  TfmMain& f = Play(kField);
  f.BeginBattle("Brute");
  f.mmMes.Lines.Clear();
  f.Hp = 2;
  f.EnemyAttack = 8;  // 8 − 3 = 5 damage
  f.FormKeyUp(VK_RETURN);
  EXPECT_EQ(Messages(), SjisLines({"こうげき した", "1 のダメージ", "こうげき された",
                                   "5 のダメージ", "しんだ"}));
  // 2 − 5 is shown as it is, not cut off at 0.
  EXPECT_EQ(f.lbHP.Caption, "-3");
  EXPECT_EQ(f.GameState, Idle);
  EXPECT_EQ(f.MapRows.Count(), 0);
  f.FormKeyUp(VK_SPACE);
  EXPECT_EQ(f.GameState, Walking);
}

TEST_F(GameTest, FlightDiscardsOrKeepsThePendingCommands) {
  // Seed 12345's draws are 70, 46, 6, 3: even, even, even, odd.
  TfmMain& f = Play(kField);
  f.Random.Seed(12345);
  // Drops the three even draws so that the flight gets the odd one.
  for (int i = 0; i < 3; ++i) f.Random.Draw();
  Run("Enemy,Slime,Mes,Done");
  f.mmMes.Lines.Clear();
  f.FormKeyUp(VK_BACK);  // odd: the flight fails and the slime strikes
  EXPECT_EQ(f.GameState, Fighting);
  EXPECT_EQ(Messages(), SjisLines({"にげた", "しくった", "こうげき された", "1 のダメージ"}));
  // "Mes" and "Done" outlast a failed flight, as the battle may still be won.
  EXPECT_EQ(f.PendingCommands.Count(), 2);
  f.Random.Seed(0);
  f.FormKeyUp(VK_BACK);  // even: away
  EXPECT_EQ(f.GameState, Walking);
  EXPECT_EQ(Messages().back(), Sjis("にげた"));
  EXPECT_TRUE(f.PendingCommands.Empty());
}

TEST_F(GameTest, AFailingPendingCommandKeepsItsRestForTheNextVictory) {
  TfmMain& f = Play(kField);
  Run("Enemy,Weak,Mes,one,Change,0,0,,Mes,two");
  EXPECT_THROW(f.FormKeyUp(VK_RETURN), GameError);
  // The error ended the victory before the list was emptied.
  EXPECT_EQ(test::ItemsOf(f.PendingCommands),
            (std::vector<std::string>{"Change", "0", "0", "", "Mes", "two"}));
  EXPECT_EQ(f.GameState, Walking);
}

TEST_F(GameTest, AChainOfBattlesDropsWhatFollowsTheSecondEnemy) {
  TfmMain& f = Play(kField);
  // The second Enemy is met while the first victory's commands are being run. The list is emptied
  // after that run, so "Mes,two" is gone before the second battle is won.
  Run("Enemy,Weak,Mes,one,Enemy,Weak,Mes,two");
  f.FormKeyUp(VK_RETURN);
  EXPECT_EQ(f.GameState, Fighting);
  EXPECT_TRUE(f.PendingCommands.Empty());
  f.FormKeyUp(VK_RETURN);
  EXPECT_EQ(f.GameState, Walking);
  EXPECT_NE(Messages().back(), "two");
}

}  // namespace
}  // namespace morvask
