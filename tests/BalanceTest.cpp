// The bundled adventure's balance, played by the game itself: the opening
// without the sword, each boss at the level its advisor names, and the route
// a straight play takes. Each figure is printed beside its goal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/MainForm.h"
#include "tests/TestUtil.h"
#include "text/Encoding.h"

namespace morvask {
namespace {

const std::filesystem::path kSources = MORVASK_FIXTURES "/../../data/archive";
const std::string kRoute = MORVASK_FIXTURES "/bundled/route.txt";

// The bundled adventure packed as the build packs it, without its sounds
// (which only ever play or fail quietly).
class BundledData {
 public:
  BundledData() {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& file : std::filesystem::directory_iterator(kSources)) {
      std::ifstream in(file.path(), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      entries.emplace_back(file.path().filename().string(), test::Sjis(text.str()));
    }
    dir_.Write("Morvask.dat", test::ArchiveBytes(entries));
  }
  std::string Path() const { return dir_.Path().string(); }

 private:
  test::TempDir dir_;
};

// The bosses, the level their advisors name, and the weapon the hero has
// by then.
struct Boss {
  const char* name;
  int level, weapon;
};
const Boss kBosses[] = {{"ドラゴン", 3, 3}, {"あかドラゴン", 5, 7}, {"まおう", 7, 15}};

// From the village to the field, past the first sign (bumped) and east to
// the cave, the old man and his sword left aside.
constexpr const char* kOpening = "R5 U1 R5 D1 R2 D3 R3 R1 R1 U1 R7 U1 R1 U1 R13 U1";

struct Battle {
  Bytes enemy;
  int level = 0, hpCost = 0;
};

// A game over the bundled adventure, every battle fought out with Enter.
class Player {
 public:
  Player(const BundledData& data, uint32_t seed)
      : cwd_(std::filesystem::current_path()),
        form_(StartOptions{data.Path(), seed}, [](const std::string&) {}) {
    form_.FormKeyUp(VK_SPACE);
  }
  ~Player() { std::filesystem::current_path(cwd_); }

  // Plays moves like "R5 U1"; false once the hero has died.
  bool Walk(const std::string& moves) {
    std::istringstream in(moves);
    std::string move;
    while (in >> move) {
      const int key = move[0] == 'L'   ? VK_LEFT
                      : move[0] == 'R' ? VK_RIGHT
                      : move[0] == 'U' ? VK_UP
                                       : VK_DOWN;
      for (int i = std::stoi(move.substr(1)); i > 0; --i)
        if (!Step(key)) return false;
    }
    return true;
  }

  // Fights one battle as it comes, from full hit points.
  Battle Fight(const Bytes& enemy) {
    form_.BeginBattle(enemy);
    return FightOut();
  }

  TfmMain& Form() { return form_; }
  int steps = 0;
  std::vector<Battle> battles;

 private:
  bool Step(int key) {
    form_.FormKeyUp(key);
    ++steps;
    if (form_.GameState == Fighting) battles.push_back(FightOut());
    return form_.GameState != Idle;
  }

  Battle FightOut() {
    Battle b;
    const Bytes& appeared = form_.mmMes.Lines[form_.mmMes.Lines.Count() - 1];
    b.enemy = appeared.substr(0, appeared.find(' '));
    b.level = form_.Level;
    const int start = form_.Hp;
    int lowest = start;
    while (form_.GameState == Fighting) {
      form_.FormKeyUp(VK_RETURN);
      // The winning blow may raise the level and refill the hit points.
      if (form_.GameState != Walking) lowest = std::min(lowest, form_.Hp);
    }
    b.hpCost = start - lowest;
    return b;
  }

  std::filesystem::path cwd_;
  TfmMain form_;
};

// The arrow-key moves of a route file, its checks left out.
std::string RouteMoves() {
  std::ifstream in(kRoute);
  std::string line, moves;
  while (std::getline(in, line))
    if (!line.empty() && std::string("LRUD").find(line[0]) != std::string::npos)
      moves += line + " ";
  return moves;
}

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

TEST(BalanceTest, AStraightPlayMeetsEachBossNearItsLevelInAFairLength) {
  const BundledData data;
  const std::string moves = RouteMoves();
  std::map<std::string, std::pair<int, int>> levels;  // lowest and highest per boss
  int fewestSteps = INT32_MAX, mostSteps = 0, fewestBattles = INT32_MAX, mostBattles = 0;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    Player player(data, seed);
    const bool lived = player.Walk(moves);
    EXPECT_TRUE(lived) << "the hero died with seed " << seed << " after " << player.steps
                       << " steps at level " << player.Form().Level;
    if (std::getenv("BALANCE_LOG"))
      for (const Battle& b : player.battles)
        std::printf("seed %u: %s at level %d, %d HP\n", seed, SjisToUtf8(b.enemy).c_str(), b.level,
                    b.hpCost);
    for (const Boss& boss : kBosses)
      for (const Battle& b : player.battles)
        if (b.enemy == test::Sjis(boss.name)) {
          auto [it, fresh] = levels.try_emplace(boss.name, b.level, b.level);
          it->second = {std::min(it->second.first, b.level), std::max(it->second.second, b.level)};
          break;
        }
    const int n = static_cast<int>(player.battles.size());
    fewestSteps = std::min(fewestSteps, player.steps);
    mostSteps = std::max(mostSteps, player.steps);
    fewestBattles = std::min(fewestBattles, n);
    mostBattles = std::max(mostBattles, n);
  }
  for (const Boss& boss : kBosses) {
    ASSERT_TRUE(levels.count(boss.name)) << boss.name << " was never met";
    const auto [low, high] = levels[boss.name];
    Print(std::string("level on meeting ") + boss.name + " (20 seeds)",
          std::to_string(low) + " to " + std::to_string(high),
          std::to_string(boss.level - 1) + " to " + std::to_string(boss.level + 1));
    EXPECT_GE(low, boss.level - 1) << boss.name;
    EXPECT_LE(high, boss.level + 1) << boss.name;
  }
  Print("whole route: steps (20 seeds)",
        std::to_string(fewestSteps) + " to " + std::to_string(mostSteps), "500 to 900");
  Print("whole route: battles (20 seeds)",
        std::to_string(fewestBattles) + " to " + std::to_string(mostBattles), "35 to 60");
  EXPECT_GE(fewestSteps, 500);
  EXPECT_LE(mostSteps, 900);
  EXPECT_GE(fewestBattles, 35);
  EXPECT_LE(mostBattles, 60);
}

}  // namespace
}  // namespace morvask
