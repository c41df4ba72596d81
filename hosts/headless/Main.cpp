// morvask-script: the game without a window, driven by a script on stdin,
// answering in JSON lines on stdout. Authors test adventures with it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Session.h"
#include "hosts/headless/Options.h"
#include "hosts/headless/Route.h"
#include "hosts/headless/ScriptRunner.h"
#include "text/Encoding.h"

namespace {

// Ends in a blank line because kTestStartHelp is printed right after it, both for --help and in
// Usage.
constexpr const char* kUsage =
    "usage: morvask-script [--data DIR] [--seed N] [--no-sound] [--route FILE] [TEST-PLAY] < "
    "SCRIPT\n"
    "Runs the game without a window: one command a line, JSON lines out.\n"
    "Sounds play on the script's clock; --no-sound runs as on a machine without a sound device.\n"
    "Commands: space left up right down enter backspace | key N (0 to 255) |\n"
    "          press KEY | release KEY (KEY: a key above or N; held, an arrow walks on) |\n"
    "          tick [N] | wait MS (N, MS: 0 to 2147483647) | resize W H (1 to 16384) |\n"
    "          focus memo | tile X Y (32-bit) | state | snap FILE | snap-window FILE\n"
    "Pictures with a relative FILE land in the folder the runner was started in.\n"
    "Blank lines and lines starting with # are skipped.\n"
    "--route FILE plays a route file (arrow keys with counts, checks of the place,\n"
    "the newest message, the music and effects, the credits), fighting every battle\n"
    "with Enter, and reads no script.\n"
    "\n";

// The folder is looked for beside the program itself, not in the current folder:
// /opt/game/morvask-script gives /opt/game/Morvask. If the link can't be read, exe is empty and
// the result is the relative path "Morvask".
std::string DefaultDataFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (exe.parent_path() / "Morvask").string();
}

// Goes to stderr, so stdout carries nothing but JSON lines. Exit code 2 means a wrong command line
// or script command, 1 a start, route or script reading that failed.
int Usage(const std::string& why) {
  std::cerr << "morvask-script: " << why << "\n" << kUsage << morvask::kTestStartHelp;
  return 2;
}

// A start that fails prints its error as the one line of output.
int FailedStart(const std::string& utf8) {
  // dump() throws on malformed UTF-8, so Shift-JIS text has to be converted before it gets here.
  std::cout << nlohmann::json{{"error", utf8}}.dump() << std::endl;
  return 1;
}

// Fills why only when the answer is false. stat follows links, so a link to a folder counts as
// one.
bool IsFolder(const std::string& path, std::string& why) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) why = std::strerror(ENOTDIR);
  return S_ISDIR(st.st_mode);
}

