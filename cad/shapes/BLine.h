// TMyBLine: a smooth curve through all of its points in order, a uniform cubic
// B-spline whose control points are solved from the points each time it is
// drawn, with zero curvature at both ends. A point entered three times in a row
// makes a sharp corner. The curve is drawn as a polyline of 601 samples.
#pragma once

#include <vector>

#include "shapes/Shape.h"

class TMyBLine : public TMyShape {
 public:
  // The most points the mouse and the point-adding tool give a curve; the solve is
  // not limited by it, so longer curves from files or code still draw.
  static constexpr int kMaxPoints = 100;
  // Samples of the drawn polyline, less one.
  static constexpr int kSampleSteps = 600;

  explicit TMyBLine(TMyCAD* ACAD);
  ~TMyBLine() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // ---- working area, refilled from the points by every drawing operation ----
  // C0 ... Cn+1 in screen units: the outer control point, C1 ... Cn, the outer one.
  std::vector<TMyPoint> ControlPoints;
  int ControlPointCount = 0;  // n
  // The mode of DrawRubberBand: the mouse position replaces the last point instead
  // of following it. The control sets it around the call that erases the band
  // after a press.
  bool ReplaceLastPoint = false;

  // ---- overrides of the shape interface ----
  void DrawDragOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  void DrawHotPoints(TCanvas& Canvas) override;
  void DrawRubberBand(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  // From four points on, a press repeating the previous point ends the curve; the
  // repeat is dropped.
  bool IsCreationComplete(TMouseButton Button, TPoint P) override;
  void DrawRotateOutline(TCanvas& Canvas, TMyPoint ACentre, double AAngle) override;
  void ResizeByHandle(TMyPoint FromPoint, TMyPoint ToPoint) override;
  void DrawResizeOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  // A press beyond the most points repeats the last point, which ends the curve.
  void AddPoint(TPoint P) override;
  void Draw(TCanvas& Canvas) override;
  TPaintReach PaintReach() const override;
  int FindHandleAt(TPoint P) override;
  // Near the drawn curve.
  bool PointInShape(TCanvas& Canvas, TPoint P) override;

  // ---- the spline ----
  void AddControlPoint(TMyPoint P);
  // C0 and Cn+1 reflect C1 and Cn about their neighbours (zero end curvature).
  void UpdateOuterPoints();
  // Turns C1 ... Cn from the points to pass into the B-spline's control points.
  void SolveControlPoints();
  // The curve point at S in [0, 1]: C1 belongs to 0, Cn to 1.
  TMyPoint EvaluateCurve(float S) const;
  // The 601-sample polyline of the current control points.
  void DrawCurve(TCanvas& Canvas);
  // Where a point added by a press at the screen point P belongs: InsertIndex is
  // the first point beyond the press along the curve, -1 for a press away from it
  // (or on a curve that holds the most points already). False when the curve has
  // fewer than two points.
  bool FindSegmentAt(int& InsertIndex, TPoint P);

  // Builds, solves and samples the curve through the screen points List; empty
  // below two points.
  TArrPoint CurveThrough(const TArrMyPoint& List);

 private:
  TArrMyPoint ScreenPoints() const;
  TArrPoint SampleCurve() const;
};
