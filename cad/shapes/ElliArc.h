// TMyElliArc: a curve through three points. In circle mode it is the arc of the
// circle through them, from the first point past the second to the third, drawn
// open, closed by its chord or closed through the centre (the last two filled);
// in ellipse mode it is a quarter ellipse from the first point past the second to
// the third. Both are painted as polylines of integer screen points.
#pragma once

#include <array>
#include <cstdint>

#include "shapes/Shape.h"

class TMyElliArc : public TMyShape {
 public:
  // The arc mode comes from the host control; the style starts open.
  explicit TMyElliArc(TMyCAD* ACAD);
  ~TMyElliArc() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // ---- published properties (the setters only store) ----
  TArcMode ArcMode() const { return FArcMode; }
  void SetArcMode(TArcMode Value) { FArcMode = Value; }
  // Has no effect in ellipse mode.
  TArcStyle ArcStyle() const { return FArcStyle; }
  void SetArcStyle(TArcStyle Value) { FArcStyle = Value; }

  // ---- overrides of the shape interface ----
  TPaintReach PaintReach() const override;
  void DrawDragOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  void DrawHotPoints(TCanvas& Canvas) override;
  void DrawRubberBand(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  // Complete at the third press away from the second point; a press repeating the
  // previous point is dropped.
  bool IsCreationComplete(TMouseButton Button, TPoint P) override;
  void DrawRotateOutline(TCanvas& Canvas, TMyPoint ACentre, double AAngle) override;
  void ResizeByHandle(TMyPoint FromPoint, TMyPoint ToPoint) override;
  void DrawResizeOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  void CopyFrom(const TMyShape& Source) override;
  void Draw(TCanvas& Canvas) override;
  // The mirror reverses the turning sense: the ends change places so that the
  // arc still runs clockwise from its first point.
  void FlipHorizontal() override;
  void FlipVertical() override;
  // Circle mode: the centre of the circle through the points (see CircleCentre);
  // ellipse mode: the stored Centre.
  void GetCentre(TMyPoint& P) const override;
  void GetScreenCentre(TMyPoint& P) const override;
  int FindHandleAt(TPoint P) override;
  // Inside the triangle of the points, or near the drawn curve.
  bool PointInShape(TCanvas& Canvas, TPoint P) override;
  void ReadFromStream(TStream& Stream) override;
  void WriteToStream(TStream& Stream) override;

  // ---- the curves, on three integer screen points, with the canvas's pen ----
  using TArcPoints = std::array<TPoint, 3>;
  // The circle-mode curve; Fill paints a chord or sector with the shape's brush.
  void DrawCircularArc(TCanvas& Canvas, const TArcPoints& Points, bool Fill);
  // The ellipse-mode curve (the style is not consulted, nothing is filled).
  void DrawEllipticArc(TCanvas& Canvas, const TArcPoints& Points);

  // The polyline of the circle-mode curve for Style, and whether the chord or
  // sector it closes is a filled area (false for the straight cases).
  static TArrPoint CircularArcPolyline(const TArcPoints& Points, TArcStyle Style, bool* Closed = nullptr);
  // The polyline of the ellipse-mode curve.
  static TArrPoint EllipticArcPolyline(const TArcPoints& Points);
  // The centre of the circle through three points. Points on one line have no
  // such circle: the midpoint of the ends is answered then, or, when the ends
  // coincide, the midpoint of the first two (the circle drawn in that case).
  static TMyPoint CircleCentre(TMyPoint P1, TMyPoint P2, TMyPoint P3);

 private:
  // The first three points at their rounded screen positions, padded by repeating
  // the last one when fewer exist.
  TArcPoints ScreenArcPoints(long double DX = 0, long double DY = 0) const;
  // The curve of the arc mode, no fill.
  void DrawCurve(TCanvas& Canvas, const TArcPoints& Points);
  TArrPoint CurvePolyline(const TArcPoints& Points) const;

  TArcMode FArcMode = amCircle;
  TArcStyle FArcStyle = asArc;
};
