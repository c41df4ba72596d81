// The route check on a generated adventure of 100 maps of 32 × 32 cells,
// each with a door, a gate and its lever, a guard, a weapon, a person who
// speaks, encounters, and jumps on, back and across. Goal: under a second,
// so that it runs on every check.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "archive/LlaFormat.h"
#include "tools/check/ContentCheck.h"
#include "tools/check/Routes.h"

namespace morvask {
namespace {

constexpr int kMaps = 100, kSide = 32;

std::string Rows() {
  std::vector<std::string> rows(kSide, std::string(kSide, 'a'));
  for (int i = 0; i < kSide; ++i)
    rows[0][i] = rows[kSide - 1][i] = rows[i][0] = rows[i][kSide - 1] = 'h';
  for (int y = 1; y < kSide - 1; ++y) rows[y][16] = 'h';   // a wall with a door
  for (int x = 20; x < kSide - 1; ++x) rows[20][x] = 'h';  // a room behind a gate
  rows[10][16] = 'D';
  rows[20][25] = 'G';
  rows[25][5] = 'V';
  rows[3][3] = 'P';
  rows[28][28] = 'W';
  rows[12][24] = 'M';
  rows[15][30] = 'N';
  rows[15][1] = 'B';
  rows[5][10] = 'R';
  rows[29][28] = 'E';
  std::string text;
  for (const auto& row : rows) text += row + "\r\n";
  return text;
}

std::string Name(int k) {
  return "Map" + std::to_string(k);
}

std::string Definitions(int k) {
  std::string d = "DefX=2\r\nDefY=15\r\nEnemy=5,Slime,3,Bat\r\n";
  d += "D=i,Se,door.wav,Change,,,a\r\n";
  d += "G=h,Mes,Shut\r\n";
  d += "V=h,Mes,Lever,Change,25,20,a\r\nhint V P\r\n";
  d += "P=l,Mes,\"The lever opens the gate\"\r\n";
  d += "W=l,Buki," + std::to_string(k) + ",Sword\r\n";
  d += "M=p,Enemy,Dragon,Change,24,12,a\r\n";
  if (k < kMaps) d += "N=e,Jump," + Name(k + 1) + ",2,15\r\n";
  if (k > 1) d += "B=e,Jump," + Name(k - 1) + ",29,15\r\n";
  d += "R=f,Jump," + Name(k * 37 % kMaps + 1) + ",10,6\r\n";
  if (k == kMaps) d += "E=g,Ending\r\n";
  return d;
}

// The generated adventure as an archive in a folder of its own.
class Generated {
 public:
  Generated() {
    std::vector<std::pair<std::string, std::string>> entries{
        {"Enemy.txt", "Slime=m,5,3,1,2\r\nBat=n,8,4,1,3\r\nDragon=p,20,9,3,10\r\n"}};
    const std::string rows = Rows();
    for (int k = 1; k <= kMaps; ++k) {
      entries.emplace_back(Name(k) + ".txt", rows);
      entries.emplace_back(Name(k) + "Def.txt", Definitions(k));
    }
    std::vector<std::pair<std::string, int32_t>> sizes;
    for (const auto& [name, text] : entries) sizes.emplace_back(name, text.size());
    std::ofstream out(path_, std::ios::binary);
    out << LlaHeaderAndDirectory(sizes);
    for (const auto& e : entries) out << e.second;
    out.close();
    archive_.Open(path_.string());
  }
  ~Generated() { std::filesystem::remove(path_); }
  const TLla& Archive() const { return archive_; }

 private:
  std::filesystem::path path_ = std::filesystem::temp_directory_path() /
                                ("morvask-bench-routes-" + std::to_string(::getpid()) + ".dat");
  TLla archive_;
};

void BM_Routes100Maps(benchmark::State& state) {
  Generated generated;
  const Adventure adventure(generated.Archive());
  size_t warnings = 0;
  for (auto _ : state) warnings = CheckRoutes(adventure).size();
  state.counters["warnings"] = static_cast<double>(warnings);
}
BENCHMARK(BM_Routes100Maps)->Unit(benchmark::kMillisecond);

// The whole content check as `lla check --content` runs it, the archive
// read included; the fonts are opened once, as one run of the tool does.
void BM_ContentCheck100Maps(benchmark::State& state) {
  Generated generated;
  FontEngine fonts;
  for (auto _ : state) {
    const Adventure adventure(generated.Archive());
    benchmark::DoNotOptimize(CheckContent(adventure, std::nullopt, &fonts));
  }
}
BENCHMARK(BM_ContentCheck100Maps)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvask
