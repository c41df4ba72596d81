#pragma once
// The bundled adventure played by the game itself, as the balance and the
// first-play tests play it: its sources packed as the build packs them, and a
// player that walks and fights every battle out with Enter.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "tests/TestUtil.h"

namespace morvask::test {

// The bundled adventure's archive, without its sounds (which only ever play
// or fail quietly).
class BundledData {
 public:
  BundledData();
  std::string Path() const { return dir_.Path().string(); }

 private:
  TempDir dir_;
};

// The bosses, the level their advisors name, and the weapon the hero has
// by then.
struct Boss {
  const char* name;
  int level, weapon;
};
inline constexpr Boss kBosses[] = {
    {"ドラゴン", 3, 3}, {"あかドラゴン", 5, 7}, {"だいまどうし", 7, 15}, {"まおう", 7, 15}};

struct Battle {
  Bytes enemy;
  int level = 0, hpCost = 0, presses = 0;
};

// A game over the bundled adventure, every battle fought out with Enter.
class Player {
 public:
  Player(const BundledData& data, uint32_t seed);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Plays moves like "R5 U1"; false once the hero has died.
  bool Walk(const std::string& moves);
  // One arrow key, and the battle it starts fought out; false once the hero
  // has died.
  bool Step(int key);
  // Fights one battle as it comes, from full hit points.
  Battle Fight(const Bytes& enemy);

  TfmMain& Form() { return form_; }
  int steps = 0;
  std::vector<Battle> battles;

 private:
  Battle FightOut();

  std::filesystem::path cwd_;
  TfmMain form_;
};

// Whether a message line is one a battle writes.
bool IsBattleLine(const Bytes& line);

}  // namespace morvask::test
