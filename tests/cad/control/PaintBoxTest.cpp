// Every shape class paints only within its paint box, and its pixels do not depend
// on what was painted before it: a partial repaint (a strip scrolled into view, the
// box of a moved shape) then shows exactly what a whole repaint shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CadHost.h"
#include "RandomShapes.h"
#include "LinkFixtures.h"
#include "RenderHelper.h"
#include "io/Classes.h"
#include "links/LinkLine.h"
#include "links/LinkPoint.h"
#include "shapes/ElliArc.h"
#include "shapes/PolyLine.h"
#include "shapes/Rectangle.h"
#include "shapes/RuleLine.h"
#include "shapes/TextShape.h"

namespace {

using fixtures::TSeeded;

constexpr int kW = 400, kH = 300;
const TRect kView = Rect(0, 0, kW, kH);

int Differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height() + 1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// The box of the pixels where Picture differs from Background; false for none.
bool InkBox(const QImage& Picture, const QImage& Background, TRect& Box) {
  bool any = false;
  for (int y = 0; y < Picture.height(); ++y)
    for (int x = 0; x < Picture.width(); ++x) {
      if (Picture.pixel(x, y) == Background.pixel(x, y)) continue;
      if (!any) Box = Rect(x, y, x + 1, y + 1);
      Box = Rect(std::min(Box.Left, x), std::min(Box.Top, y), std::max(Box.Right, x + 1), std::max(Box.Bottom, y + 1));
      any = true;
    }
  return any;
}

// Strips 1 to Width pixels across that end at each side of the box, inside the view.
std::vector<TRect> StripsAtSides(const TRect& Box, int Width) {
  std::vector<TRect> strips = {Rect(Box.Left, 0, Box.Left + Width, kH), Rect(Box.Right - Width, 0, Box.Right, kH),
                               Rect(0, Box.Top, kW, Box.Top + Width), Rect(0, Box.Bottom - Width, kW, Box.Bottom)};
  for (TRect& s : strips)
    s = Rect(std::max(0, s.Left), std::max(0, s.Top), std::min(kW, s.Right), std::min(kH, s.Bottom));
  return strips;
}

// Renders each strip and compares it with that part of Whole; the first strip that
// differs is described in Failure.
bool StripsMatch(TMyCAD& cad, const QImage& Whole, const std::vector<TRect>& Strips, std::string& Failure) {
  for (const TRect& s : Strips) {
    if (s.Right <= s.Left || s.Bottom <= s.Top) continue;
    const int wrong = Differing(RenderArea(cad, s), Crop(Whole, s));
    if (wrong == 0) continue;
    std::ostringstream out;
    out << wrong << " px wrong in strip (" << s.Left << "," << s.Top << ")-(" << s.Right << "," << s.Bottom << ")";
    Failure = out.str();
    return false;
  }
  return true;
}

// The checks of a drawing in the 400 x 300 view, its top-level shapes given: the
// first render equals the next and the control's own paint; each shape rendered
// alone shows its outermost ink in strips at those sides (its box holds the ink);
// strips anywhere and at every shape's sides equal the whole render. Empty when
// all hold, else what failed.
std::string CheckDrawing(TMyCAD& cad, const std::vector<TMyShape*>& Tops, TSeeded& Random) {
  const QImage first = RenderArea(cad, kView);
  const QImage whole = RenderArea(cad, kView);
  if (const int wrong = Differing(first, whole)) return "the first render differs from the next by " + std::to_string(wrong) + " px";
  cad.ClearSelection();
  // Beyond the page (at zooms below one) the control shows its own background.
  const TRect page = Rect(0, 0, std::min(kW, int(kW * cad.Zoom()) - 1), std::min(kH, int(kH * cad.Zoom()) - 1));
  if (const int wrong = Differing(Crop(RenderControl(cad), page), Crop(whole, page)))
    return "the control's own paint differs from an area render by " + std::to_string(wrong) + " px";
  for (TMyShape* t : Tops) t->SetVisible(false);
  const QImage empty = RenderArea(cad, kView);
  std::vector<TRect> strips;
  std::string failure;
  for (TMyShape* t : Tops) {
    t->SetVisible(true);
    const QImage alone = RenderArea(cad, kView);
    TRect ink;
    if (InkBox(alone, empty, ink)) {
      if (!StripsMatch(cad, alone, StripsAtSides(ink, 1), failure))
        return std::string(t->ClassName()) + " alone inks beyond its box: " + failure;
      for (const TRect& s : StripsAtSides(ink, 1 + Random.Below(3))) strips.push_back(s);
    }
    t->SetVisible(false);
  }
  for (TMyShape* t : Tops) t->SetVisible(true);
  for (int i = 0; i < 8; ++i) {
    const int w = Random.Between(1, 5);
    const int x = Random.Below(kW), y = Random.Below(kH);
    strips.push_back(Rect(x, 0, std::min(kW, x + w), kH));
    strips.push_back(Rect(0, y, kW, std::min(kH, y + w)));
  }
  if (!StripsMatch(cad, whole, strips, failure)) return "strips differ from the whole render: " + failure;
  return {};
}

std::string Describe(const TMyCAD& cad, const std::vector<TMyShape*>& Tops) {
  std::ostringstream out;
  out << "zoom " << cad.Zoom() << ", shapes";
  for (const TMyShape* t : Tops) out << " " << t->ClassName();
  return out.str();
}

const double kZooms[] = {0.25, 0.5, 1, 1.2, 2, 4};

}  // namespace

