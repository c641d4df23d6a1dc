// TMyLinkLine: the connector. Each end names the shape it is attached to by list
// position and one of that shape's link points; that shape lists the line's
// position in its LinkLines. The route is orthogonal (lldsHV, built by the
// control's routing) or straight (lldsFree). Horizontal segments hop over the
// vertical segments of other link lines when the control's CrossLine is set.
#pragma once

#include <cstdint>

#include "shapes/Line.h"

class TMyLinkLine : public TMyLine {
 public:
  // The line's values, then free ends, the control's draw style, a full route on
  // the next re-route and hops of radius 8.
  explicit TMyLinkLine(TMyCAD* ACAD);
  // A line given up while being drawn takes its attachments back from the shapes
  // it was attached to, so that no shape lists a line that never joined the list.
  ~TMyLinkLine() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // ---- published property ----
  TLinkLineDrawStyle LinkLineDrawStyle() const { return FLinkLineDrawStyle; }
  // To lldsFree: the route collapses to its first and last point. To lldsHV: the
  // line is routed afresh between its end positions. No repaint, no undo step.
  void SetLinkLineDrawStyle(TLinkLineDrawStyle Value);

  // ---- ends (list position of the shape and index of its link point; -1 free) ----
  int32_t StartShapeIndex() const { return FStartShapeIndex; }
  int32_t StartLinkPointIndex() const { return FStartLinkPointIndex; }
  int32_t EndShapeIndex() const { return FEndShapeIndex; }
  int32_t EndLinkPointIndex() const { return FEndLinkPointIndex; }
  // Store the value only; the caller keeps the shapes' LinkLines in step.
  void SetStartShapeIndex(int32_t Value) { FStartShapeIndex = Value; }
  void SetStartLinkPointIndex(int32_t Value) { FStartLinkPointIndex = Value; }
  void SetEndShapeIndex(int32_t Value) { FEndShapeIndex = Value; }
  void SetEndLinkPointIndex(int32_t Value) { FEndLinkPointIndex = Value; }
  // Both indexes of that end := -1; the shape's LinkLines are left to the caller.
  void ClearStartLink();
  void ClearEndLink();
  // Screen position of each end: the link point it is attached to, else the
  // first (last) screen point.
  void GetStartPoint(TMyPoint& P) const;
  void GetEndPoint(TMyPoint& P) const;
  // The shape each end is attached to; nullptr for a free end or a position
  // outside the control's list.
  TMyShape* GetStartShape() const;
  TMyShape* GetEndShape() const;
  // 1 horizontal (ties included), 2 vertical.
  static uint8_t SegmentOrientation(TMyPoint A, TMyPoint B);
  // The middle of segment A-B on the line through A: its other coordinate is A's.
  static void SegmentMidpoint(TMyPoint A, TMyPoint B, TMyPoint& M);
  // The clean-up of the route run before every paint: duplicate points go,
  // nearly straight corners are straightened, and a line attached at both ends
  // that collapsed to one segment gets a Z route through the middle. True when the
  // route changed.
  bool TidyRoute();

  // Not published, copied or stored: a read, pasted or restored line starts again
  // with a full route and hops of radius 8.
  bool FullRoute = true;    // the next re-route after a move rebuilds the whole route
  int32_t HopRadius = 8;    // screen pixels at zoom 1

  // ---- link-end hooks used by the list edits, undo and the loader ----
  bool IsLinkLine() const override { return true; }
  // The shape as a link line, or null. Most shapes are none: the virtual call tells
  // them apart before the cast, which costs far more over every shape painted.
  static const TMyLinkLine* Of(const TMyShape* Shape) {
    return Shape && Shape->IsLinkLine() ? dynamic_cast<const TMyLinkLine*>(Shape) : nullptr;
  }
  int32_t LinkEndShapeIndex(bool AtStart) const override;
  void SetLinkEndShapeIndex(bool AtStart, int32_t Index) override;
  void FreeLinkEnd(bool AtStart) override;
  // Also drops ends that name no shape of the list or the line itself, and, when
  // the list is known, ends on a link point their shape lacks; has each end's
  // shape list the line.
  TReferenceFault WalkReferences(int ShapeCount, int Self, const TShapeList* List, bool Repair) override;

  // ---- overrides of the shape interface ----
  // A link line moved on its own re-attaches each end to the link point now under it.
  void MoveBy(double DX, double DY) override;
  void FinishCreation(TPoint DownPoint, TPoint UpPoint) override;
  void DrawRubberBand(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  bool IsCreationComplete(TMouseButton Button, TPoint P) override;
  void CopyFrom(const TMyShape& Source) override;
  void Draw(TCanvas& Canvas) override;
  void ReadFromStream(TStream& Stream) override;
  void WriteToStream(TStream& Stream) override;

  // ---- route editing: vertex and segment handles and their drag ----
  void DrawHotPoints(TCanvas& Canvas) override;
  TCursor GetCursorAt(int X, int Y) override;
  void ResizeByHandle(TMyPoint FromPoint, TMyPoint ToPoint) override;
  void DrawResizeOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  int FindHandleAt(TPoint P) override;

  // Set when an end was attached while the line was not yet in the control's list
  // (the press of the link-line tool); cleared once the line has joined it.
  bool AttachedWhilePending = false;

 private:
  // One horizontal segment from screen point A to B, hopping over the vertical
  // segments of the link lines being painted.
  void DrawSegmentWithHops(TCanvas& Canvas, TMyPoint A, TMyPoint B);

  // Storage in declaration order.
  int32_t FEndShapeIndex = -1;
  int32_t FEndLinkPointIndex = -1;
  TLinkLineDrawStyle FLinkLineDrawStyle = lldsHV;
  int32_t FStartShapeIndex = -1;
  int32_t FStartLinkPointIndex = -1;
};

// The shapes of Shapes whose trees (the shape and its members, down) hold a block
// (TMyCombine), which routes step around. The block search reads the control's pick
// index, so a move of such a tree is told to the control before lines are routed.
TArrMyShape TreesWithBlocks(const TMyCAD& CAD, const TArrMyShape& Shapes);
