/*
 * Estimates whether the scripted fights of an adventure can be won. Balancer walks the places of a
 * RouteMap twice from level 1: the first pass finds the highest level and best weapon, the second
 * records the level at which each fight is met, and Judge turns those records into lines and
 * findings. Both passes share fights_ and encounters_, which must be emptied in between, while
 * highest_ and bestWeapon_ carry over. The fight arithmetic is in FightAt; LevelToWin searches
 * over it.
 */
#include "tools/check/Balance.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "text/Encoding.h"
#include "tools/check/RouteMap.h"

namespace morvask {
namespace {

using namespace routes;

// A boss met this many levels below the one it needs is a warning.
constexpr int64_t kFarBelow = 3;

int64_t Percent(int64_t part, int64_t whole) {
  return whole > 0 ? 100 * part / whole : 0;
}

int64_t PowerOf(const Command& c, int64_t had) {
  // An unreadable number yields the power already had, so the weapon stays as it is.
  return StrToIntDef(c.args[0].text, static_cast<int32_t>(had));
}

// A win's experience, and the one level it may bring.
void Win(int64_t& level, int64_t& exp, int64_t gained) {
  exp += gained;
  // Experience adds up and is never spent: level 2 needs 10 in all, level 3 needs 40. A win worth
  // 100 at level 1 still brings only level 2; later wins bring the rest.
  if (exp >= 10 * level * level && level < kMaxLevel) ++level;
}

// A map's random battles: each enemy with its chance in a hundred steps.
struct Encounters {
  std::vector<std::pair<int64_t, EnemyStats>> enemies;
  // Includes the weight of enemies that are not in the table, so it can exceed the sum over the
  // list.
  int64_t weights = 0;
};

// Wins `battles` random battles, each worth the experience the list gives
// on average among the enemies the hero can beat then.
void WinBattles(int64_t& level, int64_t& exp, int64_t weapon, const Encounters& list,
                int64_t battles) {
  for (int64_t i = 0; i < battles && level < kMaxLevel; ++i) {
    // Worked out anew for each battle, because a level gained may make more enemies beatable.
    // Weights 30 and 10 with experience 2 and 10 average (60 + 100) / 40 = 4.
    int64_t sum = 0, weights = 0;
    for (const auto& [weight, e] : list.enemies)
      if (FightAt(e, level, weapon).won) {
        sum += weight * e.exp;
        weights += weight;
      }
    // With nothing beatable the level cannot change, so further rounds would be the same.
    if (weights == 0) return;
    Win(level, exp, std::max<int64_t>(1, sum / weights));
  }
}

struct ScriptedFight {
  const Map* map;
  const Definition* definition;
  Bytes name;
  EnemyStats enemy;
  int64_t level, weapon;
};

class Balancer {
 public:
  explicit Balancer(const Adventure& a) : a_(a), map_(a) {}

  BalanceReport Run() {
    BalanceReport report;
    // Without places or with an incomplete route the report stays empty.
    if (map_.Places().empty() || !map_.Complete()) return report;
    // First the patient player, who passes a fight lost on the way without
    // its experience: the highest level; then each fight met in its turn.
    FollowTheRoute();
    Encounters all;
    for (const auto& [map, list] : encounters_)
      for (const auto& e : list.enemies) all.enemies.push_back(e);
    // Tops up the level with random battles from all the maps crossed. Only the enemy list matters
    // here, so the total in all.weights is left at 0.
    WinBattles(highest_, highestExp_, bestWeapon_, all, kMostBattles);
    fights_.clear();
    // encounters_ also remembers which maps were crossed; left full, the second pass would skip
    // every random battle.
    encounters_.clear();
    raise_ = true;
    FollowTheRoute();
    for (const ScriptedFight& f : fights_) Judge(f, report);
    return report;
  }

