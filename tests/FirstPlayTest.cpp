// The bundled adventure played as a first-time player who follows only what
// its signs and people say: tests/fixtures/bundled/first-play.txt names each
// place in turn, with the words that send the player there (shown to them
// before, or the place in sight), and the player walks the shortest way to
// it by the rules alone: every battle fought with Enter, a rest at a healer
// of the map when the hit points fall below half and before each guard, and
// to and fro where advice says to earn a level. A death starts the game over
// from the title, as the game does. The figures are printed beside the goals.
//
// Minutes are a first-time player's: a second a step, five for each battle
// and three more for each Enter in it, two for each message line not read
// before. Being stuck is the longest stretch of that time without a new line
// or a level gained, leaving out the time spent earning a level where advice
// said to: a player doing that knows what to do.
//
// FIRST_PLAY_LOG=1 prints each battle, each map reached and each long stretch
// without news; FIRST_PLAY_ROUTE=SEED prints that seed's play as a route file
// (tests/fixtures/bundled/route.txt is seed 8's).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "tests/BundledPlay.h"
#include "text/Encoding.h"

namespace morvask {
namespace {

using test::BundledData;
using test::Player;

constexpr double kStepSeconds = 1, kBattleSeconds = 5, kPressSeconds = 3, kLineSeconds = 2;
const Bytes kLevelUp = test::Sjis("レベル が あがった");
constexpr int kMaxDeaths = 3;  // then the play is given up as hopeless
constexpr int kMaxTrainSteps = 3000;

struct Goal {
  int line = 0;
  std::string text;  // as written, for failures
  enum class Kind { kGo, kTrain, kBelow, kEnd } kind = Kind::kGo;
  char key = 0;   // kGo: the key of the cell to walk into
  int level = 0;  // kTrain, kBelow
  Bytes words;    // Shift-JIS; empty when the place is in sight
};

// "go K WORDS", "train N WORDS", "below N" ... "end"; WORDS is a quoted
// message line, or "seen".
std::vector<Goal> ReadGoals(const std::string& path) {
  std::ifstream in(path);
  std::vector<Goal> goals;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    Goal g;
    g.line = n;
    g.text = line;
    std::istringstream items(line);
    std::string verb, arg;
    items >> verb >> arg;
    std::string rest;
    std::getline(items >> std::ws, rest);
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"')
      g.words = test::Sjis(rest.substr(1, rest.size() - 2));
    else if (rest != "seen" && verb != "below" && verb != "end")
      ADD_FAILURE() << path << ":" << n << ": no words and not \"seen\": " << line;
    if (verb == "go") {
      g.kind = Goal::Kind::kGo;
      g.key = arg.empty() ? 0 : arg[0];
    } else if (verb == "train" || verb == "below") {
      g.kind = verb == "train" ? Goal::Kind::kTrain : Goal::Kind::kBelow;
      g.level = std::atoi(arg.c_str());
    } else if (verb == "end") {
      g.kind = Goal::Kind::kEnd;
    } else {
      ADD_FAILURE() << path << ":" << n << ": unknown goal " << line;
    }
    goals.push_back(g);
  }
  return goals;
}

struct Figures {
  bool finished = false;
  std::string failure;
  int deaths = 0, steps = 0, battles = 0, lines = 0;
  std::map<std::string, int> bossLevels;  // the level each enemy was first met at
  std::map<int, int> training;            // battles fought to earn each advised level
  double seconds = 0, longestStretch = 0;
  double Minutes() const { return seconds / 60; }
};

struct Pos {
  int32_t x, y;
  bool operator<(const Pos& o) const { return x != o.x ? x < o.x : y < o.y; }
};
constexpr std::pair<int, Pos> kMoves[] = {
    {VK_LEFT, {-1, 0}}, {VK_RIGHT, {1, 0}}, {VK_UP, {0, -1}}, {VK_DOWN, {0, 1}}};

class FirstPlayer {
 public:
  FirstPlayer(const BundledData& data, uint32_t seed, bool writeRoute)
      : player_(data, seed), writeRoute_(writeRoute) {}

