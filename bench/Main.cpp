#include "bench/RatioReporter.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  morvask::bench::RatioReporter reporter(
      {
          {"Extract 16 MB / memcpy 16 MB (goal <= 1.67, i.e. >= 0.6x memcpy's throughput)",
           "BM_Extract16MB", "BM_Memcpy16MB"},
          {"Open 100,000 entries / read the file into memory (goal <= 3)", "BM_Open100k",
           "BM_ReadFile100k"},
          {"  of which reading and parsing the directory", "BM_ReadLayout100k", "BM_ReadFile100k"},
          {"Find at 100,000 entries / Find at 1,000 (goal: flat, about 1)", "BM_Find/100000",
           "BM_Find/1000"},
          {"DrawField 480x416 / memcpy of its bytes (goal <= 3)", "BM_DrawField/480/416",
           "BM_MemcpyField/480/416"},
          {"DrawField 960x832 / memcpy of its bytes", "BM_DrawField/960/832",
           "BM_MemcpyField/960/832"},
          {"A step (key release to field redrawn) / DrawField alone", "BM_Step",
           "BM_DrawField/480/416"},
          {"Painting the whole window / memcpy of its bytes", "BM_PaintWindow", "BM_MemcpyWindow"},
      },
      {
          {"A credits tick, painted, at 480x416 / its 64 ms", "BM_CreditsTick/480/416", 0.064},
          {"A credits tick, painted, at 1920x1664 / its 64 ms (goal <= 5%)",
           "BM_CreditsTick/1920/1664", 0.064},
          {"  of which drawing the frame, the window not painted", "BM_CreditsFrame/1920/1664",
           0.064},
          // An iteration mixes one second of sound: its share of that second.
          {"Mixing one MIDI player, per second of sound (goal <= 15%)", "BM_MixMidiSecond", 1.0},
          {"Mixing one WAV player at the mixer's rate (goal <= 2%)", "BM_MixWavSecond/44100", 1.0},
          {"Mixing one WAV player at 22.05 kHz, resampled", "BM_MixWavSecond/22050", 1.0},
      });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
