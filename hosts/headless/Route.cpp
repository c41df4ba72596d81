/*
 * Plays a route by sending its moves to a ScriptRunner as commands and comparing the game's state
 * with what the route claims. Moves pass from Step through Press to Send, which runs the command
 * and refreshes state_, the snapshot the checks read. A failed check throws Failed from wherever
 * it happens; Play catches it and adds the file name and line number. leg_ and the counts in
 * outcome_ are not reset, so each route needs its own player.
 */
#include "hosts/headless/Route.h"

#include <charconv>
#include <istream>

namespace morvask {
namespace {

constexpr int kMaxTurns = 100;         // a battle longer than this never ends
constexpr int kMaxCreditTicks = 600;   // the roll takes 485 at the window's size
constexpr int kMaxRepeat = 1'000'000;  // steps one move may ask for

// The text must be a number to its last character: the count in "R" is empty and refused, as is
// "5x", while 0 passes. from_chars accepts a minus sign, hence the lower bound.
bool ReadCount(std::string_view text, int& n) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && end == text.data() + text.size() && n >= 0 && n <= kMaxRepeat;
}

}  // namespace

void RoutePlayer::Fail(const std::string& what) const {
  throw Failed{leg_ + ": " + what};
}

// Runs a command, then asks for the state; an error box on the way fails
// the route.
void RoutePlayer::Send(const std::string& command) {
  // Emptied first, so whatever is in the sink after Run came from this command. The keys and ticks
  // sent here print nothing when all goes well.
  sink_.str({});
  if (runner_.Run(command) != ScriptRunner::Result::kOk) Fail("bad command " + command);
  if (!sink_.str().empty()) {
    std::string error = sink_.str();
    if (!error.empty() && error.back() == '\n') error.pop_back();
    Fail(error);
  }
  state_ = runner_.State();
}

std::string RoutePlayer::Now() const {
  return state_["state"].get<std::string>();
}

void RoutePlayer::Fight() {
  ++outcome_.battles;
  // Refers into state_, which Send replaces, so it must not be used once the loop below has
  // started. A disabled player is not checked.
  const auto& battle = state_["sound"]["mpBattle"];
  if (battle["enabled"].get<bool>() &&
      (state_["sound"]["current"] != "mpBattle" || battle["file"] != "battle.wav" ||
       !battle["playing"].get<bool>()))
    Fail("the battle music does not play: " + state_["sound"].dump());
  for (int turns = 0; Now() == "Fighting"; ++turns) {
    if (turns >= kMaxTurns) Fail("a battle that never ends");
    Send("enter");
  }
}

void RoutePlayer::Press(const std::string& key) {
  Send(key);
  // Fight comes before the test for Idle, because a battle may end in the hero's death, and that
  // shows only after its last turn.
  if (Now() == "Fighting") Fight();
  if (Now() == "Idle") Fail("the hero died at level " + state_["level"].dump());
}

void RoutePlayer::Step(const std::string& move) {
  static const std::pair<char, const char*> kKeys[] = {
      {'L', "left"}, {'R', "right"}, {'U', "up"}, {'D', "down"}};
  const char* key = nullptr;
  for (const auto& [letter, name] : kKeys)
    if (!move.empty() && move[0] == letter) key = name;
  int count = 0;
  // substr(1) would throw on an empty move; the test of key before it rules that out.
  if (!key || !ReadCount(std::string_view(move).substr(1), count))
    Fail("\"" + move + "\" is no move: write L, R, U or D and a count, as R5");
  for (int i = 0; i < count; ++i) {
    Press(key);
    // Counts key presses, whether or not the hero could move.
    ++outcome_.steps;
  }
}

void RoutePlayer::CheckPlace(const std::string& line) {
  // For "@ 5 3 Hello there", x is "5", y is "3" and text is "Hello there". The place is compared
  // as text with the state's numbers, so "05" doesn't match 5.
  std::istringstream in(line.substr(1));
  std::string x, y;
  if (!(in >> x >> y)) Fail("\"" + line + "\": write @ X Y [TEXT]");
  std::string text;
  std::getline(in >> std::ws, text);
  const std::string at = state_["x"].dump() + " " + state_["y"].dump();
  if (at != x + " " + y) Fail("at " + at + ", not " + x + " " + y);
  if (text.empty()) return;
  const auto& messages = state_["messages"];
  const std::string newest = messages.empty() ? "" : messages.back().get<std::string>();
  if (newest != text) Fail("newest message \"" + newest + "\", not \"" + text + "\"");
}

void RoutePlayer::CheckPlaying(const std::string& player, const std::string& file, bool current) {
  const auto& p = state_["sound"][player];
  // Music must also be the game's current player; for an effect, which one is current doesn't
  // matter.
  const bool ok = p["file"] == file && p["playing"].get<bool>() &&
                  (!current || state_["sound"]["current"] == player);
  if (!ok)
    Fail((player == "mpSE" ? "the effect: expected " : "the music: expected ") + file +
         " playing, got " + p.dump());
}

void RoutePlayer::Credits() {
  if (Now() != "Credits") Fail("the credits do not roll: the game is " + Now());
  // Sent directly rather than through Press, which would take the Idle state at the end of the
  // roll for a death.
  for (int tick = 0; tick < kMaxCreditTicks && Now() == "Credits"; ++tick) Send("tick");
  if (Now() != "Idle") Fail("the credits never end");
  Send("space");
  if (Now() != "Walking") Fail("no new game after the credits");
}

RoutePlayer::Outcome RoutePlayer::Play(std::istream& route, const std::string& name) {
  std::string line;
  int number = 0;
  try {
    // Now() reads state_, so it needs a first snapshot before any command has been sent.
    state_ = runner_.State();
    if (Now() == "Idle") Send("space");
    while (std::getline(route, line)) {
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.starts_with("# ")) {
        leg_ = line.substr(2);
      } else if (line.empty() || line[0] == '#') {
      } else if (line[0] == '@') {
        CheckPlace(line);
      } else if (line.starts_with("music ")) {
        CheckPlaying("mpBGM", line.substr(6), true);
      } else if (line.starts_with("effect ")) {
        CheckPlaying("mpSE", line.substr(7), false);
      } else if (line == "credits") {
        Credits();
      } else {
        // Anything not recognised above is read as moves, so a misspelt keyword fails in Step with
        // a message quoting it.
        std::istringstream moves(line);
        for (std::string move; moves >> move;) Step(move);
      }
    }
  } catch (const Failed& f) {
    // Steps and battles counted so far stay in the outcome. The line number is 0 if the opening
    // Space already failed.
    outcome_.ok = false;
    outcome_.failure = name + ":" + std::to_string(number) + ": " + f.what;
  }
  return outcome_;
}

}  // namespace morvask
