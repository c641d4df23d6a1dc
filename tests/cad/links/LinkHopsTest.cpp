// The crossings a horizontal link-line segment hops over, looked up through the
// paint's bucketed index: the same crossings as visiting every listed link line,
// and a painted drawing identical to one painted with that plain visit.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "CadHost.h"
#include "RenderHelper.h"
#include "links/LinkHops.h"
#include "links/LinkLine.h"

namespace {

// Orthogonal routes with corners at random, some of them nearly straight (so the
// tidy pass before painting changes them) and some far outside the view.
void AddRandomLines(TCadHost& host, unsigned seed, int count) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> pos(-50, 450), step(-120, 120), small(-6, 6);
  for (int i = 0; i < count; ++i) {
    TArrMyPoint pts{{pos(rng), pos(rng)}};
    const int corners = 2 + int(rng() % 5);
    for (int k = 0; k < corners; ++k) {
      TMyPoint p = pts.back();
      const bool nearlyStraight = rng() % 4 == 0;
      if (k % 2 == 0) p.X += nearlyStraight ? small(rng) : step(rng);
      else p.Y += nearlyStraight ? small(rng) : step(rng);
      if (rng() % 50 == 0) p.X *= 1000;
      pts.push_back(p);
    }
    TMyLinkLine* l = host.AddShapeOf<TMyLinkLine>({});
    l->Points = pts;
  }
}

std::vector<long double> PlainCrossings(const TMyCAD& cad, long double y, long double lo, long double hi) {
  std::vector<long double> out;
  for (uint32_t index : cad.PaintList) {
    const auto* l = dynamic_cast<const TMyLinkLine*>(cad.GetShapeByIndex(int(index)));
    if (!l) continue;
    for (int j = 0; j + 1 < l->GetPointCount(); ++j) {
      TMyPoint q, r;
      l->GetScreenPoint(j, q);
      l->GetScreenPoint(j + 1, r);
      if (TMyLinkLine::SegmentOrientation(q, r) != 2) continue;
      if (y > std::min<long double>(q.Y, r.Y) && y < std::max<long double>(q.Y, r.Y) && q.X > lo && q.X < hi)
        out.push_back(q.X);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(LinkHops, IndexFindsTheSameCrossingsAsTheFullVisit) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    for (double zoom : {1.0, 0.37, 2.5}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " zoom " << zoom);
      TCadHost host;
      TMyCAD& cad = host.CAD();
      cad.SetZoom(zoom);
      AddRandomLines(host, seed, 60);
      for (int i = 0; i < cad.GetShapeCount(); ++i) cad.PaintList.push_back(uint32_t(i));
      TLinkHopIndex index(cad);
      std::mt19937 rng(seed * 7);
      std::uniform_real_distribution<long double> y(-100, 1200), x(-200, 1300), w(0, 900);
      for (int q = 0; q < 400; ++q) {
        const long double lo = q % 40 == 0 ? -1e30L : x(rng), hi = q % 55 == 0 ? 1e30L : lo + w(rng);
        const long double at = y(rng);
        std::vector<long double> found;
        index.Crossings(at, lo, hi, found);
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found, PlainCrossings(cad, at, lo, hi)) << "query " << q;
      }
      // A line changed and entered again is found where it now is, not where it was.
      auto* first = static_cast<TMyLinkLine*>(cad.GetShapeByIndex(0));
      first->Points = {{10, 10}, {10, 300}, {200, 300}, {200, 20}};
      index.Update(*first);
      for (long double at : {50.0L, 150.0L, 299.0L}) {
        std::vector<long double> found;
        index.Crossings(at * zoom, -1000, 5000, found);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, PlainCrossings(cad, at * zoom, -1000, 5000));
      }
    }
  }
}

TEST(LinkHops, PaintedDrawingEqualsThePlainVisit) {
  for (unsigned seed : {11u, 12u, 13u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    TCadHost indexed, plain;
    for (TCadHost* h : {&indexed, &plain}) {
      h->CAD().SetCrossLine(true);
      h->CAD().SetShowHotLink(false);
      h->CAD().GridOperation()->SetGridType(gNone);
      AddRandomLines(*h, seed, 80);
    }
    const int w = indexed.CAD().Width(), h = indexed.CAD().Height();
    // The first paint, when the tidy pass still changes routes, and a second one.
    for (int pass = 0; pass < 2; ++pass) {
      const QImage viaIndex = RenderArea(indexed.CAD(), Rect(0, 0, w, h));
      TMyCAD& cad = plain.CAD();
      const QImage viaScan = RenderOnCanvas(
          w, h,
          [&](TCanvas& c) {
            // The shapes the control's culling kept, in its order.
            cad.PaintList = indexed.CAD().PaintList;
            ASSERT_EQ(cad.HopIndex, nullptr);
            for (uint32_t i : cad.PaintList) cad.GetShapeByIndex(int(i))->Draw(c);
          },
          cad.ColorOfBackGround());
      ASSERT_EQ(viaIndex, viaScan) << "pass " << pass;
      for (int i = 0; i < cad.GetShapeCount(); ++i)
        ASSERT_EQ(indexed.CAD().GetShapeByIndex(i)->Points, cad.GetShapeByIndex(i)->Points);
    }
  }
}

}  // namespace
