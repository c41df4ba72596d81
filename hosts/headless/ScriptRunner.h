#pragma once
// The headless host: the game with no window, no audio device and a virtual
// clock, driven by one command a line.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/Session.h"
#include "platform/Fonts.h"

namespace morvask {

class ScriptRunner {
 public:
  ScriptRunner(Session& session, FontEngine& fonts, std::ostream& out)
      : session_(session), fonts_(fonts), out_(out) {}

  enum class Result { kOk, kUsage };
  // Runs one script line.
  Result Run(const std::string& line);

 private:
  void Handle(const std::function<void(TfmMain&)>& handler);
  void Rearm();
  void Tick(int count);
  void Wait(int64_t ms);
  void PrintState();
  void Snap(const Bitmap& picture, const std::string& path);
  void PrintError(const std::string& sjis);

  Session& session_;
  FontEngine& fonts_;
  std::ostream& out_;
  int64_t now_ = 0;
  int64_t nextTick_ = 0;
  uint64_t seenTimer_ = UINT64_MAX;
};

}  // namespace morvask
