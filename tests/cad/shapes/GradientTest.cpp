// Gradient patterns: sizes, the integer formula of each style at telling pixels,
// the radial patterns against an independent distance, and the pattern's link to
// the shape's flips.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <vector>

#include "graphics/Bitmap.h"
#include "graphics/Canvas.h"
#include "routines/BitmapRoutines.h"
#include "CadHost.h"
#include "shapes/Gradient.h"
#include "shapes/Rectangle.h"
#include "RenderHelper.h"
#include "io/Streams.h"
#include "AllocatedBytes.h"

namespace {

// A ramp whose entry i carries i in its blue byte and 255 - i in its red byte, so
// a pixel tells which entry it copies and a wrong channel order shows.
TGradientRamp IndexRamp() {
  TGradientRamp r{};
  for (int i = 0; i < 256; ++i) r[i] = {uint8_t(i), uint8_t(i / 2), uint8_t(255 - i)};
  return r;
}

std::unique_ptr<TBitmap> Pattern(TGradientStyle style) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  PaintGradientPattern(style, IndexRamp(), *b);
  return b;
}

// The ramp index a pixel was copied from; -1 when it is no entry of IndexRamp.
int IndexAt(TBitmap& b, int x, int y) {
  const uint8_t* px = b.ScanLine(y) + 3 * x;
  if (px[1] != px[0] / 2 || px[2] != 255 - px[0]) return -1;
  return px[0];
}

}  // namespace

TEST(GradientPatterns, SizesOfEveryStyle) {
  struct Case {
    TGradientStyle style;
    int w, h;
  };
  const Case cases[] = {
      {gsRadialC, 362, 362},   {gsRadialT, 362, 181},   {gsRadialB, 362, 181},   {gsRadialL, 181, 362},
      {gsRadialR, 181, 362},   {gsRadialTL, 181, 181},  {gsRadialTR, 181, 181},  {gsRadialBL, 181, 181},
      {gsRadialBR, 181, 181},  {gsLinearH, 1, 256},     {gsLinearV, 256, 1},     {gsReflectedH, 1, 512},
      {gsReflectedV, 512, 1},  {gsDiagonalLF, 128, 129}, {gsDiagonalLB, 128, 129}, {gsDiagonalRF, 256, 256},
      {gsDiagonalRB, 256, 256}, {gsArrowL, 129, 256},    {gsArrowR, 129, 256},    {gsArrowU, 256, 129},
      {gsArrowD, 256, 129},    {gsDiamond, 256, 256},   {gsButterfly, 256, 256}, {gsNone, 0, 0},
  };
  for (const Case& c : cases) {
    const auto owned = Pattern(c.style);
    TBitmap& b = *owned;
    EXPECT_EQ(b.Width(), c.w) << int(c.style);
    EXPECT_EQ(b.Height(), c.h) << int(c.style);
    if (b.Empty()) continue;
    EXPECT_EQ(b.PixelFormat(), pf24bit) << int(c.style);
    // Every pixel is a copy of a ramp entry: nothing blended.
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) ASSERT_GE(IndexAt(b, x, y), 0) << int(c.style) << " " << x << "," << y;
  }
}

