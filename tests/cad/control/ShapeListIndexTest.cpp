// Picking through the index of hit boxes, and lookups by number and name through
// their tables, must give exactly what a scan of the whole list gives. Random
// drawings are edited in every way the control and its hosts change shapes, and
// after each edit both are asked many times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "control/CAD.h"
#include "CadHost.h"
#include "io/Streams.h"

namespace {

// The pick as a scan of the whole list from the top of the z-order down, through
// the control's public tests only: a junction under P first, else the topmost hit.
TMyShape* ScanPick(TMyCAD& cad, TPoint p) {
  TMyShape* found = nullptr;
  for (int i = cad.GetShapeCount() - 1; i >= 0; --i) {
    TMyShape* s = cad.GetShapeByIndex(i);
    if (!s || !s->Visible() || s->HasParent()) continue;
    const bool junction = s->ClassName() == "TMyLineLinkLine";
    if (found && !junction) continue;
    if (!cad.IsShapePickable(s) || cad.IndexOfSelected(s) >= 0 || !cad.HitTest(cad.Canvas(), s, p)) continue;
    if (junction) return s;
    found = s;
  }
  return found;
}

constexpr int kArea = 300;  // shapes and probes lie in this square of screen pixels

class TRandomDrawing {
 public:
  explicit TRandomDrawing(unsigned seed) : FRandom(seed), FCad(FHost.CAD()) {}

  TMyCAD& Cad() { return FCad; }
  int Below(int n) { return std::uniform_int_distribution<int>(0, std::max(n, 1) - 1)(FRandom); }
  float Coord() { return std::uniform_real_distribution<float>(0.0f, float(kArea))(FRandom); }

  TMyShape* AnyShape() {
    if (FCad.GetShapeCount() == 0) return nullptr;
    return FCad.GetShapeByIndex(Below(FCad.GetShapeCount()));
  }
  TMyShape* AnyTopShape() {
    TMyShape* s = AnyShape();
    return s ? FCad.GetTopGroup(s) : nullptr;
  }

  void AddShape() {
    static const struct {
      TDrawTool Tool;
      int Points;
    } kTools[] = {{SpRectangle, 4}, {SpEllipse, 4},  {SpText, 4},         {SpLine, 2},     {SpPolyLine, 3},
                  {SpPolygon, 3},   {SpLineLinkLine, 1}, {SpPolyBezier, 4}, {SpElliArc, 3}, {SpBLine, 3}};
    const auto& tool = kTools[Below(std::size(kTools))];
    const float x = Coord(), y = Coord(), w = 4 + Coord() / 6, h = 4 + Coord() / 6;
    TArrMyPoint points;
    if (tool.Points == 4) {
      points = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    } else {
      for (int i = 0; i < tool.Points; ++i) points.push_back({x + Coord() / 5, y + Coord() / 5});
    }
    FCad.AddShapeByCode(&FCad, tool.Tool, "", points, 0, "");
  }

