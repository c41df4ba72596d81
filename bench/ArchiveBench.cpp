// The archive reader against the plain memory and file operations it wraps.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "archive/Lla.h"
#include "platform/UniqueFd.h"

namespace morvask {
namespace {

constexpr size_t k16MB = 16u << 20;

std::string EntryName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "Entry%06d.txt", i);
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

void BM_Open100k(benchmark::State& state) {
  std::string path = ArchiveFile(100000, 16);
  TLla archive;
  for (auto _ : state) {
    archive.Open(path);
    benchmark::DoNotOptimize(archive.Entries().data());
    archive.Close();
  }
}
BENCHMARK(BM_Open100k)->Unit(benchmark::kMillisecond);

// Open's parse alone, without building the name index.
void BM_ReadLayout100k(benchmark::State& state) {
  std::string path = ArchiveFile(100000, 16);
  UniqueFd fd(::open(path.c_str(), O_RDONLY));
  struct stat st {};
  ::fstat(fd.Get(), &st);
  for (auto _ : state) benchmark::DoNotOptimize(ReadLlaLayout(fd.Get(), st.st_size));
}
BENCHMARK(BM_ReadLayout100k)->Unit(benchmark::kMillisecond);

void BM_ReadFile100k(benchmark::State& state) {
  std::string path = ArchiveFile(100000, 16);
  for (auto _ : state) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY));
    struct stat st {};
    ::fstat(fd.Get(), &st);
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    ReadExactly(fd.Get(), 0, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_ReadFile100k)->Unit(benchmark::kMillisecond);

void BM_Find(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  TLla archive;
  archive.Open(ArchiveFile(count, 16));
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) names.push_back(EntryName((i * 7919) % count));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(archive.Find(names[i]));
    i = (i + 1) % names.size();
  }
}
BENCHMARK(BM_Find)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
}  // namespace morvask
