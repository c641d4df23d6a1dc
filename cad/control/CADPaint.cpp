// The paint pipeline of the drawing control: the requested area is rendered
// (background colour, background bitmap, grid, shapes, link points) into the
// control's front image, or into OffscreenBitmap when a host asks for an area, and
// the selection's handles go on top.
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <span>

#include "control/CAD.h"
#include "control/Grid.h"
#include "control/PaintBoxes.h"
#include "control/PickIndex.h"
#include "links/LinkHops.h"

namespace {

// Sets a flag for a scope and clears it again, also when painting throws.
class TFlagScope {
 public:
  explicit TFlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
  ~TFlagScope() { FFlag = false; }

 private:
  bool& FFlag;
};

// Shifts a canvas's viewport for a scope. Painting moves the picture, never the
// shapes: their stored coordinates stay exactly as they were, even after an error.
class TViewportScope {
 public:
  TViewportScope(TCanvas& canvas, int dx, int dy) : FCanvas(canvas), FOld(canvas.OffsetViewportOrg(dx, dy)) {}
  ~TViewportScope() { FCanvas.SetViewportOrg(FOld.X, FOld.Y); }

 private:
  TCanvas& FCanvas;
  TPoint FOld;
};

// Gives a field a value for a scope and puts the old one back, also on an error.
template <class T>
class TValueScope {
 public:
  TValueScope(T& field, T value) : FField(field), FOld(field) { FField = value; }
  ~TValueScope() { FField = FOld; }

 private:
  T& FField;
  T FOld;
};

}  // namespace

static void AskForObject(const TMyShape* s) {
  for (size_t at = 0; at < sizeof(TMyShape); at += 64) AskFor(reinterpret_cast<const char*>(s) + at);
}

// What painting a shape reads beside the shape object; the object must be asked
// for first, or these reads wait for it.
static void AskForParts(const TMyShape* s) {
  AskFor(s->Points.data());
  AskFor(s->LinkPoints.data());
  AskFor(s->Pen());
  AskFor(s->Brush());
  AskFor(s->Font());
  AskFor(s->GradientBitmap.get());
  AskFor(s->MultiInfoList());  // every caption with a list asks how many lines it has
}

// Asks for the shapes' objects, then for what they hold, all at once before any is
// used: a strip scrolled into view finds them out of the cache, and waiting for
// each in turn costs more than testing and painting it. A few dozen at a time, so
// that what was asked for is still there when it is used.
static void AskForShapes(const TMyCAD& cad, std::span<const int> indexes, bool Boxes) {
  if (!Boxes) {
    // Without paint boxes to work out, the listing reads one line of each shape; more
    // asked at once would only queue ahead of it.
    for (int i : indexes)
      if (const TMyShape* s = cad.Shapes[size_t(i)].get()) AskFor(&s->ParentIndex);
    return;
  }
  for (int i : indexes)
    if (const TMyShape* s = cad.Shapes[size_t(i)].get()) AskForObject(s);
  for (int i : indexes)
    if (const TMyShape* s = cad.Shapes[size_t(i)].get()) AskForParts(s);
}

// The canvas as every shape finds it: a shape's pixels depend on that shape alone,
// not on the pen, brush, background or font an earlier one left (which one that is
// depends on what the repaint's area holds).
static void ResetShapeCanvas(TCanvas& canvas) {
  static const TFont fresh;
  TPen& pen = canvas.Pen();
  pen.SetColor(clBlack);
  pen.SetStyle(psSolid);
  pen.SetWidth(1);
  pen.SetMode(pmCopy);
  canvas.Brush().SetColor(clWhite);
  canvas.Brush().SetStyle(bsSolid);
  // The font only where the shape before changed it: most shapes show no text.
  thread_local const TFont* resetFont = nullptr;
  thread_local uint32_t resetGeneration = 0;
  TFont& font = canvas.Font();
  if (&font != resetFont || font.Generation() != resetGeneration) {
    font.Assign(fresh);
    resetFont = &font;
    resetGeneration = font.Generation();
  }
  canvas.SetBkMode(OPAQUE);
  canvas.SetBkColor(clWhite);
  canvas.SetTextAlign(TA_LEFT | TA_TOP);
  canvas.SetTextCharacterExtra(0);
}

