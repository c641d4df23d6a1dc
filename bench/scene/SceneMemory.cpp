// Peak memory after 20 repaints at 5 zooms, each side in a child process of its
// own (this program run again with --scene-memory-child=...), so that neither
// side's peak holds the other's drawing or the benchmark's own: the dense drawing
// with our control in a scroll area, and the sparse one with our control in the
// designer's scroll box. The child reports its peak resident set (VmHWM, which a
// fresh process image starts anew) and its resident set before the drawing (VmRSS
// once Qt is up).
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scene/SceneDrawing.h"
#include "scene/SceneMemory.h"
#include "scene/SceneSparse.h"
#include "scene/SceneViews.h"

extern char** environ;

namespace scene {

namespace {

constexpr double kMemoryZooms[] = {1.0, 1.5, 2.0, 3.0, 4.0};
constexpr int kRepaintsPerZoom = 4;
constexpr const char* kChildFlag = "--scene-memory-child=";

// A field of /proc/self/status in kB ("VmHWM:", "VmRSS:"); -1 when missing.
long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return -1;
}

// At each zoom, the view paints kRepaintsPerZoom times (the zoom's own paint and
// whole-window repaints after it); the paint events it received.
template <class V>
int PaintAtEachZoom(V& view) {
  for (double zoom : kMemoryZooms) {
    view.SetZoom(zoom);
    Flush();
    for (int i = 1; i < kRepaintsPerZoom; ++i) view.RepaintAll();
  }
  return view.Paints();
}

// Our side opens the drawing's file in an empty control already on screen.
template <class V>
int OursFromFile(std::unique_ptr<TMyCAD> cad, const std::string& file) {
  V view(*cad);
  if (!cad->LoadFromFile(file)) return -1;
  view.Centre();
  Flush();
  return PaintAtEachZoom(view);
}

// The child's work: show the drawing, then paint it at each zoom. Fails when fewer
// paint events arrived than were asked for.
int RunChild(const std::string& side, int count, const std::string& file) {
  const long base = StatusKb("VmRSS:");
  const int wanted = kRepaintsPerZoom * int(std::size(kMemoryZooms));
  int painted = 0;
  if (side == "ours") {
    painted = OursFromFile<TOurView>(NewControl(), file);
  } else if (side == "ours-host") {
    painted = OursFromFile<THostView>(NewSparseControl(count), file);
  } else if (side == "qt") {
    TQtDrawing d = BuildQt(count);
    TQtView view(d.Scene.get());
    painted = PaintAtEachZoom(view);
  } else if (side == "qt-host") {
    TSparseQt d = BuildSparseQt(count);
    TQtView view(d.Scene.get());
    painted = PaintAtEachZoom(view);
  } else {
    return 2;
  }
  if (painted < 0) return 2;
  if (painted < wanted) return 3;
  std::printf("peak_kb=%ld base_kb=%ld\n", StatusKb("VmHWM:"), base);
  return 0;
}

struct TChildResult {
  long PeakKb = -1, BaseKb = -1;
  double CpuSeconds = 0;
};

TChildResult SpawnChild(const std::string& side, int count, const std::string& file) {
  TChildResult result;
  int out[2];
  if (pipe(out) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string flag = kChildFlag + side + "," + std::to_string(count) + "," + file;
  std::vector<char*> argv = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(flag.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(out[0]);
  if (spawned != 0) return result;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return result;
  std::sscanf(text.c_str(), "peak_kb=%ld base_kb=%ld", &result.PeakKb, &result.BaseKb);
  result.CpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return result;
}

// Iteration time is the child's CPU time; the figures compared are the counters.
void PeakMemory(benchmark::State& state, const char* side) {
  const int count = int(state.range(0));
  const std::string file = TempFileName("memory");
  const bool saved = std::strcmp(side, "ours") == 0       ? Ours(count).SaveToFile(file)
                     : std::strcmp(side, "ours-host") == 0 ? SparseOurs(count).SaveToFile(file)
                                                           : true;
  if (!saved) {
    state.SkipWithError("the drawing was not saved");
    return;
  }
  TChildResult r;
  for (auto _ : state) {
    r = SpawnChild(side, count, file);
    state.SetIterationTime(r.CpuSeconds);
  }
  std::remove(file.c_str());
  if (r.PeakKb < 0) {
    state.SkipWithError("the child process failed");
    return;
  }
  state.counters["peak_MB"] = double(r.PeakKb) / 1024;
  state.counters["base_MB"] = double(r.BaseKb) / 1024;
}

void BM_OursPeakMemory(benchmark::State& state) { PeakMemory(state, "ours"); }
void BM_QtPeakMemory(benchmark::State& state) { PeakMemory(state, "qt"); }
void BM_OursHostPeakMemory(benchmark::State& state) { PeakMemory(state, "ours-host"); }
void BM_QtHostPeakMemory(benchmark::State& state) { PeakMemory(state, "qt-host"); }

}  // namespace

// One run each: a peak is no average, and each run builds a whole drawing.
BENCHMARK(BM_OursPeakMemory)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(1);
BENCHMARK(BM_QtPeakMemory)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(1);
BENCHMARK(BM_OursHostPeakMemory)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(1);
BENCHMARK(BM_QtHostPeakMemory)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(1);

bool IsMemoryChild(int argc, char** argv) {
  return argc == 2 && std::strncmp(argv[1], kChildFlag, std::strlen(kChildFlag)) == 0;
}

int RunMemoryChild(int argc, char** argv) {
  if (!IsMemoryChild(argc, argv)) return 2;
  const std::string args = argv[1] + std::strlen(kChildFlag);
  const size_t a = args.find(','), b = args.find(',', a == std::string::npos ? a : a + 1);
  if (a == std::string::npos || b == std::string::npos) return 2;
  return RunChild(args.substr(0, a), std::atoi(args.substr(a + 1, b - a - 1).c_str()), args.substr(b + 1));
}

}  // namespace scene
