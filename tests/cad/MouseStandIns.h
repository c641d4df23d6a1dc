// Minimal shapes of the line family for mouse-tool tests, until those classes
// exist: they answer to the class names the control branches on and do only what
// the tools ask of them (points, handles at points, a hit near a point).
#pragma once

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "CAD.h"

namespace standin {

inline constexpr char kLine[] = "TMyLine";

// Polylines and polygons belong to the line family, as the real classes do.
template <const char* KindName>
class TLineLike : public TMyShape {
 public:
  explicit TLineLike(TMyCAD* ACAD) : TMyShape(ACAD) {}
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Derive<TLineLike>(
        KindName, KindName == kLine ? TMyShape::StaticClassInfo() : TLineLike<kLine>::StaticClassInfo());
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  // A handle within 4 pixels of a point (screen units).
  int FindHandleAt(TPoint P) override {
    HandleIndex = -1;
    for (int i = 0; i < GetPointCount(); ++i) {
      TMyPoint s;
      GetScreenPoint(i, s);
      if (std::abs(P.X - s.X) <= 4 && std::abs(P.Y - s.Y) <= 4) HandleIndex = i;
    }
    return HandleIndex;
  }
  bool PointInShape(TCanvas&, TPoint P) override { return FindHandleAt(P) >= 0; }
  // Drawn by clicks and finished by pressing twice at one place.
  bool IsCreationComplete(TMouseButton, TPoint) override {
    const int n = GetPointCount();
    if (std::string(KindName) == "TMyLine") return n >= 2;
    return n >= 2 && Points[n - 1] == Points[n - 2];
  }
};

inline constexpr char kPolyLine[] = "TMyPolyLine";
inline constexpr char kPolygon[] = "TMyPolygon";
using TLine = TLineLike<kLine>;
using TPolyLine = TLineLike<kPolyLine>;
using TPolygon = TLineLike<kPolygon>;

// Puts a creator into the shape factory for the life of the object.
class TRegisteredClass {
 public:
  TRegisteredClass(const std::string& ClassName, TShapeCreator Creator) : FName(ClassName) {
    RegisterShapeClass(ClassName, Creator, &FPrevious);
  }
  ~TRegisteredClass() { RegisterShapeClass(FName, FPrevious); }
  TRegisteredClass(const TRegisteredClass&) = delete;
  TRegisteredClass& operator=(const TRegisteredClass&) = delete;

 private:
  std::string FName;
  TShapeCreator FPrevious = nullptr;
};

template <class T>
std::unique_ptr<TMyShape> Make(TMyCAD* ACAD) {
  return std::make_unique<T>(ACAD);
}

}  // namespace standin