// Drawings of three random shapes each, every class in turn, at every zoom, with
// random pens, captions, fonts, arrows and options. CAD_PAINT_BOX_CASES sets how
// many drawings are tried (for long runs by hand).
TEST(PaintBoxes, EveryClassPaintsWithinItsBoxAtEveryZoom) {
  const int drawings = fixtures::CaseCount("CAD_PAINT_BOX_CASES", 700);
  int failures = 0;
  for (int seed = 0; seed < drawings && failures < 5; ++seed) {
    TCadHost host;
    TMyCAD& cad = host.CAD();
    cad.GridOperation()->SetGridType(gNone);
    cad.SetZoom(kZooms[seed % std::size(kZooms)]);
    TSeeded random{uint32_t(seed)};
    std::vector<TMyShape*> tops;
    for (int k = 0; k < 3; ++k) {
      const float x = float(random.Between(90, 310)), y = float(random.Between(70, 230));
      if (TMyShape* s = fixtures::AddRandomShape(host, random, seed * 3 + k, x, y, float(random.Between(8, 80))))
        tops.push_back(s);
    }
    const std::string failure = CheckDrawing(cad, tops, random);
    if (!failure.empty()) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << " (" << Describe(cad, tops) << "): " << failure;
    }
  }
}

namespace {

struct TFaultCase {
  const char* Name;
  double Zoom;
  std::function<void(TCadHost&)> Build;
};

TMyShape* ByCode(TCadHost& host, TDrawTool Tool, const TArrMyPoint& Points, const std::string& Info = "") {
  TMyCAD& cad = host.CAD();
  const int number = cad.AddShapeByCode(&cad, Tool, "", Points, 0, Info);
  return cad.GetShapeByNumber(number);
}

}  // namespace

