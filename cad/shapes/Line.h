// TMyLine: the straight line and the base of the line family (polylines, free-hand
// lines, polygons, rule lines, link lines). Whatever the number of points, drawing,
// hit testing and handles treat them as an open polyline. The line carries arrow
// heads at its ends and shows the length of its first segment as its Info text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shapes/Shape.h"

class TMyLine : public TMyShape {
 public:
  // The four arrow values come from the host control.
  explicit TMyLine(TMyCAD* ACAD);
  ~TMyLine() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // ---- published properties (setters only store) ----
  // Half opening angle of a head in degrees: the angle between each wing and the line.
  int32_t ArrowAngle() const { return FArrowAngle; }
  void SetArrowAngle(int32_t Value) { FArrowAngle = Value; }
  // Wing length in screen pixels at zoom 1.
  uint8_t ArrowLength() const { return FArrowLength; }
  void SetArrowLength(uint8_t Value) { FArrowLength = Value; }
  // Screen pixels (never zoomed) by which a head's tip is pulled back from its end.
  uint8_t ArrowOffset() const { return FArrowOffset; }
  void SetArrowOffset(uint8_t Value) { FArrowOffset = Value; }
  TArrowStyle ArrowStyle() const { return FArrowStyle; }
  TPaintReach PaintReach() const override;
  void SetArrowStyle(TArrowStyle Value) { FArrowStyle = Value; }

  // ---- line-end joins: written while the line is drawn, never copied or stored ----
  // Shape number of the line whose end vertex this line's first point was dropped
  // on, and the index of that vertex; -1 none.
  int32_t StartLinkNumber = -1;
  int32_t StartLinkVertex = -1;
  // The same for this line's last point.
  int32_t EndLinkNumber = -1;
  int32_t EndLinkVertex = -1;

  // ---- overrides of the shape interface ----
  void DrawDragOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  void FinishCreation(TPoint DownPoint, TPoint UpPoint) override;
  void DrawHotPoints(TCanvas& Canvas) override;
  void DrawRubberBand(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  bool IsCreationComplete(TMouseButton Button, TPoint P) override;
  void DrawRotateOutline(TCanvas& Canvas, TMyPoint ACentre, double AAngle) override;
  void ResizeByHandle(TMyPoint FromPoint, TMyPoint ToPoint) override;
  void DrawResizeOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  // Besides the base model: arrow length, angle and style. The offset stays the
  // control's and the join fields stay -1.
  void CopyFrom(const TMyShape& Source) override;
  void Draw(TCanvas& Canvas) override;
  void UpdateInfo(std::string& Text) override;
  int FindHandleAt(TPoint P) override;
  bool PointInShape(TCanvas& Canvas, TPoint P) override;
  void ReadFromStream(TStream& Stream) override;
  void WriteToStream(TStream& Stream) override;

  // One filled head whose point lies at the screen point Tip on a line coming from
  // the screen point From, in the canvas prepared by PrepareArrowCanvas.
  void DrawArrowHead(TCanvas& Canvas, TMyPoint Tip, TMyPoint From);
  // The first segment under the screen point P: InsertIndex is the index of its
  // second point, where a new node goes. False and -1 when no segment is hit.
  bool FindSegmentAt(int& InsertIndex, TPoint P);

  // The hit test of one segment between rounded screen points: 8 pixels either side,
  // within the segment's box; a point box's left and top edges are inside, its
  // right and bottom edges outside.
  static bool SegmentHit(TPoint A, TPoint B, TPoint P);

 protected:
  TPoint RoundedScreenPoint(int Index) const;
  TMyPoint ScreenPointOf(int Index) const;
  // Runs after the grabbed vertex has followed the mouse, before the centre is
  // renewed; rule lines re-measure themselves here.
  virtual void AfterVertexMoved() {}
  // The direction of the first segment, as painting stores it in Angle.
  void StoreFirstSegmentAngle();
  // Draws every segment in a geometric pen of the shape's pen and leaves the canvas
  // pen selected again, so that heads and ticks use the plain canvas pen.
  void DrawSegments(TCanvas& Canvas);

 private:
  int32_t FArrowAngle = 10;
  uint8_t FArrowLength = 30;
  uint8_t FArrowOffset = 0;
  TArrowStyle FArrowStyle = ANone;
};
