/*
 * Checks TMyShape's behaviour against the TMyCAD control that TCadHost supplies. Shapes are made
 * either bare on the stack, with no points, or through host.AddShape from a point list, and
 * MakeGroup links them into groups. Each test then drives setters, property-system writes,
 * geometry methods or copies, and asserts the resulting points, flags and styles. Group membership
 * must be set up before the setter whose change should reach the members. Each test makes its own
 * host, so the only state shared across tests is the gradient-pattern registry and GPatternCalls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "CadHost.h"
#include "io/Streams.h"
#include "types/TypInfo.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Every control setting is made before the shape is constructed, because the assertions expect the
// shape to take these values when it is built.
TEST(Shape, TakesItsDefaultsFromTheControl) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.Pen()->SetColor(clRed);
  cad.Brush()->SetColor(clYellow);
  cad.Font()->SetSize(14);
  cad.SetHotShow(false);
  cad.SetResizeEnable(false);
  cad.SetRotateEnable(false);
  cad.SetPenStyleJoinType(psjtMITER);
  cad.SetPenStyleEndCapType(psectFLAT);
  TMyShape s(&cad);
  EXPECT_EQ(s.CAD(), &cad);
  EXPECT_EQ(s.Pen()->Color(), clRed);
  // The colours match, but the pointers differ: the shape holds a pen object of its own rather
  // than the control's.
  EXPECT_NE(s.Pen(), cad.Pen());
  EXPECT_EQ(s.Brush()->Color(), clYellow);
  EXPECT_EQ(s.Font()->Size(), 14);
  EXPECT_FALSE(s.HotShow());
  EXPECT_FALSE(s.ResizeEnable());
  EXPECT_FALSE(s.RotateEnable());
  EXPECT_EQ(s.PenStyleJoinType(), psjtMITER);
  EXPECT_EQ(s.PenStyleEndCapType(), psectFLAT);
  // Values of its own.
  EXPECT_EQ(s.Angle(), 0);
  EXPECT_EQ(s.ColorBegin(), clWhite);
  EXPECT_EQ(s.ColorEnd(), clBlack);
  EXPECT_EQ(s.GradientStyle(), gsNone);
  EXPECT_EQ(s.GradientBitmap, nullptr);  // made only for a pattern
  EXPECT_EQ(s.MultiInfoList(), nullptr);  // made only when asked for
  EXPECT_EQ(s.MultiInfoCount(), 0);
  EXPECT_TRUE(s.CaptionShow());
  EXPECT_TRUE(s.Visible());
  EXPECT_FALSE(s.Locked());
  EXPECT_EQ(s.LogHeight(), 10);
  EXPECT_EQ(s.LogWidth(), 10);
  EXPECT_EQ(s.MultiInfoAlignment(), taLeftJustify);
  // -1 in both indices is what a shape outside any group and without a handle starts with.
  EXPECT_EQ(s.ParentIndex, -1);
  EXPECT_EQ(s.HandleIndex, -1);
  EXPECT_EQ(s.Number, 0);
  EXPECT_TRUE(s.Name().empty());
  EXPECT_EQ(s.UserData()->GetCount(), 0);
}

// The first SetName finds the caption empty and fills it with the name. The second finds "Shape7"
// already there and leaves it alone.
TEST(Shape, RenameFillsAnEmptyCaptionOnly) {
  TCadHost host;
  TMyShape s(&host.CAD());
  s.SetName("Shape7");
  EXPECT_EQ(s.Caption(), "Shape7");
  s.SetName("Other");
  EXPECT_EQ(s.Caption(), "Shape7");
}

TEST(Shape, PublishedPropertiesInDeclarationOrder) {
  // The lists are compared as whole vectors, so adding, removing or reordering a published
  // property makes this test fail.
  const std::vector<std::string> expected = {
      "Name",     "Tag",          "Angle",     "Brush",         "Caption",        "CaptionShow",
      "ColorBegin", "ColorEnd",   "Font",      "GradientStyle", "HotShow",        "Info",
      "IsFlipHorz", "IsFlipVert", "Locked",    "LogHeight",     "LogUse",         "LogWidth",
      "MultiInfo", "MultiInfoAlignment", "OnClick", "Pen",       "PenStyleJoinType", "PenStyleEndCapType",
      "ResizeEnable", "RotateEnable", "UserData", "Visible"};
  std::vector<std::string> names;
  for (const TPropInfo* p : TMyShape::StaticClassInfo().GetPropList()) names.push_back(p->Name());
  EXPECT_EQ(names, expected);
  const TClassInfo& info = TMyShape::StaticClassInfo();
  // The published default here is taCenter, while a constructed shape holds taLeftJustify (see the
  // defaults test). The test pins both values.
  EXPECT_EQ(info.GetPropInfo("MultiInfoAlignment")->Default(), taCenter);
  EXPECT_EQ(info.GetPropInfo("ColorBegin")->Default(), 0xFFFFFF);
  EXPECT_TRUE(info.GetPropInfo("UserData")->ReadOnly());
  // The shape's own tag, not the component's.
  TCadHost host;
  TMyShape s(&host.CAD());
  // The write goes through the property system by name and must land in the shape's Tag().
  SetOrdProp(&s, "Tag", 42);
  EXPECT_EQ(s.Tag(), 42);
}

// Angle is an amount to turn by once the shape has points.
TEST(Shape, AngleIsAnIncrementOnAShapeWithPoints) {
  TCadHost host;
  TMyShape bare(&host.CAD());
  // With no points there is nothing to turn, so the value is stored as given: two calls of 0.5
  // leave 0.5, not 1.0.
  bare.SetAngle(0.5f);
  bare.SetAngle(0.5f);
  EXPECT_FLOAT_EQ(bare.Angle(), 0.5f);

  // With points, each call adds to the angle: 0.5 from the setter plus 0.5 from the property write
  // gives 1.0.
  TMyShape* s = host.AddShape({{0, 0}, {20, 0}});
  s->SetAngle(0.5f);
  SetFloatProp(s, "Angle", 0.5);  // an inspector edit runs the same setter
  EXPECT_FLOAT_EQ(s->Angle(), 1.0f);
  // Turned about its own centre (10, 0).
  EXPECT_NEAR(s->Points[0].X, 10 - 10 * std::cos(1.0), 1e-4);
  EXPECT_NEAR(s->Points[0].Y, -10 * std::sin(1.0), 1e-4);
}

TEST(Shape, AngleOfAMemberTurnsAboutTheOutermostGroup) {
  TCadHost host;
  TMyShape* a = host.AddShape({{0, 0}, {10, 0}});
  TMyShape* g = host.AddShape({{0, 0}, {40, 0}});
  TMyShape* top = host.AddShape({{0, 0}, {100, 0}});
  // Membership is built from the inside out: a goes into g, then g into top.
  TCadHost::MakeGroup(g, {a});
  TCadHost::MakeGroup(top, {g});
  // The pivot is top's centre (50, 0), not a's or g's. Under a half turn, (0, 0) maps to (100, 0)
  // and (10, 0) maps to (90, 0).
  a->SetAngle(float(kPi));
  // Centre of the top group is (50, 0): the member lands mirrored about it.
  EXPECT_NEAR(a->Points[0].X, 100, 1e-4);
  EXPECT_NEAR(a->Points[1].X, 90, 1e-4);
  EXPECT_NEAR(g->Points[1].X, 40, 1e-6);  // the group itself stays
}

TEST(Shape, RotateNormalisesTheAngle) {
  TCadHost host;
  TMyShape empty(&host.CAD());
  empty.Rotate({0, 0}, 1.0);
  EXPECT_EQ(empty.Angle(), 0);  // no points: nothing turns
  // Bring the angle to 7.0 without turning anything, then rotate by pi/2.
  TMyShape* t = host.AddShape({{0, 0}, {10, 0}});
  TMyShape bare(&host.CAD());
  bare.SetAngle(7.0f);
  t->CopyFrom(bare);  // copies the angle; the points come from bare (none)
  t->Points = {{0, 0}, {10, 0}};
  t->Rotate({0, 0}, kPi / 2);
  // The expected value is built in float, as the shape stores it: 7.0 + 1.5708 = 8.5708, and
  // NormalizeAngle takes off 2π to give about 2.2876.
  float expected = float(7.0f + float(kPi / 2));
  NormalizeAngle(expected);
  EXPECT_FLOAT_EQ(t->Angle(), expected);
  EXPECT_NEAR(t->Angle(), 7.0 + kPi / 2 - 2 * kPi, 1e-5);
  // About the origin, (10, 0) turned by π/2 goes to (0, 10).
  EXPECT_NEAR(t->Points[1].X, 0, 1e-5);
  EXPECT_NEAR(t->Points[1].Y, 10, 1e-5);  // clockwise on the screen
}

TEST(Shape, MovesInScreenUnits) {
  TCadHost host;
  // At zoom 2, every screen distance passed to MoveBy or MoveFromTo is halved before it is applied
  // to the logical points.
  host.CAD().SetZoom(2);
  TMyShape* s = host.AddShape({{0, 0}, {10, 10}});
  s->LinkPoints = {{5, 5}};
  s->InfoPos = {5, 20};
  // A zero move leaves Centre at the middle of the two points, (5, 5), and gives a baseline for
  // the next move.
  s->MoveBy(0, 0);
  EXPECT_EQ(s->Centre, (TMyPoint{5, 5}));
  // 10 screen units become 5 logical units. Points, link points, Centre and InfoPos all move by
  // (5, 0).
  s->MoveBy(10, 0);
  EXPECT_EQ(s->Points[1], (TMyPoint{15, 10}));
  EXPECT_EQ(s->LinkPoints[0], (TMyPoint{10, 5}));
  EXPECT_EQ(s->Centre, (TMyPoint{10, 5}));
  EXPECT_EQ(s->InfoPos, (TMyPoint{10, 20}));
  s->MoveFromTo(Point(5, 5), Point(8, 1));  // (3, -4) screen = (1.5, -2) logical
  // Points[0] was (5, 0) after the first move. Adding (1.5, -2) gives (6.5, -2).
  EXPECT_EQ(s->Points[0], (TMyPoint{6.5f, -2}));
}

TEST(Shape, PointAccessors) {
  TCadHost host;
  host.CAD().SetZoom(2);
  TMyShape s(&host.CAD());
  // At zoom 2, the screen-point adders divide by 2: (10, 20) is stored as (5, 10), (4, 6) as (2,
  // 3), and the link point (8, 8) as (4, 4).
  s.AddMyPoint({10, 20});
  s.AddPoint(Point(4, 6));
  s.AddLinkPoint({8, 8});
  EXPECT_EQ(s.Points, (TArrMyPoint{{5, 10}, {2, 3}}));
  EXPECT_EQ(s.LinkPoints, (TArrMyPoint{{4, 4}}));
  TMyPoint p{9, 9};
  // Index 1 is past the single link point. The getter overwrites p with (0, 0) instead of leaving
  // (9, 9), and a negative index in GetPoint does the same.
  s.GetLinkPoint(1, p);
  EXPECT_EQ(p, (TMyPoint{0, 0}));
  s.GetPoint(-1, p);
  EXPECT_EQ(p, (TMyPoint{0, 0}));
  // The screen getters multiply by the zoom: (5, 10) is read back as (10, 20).
  s.GetScreenPoint(0, p);
  EXPECT_EQ(p, (TMyPoint{10, 20}));
  s.GetScreenLinkPoint(0, p);
  EXPECT_EQ(p, (TMyPoint{8, 8}));
  // (6, 6) on screen is stored as (3, 3). OffsetPoint is also in screen units, so (2, -2) adds (1,
  // -1) and gives (4, 2).
  s.SetScreenPoint(1, {6, 6});
  s.OffsetPoint(1, 2, -2);
  EXPECT_EQ(s.Points[1], (TMyPoint{4, 2}));
  s.SetPoint(5, {1, 1});  // out of range: ignored
  EXPECT_EQ(s.GetPointCount(), 2);
  // ShiftPoints works in logical units with no zoom division. (5, 10) becomes (6, 11), (4, 2)
  // becomes (5, 3), and the link point (4, 4) becomes (5, 5).
  s.ShiftPoints(1, 1);
  EXPECT_EQ(s.Points[0], (TMyPoint{6, 11}));
  EXPECT_EQ(s.LinkPoints[0], (TMyPoint{5, 5}));
  EXPECT_EQ(s.Centre, (TMyPoint{0, 0}));  // the centre stays
  // Box of (6, 11) and (5, 3).
  s.GetLeftTop(p);
  EXPECT_EQ(p, (TMyPoint{5, 3}));
  s.GetRightBottom(p);
  EXPECT_EQ(p, (TMyPoint{6, 11}));
  // Bounds index 4 is the middle of the box (5, 3)–(6, 11), that is (5.5, 7). An unknown index
  // such as 9 leaves p untouched.
  s.GetBoundsPoint(4, p);
  EXPECT_EQ(p, (TMyPoint{5.5f, 7}));
  p = {-1, -1};
  s.GetBoundsPoint(9, p);
  EXPECT_EQ(p, (TMyPoint{-1, -1}));
  EXPECT_FLOAT_EQ(s.GetWidth(), 1);
  EXPECT_FLOAT_EQ(s.GetHeight(), 8);
}

TEST(Shape, LinkLineList) {
  TCadHost host;
  TMyShape s(&host.CAD());
  // AddLinkLine ignores a number that is already in the list, so the second 3 is dropped.
  s.AddLinkLine(3);
  s.AddLinkLine(5);
  s.AddLinkLine(3);
  EXPECT_EQ(s.LinkLines, (TMyShapeNo{3, 5}));
  s.LinkLines = {3, 5, 3, 7};
  // Only the last occurrence goes: removing the first 3 would leave {5, 3, 7} instead. A number
  // not in the list changes nothing.
  s.RemoveLinkLine(3);  // the last one goes
  EXPECT_EQ(s.LinkLines, (TMyShapeNo{3, 5, 7}));
  s.RemoveLinkLine(9);
  EXPECT_EQ(s.LinkLines, (TMyShapeNo{3, 5, 7}));
  EXPECT_TRUE(s.HasLinkLines());
}

// ---- flips ----

TEST(Shape, FlipSetterFlipsOnlyOnAChange) {
  TCadHost host;
  TMyShape* s = host.AddShape({{0, 0}, {10, 4}});
  s->Points.push_back({2, 8});
  // Setting the flag to the value it already holds neither mirrors the points nor changes the
  // flag.
  s->SetIsFlipHorz(false);
  EXPECT_FALSE(s->IsFlipHorz());
  EXPECT_EQ(s->Points[2], (TMyPoint{2, 8}));
  s->SetIsFlipHorz(true);
  EXPECT_TRUE(s->IsFlipHorz());
  // The mirror axis is the Centre that AddShape computed from the two given points, (5, 2). The
  // pushed third point does not move it, so x = 2 maps to 2·5 − 2 = 8.
  EXPECT_EQ(s->Points[2], (TMyPoint{8, 8}));  // mirrored about x = 5
  // A second true causes no second mirror.
  s->SetIsFlipHorz(true);
  EXPECT_EQ(s->Points[2], (TMyPoint{8, 8}));
  SetOrdProp(s, "IsFlipVert", 1);
  EXPECT_TRUE(s->IsFlipVert());
  // Mirroring about y = 2 maps y = 8 to 2·2 − 8 = −4.
  EXPECT_EQ(s->Points[2], (TMyPoint{8, -4}));  // about y = 2
}

TEST(Shape, FlipAngles) {
  TCadHost host;
  TMyShape* s = host.AddShape({{0, 0}, {10, 4}});
  // With an angle of 0, a horizontal flip leaves it at 0.
  s->FlipHorizontal();
  EXPECT_EQ(s->Angle(), 0);
  TMyShape bare(&host.CAD());
  bare.SetAngle(0.5f);
  TMyShape* t = host.AddShape({{0, 0}, {10, 4}});
  t->CopyFrom(bare);
  t->Points = {{0, 0}, {10, 4}};
  t->FlipHorizontal();
  EXPECT_FLOAT_EQ(t->Angle(), float(kPi - 0.5));
  t->FlipVertical();
  EXPECT_FLOAT_EQ(t->Angle(), -float(kPi - 0.5));
}

TEST(Shape, MembersFlipAboutTheOutermostGroupCentre) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape* a = host.AddShape({{0, 0}, {10, 10}});
  TMyShape* b = host.AddShape({{30, 0}, {40, 10}});
  TMyShape* locked = host.AddShape({{50, 0}, {60, 10}});
  TMyShape* g = host.AddShape({{0, 0}, {60, 10}});
  // The group's box is (0, 0)–(60, 10), so its centre x is 30. A member's x is mirrored to 60 − x.
  TCadHost::MakeGroup(g, {a, b, locked});
  locked->SetLocked(true);
  // Locking a member does not lock the group that holds it.
  EXPECT_FALSE(g->Locked());
  g->SetIsFlipHorz(true);  // group centre x = 30
  // a's corner (0, 0) goes to (60, 0), b's (40, 10) goes to (20, 10), and a's centre (5, 5) goes
  // to (55, 5). The locked member keeps both its points and its unset flag.
  EXPECT_EQ(a->Points[0], (TMyPoint{60, 0}));
  EXPECT_EQ(b->Points[1], (TMyPoint{20, 10}));
  EXPECT_EQ(locked->Points[0], (TMyPoint{50, 0}));  // locked members stay
  EXPECT_TRUE(a->IsFlipHorz());
  EXPECT_TRUE(g->IsFlipHorz());
  EXPECT_FALSE(locked->IsFlipHorz());
  EXPECT_EQ(a->Centre, (TMyPoint{55, 5}));
  (void)cad;
}

TEST(Shape, LockReachesTheMembers) {
  TCadHost host;
  TMyShape* a = host.AddShape({{0, 0}, {1, 1}});
  TMyShape* inner = host.AddShape({{0, 0}, {1, 1}});
  TMyShape* outer = host.AddShape({{0, 0}, {1, 1}});
  TCadHost::MakeGroup(inner, {a});
  TCadHost::MakeGroup(outer, {inner});
  outer->SetLocked(true);
  EXPECT_TRUE(a->Locked());
  EXPECT_TRUE(inner->Locked());
  SetOrdProp(outer, "Locked", 0);
  EXPECT_FALSE(a->Locked());
}

// ---- group propagation ----

struct TGroupOfThree {
  TMyShape* Leaf;
  TMyShape* Inner;
  TMyShape* Outer;
};

// Builds a leaf inside an inner group inside an outer group, each a (0, 0)–(1, 1) box, for the
// propagation tests.
TGroupOfThree MakeNested(TCadHost& host) {
  TGroupOfThree g;
  g.Leaf = host.AddShape({{0, 0}, {1, 1}});
  g.Inner = host.AddShape({{0, 0}, {1, 1}});
  g.Outer = host.AddShape({{0, 0}, {1, 1}});
  TCadHost::MakeGroup(g.Inner, {g.Leaf});
  TCadHost::MakeGroup(g.Outer, {g.Inner});
  return g;
}

TEST(Shape, StylesPassDownNestedGroups) {
  TCadHost host;
  TGroupOfThree g = MakeNested(host);
  // Each of these writes on the outer group is expected to reach the inner group and, through it,
  // the leaf.
  g.Outer->Pen()->SetColor(clRed);
  g.Outer->Brush()->SetColor(clBlue);
  g.Outer->Font()->SetSize(17);
  g.Outer->SetColorBegin(clYellow);
  g.Outer->SetGradientStyle(gsLinearV);
  for (TMyShape* s : {g.Inner, g.Leaf}) {
    EXPECT_EQ(s->Pen()->Color(), clRed);
    EXPECT_EQ(s->Brush()->Color(), clBlue);
    EXPECT_EQ(s->Font()->Size(), 17);
    EXPECT_EQ(s->ColorBegin(), clYellow);
    EXPECT_EQ(s->GradientStyle(), gsLinearV);
  }
}

TEST(Shape, NothingPassesDownWhileLoading) {
  TCadHost host;
  TGroupOfThree g = MakeNested(host);
  // With Loading set, changes on the outer group stay there. The members keep their constructed
  // values, such as the black pen and the clBlack ColorEnd.
  host.CAD().Loading = true;
  g.Outer->Pen()->SetColor(clRed);
  g.Outer->Font()->SetSize(17);
  g.Outer->SetColorEnd(clLime);
  host.CAD().Loading = false;
  EXPECT_EQ(g.Leaf->Pen()->Color(), clBlack);
  EXPECT_NE(g.Leaf->Font()->Size(), 17);
  EXPECT_EQ(g.Inner->ColorEnd(), clBlack);
}

TEST(Shape, AGroupListingItselfDoesNotRecurse) {
  TCadHost host;
  TMyShape* g = host.AddShape({{0, 0}, {1, 1}});
  TMyShape* m = host.AddShape({{0, 0}, {1, 1}});
  // Children holds positions in the order the shapes were added, g first and m second. g lists
  // itself and m, and m lists g back, so propagation must end despite the cycle or this test would
  // never finish.
  g->Children = {0, 1};
  m->Children = {0};  // a loop, as a damaged file could give
  g->Pen()->SetColor(clRed);
  EXPECT_EQ(m->Pen()->Color(), clRed);
}

TEST(Shape, BrushPatternIsCopiedNotShared) {
  TCadHost host;
  TGroupOfThree g = MakeNested(host);
  auto pattern = std::make_unique<TBitmap>(8, 8, pf24bit);
  g.Outer->Brush()->SetBitmap(pattern.get());
  ASSERT_NE(g.Leaf->Brush()->Bitmap(), nullptr);
  EXPECT_NE(g.Leaf->Brush()->Bitmap(), pattern.get());
  pattern.reset();  // the members' copies stay valid
  EXPECT_EQ(g.Leaf->Brush()->Bitmap()->Width(), 8);
  // A null pattern on the group clears the members' patterns as well.
  g.Outer->Brush()->SetBitmap(nullptr);
  EXPECT_EQ(g.Leaf->Brush()->Bitmap(), nullptr);
}

TEST(Shape, GraphicSettersCopy) {
  TCadHost host;
  TMyShape s(&host.CAD());
  {
    TPen pen;
    pen.SetWidth(4);
    TBrush brush;
    brush.SetStyle(bsCross);
    TFont font;
    font.SetSize(31);
    TStringList lines;
    lines.Add("one");
    s.SetPen(&pen);
    s.SetBrush(&brush);
    s.SetFont(&font);
    s.SetMultiInfo(&lines);
  }
  EXPECT_EQ(s.Pen()->Width(), 4);
  EXPECT_EQ(s.Brush()->Style(), bsCross);
  EXPECT_EQ(s.Font()->Size(), 31);
  EXPECT_EQ(s.MultiInfo()->Count(), 1);
}

// Gradient rebuilds are counted through a pattern routine installed for the test.
int GPatternCalls = 0;
// Fills a 2 × 1 bitmap with the ramp's first and last colours, 3 bytes per pixel in ramp order.
// Each call bumps the counter, so a test can see how many rebuilds happened.
void CountingPattern(const TGradientRamp& ramp, TBitmap& bmp) {
  ++GPatternCalls;
  bmp.SetSize(2, 1);
  uint8_t* row = bmp.ScanLine(0);
  std::copy_n(ramp[0].data(), 3, row);
  std::copy_n(ramp[255].data(), 3, row + 3);
}

TEST(Shape, GradientRebuildsOnlyOnChange) {
  TCadHost host;
  TGradientPattern before = GetGradientPattern(gsLinearH);
  RegisterGradientPattern(gsLinearH, CountingPattern);
  TMyShape* s = host.AddShape({{0, 0}, {1, 1}});
  GPatternCalls = 0;
  s->SetGradientStyle(gsLinearH);
  EXPECT_EQ(GPatternCalls, 1);
  // clWhite is already ColorBegin's default, so this call and the repeated style rebuild nothing.
  s->SetColorBegin(clWhite);  // unchanged
  s->SetGradientStyle(gsLinearH);
  EXPECT_EQ(GPatternCalls, 1);
  s->SetColorBegin(clRed);
  EXPECT_EQ(GPatternCalls, 2);
  const uint8_t* row = s->GradientBitmap->ScanLine(0);
  // The ramp stores blue first. Red therefore gives bytes 00 00 FF in the first pixel, and black
  // fills the second pixel.
  EXPECT_EQ(row[0], 0x00);  // blue of red
  EXPECT_EQ(row[2], 0xFF);  // red of red
  EXPECT_EQ(row[5], 0x00);  // ends in black
  // A flipped shape gets the pattern mirrored when the style is set.
  s->SetIsFlipHorz(true);
  row = s->GradientBitmap->ScanLine(0);
  EXPECT_EQ(row[2], 0x00);
  EXPECT_EQ(row[5], 0xFF);
  // Going back to gsNone drops the bitmap entirely.
  s->SetGradientStyle(gsNone);
  EXPECT_EQ(s->GradientBitmap, nullptr);
  RegisterGradientPattern(gsLinearH, before);
}

TEST(Shape, GradientRamp) {
  // Each ramp entry is blue, green, red. The ends follow the two colours with their bytes in that
  // order.
  const TGradientRamp r = MakeGradientRamp(RGB(0, 100, 255), RGB(255, 0, 0));
  EXPECT_EQ(r[0][0], 255);  // blue first
  EXPECT_EQ(r[0][1], 100);
  EXPECT_EQ(r[0][2], 0);
  EXPECT_EQ(r[255][0], 0);
  EXPECT_EQ(r[255][2], 255);
  // Green falls from 100 to 0. At step 128, 128 · −100 / 255 = −50.196 truncates to −50, giving
  // 50.
  EXPECT_EQ(r[128][1], 100 + (128 * -100) / 255);  // truncating towards zero
  // clWindow is a system colour, so the ramp must hold its resolved RGB value.
  const TGradientRamp sys = MakeGradientRamp(clWindow, clWindow);
  EXPECT_EQ(sys[0][0], GetBValue(ColorToRGB(clWindow)));
}

// ---- measurement and geometry ----

TEST(Shape, MeasureTextInEveryUnit) {
  // The cases fix 96 pixels to one inch, so 96 pixels read as 25.40 mm or 1.00 in. Zoom divides
  // the distance and Ratio multiplies it. For example, inch at zoom 0.5 and ratio 100 is 192
  // pixels, which is 2 inches, times 100: 200.00 in.
  const struct {
    TUnits Unit;
    double Zoom;
    double Ratio;
    const char* Text;
  } cases[] = {
      {pixel, 1, 1, "       96 pixel(s)"}, {mm, 1, 1, "    25.40 mm"}, {cm, 1, 1, "     2.54 cm"},
      {dm, 1, 1, "     0.25 dm"},         {m, 1, 1, "     0.03 m"},  {inch, 1, 1, "     1.00 in"},
      {mm, 2, 1, "    12.70 mm"},         {pixel, 2, 1, "       48 pixel(s)"},
      {mm, 1, 10, "   254.00 mm"},        {inch, 0.5, 100, "   200.00 in"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TCadHost host;
    host.CAD().SetTheUNIT(c.Unit);
    host.CAD().SetZoom(c.Zoom);
    host.CAD().SetRatio(c.Ratio);
    TMyShape s(&host.CAD());
    // The old contents of text are replaced, not appended to.
    std::string text = "old";
    s.GetMeasureText(Point(0, 0), Point(96, 0), text);
    EXPECT_EQ(text, c.Text);
  }
  TCadHost host;
  TMyShape s(&host.CAD());
  std::string text;
  // 50 / 96 · 25.4 = 13.229, which prints as 13.23 right-aligned in nine characters.
  s.GetMeasureText(Point(0, 0), Point(30, 40), text);  // a 3-4-5 diagonal of 50 pixels
  EXPECT_EQ(text, "    13.23 mm");
}

TEST(Shape, RotateAngleOfADrag) {
  const struct {
    TMyPoint From, To;
    int Step;
    double Expected;
  } cases[] = {
      {{10, 0}, {0, 10}, 0, kPi / 2},
      {{0, 10}, {10, 0}, 0, -kPi / 2},
      {{10, 0}, {0, -10}, 0, 3 * kPi / 2},
      {{10, 0}, {0, 0}, 0, 0},  // onto the centre: the end has direction 0
      {{0, 0}, {10, 10}, 0, 0},  // from the centre: no direction, no turn
      {{10, 0}, {float(10 * std::cos(50 * kPi / 180)), float(10 * std::sin(50 * kPi / 180))}, 45, kPi / 4},
      {{10, 0}, {float(10 * std::cos(70 * kPi / 180)), float(10 * std::sin(70 * kPi / 180))}, 45, kPi / 2},
      {{10, 0}, {float(10 * std::cos(22.5 * kPi / 180)), float(10 * std::sin(22.5 * kPi / 180))}, 15, kPi / 6},
  };
  for (const auto& c : cases) {
    TCadHost host;
    host.CAD().SetRotateConstraintDegree(c.Step);
    TMyShape s(&host.CAD());
    EXPECT_NEAR(s.GetRotateAngle(c.From, c.To, {0, 0}, false), c.Expected, 1e-5)
        << c.From.X << "," << c.From.Y << " -> " << c.To.X << "," << c.To.Y << " step " << c.Step;
  }
}

TEST(Shape, ScaleByInItsOwnFrame) {
  TCadHost host;
  TMyShape* s = host.AddShape({{1, 2}, {3, 4}});
  s->LinkPoints = {{2, 2}};
  s->InfoPos = {2, 5};
  // x scales by 2 about x = 0 and y is left as it is. The points, link point, InfoPos and Centre
  // (2, 3) all follow. The last argument, (99, 99), leaves no trace in these results.
  s->ScaleBy({0, 0}, s->Centre, 2, 1, {99, 99});
  EXPECT_EQ(s->Points, (TArrMyPoint{{2, 2}, {6, 4}}));
  EXPECT_EQ(s->LinkPoints[0], (TMyPoint{4, 2}));
  EXPECT_EQ(s->InfoPos, (TMyPoint{4, 5}));
  EXPECT_EQ(s->Centre, (TMyPoint{4, 3}));
}

TEST(Shape, ScaleByOfARotatedShapeKeepsItsTurn) {
  TCadHost host;
  // A 20 x 0 shape along the diagonal, turned by 45 degrees about (0, 0).
  TMyShape* s = host.AddShape({{0, 0}, {20, 0}});
  // Centre is forced to the origin so that the turn and the scale share one pivot.
  s->Centre = {0, 0};
  s->Rotate({0, 0}, kPi / 4);
  // The halving is along the shape's own turned axis: the 20-long segment at 45° becomes a 10-long
  // segment at 45°, not one squashed in screen x.
  s->ScaleBy({0, 0}, {0, 0}, 0.5, 1, {});
  EXPECT_NEAR(s->Points[1].X, 10 * std::cos(kPi / 4), 1e-4);
  EXPECT_NEAR(s->Points[1].Y, 10 * std::sin(kPi / 4), 1e-4);
}

TEST(Shape, UnrotatedSize) {
  TCadHost host;
  // A 40 × 10 rectangle turned by 0.7 radians must still report its unturned 40 × 10 size.
  TMyShape* s = host.AddShape({{0, 0}, {40, 0}, {40, 10}, {0, 10}});
  s->Rotate(s->Centre, 0.7);
  EXPECT_NEAR(s->GetUnrotatedWidth(), 40, 1e-3);
  EXPECT_NEAR(s->GetUnrotatedHeight(), 10, 1e-3);
  TMyShape* flat = host.AddShape({{5, 0}, {5, 10}});
  EXPECT_FLOAT_EQ(flat->GetUnrotatedWidth(), 0);
  // The vertical segment has width 0 and length 10, and the height it reports is half of that, 5.
  EXPECT_FLOAT_EQ(flat->GetUnrotatedHeight(), 5);  // halved for a box of no width
}

// Each case sits on one side of the (10, 20)–(110, 60) box and expects a point 25 units straight
// out from that side.
TEST(Shape, SideStubPoint) {
  const struct {
    TMyPoint P;
    TMyPoint Expected;
  } cases[] = {
      {{10, 30}, {-15, 30}},   // left edge
      {{110, 30}, {135, 30}},  // right edge
      {{50, 20}, {50, -5}},    // top edge
      {{50, 60}, {50, 85}},    // bottom edge
      {{10, 20}, {10, -5}},    // a corner: the later side (top) wins over left
  };
  TCadHost host;
  TMyShape* box = host.AddShape({{10, 20}, {110, 60}});
  for (const auto& c : cases) {
    TMyPoint r;
    box->GetSideStubPoint(box, c.P, r);
    EXPECT_EQ(r, c.Expected) << c.P.X << "," << c.P.Y;
  }
}

TEST(Shape, FinishCreationPlacesCentreAndInfo) {
  TCadHost host;
  TMyShape s(&host.CAD());
  s.Points = {{0, 0}, {20, 40}};
  // The centre is the middle of the points, (10, 20). InfoPos sits 10 below the bottom edge, at
  // (10, 50).
  s.FinishCreation(Point(0, 0), Point(0, 0));
  EXPECT_EQ(s.Centre, (TMyPoint{10, 20}));
  EXPECT_EQ(s.InfoPos, (TMyPoint{10, 50}));
  EXPECT_EQ(s.GetCursorAt(0, 0), crCross);
}

// ---- copies ----

TEST(Shape, CopyFromIncludesTheModelAndOmitsTheSettings) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape src(&cad);
  // Without points yet: the angle is stored and the flip only toggles the flag.
  src.SetIsFlipHorz(true);
  src.SetAngle(0.25f);
  src.SetName("Shape3");
  src.SetCaption("caption");
  src.SetTag(5);
  src.Number = 3;
  src.LayerId = 2;
  src.HandleIndex = 4;
  src.Points = {{0, 0}, {10, 20}};
  src.LinkPoints = {{1, 1}};
  src.ListIndex = 6;
  src.Children = {1, 2};
  src.LinkLines = {9};
  src.ParentIndex = 8;
  src.Centre = {99, 99};
  src.InfoPos = {5, 30};
  src.SetInfo("info");
  src.UserData()->Add("k", "v");
  src.MultiInfo()->Add("line");
  src.SetMultiInfoAlignment(taRightJustify);
  src.Pen()->SetColor(clRed);
  src.Brush()->SetColor(clBlue);
  src.Font()->SetSize(21);
  // Settings a clone does not take.
  src.SetCaptionShow(false);
  src.SetHotShow(false);
  src.SetVisible(false);
  src.SetLogHeight(1);
  src.SetLogUse(true);
  src.SetLogWidth(2);
  src.SetPenStyleJoinType(psjtBEVEL);
  src.SetPenStyleEndCapType(psectSQUARE);
  src.SetResizeEnable(false);
  src.SetRotateEnable(false);
  src.OnClick = [](TObject*) {};

  TMyShape copy(&cad);
  copy.CopyFrom(src);
  EXPECT_EQ(copy.Name(), "Shape3");
  EXPECT_EQ(copy.Caption(), "caption");
  EXPECT_EQ(copy.Tag(), 5);
  EXPECT_EQ(copy.Number, 3);
  EXPECT_EQ(copy.LayerId, 2);
  // HandleIndex is not taken: the copy keeps −1.
  EXPECT_EQ(copy.HandleIndex, -1);
  EXPECT_EQ(copy.Points, src.Points);
  EXPECT_EQ(copy.LinkPoints, src.LinkPoints);
  EXPECT_EQ(copy.ListIndex, 6);
  EXPECT_EQ(copy.Children, src.Children);
  EXPECT_EQ(copy.LinkLines, src.LinkLines);
  EXPECT_EQ(copy.ParentIndex, 8);
  EXPECT_FLOAT_EQ(copy.Angle(), 0.25f);
  // Centre is computed from the copied points (0, 0) and (10, 20), not taken from src's (99, 99).
  EXPECT_EQ(copy.Centre, (TMyPoint{5, 10}));  // recomputed from the points
  EXPECT_EQ(copy.InfoPos, src.InfoPos);
  EXPECT_EQ(copy.Info(), "info");
  EXPECT_EQ(copy.UserData()->Items, src.UserData()->Items);
  EXPECT_EQ(copy.MultiInfo()->Text(), src.MultiInfo()->Text());
  EXPECT_EQ(copy.MultiInfoAlignment(), taRightJustify);
  EXPECT_EQ(copy.Pen()->Color(), clRed);
  EXPECT_EQ(copy.Brush()->Color(), clBlue);
  EXPECT_EQ(copy.Font()->Size(), 21);
  EXPECT_TRUE(copy.IsFlipHorz());
  // Omitted: the clone keeps what its constructor took.
  EXPECT_TRUE(copy.CaptionShow());
  EXPECT_TRUE(copy.HotShow());
  EXPECT_TRUE(copy.Visible());
  EXPECT_EQ(copy.LogHeight(), 10);
  EXPECT_FALSE(copy.LogUse());
  EXPECT_EQ(copy.LogWidth(), 10);
  // ROUND join and cap are what the constructor took from the control, not src's BEVEL and SQUARE.
  EXPECT_EQ(copy.PenStyleJoinType(), psjtROUND);
  EXPECT_EQ(copy.PenStyleEndCapType(), psectROUND);
  EXPECT_TRUE(copy.ResizeEnable());
  EXPECT_TRUE(copy.RotateEnable());
  EXPECT_FALSE(copy.OnClick);

  // Restoring leaves the name, the list position, the tree links and MultiInfo.
  TMyShape restored(&cad);
  restored.SetName("Live");
  restored.ListIndex = 1;
  restored.Children = {4};
  restored.ParentIndex = -1;
  restored.MultiInfo()->Add("mine");
  // RestoreFrom keeps Name, ListIndex, Children, ParentIndex and the MultiInfo lines and
  // alignment, but takes Number and Points from src. LinkLines stays empty instead of taking src's
  // {9}.
  restored.RestoreFrom(src);
  EXPECT_EQ(restored.Name(), "Live");
  EXPECT_EQ(restored.ListIndex, 1);
  EXPECT_EQ(restored.Children, (TMyShapeNo{4}));
  EXPECT_TRUE(restored.LinkLines.empty());
  EXPECT_EQ(restored.ParentIndex, -1);
  EXPECT_EQ(restored.MultiInfo()->Strings(0), "mine");
  EXPECT_EQ(restored.MultiInfoAlignment(), taLeftJustify);
  EXPECT_EQ(restored.Number, 3);
  EXPECT_EQ(restored.Points, src.Points);
}

// The paint box takes the pen's width, the font's size and Info's length from copies
// in the shape: after every way of writing them the copies say what the pen, the
// font and Info say, values beyond what the copies hold included, and so does a
// shape read from a record whose font has another resolution (stored without a
// change notification).
TEST(Shape, TheCopiesAPaintBoxReadsFollowEveryWriteOfPenFontAndInfo) {
  // Each entry names one way of writing pen, font or Info, and runs it on a fresh shape made from
  // a fresh host.
  struct TWrite {
    const char* What;
    std::function<void(TMyCAD& cad, TMyShape& s)> Apply;
  };
  const TWrite writes[] = {
      {"pen width", [](TMyCAD&, TMyShape& s) { s.Pen()->SetWidth(7); }},
      {"pen width beyond 16 bits", [](TMyCAD&, TMyShape& s) { s.Pen()->SetWidth(40000); }},
      {"pen given", [](TMyCAD&, TMyShape& s) {
         TPen pen;
         pen.SetWidth(12);
         s.SetPen(&pen);
       }},
      {"font size", [](TMyCAD&, TMyShape& s) { s.Font()->SetSize(30); }},
      {"font size beyond 16 bits", [](TMyCAD&, TMyShape& s) { s.Font()->SetSize(100000); }},
      {"font height", [](TMyCAD&, TMyShape& s) { s.Font()->SetHeight(-50); }},
      {"font resolution", [](TMyCAD&, TMyShape& s) { s.Font()->SetPixelsPerInch(1); }},
      {"font given", [](TMyCAD&, TMyShape& s) {
         TFont font;
         font.SetSize(21);
         s.SetFont(&font);
       }},
      {"logical font", [](TMyCAD&, TMyShape& s) {
         TLogFont lf = s.Font()->GetLogFont();
         lf.Height = -77;
         s.Font()->SetLogFont(lf);
       }},
      {"caption", [](TMyCAD&, TMyShape& s) { s.SetInfo("caption"); }},
      {"caption beyond 16 bits", [](TMyCAD&, TMyShape& s) { s.SetInfo(std::string(40000, 'W')); }},
      {"caption emptied", [](TMyCAD&, TMyShape& s) {
         s.SetInfo("x");
         s.SetInfo("");
       }},
      {"lines of the caption", [](TMyCAD&, TMyShape& s) { s.MultiInfo()->Add("line"); }},
      {"copy of another shape", [](TMyCAD& cad, TMyShape& s) {
         TMyShape other(&cad);
         other.Pen()->SetWidth(9);
         other.Font()->SetSize(44);
         other.SetInfo("other");
         s.CopyFrom(other);
       }},
      {"record with another font resolution", [](TMyCAD& cad, TMyShape& s) {
         // The same height at another resolution: only the record's resolution
         // tells the size.
         TMyShape written(&cad);
         // Same height at three times the resolution, so after the read the point size must differ
         // from the default.
         written.Font()->SetHeight(s.Font()->Height());
         written.Font()->SetPixelsPerInch(s.Font()->PixelsPerInch() * 3);
         written.SetInfo("read");
         TMemoryStream m;
         written.WriteToStream(m);
         m.SetPosition(0);
         s.ReadFromStream(m);
       }},
  };
  for (const TWrite& write : writes) {
    SCOPED_TRACE(write.What);
    TCadHost host;
    TMyShape s(&host.CAD());
    const int sizeBefore = s.Font()->Size();
    write.Apply(host.CAD(), s);
    // The Box values must equal what the pen, the font and Info report after every kind of write.
    EXPECT_EQ(s.BoxPenWidth(), s.Pen()->Width());
    EXPECT_EQ(s.BoxFontSize(), s.Font()->Size());
    EXPECT_EQ(s.BoxInfoLength(), s.Info().size());
    // HasMultiInfo must be true exactly when the list exists, so adding a line has to set it.
    EXPECT_EQ(s.HasMultiInfo(), s.MultiInfoList() != nullptr);
    if (std::string(write.What) == "record with another font resolution") {
      EXPECT_EQ(s.Info(), "read");
      EXPECT_NE(s.Font()->Size(), sizeBefore);
    }
  }
}

// A pass over every shape's paint box reads the fields from InfoPos to Children's
// first two pointers: they lie within 80 bytes from a 16-byte boundary of the object,
// so that the pass reads at most two cache lines of each shape object.
TEST(Shape, TheFieldsAPaintBoxReadsLieInTwoCacheLines) {
  TCadHost host;
  TMyShape s(&host.CAD());
  // Byte offset of a field from the start of the shape object.
  const auto at = [&](const void* field) {
    return size_t(static_cast<const char*>(field) - reinterpret_cast<const char*>(&s));
  };
  // The span runs from InfoPos to the end of the first two pointers in Children. With a 16-aligned
  // start, 80 bytes starting at offset 48 of a 64-byte line end at byte 127, so they touch at most
  // two lines.
  const size_t first = at(&s.InfoPos), end = at(&s.Children) + 2 * sizeof(void*);
  EXPECT_EQ(first % 16, 0u);
  EXPECT_LE(end - first, 80u);
  // Points and LinkPoints must fall strictly inside that span.
  for (const void* field : {static_cast<const void*>(&s.Points), static_cast<const void*>(&s.LinkPoints)})
    EXPECT_TRUE(at(field) > first && at(field) < end);
}

}  // namespace
