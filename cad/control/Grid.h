// The grid of a drawing: its settings object (published by the control as
// GridOperation) and the routine that draws it for one area of the control.
#pragma once

#include <cstdint>

#include "CadTypes.h"
#include "types/Object.h"
#include "types/Types.h"

class TCanvas;

// Grid settings of a drawing. The setters only store: the host repaints.
class TGridObject : public TPersistent {
 public:
  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();
  void Assign(const TPersistent& Source) override;

  TColor GridColor() const { return FGridColor; }
  void SetGridColor(TColor Value) { FGridColor = Value; }
  double GridHeight() const { return FGridHeight; }
  void SetGridHeight(double Value) { FGridHeight = Value; }
  uint8_t GridPenSize() const { return FGridPenSize; }
  void SetGridPenSize(uint8_t Value) { FGridPenSize = Value; }
  bool GridInZoom() const { return FGridInZoom; }
  void SetGridInZoom(bool Value) { FGridInZoom = Value; }
  bool GridShow() const { return FGridShow; }
  void SetGridShow(bool Value) { FGridShow = Value; }
  TGridType GridType() const { return FGridType; }
  void SetGridType(TGridType Value) { FGridType = Value; }
  double GridWidth() const { return FGridWidth; }
  void SetGridWidth(double Value) { FGridWidth = Value; }

 private:
  TColor FGridColor = clSilver;
  double FGridHeight = 20.0;
  uint8_t FGridPenSize = 1;
  bool FGridInZoom = false;
  bool FGridShow = true;
  TGridType FGridType = gLine;
  double FGridWidth = 20.0;
};

// Draws Grid on a Width x Height canvas that shows the control area whose left-top
// corner is (Left, Top), so that grid nodes fall on whole multiples of the steps in
// control coordinates however the area is cut. Steps that are not finite or below
// one pixel draw nothing.
void DrawGridOn(TCanvas& Canvas, int Width, int Height, const TGridObject& Grid, double Zoom, int Left, int Top);
