// The whole game on any archive and any keys: it starts, loads its maps and
// answers every key (the fuzzer's timeout catches a key that does not end)
// without a memory error, undefined behaviour or a leak.
//
// Input: a count n, n key bytes, then the archive file's bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Session.h"

namespace morvask {
namespace {

// Room for the panel under the field and a field of a few cells.
constexpr int kClientWidth = 120, kClientHeight = 150;

// Space, the arrows, Enter and Backspace, and a tick of the timer.
constexpr int kKeys[] = {VK_SPACE, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN, VK_BACK, 0};

// The data folder of every run, removed when the fuzzer ends.
class DataFolder {
 public:
  DataFolder() { std::filesystem::create_directories(path_); }
  ~DataFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_ =
      std::filesystem::temp_directory_path() / ("morvask-game-fuzz-" + std::to_string(::getpid()));
};

// A key's release or a tick of the timer, as every host runs it.
void Handle(Session& session, int key) {
  if (key == 0 && !session.Form().Timer.Enabled()) return;
  session.Handle([key](TfmMain& f) { key ? f.FormKeyUp(key) : f.TimerTimer(); });
}

}  // namespace
}  // namespace morvask

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvask;
  if (size == 0) return 0;
  const size_t keys = std::min<size_t>(data[0], size - 1);
  static const DataFolder dataFolder;
  static FontEngine fonts;
  const std::string folder = dataFolder.Path();
  std::ofstream(folder + "/Morvask.dat", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1 + keys),
             static_cast<std::streamsize>(size - 1 - keys));
  const auto cwd = std::filesystem::current_path();
  try {
    Session session(StartOptions{folder, 1}, 96, [](const std::string&) {});
    // A small window: the same drawing at a fraction of the pixels (a battle
    // picture is the field's size), and one font engine for every run.
    session.Form().UseFonts(fonts);
    session.Form().SetClientSize(kClientWidth, kClientHeight);
    for (size_t i = 0; i < keys; ++i) Handle(session, kKeys[data[1 + i] % std::size(kKeys)]);
  } catch (const std::exception&) {
    // A start that fails ends the program with its error; nothing to play.
  }
  std::filesystem::current_path(cwd);  // the game made its data folder current
  return 0;
}
