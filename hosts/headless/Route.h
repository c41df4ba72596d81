#pragma once
// Plays a route file: arrow keys with counts, and checks of where the hero
// stands, the newest message, the music, the effect and the credits. Every
// battle on the way is fought with Enter. A death, an error box or a wrong
// place ends the route with the leg's name.
//
//   R5 U1 ...       arrow keys, each with a count
//   @ X Y [TEXT]    the hero stands at column X, row Y (and the newest
//                   message is TEXT)
//   music FILE      FILE is the field music, and it plays
//   effect FILE     FILE is the effect playing
//   credits         the credits roll to their end; Space starts a new game
//   # NAME          names the leg that follows; other # lines are comments
#include <iosfwd>
#include <sstream>
#include <string>

#include "hosts/headless/ScriptRunner.h"

namespace morvask {

class RoutePlayer {
 public:
  // runner must write its answers into sink, which the player reads.
  RoutePlayer(ScriptRunner& runner, std::ostringstream& sink) : runner_(runner), sink_(sink) {}

  struct Outcome {
    bool ok = true;
    std::string failure;  // "FILE:LINE: LEG: what" (UTF-8)
    int steps = 0, battles = 0;
  };
  Outcome Play(std::istream& route, const std::string& name);

 private:
  struct Failed {
    std::string what;
  };
  void Send(const std::string& command);
  void Step(const std::string& move);
  void Press(const std::string& key);
  void Fight();
  void Credits();
  void CheckPlace(const std::string& line);
  void CheckPlaying(const std::string& player, const std::string& file, bool current);
  std::string Now() const;
  [[noreturn]] void Fail(const std::string& what) const;

  ScriptRunner& runner_;
  std::ostringstream& sink_;
  nlohmann::ordered_json state_;
  std::string leg_ = "start";
  Outcome outcome_;
};

}  // namespace morvask
