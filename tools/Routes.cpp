#include "tools/Routes.h"

#include <algorithm>
#include <array>
#include <climits>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "text/Encoding.h"

namespace morvask {
namespace {

// Adversarial archives can multiply places without end: past these the
// routes are left unchecked rather than the check running away.
constexpr size_t kMaxPlaces = 4000;
constexpr int64_t kMaxSteps = 20'000'000;
constexpr int64_t kMaxCells = 20'000'000;  // the maps of all places together
// Rewards are followed from place to place only up to this many places.
constexpr size_t kMaxRewardPlaces = 1500;

std::string Q(std::string_view sjis) {
  return "\"" + SjisToUtf8(sjis) + "\"";
}

std::string Cell(int32_t x, int32_t y) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

bool Plain(unsigned char c) {
  return c >= 'a' && c <= 'z';
}

// A command as the author wrote it: "Change,24,14,c".
std::string Written(const Command& c) {
  std::string text = c.text.text;
  for (const auto& a : c.args) text += "," + a.text;
  return Q(text);
}

struct Pos {
  int32_t x = 0, y = 0;
  auto operator<=>(const Pos&) const = default;
};

constexpr std::array<Pos, 4> kSteps{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};

// A "Change" that ran, and the cell it wrote.
struct Opened {
  const Definition* definition;
  const Command* command;
  Pos cell;       // the cell written
  Pos at;         // the event's cell
  bool walkable;  // the written cell can be walked on
};

// A jump that loads a map, from an event in reach.
struct Exit {
  size_t to;
  const Map* map;
  const Definition* definition;
};

// One event run: where the hero then stands, and the places it jumps to.
struct EventRun {
  const Definition* definition;
  std::optional<Pos> stand;
  std::vector<size_t> exits;
};

// A map as the hero finds it arriving at one place: everything the hero can
// walk to and open from there before leaving it.
struct Place {
  const Map* map = nullptr;
  Pos landing;
  std::vector<Bytes> grid;
  std::vector<size_t> rowStart;  // where each row's cells begin in `seen`
  std::vector<char> seen;
  bool ending = false;
  bool wayOn = false;  // a jump to a map that is missing
  std::set<const Definition*> ran;
  std::set<const Command*> changes;
  std::vector<Opened> opened;
  std::vector<Exit> exits;
  std::vector<EventRun> runs;
  std::map<std::pair<Pos, Pos>, std::vector<size_t>> runsAt;  // by cell and step from

  bool Inside(Pos p) const {
    return p.y >= 0 && p.y < static_cast<int32_t>(grid.size()) && p.x >= 0 &&
           p.x < static_cast<int32_t>(grid[p.y].size());
  }
  size_t At(Pos p) const { return rowStart[p.y] + p.x; }
  bool Seen(Pos p) const { return Inside(p) && seen[At(p)]; }
};

class Router {
 public:
  explicit Router(const Adventure& adventure) : a_(adventure) {
    for (const Map* map : a_.Maps()) {
      auto& table = cells_[map];
      for (int c = 0; c < 256; ++c)
        if (!Plain(static_cast<unsigned char>(c)))
          table[c] = map->DefinitionOf(std::string(1, static_cast<char>(c)));
    }
  }

  std::vector<ContentWarning> Run() {
    const Map* first = a_.FindMap("Map1");
    if (!first || !first->hasRows) return {};
    PlaceAt(first, {first->defX, first->defY});
    for (size_t i = 0; i < places_.size(); ++i) {
      Explore(i);
      if (places_.size() > kMaxPlaces || steps_ > kMaxSteps || cellsHeld_ > kMaxCells) {
        Warn(*first, 0, "the routes are too many to follow: they were not checked");
        return std::move(warnings_);
      }
    }
    FindGood();
    if (!good_[0]) {
      NoEnding(*first);
    } else {
      Traps();
    }
    Unreached();
    WallLikeDoors();
    TakenBack();
    return std::move(warnings_);
  }

 private:
  void Warn(const Map& map, int line, std::string text) {
    warnings_.push_back({SjisToUtf8(map.DefsEntry()), line, std::move(text)});
  }

