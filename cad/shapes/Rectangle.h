// TMyRectangle: the rotatable box and the base of the box family (ellipse, text,
// image, groups, link points). A box keeps its four corners in order around it;
// handles 0-3 are the corners and 4-7 the midpoints of sides 0-1, 1-2, 2-3, 3-0.
#pragma once

#include <array>
#include <string>

#include "shapes/Shape.h"

class TMyRectangle : public TMyShape {
 public:
  explicit TMyRectangle(TMyCAD* ACAD);
  ~TMyRectangle() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // ---- published properties (setters only store) ----
  bool AssociateSideResizing() const { return FAssociateSideResizing; }
  void SetAssociateSideResizing(bool Value) { FAssociateSideResizing = Value; }
  bool ShowSideHot() const { return FShowSideHot; }
  void SetShowSideHot(bool Value) { FShowSideHot = Value; }
  bool ShowHorizontalSideHot() const { return FShowHorizontalSideHot; }
  void SetShowHorizontalSideHot(bool Value) { FShowHorizontalSideHot = Value; }
  bool ShowVerticalSideHot() const { return FShowVerticalSideHot; }
  void SetShowVerticalSideHot(bool Value) { FShowVerticalSideHot = Value; }

  // ---- overrides of the shape interface ----
  TPaintReach PaintReach() const override;
  void DrawDragOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  void DrawHotPoints(TCanvas& Canvas) override;
  void DrawRubberBand(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  void GetMeasureText(TPoint P1, TPoint P2, std::string& Text) override;
  TCursor GetCursorAt(int X, int Y) override;
  bool IsCreationComplete(TMouseButton Button, TPoint P) override;
  void DrawRotateOutline(TCanvas& Canvas, TMyPoint ACentre, double AAngle) override;
  void ResizeByHandle(TMyPoint FromPoint, TMyPoint ToPoint) override;
  void DrawResizeOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  void AddPoint(TPoint P) override;  // screen units
  // Besides the base model, a box copies its four side-handle settings.
  void CopyFrom(const TMyShape& Source) override;
  void Draw(TCanvas& Canvas) override;
  void GetCentre(TMyPoint& P) const override;
  void GetScreenCentre(TMyPoint& P) const override;
  void UpdateInfo(std::string& Text) override;
  void GetPoint(int Index, TMyPoint& P) const override;
  int FindHandleAt(TPoint P) override;
  bool PointInShape(TCanvas& Canvas, TPoint P) override;

  // Closed outline through the given points with the canvas's current pen.
  static void DrawBoxOutline(TCanvas& Canvas, const TArrPoint& Pts);

  // Side handles exist and the control is not in a rotation mode.
  bool SideHandlesApply() const;

 protected:
  // Steps shared with the box family: the body of the box (pen, brush, gradient,
  // outline) without the Info text.
  void DrawBox(TCanvas& Canvas);
  // The corners after a resize of HandleIndex to T, all in one unit (logical or
  // screen): Corners and C in that unit, LT/RB/LB/RT the own-frame bounds in it.
  // Returns false when the move is refused (Corners left unchanged).
  bool ComputeResize(std::array<TMyPoint, 4>& Corners, TMyPoint C, TMyPoint T, TMyPoint LT, TMyPoint RB) const;
  // Own-frame bounds of the points (turns the shape by -Angle and back through
  // the Angle setter, as the control's rotation does).
  void GetOwnFrameBounds(TMyPoint& LT, TMyPoint& RB);
  bool IsHandleShown(int Index) const;
  // Text becomes "Area=" and Area (square logical pixels, before the ratio) in the
  // control's unit, and the shape's Info shows it.
  void SetAreaInfo(long double Area, std::string& Text);

 private:
  bool FAssociateSideResizing = false;
  bool FShowSideHot = true;
  bool FShowHorizontalSideHot = true;
  bool FShowVerticalSideHot = true;
};
