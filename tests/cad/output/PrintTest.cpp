// Printing and the page preview: which shapes a page holds, where the page's
// decorations go, and that the control's zoom and the shapes' coordinates come
// through a print unchanged, also when drawing fails.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

#include "CadHost.h"
#include "RenderHelper.h"

namespace {

struct TPrintPage : ::testing::Test {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TOutlineShape* Add(std::initializer_list<TMyPoint> points, std::optional<int> layer = std::nullopt) {
    return static_cast<TOutlineShape*>(host.AddShape(points, std::make_unique<TOutlineShape>(&cad), layer));
  }
  // Page decorations off, so that only the shapes mark the page.
  void PlainPage() {
    cad.SetPrintABorder(false);
    cad.SetPageHead("");
    cad.SetPageFoot("");
  }
};

// A printer writing into a temporary folder for the test's lifetime.
struct TTestPrinter {
  TTestPrinter() {
    auto p = std::make_unique<TPrinter>();
    p->SetResolution(300);
    p->SetOutputFileName(dir.filePath("page.pdf").toStdString());
    printer = p.get();
    previous = SetPrinter(std::move(p));
  }
  ~TTestPrinter() { SetPrinter(std::move(previous)); }
  std::string Output() const { return printer->OutputFileName(); }
  QTemporaryDir dir;
  TPrinter* printer;
  std::unique_ptr<TPrinter> previous;
};

QImage PageImage(TMyCAD& cad, double zoom, const std::vector<int>& layers = {}) {
  TBitmap page;
  cad.DrawPageToBitmap(layers, zoom, page);
  return page.ToImage();
}

}  // namespace

TEST_F(TPrintPage, ShapesOfAPageByLayerList) {
  const int a = cad.CurrentLayerId;
  const int b = cad.AddLayer("B", true);
  TOutlineShape* onA = Add({{10, 10}, {30, 30}}, a);
  TOutlineShape* onB = Add({{40, 40}, {60, 60}}, b);
  TOutlineShape* hidden = Add({{70, 70}, {90, 90}}, a);
  hidden->SetVisible(false);
  cad.HideLayer(b);  // layer visibility is the screen's business, not the page's
  struct TCase {
    std::vector<int> Layers;
    int A, B;
  } cases[] = {{{}, 1, 1}, {{b}, 0, 1}, {{a, b}, 1, 1}, {{b, b}, 0, 2}, {{12345}, 0, 0}};
  for (const TCase& c : cases) {
    onA->DrawCount = onB->DrawCount = hidden->DrawCount = 0;
    TBitmap page;
    cad.DrawPageToBitmap(c.Layers, 1.0, page);
    EXPECT_EQ(onA->DrawCount, c.A) << c.Layers.size();
    EXPECT_EQ(onB->DrawCount, c.B) << c.Layers.size();
    EXPECT_EQ(hidden->DrawCount, 0);
  }
}

TEST_F(TPrintPage, GroupMembersAreDrawnThroughTheirGroupOnly) {
  TOutlineShape* group = Add({{0, 0}, {50, 50}});
  TOutlineShape* m1 = Add({{0, 0}, {20, 20}});
  TOutlineShape* m2 = Add({{30, 30}, {50, 50}});
  TCadHost::MakeGroup(group, {m1, m2});
  std::vector<TOutlineShape*> order;
  for (TOutlineShape* s : {group, m1, m2}) s->OnDraw = [&order, s] { order.push_back(s); };
  TBitmap page;
  cad.DrawPageToBitmap({}, 1.0, page);
  EXPECT_EQ(order, (std::vector<TOutlineShape*>{m1, m2, group}));
  m2->SetVisible(false);
  order.clear();
  cad.PrintPageOn(page.Canvas(), 100, 100, {}, 0, 0);
  EXPECT_EQ(order, (std::vector<TOutlineShape*>{m1, group}));
  EXPECT_EQ(cad.PaintList, (TMyShapeNo{uint32_t(group->ListIndex)}));
}