  const Definition* DefinitionAt(const Map& map, unsigned char c) const {
    return Plain(c) ? nullptr : cells_.at(&map)[c];
  }

  int32_t Tile(const Place& p, Pos at) const {
    if (!p.Inside(at)) return -1;
    const auto c = static_cast<unsigned char>(p.grid[at.y][at.x]);
    if (Plain(c)) return c - 96;
    const Definition* d = DefinitionAt(*p.map, c);
    return d ? *d->Look() : -1;
  }

  size_t PlaceAt(const Map* map, Pos landing) {
    auto [it, fresh] = index_.try_emplace({map, landing}, places_.size());
    if (fresh) {
      places_.emplace_back();
      places_.back().map = map;
      places_.back().landing = landing;
    }
    return it->second;
  }

  // Runs an event as the interpreter would, the hero having walked from
  // `from` into `at`; returns where the hero then stands on this map.
  std::optional<Pos> RunEvent(size_t i, const Definition& d, Pos at, Pos from, bool* changed) {
    places_[i].ran.insert(&d);
    Pos pos = at;
    const Map* loaded = nullptr;  // another map, loaded afresh
    bool judged = false;          // the step was judged before a battle
    for (const Command& c : d.commands) {
      if (c.neverRuns) break;
      Place& p = places_[i];
      switch (c.word) {
        case Word::kEnemy:
          // Every fight is won sooner or later; the step is judged first.
          if (c.args.empty() || judged) break;
          if (!loaded && !Walkable(Tile(p, pos))) pos = from;
          judged = true;
          break;
        case Word::kJump:
          if (c.args.empty()) break;
          if (!c.args[0].text.empty()) {
            loaded = a_.FindMap(c.args[0].text);
            if (!loaded || !loaded->hasRows) {
              // Warned about on its own: taken as mended, a way on.
              places_[i].wayOn = true;
              return std::nullopt;
            }
            pos = {loaded->defX, loaded->defY};
          }
          if (c.args.size() == 3)
            pos = {StrToIntDef(c.args[1].text, pos.x), StrToIntDef(c.args[2].text, pos.y)};
          break;
        case Word::kChange:
          if (c.args.size() == 3 && !c.args[2].text.empty() && !loaded)
            Change(i, d, c, pos, at, changed);
          break;
        case Word::kEnding:
          p.ending = true;
          return std::nullopt;
        case Word::kGameOver:
          return std::nullopt;
        default:
          break;
      }
    }
    if (loaded) {
      // The step is judged on the new map: a blocked landing puts the hero
      // back at the coordinates they came from.
      if (!judged && !WalkableOnFresh(*loaded, pos)) pos = from;
      const size_t to = PlaceAt(loaded, pos);
      places_[i].exits.push_back({to, places_[i].map, &d});
      return std::nullopt;
    }
    if (!judged && !Walkable(Tile(places_[i], pos))) pos = from;
    return pos;
  }

  bool WalkableOnFresh(const Map& map, Pos at) const { return Walkable(map.TileAt(at.x, at.y)); }

  void Change(size_t i, const Definition& d, const Command& c, Pos pos, Pos at, bool* changed) {
    Place& p = places_[i];
    const Pos cell{StrToIntDef(c.args[0].text, pos.x), StrToIntDef(c.args[1].text, pos.y)};
    if (!p.Inside(cell)) return;
    p.changes.insert(&c);
    char& b = p.grid[cell.y][cell.x];
    if (b == c.args[2].text[0]) return;
    b = c.args[2].text[0];
    *changed = true;
    p.opened.push_back({&d, &c, cell, at, Walkable(Tile(p, cell))});
  }

