// Hand-made DXF texts for the reader and import tests: pairs, sections and whole
// files written the way DXF writers lay them out, plus an import host.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CadHost.h"
#include "DXFExportImport.h"
#include "io/Streams.h"
#include "control/CAD.h"

namespace dxftest {

using TPairs = std::vector<std::pair<int, std::string>>;

// Each pair as a code line (right-aligned in three columns, as DXF writers do)
// and a value line.
inline std::string Pairs(const TPairs& pairs, const char* lineEnd = "\n") {
  std::string s;
  for (const auto& [code, value] : pairs) {
    std::string c = std::to_string(code);
    if (c.size() < 3) c.insert(0, 3 - c.size(), ' ');
    s += c + lineEnd + value + lineEnd;
  }
  return s;
}

inline std::string Section(const std::string& name, const std::string& body) {
  return Pairs({{0, "SECTION"}, {2, name}}) + body + Pairs({{0, "ENDSEC"}});
}

inline std::string File(std::initializer_list<std::string> sections) {
  std::string s;
  for (const std::string& sec : sections) s += sec;
  return s + Pairs({{0, "EOF"}});
}

// A header with $EXTMIN and $EXTMAX.
inline std::string Extents(const std::string& x0, const std::string& y0, const std::string& x1,
                           const std::string& y1, const TPairs& more = {}) {
  TPairs p = {{9, "$ACADVER"}, {1, "AC1009"}, {9, "$EXTMIN"}, {10, x0}, {20, y0}, {30, "0.0"},
              {9, "$EXTMAX"},  {10, x1},     {20, y1},        {30, "0.0"}};
  p.insert(p.end(), more.begin(), more.end());
  return Section("HEADER", Pairs(p));
}

inline std::string Layers(std::initializer_list<std::string> names) {
  TPairs p = {{0, "TABLE"}, {2, "LAYER"}, {70, std::to_string(names.size())}};
  for (const std::string& n : names) {
    p.insert(p.end(), {{0, "LAYER"}, {2, n}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}});
  }
  p.push_back({0, "ENDTAB"});
  return Section("TABLES", Pairs(p));
}

// An entity: its type, its layer, then its own pairs.
inline std::string Entity(const std::string& type, const std::string& layer, const TPairs& pairs) {
  TPairs p = {{0, type}, {8, layer}};
  p.insert(p.end(), pairs.begin(), pairs.end());
  return Pairs(p);
}

inline std::string Line(double x0, double y0, double x1, double y1, const std::string& layer = "0") {
  auto f = [](double v) { return std::to_string(v); };
  return Entity("LINE", layer, {{10, f(x0)}, {20, f(y0)}, {30, "0.0"}, {11, f(x1)}, {21, f(y1)}, {31, "0.0"}});
}

inline std::string Entities(std::initializer_list<std::string> entities) {
  std::string s;
  for (const std::string& e : entities) s += e;
  return Section("ENTITIES", s);
}

// A drawing control of 1500 x 1500 pixels, the size the designer imports into.
class TImportHost : public TCadHost {
 public:
  TImportHost() { CAD().SetBounds(0, 0, 1500, 1500); }

  // Imports the text; the message of the failure, or "" when it went through.
  std::string Import(const std::string& text) {
    TDXF2DImport importer(TDxfBytes{text}, &CAD());
    try {
      importer.Import();
    } catch (const EDxfError& e) {
      LastImporterState(importer);
      return e.what();
    }
    LastImporterState(importer);
    return "";
  }

  // The mapping of the last import.
  float ScaleX = 0, ScaleY = 0, OffsetX = 0, OffsetY = 0;
  bool ExtentsFound = false;

  TMyShape* Shape(int index) { return CAD().GetShapeByIndex(index); }
  std::map<std::string, int> CountByClass() {
    std::map<std::string, int> counts;
    for (int i = 0; i < CAD().GetShapeCount(); ++i) ++counts[CAD().GetShapeByIndex(i)->ClassName()];
    return counts;
  }
  std::string LayerOf(const TMyShape* s) {
    std::string name;
    CAD().GetLayerNameById(s->LayerId, name);
    return name;
  }

 private:
  void LastImporterState(const TDXF2DImport& importer) {
    ScaleX = importer.ScaleX;
    ScaleY = importer.ScaleY;
    OffsetX = importer.OffsetX;
    OffsetY = importer.OffsetY;
    ExtentsFound = importer.ExtentsFound;
  }
};

// The drawing saves, loads back and saves to the same bytes: the import left
// nothing the file format cannot carry.
inline ::testing::AssertionResult SavesAndReloadsAlike(TMyCAD& cad) {
  TMemoryStream first;
  if (!cad.SaveToStream(first)) return ::testing::AssertionFailure() << "the drawing does not save";
  TCadHost other;
  first.SetPosition(0);
  if (!other.CAD().LoadFromStream(first)) return ::testing::AssertionFailure() << "the saved drawing does not load";
  TMemoryStream second;
  if (!other.CAD().SaveToStream(second)) return ::testing::AssertionFailure() << "the reloaded drawing does not save";
  if (first.Bytes() != second.Bytes()) return ::testing::AssertionFailure() << "the reloaded drawing saves other bytes";
  return ::testing::AssertionSuccess();
}

}  // namespace dxftest
