/*
 * Runs the benchmarks that register themselves through the BENCHMARK macros, then prints how their
 * CPU times compare with each other and with fixed time budgets. The two tables in main pick
 * results by name, and the reporter gathers those results while the benchmarks run.
 */
#include "bench/RatioReporter.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already taken the flags it knows out of argv, so whatever is left is a mistyped
  // or foreign argument and ends the program before anything is measured.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Names must match the reported ones, arguments included: a row whose benchmark did not run,
  // through a filter or a rename, is left out without a message. A ratio's last two numbers are
  // goal and scale: at 12 ms against 1 ms, scale 10 gives 1.20x, within 1.5. Without a goal, no
  // verdict is printed. Budgets are in seconds, so 3.2 ms of 0.064 prints 5.00%; their goals are
  // only label text.
  morvask::bench::RatioReporter reporter(
      {
          {"Extract 16 MB / memcpy 16 MB (>= 0.6x memcpy's throughput)", "BM_Extract16MB",
           "BM_Memcpy16MB", 1.67},
          {"Open 100,000 entries / reading the file into memory", "BM_Open/100000",
           "BM_ReadFile/100000", 5},
          {"Open 100,000 entries and index them (two Finds) / reading the file into memory",
           "BM_OpenAndIndex/100000", "BM_ReadFile/100000"},
          {"Open per entry, 1,000,000 entries / 100,000 entries", "BM_Open/1000000",
           "BM_Open/100000", 1.5, 10},
          {"A first Open (fresh buffers) per entry, 1,000,000 entries / 100,000 entries",
           "BM_FirstOpen/1000000", "BM_FirstOpen/100000", 0, 10},
          {"Open and index per entry, 1,000,000 entries / 100,000 entries",
           "BM_OpenAndIndex/1000000", "BM_OpenAndIndex/100000", 0, 10},
          {"Find of random names, 1,000,000 entries / 1,000 entries (cold / warm)",
           "BM_FindRandom/1000000", "BM_FindRandom/1000"},
          {"Find of random names, 100,000 entries / 1,000 entries", "BM_FindRandom/100000",
           "BM_FindRandom/1000"},
          {"DrawField 480x416 / memcpy of its bytes", "BM_DrawField/480/416",
           "BM_MemcpyField/480/416", 2},
          {"DrawField 960x832 / memcpy of its bytes", "BM_DrawField/960/832",
           "BM_MemcpyField/960/832", 2},
          {"A step (key release to field redrawn) / DrawField alone", "BM_Step",
           "BM_DrawField/480/416"},
          {"A step and its paint / the step alone", "BM_StepPainted", "BM_Step"},
          {"A step, 10,000 definition lines / none", "BM_StepDefs/10000", "BM_StepDefs/0", 1.2},
          {"A step, 1,000 definition lines / none", "BM_StepDefs/1000", "BM_StepDefs/0", 1.2},
          {"A step, 100 definition lines / none", "BM_StepDefs/100", "BM_StepDefs/0", 1.2},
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
          {"The route check of a 100-map adventure / 1 s (goal <= 100%)", "BM_Routes100Maps", 1.0},
          {"The whole content check of that adventure / 1 s", "BM_ContentCheck100Maps", 1.0},
      });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // A missed goal shows only in the printed text; the exit status stays 0.
  return 0;
}