  // Everything the hero can reach from one arrival, opening what opens.
  void Explore(size_t i) {
    Place& p = places_[i];
    for (int y = 0; y < p.map->rows.Count(); ++y) p.grid.push_back(p.map->rows[y]);
    size_t cells = 0;
    for (const auto& row : p.grid) {
      p.rowStart.push_back(cells);
      cells += row.size();
    }
    p.seen.assign(cells, 0);
    cellsHeld_ += static_cast<int64_t>(cells);
    bool changed = false;
    // The entry event runs before the hero is placed: its changes stay.
    if (const Definition* in = p.map->DefinitionOf("IN"); in && !in->commands.empty()) {
      const Pos start{p.map->defX, p.map->defY};
      RunEvent(i, *in, start, start, &changed);
    }
    std::vector<Pos> queue;
    Visit(i, places_[i].landing, queue);
    std::set<std::tuple<Pos, Pos, char>> tried;
    for (changed = true; changed;) {
      changed = false;
      while (!queue.empty() && steps_ <= kMaxSteps) {
        const Pos from = queue.back();
        queue.pop_back();
        for (const Pos& s : kSteps)
          Step(i, from, {from.x + s.x, from.y + s.y}, queue, tried, &changed);
      }
      // An opened cell can lead on from anywhere already reached.
      if (changed) Requeue(i, queue);
    }
  }

  void Step(size_t i, Pos from, Pos at, std::vector<Pos>& queue,
            std::set<std::tuple<Pos, Pos, char>>& tried, bool* changed) {
    ++steps_;
    const Place& p = places_[i];
    if (!p.Inside(at)) return;
    const char c = p.grid[at.y][at.x];
    const Definition* d = DefinitionAt(*p.map, static_cast<unsigned char>(c));
    if (d && !d->commands.empty()) {
      if (!tried.insert({at, from, c}).second) return;
      const size_t before = p.exits.size();
      const auto stand = RunEvent(i, *d, at, from, changed);
      Place& q = places_[i];
      EventRun run{d, stand, {}};
      for (size_t k = before; k < q.exits.size(); ++k) run.exits.push_back(q.exits[k].to);
      q.runsAt[{at, from}].push_back(q.runs.size());
      q.runs.push_back(std::move(run));
      if (stand) Visit(i, *stand, queue);
      return;
    }
    if (Walkable(Tile(p, at))) Visit(i, at, queue);
  }

  void Visit(size_t i, Pos at, std::vector<Pos>& queue) {
    Place& p = places_[i];
    if (!p.Inside(at) || p.seen[p.At(at)]) return;
    p.seen[p.At(at)] = 1;
    queue.push_back(at);
  }

  void Requeue(size_t i, std::vector<Pos>& queue) {
    const Place& p = places_[i];
    for (int32_t y = 0; y < static_cast<int32_t>(p.grid.size()); ++y)
      for (int32_t x = 0; x < static_cast<int32_t>(p.grid[y].size()); ++x)
        if (p.Seen({x, y})) queue.push_back({x, y});
  }

  // Places from which some way leads to the Ending.
  void FindGood() {
    std::vector<std::vector<size_t>> into(places_.size());
    for (size_t i = 0; i < places_.size(); ++i)
      for (const Exit& e : places_[i].exits) into[e.to].push_back(i);
    good_.assign(places_.size(), false);
    std::vector<size_t> queue;
    for (size_t i = 0; i < places_.size(); ++i)
      if (places_[i].ending || places_[i].wayOn) {
        good_[i] = true;
        queue.push_back(i);
      }
    while (!queue.empty()) {
      const size_t i = queue.back();
      queue.pop_back();
      for (size_t from : into[i])
        if (!good_[from]) {
          good_[from] = true;
          queue.push_back(from);
        }
    }
  }

  void NoEnding(const Map& first) {
    for (const Map* map : a_.Maps())
      for (const auto& d : map->definitions)
        for (const auto& c : d.commands)
          if (c.word == Word::kEnding && !c.neverRuns) {
            Warn(*map, d.line,
                 "\"Ending\" is out of reach: no way leads to it from the start of a new game");
            return;
          }
    Warn(first, 0, "no event says \"Ending\": the adventure can never be finished");
  }

