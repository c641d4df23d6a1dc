#include "DemoLibrary.h"

#include <cmath>
#include <memory>

#include "ShapeLibWriter.h"

namespace {

// Adds a shape made by code and returns it, styled by the caller.
TMyShape* Add(TMyCAD& Drawing, TDrawTool Tool, const TArrMyPoint& Points, const std::string& Info = "") {
  const int number = Drawing.AddShapeByCode(&Drawing, Tool, "", Points, 0, Info);
  return Drawing.GetShapeByNumber(number);
}

TArrMyPoint Box(float Left, float Top, float Right, float Bottom) {
  return {MyPoint(Left, Top), MyPoint(Right, Top), MyPoint(Right, Bottom), MyPoint(Left, Bottom)};
}

// A connection point of the block, centred at (X, Y).
void AddConnection(TMyCAD& Drawing, int X, int Y) {
  std::unique_ptr<TMyShape> point = Drawing.CreateShapeByClassName("TMyLinkPoint");
  point->AddPoint(TPoint{X, Y});
  Drawing.AddShape(point);
}

void Outline(TMyShape* Shape, TColor Pen) {
  TPen pen;
  pen.SetColor(Pen);
  pen.SetWidth(2);
  Shape->SetPen(&pen);
}

void Solid(TMyShape* Shape, TColor Brush) {
  TBrush brush;
  brush.SetColor(Brush);
  Shape->SetBrush(&brush);
}

// The gradient shows through a clear brush only.
void Gradient(TMyShape* Shape, TColor Begin, TColor End, TGradientStyle Style) {
  TBrush clear;
  clear.SetStyle(bsClear);
  Shape->SetBrush(&clear);
  Shape->SetColorBegin(Begin);
  Shape->SetColorEnd(End);
  Shape->SetGradientStyle(Style);
}

}  // namespace

void BuildCompanyLogo(TMyCAD& Drawing) {
  // The plate spans (0, 0)-(140, 48); a round emblem on its left, the name on
  // its right.
  TMyShape* plate = Add(Drawing, SpRectangle, Box(0, 0, 140, 48));
  Outline(plate, clNavy);
  Gradient(plate, clNavy, TColor(0xF0C080), gsLinearH);
  TMyShape* emblem = Add(Drawing, SpEllipse, Box(8, 6, 44, 42));
  Outline(emblem, clWhite);
  Gradient(emblem, clYellow, TColor(0x0080FF), gsRadialC);
  TMyShape* mark = Add(Drawing, SpPolygon, {MyPoint(26, 12), MyPoint(36, 30), MyPoint(16, 30)});
  Outline(mark, clNavy);
  Solid(mark, clNavy);
  TMyShape* name = Add(Drawing, SpText, Box(50, 12, 136, 36), "Vindrel");
  TFont font;
  font.SetName("Arial");
  font.SetSize(14);
  font.SetColor(clWhite);
  font.SetStyle(TFontStyles{fsBold});
  name->SetFont(&font);
  AddConnection(Drawing, 70, 48);
  AddConnection(Drawing, 0, 24);
  AddConnection(Drawing, 140, 24);
}

void BuildLogoShape(TMyCAD& Drawing) {
  // A regular hexagon standing on a corner, about 80 wide and 92 high, centred
  // at (40, 46).
  TArrMyPoint hexagon;
  for (int i = 0; i < 6; ++i) {
    const double a = -M_PI / 2 + i * M_PI / 3;
    hexagon.push_back(MyPoint(static_cast<float>(40 + 46 * std::cos(a)), static_cast<float>(46 + 46 * std::sin(a))));
  }
  TMyShape* badge = Add(Drawing, SpPolygon, hexagon);
  Outline(badge, TColor(0x006000));
  Gradient(badge, clLime, TColor(0x004000), gsDiamond);
  TMyShape* ring = Add(Drawing, SpEllipse, Box(20, 26, 60, 66));
  Outline(ring, clWhite);
  Gradient(ring, clWhite, clTeal, gsRadialTL);
  AddConnection(Drawing, 40, 0);
  AddConnection(Drawing, 40, 92);
}

bool WriteDemoLibrary(const std::string& FileName) {
  TShapeLibWriter writer;
  TMyCAD logo;
  logo.SetBounds(0, 0, 400, 300);
  BuildCompanyLogo(logo);
  TMyCAD badge;
  badge.SetBounds(0, 0, 400, 300);
  BuildLogoShape(badge);
  return writer.AddEntry("companylogo", logo) && writer.AddEntry("logoshape", badge) && writer.SaveToFile(FileName);
}
