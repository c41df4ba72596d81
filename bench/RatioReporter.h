#pragma once
// Prints, after the usual table, the ratios between benchmarks of one run,
// so each goal is read off as a single figure measured on the same machine
// at the same time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace morvask::bench {

struct Ratio {
  std::string label;        // what is compared, with its goal
  std::string numerator;    // benchmark name (as reported)
  std::string denominator;  // benchmark name (as reported)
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

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
        seconds_[run.benchmark_name()] = run.GetAdjustedRealTime() / unit;
        cpuSeconds_[run.benchmark_name()] = run.GetAdjustedCPUTime() / unit;
      }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    auto& out = GetOutputStream();
    out << "\nRatios (time of the first over time of the second, same run):\n";
    for (const auto& r : ratios_) {
      auto a = seconds_.find(r.numerator), b = seconds_.find(r.denominator);
      if (a == seconds_.end() || b == seconds_.end() || b->second == 0) continue;
      char figure[32];
      std::snprintf(figure, sizeof figure, "%.2f", a->second / b->second);
      out << "  " << r.label << ": " << figure << "x\n";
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
  std::map<std::string, double> seconds_, cpuSeconds_;
};

}  // namespace morvask::bench