 private:
  void FollowTheRoute() {
    int64_t level = 1, exp = 0, weapon = StartingWeapon();
    // A map can appear in several places; a command already met is neither fought nor recorded
    // again.
    std::set<std::pair<const Definition*, const Command*>> met;
    for (const Place& p : map_.Places()) {
      // Crossing a map the first time: as many steps as the farthest cell in
      // reach is from where the hero arrives.
      if (!encounters_.count(p.map)) {
        const Encounters& list = encounters_[p.map] = EncountersOf(*p.map);
        // The weights act as a percentage per step: 40 steps with weights of 15 in all make 6
        // battles.
        WinBattles(level, exp, weapon, list, Crossing(p) * list.weights / 100);
      }
      for (const auto& d : p.map->definitions) {
        if (!p.ran.count(&d)) continue;
        for (const auto& c : d.commands) {
          if (c.neverRuns || c.args.empty()) continue;
          if (c.word == Word::kBuki) weapon = std::max(weapon, PowerOf(c, weapon));
          if (c.word != Word::kEnemy || !met.insert({&d, &c}).second) continue;
          const auto enemy = EnemyOf(a_, c.args[0].text);
          if (!enemy) continue;
          // Recorded before the outcome is decided, so the level is the one the hero arrives with,
          // and lost fights are judged too.
          fights_.push_back({p.map, &d, c.args[0].text, *enemy, level, weapon});
          // A fight lost here is won later, at the level it takes, if any.
          const auto need = LevelToWin(*enemy, weapon);
          // The first pass skips a fight that is too hard now; the second skips it only if it
          // needs more than the highest level found.
          if (!need || (*need > level && (!raise_ || *need > highest_))) continue;
          if (*need > level) {
            // The experience at which Win raises level need - 1 to need; for level 5 that is 160.
            // Without it, level and experience would disagree.
            exp = std::max(exp, 10 * (*need - 1) * (*need - 1));
            level = *need;
          }
          Win(level, exp, enemy->exp);
        }
      }
    }
    // Only the first pass sets the highest values; the second one uses them as its ceiling.
    if (raise_) return;
    highest_ = level;
    highestExp_ = exp;
    bestWeapon_ = weapon;
  }

  // The steps to the farthest cell the hero can walk to, from the landing.
  static int64_t Crossing(const Place& p) {
    // A breadth-first walk, so the first count written to a cell is its shortest distance; -1
    // marks a cell not yet visited.
    std::vector<int64_t> steps(p.seen.size(), -1);
    if (!p.Seen(p.landing)) return 0;
    std::deque<Pos> queue{p.landing};
    steps[p.At(p.landing)] = 0;
    int64_t farthest = 0;
    while (!queue.empty()) {
      const Pos at = queue.front();
      queue.pop_front();
      farthest = std::max(farthest, steps[p.At(at)]);
      for (const Pos& s : kSteps) {
        const Pos next{at.x + s.x, at.y + s.y};
        if (!p.Seen(next) || steps[p.At(next)] >= 0) continue;
        steps[p.At(next)] = steps[p.At(at)] + 1;
        queue.push_back(next);
      }
    }
    return farthest;
  }

  int64_t StartingWeapon() const {
    auto text = ReadEntry(a_.Archive(), "Weapon.txt");
    if (!text) return 0;
    TextList lines;
    lines.LoadFromText(*text);
    const auto items = SplitItems(lines.Count() > 0 ? lines[0] : Bytes());
    return items.empty() ? 0 : StrToIntDef(items[0].text, 0);
  }

  Encounters EncountersOf(const Map& map) const {
    Encounters list;
    const auto items = SplitItems(map.defs.Value("Enemy"));
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
      // The weight is taken as a signed byte: 200 becomes -56 and the pair is skipped, while 300
      // becomes 44.
      const int64_t weight = static_cast<signed char>(StrToIntDef(items[i].text, 0) & 0xFF);
      if (weight <= 0) continue;
      if (auto e = EnemyOf(a_, items[i + 1].text)) list.enemies.emplace_back(weight, *e);
      // An unknown enemy still adds to the chance of a battle, though not to the average
      // experience.
      list.weights += weight;
    }
    return list;
  }

