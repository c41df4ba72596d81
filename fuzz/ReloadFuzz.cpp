// The live reload on any archive, over a game playing a sound one: a new
// archive that the reload takes gives every entry without a stream error,
// and one it refuses leaves the old adventure playing, every entry of it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/MainForm.h"
#include "archive/LlaFormat.h"
#include "platform/GameError.h"

namespace morvask {
namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// The adventure the game plays before each reload.
std::string GoodArchive() {
  const std::pair<std::string, std::string> texts[] = {
      {"Map1.txt", "aaaa\naaJa\naaaa\n"}, {"Map1Def.txt", "DefX=1\nDefY=1\nJ=a,Jump,Map1,0,0\n"}};
  std::vector<std::pair<std::string, int32_t>> directory;
  std::string contents;
  for (const auto& [name, text] : texts) {
    directory.emplace_back(name, static_cast<int32_t>(text.size()));
    contents += text;
  }
  return LlaHeaderAndDirectory(directory) + contents;
}

void Write(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void RequireWhole(const TLla& archive) {
  for (const auto& e : archive.Entries()) {
    MemoryStream out;
    try {
      archive.ExtractEntry(e, out);
    } catch (const GameError&) {
      std::abort();
    }
  }
}

// A game on the good archive, in a folder of its own, for the whole run.
struct Playing {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("morvask-reload-fuzz-" + std::to_string(::getpid()));
  std::string good = GoodArchive();
  std::unique_ptr<TfmMain> form;
  Playing() {
    std::filesystem::create_directories(folder);
    Write((folder / "Morvask.dat").string(), good);
    StartOptions options{folder.string(), 1};
    options.privateArchive = true;
    form = std::make_unique<TfmMain>(options, [](const std::string&) {});
    form->FormKeyUp(VK_SPACE);
  }
  ~Playing() {
    form.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

}  // namespace
}  // namespace morvask

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvask;
  static Playing game;
  TfmMain& f = *game.form;
  Write("Morvask.dat", std::string_view(reinterpret_cast<const char*>(data), size));
  std::string why;
  try {
    if (f.ReloadArchive(why)) {
      RequireWhole(f.Archive);
    } else {
      Require(!why.empty() && f.Archive.Find("Map1Def.txt") != nullptr);
      RequireWhole(f.Archive);
    }
  } catch (const GameError&) {
    // The map's own texts may be any bytes: what the game says of them is
    // the game's rule, not the reload's.
  }
  Write("Morvask.dat", game.good);
  Require(f.ReloadArchive(why));
  return 0;
}
