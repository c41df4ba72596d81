#pragma once
// morvask-script's command line.
#include <cstdint>
#include <optional>
#include <string>

#include "app/TestStart.h"

namespace morvask {

struct ScriptOptions {
  enum class Action { kRun, kHelp, kUsageError };
  Action action = Action::kRun;
  std::optional<std::string> dataFolder;  // none: the default
  std::optional<uint32_t> seed;
  bool withSound = true;
  std::optional<std::string> routeFile;  // --route: a route file to play
  std::optional<TestStart> testStart;    // --map and its companions
  std::string error;  // what was wrong, for kUsageError
};

ScriptOptions ParseScriptOptions(int argc, const char* const* argv);

}  // namespace morvask