TEST(GradientPatterns, TellingPixels) {
  struct Case {
    TGradientStyle style;
    int x, y, index;
  };
  const Case cases[] = {
      // The centre spans the two middle columns; the far corners reach 255.
      {gsRadialC, 180, 180, 0}, {gsRadialC, 181, 180, 0}, {gsRadialC, 0, 0, 255}, {gsRadialC, 0, 361, 255},
      {gsRadialC, 180, 181, 1}, {gsRadialC, 361, 180, 180}, {gsRadialC, 180, 0, 180},
      {gsRadialT, 180, 0, 0}, {gsRadialT, 181, 0, 0}, {gsRadialT, 180, 180, 180},
      {gsRadialB, 180, 180, 0}, {gsRadialB, 181, 0, 180},
      {gsRadialL, 0, 180, 0}, {gsRadialL, 0, 181, 0}, {gsRadialL, 180, 180, 180},
      {gsRadialR, 180, 181, 0}, {gsRadialR, 0, 180, 180},
      {gsRadialTL, 0, 0, 0}, {gsRadialTL, 3, 4, 5}, {gsRadialTL, 180, 180, 255},
      {gsRadialTR, 180, 0, 0}, {gsRadialTR, 177, 4, 5},
      {gsRadialBL, 0, 180, 0}, {gsRadialBL, 3, 176, 5},
      {gsRadialBR, 180, 180, 0}, {gsRadialBR, 0, 0, 255},
      {gsLinearH, 0, 0, 0}, {gsLinearH, 0, 77, 77}, {gsLinearH, 0, 255, 255},
      {gsLinearV, 0, 0, 0}, {gsLinearV, 200, 0, 200}, {gsLinearV, 255, 0, 255},
      {gsReflectedH, 0, 0, 255}, {gsReflectedH, 0, 255, 0}, {gsReflectedH, 0, 256, 0}, {gsReflectedH, 0, 511, 255},
      {gsReflectedV, 0, 0, 255}, {gsReflectedV, 255, 0, 0}, {gsReflectedV, 256, 0, 0}, {gsReflectedV, 511, 0, 255},
      {gsDiagonalLF, 127, 0, 0}, {gsDiagonalLF, 0, 128, 255}, {gsDiagonalLF, 0, 0, 127},
      {gsDiagonalLB, 0, 0, 0}, {gsDiagonalLB, 127, 128, 255},
      {gsDiagonalRF, 0, 0, 0}, {gsDiagonalRF, 255, 255, 0}, {gsDiagonalRF, 255, 0, 255}, {gsDiagonalRF, 10, 200, 190},
      {gsDiagonalRB, 0, 255, 0}, {gsDiagonalRB, 255, 0, 0}, {gsDiagonalRB, 0, 0, 255}, {gsDiagonalRB, 255, 255, 255},
      {gsArrowL, 0, 0, 255}, {gsArrowL, 0, 127, 128}, {gsArrowL, 0, 128, 128}, {gsArrowL, 128, 128, 0},
      {gsArrowL, 0, 255, 255},
      {gsArrowR, 0, 0, 127}, {gsArrowR, 128, 0, 255}, {gsArrowR, 0, 128, 0}, {gsArrowR, 128, 255, 255},
      {gsArrowU, 0, 0, 255}, {gsArrowU, 127, 0, 128}, {gsArrowU, 128, 0, 128}, {gsArrowU, 128, 128, 0},
      {gsArrowD, 0, 0, 127}, {gsArrowD, 0, 128, 255}, {gsArrowD, 128, 0, 0}, {gsArrowD, 255, 128, 255},
      {gsDiamond, 127, 127, 1}, {gsDiamond, 128, 127, 1}, {gsDiamond, 127, 128, 1}, {gsDiamond, 128, 128, 1},
      {gsDiamond, 0, 0, 255}, {gsDiamond, 255, 0, 255}, {gsDiamond, 0, 255, 255}, {gsDiamond, 255, 255, 255},
      {gsButterfly, 0, 0, 128}, {gsButterfly, 127, 0, 255}, {gsButterfly, 0, 127, 1}, {gsButterfly, 128, 0, 255},
      {gsButterfly, 0, 128, 0}, {gsButterfly, 255, 255, 128}, {gsButterfly, 128, 255, 255},
  };
  for (const Case& c : cases) {
    const auto owned = Pattern(c.style);
    TBitmap& b = *owned;
    EXPECT_EQ(IndexAt(b, c.x, c.y), c.index) << "style " << int(c.style) << " at " << c.x << "," << c.y;
  }
}

