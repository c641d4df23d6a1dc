// A repaint of plain shapes allocates nothing per shape: the rectangles, ellipses,
// polylines and link lines of a diagram, with and without captions, cost a repaint
// of a window full of them the same allocations as one of a few.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <QImage>

#include "AllocationCount.h"
#include "CadHost.h"
#include "RenderHelper.h"

namespace {

// Cells of two filled rectangles joined by a link line, an ellipse and a polyline,
// in rows across the control; captions below the ellipse and polyline when asked.
void AddCells(TMyCAD& cad, int cells, bool captions) {
  for (int c = 0; c < cells; ++c) {
    const float x = 10 + float(c % 10) * 60, y = 10 + float(c / 10) * 70;
    TMyShape* ends[2] = {};
    for (int k = 0; k < 2; ++k) {
      const float left = x + float(k) * 32;
      ASSERT_GE(cad.AddShapeByCode(&cad, SpRectangle, "", {{left, y}, {left + 20, y}, {left + 20, y + 14}, {left, y + 14}}, 0, ""), 0);
      ends[k] = cad.GetSelectedShape();
      ends[k]->Brush()->SetColor(clAqua);
      ends[k]->LinkPoints = {{left + 20, y + 7}, {left, y + 7}};
    }
    cad.AddLinkLineByCode("", ends[0], 0, ends[1], 1);
    ASSERT_GE(cad.AddShapeByCode(&cad, SpEllipse, "", {{x, y + 20}, {x + 16, y + 20}, {x + 16, y + 32}, {x, y + 32}}, 0, ""), 0);
    cad.GetSelectedShape()->Brush()->SetColor(clYellow);
    if (captions) cad.GetSelectedShape()->SetInfo("Step " + std::to_string(c));
    ASSERT_GE(cad.AddShapeByCode(&cad, SpPolyLine, "", {{x + 24, y + 20}, {x + 40, y + 26}, {x + 50, y + 20}}, 0, ""), 0);
    if (captions) cad.GetSelectedShape()->SetInfo("Review " + std::to_string(c));
  }
  cad.ClearSelection();
}

// The allocations of a repaint of the whole control once the first paints have
// made what later ones keep (indexes, kept outlines and glyphs); Picture is that paint.
uint64_t RepaintAllocations(int cells, bool captions, QImage& Picture) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.SetBounds(0, 0, 620, 720);
  AddCells(cad, cells, captions);
  RenderControl(cad);
  RenderControl(cad);
  const uint64_t before = AllocationsOnThisThread();
  Picture = RenderControl(cad);
  return AllocationsOnThisThread() - before;
}

TEST(PaintAllocation, PlainShapesAllocateNothingPerShape) {
  if (!AllocationsCounted()) GTEST_SKIP() << "operator new is not counted here";
  QImage plain, captioned, unused;
  for (const bool captions : {false, true}) {
    const uint64_t few = RepaintAllocations(2, captions, unused);
    const uint64_t many = RepaintAllocations(100, captions, captions ? captioned : plain);
    // Tables that grow with the drawing take a few; one per shape would take hundreds.
    EXPECT_LE(many, few + 20) << (captions ? "with captions: " : "without captions: ") << few
                              << " allocations for 10 shapes, " << many << " for 500";
  }
  EXPECT_NE(plain, captioned) << "the captions show";
}

}  // namespace