  void Judge(const ScriptedFight& f, BalanceReport& report) const {
    const FightResult then = FightAt(f.enemy, f.level, f.weapon);
    const FightResult best = FightAt(f.enemy, highest_, bestWeapon_);
    // Uses the weapon held at the meeting, unlike best, so need can be empty for a fight that a
    // later weapon wins.
    const auto need = LevelToWin(f.enemy, f.weapon);
    const std::string entry = SjisToUtf8(f.map->DefsEntry());
    const std::string at = entry + ":" + std::to_string(f.definition->line) + ": ";
    std::string line = at + Q(f.name) + " (HP " + std::to_string(f.enemy.hp) + ", attack " +
                       std::to_string(f.enemy.attack) + ", defense " +
                       std::to_string(f.enemy.defense) + "): met at level " +
                       std::to_string(f.level) + " with weapon " + std::to_string(f.weapon) + ": " +
                       Outcome(then, f.level) + "; needs level " +
                       (need ? std::to_string(*need) : "over " + std::to_string(kMaxLevel)) +
                       "; at level " + std::to_string(highest_) + " (the highest) with weapon " +
                       std::to_string(bestWeapon_) + ": " + Outcome(best, highest_);
    report.lines.push_back(line);
    // An enemy that cannot be beaten gives only the error. Otherwise, for a fight met at level 4,
    // needing level 7 passes and needing level 8 is a warning.
    if (!best.won)
      report.findings.push_back(
          {entry, f.definition->line,
           "enemy " + Q(f.name) + " cannot be beaten: the hero dies even at level " +
               std::to_string(highest_) + " with weapon " + std::to_string(bestWeapon_) +
               ", the most the adventure gives (lla check --balance)",
           0, Severity::kError});
    else if (need && *need > f.level + kFarBelow)
      report.findings.push_back({entry, f.definition->line,
                                 "enemy " + Q(f.name) + " needs level " + std::to_string(*need) +
                                     " and is met at about level " + std::to_string(f.level) +
                                     " (lla check --balance)",
                                 0, Severity::kWarning});
  }

  static std::string Outcome(const FightResult& r, int64_t level) {
    return r.won ? "wins, losing " + std::to_string(Percent(r.hpLost, 10 * level)) + "% of HP"
                 : "loses";
  }

  const Adventure& a_;
  RouteMap map_;
  std::vector<ScriptedFight> fights_;
  int64_t highest_ = 1, highestExp_ = 0, bestWeapon_ = 0;
  bool raise_ = false;  // the second pass: a fight lost is fought at the level it needs
  std::map<const Map*, Encounters> encounters_;
};

}  // namespace

std::optional<EnemyStats> EnemyOf(const Adventure& adventure, std::string_view name) {
  if (adventure.EnemyTable().IndexOfName(name) < 0) return std::nullopt;
  TextList items;
  // The added commas make sure items 1 to 4 exist even for a short or empty entry; empty ones then
  // take the defaults below.
  items.SetCommaText(adventure.EnemyTable().Value(name) + ",,,,,");
  return EnemyStats{StrToIntDef(items[1], 10), StrToIntDef(items[2], 3), StrToIntDef(items[3], 1),
                    StrToIntDef(items[4], 1)};
}

FightResult FightAt(const EnemyStats& enemy, int64_t level, int64_t weapon) {
  const int64_t blow = std::max<int64_t>(1, 3 * level + weapon - enemy.defense);
  const int64_t answer = std::max<int64_t>(1, enemy.attack - 3 * level);
  // Rounds up. Level 2 with weapon 3 against HP 20, attack 10 and defense 2 strikes for 7 and is
  // struck for 4, so it takes 3 blows.
  const int64_t blows = std::max<int64_t>(1, (enemy.hp + blow - 1) / blow);
  const int64_t hp = 10 * level;
  // The hero strikes first, so the last blow goes unanswered: in that example 2 × 4 = 8 of 20 HP
  // are lost. Losing exactly all HP counts as a defeat.
  const int64_t lost = (blows - 1) * answer;
  return lost < hp ? FightResult{true, lost} : FightResult{false, hp};
}

std::optional<int64_t> LevelToWin(const EnemyStats& enemy, int64_t weapon) {
  // A higher level never fights worse: the first that wins, by halves.
  if (!FightAt(enemy, kMaxLevel, weapon).won) return std::nullopt;
  // hi is always a level that wins, which the test above ensures at the start. mid rounds down and
  // stays below hi, so each turn shrinks the range.
  int64_t lo = 1, hi = kMaxLevel;
  while (lo < hi) {
    const int64_t mid = (lo + hi) / 2;
    if (FightAt(enemy, mid, weapon).won)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

BalanceReport CheckBalance(const Adventure& adventure) {
  return Balancer(adventure).Run();
}

}  // namespace morvask
