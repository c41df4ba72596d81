/*
 * Turns the places and exits that RouteMap works out for an adventure into warnings. Run first
 * marks the places from which the Ending can still be had, then either reports that there is none
 * from the start or looks for jumps that lose it. Checks for unreached maps and events, doors that
 * look like walls and rewards taken back follow. The checks share places_, which stays fixed, and
 * append to warnings_; the trap check also needs good_ filled beforehand. Nothing but a single
 * warning comes out when the map of routes is incomplete, since "out of reach" could not be proved
 * then.
 */
#include "tools/check/Routes.h"

#include <climits>
#include <map>
#include <optional>
#include <set>

#include "assets/Chips.h"
#include "text/Encoding.h"
#include "tools/check/RouteMap.h"

namespace morvask {
namespace {

using namespace routes;

// Rewards are followed from place to place only up to this many places.
constexpr size_t kMaxRewardPlaces = 1500;

std::string Cell(int32_t x, int32_t y) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// A command as the author wrote it: "Change,24,14,c".
std::string Written(const Command& c) {
  std::string text = c.text.text;
  for (const auto& a : c.args) text += "," + a.text;
  return Q(text);
}

class Router {
 public:
  explicit Router(const Adventure& adventure)
      : a_(adventure), map_(adventure), places_(map_.Places()) {}

  // Meant for one call on a Router, because the warnings are moved out at the end. The pointer to
  // the first map is followed only once places_ is known to hold something.
  std::vector<ContentWarning> Run() {
    const Map* first = a_.FindMap("Map1");
    if (places_.empty()) return {};
    if (!map_.Complete()) {
      Warn(*first, 0, "the routes are too many to follow: they were not checked");
      return std::move(warnings_);
    }
    FindGood();
    // Place 0 stands for the start of a new game. If it has no way to the Ending, one error says
    // so and the trap check is left out: it looks for the jump where a good route turns bad.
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
  void Warn(const Map& map, int line, std::string text, Severity severity = Severity::kWarning) {
    warnings_.push_back({SjisToUtf8(map.DefsEntry()), line, std::move(text), 0, severity});
  }

  const Definition* DefinitionAt(const Map& map, unsigned char c) const {
    return map_.DefinitionAt(map, c);
  }

  // Places from which some way leads to the Ending.
  void FindGood() {
    // The exits turned round: into[k] lists the places that jump to k, so the search can run
    // backwards from the goals in one pass instead of forwards from each place.
    std::vector<std::vector<size_t>> into(places_.size());
    for (size_t i = 0; i < places_.size(); ++i)
      for (const Exit& e : places_[i].exits) into[e.to].push_back(i);
    good_.assign(places_.size(), false);
    std::vector<size_t> queue;
    // A place with wayOn set counts as a goal just as one with the Ending does.
    for (size_t i = 0; i < places_.size(); ++i)
      if (places_[i].ending || places_[i].wayOn) {
        good_[i] = true;
        queue.push_back(i);
      }
    // With exits 0 to 1 and 1 to 2 and the Ending in 2, place 2 marks 1 and 1 marks 0. A place is
    // queued only when its mark is first set, so loops of jumps come to an end.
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
    // The error goes to the first "Ending" that is not marked neverRuns, where the author can look
    // for the blocked way. Only when there is none does it fall back to the first map.
    for (const Map* map : a_.Maps())
      for (const auto& d : map->definitions)
        for (const auto& c : d.commands)
          if (c.word == Word::kEnding && !c.neverRuns) {
            Warn(*map, d.line,
                 "\"Ending\" is out of reach: no way leads to it from the start of a new game",
                 Severity::kError);
            return;
          }
    Warn(first, 0, "no event says \"Ending\": the adventure can never be finished",
         Severity::kError);
  }

  // A jump from a place with a way on to one without, or to one where the
  // way stays shut that another arrival on the same map opens.
  void Traps() {
    // Jump events already warned about. The same event can be an exit of several places, but gets
    // one warning; it is added only when it warns, so a jump that is harmless from one place can
    // still be reported from another.
    std::set<const Definition*> told;
    for (size_t from = 0; from < places_.size(); ++from) {
      // From a place that is already lost, a jump loses nothing more; the jump that led there is
      // the one to report.
      if (!good_[from]) continue;
      for (const Exit& e : places_[from].exits) {
        if (told.count(e.definition)) continue;
        const Place& to = places_[e.to];
        // Asked even when the target is good: the Ending may be in reach while part of the map
        // stays shut. For a lost target the answer serves to name the "Change" that would have
        // helped.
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
        Warn(*e.map, e.definition->line, text, Severity::kError);
      }
    }
  }

  // A cell next to where the hero can walk, opened on another arrival by a
  // "Change" out of reach from this one.
  const Opened* StaysShut(size_t i) const {
    // The result points into places_, so it is good for as long as the Router lives. The first
    // match in place order is taken.
    const Place& p = places_[i];
    for (size_t j = 0; j < places_.size(); ++j) {
      if (j == i || places_[j].map != p.map) continue;
      for (const Opened& o : places_[j].opened) {
        // Passes over cells that stay blocked after the change, changes this arrival can make
        // itself, and cells it has already seen. What remains matters only if a step from the cell
        // lands where this arrival has been, so that opening it would really lead on.
        if (!o.walkable || p.changes.count(o.command) || p.Seen(o.cell)) continue;
        for (const Pos& s : kSteps)
          if (p.Seen({o.cell.x + s.x, o.cell.y + s.y})) return &o;
      }
    }
    return nullptr;
  }

  // A map without places gets at most one warning for itself, not one for each of its events, and
  // none when its reached flag is unset.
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
        // Left out are entry definitions, events without commands, and definitions whose key byte
        // resolves to another definition, as that other one is what a cell with this byte would
        // run.
        if (d.IsEntry() || d.commands.empty() || DefinitionAt(*map, d.key[0]) != &d) continue;
        bool ran = false;
        // One arrival that runs the event is enough; the others may miss it.
        for (size_t i : mine) ran = ran || places_[i].ran.count(&d);
        if (!ran) Warn(*map, d.line, NeverRuns(*map, d));
      }
    }
  }