  // One edit of the drawing, chosen at random.
  void Edit() {
    TMyShape* s = AnyTopShape();
    switch (Below(17)) {
      case 0:
      case 1:
        AddShape();
        break;
      case 2:
        if (s) FCad.MoveShapeByCode(s, Coord() / 4 - 37, Coord() / 4 - 37);
        break;
      case 3:
        if (s) FCad.RotateShapeByCode(s, float(Below(360)));
        break;
      case 4: {
        // A host writes a point directly and then asks for a repaint, as hosts do.
        TMyShape* any = AnyShape();
        if (!any || any->Points.empty()) break;
        any->Points[Below(int(any->Points.size()))] = TMyPoint{Coord(), Coord()};
        switch (Below(3)) {
          case 0:
            FCad.Invalidate();
            break;
          case 1:
            FCad.Repaint();
            break;
          default:
            FCad.ShapesChanged();
            break;
        }
        break;
      }
      case 5:
        if (s) {
          switch (Below(4)) {
            case 0:
              FCad.BringShapeToFront(s, true);
              break;
            case 1:
              FCad.SendShapeToBack(s, true);
              break;
            case 2:
              FCad.BringShapeToFrontByStep(s, true);
              break;
            default:
              FCad.SendShapeToBackByStep(s, true);
              break;
          }
        }
        break;
      case 6:
        FCad.Undo();
        break;
      case 7:
        if (s) FCad.DeleteShapeByNumber(s->Number, true);
        break;
      case 8: {
        TMyShape* other = AnyTopShape();
        if (s && other && s != other) FCad.GroupShapes(TArrMyShape{s, other}, true);
        break;
      }
      case 9:
        if (s && s->ClassName() == "TMyGroup") FCad.UngroupShape(s, true);
        break;
      case 10: {
        static const double kZooms[] = {0.5, 1.0, 1.37, 2.0};
        FCad.SetZoom(kZooms[Below(4)]);
        break;
      }
      case 11: {
        TMemoryStream stream;
        ASSERT_TRUE(FCad.SaveToStream(stream));
        ASSERT_TRUE(FCad.LoadFromStream(stream));
        break;
      }
      case 12:
        if (Below(2) == 0) {
          FCad.ClearSelection();
        } else if (s) {
          FCad.SelectShape(s);
        }
        break;
      case 13: {
        // Layers: a second layer that a shape moves to, hidden or shown, and the
        // switch between picking on the current layer or on all of them.
        if (FCad.GetLayerCount() < 2) FCad.AddLayer("Second", true);
        const int second = FCad.GetLayerIdByIndex(1);
        if (s && Below(2) == 0) {
          s->LayerId = second;
          FCad.Invalidate();
        }
        if (Below(2) == 0) {
          FCad.IsLayerVisible(second) ? FCad.HideLayer(second) : FCad.ShowLayer(second);
        }
        FCad.SetOperateAllLayer(Below(2) == 0);
        break;
      }
      case 14:
        if (s) {
          s->SetVisible(!s->Visible());
        }
        break;
      case 15: {
        // A link line between two shapes: it follows them when they move.
        TMyShape* other = AnyTopShape();
        if (!s || !other || s == other || s->Points.empty() || other->Points.empty()) break;
        // Link points written by a host, which then asks for a repaint.
        for (TMyShape* end : {s, other})
          if (end->GetLinkPointCount() == 0) end->AddLinkPoint(end->Points.back());
        FCad.Invalidate();
        FCad.AddLinkLineByCode("", s, Below(s->GetLinkPointCount()), other, Below(other->GetLinkPointCount()));
        break;
      }
      default:
        FCad.RenderClipRect(Rect(0, 0, kArea * 2, kArea * 2));
        break;
    }
  }

  // A name from a small pool, so that names repeat; or a number written directly
  // by a host, which then asks for a repaint.
  void Rename() {
    TMyShape* s = AnyShape();
    if (!s) return;
    if (Below(2) == 0) {
      s->SetName("N" + std::to_string(Below(6)));
    } else {
      s->Number = Below(FCad.NextShapeNumber + 1);
      FCad.Invalidate();
    }
  }

  // Points all over, and points just at and beside the corners of shapes' boxes,
  // where the borders of the hit boxes lie.
  std::vector<TPoint> Probes() {
    std::vector<TPoint> probes;
    for (int i = 0; i < 16; ++i) probes.push_back(TPoint{Below(kArea * 2), Below(kArea * 2)});
    for (int i = 0; i < 8; ++i) {
      TMyShape* s = AnyShape();
      if (!s || s->Points.empty()) continue;
      const TMyPoint& q = s->Points[Below(int(s->Points.size()))];
      const int reach = std::vector<int>{0, 2, 10, 12}[Below(4)];
      const double z = FCad.Zoom();
      probes.push_back(TPoint{int(std::floor(q.X * z)) - reach + Below(3) - 1, int(std::floor(q.Y * z)) + Below(3) - 1});
      probes.push_back(TPoint{int(std::ceil(q.X * z)) + reach + Below(3) - 1, int(std::ceil(q.Y * z)) - reach});
    }
    return probes;
  }

