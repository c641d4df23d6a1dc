// TMyPolyBezier: a chain of cubic Bezier segments in the platform's layout (a start
// point, then two control points and an end point per segment, 3k + 1 points).
// While it is drawn with the mouse each segment's end is put midway between its
// second control point and the next press, so joins are smooth; dragging a
// control point later swings its partner about the join to keep them smooth.
#pragma once

#include <utility>

#include "shapes/Shape.h"

class TMyPolyBezier : public TMyShape {
 public:
  explicit TMyPolyBezier(TMyCAD* ACAD);
  ~TMyPolyBezier() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  void DrawDragOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  // Handles, the grey tangent through every join, and the Info handle.
  void DrawHotPoints(TCanvas& Canvas) override;
  // The points so far, completed to whole segments by repeating the mouse position.
  void DrawRubberBand(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  // Complete when the press repeated the previous point; an unfinished last
  // segment is filled up with the release position.
  bool IsCreationComplete(TMouseButton Button, TPoint P) override;
  void DrawRotateOutline(TCanvas& Canvas, TMyPoint ACentre, double AAngle) override;
  void ResizeByHandle(TMyPoint FromPoint, TMyPoint ToPoint) override;
  void DrawResizeOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  // Appends a press; a press that completes a segment's control points places the
  // segment's end point (see the class comment).
  void AddPoint(TPoint P) override;
  void Draw(TCanvas& Canvas) override;
  int FindHandleAt(TPoint P) override;
  bool PointInShape(TCanvas& Canvas, TPoint P) override;

  static void MidPoint(TMyPoint A, TMyPoint B, TMyPoint& M);
  // The rule of a handle drag on screen points: point Index moves by (DX, DY) and
  // the join it belongs to stays smooth. Returns the pair of control points on
  // either side of the join that was kept smooth (-1, -1 for the end points and
  // the first and last two points, which move alone).
  static std::pair<int, int> ApplyHandleDrag(TArrMyPoint& ScreenPoints, int Index, TMyPoint From, TMyPoint To);

 private:
  TArrMyPoint ScreenPoints() const;
  TArrPoint RoundedScreenPoints() const;
};
