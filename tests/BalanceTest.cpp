// The bundled adventure's balance, played by the game itself: the opening
// without the sword and each boss at the level its advisor names, each figure
// printed beside its goal. A whole play, and the level each boss is met at,
// is FirstPlayTest's.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/MainForm.h"
#include "tests/BundledPlay.h"
#include "text/Encoding.h"
#include "tools/check/Balance.h"

namespace morvask {
namespace {

using test::Battle;
using test::Boss;
using test::BundledData;
using test::kBosses;
using test::Player;

// From the village to the field, past the first sign (bumped) and east to
// the cave, the old man and his sword left aside.
constexpr const char* kOpening = "R5 U1 R5 D1 R2 D3 R3 R2 U1 R7 U1 R1 U1 R23 U1";

// Value and goal first: the figures' names hold Japanese, which pads unevenly.
void Print(const std::string& figure, const std::string& value, const std::string& goal) {
  std::printf("balance: %-12s goal %-14s %s\n", value.c_str(), goal.c_str(), figure.c_str());
}

TEST(BalanceTest, TheOpeningWithoutTheSwordReachesTheCave) {
  const BundledData data;
  int reached = 0;
  for (uint32_t seed = 0; seed < 100; ++seed) {
    Player player(data, seed);
    reached += player.Walk(kOpening) && player.Form().PlayerX == 2 && player.Form().PlayerY == 2;
  }
  Print("opening without the sword: reach the cave", std::to_string(reached) + " of 100",
        ">= 95 of 100");
  EXPECT_GE(reached, 95);
}

TEST(BalanceTest, EachBossCostsAFairShareAtItsAdvisorsLevel) {
  const BundledData data;
  for (const Boss& boss : kBosses) {
    Player player(data, 1);
    player.Form().SetWeapon(boss.weapon);
    player.Form().SetLevel(boss.level);
    const Battle b = player.Fight(test::Sjis(boss.name));
    const int percent = 100 * b.hpCost / (10 * boss.level);
    Print(std::string(boss.name) + " at level " + std::to_string(boss.level) + ": HP lost",
          std::to_string(percent) + "%", "30% to 80%");
    EXPECT_GE(percent, 30) << boss.name;
    EXPECT_LE(percent, 80) << boss.name;
  }
}

// `lla check --balance` works each fight out by the rules; the game plays it.
TEST(BalanceTest, TheReportsFiguresAreTheGamesOwn) {
  const BundledData data;
  TLla archive;
  ASSERT_TRUE(archive.Open(data.Path() + "/Morvask.dat"));
  const Adventure adventure(archive);
  for (const Boss& boss : kBosses) {
    const auto enemy = EnemyOf(adventure, test::Sjis(boss.name));
    ASSERT_TRUE(enemy) << boss.name;
    for (int level : {boss.level - 1, boss.level, boss.level + 2}) {
      Player player(data, 1);
      player.Form().SetWeapon(boss.weapon);
      player.Form().SetLevel(level);
      const Battle b = player.Fight(test::Sjis(boss.name));
      const FightResult worked = FightAt(*enemy, level, boss.weapon);
      const bool won = player.Form().GameState != Idle;
      EXPECT_EQ(worked.won, won) << boss.name << " at level " << level;
      if (won) {
        EXPECT_EQ(worked.hpLost, b.hpCost) << boss.name << " at level " << level;
      }
    }
  }
  const BalanceReport report = CheckBalance(adventure);
  EXPECT_EQ(report.findings.size(), 0u);
  for (const auto& line : report.lines) std::printf("balance report: %s\n", line.c_str());
}

}  // namespace
}  // namespace morvask
