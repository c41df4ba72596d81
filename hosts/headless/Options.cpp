/*
 * Turns the command line, and the "#! " lines heading a route, into one ScriptOptions.
 * ParseScriptOptions runs first; ReadRouteStart then takes its result and fills in only what it
 * left open. Both judge a seed with ParseSeed, and both gather test-start options one at a time
 * before FinishTestStart checks them together.
 */
#include "hosts/headless/Options.h"

#include <charconv>
#include <cstdint>
#include <istream>

namespace morvask {
namespace {

// The whole text must be digits: "12x", "-1", " 1" and an empty text are refused. Reading into 64
// bits lets 4294967296 be read and then refused by the range check. seed is untouched on failure.
bool ParseSeed(const std::string& text, uint32_t& seed) {
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > UINT32_MAX) return false;
  seed = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

ScriptOptions ParseScriptOptions(int argc, const char* const* argv) {
  ScriptOptions options;
  auto wrong = [&](std::string why) {
    options.action = ScriptOptions::Action::kUsageError;
    options.error = std::move(why);
    return options;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.action = ScriptOptions::Action::kHelp;
      return options;
    }
    if (arg == "--no-sound") {
      options.withSound = false;
      continue;
    }
    // The options below each take a value, so one check here keeps every argv[++i] in range.
    if (i + 1 >= argc) return wrong("missing value for " + arg);
    if (IsTestStartOption(arg)) {
      if (auto why = ReadTestStartOption(arg, argv[++i], options.testStart)) return wrong(*why);
    } else if (arg == "--route") {
      options.routeFile = argv[++i];
    } else if (arg == "--data") {
      options.dataFolder = argv[++i];
    } else if (arg == "--seed") {
      uint32_t seed = 0;
      if (!ParseSeed(argv[++i], seed))
        return wrong("--seed takes a whole number from 0 to 4294967295");
      options.seed = seed;
    } else {
      return wrong("unknown option " + arg);
    }
  }
  if (auto why = FinishTestStart(options.testStart)) return wrong(*why);
  return options;
}

std::optional<std::string> ReadRouteStart(std::istream& route, ScriptOptions& options) {
  // Noted before the loop, because the loop itself sets options.seed. Asking again at each line
  // would make a second seed line in the route lose to the first; as it is, the last one wins.
  const bool seedGiven = options.seed.has_value(), startGiven = options.testStart.has_value();
  std::optional<TestStart> start;
  std::string line;
  // peek leaves the first line without a leading # unread, and a blank line ends the heading as
  // well.
  while (route.peek() == '#' && std::getline(route, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.starts_with("#! ")) continue;
    // In "#! --seed 42" the next space is at 9, so the option is the 6 characters from 3 and the
    // value starts at 3 + 6 + 1 = 10. Without a space the option runs to the end of the line and
    // the value is empty.
    const std::string option = line.substr(3, line.find(' ', 3) - 3);
    const size_t at = 3 + option.size() + 1;
    const std::string value = at < line.size() ? line.substr(at) : "";
    if (option == "--seed") {
      uint32_t seed = 0;
      if (!ParseSeed(value, seed)) return line + ": the seed is a whole number";
      if (!seedGiven) options.seed = seed;
    } else if (IsTestStartOption(option)) {
      if (auto why = ReadTestStartOption(option, value, start)) return line + ": " + *why;
    } else {
      return line + ": unknown option " + option;
    }
  }
  if (auto why = FinishTestStart(start)) return *why;
  // A test start from the command line replaces the route's as a whole; the two are not merged
  // option by option.
  if (!startGiven && start) options.testStart = start;
  // A heading that runs to the end of the file leaves the stream in a failed state, in which seekg
  // does nothing, so clear comes first. Rewinding keeps the line numbers in Play's messages true
  // to the file.
  route.clear();
  route.seekg(0);
  return std::nullopt;
}

}  // namespace morvask