 private:
  std::mt19937 FRandom;
  TCadHost FHost;
  TMyCAD& FCad;
};

TEST(PickIndex, PicksWhatTheScanPicksThroughRandomEdits) {
  int picked = 0, asked = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    TRandomDrawing d(seed);
    for (int i = 0; i < 30; ++i) d.AddShape();
    d.Cad().ClearSelection();
    for (int step = 0; step < 40; ++step) {
      d.Edit();
      for (const TPoint& p : d.Probes()) {
        TMyShape* expected = ScanPick(d.Cad(), p);
        ASSERT_EQ(d.Cad().FindShapeToPick(d.Cad().Canvas(), p), expected)
            << "seed " << seed << " step " << step << " at " << p.X << "," << p.Y;
        ++asked;
        picked += expected != nullptr;
      }
    }
  }
  // The drawings are dense enough that a fair share of the points hit something.
  EXPECT_GT(picked, asked / 5);
}

TEST(PickIndex, BandsSelectWhatTheScanSelectsThroughRandomEdits) {
  int selected = 0;
  for (unsigned seed = 21; seed <= 30; ++seed) {
    TRandomDrawing d(seed);
    TMyCAD& cad = d.Cad();
    for (int i = 0; i < 40; ++i) d.AddShape();
    for (int step = 0; step < 30; ++step) {
      d.Edit();
      for (int band = 0; band < 4; ++band) {
        const TPoint a{d.Below(kArea * 2), d.Below(kArea * 2)}, b{d.Below(kArea * 2), d.Below(kArea * 2)};
        TArrMyShape expected;
        for (int i = 0; i < cad.GetShapeCount(); ++i) {
          TMyShape* s = cad.GetShapeByIndex(i);
          if (!cad.IsShapePickable(s) || !cad.ShapeInRect(a, b, s)) continue;
          TMyShape* top = cad.GetTopGroup(s);
          if (std::find(expected.begin(), expected.end(), top) == expected.end()) expected.push_back(top);
        }
        // The first band after an edit scans the list, the second builds the index,
        // the third uses it.
        for (int ask = 0; ask < 3; ++ask) {
          cad.ClearSelection();
          cad.SelectShapesInRect(a, b);
          ASSERT_EQ(cad.Selection, expected) << "seed " << seed << " step " << step << " ask " << ask;
        }
        selected += int(expected.size());
        cad.ClearSelection();
      }
    }
  }
  EXPECT_GT(selected, 100);
}

// A host that rewrites the shape list or a group's members directly and then asks
// for a repaint is seen by the next pick.
TEST(PickIndex, DirectListAndMemberWritesFollowedByRepaintAreSeen) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  ASSERT_GE(cad.AddShapeByCode(&cad, SpRectangle, "A", {{10, 10}, {50, 10}, {50, 50}, {10, 50}}, 0, ""), 0);
  ASSERT_GE(cad.AddShapeByCode(&cad, SpRectangle, "B", {{30, 30}, {90, 30}, {90, 90}, {30, 90}}, 0, ""), 0);
  ASSERT_GE(cad.AddShapeByCode(&cad, SpRectangle, "G", {{200, 200}, {210, 200}, {210, 210}, {200, 210}}, 0, ""), 0);
  cad.ClearSelection();
  TMyShape* a = cad.GetShapeByIndex(0);
  TMyShape* b = cad.GetShapeByIndex(1);
  TMyShape* g = cad.GetShapeByIndex(2);
  // The first pick after a change scans the list; the ones after it use the index.
  auto pick = [&](TPoint p) {
    TMyShape* first = cad.FindShapeToPick(cad.Canvas(), TPoint{0, 0});
    EXPECT_EQ(first, cad.FindShapeToPick(cad.Canvas(), TPoint{0, 0}));
    return cad.FindShapeToPick(cad.Canvas(), p);
  };
  EXPECT_EQ(pick(TPoint{40, 40}), b);

  // The list's order swapped in place, positions kept consistent by the host.
  std::swap(cad.Shapes[0], cad.Shapes[1]);
  a->ListIndex = 1;
  b->ListIndex = 0;
  cad.Repaint();
  EXPECT_EQ(pick(TPoint{40, 40}), a);

  // B becomes a member of G: G is then hit where B lies, and B on its own is not.
  g->Children.push_back(static_cast<uint32_t>(b->ListIndex));
  b->ParentIndex = g->ListIndex;
  cad.Invalidate();
  EXPECT_EQ(pick(TPoint{80, 80}), g);
  EXPECT_EQ(pick(TPoint{40, 40}), g);
  EXPECT_EQ(pick(TPoint{15, 15}), a);
  EXPECT_EQ(pick(TPoint{150, 150}), nullptr);
}

}  // namespace