  // The order picks the most useful reason: a cell drawn on the map can be named by its position,
  // a "Change" that writes the byte comes next, and only without either is the event said to have
  // no cell.
  std::string NeverRuns(const Map& map, const Definition& d) const {
    if (auto cell = FirstCell(map, d))
      return "the event of " + Q(d.key) + " at " + Cell(cell->x, cell->y) +
             " never runs: no way leads to it";
    if (ChangedInto(map, d))
      return "the event of " + Q(d.key) +
             " never runs: no way leads to the cells a \"Change\" turns into it";
    return "no cell holds " + Q(d.key) + ": its event never runs";
  }

  // Searches by rows from the top, so the warning names the topmost cell and the leftmost in its
  // row. Each row is measured by itself, as rows may differ in length.
  std::optional<Pos> FirstCell(const Map& map, const Definition& d) const {
    for (int32_t y = 0; y < map.rows.Count(); ++y)
      for (int32_t x = 0; x < static_cast<int32_t>(map.rows[y].size()); ++x)
        if (DefinitionAt(map, static_cast<unsigned char>(map.rows[y][x])) == &d) return Pos{x, y};
    return std::nullopt;
  }

  // Whether a "Change" on the map writes the event's byte.
  bool ChangedInto(const Map& map, const Definition& d) const {
    // The third argument is the new cell: in "Change,24,14,c" the byte c is looked up like a byte
    // of the map's rows.
    for (const auto& other : map.definitions)
      for (const auto& c : other.commands)
        if (c.word == Word::kChange && c.args.size() == 3 && !c.args[2].text.empty() &&
            DefinitionAt(map, static_cast<unsigned char>(c.args[2].text[0])) == &d)
          return true;
    return false;
  }

  // Indices into places_, one for each different arrival on the map; empty when the map is never
  // arrived at.
  std::vector<size_t> PlacesOf(const Map* map) const {
    std::vector<size_t> mine;
    for (size_t i = 0; i < places_.size(); ++i)
      if (places_[i].map == map) mine.push_back(i);
    return mine;
  }

  void WallLikeDoors() {
    for (const Map* map : a_.Maps()) {
      if (PlacesOf(map).empty()) continue;
      // Hints also warns about faulty hint lines, so it is called once for each map and not once
      // for each door. Maps without places are skipped before it.
      const auto hints = Hints(*map);
      for (const auto& d : map->definitions) {
        if (d.IsEntry() || !Opens(d) || Walkable(*d.Look())) continue;
        // Both sides are folded, so a hint for "a" also covers a door keyed "A".
        if (hints.count(FoldKey(d.key))) continue;
        if (auto cell = WallLikeCell(*map, d))
          Warn(*map, d.line,
               Q(d.key) + " at " + Cell(cell->x, cell->y) +
                   " opens the way (\"Change\") but is drawn like the walls around it: draw it "
                   "as a door (\"x\", \"y\", \"z\") or a lever (\"v\"), or let a message on this "
                   "map speak of it and add the line \"hint " +
                   SjisToUtf8(d.key) + " SPEAKER\" (SPEAKER: the cell whose message tells of it)");
      }
    }
  }

  // Folds ASCII letters only: c is 99, and 99 - 97 + 65 gives 67, C. Other bytes stay as they are.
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