  // A jump from a place with a way on to one without, or to one where the
  // way stays shut that another arrival on the same map opens.
  void Traps() {
    std::set<const Definition*> told;
    for (size_t from = 0; from < places_.size(); ++from) {
      if (!good_[from]) continue;
      for (const Exit& e : places_[from].exits) {
        if (told.count(e.definition)) continue;
        const Place& to = places_[e.to];
        const Opened* shut = StaysShut(e.to);
        if (good_[e.to] && !shut) continue;
        told.insert(e.definition);
        std::string text = "a trap: this \"Jump\" to " + Q(to.map->name) + " " +
                           Cell(to.landing.x, to.landing.y) + " leads where ";
        text += good_[e.to] ? "the way back to the rest of the map stays shut"
                            : "the Ending is out of reach";
        if (shut)
          text += ": " + Written(*shut->command) + " of " + Q(shut->definition->key) + " at " +
                  Cell(shut->at.x, shut->at.y) + " would open " + Cell(shut->cell.x, shut->cell.y) +
                  ", but it is out of reach from there";
        else
          text += ": nothing within reach there opens a way on";
        Warn(*e.map, e.definition->line, text);
      }
    }
  }

  // A cell next to where the hero can walk, opened on another arrival by a
  // "Change" out of reach from this one.
  const Opened* StaysShut(size_t i) const {
    const Place& p = places_[i];
    for (size_t j = 0; j < places_.size(); ++j) {
      if (j == i || places_[j].map != p.map) continue;
      for (const Opened& o : places_[j].opened) {
        if (!o.walkable || p.changes.count(o.command) || p.Seen(o.cell)) continue;
        for (const Pos& s : kSteps)
          if (p.Seen({o.cell.x + s.x, o.cell.y + s.y})) return &o;
      }
    }
    return nullptr;
  }

  void Unreached() {
    for (const Map* map : a_.Maps()) {
      std::vector<size_t> mine = PlacesOf(map);
      if (mine.empty()) {
        if (map->reached)
          Warn(*map, 0,
               "the map " + Q(map->name) +
                   " is never reached: every \"Jump\" to it is out of reach");
        continue;
      }
      for (const auto& d : map->definitions) {
        if (d.IsEntry() || d.commands.empty() || DefinitionAt(*map, d.key[0]) != &d) continue;
        bool ran = false;
        for (size_t i : mine) ran = ran || places_[i].ran.count(&d);
        if (!ran) Warn(*map, d.line, NeverRuns(*map, d));
      }
    }
  }

  std::string NeverRuns(const Map& map, const Definition& d) const {
    if (auto cell = FirstCell(map, d))
      return "the event of " + Q(d.key) + " at " + Cell(cell->x, cell->y) +
             " never runs: no way leads to it";
    return "no cell holds " + Q(d.key) + ": its event never runs";
  }

  std::optional<Pos> FirstCell(const Map& map, const Definition& d) const {
    for (int32_t y = 0; y < map.rows.Count(); ++y)
      for (int32_t x = 0; x < static_cast<int32_t>(map.rows[y].size()); ++x)
        if (DefinitionAt(map, static_cast<unsigned char>(map.rows[y][x])) == &d) return Pos{x, y};
    // A cell a "Change" writes counts as held.
    for (const auto& other : map.definitions)
      for (const auto& c : other.commands)
        if (c.word == Word::kChange && c.args.size() == 3 && !c.args[2].text.empty() &&
            DefinitionAt(map, static_cast<unsigned char>(c.args[2].text[0])) == &d)
          return Pos{StrToIntDef(c.args[0].text, -1), StrToIntDef(c.args[1].text, -1)};
    return std::nullopt;
  }

  std::vector<size_t> PlacesOf(const Map* map) const {
    std::vector<size_t> mine;
    for (size_t i = 0; i < places_.size(); ++i)
      if (places_[i].map == map) mine.push_back(i);
    return mine;
  }

