// TMyLinkPoint and TMyLineLinkLine: the two small squares that mark connection
// places. A link point is an X across a square; in a library entry its centre
// becomes a link point of the inserted block. A junction is a filled disc with
// one link point at its centre where link lines branch.
#pragma once

#include <cstdint>

#include "shapes/Rectangle.h"

class TMyLinkPoint : public TMyRectangle {
 public:
  explicit TMyLinkPoint(TMyCAD* ACAD);
  ~TMyLinkPoint() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // ---- published property ----
  // Side of the square in screen pixels at zoom 1. Read only when the square is
  // built and for the rubber band: an existing square keeps its size.
  uint8_t Size() const { return FSize; }
  void SetSize(uint8_t Value) { FSize = Value; }

  // ---- overrides of the shape interface ----
  // A circle of Size pixels whose box starts at the press point (not zoomed).
  void DrawRubberBand(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) override;
  // The first press builds the whole square, Zoom * Size pixels, centred on P
  // (screen units); any later press adds nothing.
  void AddPoint(TPoint P) override;
  void Draw(TCanvas& Canvas) override;
  // No handles: a link point is moved, never resized, by the mouse.
  int FindHandleAt(TPoint P) override;
  void ReadFromStream(TStream& Stream) override;
  void WriteToStream(TStream& Stream) override;

 private:
  uint8_t FSize = 8;
};

class TMyLineLinkLine : public TMyLinkPoint {
 public:
  explicit TMyLineLinkLine(TMyCAD* ACAD);
  ~TMyLineLinkLine() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // Dropped on a link line, the junction splits it there and moves onto it.
  void FinishCreation(TPoint DownPoint, TPoint UpPoint) override;
  // A green disc with a black rim, whatever HotShow says.
  void DrawHotPoints(TCanvas& Canvas) override;
  // The square as a link point builds it, and its one link point at the centre.
  void AddPoint(TPoint P) override;
  void Draw(TCanvas& Canvas) override;
};
