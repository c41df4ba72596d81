// The runner's commands of any text, one a line, on a small adventure with
// a battle and an event: each runs, or the script ends as a usage error,
// without a memory error, undefined behaviour, a leak or a hang. Snapshots,
// which write files, are left out, and sizes, ticks and waits kept small:
// each input stays a small world.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hosts/headless/ScriptRunner.h"

namespace {

namespace fs = std::filesystem;

// Map1 with an enemy behind an event, and the enemy table.
constexpr char kArchive[] =
    "\x07\x4c\x4c\x41\x00\x00\x00\x00\x2b\x00\x00\x00\x45\x6e\x65\x6d\x79\x2e\x74\x78\x74\x00\x2b"
    "\x00"
    "\x00\x00\x4d\x61\x70\x31\x2e\x74\x78\x74\x00\x15\x00\x00\x00\x4d\x61\x70\x31\x44\x65\x66\x2e"
    "\x74"
    "\x78\x74\x00\x33\x00\x00\x00\x83\x58\x83\x89\x83\x43\x83\x80\x3d\x6d\x2c\x33\x2c\x31\x2c\x31"
    "\x2c"
    "\x31\x30\x0a\x83\x68\x83\x89\x83\x53\x83\x93\x3d\x70\x2c\x31\x30\x30\x2c\x31\x36\x2c\x35\x30"
    "\x2c"
    "\x31\x0a\x61\x61\x44\x61\x61\x61\x61\x61\x61\x61\x61\x61\x61\x61\x61\x61\x61\x61\x61\x61\x0a"
    "\x45"
    "\x6e\x65\x6d\x79\x3d\x31\x30\x30\x2c\x83\x58\x83\x89\x83\x43\x83\x80\x0a\x44\x3d\x70\x2c\x45"
    "\x6e"
    "\x65\x6d\x79\x2c\x83\x68\x83\x89\x83\x53\x83\x93\x2c\x4d\x65\x73\x2c\x22\x82\xa9\x82\xc1\x82"
    "\xbd"
    "\x22\x0a ";
constexpr size_t kMostLines = 64;

class DataFolder {
 public:
  DataFolder() {
    fs::create_directories(path_);
    std::ofstream(path_ / "Morvask.dat", std::ios::binary).write(kArchive, sizeof kArchive - 1);
  }
  ~DataFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string Path() const { return path_.string(); }

 private:
  fs::path path_ =
      fs::temp_directory_path() / ("morvask-script-fuzz-" + std::to_string(::getpid()));
};

// Lines that would write files, or ask for more time or pixels than a fuzz
// input should cost.
bool LeftOut(const std::string& line) {
  std::istringstream in(line);
  std::string command, word;
  in >> command;
  if (command.starts_with("snap")) return true;
  const long long most = command == "wait" ? 5000 : command == "tick" ? 200 : 1024;
  if (command != "wait" && command != "tick" && command != "resize") return false;
  while (in >> word)
    if (std::strtoll(word.c_str(), nullptr, 10) > most) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvask;
  static const DataFolder folder;
  static FontEngine fonts;
  static SoundSystem sound;
  static const fs::path start = fs::current_path();
  std::ostringstream out;
  {
    Session session(StartOptions{folder.Path(), 1, &sound});
    session.Form().UseFonts(fonts);
    ScriptRunner runner(session, fonts, out, &sound, start);
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    for (size_t n = 0; n < kMostLines && std::getline(script, line); ++n)
      if (!LeftOut(line) && runner.Run(line) == ScriptRunner::Result::kUsage) break;
  }
  fs::current_path(start);  // the game made its data folder current
  return 0;
}