  void WallLikeDoors() {
    for (const Map* map : a_.Maps()) {
      if (PlacesOf(map).empty()) continue;
      const auto hints = Hints(*map);
      for (const auto& d : map->definitions) {
        if (d.IsEntry() || !Opens(d) || Walkable(*d.Look())) continue;
        if (hints.count(FoldKey(d.key))) continue;
        if (auto cell = WallLikeCell(*map, d))
          Warn(
              *map, d.line,
              Q(d.key) + " at " + Cell(cell->x, cell->y) +
                  " opens the way (\"Change\") but is drawn like the walls around it: draw it "
                  "unlike them, or let a message on this map speak of it and add the line \"hint " +
                  SjisToUtf8(d.key) + " SPEAKER\" (SPEAKER: the cell whose message tells of it)");
      }
    }
  }

  static Bytes FoldKey(std::string_view key) {
    Bytes folded(key);
    for (char& c : folded)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return folded;
  }

  static bool Opens(const Definition& d) {
    for (const auto& c : d.commands)
      if (c.word == Word::kChange && c.args.size() == 3 && !c.neverRuns) return true;
    return false;
  }

  // The first cell holding the event that looks like its wall: its blocking
  // neighbours all show its chip, or, standing free, its chip is the map's
  // own blocking ground.
  std::optional<Pos> WallLikeCell(const Map& map, const Definition& d) const {
    const int chip = *d.Look();
    bool usedAsGround = false;
    for (const auto& row : map.rows.Items())
      usedAsGround = usedAsGround || row.find(static_cast<char>(chip + 96)) != Bytes::npos;
    for (int32_t y = 0; y < map.rows.Count(); ++y)
      for (int32_t x = 0; x < static_cast<int32_t>(map.rows[y].size()); ++x) {
        if (DefinitionAt(map, static_cast<unsigned char>(map.rows[y][x])) != &d) continue;
        int blocking = 0, same = 0;
        for (const Pos& s : kSteps) {
          if (!map.Inside(x + s.x, y + s.y)) continue;
          const int32_t t = map.TileAt(x + s.x, y + s.y);
          if (Walkable(t)) continue;
          ++blocking;
          same += t == chip;
        }
        if (blocking > 0 ? same == blocking : usedAsGround) return Pos{x, y};
      }
    return std::nullopt;
  }

  // "hint DOOR SPEAKER" lines (no "=", so the game skips them): the doors a
  // message on this map speaks of. A speaker without a message is reported.
  std::set<Bytes> Hints(const Map& map) {
    std::set<Bytes> doors;
    for (int i = 0; i < map.defs.Count(); ++i) {
      const Bytes& line = map.defs[i];
      if (line.rfind("hint ", 0) != 0 || line.find('=') != Bytes::npos) continue;
      const auto items = SplitItems(line.substr(5));
      if (items.size() != 2) {
        Warn(map, i + 1, "a hint line reads \"hint DOOR SPEAKER\"");
        continue;
      }
      const Definition* speaker = map.DefinitionOf(items[1].text);
      if (!speaker || !Speaks(*speaker)) {
        Warn(map, i + 1,
             "the hint names " + Q(items[1].text) + ", which shows no message on this map");
        continue;
      }
      doors.insert(FoldKey(items[0].text));
    }
    return doors;
  }

  static bool Speaks(const Definition& d) {
    for (const auto& c : d.commands)
      if (c.word == Word::kMes && !c.args.empty() && !c.neverRuns) return true;
    return false;
  }

  // A weapon given again when its map is entered again, after a stronger one
  // was had: the better weapon is taken back.
  void TakenBack() {
    struct Reward {
      const Map* map;
      const Definition* d;
      const Command* c;
      int32_t power;
    };
    std::vector<Reward> rewards;
    for (const Map* map : a_.Maps())
      for (const auto& d : map->definitions)
        for (const auto& c : d.commands)
          if (c.word == Word::kBuki && !c.args.empty() && !c.neverRuns) {
            const int32_t power = StrToIntDef(c.args[0].text, INT32_MIN);
            if (power != INT32_MIN) rewards.push_back({map, &d, &c, power});
          }
    if (rewards.empty() || places_.size() > kMaxRewardPlaces) return;
    for (const Reward& weak : rewards)
      for (const Reward& strong : rewards) {
        if (strong.power <= weak.power) continue;
        if (GivenAgainAfter(weak.d, strong.d)) {
          Warn(*weak.map, weak.d->line,
               "the reward " + Written(*weak.c) + " is given again when " + Q(weak.map->name) +
                   " is entered again, after the stronger " + Written(*strong.c) + " (" +
                   SjisToUtf8(strong.map->DefsEntry()) + ":" + std::to_string(strong.d->line) +
                   "), and takes it back: give it where the hero cannot come back");
          break;
        }
      }
  }

