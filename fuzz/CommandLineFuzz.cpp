// Both hosts' command lines of any arguments (the input split at NUL
// bytes): each is read into an action, and an action that plays names a
// folder and an error says what was wrong.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/headless/Options.h"
#include "hosts/sdl/CommandLine.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvask;
  std::vector<std::string> args{"morvask"};
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (size_t start = 0; start <= input.size();) {
    const size_t end = std::min(input.find('\0', start), input.size());
    args.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(args.size());

  const CommandLine window = ParseCommandLine(argc, argv.data());
  if (window.action == CommandLine::Action::kUsageError)
    Require(!window.error.empty());
  else
    Require(!window.dataFolder.empty());
  if (window.action == CommandLine::Action::kHelp) Require(!HelpText(window.dataFolder).empty());

  const ScriptOptions script = ParseScriptOptions(argc, argv.data());
  Require((script.action == ScriptOptions::Action::kUsageError) == !script.error.empty());
  return 0;
}
