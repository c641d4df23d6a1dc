/*
 * Sets up the drawing controls of the example windows and converts colours for Qt widgets.
 * ApplyStoredSettings gives a control the five values of a TStoredCADSettings and fixes every
 * other option to one value for all examples. ToQColor lets Qt widgets paint in a control colour.
 */
#include "ExampleForms.h"

void ApplyStoredSettings(TMyCAD& CAD, const TStoredCADSettings& Settings) {
  CAD.SetArcMode(amCircle);
  CAD.SetArrowAngle(10);
  CAD.SetArrowLength(30);
  CAD.SetArrowOffset(0);
  CAD.SetArrowStyle(ANone);
  CAD.SetBkBitmapMode(Center);
  // Only these two, the grid's visibility and the page size come from Settings; every other call
  // here uses the same value for each window.
  CAD.SetColorOfBackGround(Settings.ColorOfBackGround);
  CAD.SetColorOfHot(Settings.ColorOfHot);
  CAD.SetDragMode(dgBoth);
  CAD.SetDragTrace(true);
  TGridObject* grid = CAD.GridOperation();
  grid->SetGridColor(clSilver);
  grid->SetGridWidth(20);
  grid->SetGridHeight(20);
  grid->SetGridPenSize(1);
  grid->SetGridType(gLine);
  grid->SetGridShow(Settings.GridShow);
  CAD.SetLinklineAroundShape(true);
  CAD.SetLockBound(false);
  CAD.SetMouseEffect(true);
  CAD.SetOperateAllLayer(true);
  CAD.SetPageFootAlignment(taRightJustify);
  CAD.SetPageOrientation(poPortrait);
  CAD.SetPageWidth(Settings.PageWidth);
  CAD.SetPageHeight(Settings.PageHeight);
  CAD.SetPageStyle(CustomerPage);
  CAD.SetPenStyleJoinType(psjtROUND);
  CAD.SetPenStyleEndCapType(psectROUND);
  CAD.SetPrintABorder(true);
  CAD.SetPrintBackground(false);
  CAD.SetRatio(1.0);
  CAD.SetResizeEnable(true);
  CAD.SetReturnToSelecting(true);
  CAD.SetRotateConstraintDegree(0);
  CAD.SetRotateEnable(true);
  CAD.SetShapeTool(SpSelecting);
  CAD.SetSnap(true);
  CAD.SetTheUNIT(mm);
  CAD.SetXYMode(Mode0);
  CAD.SetZoom(1.0);
}

QColor ToQColor(TColor Color) {
  // ColorToRGB turns the colour into a plain RGB value before the three components are taken from
  // it.
  const TColor rgb = ColorToRGB(Color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}