// The radial patterns against the distance computed another way (hypot of the
// offsets from the centre), over every pixel.
TEST(GradientPatterns, RadialDistancesOverEveryPixel) {
  auto mid = [](int v) { return v <= 180 ? 180 - v : v - 181; };
  struct Case {
    TGradientStyle style;
    std::function<int(int)> dx, dy;
  };
  const Case cases[] = {
      {gsRadialC, mid, [](int y) { return 180 - y; }},
      {gsRadialT, mid, [](int y) { return y; }},
      {gsRadialB, mid, [](int y) { return 180 - y; }},
      {gsRadialL, [](int x) { return x; }, mid},
      {gsRadialR, [](int x) { return 180 - x; }, mid},
      {gsRadialTL, [](int x) { return x; }, [](int y) { return y; }},
      {gsRadialTR, [](int x) { return 180 - x; }, [](int y) { return y; }},
      {gsRadialBL, [](int x) { return x; }, [](int y) { return 180 - y; }},
      {gsRadialBR, [](int x) { return 180 - x; }, [](int y) { return 180 - y; }},
  };
  for (const Case& c : cases) {
    const auto owned = Pattern(c.style);
    TBitmap& b = *owned;
    int wrong = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const int expected = static_cast<int>(std::floor(std::hypot(double(c.dx(x)), double(c.dy(y))) + 0.5));
        if (IndexAt(b, x, y) != expected) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "style " << int(c.style);
  }
}

TEST(GradientRamp, EndsAndTruncation) {
  const TGradientRamp down = MakeGradientRamp(clWhite, clBlack);
  for (int i = 0; i < 256; ++i)
    for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(down[i][ch], 255 - i);
  const TGradientRamp r = MakeGradientRamp(RGB(0, 0, 0), RGB(10, 0, 0));
  EXPECT_EQ(r[128][2], 5);  // (128 * 10) div 255
  EXPECT_EQ(r[254][2], 9);
  EXPECT_EQ(r[255][2], 10);
}

TEST(GradientOfShape, OneColourWhenBothEndsAgree) {
  TCadHost host;
  TMyShape* s = host.AddShape({{0, 0}, {10, 10}});
  s->SetColorBegin(clTeal);
  s->SetColorEnd(clTeal);
  for (TGradientStyle style : {gsRadialC, gsDiagonalLF, gsButterfly}) {
    s->SetGradientStyle(style);
    ASSERT_NE(s->GradientBitmap, nullptr);
    TBitmap& b = *s->GradientBitmap;
    ASSERT_FALSE(b.Empty());
    EXPECT_EQ(b.PixelFormat(), pf24bit);
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) ASSERT_EQ(b.Pixel(x, y), clTeal);
  }
  s->SetGradientStyle(gsNone);
  EXPECT_EQ(s->GradientBitmap, nullptr);  // no pattern holds no bitmap
}

