#pragma once
// morvask-script's command line.
#include <cstdint>
#include <iosfwd>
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
  std::string error;                     // what was wrong, for kUsageError
};

ScriptOptions ParseScriptOptions(int argc, const char* const* argv);

// A recorded route's own start, its "#! OPTION VALUE" lines at the top:
// --seed and the test-start options, each unless the command line gave it.
// The route is read again from its start; what is wrong, or nullopt.
std::optional<std::string> ReadRouteStart(std::istream& route, ScriptOptions& options);

}  // namespace morvask
