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

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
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
  }

 private:
  std::vector<Ratio> ratios_;
  std::map<std::string, double> seconds_;
};

}  // namespace morvask::bench
