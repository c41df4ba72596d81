// Drawing the field view, and a whole step, against copying the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/Session.h"
#include "archive/LlaFormat.h"

namespace morvask {
namespace {

// A data folder with a 64 × 64 map of mixed tiles and no encounters.
std::string FieldDataFolder() {
  auto dir = std::filesystem::temp_directory_path() /
             ("morvask-bench-field-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string rows;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) rows += static_cast<char>('a' + (x * 7 + y * 3) % 10);
    rows += "\r\n";
  }
  std::string defs = "DefX=32\r\nDefY=32\r\n";
  std::ofstream out(dir / "Morvask.dat", std::ios::binary);
  out << LlaHeaderAndDirectory({{"Map1.txt", static_cast<int32_t>(rows.size())},
                                {"Map1Def.txt", static_cast<int32_t>(defs.size())}})
      << rows << defs;
  return dir.string();
}

struct Game {
  FontEngine fonts;
  std::filesystem::path cwd = std::filesystem::current_path();
  std::string data = FieldDataFolder();
  Session session{StartOptions{data, 1}};
  explicit Game(int width, int height) {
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
