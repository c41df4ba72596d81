#pragma once
// An adventure's balance worked out by the game's own rules, which leave
// nothing to chance in a battle: the hero strikes first for attack less
// defense (at least 1), the enemy answers while it lives; level n has 10n hit
// points, attack 3n plus the weapon and defense 3n; a win that brings the
// experience to 10n² makes the next level, with full hit points.
//
// What it assumes of a player: they take the scripted fights in the order
// the route model finds them, carrying the strongest weapon given on the way,
// each from full hit points; crossing a map the first time they take as many
// steps as the farthest cell in reach lies from where they arrive, and win
// the random battles those steps meet (the map's weights in a hundred), each
// worth its list's average experience among the enemies they can beat. The
// highest level the adventure allows is where a patient player gets with
// kMostBattles more random battles of the maps in reach.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/check/Adventure.h"
#include "tools/check/ContentCheck.h"

namespace morvask {

struct EnemyStats {
  int64_t hp = 10, attack = 3, defense = 1, exp = 1;
};

// The enemy as a battle reads it from Enemy.txt; nullopt when it is missing.
std::optional<EnemyStats> EnemyOf(const Adventure& adventure, std::string_view name);

struct FightResult {
  bool won = false;
  int64_t hpLost = 0;  // from full hit points; all of them in a loss
};
FightResult FightAt(const EnemyStats& enemy, int64_t level, int64_t weapon);
// The lowest level that wins with this weapon; nullopt above kMaxLevel.
std::optional<int64_t> LevelToWin(const EnemyStats& enemy, int64_t weapon);

inline constexpr int64_t kMaxLevel = 10000;
inline constexpr int64_t kMostBattles = 1000;

struct BalanceReport {
  std::vector<std::string> lines;        // the report, one fight a line
  std::vector<ContentWarning> findings;  // an enemy never beaten, a boss met far too early
};
BalanceReport CheckBalance(const Adventure& adventure);

}  // namespace morvask
