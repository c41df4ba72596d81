// The archive reader against the plain memory and file operations it wraps.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "archive/Lla.h"
#include "platform/UniqueFd.h"

namespace morvask {
namespace {

constexpr size_t k16MB = 16u << 20;

std::string EntryName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "Entry%07d.txt", i);
  return name;
}

// Writes an archive of `count` entries of `size` bytes once per run.
std::string ArchiveFile(int count, size_t size) {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("morvask-bench-" + std::to_string(count) + "x" + std::to_string(size) + "-" +
                       std::to_string(::getpid()) + ".dat"))
                         .string();
  if (std::filesystem::exists(path)) return path;
  std::vector<std::pair<std::string, int32_t>> dir;
  for (int i = 0; i < count; ++i) dir.emplace_back(EntryName(i), static_cast<int32_t>(size));
  std::ofstream out(path, std::ios::binary);
  out << LlaHeaderAndDirectory(dir);
  std::string content(size, 'x');
  for (int i = 0; i < count; ++i) out << content;
  return path;
}

struct RemoveFiles {
  ~RemoveFiles() {
    for (auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
      if (e.path().filename().string().find("morvask-bench-") == 0 &&
          e.path().string().find("-" + std::to_string(::getpid()) + ".dat") != std::string::npos)
        std::filesystem::remove(e.path());
  }
} removeFiles;

void BM_Memcpy16MB(benchmark::State& state) {
  std::string from(k16MB, 'x'), to(k16MB, '\0');
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), k16MB);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * k16MB);
}
BENCHMARK(BM_Memcpy16MB);

void BM_Extract16MB(benchmark::State& state) {
  TLla archive;
  archive.Open(ArchiveFile(1, k16MB));
  MemoryStream destination;
  for (auto _ : state) {
    destination.Rewind();
    archive.Extract(EntryName(0), &destination);
    benchmark::DoNotOptimize(destination.Data().data());
  }
  state.SetBytesProcessed(state.iterations() * k16MB);
}
BENCHMARK(BM_Extract16MB);

// An archive opened again: the reader reuses its buffers. Opened once
// before timing, so the figure does not depend on how many runs share the
// first one's fresh memory (BM_FirstOpen shows that).
void BM_Open(benchmark::State& state) {
  std::string path = ArchiveFile(static_cast<int>(state.range(0)), 16);
  TLla archive;
  archive.Open(path);
  archive.Close();
  for (auto _ : state) {
    archive.Open(path);
    benchmark::DoNotOptimize(archive.Entries().data());
    archive.Close();
  }
}
BENCHMARK(BM_Open)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A fresh reader each time, as a game opens its archive: its buffers are new
// memory, faulted in page by page.
void BM_FirstOpen(benchmark::State& state) {
  std::string path = ArchiveFile(static_cast<int>(state.range(0)), 16);
  for (auto _ : state) {
    TLla archive;
    archive.Open(path);
    benchmark::DoNotOptimize(archive.Entries().data());
  }
}
BENCHMARK(BM_FirstOpen)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Open, then the two lookups after which the name index is built.
void BM_OpenAndIndex(benchmark::State& state) {
  std::string path = ArchiveFile(static_cast<int>(state.range(0)), 16);
  TLla archive;
  for (auto _ : state) {
    archive.Open(path);
    benchmark::DoNotOptimize(archive.Find(EntryName(0)));
    benchmark::DoNotOptimize(archive.Find(EntryName(1)));
    archive.Close();
  }
}
BENCHMARK(BM_OpenAndIndex)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ReadFile(benchmark::State& state) {
  std::string path = ArchiveFile(static_cast<int>(state.range(0)), 16);
  for (auto _ : state) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY));
    struct stat st {};
    ::fstat(fd.Get(), &st);
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    ReadExactly(fd.Get(), 0, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_ReadFile)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Names drawn at random from the whole archive, a million of them, so at a
// million entries nearly every lookup finds its slot, record and name bytes
// out of the cache.
void BM_FindRandom(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TLla archive;
  archive.Open(ArchiveFile(count, 16));
  constexpr size_t kNames = 1 << 20;
  const size_t length = EntryName(0).size();
  std::string names;
  names.reserve(kNames * length);
  std::mt19937 random(1);
  for (size_t i = 0; i < kNames; ++i) names += EntryName(static_cast<int>(random() % count));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(archive.Find(std::string_view(names).substr(i * length, length)));
    i = (i + 1) % kNames;
  }
}
BENCHMARK(BM_FindRandom)->Arg(1000)->Arg(100000)->Arg(1000000);

}  // namespace
}  // namespace morvask
