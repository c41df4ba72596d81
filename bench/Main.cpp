#include "bench/RatioReporter.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  morvask::bench::RatioReporter reporter({
      {"Extract 16 MB / memcpy 16 MB (goal <= 1.67, i.e. >= 0.6x memcpy's throughput)",
       "BM_Extract16MB", "BM_Memcpy16MB"},
      {"Open 100,000 entries / read the file into memory (goal <= 3)", "BM_Open100k",
       "BM_ReadFile100k"},
      {"  of which reading and parsing the directory", "BM_ReadLayout100k", "BM_ReadFile100k"},
      {"Find at 100,000 entries / Find at 1,000 (goal: flat, about 1)", "BM_Find/100000",
       "BM_Find/1000"},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