// The pattern of a flipped shape is the mirror of the plain one, whatever order
// the style, colours and flips were set in and whoever flipped the shape.
TEST(GradientOfShape, FollowsTheFlipsWhateverRanLast) {
  TCadHost host;
  TMyShape* plain = host.AddShape({{0, 0}, {40, 20}});
  plain->SetGradientStyle(gsDiagonalLF);  // not symmetric either way
  plain->SetColorBegin(clRed);
  TBitmap& ref = *plain->GradientBitmap;

  struct Case {
    const char* name;
    bool horz, vert;
    std::function<void(TMyShape*)> steps;
  };
  const Case cases[] = {
      {"style, then flip", true, false,
       [](TMyShape* s) { s->SetGradientStyle(gsDiagonalLF); s->SetColorBegin(clRed); s->SetIsFlipHorz(true); }},
      {"flip, then style", true, false,
       [](TMyShape* s) { s->SetIsFlipHorz(true); s->SetGradientStyle(gsDiagonalLF); s->SetColorBegin(clRed); }},
      {"flip, style, then colour", false, true,
       [](TMyShape* s) { s->SetIsFlipVert(true); s->SetColorBegin(clRed); s->SetGradientStyle(gsDiagonalLF); }},
      {"both flips by the edit operation", true, true,
       [](TMyShape* s) {
         s->SetGradientStyle(gsDiagonalLF);
         s->CAD()->FlipShapeHorz(s);
         s->CAD()->FlipShapeVert(s);
         s->SetColorBegin(clRed);
       }},
      {"flipped twice is plain", false, false,
       [](TMyShape* s) { s->SetGradientStyle(gsDiagonalLF); s->FlipHorizontal(); s->FlipHorizontal(); s->SetColorBegin(clRed); }},
      {"rebuilt after the flags are in place, as a reader does", true, false,
       [](TMyShape* s) { s->SetIsFlipHorz(true); s->SetGradientStyle(gsDiagonalLF); s->SetColorBegin(clRed); s->UpdateGradient(); }},
  };
  for (const Case& c : cases) {
    TMyShape* s = host.AddShape({{0, 0}, {40, 20}});
    c.steps(s);
    TBitmap& b = *s->GradientBitmap;
    ASSERT_EQ(b.Width(), ref.Width()) << c.name;
    ASSERT_EQ(b.Height(), ref.Height()) << c.name;
    int wrong = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const int rx = c.horz ? b.Width() - 1 - x : x;
        const int ry = c.vert ? b.Height() - 1 - y : y;
        if (b.Pixel(x, y) != ref.Pixel(rx, ry)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

TEST(GradientOfShape, CloneKeepsTheMirroredPattern) {
  TCadHost host;
  TMyShape* s = host.AddShape({{0, 0}, {40, 20}});
  s->SetGradientStyle(gsLinearV);
  s->SetIsFlipHorz(true);
  TMyShape clone(&host.CAD());
  clone.CopyFrom(*s);
  clone.UpdateGradient();  // a rebuild of the clone gives the same mirrored pattern
  ASSERT_EQ(clone.GradientBitmap->Width(), 256);
  EXPECT_EQ(clone.GradientBitmap->Pixel(0, 0), clBlack);  // ColorEnd now on the left
  EXPECT_EQ(clone.GradientBitmap->Pixel(255, 0), clWhite);
}

// A flipped shape read back from its record shows the mirrored pattern it was
// saved with, in either direction and both.
TEST(GradientOfShape, ReadRecordKeepsTheMirror) {
  TCadHost host;
  for (const auto& [horz, vert] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
    TMyShape* s = host.AddShape({{0, 0}, {40, 0}, {40, 20}, {0, 20}});
    s->SetGradientStyle(gsDiagonalLF);
    s->SetIsFlipHorz(horz);
    s->SetIsFlipVert(vert);
    TMemoryStream stream;
    s->WriteToStream(stream);
    stream.SetPosition(0);
    TMyShape read(&host.CAD());
    read.ReadFromStream(stream);
    ASSERT_EQ(read.IsFlipHorz(), horz);
    ASSERT_EQ(read.IsFlipVert(), vert);
    ASSERT_EQ(read.GradientBitmap->Width(), s->GradientBitmap->Width());
    ASSERT_EQ(read.GradientBitmap->Height(), s->GradientBitmap->Height());
    int wrong = 0;
    for (int y = 0; y < s->GradientBitmap->Height(); ++y)
      for (int x = 0; x < s->GradientBitmap->Width(); ++x)
        if (read.GradientBitmap->Pixel(x, y) != s->GradientBitmap->Pixel(x, y)) ++wrong;
    EXPECT_EQ(wrong, 0) << horz << vert;
  }
}

// A box painted after each change shows what a box given all the changes afresh
// shows: the turned pattern kept between paints never outlives what it was made of.
TEST(GradientOfShape, RepaintFollowsEveryChangeOfPatternSizeAndAngle) {
  using TStep = std::function<void(TMyShape&)>;
  const std::vector<std::pair<const char*, TStep>> steps = {
      {"style", [](TMyShape& s) { s.SetGradientStyle(gsLinearH); }},
      {"begin colour", [](TMyShape& s) { s.SetColorBegin(clRed); }},
      {"end colour", [](TMyShape& s) { s.SetColorEnd(clBlue); }},
      {"wider", [](TMyShape& s) { s.Points = {{10, 10}, {90, 10}, {90, 50}, {10, 50}}; }},
      {"turned", [](TMyShape& s) { s.SetAngle(0.5f); }},
      {"flipped", [](TMyShape& s) { s.SetIsFlipHorz(true); }},
      {"pattern written",
       [](TMyShape& s) {
         TBitmap& b = *s.GradientBitmap;
         for (int y = 0; y < b.Height(); ++y)
           for (int x = 0; x < b.Width() * 3; ++x) b.ScanLine(y)[x] ^= 0x5A;
       }},
      {"pattern drawn on",
       [](TMyShape& s) {
         TCanvas& c = s.GradientBitmap->Canvas();
         c.Brush().SetColor(clLime);
         c.FillRect(Rect(0, 0, s.GradientBitmap->Width(), s.GradientBitmap->Height() / 2));
       }},
      {"other style", [](TMyShape& s) { s.SetGradientStyle(gsLinearV); }},
      {"large pattern", [](TMyShape& s) { s.SetGradientStyle(gsRadialC); }},
  };
  TCadHost host;
  auto newBox = [&] {
    auto* s = host.AddShapeOf<TMyRectangle>({{10, 10}, {60, 10}, {60, 50}, {10, 50}});
    s->GetBoundsPoint(4, s->Centre);
    s->Brush()->SetStyle(bsClear);  // the pattern shows through
    return s;
  };
  TMyShape* kept = newBox();
  QImage before = RenderShape(*kept, 120, 100);
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].first);
    steps[i].second(*kept);
    TMyShape* fresh = newBox();
    for (size_t k = 0; k <= i; ++k) steps[k].second(*fresh);
    const QImage now = RenderShape(*kept, 120, 100);
    EXPECT_EQ(now, RenderShape(*fresh, 120, 100));
    EXPECT_EQ(now, RenderShape(*kept, 120, 100));  // painted again unchanged
    EXPECT_NE(now, before);
    before = now;
  }
}

