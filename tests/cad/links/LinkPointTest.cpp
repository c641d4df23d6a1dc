// Link points and junctions: the square built by one press, no handles, the
// drawing, the record tail and the junction's split on completion.
#include <gtest/gtest.h>

#include "CadHost.h"
#include "CadMouse.h"
#include "links/LinkLine.h"
#include "links/LinkPoint.h"
#include "RenderHelper.h"
#include "io/Streams.h"

namespace {

TArrMyPoint Square(float l, float t, float r, float b) { return {{l, t}, {r, t}, {r, b}, {l, b}}; }

TEST(LinkPoint, OnePressBuildsASquareOfSizeScreenPixelsAboutThePressPoint) {
  struct Case {
    double zoom;
    uint8_t size;
    TPoint press;
    TArrMyPoint corners;
  } cases[] = {
      {2.0, 8, {50, 50}, Square(21, 21, 29, 29)},  // 16 pixels wide on the screen
      {1.0, 8, {50, 50}, Square(46, 46, 54, 54)},
      {1.0, 5, {10, 20}, Square(7.5f, 17.5f, 12.5f, 22.5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    TCadHost host;
    host.CAD().SetZoom(c.zoom);
    for (bool junction : {false, true}) {
      std::unique_ptr<TMyLinkPoint> p = junction ? std::make_unique<TMyLineLinkLine>(&host.CAD())
                                                 : std::make_unique<TMyLinkPoint>(&host.CAD());
      p->SetSize(c.size);
      p->AddPoint(c.press);
      EXPECT_EQ(p->Points, c.corners);
      EXPECT_TRUE(p->IsCreationComplete(mbLeft, c.press));
      // A second press while it is being created adds nothing.
      p->AddPoint(TPoint{c.press.X + 30, c.press.Y + 30});
      EXPECT_EQ(p->Points, c.corners);
      // Only the junction carries a link point, the centre of its square.
      const TMyPoint centre{(c.corners[0].X + c.corners[2].X) / 2, (c.corners[0].Y + c.corners[2].Y) / 2};
      EXPECT_EQ(p->LinkPoints, junction ? TArrMyPoint{centre} : TArrMyPoint{});
    }
  }
}

TEST(LinkPoint, SizeChangesNeitherAnExistingSquareNorItsHandles) {
  TCadHost host;
  TMyLinkPoint p(&host.CAD());
  EXPECT_EQ(p.Size(), 8);
  p.AddPoint(TPoint{50, 50});
  p.SetSize(40);
  EXPECT_EQ(p.Size(), 40);
  EXPECT_EQ(p.Points, Square(46, 46, 54, 54));
  // No handle anywhere, corners included: it is moved, never resized.
  for (TPoint at : {TPoint{46, 46}, TPoint{54, 54}, TPoint{50, 46}, TPoint{50, 50}}) EXPECT_EQ(p.FindHandleAt(at), -1);
}

TEST(LinkPoint, RecordTailIsTheSizeByteAndRoundTrips) {
  TCadHost host;
  for (bool junction : {false, true}) {
    std::unique_ptr<TMyLinkPoint> p = junction ? std::make_unique<TMyLineLinkLine>(&host.CAD())
                                               : std::make_unique<TMyLinkPoint>(&host.CAD());
    p->AddPoint(TPoint{50, 50});
    p->SetSize(77);
    TMemoryStream withTail;
    p->WriteToStream(withTail);
    TMemoryStream base;
    p->TMyRectangle::WriteToStream(base);
    EXPECT_EQ(withTail.Size(), base.Size() + 1);
    EXPECT_EQ(withTail.Bytes().back(), 77);

    std::unique_ptr<TMyLinkPoint> q = junction ? std::make_unique<TMyLineLinkLine>(&host.CAD())
                                               : std::make_unique<TMyLinkPoint>(&host.CAD());
    withTail.SetPosition(0);
    q->ReadFromStream(withTail);
    EXPECT_EQ(q->Size(), 77);
    EXPECT_EQ(q->Points, p->Points);
    EXPECT_EQ(q->LinkPoints, p->LinkPoints);
    // A record cut before its tail is refused, not read past its end.
    TMemoryStream cut(base.Bytes());
    EXPECT_THROW(q->ReadFromStream(cut), EReadError);
  }
}

TEST(LinkPoint, DrawsAnXAndTheJunctionADiscInThePenColour) {
  TCadHost host;
  host.CAD().SetZoom(1);
  TMyLinkPoint mark(&host.CAD());
  TMyLineLinkLine junction(&host.CAD());
  for (TMyLinkPoint* p : {static_cast<TMyLinkPoint*>(&mark), static_cast<TMyLinkPoint*>(&junction)}) {
    p->Pen()->SetColor(clRed);
    p->SetSize(20);
    p->AddPoint(TPoint{30, 30});  // square (20, 20)-(40, 40)
  }
  const QImage x = RenderShape(mark, 60, 60);
  EXPECT_EQ(PixelOf(x, 30, 30), clRed);  // the crossing of the diagonals
  EXPECT_EQ(PixelOf(x, 25, 25), clRed);
  EXPECT_EQ(PixelOf(x, 30, 22), clWhite);  // no outline, no fill
  EXPECT_EQ(PixelOf(x, 21, 30), clWhite);
  const QImage disc = RenderShape(junction, 60, 60);
  EXPECT_EQ(PixelOf(disc, 30, 30), clRed);  // filled
  EXPECT_EQ(PixelOf(disc, 30, 22), clRed);
  EXPECT_EQ(PixelOf(disc, 21, 21), clWhite);  // round, not square
}

// A control whose split search finds a vertical link-line segment at x = 100
// within HotSize, and which records the split it is asked for.
class TSplitRecordingCAD : public TMyCAD {
 public:
  using TMyCAD::TMyCAD;
  int FindLinkLineSegmentAt(TMyPoint& P, TMyLinkLine*& Line, TMyLinkLine* Except) override {
    Line = nullptr;
    if (std::fabs(P.X - 100) > HotSize() || !Target) return -1;
    P.X = 100;
    Line = Target;
    return 0;
  }
  bool SplitLinkLineAtJunction(TMyPoint P, TMyLinkLine* Line, TMyShape* Junction, int SegmentIndex) override {
    Splits.push_back({P, Line, Junction, SegmentIndex});
    return true;
  }
  struct TSplit {
    TMyPoint P;
    TMyLinkLine* Line;
    TMyShape* Junction;
    int Segment;
  };
  std::vector<TSplit> Splits;
  TMyLinkLine* Target = nullptr;
};

TEST(Junction, DroppedBesideALinkLineSplitsItAndMovesOntoIt) {
  struct Case {
    int x;
    bool splits;
  } cases[] = {{103, true}, {97, true}, {104, true}, {110, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    TCadHost host([] { return std::make_unique<TSplitRecordingCAD>(nullptr); });
    auto& cad = static_cast<TSplitRecordingCAD&>(host.CAD());
    cad.SetSnap(false);
    TMyLinkLine* line = host.AddShapeOf<TMyLinkLine>({{100, 0}, {100, 200}});
    cad.Target = line;
    TCadMouse mouse(cad, false);
    mouse.Tool(SpLineLinkLine);
    mouse.Click(TPoint{c.x, 80});
    ASSERT_EQ(cad.GetShapeCount(), 2);
    auto* junction = dynamic_cast<TMyLineLinkLine*>(cad.GetShapeByIndex(1));
    ASSERT_NE(junction, nullptr);
    const float cx = c.splits ? 100.0f : static_cast<float>(c.x);
    TMyPoint centre;
    junction->GetCentre(centre);
    EXPECT_EQ(centre, (TMyPoint{cx, 80}));
    EXPECT_EQ(junction->LinkPoints, TArrMyPoint{(TMyPoint{cx, 80})});
    ASSERT_EQ(cad.Splits.size(), c.splits ? 1u : 0u);
    if (c.splits) {
      EXPECT_EQ(cad.Splits[0].P, (TMyPoint{100, 80}));
      EXPECT_EQ(cad.Splits[0].Line, line);
      EXPECT_EQ(cad.Splits[0].Junction, junction);
    }
  }
}

TEST(LinkPoint, MouseCreatesItWithOneClickAndMovesItByDragging) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.SetSnap(false);
  TCadMouse mouse(cad, false);
  mouse.Tool(SpLinkPoint);
  mouse.Click(TPoint{50, 50});
  ASSERT_EQ(cad.GetShapeCount(), 1);
  TMyShape* p = cad.GetShapeByIndex(0);
  EXPECT_EQ(p->ClassName(), "TMyLinkPoint");
  EXPECT_EQ(p->Points, Square(46, 46, 54, 54));
  // Selected after creation: a drag on it moves it, there being no handle to resize.
  mouse.Drag(TPoint{50, 50}, TPoint{70, 60});
  EXPECT_EQ(p->Points, Square(66, 56, 74, 64));
}

}  // namespace
