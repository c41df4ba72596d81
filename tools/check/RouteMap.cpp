#include "tools/check/RouteMap.h"

#include <algorithm>

#include "text/Encoding.h"

namespace morvask::routes {
namespace {

// Adversarial archives can multiply places without end: past these the
// rest is left unexplored rather than the check running away.
constexpr size_t kMaxPlaces = 4000;
constexpr int64_t kMaxSteps = 20'000'000;
constexpr int64_t kMaxCells = 20'000'000;  // the maps of all places together

}  // namespace

RouteMap::RouteMap(const Adventure& adventure) : a_(adventure) {
  for (const Map* map : a_.Maps()) {
    auto& table = cells_[map];
    for (int c = 0; c < 256; ++c)
      table[c] = IsPlainTile(static_cast<unsigned char>(c))
                     ? nullptr
                     : map->DefinitionOf(std::string(1, static_cast<char>(c)));
  }
  const Map* first = a_.FindMap("Map1");
  if (!first || !first->hasRows) return;
  PlaceAt(first, {first->defX, first->defY});
  for (size_t i = 0; i < places_.size(); ++i) {
    Explore(i);
    if (places_.size() > kMaxPlaces || steps_ > kMaxSteps || cellsHeld_ > kMaxCells) {
      complete_ = false;
      return;
    }
  }
}

const Definition* RouteMap::DefinitionAt(const Map& map, unsigned char c) const {
  return cells_.at(&map)[c];
}

int32_t RouteMap::Tile(const Place& p, Pos at) const {
  if (!p.Inside(at)) return -1;
  const auto c = static_cast<unsigned char>(p.grid[at.y][at.x]);
  if (const auto chip = PlainChip(c)) return *chip;
  const Definition* d = DefinitionAt(*p.map, c);
  return d ? *d->Look() : -1;
}

size_t RouteMap::PlaceAt(const Map* map, Pos landing) {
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
std::optional<Pos> RouteMap::RunEvent(size_t i, const Definition& d, Pos at, Pos from,
                                      bool* changed) {
  places_[i].ran.insert(&d);
  if (d.QuoteSwallows()) {
    // Warned about on its own: taken as mended, a way on.
    places_[i].wayOn = true;
    return std::nullopt;
  }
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
        if (!Walkable(loaded ? loaded->TileAt(pos.x, pos.y) : Tile(p, pos))) pos = from;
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
        if (c.args.size() != 3 || c.args[2].text.empty()) {
          // Warned about on its own: taken as mended, a way on.
          places_[i].wayOn = true;
          break;
        }
        if (!loaded) Change(i, d, c, pos, at, changed);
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
    if (!judged && !Walkable(loaded->TileAt(pos.x, pos.y))) pos = from;
    const size_t to = PlaceAt(loaded, pos);
    places_[i].exits.push_back({to, places_[i].map, &d});
    return std::nullopt;
  }
  if (!judged && !Walkable(Tile(places_[i], pos))) pos = from;
  return pos;
}

void RouteMap::Change(size_t i, const Definition& d, const Command& c, Pos pos, Pos at,
                      bool* changed) {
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
void RouteMap::Explore(size_t i) {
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

void RouteMap::Step(size_t i, Pos from, Pos at, std::vector<Pos>& queue,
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

void RouteMap::Visit(size_t i, Pos at, std::vector<Pos>& queue) {
  Place& p = places_[i];
  if (!p.Inside(at) || p.seen[p.At(at)]) return;
  p.seen[p.At(at)] = 1;
  queue.push_back(at);
}

void RouteMap::Requeue(size_t i, std::vector<Pos>& queue) {
  const Place& p = places_[i];
  for (int32_t y = 0; y < static_cast<int32_t>(p.grid.size()); ++y)
    for (int32_t x = 0; x < static_cast<int32_t>(p.grid[y].size()); ++x)
      if (p.Seen({x, y})) queue.push_back({x, y});
}

After RouteMap::AfterEvent(size_t i, const Definition* d) const {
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

std::string Q(std::string_view sjis) {
  return "\"" + SjisToUtf8(sjis) + "\"";
}

}  // namespace morvask::routes
