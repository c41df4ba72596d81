// Long events and encounter lists: both are consumed item by item, and must
// stay linear in their length. Goal: an event of 100,000 "Yado" commands
// answers its key in at most 50 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "app/Session.h"
#include "archive/LlaFormat.h"

namespace morvask {
namespace {

std::string Repeat(const std::string& item, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += item;
  return out;
}

// A data folder whose Map1 holds the given definitions.
class DataFolder {
 public:
  explicit DataFolder(const std::string& defs) {
    const std::string rows = "aX\r\n";
    std::ofstream out(dir_ / "Morvask.dat", std::ios::binary);
    out << LlaHeaderAndDirectory({{"Map1.txt", static_cast<int32_t>(rows.size())},
                                  {"Map1Def.txt", static_cast<int32_t>(defs.size())}})
        << rows << defs;
  }
  ~DataFolder() {
    std::filesystem::current_path(cwd_);
    std::filesystem::remove_all(dir_);
  }
  std::string Path() const { return dir_.string(); }

 private:
  std::filesystem::path cwd_ = std::filesystem::current_path();
  std::filesystem::path dir_ = [] {
    auto dir = std::filesystem::temp_directory_path() /
               ("morvask-bench-event-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
  }();
};

// A step onto a cell whose event holds n "Yado" commands, as a key delivers it.
void BM_EventOfYado(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  DataFolder data("X=a" + Repeat(",Yado", n) + "\r\n");
  Session session{StartOptions{data.Path(), 1}};
  session.Handle([](TfmMain& f) { f.FormKeyUp(VK_SPACE); });
  for (auto _ : state) {
    session.Form().PlayerX = 0;
    session.Handle([](TfmMain& f) { f.FormKeyUp(VK_RIGHT); });
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EventOfYado)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Loading a map whose "Enemy" list holds n weight and name pairs.
void BM_EncounterPairs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  DataFolder data("Enemy=" + Repeat("1,Slime,", n) + "\r\n");
  Session session{StartOptions{data.Path(), 1}};
  for (auto _ : state) session.Form().LoadMap("Map1");
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EncounterPairs)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvask
