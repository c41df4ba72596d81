#pragma once
// The headless host: the game with no window and a virtual clock, driven by
// one command a line. The game's timer, held keys and sounds run on that
// clock: waiting moves them on and runs what falls due, in order.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Session.h"
#include "platform/Fonts.h"
#include "platform/SoundSystem.h"

namespace morvask {

class ScriptRunner {
 public:
  // sound: the mixer the game's players use, or null when there is none.
  // Pictures named by a relative path land in startDir, the folder the
  // runner was started in (the game makes its data folder current).
  ScriptRunner(Session& session, FontEngine& fonts, std::ostream& out, SoundSystem* sound = nullptr,
               std::filesystem::path startDir = std::filesystem::current_path())
      : session_(session), fonts_(fonts), out_(out), sound_(sound), startDir_(std::move(startDir)) {
    session_.UseClock([this] { return static_cast<uint64_t>(now_); });
  }

  enum class Result { kOk, kUsage };
  // Runs one script line. A number outside its command's range is a usage
  // error; running out of memory is an error line.
  Result Run(const std::string& line);
  // The whole game as `state` prints it.
  nlohmann::ordered_json State() const;
  // The game's warnings gathered here are printed as {"warning": ...} lines
  // before the errors of the command that raised them.
  void PrintWarningsFrom(std::vector<std::string>* warnings) { warnings_ = warnings; }

 private:
  void Handle(const std::function<void(TfmMain&)>& handler);
  void Print(const Session::Errors& errors);
  void Tap(int key);
  void Tick(int count);
  void Wait(int64_t ms);
  // The time a playing sound ends first, or INT64_MAX.
  int64_t NextSoundEnd() const;
  void AdvanceSoundTo(int64_t ms);
  void PrintState();
  void Snap(const Bitmap& picture, const std::string& path);
  void PrintError(const std::string& sjis);
  Result RunCommand(const std::string& line);

  Session& session_;
  FontEngine& fonts_;
  std::ostream& out_;
  SoundSystem* sound_;
  std::filesystem::path startDir_;
  int64_t now_ = 0;
  int64_t soundFrames_ = 0;  // the mixer's frames played so far
  std::vector<std::string>* warnings_ = nullptr;
};

}  // namespace morvask
