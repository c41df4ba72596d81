// morvask-script: the game without a window, driven by a script on stdin,
// answering in JSON lines on stdout. Authors test adventures with it.
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Session.h"
#include "text/Encoding.h"
#include "hosts/headless/ScriptRunner.h"

namespace {

constexpr const char* kUsage =
    "usage: morvask-script [--data DIR] [--seed N] [--no-sound] < SCRIPT\n"
    "Runs the game without a window: one command a line, JSON lines out.\n"
    "Sounds play on the script's clock; --no-sound runs as on a machine without a sound device.\n"
    "Commands: space left up right down enter backspace | key N | tick [N] | wait MS |\n"
    "          resize W H (1 to 16384) | focus memo | tile X Y | state | snap FILE | snap-window "
    "FILE\n"
    "Blank lines and lines starting with # are skipped.\n";

std::string DefaultDataFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (exe.parent_path() / "Morvask").string();
}

int Usage(const std::string& why) {
  std::cerr << "morvask-script: " << why << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace morvask;
  StartOptions options{DefaultDataFolder(), static_cast<uint32_t>(std::time(nullptr))};
  SoundSystem sound;
  bool withSound = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--no-sound") {
      withSound = false;
      continue;
    }
    if (i + 1 >= argc) return Usage("missing value for " + arg);
    if (arg == "--data")
      options.dataFolder = argv[++i];
    else if (arg == "--seed") {
      try {
        options.seed = static_cast<uint32_t>(std::stoul(argv[++i]));
      } catch (const std::exception&) {
        return Usage("--seed takes a whole number");
      }
    } else
      return Usage("unknown option " + arg);
  }

  // The script's clock is the device: it always runs.
  if (withSound) sound.SetOutput([](AudioMixer&) { return true; });
  options.sound = &sound;
  FontEngine fonts;
  std::unique_ptr<Session> session;
  try {
    session = std::make_unique<Session>(options);
  } catch (const std::exception& e) {
    std::cout << nlohmann::json{{"error", SjisToUtf8(ErrorBoxText(e))}}.dump() << std::endl;
    return 1;
  }
  session->Form().UseFonts(fonts);
  ScriptRunner runner(*session, fonts, std::cout, &sound);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (runner.Run(line) == ScriptRunner::Result::kUsage) {
      std::cout.flush();
      return Usage("bad command: " + line);
    }
    std::cout.flush();
  }
  return 0;
}