static void DrawTree(TMyCAD& cad, TMyShape& s, TCanvas& canvas, int depth) {
  if (!s.Visible()) return;
  if (depth <= cad.GetShapeCount())
    for (uint32_t index : s.Children) {
      TMyShape* member = cad.GetShapeByIndex(static_cast<int>(index));
      if (member && member != &s) DrawTree(cad, *member, canvas, depth + 1);
    }
  ResetShapeCanvas(canvas);
  s.Draw(canvas);
}

static void DrawLinkPointTree(TMyCAD& cad, TMyShape& s, TCanvas& canvas, int depth) {
  // A hidden shape shows nothing, its link marks included.
  if (!s.Visible()) return;
  s.DrawLinkPoints(canvas);
  if (depth > cad.GetShapeCount()) return;
  for (uint32_t index : s.Children) {
    TMyShape* member = cad.GetShapeByIndex(static_cast<int>(index));
    if (member && member != &s) DrawLinkPointTree(cad, *member, canvas, depth + 1);
  }
}

void TMyCAD::Paint() {
  if (Busy) return;
  TFlagScope busy(Busy);
  TCanvas& c = Canvas();
  if (!PaintCanvasReady()) {
    const TRect clip = c.ClipRect();
    RenderClipRect(clip);
    if (!OffscreenBitmap->Empty())
      c.CopyRect(clip, OffscreenBitmap->Canvas(), Rect(0, 0, OffscreenBitmap->Width(), OffscreenBitmap->Height()));
  } else {
    // The front image already is the off-screen picture that the paint event blits:
    // the area is rendered straight into it instead of into a bitmap of its own and
    // copied over. Its second canvas keeps the host's pen and brush on Canvas().
    TCanvas& front = PaintCanvas();
    const TRect clip = front.ClipRect();
    if (clip.Right > clip.Left && clip.Bottom > clip.Top) {
      FillPaintPart(clip, FColorOfBackGround);
      TViewportScope at(front, clip.Left, clip.Top);
      RenderArea(front, clip, true);
    }
  }
  DrawSelectionHandles();
  // The repaint wiped the hover mark; put it back so that the control's hover
  // fields keep describing what is on screen (the next removal XORs it away).
  if (HoverLinkPointIndex >= 0 && HoverLinkPointShape) {
    const bool listed = std::any_of(Shapes.begin(), Shapes.end(),
                                    [&](const auto& s) { return s.get() == HoverLinkPointShape; });
    if (listed && !HoverLinkPointShape->Locked() && HoverLinkPointIndex < HoverLinkPointShape->GetLinkPointCount()) {
      TMyPoint p;
      HoverLinkPointShape->GetScreenLinkPoint(HoverLinkPointIndex, p);
      HoverLinkPointShape->DrawHoverMark(c, p);
    } else {
      ResetHoverLinkPoint();
    }
  }
  if (OnPaint && !FDestroying) OnPaint(this);
}

void TMyCAD::RenderClipRect(const TRect& Rect) {
  const int w = Rect.Right - Rect.Left;
  const int h = Rect.Bottom - Rect.Top;
  if (w <= 0 || h <= 0) {
    OffscreenBitmap->SetSize(0, 0);
    return;
  }
  OffscreenBitmap->SetSize(w, h);
  RenderArea(OffscreenBitmap->Canvas(), Rect, false);
}

void TMyCAD::RenderArea(TCanvas& ACanvas, const TRect& Rect, bool Filled) {
  const int w = Rect.Right - Rect.Left;
  const int h = Rect.Bottom - Rect.Top;
  if (!Filled) FillBackgroundOn(ACanvas, w, h);
  DrawBkBitmapOn(ACanvas, w, h, -Rect.Left, false, -Rect.Top);
  DrawGridOn(ACanvas, w, h, *FGridOperation, FZoom, Rect.Left, Rect.Top);
  PaintShapes(ACanvas, Rect);
}

void TMyCAD::FillBackground(TBitmap& Bitmap) {
  if (!Bitmap.Empty()) FillBackgroundOn(Bitmap.Canvas(), Bitmap.Width(), Bitmap.Height());
}

void TMyCAD::FillBackgroundOn(TCanvas& ACanvas, int W, int H) {
  ACanvas.Brush().SetColor(FColorOfBackGround);
  ACanvas.Brush().SetStyle(bsSolid);
  ACanvas.FillRect(Rect(0, 0, W, H));
}