  Figures Play(const std::vector<Goal>& goals) {
    Read();
    try {
      for (size_t i = 0; i < goals.size() && !Done(); ++i) {
        const Goal& g = goals[i];
        goal_ = &g;
        if (writeRoute_) Leg("# " + g.text);
        if (g.kind == Goal::Kind::kBelow && Form().Level >= g.level) i = EndOf(goals, i);
        if (g.kind == Goal::Kind::kGo) Go(g);
        if (g.kind == Goal::Kind::kTrain) Train(g);
        if (restart_) {
          restart_ = false;
          i = static_cast<size_t>(-1);
        }
      }
      if (!Done()) throw std::runtime_error("the goals end before the credits");
      figures_.finished = true;
    } catch (const std::exception& e) {
      figures_.failure = std::string(e.what()) + " at " + std::to_string(Form().PlayerX) + "," +
                         std::to_string(Form().PlayerY) + " of " + SjisToUtf8(Form().MapName) +
                         ", level " + std::to_string(Form().Level);
    }
    figures_.steps = player_.steps;
    figures_.battles = static_cast<int>(player_.battles.size());
    for (const test::Battle& b : player_.battles)
      figures_.bossLevels.try_emplace(SjisToUtf8(b.enemy), b.level);
    if (writeRoute_) {
      FlushRun();
      std::printf("%s%s\ncredits\n", route_.c_str(), moves_.c_str());
    }
    return figures_;
  }

 private:
  TfmMain& Form() { return player_.Form(); }
  bool Done() { return Form().GameState == Credits; }