// The route's one line of outcome: where it ended, or why it failed.
int PlayRoute(morvask::Session& session, morvask::FontEngine& fonts, morvask::SoundSystem* sound,
              std::istream& route, const std::string& name) {
  using namespace morvask;
  // The runner answers into this sink instead of stdout, and the player takes whatever lands there
  // as a failure. That leaves stdout for the one line of outcome.
  std::ostringstream sink;
  ScriptRunner runner(session, fonts, sink, sound);
  RoutePlayer player(runner, sink);
  const auto outcome = player.Play(route, name);
  if (!outcome.ok) {
    std::cout << nlohmann::json{{"error", outcome.failure}}.dump() << std::endl;
    return 1;
  }
  const auto state = runner.State();
  std::cout << nlohmann::ordered_json{{"route", "done"},
                                      {"steps", outcome.steps},
                                      {"battles", outcome.battles},
                                      {"map", state["map"]["name"]},
                                      {"x", state["x"]},
                                      {"y", state["y"]},
                                      {"level", state["level"]}}
                   .dump()
            << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace morvask;
  // The time is only the fallback seed: --seed or a route's own seed line replaces it, which makes
  // a run repeatable.
  StartOptions options{DefaultDataFolder(), static_cast<uint32_t>(std::time(nullptr))};
  // Declared before the session, as fonts and warnings are, because locals are destroyed in
  // reverse order: the session goes first, while what it was given by pointer or reference still
  // exists.
  SoundSystem sound;
  const ScriptOptions given = ParseScriptOptions(argc, argv);
  if (given.action == ScriptOptions::Action::kHelp) {
    std::cout << kUsage << morvask::kTestStartHelp;
    return 0;
  }
  if (given.action == ScriptOptions::Action::kUsageError) return Usage(given.error);
  options.dataFolder = given.dataFolder.value_or(options.dataFolder);
  options.seed = given.seed.value_or(options.seed);
  options.testStart = given.testStart;
  const bool withSound = given.withSound;
  // Opened before the game makes its data folder current.
  std::ifstream route;
  const std::string routeName = given.routeFile.value_or("");
  if (given.routeFile) {
    route.open(routeName);
    if (!route) return FailedStart(routeName + ": " + std::strerror(errno));
    // A copy that already holds what the command line gave, so the route's lines only fill the
    // gaps. With --seed 5 and a route line "#! --seed 9", the seed stays 5; with neither, the time
    // remains.
    ScriptOptions fromRoute = given;
    if (auto why = ReadRouteStart(route, fromRoute)) return FailedStart(routeName + ": " + *why);
    options.seed = fromRoute.seed.value_or(options.seed);
    options.testStart = fromRoute.testStart;
  }
  // The game would look for its archive in the current folder instead.
  if (std::string why; !IsFolder(options.dataFolder, why))
    return FailedStart(options.dataFolder + ": " + why);

  // The script's clock is the device: it always runs.
  if (withSound) sound.SetOutput([](AudioMixer&) { return true; });
  // Handed over with --no-sound too; the mixer merely has no output then, as on a machine without
  // a device.
  options.sound = &sound;
  // Has to be read before the Session is made, which changes the current folder. Relative snap
  // files are resolved against it.
  const std::filesystem::path startDir = std::filesystem::current_path();
  FontEngine fonts;
  // Said on stderr as the window says them, and in the script's output.
  std::vector<std::string> warnings;
  auto warn = [&warnings](const std::string& line) {
    std::cerr << "morvask: " << line << std::endl;
    warnings.push_back(line);
  };
  std::unique_ptr<Session> session;
  try {
    // The constructor may throw, and its error text is Shift-JIS, hence the conversion before it
    // is printed as JSON.
    session = std::make_unique<Session>(options, 96, warn);
  } catch (const std::exception& e) {
    return FailedStart(SjisToUtf8(ErrorBoxText(e)));
  }
  session->Form().UseFonts(fonts);
  // The collected warnings are not passed on here: a warning line in the route's sink would be
  // taken for an error and end the route. They still reach stderr.
  if (route.is_open()) return PlayRoute(*session, fonts, &sound, route, routeName);
  ScriptRunner runner(*session, fonts, std::cout, &sound, startDir);
  runner.PrintWarningsFrom(&warnings);
  std::string line;
  try {
    while (std::getline(std::cin, line)) {
      // Scripts saved with CRLF line ends work too; without this the CR would also show up in the
      // "bad command" message.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The first command that isn't understood ends the run. Answers to earlier commands are
      // flushed before the usage text goes to stderr.
      if (runner.Run(line) == ScriptRunner::Result::kUsage) {
        std::cout.flush();
        return Usage("bad command: " + line);
      }
      // Flushed after each command, so a program driving this through pipes can read the answer
      // before it sends the next line.
      std::cout.flush();
    }
  } catch (const std::bad_alloc&) {
    // Reached when a line is too long to hold; Run deals with memory that runs out inside a
    // command itself.
    std::cout << nlohmann::json{{"error", "out of memory reading the script"}}.dump() << std::endl;
    return 1;
  }
  // Exit code 0 says that the commands were understood, not that none of them printed an error.
  return 0;
}
