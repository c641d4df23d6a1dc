// TMyEllipse: the ellipse inscribed in a rotatable box. It is a box in every
// respect (corners, handles, resize, hit test, record) except how it is painted,
// how it looks while dragged or drawn, and its area text.
#pragma once

#include <string>

#include "shapes/Rectangle.h"

struct TOutlineBasis;

class TMyEllipse : public TMyRectangle {
 public:
  explicit TMyEllipse(TMyCAD* ACAD);
  ~TMyEllipse() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // Number of outline points: 5 degrees apart, the last repeating the first.
  static constexpr int kOutlinePointCount = 73;

  void DrawDragOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  void DrawRubberBand(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  void Draw(TCanvas& Canvas) override;
  TPaintReach PaintReach() const override;
  void UpdateInfo(std::string& Text) override;

  // The outline in screen units, unrounded, shifted by (DX, DY) screen pixels.
  // Point 0 is the end of the box's own y axis; the points run with the shape's
  // own frame turned by Angle.
  TArrMyPoint GetScreenOutline(double DX = 0, double DY = 0) const;

 private:
  // The rounded outline the last paint used and what it was made from: a repaint of
  // the ellipse unchanged at the same zoom takes it again.
  struct TOutlineMemo {
    TArrMyPoint Points;
    TMyPoint Centre;
    float Angle = 0;
    double Zoom = 0;
    TArrPoint Outline;
  };
  TOutlineMemo FOutlineMemo;
  TOutlineBasis OutlineBasis() const;
  const TArrPoint& PaintOutline();
};
