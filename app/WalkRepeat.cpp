/*
 * Times the steps of held walk keys by the caller's clock. The source pressed last is the one that
 * walks; the others stay in holds_ so that their release can still be judged.
 */
#include "app/WalkRepeat.h"

#include <cstdlib>

namespace morvask {

void WalkRepeat::Press(int source, int key, uint64_t now) {
  holds_[source] = Hold{key, false};
  walking_ = source;
  pressedAt_ = now;
  nextAt_ = now + kFirstMs;
  steps_ = 0;
}

bool WalkRepeat::Release(int source) {
  auto hold = holds_.find(source);
  // A release whose press was not seen here counts as a tap.
  if (hold == holds_.end()) return true;
  const bool step = !hold->second.repeated;
  holds_.erase(hold);
  // Another key still held does not take the walk over.
  if (walking_ == source) walking_ = 0;
  return step;
}

void WalkRepeat::Stop() {
  if (auto hold = holds_.find(walking_); hold != holds_.end()) hold->second.repeated = true;
  walking_ = 0;
}

int WalkRepeat::Wait(uint64_t now) const {
  if (!walking_) return -1;
  return nextAt_ <= now ? 0 : static_cast<int>(nextAt_ - now);
}

int WalkRepeat::Due(uint64_t now) {
  if (!walking_ || now < nextAt_) return 0;
  Hold& hold = holds_[walking_];
  hold.repeated = true;
  ++steps_;
  // Steps keep to the press's beat; a loop held up by a long step goes on
  // from now rather than catching up in a burst.
  nextAt_ = pressedAt_ + kFirstMs + steps_ * kEveryMs;
  // Pressed at 1000, steps fall due at 1250, 1417 and 1584. If the first is taken as late as 1500,
  // 1417 has passed and the next is due at 1667.
  if (nextAt_ <= now) nextAt_ = now + kEveryMs;
  return hold.key;
}

StepLook LookBeforeStep(const TfmMain& form) {
  return {form.GameState, form.PlayerX, form.PlayerY, form.MapRows.Changes()};
}

// Staying in place counts as plain too; a diagonal move makes 2 and does not. The 64-bit
// differences cannot overflow.
bool PlainStep(const StepLook& before, const TfmMain& after) {
  return after.GameState == Walking && before.state == Walking && after.mmMes.Lines.Count() == 0 &&
         std::abs(int64_t{after.PlayerX} - before.x) +
                 std::abs(int64_t{after.PlayerY} - before.y) <=
             1 &&
         after.MapRows.Changes() == before.rowsChanges;
}

}  // namespace morvask
