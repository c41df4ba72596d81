// Drawing the field view, and a whole step, against copying the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/Session.h"
#include "archive/LlaFormat.h"

namespace morvask {
namespace {

// A data folder with a 64 × 64 map of mixed tiles and no encounters. With
// filler >= 0, every fifth cell is a capital defined at the end of the
// definitions, after that many lines of other keys.
std::string FieldDataFolder(int filler = -1) {
  auto dir = std::filesystem::temp_directory_path() /
             ("morvask-bench-field-" + std::to_string(::getpid()) + "-" + std::to_string(filler));
  std::filesystem::create_directories(dir);
  std::string rows;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const int k = x * 7 + y * 3;
      rows += static_cast<char>(filler >= 0 && k % 5 == 0 ? 'A' + k % 4 : 'a' + k % 10);
    }
    rows += "\r\n";
  }
  std::string defs = "DefX=32\r\nDefY=32\r\n";
  if (filler >= 0) {
    for (int i = 0; i < filler; ++i) defs += "Note" + std::to_string(i) + "=b,Mes,unused\r\n";
    defs += "A=a\r\nB=b\r\nC=c\r\nD=d\r\n";
  }
  std::ofstream out(dir / "Morvask.dat", std::ios::binary);
  out << LlaHeaderAndDirectory({{"Map1.txt", static_cast<int32_t>(rows.size())},
                                {"Map1Def.txt", static_cast<int32_t>(defs.size())}})
      << rows << defs;
  return dir.string();
}

struct Game {
  FontEngine fonts;
  std::filesystem::path cwd = std::filesystem::current_path();
  std::string data;
  Session session;
  explicit Game(int width, int height, int filler = -1)
      : data(FieldDataFolder(filler)), session(StartOptions{data, 1}) {
    session.Form().SetClientSize(width, height + 81);
    session.Handle([](TfmMain& f) { f.FormKeyUp(VK_SPACE); });
  }
  ~Game() {
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(data);
  }
};

void BM_DrawField(benchmark::State& state) {
  Game game(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    game.session.Form().DrawField();
    benchmark::DoNotOptimize(game.session.Form().imgField.Picture.Pixels().data());
  }
}
BENCHMARK(BM_DrawField)->Args({480, 416})->Args({960, 832})->Unit(benchmark::kMicrosecond);

void BM_MemcpyField(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0)) * state.range(1) * 4;
  std::vector<char> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyField)->Args({480, 416})->Args({960, 832})->Unit(benchmark::kMicrosecond);

// Key release to field redrawn, as the headless runner delivers it.
void BM_Step(benchmark::State& state) {
  Game game(480, 416);
  int key = VK_RIGHT;
  for (auto _ : state) {
    game.session.Handle([key](TfmMain& f) { f.FormKeyUp(key); });
    key = key == VK_RIGHT ? VK_LEFT : VK_RIGHT;
  }
}
BENCHMARK(BM_Step)->Unit(benchmark::kMicrosecond);

// The same, painted as a window shows it.
void BM_StepPainted(benchmark::State& state) {
  Game game(480, 416);
  int key = VK_RIGHT;
  for (auto _ : state) {
    game.session.KeyDown(key);
    game.session.KeyUp(key);
    benchmark::DoNotOptimize(game.session.Paint(game.fonts));
    key = key == VK_RIGHT ? VK_LEFT : VK_RIGHT;
  }
}
BENCHMARK(BM_StepPainted)->Unit(benchmark::kMicrosecond);

// The same over a map whose defined cells are looked up among many lines.
void BM_StepDefs(benchmark::State& state) {
  Game game(480, 416, static_cast<int>(state.range(0)));
  int key = VK_RIGHT;
  for (auto _ : state) {
    game.session.Handle([key](TfmMain& f) { f.FormKeyUp(key); });
    key = key == VK_RIGHT ? VK_LEFT : VK_RIGHT;
  }
}
BENCHMARK(BM_StepDefs)->Arg(0)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The whole window painted, as a host presents it.
void BM_PaintWindow(benchmark::State& state) {
  Game game(480, 416);
  for (auto _ : state) {
    game.session.Form().mmMes.Lines.Add("x");  // something changed, so it paints
    benchmark::DoNotOptimize(game.session.Paint(game.fonts));
  }
}
BENCHMARK(BM_PaintWindow)->Unit(benchmark::kMicrosecond);

void BM_MemcpyWindow(benchmark::State& state) {
  const size_t bytes = size_t{480} * 497 * 4;
  std::vector<char> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace morvask
