// DXF import of a generated R12 file of 200,000 mixed entities (about 33 MB):
// our whole import, shapes and layers made in a 1500 x 1500 drawing, against
// dxflib parsing the same file into callbacks that do nothing. Both read the file
// from disk in every iteration; the closing line prints our time divided by
// dxflib's, and each case reports its throughput in bytes per second.
//
//   bench_dxf                      runs the comparison
//   bench_dxf --write-dxf=FILE     only writes the generated file
//   bench_dxf --import=FILE        imports FILE once and saves the drawing into
//                                  memory, for measuring one run (GNU time -v)
#include <QApplication>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchCommon.h"
#include "DXFExportImport.h"
#include "DxfBenchFile.h"
#include "control/CAD.h"
#include "io/Streams.h"

#if HAVE_DXFLIB
#include <dl_creationadapter.h>
#include <dl_dxf.h>
#endif

namespace {

constexpr int kEntities = 200000;

std::string& FilePath() {
  static std::string path;
  return path;
}

int64_t FileSize() { return static_cast<int64_t>(std::filesystem::file_size(FilePath())); }

void BM_ImportDxf(benchmark::State& state) {
  const int64_t bytes = FileSize();
  for (auto _ : state) {
    state.PauseTiming();
    auto cad = std::make_unique<TMyCAD>(nullptr);
    cad->SetBounds(0, 0, 1500, 1500);
    state.ResumeTiming();
    std::string message;
    if (!ImportDxfFile(*cad, FilePath(), message)) {
      state.SkipWithError(message.c_str());
      break;
    }
    benchmark::DoNotOptimize(cad->GetShapeCount());
    state.PauseTiming();
    cad.reset();  // freeing 200,000 shapes is no part of the import
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ImportDxf)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

#if HAVE_DXFLIB
// Receives every entity and does nothing with it.
class TNullAdapter : public DL_CreationAdapter {};

void BM_DxflibParse(benchmark::State& state) {
  const int64_t bytes = FileSize();
  for (auto _ : state) {
    TNullAdapter adapter;
    DL_Dxf dxf;
    if (!dxf.in(FilePath(), &adapter)) {
      state.SkipWithError("dxflib cannot read the file");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_DxflibParse)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
#endif

// One import of File into a 1500 x 1500 drawing, then a save of the drawing.
int ImportOnce(const char* File) {
  TMyCAD cad(nullptr);
  cad.SetBounds(0, 0, 1500, 1500);
  std::string message;
  const bool imported = ImportDxfFile(cad, File, message);
  TMemoryStream drawing;
  const bool saved = cad.SaveToStream(drawing);
  std::printf("%s: %s%s, %d shapes, drawing of %lld bytes%s\n", File, imported ? "imported" : "refused: ",
              message.c_str(), cad.GetShapeCount(), static_cast<long long>(drawing.Size()),
              saved ? "" : " (save failed)");
  return imported && saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strncmp(argv[1], "--write-dxf=", 12) == 0)
    return bench::TDxfBenchFile::Write(argv[1] + 12, kEntities) ? 0 : 1;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc == 2 && std::strncmp(argv[1], "--import=", 9) == 0) return ImportOnce(argv[1] + 9);
  FilePath() = (std::filesystem::temp_directory_path() / ("bench_dxf_" + std::to_string(::getpid()) + ".dxf")).string();
  // The file is written before anything is timed and must import whole.
  const auto check = [] {
    if (!bench::TDxfBenchFile::Write(FilePath(), kEntities)) {
      std::fprintf(stderr, "cannot write %s\n", FilePath().c_str());
      return false;
    }
    TMyCAD cad(nullptr);
    cad.SetBounds(0, 0, 1500, 1500);
    std::string message;
    if (!ImportDxfFile(cad, FilePath(), message) || cad.GetShapeCount() != kEntities) {
      std::fprintf(stderr, "the generated file does not import: %s (%d shapes)\n", message.c_str(),
                   cad.GetShapeCount());
      return false;
    }
    std::printf("%s: %.1f MB, %d entities\n", FilePath().c_str(), FileSize() / 1e6, kEntities);
    return true;
  };
  const int rc = bench::RunWithRatios(argc, argv, {{"BM_ImportDxf/min_time:3.000/real_time", "BM_DxflibParse/min_time:3.000/real_time"}}, check);
  std::error_code ec;
  std::filesystem::remove(FilePath(), ec);
  return rc;
}