  [[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(std::to_string(goal_->line) + ": " + goal_->text + ": " + what);
  }

  static size_t EndOf(const std::vector<Goal>& goals, size_t i) {
    while (i < goals.size() && goals[i].kind != Goal::Kind::kEnd) ++i;
    return i;
  }

  // The words must have been read, or the place must be in sight.
  void CheckWhy(const Goal& g, std::optional<Pos> target) {
    if (g.words.empty()) {
      const Pos at{Form().PlayerX, Form().PlayerY};
      if (!target || std::abs(target->x - at.x) > 7 || std::abs(target->y - at.y) > 6)
        Fail("the place is not in sight");
      return;
    }
    for (const Bytes& line : read_)
      if (line.find(g.words) != Bytes::npos) return;
    Fail("the player never read these words");
  }

  const Bytes& Row(int32_t y) { return Form().MapRows[y]; }
  bool Inside(Pos p) {
    return p.y >= 0 && p.y < Form().MapRows.Count() && p.x >= 0 &&
           p.x < static_cast<int32_t>(Row(p.y).size());
  }
  char Cell(Pos p) { return Row(p.y)[p.x]; }
  // Ground a player crosses on the way: walkable, and at most a message
  // there.
  bool Open(Pos p) {
    const int32_t t = Form().TileAt(p.x, p.y);
    if (!Inside(p) || t < 1 || t > 7) return false;
    const char c = Cell(p);
    if (c >= 'a' && c <= 'z') return true;
    for (const char* word : {"Jump", "Enemy", "Change", "Yado", "Buki", "Ending", "GameOver"})
      if (EventHolds(c, word)) return false;
    return true;
  }
  bool EventHolds(char key, std::string_view word) {
    const Bytes value = Form().MapDefs.Value(Bytes(1, key));
    return value.find(word) != Bytes::npos;
  }

  // The keys of the shortest way into the nearest cell holding a key that
  // takes; empty when none can be reached.
  template <class Takes>
  std::vector<int> WayTo(Takes takes, Pos* target = nullptr) {
    const Pos start{Form().PlayerX, Form().PlayerY};
    std::map<Pos, std::pair<Pos, int>> from;
    std::deque<Pos> queue{start};
    from[start] = {start, 0};
    while (!queue.empty()) {
      const Pos p = queue.front();
      queue.pop_front();
      for (const auto& [key, d] : kMoves) {
        const Pos q{p.x + d.x, p.y + d.y};
        if (!Inside(q) || from.count(q)) continue;
        if (takes(Cell(q))) {
          std::vector<int> keys{key};
          for (Pos back = p; !(back.x == start.x && back.y == start.y); back = from[back].first)
            keys.insert(keys.begin(), from[back].second);
          if (target) *target = q;
          return keys;
        }
        if (!Open(q)) continue;
        from[q] = {p, key};
        queue.push_back(q);
      }
    }
    return {};
  }

  // One step, its battle fought out, its messages read, the clock moved on.
  void Step(int key) {
    const size_t before = player_.battles.size();
    const bool alive = player_.Step(key);
    if (writeRoute_) AddMove(key);
    double spent = kStepSeconds;
    for (size_t b = before; b < player_.battles.size(); ++b) {
      const test::Battle& battle = player_.battles[b];
      spent += kBattleSeconds + kPressSeconds * battle.presses;
      if (log_)
        std::printf("%s at level %d on %s: %d HP of %d, %d presses%s\n",
                    SjisToUtf8(battle.enemy).c_str(), battle.level,
                    SjisToUtf8(Form().MapName).c_str(), battle.hpCost, 10 * battle.level,
                    battle.presses, alive ? "" : ", died");
    }
    figures_.seconds += spent;
    if (!training_) stretch_ += spent;
    Read();
    if (log_ && Form().MapName != lastMap_)
      std::printf("-> %s at level %d, %d exp, %d steps, %.1f min\n",
                  SjisToUtf8(Form().MapName).c_str(), Form().Level, Form().Exp, player_.steps,
                  figures_.seconds / 60);
    lastMap_ = Form().MapName;
    if (!alive) Died();
  }

  // The message area's lines, each new one read once.
  void Read() {
    for (const Bytes& line : Form().mmMes.Lines.Items()) {
      // A level gained is news too: advice to earn one waits for it.
      const Bytes key = line == kLevelUp ? line + std::to_string(Form().Level) : line;
      if ((test::IsBattleLine(line) && line != kLevelUp) || !read_.insert(key).second) continue;
      ++figures_.lines;
      figures_.seconds += kLineSeconds;
      if (log_ && stretch_ > 90)
        std::printf("%.1f min without a new line before \"%s\" on %s\n", stretch_ / 60,
                    SjisToUtf8(line).c_str(), SjisToUtf8(Form().MapName).c_str());
      figures_.longestStretch = std::max(figures_.longestStretch, stretch_);
      stretch_ = 0;
    }
  }

  void Died() {
    if (++figures_.deaths > kMaxDeaths) Fail("died again and again");
    healing_ = false;
    Form().FormKeyUp(VK_SPACE);
    Read();
    restart_ = true;
    throw Restart{};
  }
  struct Restart {};

  // Walks into the nearest cell holding key; a rest on the way when the hit
  // points run low, or before a guard.
  void Go(const Goal& g) {
    try {
      if (Cell({Form().PlayerX, Form().PlayerY}) == g.key) return;  // there already
      Pos target{};
      const bool found = !WayTo([&](char c) { return c == g.key; }, &target).empty();
      CheckWhy(g, found ? std::optional<Pos>(target) : std::nullopt);
      const bool guard = EventHolds(g.key, "Enemy");
      for (bool arrived = false; !arrived && !Done();) {
        if (!healing_ && g.key != Healer() &&
            (2 * Form().Hp < Form().MaxHp || (guard && Form().Hp < Form().MaxHp)))
          Rest();
        const auto keys = WayTo([&](char c) { return c == g.key; });
        if (keys.empty()) Fail("no way there");
        arrived = keys.size() == 1;
        Step(keys[0]);
      }
    } catch (const Restart&) {
    }
  }

  // The key of a cell on this map whose event heals, if any.
  char Healer() {
    for (const Bytes& row : Form().MapRows.Items())
      for (char c : row)
        if ((c < 'a' || c > 'z') && EventHolds(c, "Yado")) return c;
    return 0;
  }

  void Rest() {
    const char healer = Healer();
    if (!healer || WayTo([&](char c) { return c == healer; }).empty()) return;
    healing_ = true;
    for (bool arrived = false; !arrived;) {
      const auto keys = WayTo([&](char c) { return c == healer; });
      if (keys.empty()) break;
      arrived = keys.size() == 1;
      Step(keys[0]);
    }
    healing_ = false;
  }

  // To and fro beside the hero until the level is reached.
  void Train(const Goal& g) {
    try {
      CheckWhy(g, std::nullopt);
      if (Form().Level >= g.level) return;
      if (Form().EncounterTable.Empty()) Fail("no battles here to earn a level in");
      training_ = true;
      const size_t before = player_.battles.size();
      for (int n = 0; Form().Level < g.level; ++n) {
        if (n > kMaxTrainSteps) Fail("the level never comes");
        if (2 * Form().Hp < Form().MaxHp) Rest();
        const Pos at{Form().PlayerX, Form().PlayerY};
        auto open = [&](int key) {
          for (const auto& [k, d] : kMoves)
            if (k == key) return Open({at.x + d.x, at.y + d.y});
          return false;
        };
        int key = lastTrain_ ? Opposite(lastTrain_) : 0;
        for (const auto& [k, d] : kMoves)
          if (!key || !open(key)) key = k;
        if (!open(key)) Fail("no room to walk to and fro");
        lastTrain_ = key;
        Step(key);
      }
      figures_.training[g.level] += static_cast<int>(player_.battles.size() - before);
    } catch (const Restart&) {
    }
    training_ = false;
  }
  static int Opposite(int key) {
    return key == VK_LEFT ? VK_RIGHT : key == VK_RIGHT ? VK_LEFT : key == VK_UP ? VK_DOWN : VK_UP;
  }

  // The route file's lines: moves run together, the place and newest line
  // after each goal.
  void AddMove(int key) {
    const char letter = key == VK_LEFT ? 'L' : key == VK_RIGHT ? 'R' : key == VK_UP ? 'U' : 'D';
    if (letter == runLetter_) {
      ++runCount_;
      return;
    }
    FlushRun();
    runLetter_ = letter;
    runCount_ = 1;
  }
  void FlushRun() {
    if (runCount_ > 0)
      moves_ +=
          (moves_.empty() ? "" : " ") + std::string(1, runLetter_) + std::to_string(runCount_);
    runCount_ = 0;
    runLetter_ = 0;
  }
  void Leg(const std::string& name) {
    FlushRun();
    if (!moves_.empty()) {
      const auto& lines = Form().mmMes.Lines;
      route_ += moves_ + "\n@ " + std::to_string(Form().PlayerX) + " " +
                std::to_string(Form().PlayerY) +
                (lines.Count() ? " " + SjisToUtf8(lines[lines.Count() - 1]) : "") + "\n";
      moves_.clear();
    }
    route_ += name + "\n";
  }

  Player player_;
  bool writeRoute_;
  bool log_ = std::getenv("FIRST_PLAY_LOG") != nullptr;
  const Goal* goal_ = nullptr;
  Figures figures_;
  std::set<Bytes> read_;
  double stretch_ = 0;
  bool healing_ = false, restart_ = false, training_ = false;
  int lastTrain_ = 0;
  std::string route_, moves_;
  Bytes lastMap_;
  char runLetter_ = 0;
  int runCount_ = 0;
};

void Print(const std::string& figure, const std::string& value, const std::string& goal) {
  std::printf("first play: %-14s goal %-12s %s\n", value.c_str(), goal.c_str(), figure.c_str());
}

std::string Range(double low, double high, const char* format = "%.0f") {
  char a[32], b[32];
  std::snprintf(a, sizeof a, format, low);
  std::snprintf(b, sizeof b, format, high);
  return std::string(a) + " to " + b;
}

TEST(FirstPlayTest, APlayerWhoFollowsTheWordsFinishesFairly) {
  const BundledData data;
  const auto goals = ReadGoals(MORVASK_FIXTURES "/bundled/first-play.txt");
  const char* routeSeed = std::getenv("FIRST_PLAY_ROUTE");
  std::vector<Figures> runs;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    FirstPlayer player(data, seed, routeSeed && std::atoi(routeSeed) == static_cast<int>(seed));
    runs.push_back(player.Play(goals));
    if (std::getenv("FIRST_PLAY_LOG"))
      std::printf("seed %u: %.1f min, %d steps, %d battles, %d deaths, %.1f min stuck\n", seed,
                  runs.back().Minutes(), runs.back().steps, runs.back().battles, runs.back().deaths,
                  runs.back().longestStretch / 60);
    EXPECT_TRUE(runs.back().finished) << "seed " << seed << ": " << runs.back().failure;
  }
  auto range = [&](auto figure) {
    double low = 1e9, high = -1e9;
    for (const Figures& f : runs) low = std::min(low, figure(f)), high = std::max(high, figure(f));
    return std::pair(low, high);
  };
  const auto [minLow, minHigh] = range([](const Figures& f) { return f.Minutes(); });
  const auto [stuckLow, stuckHigh] = range([](const Figures& f) { return f.longestStretch / 60; });
  const auto [battleLow, battleHigh] = range([](const Figures& f) { return double(f.battles); });
  const auto [stepLow, stepHigh] = range([](const Figures& f) { return double(f.steps); });
  const auto [deathLow, deathHigh] = range([](const Figures& f) { return double(f.deaths); });
  int deaths = 0, finished = 0, battlesWithin = 0;
  double battles = 0;
  for (const Figures& f : runs) {
    deaths += f.deaths, finished += f.finished, battles += f.battles;
    battlesWithin += f.battles >= 35 && f.battles <= 60;
  }
  Print("minutes to the credits (20 seeds)", Range(minLow, minHigh, "%.1f"), "25 to 40");
  Print("longest without a new message, minutes", Range(stuckLow, stuckHigh, "%.1f"), "<= 2");
  Print("deaths in one play", Range(deathLow, deathHigh), "<= 1");
  Print("battles", Range(battleLow, battleHigh), "35 to 60");
  Print("plays with 35 to 60 battles", std::to_string(battlesWithin) + " of 20", ">= 18 of 20");
  char mean[16];
  std::snprintf(mean, sizeof mean, "%.1f", battles / 20);
  Print("battles, mean", mean, "35 to 60");
  Print("steps", Range(stepLow, stepHigh), "-");
  Print("plays that reach the credits", std::to_string(finished) + " of 20", "20 of 20");
  Print("deaths in all 20 plays", std::to_string(deaths), "<= 1");
  EXPECT_GE(minLow, 25);
  EXPECT_LE(minHigh, 40);
  EXPECT_LE(stuckHigh, 2);
  EXPECT_LE(deathHigh, 1);
  // Random battles come as the seed draws them: most plays, not each, fall
  // within the goal.
  EXPECT_GE(battlesWithin, 18);
  EXPECT_GE(battles / 20, 35);
  EXPECT_LE(battles / 20, 60);
  EXPECT_LE(deaths, 1);
  std::set<int> advised;
  for (const Goal& g : goals)
    if (g.kind == Goal::Kind::kTrain) advised.insert(g.level);
  for (int level : advised) {
    const auto [low, high] = range([&](const Figures& f) {
      const auto it = f.training.find(level);
      return it == f.training.end() ? 0.0 : double(it->second);
    });
    Print("battles to earn level " + std::to_string(level) + " where advised", Range(low, high),
          "-");
  }
  // Each boss is met within a level of the one its advisor names.
  for (const test::Boss& boss : test::kBosses) {
    const auto [low, high] = range([&](const Figures& f) {
      const auto it = f.bossLevels.find(boss.name);
      return it == f.bossLevels.end() ? 0.0 : double(it->second);
    });
    Print(std::string("level on meeting ") + boss.name, Range(low, high),
          Range(boss.level - 1, boss.level + 1));
    EXPECT_GE(low, boss.level - 1) << boss.name;
    EXPECT_LE(high, boss.level + 1) << boss.name;
  }
}

}  // namespace
}  // namespace morvask