  // The places that can be arrived at after place i, through at least one jump.
  const std::vector<char>& Later(size_t i) const {
    auto [it, fresh] = later_.try_emplace(i);
    if (!fresh) return it->second;
    std::vector<char>& later = it->second;
    later.assign(places_.size(), 0);
    std::vector<size_t> queue{i};
    while (!queue.empty()) {
      const size_t k = queue.back();
      queue.pop_back();
      for (const Exit& e : places_[k].exits)
        if (!later[e.to]) {
          later[e.to] = 1;
          queue.push_back(e.to);
        }
    }
    return later;
  }

  // What is still in reach once an event has run in a place: the events
  // the hero can walk to from where it leaves them, and the places it jumps to.
  struct After {
    std::set<const Definition*> events;
    std::vector<size_t> places;
  };

  After AfterEvent(size_t i, const Definition* d) const {
    const Place& p = places_[i];
    After after;
    std::vector<char> seen(p.seen.size(), 0);
    std::vector<Pos> queue;
    auto take = [&](const EventRun& run) {
      after.events.insert(run.definition);
      after.places.insert(after.places.end(), run.exits.begin(), run.exits.end());
      if (run.stand && p.Inside(*run.stand) && !seen[p.At(*run.stand)]) {
        seen[p.At(*run.stand)] = 1;
        queue.push_back(*run.stand);
      }
    };
    for (const EventRun& run : p.runs)
      if (run.definition == d) take(run);
    while (!queue.empty()) {
      const Pos from = queue.back();
      queue.pop_back();
      for (const Pos& s : kSteps) {
        const Pos at{from.x + s.x, from.y + s.y};
        if (auto it = p.runsAt.find({at, from}); it != p.runsAt.end()) {
          for (size_t k : it->second) take(p.runs[k]);
        } else if (Walkable(Tile(p, at)) && !seen[p.At(at)]) {
          seen[p.At(at)] = 1;
          queue.push_back(at);
        }
      }
    }
    return after;
  }

  // Whether the weak reward runs again after the strong one ran after it.
  bool GivenAgainAfter(const Definition* weak, const Definition* strong) const {
    for (size_t a = 0; a < places_.size(); ++a) {
      if (!places_[a].ran.count(weak)) continue;
      const After first = AfterEvent(a, weak);
      for (size_t c = 0; c < places_.size(); ++c) {
        if (!places_[c].ran.count(strong)) continue;
        if (c == a ? !first.events.count(strong) : !Reaches(first.places, c)) continue;
        const After second = AfterEvent(c, strong);
        if (second.events.count(weak) && c != a) return true;
        for (size_t b = 0; b < places_.size(); ++b)
          if (places_[b].ran.count(weak) && Reaches(second.places, b)) return true;
      }
    }
    return false;
  }

  // Whether place b is one of these or comes after one of them.
  bool Reaches(const std::vector<size_t>& from, size_t b) const {
    for (size_t k : from)
      if (k == b || Later(k)[b]) return true;
    return false;
  }

  const Adventure& a_;
  std::map<const Map*, std::array<const Definition*, 256>> cells_;
  std::deque<Place> places_;
  std::map<std::pair<const Map*, Pos>, size_t> index_;
  std::vector<bool> good_;
  mutable std::map<size_t, std::vector<char>> later_;
  int64_t steps_ = 0, cellsHeld_ = 0;
  std::vector<ContentWarning> warnings_;
};

}  // namespace

std::vector<ContentWarning> CheckRoutes(const Adventure& adventure) {
  return Router(adventure).Run();
}

}  // namespace morvask
