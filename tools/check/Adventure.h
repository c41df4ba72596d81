#pragma once
// An adventure as the game reads it, for the authors' tools: every map of an
// archive with its rows and definitions, each definition's look and the
// commands the interpreter would take from it, and where each "Jump" puts the
// hero. Texts stay Shift-JIS bytes; line numbers count from 1.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/Lla.h"
#include "events/CommandWords.h"
#include "text/CommaReader.h"
#include "text/TextList.h"
#include "world/Tiles.h"

namespace morvask {

// One item of a comma list, with how it was written.
using RawItem = CommaItem;
// The items of a comma list by the game's rules, noting how each ended.
std::vector<RawItem> SplitItems(std::string_view text);

struct Command {
  Word word = Word::kNone;
  RawItem text;               // the word as written
  std::vector<RawItem> args;  // the arguments it takes from the list
  bool afterBattle = false;   // waits behind an "Enemy" for the battle to be won
  bool neverRuns = false;     // follows "Ending", "GameOver" or a second "Enemy"
};
// The commands of an event list as the interpreter consumes them.
std::vector<Command> ParseCommands(const std::vector<RawItem>& items);

struct Definition {
  Bytes key;  // "IN" or a cell's byte, as written
  int line = 0;
  Bytes value;
  std::vector<RawItem> items;  // the whole value, look first
  std::vector<Command> commands;
  // The chip its first byte shows (byte − 96, signed); nullopt when empty.
  std::optional<int> Look() const;
  bool IsEntry() const;  // the "IN" event
  // A double quote left open, or closed only where text follows it at once:
  // the commands after it are swallowed.
  bool QuoteSwallows() const;
};

struct Map {
  Bytes name;  // as first met
  bool hasRows = false, hasDefs = false;
  bool reached = false;  // a chain of jumps from "Map1" loads it
  TextList rows, defs;
  int32_t defX = 0, defY = 0;
  // The definitions the game can reach: the first line of each key that is
  // "IN" or a single byte.
  std::vector<Definition> definitions;

  Bytes RowsEntry() const { return name + ".txt"; }
  Bytes DefsEntry() const { return name + "Def.txt"; }
  int Width() const;
  bool Inside(int32_t x, int32_t y) const;
  // As the game answers it: −1 outside or for a cell without a definition.
  int32_t TileAt(int32_t x, int32_t y) const;
  // The definition a cell byte (or "IN") uses; nullptr when none.
  const Definition* DefinitionOf(std::string_view key) const;
  // Line (1-based) of the first line with this key in the definitions; 0.
  int LineOf(std::string_view key) const;
  // The one cell holding a key, where a cell event's hero stands; none when
  // no cell or several hold it.
  std::optional<std::pair<int32_t, int32_t>> OnlyCellOf(std::string_view key) const;
};

// Where a "Jump" puts the hero.
struct Landing {
  const Map* from = nullptr;
  const Definition* definition = nullptr;
  const Command* command = nullptr;
  const Map* to = nullptr;  // nullptr when the map does not exist
  Bytes toName;             // the map loaded; the map of the event when it keeps it
  // The position, when it can be worked out without playing.
  std::optional<int32_t> x, y;
};

class Adventure {
 public:
  explicit Adventure(const TLla& archive);
  Adventure(const Adventure&) = delete;
  Adventure& operator=(const Adventure&) = delete;

  // The maps with an entry in the archive: "Map1" first, then in the order
  // jumps reach them, then the rest in archive order.
  const std::vector<const Map*>& Maps() const { return order_; }
  const Map* FindMap(std::string_view name) const;  // letter case ignored
  const std::vector<Landing>& Landings() const { return landings_; }
  bool HasEnemyTable() const { return hasEnemyTable_; }
  const TextList& EnemyTable() const { return enemies_; }
  // Every entry of the archive whose name ends in ".txt".
  std::vector<Bytes> TextEntries() const;
  const TLla& Archive() const { return archive_; }

 private:
  void AddMap(std::string_view name);
  void Load(Map& map);
  void FindLandings(const Map& map);
  void Order();

  const TLla& archive_;
  std::deque<Map> maps_;  // stable addresses: landings point into it
  std::vector<const Map*> order_;
  std::vector<Landing> landings_;
  TextList enemies_;
  bool hasEnemyTable_ = false;
};

// The entry's bytes; nullopt when it is missing or cannot be read.
std::optional<Bytes> ReadEntry(const TLla& archive, std::string_view name);

}  // namespace morvask