namespace {

TMyShape* ScanFirstByNumber(TMyCAD& cad, int number) {
  if (number < 0 || number >= cad.NextShapeNumber) return nullptr;
  for (int i = 0; i < cad.GetShapeCount(); ++i)
    if (cad.GetShapeByIndex(i)->Number == number) return cad.GetShapeByIndex(i);
  return nullptr;
}

int ScanLastIndexOfNumber(TMyCAD& cad, int number) {
  for (int i = cad.GetShapeCount() - 1; i >= 0; --i)
    if (cad.GetShapeByIndex(i)->Number == number) return cad.GetShapeByIndex(i)->ListIndex;
  return -1;
}

TMyShape* ScanFirstByName(TMyCAD& cad, const std::string& name) {
  for (int i = 0; i < cad.GetShapeCount(); ++i)
    if (cad.GetShapeByIndex(i)->Name() == name) return cad.GetShapeByIndex(i);
  return nullptr;
}

TEST(ShapeLookups, FindWhatTheScanFindsThroughRandomEditsAndRenames) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    TRandomDrawing d(seed);
    TMyCAD& cad = d.Cad();
    for (int i = 0; i < 30; ++i) d.AddShape();
    for (int step = 0; step < 60; ++step) {
      if (d.Below(3) == 0) {
        d.Rename();
      } else {
        d.Edit();
      }
      // Every number and name is asked, more often than the tables need to be built.
      std::vector<std::string> names{"", "N0", "N1", "N5", "none"};
      for (int i = 0; i < cad.GetShapeCount(); ++i) names.push_back(cad.GetShapeByIndex(i)->Name());
      for (int n = -1; n <= cad.NextShapeNumber + 1; ++n) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step << " number " << n);
        ASSERT_EQ(cad.GetShapeByNumber(n), ScanFirstByNumber(cad, n));
        ASSERT_EQ(cad.IndexOfShapeNumber(n), ScanLastIndexOfNumber(cad, n));
      }
      for (const std::string& name : names) ASSERT_EQ(cad.GetShapeByName(name), ScanFirstByName(cad, name)) << name;
    }
  }
}

}  // namespace

namespace {

// The shapes that a partial repaint of R paints, as a control that has just loaded
// the drawing finds them: its first paint tests every shape.
TMyShapeNo ScannedPaintList(TMyCAD& cad, const TRect& r) {
  TMemoryStream stream;
  EXPECT_TRUE(cad.SaveToStream(stream));
  TCadHost fresh;
  EXPECT_TRUE(fresh.CAD().LoadFromStream(stream));
  fresh.CAD().SetZoom(cad.Zoom());
  fresh.CAD().SetArrowLength(cad.ArrowLength());
  fresh.CAD().RenderClipRect(r);
  return fresh.CAD().PaintList;
}

// A partial repaint culls through the index of paint boxes; the shapes it paints
// are those that the test of every shape finds, for rectangles of every size.
TEST(PaintIndex, PaintsWhatTheScanPaintsThroughRandomEdits) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    TRandomDrawing d(seed);
    TMyCAD& cad = d.Cad();
    for (int i = 0; i < 30; ++i) d.AddShape();
    for (int step = 0; step < 30; ++step) {
      d.Edit();
      for (int k = 0; k < 6; ++k) {
        const int l = d.Below(kArea * 2), t = d.Below(kArea * 2);
        const int side = std::vector<int>{1, 8, 40, 200}[d.Below(4)];
        const TRect r = Rect(l, t, l + side, t + side);
        // After an edit the index is brought up to date (or made anew, or one made
        // at another zoom is asked) and culls; later paints use it while nothing changes.
        cad.RenderClipRect(r);
        cad.RenderClipRect(r);
        ASSERT_EQ(cad.PaintList, ScannedPaintList(cad, r)) << "seed " << seed << " step " << step;
      }
    }
  }
}

}  // namespace

