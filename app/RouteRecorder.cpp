/*
 * Turns the player's steps into route text. Equal moves in a row are counted in last_ and count_,
 * finished runs gather in moves_, and full lines go to lines_. Anything that is not a move must
 * first push the pending run out, or the route would replay in the wrong order.
 */
#include "app/RouteRecorder.h"

#include "text/Encoding.h"

namespace morvask {
namespace {

constexpr size_t kMovesPerLine = 16;

}  // namespace

RouteRecorder::RouteRecorder(uint32_t seed, const std::optional<TestStart>& start) {
  lines_ = "# recorded by morvask --record\n#! --seed " + std::to_string(seed) + "\n";
  if (!start) return;
  // One option a line: a weapon's name may hold blanks.
  lines_ += "#! --map " + SjisToUtf8(start->map) + "\n";
  if (start->at)
    lines_ += "#! --at " + std::to_string(start->at->first) + "," +
              std::to_string(start->at->second) + "\n";
  if (start->level != 1) lines_ += "#! --level " + std::to_string(start->level) + "\n";
  // The name goes out only along with a power: power 5 and name Axe give "#! --weapon 5,Axe".
  if (start->weaponPower) {
    lines_ += "#! --weapon " + std::to_string(*start->weaponPower);
    if (!start->weaponName.empty()) lines_ += "," + SjisToUtf8(start->weaponName);
    lines_ += "\n";
  }
}

void RouteRecorder::Stepped(int key, int32_t stateBefore, const TfmMain& after) {
  if (stateBefore == Walking) {
    static constexpr std::pair<int, char> kMoves[] = {
        {VK_LEFT, 'L'}, {VK_RIGHT, 'R'}, {VK_UP, 'U'}, {VK_DOWN, 'D'}};
    for (const auto& [vk, letter] : kMoves)
      if (key == vk) Move(letter);
  }
  // A route fights every battle with Enter: a flight cannot be replayed.
  if (stateBefore == Fighting && key == VK_BACK)
    Note("# the hero fled here; a route fights every battle out, so it may part from here");
  // Noted on the step that enters the credits, not on later ones spent there.
  if (stateBefore != Credits && after.GameState == Credits) Note("credits");
}

// A run is written once another letter follows: L, L, U leaves "L2" in moves_ and U pending with a
// count of 1.
void RouteRecorder::Move(char letter) {
  if (letter == last_) {
    ++count_;
    return;
  }
  if (last_) moves_ += (moves_.empty() ? "" : " ") + std::string(1, last_) + std::to_string(count_);
  last_ = letter;
  count_ = 1;
  // Counts characters, three to a short run with its blank: 16 runs such as "L3" make 47, so the
  // 17th ends the line.
  if (moves_.size() >= kMovesPerLine * 3) {
    lines_ += moves_ + "\n";
    moves_.clear();
  }
}

void RouteRecorder::EndMoves() {
  if (last_) moves_ += (moves_.empty() ? "" : " ") + std::string(1, last_) + std::to_string(count_);
  if (!moves_.empty()) lines_ += moves_ + "\n";
  moves_.clear();
  last_ = 0;
  count_ = 0;
}

void RouteRecorder::Note(const std::string& line) {
  EndMoves();
  lines_ += line + "\n";
}

std::string RouteRecorder::Text(const TfmMain& now) const {
  // Ending the moves on a copy leaves the recorder's own run open, so a later L still makes "L3"
  // and not "L2 L1".
  RouteRecorder copy = *this;
  copy.EndMoves();
  if (now.GameState == Walking || now.GameState == Fighting)
    copy.lines_ += "@ " + std::to_string(now.PlayerX) + " " + std::to_string(now.PlayerY) + "\n";
  return copy.lines_;
}

}  // namespace morvask
