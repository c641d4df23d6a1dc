// The main of every benchmark program: runs the cases chosen on the command line,
// then prints, for each pair, our time per iteration divided by the reference's
// measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace bench {

// One line of the closing report: "ratio <Ours> / <Reference> = x", with the goal
// when there is one ("goal <= g: met" or "not met") and what the pair measures.
struct TRatio {
  const char* Ours;
  const char* Reference;
  int Digits = 2;               // decimals; a search far faster than its reference needs more
  double Goal = 0;              // the largest ratio aimed at; 0 for none
  // Compares this counter of both runs instead of their times; "a/b" compares counter a
  // of ours with counter b of the reference (both may name one run).
  const char* Counter = nullptr;
  const char* What = nullptr;   // a few words printed after the ratio
  // With Reference null: ours against this fixed figure, in the run's time unit.
  double Fixed = 0;
};

// Keeps the time per iteration of every run so the ratios can be printed at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      Times[r.benchmark_name()] = r.GetAdjustedRealTime();
      for (const auto& [name, counter] : r.counters) Counters[r.benchmark_name() + "#" + name] = counter.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> Times;
  std::map<std::string, double> Counters;  // by "<run name>#<counter name>"
};

// Ends a ratio's line: the goal, judged as printed so that a ratio shown as the
// goal meets it, and what the pair measures.
inline void PrintGoal(const TRatio& ratio, double x) {
  const double scale = std::pow(10.0, ratio.Digits);
  const bool met = std::round(x * scale) <= std::round(ratio.Goal * scale);
  if (ratio.Goal > 0) std::printf("   goal <= %.2f: %s", ratio.Goal, met ? "met" : "not met");
  if (ratio.What) std::printf("   (%s)", ratio.What);
  std::printf("\n");
}

// The ratio of a pair from the runs reported; false when either case was filtered
// out or failed. With repetitions (--benchmark_repetitions=N) the medians are compared.
inline bool RatioOf(const TRatioReporter& rep, const TRatio& ratio, double& x) {
  const std::map<std::string, double>& figures = ratio.Counter ? rep.Counters : rep.Times;
  const std::string counters = ratio.Counter ? ratio.Counter : "";
  const size_t slash = counters.find('/');
  const std::string oursCounter = counters.substr(0, slash);
  const std::string referenceCounter = slash == std::string::npos ? oursCounter : counters.substr(slash + 1);
  auto find = [&](const std::string& name, const std::string& counter) {
    const std::string suffix = counter.empty() ? std::string() : "#" + counter;
    const auto median = figures.find(name + "_median" + suffix);
    return median != figures.end() ? median : figures.find(name + suffix);
  };
  const auto a = find(ratio.Ours, oursCounter);
  if (a == figures.end()) return false;
  if (!ratio.Reference) {
    if (ratio.Fixed <= 0) return false;
    x = a->second / ratio.Fixed;
    return true;
  }
  const auto b = find(ratio.Reference, referenceCounter);
  if (b == figures.end() || b->second <= 0) return false;
  x = a->second / b->second;
  return true;
}

// Prints nothing when either case was filtered out or failed.
inline void PrintRatio(const TRatioReporter& rep, const TRatio& ratio) {
  double x = 0;
  if (!RatioOf(rep, ratio, x)) return;
  if (!ratio.Reference) {
    std::printf("ratio %s / %g = %.*f", ratio.Ours, ratio.Fixed, ratio.Digits, x);
  } else if (!ratio.Counter || !std::strchr(ratio.Counter, '/')) {
    std::printf("ratio %s / %s = %.*f", ratio.Ours, ratio.Reference, ratio.Digits, x);
  } else {
    const std::string counters = ratio.Counter;
    const size_t slash = counters.find('/');
    std::printf("ratio %s#%s / %s#%s = %.*f", ratio.Ours, counters.substr(0, slash).c_str(), ratio.Reference,
                counters.substr(slash + 1).c_str(), ratio.Digits, x);
  }
  PrintGoal(ratio, x);
}

// Reads the benchmark arguments, runs check (when given; false ends the program with
// 1 before anything is timed), runs the benchmarks and prints the ratios.
inline int RunWithRatios(int argc, char** argv, const std::vector<TRatio>& ratios,
                         const std::function<bool()>& check = nullptr,
                         const std::function<void(const TRatioReporter&)>& after = nullptr) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (check && !check()) return 1;
  TRatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  for (const TRatio& ratio : ratios) PrintRatio(rep, ratio);
  if (after) after(rep);
  benchmark::Shutdown();
  return 0;
}

inline int RunWithRatios(int argc, char** argv, std::initializer_list<TRatio> ratios,
                         const std::function<bool()>& check = nullptr) {
  return RunWithRatios(argc, argv, std::vector<TRatio>(ratios), check);
}

}  // namespace bench
