// The line-family shapes of many points: the open polyline (one press per vertex,
// finished by a double click), the free-hand stroke (a point at every mouse move,
// handled through its bounding box) and the closed, filled polygon (its last point
// repeats its first; it shows its area).
#pragma once

#include <cstdint>
#include <string>

#include "shapes/Line.h"

class TMyPolyLine : public TMyLine {
 public:
  // A polyline starts without heads; the other arrow values stay the control's.
  explicit TMyPolyLine(TMyCAD* ACAD);
  ~TMyPolyLine() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // Complete when the last press repeated the previous point (a double click);
  // the repeat is dropped.
  bool IsCreationComplete(TMouseButton Button, TPoint P) override;
};

class TMyFreeLine : public TMyPolyLine {
 public:
  explicit TMyFreeLine(TMyCAD* ACAD);
  ~TMyFreeLine() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  void DrawDragOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  void DrawHotPoints(TCanvas& Canvas) override;
  // The stroke is drawn in the shape's own pen as the mouse moves, not in XOR.
  void DrawRubberBand(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  bool IsCreationComplete(TMouseButton Button, TPoint P) override;
  bool PointInShape(TCanvas& Canvas, TPoint P) override;

 private:
  // The four corners of the screen bounding box, rounded, clockwise from the top left.
  TArrPoint ScreenBoxCorners() const;
};

class TMyPolygon : public TMyPolyLine {
 public:
  explicit TMyPolygon(TMyCAD* ACAD);
  ~TMyPolygon() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  void DrawHotPoints(TCanvas& Canvas) override;
  // Closes the polygon on its first point when the release is near the start
  // vertex or near the vertex before the one just added (a double click).
  bool IsCreationComplete(TMouseButton Button, TPoint P) override;
  // The start vertex and its repeat move together.
  void ResizeByHandle(TMyPoint FromPoint, TMyPoint ToPoint) override;
  void DrawResizeOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  void Draw(TCanvas& Canvas) override;
  // "Area=" and the pixel count of the polygon at zoom 1 in the control's unit.
  void UpdateInfo(std::string& Text) override;
  bool PointInShape(TCanvas& Canvas, TPoint P) override;

  // The pixels that painting the polygon (fill and one-pixel outline) at zoom 1
  // covers inside its rounded bounding box.
  int64_t CountAreaPixels() const;

 private:
  TArrPoint RoundedScreenPoints() const;
};
