// Writes the DXF file the import benchmark reads: an R12 (AC1009) ASCII file with
// a header, ten layers and a given number of mixed entities (lines, circles,
// arcs, polylines of four vertices, texts) laid out as R12 writers do, with
// handles and three-column group codes. The same arguments give the same bytes.
// 200,000 entities make about 33 MB.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace bench {

class TDxfBenchFile {
 public:
  // Writes the file; false when it cannot be written.
  static bool Write(const std::string& path, int entities) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    TDxfBenchFile w(f);
    w.Body(entities);
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
  }

 private:
  explicit TDxfBenchFile(std::FILE* f) : F(f) {}

  void Pair(int code, const char* value) { std::fprintf(F, "%3d\n%s\n", code, value); }
  void Num(int code, double v) { std::fprintf(F, "%3d\n%.6f\n", code, v); }
  void Int(int code, int v) { std::fprintf(F, "%3d\n%6d\n", code, v); }
  void Head(const char* type, int layer) {
    Pair(0, type);
    std::fprintf(F, "  5\n%X\n  8\nLAYER_%d\n", ++Handle, layer);
  }
  void Point(int code, double x, double y) {
    Num(code, x);
    Num(code + 10, y);
    Num(code + 20, 0);
  }
  // A deterministic spread of coordinates over the extents.
  double Next(double range) {
    Seed = Seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(Seed >> 11) / 9007199254740992.0 * range;
  }

  void Body(int entities) {
    Pair(0, "SECTION");
    Pair(2, "HEADER");
    Pair(9, "$ACADVER");
    Pair(1, "AC1009");
    Pair(9, "$DWGCODEPAGE");
    Pair(3, "ANSI_1252");
    Pair(9, "$EXTMIN");
    Point(10, 0, 0);
    Pair(9, "$EXTMAX");
    Point(10, 10000, 10000);
    Pair(0, "ENDSEC");
    Pair(0, "SECTION");
    Pair(2, "TABLES");
    Pair(0, "TABLE");
    Pair(2, "LAYER");
    Int(70, 10);
    for (int i = 0; i < 10; ++i) {
      Pair(0, "LAYER");
      std::fprintf(F, "  2\nLAYER_%d\n", i);
      Int(70, 0);
      Int(62, i + 1);
      Pair(6, "CONTINUOUS");
    }
    Pair(0, "ENDTAB");
    Pair(0, "ENDSEC");
    Pair(0, "SECTION");
    Pair(2, "ENTITIES");
    for (int i = 0; i < entities; ++i) {
      const int layer = i % 10;
      const double x = Next(10000), y = Next(10000);
      switch (i % 20) {
        case 0: case 1: case 2: case 3: case 4: case 5:  // 30 % lines
          Head("LINE", layer);
          Point(10, x, y);
          Point(11, x + Next(200), y + Next(200));
          break;
        case 6: case 7: case 8: case 9:  // 20 % circles
          Head("CIRCLE", layer);
          Point(10, x, y);
          Num(40, 1 + Next(100));
          break;
        case 10: case 11: case 12: case 13:  // 20 % arcs
          Head("ARC", layer);
          Point(10, x, y);
          Num(40, 1 + Next(100));
          Num(50, Next(360));
          Num(51, Next(360));
          break;
        case 14: case 15: case 16: {  // 15 % polylines of four vertices
          Head("POLYLINE", layer);
          Int(66, 1);
          Point(10, 0, 0);
          Int(70, i % 2);
          for (int k = 0; k < 4; ++k) {
            Head("VERTEX", layer);
            Point(10, x + Next(300), y + Next(300));
          }
          Head("SEQEND", layer);
          break;
        }
        default:  // 15 % texts
          Head("TEXT", layer);
          Point(10, x, y);
          Num(40, 2.5);
          std::fprintf(F, "  1\nText %d\n", i);
          Num(50, (i % 4) * 90.0);
          break;
      }
    }
    Pair(0, "ENDSEC");
    Pair(0, "EOF");
  }

  std::FILE* F;
  unsigned Handle = 0x100;
  uint64_t Seed = 0x9E3779B97F4A7C15ULL;
};

}  // namespace bench
