#pragma once
// Hold to walk: a walk key held down steps again and again, each step the
// same release a tap gives the game. Driven by the host's clock: the host
// waits for the next step only while a key is held; otherwise nothing runs.
#include <cstdint>
#include <map>

#include "app/MainForm.h"

namespace morvask {

class WalkRepeat {
 public:
  static constexpr uint64_t kFirstMs = 250;  // the first repeat, after the press
  static constexpr uint64_t kEveryMs = 167;  // then about 6 steps a second

  // A walk key went down. source tells one key, button or stick from another;
  // a stick turned another way presses its new way from the same source.
  void Press(int source, int key, uint64_t now);
  // The source was let go: true when its release is a step for the game, which
  // it is unless the key repeated (the walk then ends where it stands).
  bool Release(int source);
  // Ends the walk until a key is pressed again; the held key's release is then
  // no step either.
  void Stop();
  bool Walking() const { return walking_ != 0; }
  // Milliseconds until the next step is due (0 when it is), -1 for none.
  int Wait(uint64_t now) const;
  // The key of the step due now, 0 for none; the one after is then due.
  int Due(uint64_t now);

 private:
  struct Hold {
    int key = 0;
    bool repeated = false;
  };
  std::map<int, Hold> holds_;  // by source
  int walking_ = 0;            // the source that repeats, 0 for none
  uint64_t pressedAt_ = 0;
  uint64_t nextAt_ = 0;
  int steps_ = 0;
};

// What tells a plain step from one that met something the player should see
// first: a battle, a message, another map or a jump.
struct StepLook {
  int32_t state, x, y;
  uint64_t rowsChanges;  // the map's rows, changed or loaded anew since
};
StepLook LookBeforeStep(const TfmMain& form);
bool PlainStep(const StepLook& before, const TfmMain& after);

}  // namespace morvask
