// One tick of the credits roll, painted as a host paints it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "app/Session.h"
#include "archive/LlaFormat.h"

namespace morvask {
namespace {

// A data folder whose first step right runs the ending.
std::string EndingDataFolder() {
  auto dir = std::filesystem::temp_directory_path() /
             ("morvask-bench-credits-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string rows = "aE", defs = "DefX=0\r\nDefY=0\r\nE=a,Ending";
  std::ofstream out(dir / "Morvask.dat", std::ios::binary);
  out << LlaHeaderAndDirectory({{"Map1.txt", static_cast<int32_t>(rows.size())},
                                {"Map1Def.txt", static_cast<int32_t>(defs.size())}})
      << rows << defs;
  return dir.string();
}

struct Roll {
  FontEngine fonts;
  std::filesystem::path cwd = std::filesystem::current_path();
  std::string data = EndingDataFolder();
  Session session{StartOptions{data, 1}};
  Roll(int width, int fieldHeight) {
    session.Form().UseFonts(fonts);
    session.Form().SetClientSize(width, fieldHeight + 81);
    session.Handle([](TfmMain& f) { f.FormResize(); });
    session.Handle([](TfmMain& f) { f.FormKeyUp(VK_SPACE); });
    session.Handle([](TfmMain& f) { f.FormKeyUp(VK_RIGHT); });
    session.Paint(fonts);
  }
  ~Roll() {
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(data);
  }
};

// Averaged over whole rolls: a finished roll starts again at once.
void BM_CreditsTick(benchmark::State& state) {
  Roll roll(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    roll.session.Handle([](TfmMain& f) {
      if (f.GameState != Credits) f.StartEnding();
      f.TimerTimer();
    });
    benchmark::DoNotOptimize(roll.session.Paint(roll.fonts));
  }
}
BENCHMARK(BM_CreditsTick)->Args({480, 416})->Args({1920, 1664})->Unit(benchmark::kMicrosecond);

// The game's own part of it: the frame drawn, the window not painted.
void BM_CreditsFrame(benchmark::State& state) {
  Roll roll(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    TfmMain& f = roll.session.Form();
    if (f.GameState != Credits) f.StartEnding();
    f.TimerTimer();
    benchmark::DoNotOptimize(f.imgField.Picture.Pixels().data());
  }
}
BENCHMARK(BM_CreditsFrame)->Args({1920, 1664})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace morvask
