#pragma once
// An adventure's places as a player finds them. A place is an arrival on a
// map (a new game's start, or where a jump lands, the map loaded afresh)
// with everything the hero can walk to and open from there before leaving
// it: walking over walkable chips and into event cells, opening what the
// events open, and winning every fight sooner or later.
#include <array>
#include <compare>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tools/check/Adventure.h"

namespace morvask::routes {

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

// What is still in reach once an event has run in a place: the events the
// hero can walk to from where it leaves them, and the places it jumps to.
struct After {
  std::set<const Definition*> events;
  std::vector<size_t> places;
};

class RouteMap {
 public:
  // Follows every way from a new game's start on "Map1" (no places without it).
  explicit RouteMap(const Adventure& adventure);

  const std::deque<Place>& Places() const { return places_; }
  // False when the places grew too many to follow and exploring stopped.
  bool Complete() const { return complete_; }
  // The chip of a cell as the place has it now; −1 outside or undefined.
  int32_t Tile(const Place& p, Pos at) const;
  // The definition a cell byte uses on a map; nullptr for plain tiles.
  const Definition* DefinitionAt(const Map& map, unsigned char c) const;
  After AfterEvent(size_t i, const Definition* d) const;

 private:
  size_t PlaceAt(const Map* map, Pos landing);
  std::optional<Pos> RunEvent(size_t i, const Definition& d, Pos at, Pos from, bool* changed);
  void Change(size_t i, const Definition& d, const Command& c, Pos pos, Pos at, bool* changed);
  void Explore(size_t i);
  void Step(size_t i, Pos from, Pos at, std::vector<Pos>& queue,
            std::set<std::tuple<Pos, Pos, char>>& tried, bool* changed);
  void Visit(size_t i, Pos at, std::vector<Pos>& queue);
  void Requeue(size_t i, std::vector<Pos>& queue);

  const Adventure& a_;
  std::map<const Map*, std::array<const Definition*, 256>> cells_;
  std::deque<Place> places_;  // stable addresses while places are added
  std::map<std::pair<const Map*, Pos>, size_t> index_;
  int64_t steps_ = 0, cellsHeld_ = 0;
  bool complete_ = true;
};

// A Shift-JIS text as the findings quote it, in UTF-8.
std::string Q(std::string_view sjis);

}  // namespace morvask::routes