  // The first cell holding the event that looks like a wall: drawn as one
  // (stone, mountain, water), or its blocking neighbours all show its chip,
  // or, standing free, its chip is the map's own blocking ground.
  std::optional<Pos> WallLikeCell(const Map& map, const Definition& d) const {
    const int chip = *d.Look();
    const bool wall = IsWallChip(chip);
    // Chip numbers turn into map letters by adding 96, so chip 1 is looked for as "a" (97). This
    // decides only for a door with no blocking neighbour.
    bool usedAsGround = false;
    for (const auto& row : map.rows.Items())
      usedAsGround = usedAsGround || row.find(static_cast<char>(chip + 96)) != Bytes::npos;
    for (int32_t y = 0; y < map.rows.Count(); ++y)
      for (int32_t x = 0; x < static_cast<int32_t>(map.rows[y].size()); ++x) {
        if (DefinitionAt(map, static_cast<unsigned char>(map.rows[y][x])) != &d) continue;
        if (wall) return Pos{x, y};
        int blocking = 0, same = 0;
        for (const Pos& s : kSteps) {
          // Cells beyond the edge count neither as blocking nor as different, so a door at the
          // border is judged by the neighbours it has.
          if (!map.Inside(x + s.x, y + s.y)) continue;
          const int32_t t = map.TileAt(x + s.x, y + s.y);
          if (Walkable(t)) continue;
          ++blocking;
          same += t == chip;
        }
        // With 2 blocking neighbours that both show the door's chip it blends in; with 3 of which
        // 2 match it stands out. With 0 there is nothing to compare, and the ground test answers
        // instead.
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
      // Skips the 5 characters of "hint ". Line numbers in the warnings are i + 1, since defs
      // counts from 0.
      const auto items = SplitItems(line.substr(5));
      if (items.size() != 2) {
        Warn(map, i + 1, "a hint line reads \"hint DOOR SPEAKER\"");
        continue;
      }
      const Definition* speaker = map.DefinitionOf(items[1].text);
      if (!speaker || !Speaks(*speaker)) {
        // A rejected hint is not added to doors, so the door it names can still be reported as
        // looking like a wall.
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
            // INT32_MIN marks text that is not a number; such a reward has no power to compare and
            // is dropped.
            const int32_t power = StrToIntDef(c.args[0].text, INT32_MIN);
            if (power != INT32_MIN) rewards.push_back({map, &d, &c, power});
          }
    // Each pair of rewards may walk over places within places, so the limit keeps large adventures
    // from taking too long.
    if (rewards.empty() || places_.size() > kMaxRewardPlaces) return;
    for (const Reward& weak : rewards)
      for (const Reward& strong : rewards) {
        // Equal power is no loss, and this also keeps a reward from being compared with itself.
        if (strong.power <= weak.power) continue;
        if (GivenAgainAfter(weak.d, strong.d)) {
          Warn(*weak.map, weak.d->line,
               "the reward " + Written(*weak.c) + " is given again when " + Q(weak.map->name) +
                   " is entered again, after the stronger " + Written(*strong.c) + " (" +
                   SjisToUtf8(strong.map->DefsEntry()) + ":" + std::to_string(strong.d->line) +
                   "), and takes it back: give it where the hero cannot come back");
          // One stronger reward is enough: each weak one is reported at most once.
          break;
        }
      }
  }

  // The places that can be arrived at after place i, through at least one jump.
  const std::vector<char>& Later(size_t i) const {
    // Worked out once for each place and kept in later_. References into a std::map survive later
    // insertions, so a caller's result stays good while others are added.
    auto [it, fresh] = later_.try_emplace(i);
    if (!fresh) return it->second;
    std::vector<char>& later = it->second;
    later.assign(places_.size(), 0);
    // The start is queued but not marked. With exits 0 to 1 only, Later(0) marks just 1; with an
    // exit from 1 back to 0 it marks both.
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

  // Whether the weak reward runs again after the strong one ran after it.
  bool GivenAgainAfter(const Definition* weak, const Definition* strong) const {
    // Tries each order of weak in a, strong in c, then weak again. Both AfterEvent calls narrow
    // the search to what can still follow the event, not to all that the place offers.
    for (size_t a = 0; a < places_.size(); ++a) {
      if (!places_[a].ran.count(weak)) continue;
      const After first = map_.AfterEvent(a, weak);
      for (size_t c = 0; c < places_.size(); ++c) {
        if (!places_[c].ran.count(strong)) continue;
        // Within the same place the strong event must still be able to run after the weak one; in
        // another place it is enough that jumps lead there.
        if (c == a ? !first.events.count(strong) : !Reaches(first.places, c)) continue;
        const After second = map_.AfterEvent(c, strong);
        // In another place than a, the map was entered anew, so the weak event there is a second
        // giving. In a itself it would be the one already counted.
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

  // Held by reference: the adventure must outlive the Router, whose rewards and places point into
  // it.
  const Adventure& a_;
  // Must stay declared before places_, which is initialised from it; members are built in the
  // order of their declaration.
  RouteMap map_;
  const std::deque<Place>& places_;
  std::vector<bool> good_;
  // A cache filled from const methods, hence mutable. It never needs clearing, as the places do
  // not change.
  mutable std::map<size_t, std::vector<char>> later_;
  std::vector<ContentWarning> warnings_;
};

}  // namespace

std::vector<ContentWarning> CheckRoutes(const Adventure& adventure) {
  return Router(adventure).Run();
}

}  // namespace morvask
