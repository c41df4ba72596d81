#pragma once
// The window's command line: where the adventure is, help and version.
#include <optional>
#include <string>

#include "app/TestStart.h"

namespace morvask {

struct CommandLine {
  enum class Action { kPlay, kHelp, kVersion, kUsageError };
  Action action = Action::kPlay;
  std::string dataFolder;  // the folder to play from
  std::string error;       // what was wrong, for kUsageError
  std::optional<TestStart> testStart;
  bool watch = false;  // reload the adventure when its files change
  // Where the keys played go as a route file, made absolute before the game
  // makes its data folder current.
  std::optional<std::string> recordFile;
};

// The "Morvask" folder beside the executable's real path, so a link to the
// game elsewhere still finds it.
std::string DefaultDataFolder();

CommandLine ParseCommandLine(int argc, const char* const* argv);

// What `morvask --help` prints: the keys, the pad, the data folder, options.
std::string HelpText(const std::string& dataFolder);
// One line: the program and its version.
std::string VersionText();
// The usage line, printed after an error on the command line.
std::string UsageText();

}  // namespace morvask
