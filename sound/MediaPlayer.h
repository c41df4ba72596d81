#pragma once
// A hidden media player control. Until the sound system lands it has no
// device: every open fails, so players stay disabled and the game is silent.
#include <string>

#include "platform/GameError.h"
#include "text/TextList.h"

namespace morvask {

class TMediaPlayer {
 public:
  explicit TMediaPlayer(std::string name) : Name(std::move(name)) {}
  std::string Name;
  Bytes FileName;
  bool Enabled = false;
  bool Notify = false;

  void Open() { throw GameError("no sound device"); }
  void Play() { throw GameError("no sound device"); }
  void Stop() { throw GameError("no sound device"); }
};

}  // namespace morvask
