#pragma once
// Prints, after the usual table, the ratios between benchmarks of one run,
// each beside its goal, so a goal is read off as a single figure measured on
// the same machine at the same time. Ratios are of CPU time: on a shared
// machine the wall clock also counts the time others held the processor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace morvask::bench {

struct Ratio {
  std::string label;        // what is compared
  std::string numerator;    // benchmark name (as reported)
  std::string denominator;  // benchmark name (as reported)
  double goal = 0;          // the most the ratio may be; 0: shown, not judged
  double scale = 1;         // the numerator is divided by it (per-item figures)
};

// A benchmark's CPU time as a share of a fixed time it must fit in (CPU
// time, as other work on the machine stretches the wall-clock figure).
struct Budget {
  std::string label;  // what is measured, with its goal
  std::string name;   // benchmark name (as reported)
  double seconds;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<Ratio> ratios, std::vector<Budget> budgets = {})
      : ratios_(std::move(ratios)), budgets_(std::move(budgets)) {}

  // With repetitions the table shows each benchmark's median, and the ratios
  // take the best repetition: the machine is shared, and the least a run took
  // is the nearest to what the code itself costs.
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") shown.push_back(run);
        continue;
      }
      if (run.error_occurred) continue;
      const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
      const double cpu = run.GetAdjustedCPUTime() / unit;
      auto [it, fresh] = cpuSeconds_.try_emplace(run.benchmark_name(), cpu);
      if (!fresh) it->second = std::min(it->second, cpu);
      if (run.repetitions <= 1) shown.push_back(run);
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    auto& out = GetOutputStream();
    out << "\nRatios (CPU time of the first over that of the second, same run):\n";
    for (const auto& r : ratios_) {
      auto a = cpuSeconds_.find(r.numerator), b = cpuSeconds_.find(r.denominator);
      if (a == cpuSeconds_.end() || b == cpuSeconds_.end() || b->second == 0) continue;
      const double ratio = a->second / r.scale / b->second;
      char figure[96];
      if (r.goal > 0)
        std::snprintf(figure, sizeof figure, "%.2fx  (goal <= %.2f: %s)", ratio, r.goal,
                      ratio <= r.goal ? "met" : "NOT met");
      else
        std::snprintf(figure, sizeof figure, "%.2fx", ratio);
      out << "  " << r.label << ": " << figure << "\n";
    }
    if (budgets_.empty()) return;
    out << "\nShares of a time budget:\n";
    for (const auto& b : budgets_) {
      auto a = cpuSeconds_.find(b.name);
      if (a == cpuSeconds_.end()) continue;
      char figure[32];
      std::snprintf(figure, sizeof figure, "%.2f", 100 * a->second / b.seconds);
      out << "  " << b.label << ": " << figure << "%\n";
    }
  }

 private:
  std::vector<Ratio> ratios_;
  std::vector<Budget> budgets_;
  std::map<std::string, double> cpuSeconds_;
};

}  // namespace morvask::bench