// Many large gradient boxes painted one after another: the turned patterns are kept
// within one budget for all shapes, not one per shape.
TEST(GradientOfShape, LargeGradientBoxesStayWithinTheSharedBudget) {
  if (!AllocatorCountsBytes()) GTEST_SKIP() << "the allocator does not count its bytes here";
  const size_t budget = size_t(8) << 20;
  SetTurnedGradientBudget(budget);
  TCadHost host;
  std::vector<TMyShape*> boxes;
  for (int i = 0; i < 40; ++i) {
    // From a third of a megapixel to two, each its own pattern, some turned; no pen
    // and a clear brush, so that only the gradient is drawn.
    const float w = 500 + 40 * i, h = 700 + 10 * i;
    auto* s = host.AddShapeOf<TMyRectangle>({{0, 0}, {w, 0}, {w, h}, {0, h}});
    s->GetBoundsPoint(4, s->Centre);
    s->Brush()->SetStyle(bsClear);
    s->Pen()->SetStyle(psClear);
    s->SetGradientStyle(i % 2 ? gsRadialC : gsDiagonalRB);
    s->SetColorBegin(RGB(i * 6, 0, 255 - i * 6));
    if (i % 3 == 0) s->SetAngle(0.3f);
    boxes.push_back(s);
  }
  TBitmap picture(300, 200, pf32bit);
  RenderShape(*boxes[0], 10, 10);  // the painter's own first allocations
  const size_t before = AllocatedBytes();
  for (int pass = 0; pass < 2; ++pass) {
    for (TMyShape* s : boxes) s->Draw(picture.Canvas());
    picture.Canvas().ReleaseDevice();
  }
  const size_t grown = AllocatedBytes() - std::min(AllocatedBytes(), before);
  EXPECT_LE(TurnedGradientBytes(), budget);
  EXPECT_GT(TurnedGradientBytes(), budget / 2) << "the smaller ones are kept";
  EXPECT_LE(grown, budget + budget / 10);
  SetTurnedGradientBudget(kTurnedGradientBudget);
}

