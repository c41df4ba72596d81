#pragma once
// The keys a player plays, written as a route file that `morvask-script
// --route` replays to the same place: the seed and the start options first,
// one a line ("#! --seed N", "#! --map NAME"), then the moves, each battle fought as a
// route fights them, with Enter, and last where the hero stands ("@ X Y").
#include <cstdint>
#include <optional>
#include <string>

#include "app/MainForm.h"
#include "app/TestStart.h"

namespace morvask {

class RouteRecorder {
 public:
  RouteRecorder(uint32_t seed, const std::optional<TestStart>& start);

  // One key's step, with the game's state before it and the game after it.
  void Stepped(int key, int32_t stateBefore, const TfmMain& after);
  // The route so far, ending with the place the hero stands on now.
  std::string Text(const TfmMain& now) const;

 private:
  void Move(char letter);
  void EndMoves();
  void Note(const std::string& line);

  std::string lines_;
  std::string moves_;  // the moves of the line being written
  char last_ = 0;
  int count_ = 0;
};

}  // namespace morvask