void TMyCAD::DrawBkBitmap(TBitmap& Bitmap, int DX, bool ByTargetSize, int DY) {
  if (!Bitmap.Empty()) DrawBkBitmapOn(Bitmap.Canvas(), Bitmap.Width(), Bitmap.Height(), DX, ByTargetSize, DY);
}

// The tile repeated Across times across and Down times down, each pixel copied as it
// is, made by doubling what is already there. Null for a tile the painter cannot
// paint on (indexed, one bit), which is then copied tile by tile.
static QImage TileBlock(const QImage& Tile, int Across, int Down) {
  const QImage::Format format = Tile.format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied)
    return QImage();
  const int w = Tile.width(), h = Tile.height();
  QImage block(w * Across, h * Down, format);
  if (block.isNull()) return block;
  QPainter p(&block);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(0, 0, Tile);
  for (int done = w; done < block.width(); done *= 2) {
    const int more = std::min(done, block.width() - done);
    p.drawImage(done, 0, block.copy(0, 0, more, h));
  }
  for (int done = h; done < block.height(); done *= 2) {
    const int more = std::min(done, block.height() - done);
    p.drawImage(0, done, block.copy(0, 0, block.width(), more));
  }
  return block;
}

void TMyCAD::DrawBkBitmapOn(TCanvas& c, int TW, int TH, int DX, bool ByTargetSize, int DY) {
  const int bw = FBkBitmap->Width();
  const int bh = FBkBitmap->Height();
  if (bw <= 0 || bh < 1) return;
  const int W = Width();
  const int H = Height();
  const QImage image = FBkBitmap->ToImage();
  const TRect source = Rect(0, 0, bw, bh);
  switch (FBkBitmapMode) {
    case LeftTop:
      c.CopyRect(Rect(DX, DY, DX + bw, DY + bh), image, source);
      break;
    case Center: {
      const int cx = (W - bw) / 2;
      const int cy = (H - bh) / 2;
      c.CopyRect(Rect(cx + DX, cy + DY, cx + bw + DX, cy + bh + DY), image, source);
      break;
    }
    case Stretch:
      c.StretchDraw(Rect(DX, DY, DX + W, DY + H), image);
      break;
    case Tiled: {
      const int aw = ByTargetSize ? TW : W;
      const int ah = ByTargetSize ? TH : H;
      // Only the tiles that reach the target are copied: a control made huge by
      // its zoom would otherwise cost billions of copies for a small bitmap.
      auto firstLast = [](int64_t count, int64_t size, int64_t offset, int64_t extent) {
        const int64_t first = std::max<int64_t>(0, (-offset) / size - 1);
        const int64_t last = std::min<int64_t>(count, (extent - offset) / size + 1);
        return std::pair{first, last};
      };
      const auto [i0, i1] = firstLast(aw / bw, bw, DX, TW);
      const auto [j0, j1] = firstLast(ah / bh, bh, DY, TH);
      if (i1 < i0 || j1 < j0) break;
      // A small bitmap goes in blocks of its tiles about 256 pixels wide: a page
      // tiled with a bitmap of a few pixels would otherwise take millions of copies.
      constexpr int64_t kBlockPixels = 256;
      const int64_t across = std::clamp<int64_t>(kBlockPixels / bw, 1, i1 - i0 + 1);
      const int64_t down = std::clamp<int64_t>(kBlockPixels / bh, 1, j1 - j0 + 1);
      const QImage block = across * down > 1 ? TileBlock(image, int(across), int(down)) : QImage();
      const int64_t stepX = block.isNull() ? 1 : across, stepY = block.isNull() ? 1 : down;
      for (int64_t i = i0; i <= i1; i += stepX) {
        for (int64_t j = j0; j <= j1; j += stepY) {
          const int64_t nx = std::min(stepX, i1 - i + 1), ny = std::min(stepY, j1 - j + 1);
          const TRect at = Rect(int(i * bw + DX), int(j * bh + DY), int((i + nx) * bw + DX), int((j + ny) * bh + DY));
          if (block.isNull())
            c.CopyRect(at, image, source);
          else
            c.CopyRect(at, block, Rect(0, 0, int(nx * bw), int(ny * bh)));
        }
      }
      break;
    }
  }
}

