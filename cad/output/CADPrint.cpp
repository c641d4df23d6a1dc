// Printing the page and rendering it for the preview: background, background
// bitmap, border, header and footer, then the shapes chosen by layer. Both run at
// a zoom of their own and give the control its zoom back, also after an error.
#include <QImage>

#include <algorithm>
#include <cmath>

#include "control/CAD.h"
#include "components/Services.h"
#include "routines/TextRoutines.h"

namespace {

int PixelsPerInch() {
  const int ppi = Screen->PixelsPerInch();
  return ppi > 0 ? ppi : 96;
}

// Keeps a value for a scope and puts it back on the way out, error or not.
template <class T>
class TRestore {
 public:
  explicit TRestore(T& value) : FRef(value), FKept(value) {}
  ~TRestore() { FRef = FKept; }
  TRestore(const TRestore&) = delete;
  TRestore& operator=(const TRestore&) = delete;

 private:
  T& FRef;
  T FKept;
};

// The shapes of a page in list order: the visible top-level shapes of the listed
// layers (a layer listed twice gives its shapes twice), or of every layer. Layer
// visibility is a matter of the screen, not of the page.
std::vector<TMyShape*> PageShapes(TMyCAD& cad, const std::vector<int>& LayerIds) {
  std::vector<TMyShape*> shapes;
  for (const auto& s : cad.Shapes) {
    if (!s || !s->Visible() || s->HasParent()) continue;
    if (LayerIds.empty()) {
      shapes.push_back(s.get());
      continue;
    }
    for (int id : LayerIds)
      if (s->LayerId == id) shapes.push_back(s.get());
  }
  return shapes;
}

void DrawShapeTree(TMyCAD& cad, TMyShape& s, TCanvas& canvas, int depth) {
  if (!s.Visible()) return;
  if (depth <= cad.GetShapeCount())  // a group tree that loops (damaged file) stops here
    for (uint32_t index : s.Children) {
      TMyShape* member = cad.GetShapeByIndex(static_cast<int>(index));
      if (member && member != &s) DrawShapeTree(cad, *member, canvas, depth + 1);
    }
  s.Draw(canvas);
}

void CollectTree(TMyCAD& cad, TMyShape& s, std::vector<TMyShape*>& out, int depth) {
  if (std::find(out.begin(), out.end(), &s) != out.end()) return;
  out.push_back(&s);
  if (depth > cad.GetShapeCount()) return;
  for (uint32_t index : s.Children) {
    TMyShape* member = cad.GetShapeByIndex(static_cast<int>(index));
    if (member) CollectTree(cad, *member, out, depth + 1);
  }
}

// Moves a shape tree for drawing and restores the exact stored coordinates
// afterwards: shifting floats there and back would let them drift.
class TShiftedTree {
 public:
  TShiftedTree(TMyCAD& cad, TMyShape& root, float dx, float dy) {
    std::vector<TMyShape*> tree;
    CollectTree(cad, root, tree, 0);
    for (TMyShape* s : tree) {
      FSaved.push_back({s, s->Points, s->LinkPoints, s->InfoPos});
      s->ShiftPoints(dx, dy);
    }
  }
  ~TShiftedTree() {
    for (TSaved& k : FSaved) {
      k.Shape->Points = std::move(k.Points);
      k.Shape->LinkPoints = std::move(k.LinkPoints);
      k.Shape->InfoPos = k.InfoPos;
    }
  }
  TShiftedTree(const TShiftedTree&) = delete;
  TShiftedTree& operator=(const TShiftedTree&) = delete;

 private:
  struct TSaved {
    TMyShape* Shape;
    TArrMyPoint Points, LinkPoints;
    TMyPoint InfoPos;
  };
  std::vector<TSaved> FSaved;
};

void DrawBorder(TMyCAD& cad, TCanvas& c, int W, int H, long double z) {
  if (!cad.PrintABorder()) return;
  c.Pen().SetColor(clBlack);
  c.Pen().SetStyle(psSolid);
  c.Pen().SetWidth(1);
  c.Pen().SetMode(pmCopy);
  c.Brush().SetStyle(bsClear);
  c.Rectangle(Round(cad.PrintABordertoLeft() * z), Round(cad.PrintABordertoTop() * z),
              Round(W - cad.PrintABordertoRight() * z), Round(H - cad.PrintABordertoBottom() * z));
}

// Header and footer. The printer measures the texts at scale 1 and scales the
// measure; the preview measures them in its own pixels.
void DrawHeadFoot(TMyCAD& cad, TCanvas& c, int W, int H, long double z, bool measureAtZoom) {
  const long double scale = measureAtZoom ? z : 1.0L;
  auto xOf = [&](TAlignment a, long double w) {
    switch (a) {
      case taLeftJustify: return Round(cad.PrintABordertoLeft() * z);
      case taRightJustify: return Round(W - w - cad.PrintABordertoRight() * z);
      case taCenter:
      default: return Round((W - w) / 2);
    }
  };
  TSize size{};
  TextExtentRotated(c, cad.PageHead(), *cad.PageHeadFont(), 0, double(scale), size);
  long double w = measureAtZoom ? size.cx : size.cx * z;
  TextOutRotated(c, xOf(cad.PageHeadAlignment(), w), Round(cad.PageHeadToTop() * z), cad.PageHead(),
                 *cad.PageHeadFont(), 0, double(z));

  TextExtentRotated(c, cad.PageFoot(), *cad.PageFootFont(), 0, double(scale), size);
  w = measureAtZoom ? size.cx : size.cx * z;
  const int y = measureAtZoom ? Round(H - (size.cy + cad.PageFootToBottom() * z))
                              : Round(H - (size.cy + cad.PageFootToBottom()) * z);
  TextOutRotated(c, xOf(cad.PageFootAlignment(), w), y, cad.PageFoot(), *cad.PageFootFont(), 0, double(z));
}

// The background bitmap on the printer page, scaled by the print zoom.
void DrawPrintBkBitmap(TMyCAD& cad, TCanvas& c, int W, int H, long double z) {
  TBitmap* bk = cad.BkBitmap();
  if (!bk || bk->Empty()) return;
  const int bw = bk->Width(), bh = bk->Height();
  const int tw = Round(bw * z), th = Round(bh * z);
  const QImage image = bk->ToImage();
  const TRect source = Rect(0, 0, bw, bh);
  switch (cad.BkBitmapMode()) {
    case LeftTop:
      c.CopyRect(Rect(0, 0, tw, th), image, source);
      break;
    case Center: {
      const int l = (W - tw) / 2, t = (H - th) / 2;
      c.CopyRect(Rect(l, t, l + tw, t + th), image, source);
      break;
    }
    case Stretch:
      c.CopyRect(Rect(0, 0, W, H), image, source);
      break;
    case Tiled:
      // A bitmap scaled below one pixel has no tiles to lay (and no tile count).
      if (tw <= 0 || th <= 0) break;
      for (int i = 0; i <= W / tw + 1; ++i)
        for (int j = 0; j <= H / th + 1; ++j)
          c.CopyRect(Rect(i * tw, j * th, (i + 1) * tw, (j + 1) * th), image, source);
      break;
  }
}

}  // namespace