namespace {

// An index made at one zoom culls the paints at others while the drawing stays as
// it was: zooming in and out, shapes with long captions and lines of captions
// (the parts of a box that do not grow with the zoom), arrows and groups paint
// what the scan of every shape paints.
TEST(PaintIndex, AnIndexMadeAtOneZoomCullsAtOthersAsTheScanDoes) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    TRandomDrawing d(seed);
    TMyCAD& cad = d.Cad();
    for (int i = 0; i < 40; ++i) d.AddShape();
    for (int i = 0; i < cad.GetShapeCount(); i += 3) {
      TMyShape* s = cad.GetShapeByIndex(i);
      if (i % 2) {
        s->SetInfo(std::string(size_t(5 + i), 'W'));
      } else {
        for (int line = 0; line < 1 + i % 4; ++line) s->MultiInfo()->Add("line");
      }
      s->InfoPos = TMyPoint{s->Points[0].X + 30, s->Points[0].Y - 20};
    }
    cad.GroupShapes(TArrMyShape{cad.GetShapeByIndex(1), cad.GetShapeByIndex(2)}, true);
    cad.SetArrowLength(25);
    cad.ShapesChanged();
    const double made = std::vector<double>{0.5, 1.0, 3.0}[seed % 3];
    cad.SetZoom(made);
    cad.RenderClipRect(Rect(0, 0, 50, 50));  // makes the index at this zoom
    static const double kZooms[] = {0.1, 0.37, 0.8, 1.25, 2.0, 6.5};
    for (int k = 0; k < 36; ++k) {
      cad.SetZoom(kZooms[k % std::size(kZooms)]);
      const int l = d.Below(kArea * 3) - kArea / 2, t = d.Below(kArea * 3) - kArea / 2;
      const int side = std::vector<int>{1, 8, 40, 200}[d.Below(4)];
      const TRect r = Rect(l, t, l + side, t + side);
      cad.RenderClipRect(r);
      ASSERT_EQ(cad.PaintList, ScannedPaintList(cad, r)) << "seed " << seed << " zoom " << cad.Zoom();
    }
  }
}

// A move made by the control changes the moved trees, the link lines they carry and
// the groups above those; the indexes then look again at just these. The link line's
// new route (and so its group) is found by picking and painting as a scan finds it.
TEST(PaintIndex, AMoveByCodeBringsAlongTheLinkLinesItCarriesAndTheirGroups) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  const TArrMyPoint a = {{20, 20}, {60, 20}, {60, 50}, {20, 50}}, b = {{200, 120}, {240, 120}, {240, 150}, {200, 150}};
  cad.AddShapeByCode(&cad, SpRectangle, "", a, 0, "");
  cad.AddShapeByCode(&cad, SpRectangle, "", b, 0, "");
  cad.AddShapeByCode(&cad, SpEllipse, "", {{300, 20}, {340, 20}, {340, 50}, {300, 50}}, 0, "");
  TMyShape* left = cad.GetShapeByIndex(0);
  TMyShape* right = cad.GetShapeByIndex(1);
  left->AddLinkPoint({60, 35});
  right->AddLinkPoint({200, 135});
  ASSERT_GE(cad.AddLinkLineByCode("", left, 0, right, 0), 0);
  TMyShape* line = cad.GetShapeByIndex(cad.GetShapeCount() - 1);
  // The link line is a member of a group that does not move: the group's box holds its route.
  cad.GroupShapes(TArrMyShape{line, cad.GetShapeByIndex(2)}, true);
  cad.ClearSelection();
  const TRect all = Rect(0, 0, 600, 600);
  for (int i = 0; i < 2; ++i) {  // the second paint and pick build the indexes
    cad.RenderClipRect(all);
    cad.FindShapeToPick(cad.Canvas(), TPoint{1, 1});
  }
  ASSERT_NE(cad.GetTopGroup(line), line);
  for (const double dx : {150.0, -260.0, 40.0}) {
    cad.MoveShapeByCode(right, dx, 90);
    // Every point of the link line's new route, and the moved shapes' corners.
    std::vector<TPoint> probes;
    for (int i = 0; i < line->GetPointCount(); ++i) {
      TMyPoint p;
      line->GetScreenPoint(i, p);
      probes.push_back(TPoint{int(std::lround(p.X)), int(std::lround(p.Y))});
    }
    for (const TMyPoint& p : right->Points) probes.push_back(TPoint{int(p.X) + 1, int(p.Y) + 1});
    for (const TPoint& p : probes) {
      ASSERT_EQ(cad.FindShapeToPick(cad.Canvas(), p), ScanPick(cad, p)) << "at " << p.X << "," << p.Y;
      const TRect r = Rect(p.X - 2, p.Y - 2, p.X + 2, p.Y + 2);
      cad.RenderClipRect(r);
      ASSERT_EQ(cad.PaintList, ScannedPaintList(cad, r)) << "at " << p.X << "," << p.Y;
    }
  }
}

}  // namespace