void TMyCAD::DrawGrid(TBitmap& Bitmap, const TRect& Rect) {
  if (Bitmap.Empty()) return;
  DrawGridOn(Bitmap.Canvas(), Bitmap.Width(), Bitmap.Height(), *FGridOperation, FZoom, Rect.Left, Rect.Top);
}


void TMyCAD::PaintShapes(TCanvas& ACanvas, const TRect& Rect) {
  PaintList.clear();
  std::vector<TMyShape*> listed;
  // Only the shapes whose paint box meets Rect can take part; the index lists them
  // in list order, and each is tested as the scan of the whole list would test it.
  std::vector<int> candidates;
  TPickBox query = OrderedBox(Rect);
  bool exact = false;
  const TPickIndex* index = CurrentPaintIndex(query, exact);
  if (index) {
    index->CandidatesIn(query, candidates);
  } else {
    candidates.resize(Shapes.size());
    for (size_t i = 0; i < candidates.size(); ++i) candidates[i] = static_cast<int>(i);
  }
  constexpr size_t kAskedAhead = 64;
  for (size_t from = 0; from < candidates.size(); from += kAskedAhead) {
    const std::span<const int> some(candidates.data() + from, std::min(kAskedAhead, candidates.size() - from));
    AskForShapes(*this, some, !exact);
    for (int i : some) {
      const auto& s = Shapes[size_t(i)];
      if (!s || s->HasParent() || !IsLayerVisible(s->LayerId)) continue;
      // An index made at this zoom for the drawing as it is holds each shape's very
      // paint box, and gave only those that meet Rect.
      const bool met = exact && !index->LiesEverywhere(i);
      if (!met && !PaintBoxMeetsRect(*this, *s, Rect)) continue;
      PaintList.push_back(static_cast<uint32_t>(s->ListIndex));
      listed.push_back(s.get());
    }
  }
  TViewportScope offset(ACanvas, -Rect.Left, -Rect.Top);
  {
    // The crossings' storage is kept from paint to paint; a paint within a paint
    // makes its own.
    std::unique_ptr<TLinkHopIndex> nested;
    std::unique_ptr<TLinkHopIndex>& hops = FHopStoreBusy ? nested : FHopStore;
    TValueScope<bool> busy(FHopStoreBusy, true);
    TValueScope<std::unique_ptr<TLinkHopIndex>*> wanted(FPaintHops, FCrossLine ? &hops : nullptr);
    TValueScope<TLinkHopIndex*> active(HopIndex, nullptr);
    // Between its test above and its drawing, the drawing of the shapes before it
    // has pushed a shape out of the cache: it is asked for again a few shapes ahead.
    constexpr size_t kObjectAhead = 4, kPartsAhead = 2;
    for (size_t k = 0; k < listed.size(); ++k) {
      if (k + kObjectAhead < listed.size()) AskForObject(listed[k + kObjectAhead]);
      if (k + kPartsAhead < listed.size()) AskForParts(listed[k + kPartsAhead]);
      DrawTree(*this, *listed[k], ACanvas, 0);
    }
  }
  // Link marks show only with hot points and hot links on; without them the pass
  // would only fetch every painted shape again.
  if (HotShow() && ShowHotLink())
    for (TMyShape* s : listed) DrawLinkPointTree(*this, *s, ACanvas, 0);
}

TLinkHopIndex* TMyCAD::PaintHops() {
  // No link line has drawn yet, so the routes are those the paint began with.
  if (!HopIndex && FPaintHops) {
    if (!*FPaintHops) *FPaintHops = std::make_unique<TLinkHopIndex>();
    (*FPaintHops)->Fill(*this);
    HopIndex = FPaintHops->get();
  }
  return HopIndex;
}

void TMyCAD::DrawSelectionHandles() {
  if (!FHotShow) return;
  TCanvas& c = Canvas();
  auto shown = [&](TMyShape* s) { return s && s->Visible() && IsLayerVisible(s->LayerId); };
  if (SelectedChild) {
    if (shown(SelectedChild)) SelectedChild->DrawHotPoints(c);
    return;
  }
  for (TMyShape* s : Selection)
    if (shown(s)) s->DrawHotPoints(c);
}