void TMyCAD::PrintPageOn(TCanvas& ACanvas, int W, int H, const std::vector<int>& LayerIds, long double OffX,
                         long double OffY) {
  const long double z = FZoom;
  {
    // The page's background, border and texts move by the offset as the shapes
    // do, so that the paper shows the page as the preview lays it out.
    const TPoint origin = ACanvas.OffsetViewportOrg(-Round(OffX * z), -Round(OffY * z));
    struct TOriginBack {
      TCanvas& Canvas;
      TPoint Origin;
      ~TOriginBack() { Canvas.SetViewportOrg(Origin.X, Origin.Y); }
    } back{ACanvas, origin};
    if (FPrintBackground) {
      ACanvas.Brush().SetColor(FColorOfBackGround);
      ACanvas.Brush().SetStyle(bsSolid);
      ACanvas.FillRect(Rect(0, 0, W, H));
    }
    DrawPrintBkBitmap(*this, ACanvas, W, H, z);
    DrawBorder(*this, ACanvas, W, H, z);
    DrawHeadFoot(*this, ACanvas, W, H, z, false);
  }
  if (Shapes.empty()) return;
  const std::vector<TMyShape*> shapes = PageShapes(*this, LayerIds);
  PaintList.clear();
  for (TMyShape* s : shapes) PaintList.push_back(static_cast<uint32_t>(s->ListIndex));
  for (TMyShape* s : shapes) {
    TShiftedTree shifted(*this, *s, static_cast<float>(-OffX), static_cast<float>(-OffY));
    DrawShapeTree(*this, *s, ACanvas, 0);
  }
}

void TMyCAD::Print(const std::vector<int>& LayerIds, double Scale) {
  TRestore<double> keepZoom(FZoom);
  TPrinter* printer = Printer();
  const int dpi = std::min(printer->GetDeviceCaps(LOGPIXELSX), printer->GetDeviceCaps(LOGPIXELSY));
  FZoom = Scale * dpi / PixelsPerInch();
  printer->SetOrientation(FPageOrientation);
  // The printer's canvas starts at the printable area; moving the shapes by the
  // unprintable margin, in logical units at the print zoom, puts them where they
  // lie on the paper.
  const long double offX = FZoom > 0 ? printer->GetDeviceCaps(PHYSICALOFFSETX) / (long double)FZoom : 0;
  const long double offY = FZoom > 0 ? printer->GetDeviceCaps(PHYSICALOFFSETY) / (long double)FZoom : 0;
  printer->BeginDoc();
  try {
    // The page at the print zoom, laid out from the paper's corner as in the preview.
    PrintPageOn(printer->Canvas(), std::max(0, PageMMToPixels(FPageWidth)), std::max(0, PageMMToPixels(FPageHeight)),
                LayerIds, offX, offY);
  } catch (...) {
    // A half-drawn page is no print: throw the document away rather than leave
    // the printer busy for the next attempt.
    printer->Abort();
    throw;
  }
  printer->EndDoc();
}

void TMyCAD::DrawPageToBitmap(const std::vector<int>& LayerIds, double AZoom, TBitmap& Bitmap) {
  TRestore<double> keepZoom(FZoom);
  FZoom = AZoom;
  Bitmap.SetSize(std::max(0, PageMMToPixels(FPageWidth)), std::max(0, PageMMToPixels(FPageHeight)));
  if (Bitmap.Empty()) return;
  const int W = Bitmap.Width(), H = Bitmap.Height();
  TCanvas& c = Bitmap.Canvas();
  c.Brush().SetColor(FPrintBackground ? FColorOfBackGround : TColor(0xFFFFFF));
  c.Brush().SetStyle(bsSolid);
  c.FillRect(Rect(0, 0, W, H));
  DrawBkBitmap(Bitmap, 0, true, 0);
  DrawBorder(*this, c, W, H, FZoom);
  DrawHeadFoot(*this, c, W, H, FZoom, true);
  if (Shapes.empty()) return;
  for (TMyShape* s : PageShapes(*this, LayerIds)) DrawShapeTree(*this, *s, c, 0);
}
