// The drawing control in the designer's scroll box: after moves, edits, an undo
// and scroll steps, each repainting only what changed or came into view, the
// window shows what a whole repaint of the same view shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QScrollBar>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "CadHost.h"
#include "RandomShapes.h"
#include "RenderHelper.h"
#include "ScrollBox.h"

namespace {

using fixtures::TSeeded;

// Pixels of the window's client area that differ from a whole render of the
// control's part shown there.
int WrongInWindow(TScrollBox& box, TMyCAD& cad) {
  const auto* shown = dynamic_cast<QImage*>(box.backingStore()->paintDevice());
  if (!shown) return -1;
  const QPoint at = cad.mapTo(&box, QPoint(0, 0));
  const int clientW = box.width() - (box.VertScrollBar()->isVisible() ? box.VertScrollBar()->width() : 0);
  const int clientH = box.height() - (box.HorzScrollBar()->isVisible() ? box.HorzScrollBar()->height() : 0);
  // The control's part within the client area, in control coordinates.
  const TRect part = Rect(std::max(0, -at.x()), std::max(0, -at.y()), std::min(cad.Width(), clientW - at.x()),
                          std::min(cad.Height(), clientH - at.y()));
  if (part.Right <= part.Left || part.Bottom <= part.Top) return 0;
  const QImage whole = RenderArea(cad, part);
  int wrong = 0;
  for (int y = part.Top; y < part.Bottom; ++y)
    for (int x = part.Left; x < part.Right; ++x)
      wrong += (shown->pixel(x + at.x(), y + at.y()) & 0xFFFFFF) != (whole.pixel(x - part.Left, y - part.Top) & 0xFFFFFF);
  return wrong;
}

const double kZooms[] = {0.25, 0.5, 1, 1.2, 2, 4};

// Runs the drawings of the seeds From to To (exclusive): random shapes of every
// class in a scrolled view, then eight random steps, each followed by the check.
void CheckScrolledDrawings(int From, int To) {
  int failures = 0;
  for (int seed = From; seed < To && failures < 3; ++seed) {
    TScrollBox box;  // outlives the control, which it shows
    box.resize(420, 320);
    TCadHost host;
    TMyCAD& cad = host.CAD();
    cad.setParent(&box);
    cad.GridOperation()->SetGridType(gNone);
    cad.SetZoom(kZooms[seed % std::size(kZooms)]);
    cad.SetBounds(0, 0, 794, 1123);
    TSeeded random{uint32_t(1000 + seed)};
    std::vector<TMyShape*> tops;
    for (int k = 0; k < 6; ++k) {
      const float x = float(random.Between(40, 750)), y = float(random.Between(40, 1080));
      if (TMyShape* s = fixtures::AddRandomShape(host, random, seed * 6 + k, x, y, float(random.Between(8, 90))))
        tops.push_back(s);
    }
    cad.ClearSelection();
    box.show();
    box.HorzScrollBar()->setValue(random.Below(box.HorzScrollBar()->maximum() + 1));
    box.VertScrollBar()->setValue(random.Below(box.VertScrollBar()->maximum() + 1));
    cad.Invalidate();
    QApplication::processEvents();
    std::ostringstream done;
    done << "seed " << seed << ", zoom " << cad.Zoom() << ":";
    if (const int wrong = WrongInWindow(box, cad)) {
      ++failures;
      ADD_FAILURE() << done.str() << " shown: " << wrong << " px differ from a whole repaint";
      continue;
    }
    for (int step = 0; step < 8 && !tops.empty(); ++step) {
      TMyShape* s = tops[size_t(random.Below(int(tops.size())))];
      const std::string name = s->ClassName();
      const double dx = random.Between(-60, 60), dy = random.Between(-60, 60);
      switch (random.Below(5)) {
        case 0:
          cad.MoveShapeByCode(s, dx, dy);
          done << " move " << name;
          break;
        case 1:
          fixtures::RandomisePen(*s, random);
          cad.Invalidate();
          done << " pen " << name;
          break;
        case 2:
          fixtures::RandomiseFont(*s, random);
          fixtures::RandomiseCaption(*s, random);
          cad.Invalidate();
          done << " font and caption " << name;
          break;
        case 3:
          cad.SaveUndoStep(TArrMyShape{s}, "ACT_MOVE");
          cad.MoveShapeByCode(s, dx, dy);
          cad.Undo();
          done << " move and undo " << name;
          break;
        default: {
          QScrollBar* bar = random.Chance(50) ? box.HorzScrollBar() : box.VertScrollBar();
          const int by = random.Between(1, 9) * (random.Chance(50) ? 1 : -1);
          const int steps = random.Between(3, 12);
          for (int i = 0; i < steps; ++i) {
            bar->setValue(bar->value() + by);
            QApplication::processEvents();
          }
          done << " scroll " << steps << "x" << by;
        }
      }
      // An undo puts copies in the place of the shapes it restores.
      tops.clear();
      for (int i = 0; i < cad.GetShapeCount(); ++i)
        if (TMyShape* t = cad.GetShapeByIndex(i); t && !t->HasParent()) tops.push_back(t);
      cad.ClearSelection();
      QApplication::processEvents();
      const int wrong = WrongInWindow(box, cad);
      if (wrong != 0) {
        ++failures;
        ADD_FAILURE() << done.str() << ": " << wrong << " px differ from a whole repaint";
        break;
      }
    }
  }
}

}  // namespace

// Random drawings of every class; CAD_PAINT_BOX_SCROLL_CASES sets how many (for long
// runs by hand).
TEST(PaintBoxScroll, TheWindowShowsAWholeRepaintAfterEditsUndoAndScrolls) {
  CheckScrolledDrawings(0, fixtures::CaseCount("CAD_PAINT_BOX_SCROLL_CASES", 60));
}

// A group moved by code from beyond the scrolled view into it: routing the link
// lines asks for the canvas, which paints the view mid-move, before the move's own
// repaint looks for what changed.
TEST(PaintBoxScroll, AGroupMovedIntoTheScrolledViewIsRepainted) { CheckScrolledDrawings(33, 34); }

// A moved arc through three points that cannot bound its circle: its paint box lies
// everywhere before and after the move, so the index sees no change in it.
TEST(PaintBoxScroll, AnArcThatMayReachAnywhereIsRepaintedWhenMoved) { CheckScrolledDrawings(2393, 2394); }