// Boxes alike, at any spot, share one turned pattern.
TEST(GradientOfShape, BoxesAlikeShareOneTurnedPattern) {
  SetTurnedGradientBudget(kTurnedGradientBudget);
  TCadHost host;
  TBitmap picture(300, 200, pf32bit);
  size_t kept = 0;
  for (int i = 0; i < 10; ++i) {
    const float x = 5 * i, y = 3 * i;
    auto* s = host.AddShapeOf<TMyRectangle>({{x, y}, {x + 200, y}, {x + 200, y + 150}, {x, y + 150}});
    s->GetBoundsPoint(4, s->Centre);
    s->Brush()->SetStyle(bsClear);
    s->SetGradientStyle(gsRadialC);
    s->Draw(picture.Canvas());
    if (i == 0) kept = TurnedGradientBytes();
  }
  EXPECT_GT(kept, size_t(200 * 150 * 3));
  EXPECT_EQ(TurnedGradientBytes(), kept);
}

// An unturned linear gradient keeps only its first row or column and lays out the
// part of the box on the device from it: the pixels drawn are those of its whole
// turned bitmap, onto 32-bit pixels written directly and 24-bit ones drawn by the
// painter, with and without a clip of the shape's outline and a transparent colour,
// inside the device and reaching past any of its sides.
TEST(GradientOfShape, ThinGradientsLaidOutFromOneRowDrawTheirWholeBitmap) {
  SetTurnedGradientBudget(kTurnedGradientBudget);
  struct Case {
    TGradientStyle Style;
    int W, H;
  };
  const Case cases[] = {{gsLinearH, 37, 90}, {gsLinearV, 120, 33}, {gsReflectedH, 5, 300},
                        {gsReflectedV, 301, 2}, {gsLinearV, 1, 40},  {gsLinearH, 64, 1}};
  for (const Case& c : cases) {
    for (const bool transparent : {false, true}) {
      for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        for (const int place : {0, 1, 2, 3}) {
          const bool clipped = place != 0;
          // Inside, past the top-left corner (through the viewport too), past the bottom-right.
          const TPoint at = place == 1   ? TPoint{-9, -4}
                            : place == 3 ? TPoint{c.W / 2 + 15, c.H / 2 + 12}
                                         : TPoint{7, 5};
          const TPoint origin = place == 2 ? TPoint{-c.W / 3, -c.H / 2} : TPoint{0, 0};
          SCOPED_TRACE(std::to_string(c.Style) + " " + std::to_string(c.W) + " x " + std::to_string(c.H) +
                       (transparent ? " transparent" : "") + " place " + std::to_string(place) + " format " +
                       std::to_string(format));
          const auto pattern = Pattern(c.Style);
          pattern->SetTransparentColor(pattern->Pixel(0, 0));
          pattern->SetTransparentMode(tmFixed);
          pattern->SetTransparent(transparent);
          auto paint = [&](bool whole) {
            TQImageTarget target(c.W + 20, c.H + 20, format);
            target.Image().fill(Qt::darkCyan);
            TCanvas canvas(&target);
            canvas.SetViewportOrg(origin.X, origin.Y);
            std::unique_ptr<TRegion> outline;
            if (clipped) {
              const std::vector<TPoint> corners = {{3, 12}, {c.W + 6, 4}, {c.W + 15, c.H + 9}, {8, c.H + 16}};
              outline = CreatePolygonRgn(corners, WINDING);
              canvas.SelectClipRgn(outline.get());
            }
            if (whole)
              DrawBitmap(canvas, at.X, at.Y, *TurnedGradient(*pattern, c.W, c.H, 0));
            else
              DrawTurnedGradient(canvas, at.X, at.Y, *pattern, c.W, c.H, 0);
            canvas.ReleaseDevice();
            return target.Image().copy();
          };
          ASSERT_EQ(paint(false), paint(true));
          ASSERT_EQ(paint(false), paint(true)) << "kept";
        }
      }
    }
  }
}
