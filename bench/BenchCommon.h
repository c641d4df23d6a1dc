// The main of every benchmark program: runs the cases chosen on the command line,
// then prints, for each pair, our time per iteration divided by the reference's
// measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace bench {

// One line of the closing report: "ratio <Ours> / <Reference> = x".
struct TRatio {
  const char* Ours;
  const char* Reference;
  int Digits = 2;  // decimals; a search far faster than its reference needs more
};

// Keeps the time per iteration of every run so the ratios can be printed at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) Times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> Times;
};

// Prints nothing when either case was filtered out or failed. With repetitions
// (--benchmark_repetitions=N) the medians are compared.
inline void PrintRatio(const TRatioReporter& rep, const TRatio& ratio) {
  auto find = [&rep](const std::string& name) {
    const auto median = rep.Times.find(name + "_median");
    return median != rep.Times.end() ? median : rep.Times.find(name);
  };
  const auto a = find(ratio.Ours), b = find(ratio.Reference);
  if (a == rep.Times.end() || b == rep.Times.end() || b->second <= 0) return;
  std::printf("ratio %s / %s = %.*f\n", ratio.Ours, ratio.Reference, ratio.Digits, a->second / b->second);
}

// Reads the benchmark arguments, runs check (when given; false ends the program with
// 1 before anything is timed), runs the benchmarks and prints the ratios.
inline int RunWithRatios(int argc, char** argv, std::initializer_list<TRatio> ratios,
                         const std::function<bool()>& check = nullptr) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (check && !check()) return 1;
  TRatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  for (const TRatio& ratio : ratios) PrintRatio(rep, ratio);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