TEST_F(TPrintPage, PreviewSizeZoomAndBackground) {
  PlainPage();
  cad.SetPageStyle(A4);
  const QImage half = PageImage(cad, 0.5);
  // A4 at 96 pixels per inch: 793.7 x 1122.5 pixels at zoom 1, rounded per zoom.
  EXPECT_EQ(half.width(), 397);
  EXPECT_EQ(half.height(), 561);
  EXPECT_EQ(cad.Zoom(), 1.0);
  EXPECT_EQ(cad.Width(), 794);  // the control is neither resized nor repainted
  EXPECT_EQ(PixelOf(half, 200, 200), clWhite);
  cad.SetColorOfBackGround(clYellow);
  EXPECT_EQ(PixelOf(PageImage(cad, 0.5), 200, 200), clWhite);
  cad.SetPrintBackground(true);
  EXPECT_EQ(PixelOf(PageImage(cad, 0.5), 200, 200), clYellow);
}

TEST_F(TPrintPage, PreviewBorderAndHeaderPlacement) {
  cad.SetPageStyle(A4);
  cad.SetPageHead("HEADER");
  cad.SetPageHeadAlignment(taRightJustify);
  cad.SetPageFoot("");
  const QImage img = PageImage(cad, 0.5);
  const int W = img.width(), H = img.height();
  // Border 20 logical pixels in at zoom 0.5.
  EXPECT_EQ(PixelOf(img, W / 2, 10), clBlack);
  EXPECT_EQ(PixelOf(img, 10, H / 2), clBlack);
  EXPECT_EQ(PixelOf(img, W / 2, 9), clWhite);
  // The right-aligned header ends 20 * 0.5 pixels before the right edge: its
  // rightmost ink lies left of that, close to it, in the band under its top.
  const int top = Round(cad.PageHeadToTop() * 0.5);
  int rightmost = -1;
  for (int y = top; y < top + 20; ++y)
    for (int x = W / 2; x < W - 11; ++x)
      if (PixelOf(img, x, y) == clBlack && y != 10) rightmost = std::max(rightmost, x);
  EXPECT_LE(rightmost, W - 10);
  EXPECT_GE(rightmost, W - 10 - 8);  // the last glyph's side bearing
}

TEST_F(TPrintPage, PrintedPageIsThePreviewMovedByThePrinterOffset) {
  // Border, header, footer and shapes all land where the preview shows them: the
  // printed page is the preview moved by the unprintable margin, as a whole.
  cad.SetZoom(1.0);
  cad.SetPageStyle(A5);
  cad.SetPageHead("HEADER");
  cad.SetPageHeadAlignment(taRightJustify);
  cad.SetPageFoot("FOOT");
  cad.SetPrintABorder(true);
  TOutlineShape* s = Add({{60, 8}, {140, 40}});
  s->Brush()->SetColor(clRed);
  s->Brush()->SetStyle(bsSolid);
  const QImage preview = PageImage(cad, 1.0);
  const int W = preview.width(), H = preview.height();
  const int dx = 13, dy = 21;
  TBitmap paper(W, H, pf24bit);
  cad.PrintPageOn(paper.Canvas(), W, H, {}, dx, dy);
  const QImage printed = paper.ToImage();
  int differ = 0;
  for (int y = 0; y + dy < H; ++y)
    for (int x = 0; x + dx < W; ++x) differ += printed.pixel(x, y) != preview.pixel(x + dx, y + dy);
  EXPECT_EQ(differ, 0);
  EXPECT_GT(CountColor(printed, Rect(0, 0, W, H), clBlack), 100);  // the border and texts are there
}

// A tiled background scaled below one pixel lays no tiles (and has no tile count to
// divide by): the page keeps its own colour. From one pixel up the tiles cover it.
TEST_F(TPrintPage, TinyTiledBackgroundBitmapIsSkippedNotDividedByZero) {
  PlainPage();
  cad.SetPrintBackground(true);
  cad.SetColorOfBackGround(clYellow);
  auto bk = std::make_unique<TBitmap>(2, 2);
  bk->Canvas().Brush().SetColor(clRed);
  bk->Canvas().FillRect(Rect(0, 0, 2, 2));
  cad.SetBkBitmap(bk.get());
  cad.SetBkBitmapMode(Tiled);
  const struct {
    double Zoom;
    TColor Page;
  } cases[] = {
      {0.1, clYellow},   // 2 * 0.1 rounds to no pixel at all
      {0.25, clYellow},  // 0.5 rounds to even: none either
      {0.5, clRed},      // one-pixel tiles
      {1.5, clRed},      // three-pixel tiles, the last ones cut by the page's edge
  };
  for (const auto& c : cases) {
    cad.SetZoom(c.Zoom);
    TBitmap page(50, 50);
    cad.PrintPageOn(page.Canvas(), 50, 50, {}, 0, 0);
    EXPECT_EQ(CountColor(page.ToImage(), Rect(0, 0, 50, 50), c.Page), 50 * 50) << c.Zoom;
  }
}