namespace {

// A host writes a field that a shape's paint box is made of, directly, and then asks
// for a repaint (Invalidate, Repaint or Refresh): the next paint of a small part of
// a large drawing finds the shape where it now paints, one written into the part
// from far outside it included. Among many shapes few change, so the index compares
// every box with the one it keeps and moves just the changed; when most change it
// is made anew.
TEST(PaintIndex, HostWritesOfWhatAPaintBoxIsMadeOfAreSeenByTheNextPaint) {
  struct TWrite {
    const char* What;
    std::function<void(TMyShape& far, TMyShape& near)> Prepare;  // before the first paints
    std::function<void(TMyCAD& cad, TMyShape& far, TMyShape& near)> Apply;
  };
  const std::string wide(60, 'W');
  // A one-letter caption above the part's right: it reaches the part with a large font.
  const auto captioned = [](TMyShape& far, TMyShape&) {
    far.SetInfo("W");
    far.InfoPos = TMyPoint{420, 60};
  };
  const TWrite writes[] = {
      {"points", nullptr,
       [](TMyCAD&, TMyShape& far, TMyShape&) {
         for (TMyPoint& p : far.Points) p = TMyPoint{p.X - 390, p.Y - 390};
       }},
      {"link points", nullptr, [](TMyCAD&, TMyShape& far, TMyShape&) { far.LinkPoints = {{50, 50}}; }},
      {"caption position", [](TMyShape& far, TMyShape&) { far.SetInfo("caption"); },
       [](TMyCAD&, TMyShape& far, TMyShape&) { far.InfoPos = TMyPoint{40, 40}; }},
      {"pen width", nullptr, [](TMyCAD&, TMyShape& far, TMyShape&) { far.Pen()->SetWidth(500); }},
      {"font size",
       [](TMyShape& far, TMyShape&) {
         far.SetInfo("W");
         far.InfoPos = TMyPoint{420, 60};
       },
       [](TMyCAD&, TMyShape& far, TMyShape&) { far.Font()->SetSize(500); }},
      // The box keeps its own copies of the pen's width and the font's size: every
      // way of changing them reaches it.
      {"pen given", nullptr,
       [](TMyCAD&, TMyShape& far, TMyShape&) {
         TPen pen;
         pen.SetWidth(500);
         far.SetPen(&pen);
       }},
      {"font height", captioned, [](TMyCAD&, TMyShape& far, TMyShape&) { far.Font()->SetHeight(-700); }},
      {"font resolution", captioned, [](TMyCAD&, TMyShape& far, TMyShape&) { far.Font()->SetPixelsPerInch(1); }},
      {"font given", captioned,
       [](TMyCAD&, TMyShape& far, TMyShape&) {
         TFont font;
         font.SetSize(500);
         far.SetFont(&font);
       }},
      {"logical font", captioned,
       [](TMyCAD&, TMyShape& far, TMyShape&) {
         TLogFont lf = far.Font()->GetLogFont();
         lf.Height = -700;
         far.Font()->SetLogFont(lf);
       }},
      {"caption", [](TMyShape& far, TMyShape&) { far.InfoPos = TMyPoint{420, 60}; },
       [&](TMyCAD&, TMyShape& far, TMyShape&) { far.SetInfo(wide); }},
      {"caption lines", [](TMyShape& far, TMyShape&) { far.InfoPos = TMyPoint{420, 60}; },
       [&](TMyCAD&, TMyShape& far, TMyShape&) {
         for (int i = 0; i < 3; ++i) far.MultiInfo()->Add(wide);
       }},
      {"caption shown",
       [&](TMyShape& far, TMyShape&) {
         far.SetInfo(wide);
         far.InfoPos = TMyPoint{420, 60};
         far.SetCaptionShow(false);
       },
       [](TMyCAD&, TMyShape& far, TMyShape&) { far.SetCaptionShow(true); }},
      {"members",
       nullptr,
       [](TMyCAD&, TMyShape& far, TMyShape& near) { TCadHost::MakeGroup(&far, {&near}); }},
      {"every shape",
       nullptr,
       [](TMyCAD& cad, TMyShape&, TMyShape&) {
         for (int i = 0; i < cad.GetShapeCount(); ++i) cad.GetShapeByIndex(i)->ShiftPoints(-7, -3);
       }},
  };
  const TRect part = Rect(0, 0, 100, 100);
  int asked = 0;
  for (const TWrite& write : writes) {
    SCOPED_TRACE(write.What);
    TCadHost host;
    TMyCAD& cad = host.CAD();
    cad.SetZoom(1);
    // A grid of small rectangles far larger than the part, one of them in it.
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        const float l = 20.0f + 50 * x, t = 20.0f + 50 * y;
        ASSERT_GE(cad.AddShapeByCode(&cad, SpRectangle, "", {{l, t}, {l + 20, t}, {l + 20, t + 12}, {l, t + 12}}, 0, ""),
                  0);
      }
    cad.ClearSelection();
    TMyShape& near = *cad.GetShapeByIndex(0);
    TMyShape& far = *cad.GetShapeByIndex(8 * 24 + 8);  // at 420, 420
    if (write.Prepare) write.Prepare(far, near);
    cad.ShapesChanged();
    for (int i = 0; i < 2; ++i) cad.RenderClipRect(part);  // the second paint culls through the index
    ASSERT_EQ(std::count(cad.PaintList.begin(), cad.PaintList.end(), uint32_t(far.ListIndex)), 0);
    for (int repaint = 0; repaint < 3; ++repaint) {
      write.Apply(cad, far, near);
      switch (repaint) {
        case 0:
          cad.Invalidate();
          break;
        case 1:
          cad.Repaint();
          break;
        default:
          cad.Refresh();
          break;
      }
      cad.RenderClipRect(part);
      ASSERT_EQ(cad.PaintList, ScannedPaintList(cad, part)) << "repaint " << repaint;
      if (std::string(write.What) != "every shape") {
        EXPECT_EQ(std::count(cad.PaintList.begin(), cad.PaintList.end(), uint32_t(far.ListIndex)), 1);
      }
      ++asked;
      if (std::string(write.What) != "every shape") break;  // the others are written once
    }
  }
  EXPECT_EQ(asked, int(std::size(writes)) + 2);
}

// Shapes added by code and a host's repaint right after: the index grows by them
// without a record of what was added, and paints them where they lie.
TEST(PaintIndex, ShapesAddedBeforeAHostsRepaintJoinTheIndex) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  for (int i = 0; i < 200; ++i) {
    const float l = 250.0f + 3 * i;
    cad.AddShapeByCode(&cad, SpEllipse, "", {{l, l}, {l + 9, l}, {l + 9, l + 9}, {l, l + 9}}, 0, "");
  }
  const TRect part = Rect(0, 0, 120, 120);
  for (int i = 0; i < 2; ++i) cad.RenderClipRect(part);
  EXPECT_TRUE(cad.PaintList.empty());
  for (int k = 0; k < 3; ++k) {
    const float l = 10.0f + 30 * k;
    cad.AddShapeByCode(&cad, SpRectangle, "", {{l, l}, {l + 9, l}, {l + 9, l + 9}, {l, l + 9}}, 0, "");
    cad.ShapesChanged();
  }
  cad.Invalidate();
  cad.RenderClipRect(part);
  EXPECT_EQ(cad.PaintList, (TMyShapeNo{200, 201, 202}));
  EXPECT_EQ(cad.PaintList, ScannedPaintList(cad, part));
}

}  // namespace
