// The one table that maps shape class names to constructors. The factory by class
// name (files, clipboard, undo, libraries) and the factory by tool both go through
// it. A shape class takes its place by naming its creator in its entry below
// (MakeShape<TMyRectangle>): a registration from a static initialiser in the
// class's own file could be dropped by the linker from the static library.
// RegisterShapeClass can still replace an entry at run time (tests, plug-ins).
#include <array>
#include <utility>

#include "shapes/BLine.h"
#include "control/CAD.h"
#include "shapes/ElliArc.h"
#include "shapes/Ellipse.h"
#include "shapes/Group.h"
#include "shapes/Image.h"
#include "shapes/Line.h"
#include "links/LinkLine.h"
#include "links/LinkPoint.h"
#include "shapes/PolyBezier.h"
#include "shapes/PolyLine.h"
#include "shapes/Rectangle.h"
#include "shapes/RuleLine.h"
#include "shapes/TextShape.h"

namespace {

template <class T>
[[maybe_unused]] std::unique_ptr<TMyShape> MakeShape(TMyCAD* ACAD) {
  return std::make_unique<T>(ACAD);
}

struct TShapeClassEntry {
  const char* Name;
  TShapeCreator Creator;
};

// Order and spelling are fixed: files identify classes by these names.
std::array<TShapeClassEntry, 17>& ShapeClassTable() {
  static std::array<TShapeClassEntry, 17> table = {{
      {"TMyRectangle", MakeShape<TMyRectangle>},
      {"TMyLinkPoint", MakeShape<TMyLinkPoint>},
      {"TMyLineLinkLine", MakeShape<TMyLineLinkLine>},
      {"TMyEllipse", MakeShape<TMyEllipse>},
      {"TMyLine", MakeShape<TMyLine>},
      {"TMyFreeLine", MakeShape<TMyFreeLine>},
      {"TMyRuleLine", MakeShape<TMyRuleLine>},
      {"TMyPolyLine", MakeShape<TMyPolyLine>},
      {"TMyPolygon", MakeShape<TMyPolygon>},
      {"TMyPolyBezier", MakeShape<TMyPolyBezier>},
      {"TMyText", MakeShape<TMyText>},
      {"TMyImage", MakeShape<TMyImage>},
      {"TMyElliArc", MakeShape<TMyElliArc>},
      {"TMyLinkLine", MakeShape<TMyLinkLine>},
      {"TMyCombine", MakeShape<TMyCombine>},
      {"TMyGroup", MakeShape<TMyGroup>},
      {"TMyBLine", MakeShape<TMyBLine>},
  }};
  return table;
}

}  // namespace

bool RegisterShapeClass(const std::string& ClassName, TShapeCreator Creator, TShapeCreator* Previous) {
  for (TShapeClassEntry& e : ShapeClassTable()) {
    if (ClassName != e.Name) continue;
    if (Previous) *Previous = e.Creator;
    e.Creator = Creator;
    return true;
  }
  return false;
}

const std::vector<std::string>& ShapeClassNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const TShapeClassEntry& e : ShapeClassTable()) out.emplace_back(e.Name);
    return out;
  }();
  return names;
}

std::unique_ptr<TMyShape> TMyCAD::CreateShapeByClassName(const std::string& ClassName, TMyCAD* Owner) {
  for (const TShapeClassEntry& e : ShapeClassTable()) {
    if (ClassName != e.Name) continue;  // exact, case-sensitive
    return e.Creator ? e.Creator(Owner ? Owner : this) : nullptr;
  }
  return nullptr;
}