TEST_F(TPrintPage, ShapesAreShiftedWhileDrawnAndRestoredExactly) {
  PlainPage();
  TOutlineShape* s = Add({{10.1f, 20.3f}, {33.7f, 41.9f}});
  const TArrMyPoint before = s->Points;
  TMyPoint seen;
  s->OnDraw = [&] { seen = s->Points[0]; };
  TBitmap page(100, 100);
  cad.PrintPageOn(page.Canvas(), 100, 100, {}, 3.3L, 7.7L);
  EXPECT_FLOAT_EQ(seen.X, 10.1f - 3.3f);
  EXPECT_FLOAT_EQ(seen.Y, 20.3f - 7.7f);
  EXPECT_EQ(s->Points, before);  // bit for bit: no drift from shifting there and back

  s->OnDraw = [] { throw std::runtime_error("draw failed"); };
  EXPECT_THROW(cad.PrintPageOn(page.Canvas(), 100, 100, {}, 3.3L, 7.7L), std::runtime_error);
  EXPECT_EQ(s->Points, before);
}

TEST_F(TPrintPage, PrintWritesTheDocumentAndGivesTheZoomBack) {
  TTestPrinter tp;
  TOutlineShape* s = Add({{10, 10}, {60, 60}});
  const TArrMyPoint before = s->Points;
  cad.SetZoom(1.5);
  cad.SetPageOrientation(poLandscape);
  double zoomWhileDrawn = 0;
  s->OnDraw = [&] { zoomWhileDrawn = cad.Zoom(); };
  cad.Print({}, 2.0);
  EXPECT_DOUBLE_EQ(zoomWhileDrawn, 2.0 * 300 / 96);
  EXPECT_EQ(cad.Zoom(), 1.5);
  EXPECT_EQ(s->Points, before);
  EXPECT_EQ(tp.printer->Orientation(), poLandscape);
  EXPECT_FALSE(tp.printer->Printing());
  QFile pdf(QString::fromStdString(tp.Output()));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
}

TEST_F(TPrintPage, ShapesPrintAtTheirPlaceOnThePaper) {
  // The printer's canvas starts at the printable corner; a shape is moved by the
  // unprintable margin so that it lands where it lies on the paper.
  TTestPrinter tp;
  TOutlineShape* s = Add({{100, 100}, {120, 120}});
  float x = 0;
  s->OnDraw = [&] { x = s->Points[0].X; };
  cad.Print({}, 1.0);
  const double zoom = 300.0 / 96;
  const double margin = tp.printer->GetDeviceCaps(PHYSICALOFFSETX);
  ASSERT_GT(margin, 0);
  EXPECT_NEAR(x * zoom, 100 * zoom - margin, 1e-3);
}

TEST_F(TPrintPage, FailedPrintLeavesNoOpenDocumentAndKeepsTheZoom) {
  TTestPrinter tp;
  TOutlineShape* s = Add({{10, 10}, {60, 60}});
  const TArrMyPoint before = s->Points;
  cad.SetZoom(1.25);
  s->OnDraw = [] { throw std::runtime_error("draw failed"); };
  EXPECT_THROW(cad.Print({}, 1.0), std::runtime_error);
  EXPECT_EQ(cad.Zoom(), 1.25);
  EXPECT_EQ(s->Points, before);
  EXPECT_FALSE(tp.printer->Printing());
  s->OnDraw = nullptr;
  EXPECT_NO_THROW(cad.Print({}, 1.0));  // the printer is free for the next try
}