// The drawings in which shapes were found painting beyond their boxes or taking
// over what an earlier shape left on the canvas.
TEST(PaintBoxes, ShapesOnceFoundPaintingBeyondTheirBoxes) {
  const TFaultCase cases[] = {
      {"a circular arc bulging far past its points", 1,
       [](TCadHost& host) {
         host.CAD().SetArcMode(amCircle);
         ByCode(host, SpElliArc, {{190, 100}, {200, 280}, {210, 100}});
       }},
      {"a text line wider than its box", 1,
       [](TCadHost& host) {
         auto* text = static_cast<TMyText*>(ByCode(host, SpText, {{180, 140}, {220, 140}, {220, 160}, {180, 160}}));
         TStringList lines;
         lines.Add("a line far wider than its box");
         text->SetLines(&lines);
         text->SetWordWrap(false);
         text->Font()->SetSize(20);
       }},
      {"a dimension line's user text", 1,
       [](TCadHost& host) {
         auto* rule = static_cast<TMyRuleLine*>(ByCode(host, SpRuleLine, {{180, 150}, {220, 150}}));
         rule->SetShowUserInfo(true);
         rule->SetUserInfo("a long user text WWWWWWWW");
       }},
      {"the miter spike of a thick pen, zoomed out", 0.5,
       [](TCadHost& host) {
         TMyShape* polygon = ByCode(host, SpPolygon, {{150, 250}, {200, 250}, {160, 150}});
         polygon->Pen()->SetWidth(33);
         polygon->SetPenStyleJoinType(psjtMITER);
       }},
      {"a B-line swinging past its points", 2,
       [](TCadHost& host) {
         ByCode(host, SpBLine, {{150, 100}, {250, 104}, {150, 108}, {250, 112}, {150, 116}, {250, 120}});
       }},
      {"a caption with tabs", 1,
       [](TCadHost& host) { ByCode(host, SpRectangle, {{180, 140}, {220, 140}, {220, 160}, {180, 160}})->SetInfo("a\tb\tc"); }},
      {"a junction after a dashed box", 1,
       [](TCadHost& host) {
         TMyShape* box = ByCode(host, SpRectangle, {{20, 20}, {120, 20}, {120, 80}, {20, 80}});
         box->Pen()->SetStyle(psDash);
         box->Brush()->SetColor(clYellow);
         ByCode(host, SpLineLinkLine, {{300, 200}});
       }},
      {"a dashed polyline after a caption", 1,
       [](TCadHost& host) {
         ByCode(host, SpRectangle, {{20, 20}, {120, 20}, {120, 80}, {20, 80}})->SetInfo("caption");
         TMyShape* line = ByCode(host, SpPolyLine, {{200, 150}, {360, 160}, {300, 250}});
         line->Pen()->SetStyle(psDash);
         line->Pen()->SetWidth(1);
       }},
      {"a thick dashed polyline", 1,
       [](TCadHost& host) {
         TMyShape* line = ByCode(host, SpPolyLine, {{40, 60}, {360, 80}, {200, 250}});
         line->Pen()->SetStyle(psDash);
         line->Pen()->SetWidth(9);
         line->Brush()->SetColor(clRed);
       }},
  };
  for (const TFaultCase& c : cases) {
    TCadHost host;
    TMyCAD& cad = host.CAD();
    cad.GridOperation()->SetGridType(gNone);
    cad.SetZoom(c.Zoom);
    c.Build(host);
    cad.ShapesChanged();
    std::vector<TMyShape*> tops;
    for (int i = 0; i < cad.GetShapeCount(); ++i) tops.push_back(cad.GetShapeByIndex(i));
    TSeeded random(7);
    EXPECT_EQ(CheckDrawing(cad, tops, random), "") << c.Name;
  }
}

// A link line moved by code finds the link points its ends lie on, as a drag's
// release does, but the mouse is not there: no hover mark is set or left on screen.
TEST(PaintBoxes, ALinkLineMovedByCodeLeavesNoHoverMark) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.GridOperation()->SetGridType(gNone);
  cad.show();
  const auto box = [&](float l, float t) {
    TMyShape* s = host.AddShapeOf<TMyRectangle>({{l, t}, {l + 40, t}, {l + 40, t + 30}, {l, t + 30}});
    s->LinkPoints = {{l + 40, t + 15}, {l, t + 15}};
    return s;
  };
  TMyShape* left = box(40, 40);
  TMyShape* right = box(260, 180);
  TMyLinkLine* line = host.AddShapeOf<TMyLinkLine>({});
  AttachLinkEnd(line, true, left, 0);
  AttachLinkEnd(line, false, right, 1);
  cad.UpdateLinkLines(right);
  cad.ClearSelection();
  RenderControl(cad);
  for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, std::pair{12.0, 7.0}}) {
    cad.MoveShapeByCode(line, dx, dy);
    cad.Update();
    EXPECT_EQ(cad.HoverLinkPointIndex, -1) << "moved by " << dx << ", " << dy;
    EXPECT_EQ(cad.HoverLinkPointShape, nullptr);
    const QImage shown = cad.FrontImage().copy();
    EXPECT_EQ(Differing(Crop(shown, kView), Crop(RenderControl(cad), kView)), 0) << "moved by " << dx << ", " << dy;
  }
}
