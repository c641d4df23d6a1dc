// The grid settings object and the grid drawing.
#include "control/Grid.h"

#include <cmath>

#include "graphics/Canvas.h"
#include "types/TypInfo.h"

// ---- TGridObject ----

const TClassInfo& TGridObject::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TGridObject::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TGridObject>("TGridObject", TPersistent::StaticClassInfo())
          .Property("GridColor", &TGridObject::GridColor, &TGridObject::SetGridColor, TypeInfoColor())
          .Property("GridHeight", &TGridObject::GridHeight, &TGridObject::SetGridHeight)
          .Property("GridPenSize", &TGridObject::GridPenSize, &TGridObject::SetGridPenSize)
          .Property("GridInZoom", &TGridObject::GridInZoom, &TGridObject::SetGridInZoom, false)
          .Property("GridShow", &TGridObject::GridShow, &TGridObject::SetGridShow, true)
          .Property("GridType", &TGridObject::GridType, &TGridObject::SetGridType)
          .Property("GridWidth", &TGridObject::GridWidth, &TGridObject::SetGridWidth);
  return info;
}

void TGridObject::Assign(const TPersistent& Source) {
  if (const auto* g = dynamic_cast<const TGridObject*>(&Source)) {
    FGridColor = g->FGridColor;
    FGridHeight = g->FGridHeight;
    FGridPenSize = g->FGridPenSize;
    FGridInZoom = g->FGridInZoom;
    FGridShow = g->FGridShow;
    FGridType = g->FGridType;
    FGridWidth = g->FGridWidth;
    return;
  }
  TPersistent::Assign(Source);
}

// ---- drawing ----

void DrawGridOn(TCanvas& Canvas, int Width, int Height, const TGridObject& Grid, double Zoom, int Left, int Top) {
  if (Grid.GridType() == gNone) return;
  const long double f = Grid.GridInZoom() ? Zoom : 1.0;
  const long double sx = Grid.GridWidth() * f;
  const long double sy = Grid.GridHeight() * f;
  // A step of zero or less would never advance, and a step below a pixel only
  // floods the area while its line count grows without bound: draw nothing.
  if (!std::isfinite(sx) || !std::isfinite(sy) || sx < 1 || sy < 1) return;
  if (!Grid.GridShow()) return;
  // The phase puts the nodes on control coordinates that are whole multiples of
  // the steps, so a partial repaint shows the same lines as a full one.
  const long double ex = Left - sx * Round(Left / sx);
  const long double ey = Top - sy * Round(Top / sy);
  const int columns = static_cast<int>(std::floor((Width + ex) / sx));
  const int rows = static_cast<int>(std::floor((Height + ey) / sy));
  if (Grid.GridType() == gLine) {
    Canvas.Pen().SetColor(Grid.GridColor());
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetWidth(Grid.GridPenSize());
    Canvas.Pen().SetMode(pmCopy);
    for (int i = 0; i <= columns; ++i) {
      const int x = Round(-ex + i * sx);
      Canvas.MoveTo(x, 0);
      Canvas.LineTo(x, Height);
    }
    for (int j = 0; j <= rows; ++j) {
      const int y = Round(-ey + j * sy);
      Canvas.MoveTo(0, y);
      Canvas.LineTo(Width, y);
    }
    return;
  }
  const long double p = Grid.GridPenSize();
  Canvas.Pen().SetColor(Grid.GridColor());
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Pen().SetWidth(Grid.GridPenSize());
  Canvas.Pen().SetMode(pmCopy);
  Canvas.Brush().SetColor(Grid.GridColor());
  Canvas.Brush().SetStyle(bsSolid);
  for (int j = 0; j <= rows; ++j) {
    const long double y = -ey + j * sy;
    for (int i = 0; i <= columns; ++i) {
      const long double x = -ex + i * sx;
      Canvas.Rectangle(Round(x - p), Round(y - p), Round(x + p), Round(y + p));
    }
  }
}
