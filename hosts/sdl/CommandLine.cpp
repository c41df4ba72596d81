/*
 * Turns the program's arguments into one CommandLine value and builds the usage, help and version
 * texts. ParseCommandLine walks the arguments once and stops at the first wrong one. What depends
 * on several options is settled after the walk: the test start, the default data folder, the check
 * on the record file and the action. Nothing here prints or exits; the caller acts on the action
 * and the error text.
 */
#include "hosts/sdl/CommandLine.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace morvask {
namespace fs = std::filesystem;

std::string DefaultDataFolder() {
#ifdef _WIN32
  return windows::ProgramFolder() + "\\Morvask";
#else
  // On Linux /proc/self/exe links to the running program's real path, so /opt/game/morvask gives
  // /opt/game/Morvask. If the link cannot be read, the current folder takes the place of the
  // program's.
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ((ec ? fs::current_path(ec) : exe.parent_path()) / "Morvask").string();
#endif
}

namespace {

// Compares the file's parent rather than the file, which need not exist yet. weakly_canonical
// resolves links and dots as far as the path exists, so /g/./Morvask/r.txt has the parent
// /g/Morvask and matches that folder however it was spelled.
bool InDataFolder(const std::string& file, const std::string& dataFolder) {
  std::error_code ec;
  const fs::path folder =
      fs::weakly_canonical(std::u8string(dataFolder.begin(), dataFolder.end()), ec);
  const fs::path parent =
      fs::weakly_canonical(fs::path(std::u8string(file.begin(), file.end())).parent_path(), ec);
  return !ec && parent == folder;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  // Returns a copy of line, so whatever was read before the mistake is still in it beside the
  // error.
  auto wrong = [&](std::string why) {
    line.action = CommandLine::Action::kUsageError;
    line.error = std::move(why);
    return line;
  };
  // Only noted during the walk, so a bad argument after --help still ends as a usage error.
  bool help = false, version = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == "--watch") {
      line.watch = true;
    } else if (arg == "--record") {
      if (i + 1 >= argc) return wrong("--record needs a file");
      const std::string_view file = argv[++i];
      std::error_code ec;
      const fs::path path = fs::absolute(std::u8string(file.begin(), file.end()), ec);
      if (file.empty() || ec) return wrong("--record " + std::string(file) + ": no such place");
      const std::u8string text = path.u8string();
      line.recordFile = std::string(text.begin(), text.end());
    } else if (IsTestStartOption(arg)) {
      if (i + 1 >= argc) return wrong(std::string(arg) + " needs a value");
      if (auto why = ReadTestStartOption(arg, argv[++i], line.testStart)) return wrong(*why);
    } else if (arg == "--data" || arg.starts_with("--data=")) {
      if (arg == "--data" && i + 1 >= argc) return wrong("--data needs a folder");
      // The prefix --data= is seven characters long, so --data=/g/m leaves /g/m. An empty name
      // fails the folder test below, and when --data is given twice the last one wins.
      std::string dir(arg == "--data" ? std::string_view(argv[++i]) : arg.substr(7));
      std::error_code ec;
      // The game would quietly look in the current folder instead.
      // The name is UTF-8, which a path takes as such only from char8_t.
      if (!fs::is_directory(std::u8string(dir.begin(), dir.end()), ec))
        return wrong("--data " + dir + ": " +
                     (ec == std::errc::filename_too_long ? ec.message() : "no such folder"));
      line.dataFolder = dir;
    } else {
      return wrong((arg.starts_with("-") ? "unknown option " : "unexpected argument ") +
                   std::string(arg));
    }
  }
  if (auto why = FinishTestStart(line.testStart)) return wrong(*why);
  // An empty dataFolder can only mean that --data was not given, as the walk refuses an empty
  // name.
  if (line.dataFolder.empty()) line.dataFolder = DefaultDataFolder();
  // Has to follow the default above: --record may stand before --data or without it, and the check
  // needs the folder finally chosen.
  if (line.recordFile && InDataFolder(*line.recordFile, line.dataFolder))
    return wrong("--record " + *line.recordFile + ": nothing is written into the data folder");
  // With both flags given, help wins over version.
  if (help)
    line.action = CommandLine::Action::kHelp;
  else if (version)
    line.action = CommandLine::Action::kVersion;
  return line;
}

std::string UsageText() {
  return "usage: morvask [--data DIR] [--watch] [--record FILE] [--map NAME [--at X,Y]\n"
         "               [--level N] [--weapon POWER,NAME]] [--help] [--version]\n";
}

std::string VersionText() {
  // MORVASK_VERSION must be a string literal, because it is joined to its neighbours at compile
  // time.
  return "morvask " MORVASK_VERSION "\n";
}

std::string HelpText(const std::string& dataFolder) {
  return UsageText() +
         "Morvask, a small role-playing game in a window.\n"
         "\n"
         "Keys:\n"
         "  Space            start an adventure\n"
         "  arrow keys       walk a step when let go; held down, walk on\n"
         "  Enter            attack in a battle\n"
         "  Backspace        flee from a battle\n"
         "  F11, Alt+Enter   fullscreen on and off\n"
         "Gamepad:\n"
         "  D-pad, left stick  walk      A (south)  attack\n"
         "  Start              start     B (east)   flee\n"
         "\n"
         "Data folder: " +
         dataFolder +
         "\n"
         "  (\"Morvask\" beside the game: the archive Morvask.dat and the sound files)\n"
         "\n"
         "Options:\n"
         "  --data DIR   play the adventure in DIR (a folder holding Morvask.dat)\n"
         "  --help       show this help\n"
         "  --version    show the version\n"
         "\n" +
         kTestStartHelp +
         "  --watch             reload Morvask.dat and the current map when the\n"
         "                      archive or a sound file in the data folder changes\n"
         "  --record FILE       write the keys played, the seed and these options to\n"
         "                      FILE as a route when the window closes; replay it with\n"
         "                      morvask-script --route FILE\n";
}

}  // namespace morvask
