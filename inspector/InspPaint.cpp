// Painting of the inspector control's rows in the three looks, and the glyphs,
// check frames and cursor the inspector draws with.
#include <QBitmap>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "InspEditors.h"
#include "components/Services.h"
#include "io/TextUtils.h"

using namespace insp_detail;

namespace {

QColor QtColor(TColor c) {
  // The lowest byte of ColorToRGB is read as red, the next as green and the third as blue.
  const uint32_t rgb = uint32_t(ColorToRGB(c));
  return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

void Fill(TCanvas& canvas, int x1, int y1, int x2, int y2, TColor color) {
  // Empty or inverted rectangles draw nothing; x2 and y2 are exclusive. The brush colour and style
  // are put back, so callers keep their own brush.
  if (x2 <= x1 || y2 <= y1) return;
  const TColor old = canvas.Brush().Color();
  const TBrushStyle oldStyle = canvas.Brush().Style();
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(color);
  canvas.FillRect(Rect(x1, y1, x2, y2));
  canvas.Brush().SetColor(old);
  canvas.Brush().SetStyle(oldStyle);
}
// These are one-pixel lines made as fills. HLine covers x1 up to, but not including, x2.
void HLine(TCanvas& canvas, int x1, int x2, int y, TColor color) { Fill(canvas, x1, y, x2, y + 1, color); }
void VLine(TCanvas& canvas, int x, int y1, int y2, TColor color) { Fill(canvas, x, y1, x + 1, y2, color); }

// The pen, brush and font of a canvas, put back when the scope ends.
class TCanvasState {
 public:
  // The pen, brush and font are copied at construction and assigned back on destruction. PaintRows
  // wraps name and value drawing in it, so settings made there do not carry into the next cell.
  explicit TCanvasState(TCanvas& canvas) : FCanvas(canvas) {
    FPen.Assign(canvas.Pen());
    FBrush.Assign(canvas.Brush());
    FFont.Assign(canvas.Font());
  }
  ~TCanvasState() {
    FCanvas.Pen().Assign(FPen);
    FCanvas.Brush().Assign(FBrush);
    FCanvas.Font().Assign(FFont);
  }
  TCanvasState(const TCanvasState&) = delete;
  TCanvasState& operator=(const TCanvasState&) = delete;

 private:
  TCanvas& FCanvas;
  TPen FPen;
  TBrush FBrush;
  TFont FFont;
};

// Each string is one row from the top, and '#' marks a black pixel. Any other character, or a
// short or missing row, stays white.
QImage MonoGlyph(std::initializer_list<const char*> rows) {
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::white);
  int y = 0;
  for (const char* row : rows) {
    for (int x = 0; x < 8 && row[x]; ++x) {
      if (row[x] == '#') img.setPixel(x, y, qRgb(0, 0, 0));
    }
    ++y;
  }
  return img;
}

}  // namespace

// ---------------------------------------------------------------- helpers

namespace insp_detail {

int RowTextWidth(const TFont& Font, const std::string& Text) {
  // The width is measured with QFontMetrics::horizontalAdvance in the given font, the same metrics
  // DrawRowText elides with.
  return QFontMetrics(Font.ToQFont()).horizontalAdvance(ToQString(Text));
}

void DrawRowText(TCanvas& Canvas, const TRect& R, int X, const std::string& Text) {
  // Nothing is drawn for empty text, or when X is at or past the right edge.
  if (Text.empty() || X >= R.Right) return;
  const QFontMetrics fm(Canvas.Font().ToQFont());
  // Text wider than R.Right - X is cut to what fits and ends with an ellipsis.
  const QString shown = fm.elidedText(ToQString(Text), Qt::ElideRight, R.Right - X);
  // The text is centred by font height. For example, a row from 40 to 57 with font height 13 gives
  // y 42.
  const int y = R.Top + (R.Bottom - R.Top - fm.height()) / 2;
  // A clear brush makes TextRect leave the already painted background as it is.
  const TBrushStyle old = Canvas.Brush().Style();
  Canvas.Brush().SetStyle(bsClear);
  Canvas.TextRect(R, X, y, FromQString(shown));
  Canvas.Brush().SetStyle(old);
}

void DrawCheckFrame(TCanvas& Canvas, int X, int Y, bool Checked) {
  const int s = kCheckSize;
  // This is a 13-pixel sunken box: shadow and dark shadow on the top-left, highlight and light on
  // the bottom-right, with a window-coloured face.
  Fill(Canvas, X, Y, X + s, Y + s, clWindow);
  HLine(Canvas, X, X + s - 1, Y, clBtnShadow);
  VLine(Canvas, X, Y, Y + s - 1, clBtnShadow);
  HLine(Canvas, X, X + s, Y + s - 1, clBtnHighlight);
  VLine(Canvas, X + s - 1, Y, Y + s, clBtnHighlight);
  HLine(Canvas, X + 1, X + s - 2, Y + 1, cl3DDkShadow);
  VLine(Canvas, X + 1, Y + 1, Y + s - 2, cl3DDkShadow);
  HLine(Canvas, X + 1, X + s - 1, Y + s - 2, cl3DLight);
  VLine(Canvas, X + s - 2, Y + 1, Y + s - 1, cl3DLight);
  if (!Checked) return;
  // The tick: three pixels thick, down from the left, then up to the right.
  static const int kTick[7] = {2, 3, 4, 3, 2, 1, 0};
  // Each tick column is 3 pixels tall, starting kTick[i] below Y + 3. For example, column 2 covers
  // Y + 7 to Y + 9.
  for (int i = 0; i < 7; ++i) VLine(Canvas, X + 3 + i, Y + 3 + kTick[i], Y + 6 + kTick[i], clWindowText);
}

void DrawMonoGlyph(QPainter& Painter, int X, int Y, const QImage& Glyph) {
  for (int y = 0; y < Glyph.height(); ++y) {
    for (int x = 0; x < Glyph.width(); ++x) {
      // A pixel counts as black when its red channel is 0. White pixels are skipped and leave the
      // button face as it is.
      if (qRed(Glyph.pixel(x, y)) == 0) Painter.fillRect(X + x, Y + y, 1, 1, Qt::black);
    }
  }
}

QImage MakeExpandGlyph(bool Expanded) {
  // The glyph is a 9 x 9 box with a shadow frame and a bar on row 4 from x 2 to 6. When not
  // expanded, a vertical bar at x 4 adds to it, making a plus; expanded shows a minus.
  QImage img(9, 9, QImage::Format_RGB32);
  img.fill(QtColor(clWindow));
  const QRgb frame = QtColor(clBtnShadow).rgb(), sign = qRgb(0, 0, 0);
  for (int i = 0; i < 9; ++i) {
    img.setPixel(i, 0, frame);
    img.setPixel(i, 8, frame);
    img.setPixel(0, i, frame);
    img.setPixel(8, i, frame);
  }
  for (int i = 2; i <= 6; ++i) img.setPixel(i, 4, sign);
  if (!Expanded) {
    for (int i = 2; i <= 6; ++i) img.setPixel(4, i, sign);
  }
  return img;
}

void RegisterUpDownCursor() {
  // The cursor is registered once. The function returns when there is no Screen or the id already
  // has a cursor.
  if (!Screen || Screen->HasCursor(crUpDown)) return;
  // A vertical double arrow with a white rim, hot spot in the middle.
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  QPolygon arrow;
  arrow << QPoint(15, 2) << QPoint(22, 10) << QPoint(18, 10) << QPoint(18, 21) << QPoint(22, 21) << QPoint(15, 29)
        << QPoint(8, 21) << QPoint(12, 21) << QPoint(12, 10) << QPoint(8, 10);
  p.setPen(Qt::white);
  p.setBrush(Qt::black);
  p.drawPolygon(arrow);
  p.end();
  // The hot spot at 15,15 lies on the arrow's shaft, near its vertical middle.
  Screen->SetCursors(crUpDown, QCursor(QPixmap::fromImage(img), 15, 15));
}

}  // namespace insp_detail

const QImage& TInspectorButton::Glyph(TButtonType Type) {
  // The glyphs are built once on first use as function statics, so the returned references stay
  // valid. A btNone or unknown type gets a null image.
  static const QImage dropDown = MonoGlyph({"", "", "######", " #### ", "  ##  ", "", "", ""});
  static const QImage upDown = MonoGlyph({"   ##   ", "  ####  ", " ###### ", "", "", " ###### ", "  ####  ", "   ##   "});
  static const QImage dialog = MonoGlyph({"", "", "", "", "", "## ## ##", "## ## ##", ""});
  static const QImage none;
  switch (Type) {
    case btDropDown:
      return dropDown;
    case btUpDown:
      return upDown;
    case btDialog:
      return dialog;
    default:
      return none;
  }
}

// ---------------------------------------------------------------- rows

QImage TCustomInspector::RenderRows() {
  // The canvas is scoped so that it ends before Image() is read from the target.
  TQImageTarget target(std::max(1, ClientWidth()), std::max(1, ClientHeight()));
  {
    TCanvas canvas(&target);
    PaintRows(canvas);
  }
  return target.Image();
}

void TCustomInspector::paintEvent(QPaintEvent* e) {
  // All rows are rendered into FBack on each paint. The clip region then limits which part is
  // copied to the screen.
  FBack = RenderRows();
  QPainter p(this);
  p.setClipRegion(e->region());
  const int b = BorderWidth();
  p.drawImage(b, b, FBack);
  if (b > 0) {
    // A single border is the sunken edge of a list box: shadow and dark shadow
    // on the left and top, highlight and light on the right and bottom.
    const int w = Width(), h = Height();
    // Inset 0 draws the outer line and inset 1 the inner one. The top and left lines stop one
    // pixel short of the bottom and right corner.
    const auto edge = [&](int inset, TColor topLeft, TColor bottomRight) {
      p.setPen(QtColor(topLeft));
      p.drawLine(inset, inset, w - 2 - inset, inset);
      p.drawLine(inset, inset, inset, h - 2 - inset);
      p.setPen(QtColor(bottomRight));
      p.drawLine(w - 1 - inset, inset, w - 1 - inset, h - 1 - inset);
      p.drawLine(inset, h - 1 - inset, w - 1 - inset, h - 1 - inset);
    };
    edge(0, clBtnShadow, clBtnHighlight);
    edge(1, cl3DDkShadow, cl3DLight);
  }
  if (FXorShown) {
    // The splitter being dragged: a silver line XOR-ed across the client height.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(b + FSplitterDragX, b, 1, ClientHeight(), QtColor(clSilver));
  }
}

void TCustomInspector::PaintRows(TCanvas& Canvas) {
  Fill(Canvas, 0, 0, ClientWidth(), ClientHeight(), Color());
  const int rows = int(FItems.size());
  // Rows are painted from FTopIndex until one starts below the client area.
  for (int row = FTopIndex; row < rows; ++row) {
    const TRect r = ItemRect(row);
    if (r.Top >= ClientHeight()) break;
    Canvas.Font().Assign(FFont);
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.SetBkMode(TRANSPARENT);
    const TRect nameCell = Rect(r.Left, r.Top, r.Left + FSplitter, r.Bottom);
    Canvas.Brush().SetColor(Color());
    Canvas.Font().SetColor(clWindowText);
    {
      // TCanvasState puts the pen, brush and font back after the name, so the value starts from
      // the settings made here.
      TCanvasState keep(Canvas);
      DrawName(Canvas, row, nameCell);
    }
    Canvas.Font().SetColor(clNavy);
    const TRect valueCell = Rect(r.Left + FSplitter + 1, r.Top, r.Right, r.Bottom);
    // At design time, values are drawn directly without saving the canvas state.
    if (Designing()) {
      DrawValue(Canvas, row, valueCell);
    } else if (row == FItemIndex && GetInplaceEditorType(row) != ieNone) {
      // The in-place editor covers the cell.
      Fill(Canvas, valueCell.Left, valueCell.Top, valueCell.Right, valueCell.Bottom - 1, clWindow);
    } else {
      TCanvasState keep(Canvas);
      DrawValue(Canvas, row, valueCell);
    }
    DrawSeparator(Canvas, row, r);
    // The focus frame reaches two pixels into the row above. It is drawn again after the loop, so
    // nothing painted later in the loop covers it.
    if (row == FItemIndex) DrawFocusFrame(Canvas, row, r);
    DrawSplitter(Canvas, row, r);
  }
  if (rows > 0 && FCurrentRow >= FTopIndex && FCurrentRow < rows) DrawFocusFrame(Canvas, FCurrentRow, ItemRect(FCurrentRow));
}

void TCustomInspector::DrawName(TCanvas& Canvas, int Row, const TRect& R) {
  // The row's brush colour and font are set first. A set OnDrawName then replaces the built-in
  // painting.
  Canvas.Brush().SetColor(GetNameColor(Row));
  GetNameFont(Row, Canvas.Font());
  if (OnDrawName) OnDrawName(this, Row, Canvas, R);
  else PaintBuiltInName(Canvas, Row, R);
}

void TCustomInspector::DrawValue(TCanvas& Canvas, int Row, const TRect& R) {
  // The row's brush colour and font are set first. A set OnDrawValue then replaces the built-in
  // painting.
  Canvas.Brush().SetColor(GetValueColor(Row));
  GetValueFont(Row, Canvas.Font());
  if (OnDrawValue) OnDrawValue(this, Row, Canvas, R);
  else PaintBuiltInValue(Canvas, Row, R);
}

void TCustomInspector::PaintBuiltInName(TCanvas& Canvas, int Row, const TRect& R) {
  const int level = GetLevel(Row);
  const int indent = GetIndent();
  const TExpandState state = GetExpandState(Row);
  const QImage* glyph = state == esExpand ? &FExpandGlyph : state == esCollapse ? &FCollapseGlyph : nullptr;
  const int glyphY = R.Top + (R.Bottom - R.Top - FExpandGlyph.height()) / 2;
  const int middle = R.Top + (R.Bottom - R.Top) / 2;
  const std::string name = GetName(Row);
  // In the tree and magic looks, step is one level's width; classic uses indent alone. For
  // example, classic with level 2 and indent 10 puts the glyph at R.Left + 22 and the text at
  // R.Left + 34.
  const int step = indent + 2;
  switch (FPaintStyle) {
    case psClassic:
      Canvas.FillRect(R);
      if (glyph) Canvas.Draw(R.Left + level * indent + 2, glyphY, *glyph);
      DrawRowText(Canvas, R, R.Left + (level + 1) * indent + 4, name);
      break;
    case psTree: {
      // For each depth, whether the tree goes on below this row: the first later
      // row at that depth or shallower sits exactly at that depth.
      const int rows = int(FItems.size());
      for (int d = 0; d <= level; ++d) {
        bool continues = false;
        for (int next = Row + 1; next < rows; ++next) {
          const int l = GetLevel(next);
          if (l <= d) {
            continues = l == d;
            break;
          }
        }
        // Ancestor depths draw a line only where their branch continues. The row's own depth
        // always draws, stopping at the middle when no sibling follows.
        if (d < level && !continues) continue;
        // For example, indent 10 gives a step of 12, so depth 1 has its line at R.Left + 17.
        const int x = R.Left + d * step + indent / 2;
        // Lines start two pixels above the row to join the row above. The first row starts at its
        // middle.
        const int top = Row == 0 ? middle : R.Top - 2;
        const int bottom = (d == level && !continues) ? middle : R.Bottom;
        VLine(Canvas, x, top, bottom, clBtnShadow);
      }
      HLine(Canvas, R.Left + level * step + indent / 2, R.Left + (level + 1) * step - 1, middle, clBtnShadow);
      if (glyph) Canvas.Draw(R.Left + level * step + 2, glyphY, *glyph);
      const int x = R.Left + (level + 1) * step + 2;
      const TRect text = Rect(x, R.Top + 1, R.Right - 1, R.Bottom - 1);
      if (!name.empty() && x < text.Right) {
        const int width = std::min(RowTextWidth(Canvas.Font(), name), text.Right - x);
        // Only the text's span, plus 2 pixels on each side, is filled, so tree lines outside it
        // stay visible.
        Canvas.FillRect(Rect(x - 2, text.Top, std::min(x + width + 2, R.Right), text.Bottom));
        DrawRowText(Canvas, text, x, name);
      }
      break;
    }
    case psMagic:
      // The fill starts at the row's level edge, leaving the columns left of it as PaintRows
      // filled them.
      Canvas.FillRect(Rect(R.Left + level * step - 1, R.Top, R.Right, R.Bottom));
      if (glyph) Canvas.Draw(R.Left + level * step + 2, glyphY, *glyph);
      VLine(Canvas, R.Left + level * step - 1, R.Top, R.Bottom, clBtnShadow);
      if (glyph) VLine(Canvas, R.Left + (level + 1) * step - 1, R.Top, R.Bottom, clBtnShadow);
      DrawRowText(Canvas, R, R.Left + (level + 1) * step + 2, name);
      break;
  }
}

void TCustomInspector::PaintBuiltInValue(TCanvas& Canvas, int Row, const TRect& R) {
  Canvas.FillRect(R);
  // The bottom pixel row is left out for the separator.
  const TRect inner = Rect(R.Left, R.Top, R.Right, R.Bottom - 1);
  switch (GetInplaceEditorType(Row)) {
    case ieCheckBox:
      // The box is centred vertically; a 17-pixel row gives (16 - 13) / 2 = 1.
      DrawCheckFrame(Canvas, inner.Left + 1, inner.Top + (inner.Bottom - inner.Top - kCheckSize) / 2,
                     ReadsTrue(GetValue(Row)));
      break;
    default:
      DrawRowText(Canvas, inner, inner.Left + 1, GetValue(Row));
      break;
  }
}

void TCustomInspector::DrawSeparator(TCanvas& Canvas, int Row, const TRect& R) {
  const int y = R.Bottom - 1;
  const int step = GetIndent() + 2;
  switch (FPaintStyle) {
    case psClassic:
      // The separator is dotted, every other pixel, starting at an even x so the dots line up from
      // row to row.
      for (int x = R.Left + (R.Left & 1); x < R.Right; x += 2) Fill(Canvas, x, y, x + 1, y + 1, clBtnShadow);
      break;
    case psTree:
      // In the tree look, the last row's separator takes the control colour and the others the
      // row's value colour.
      HLine(Canvas, FSplitter, R.Right, y, Row + 1 < int(FItems.size()) ? GetValueColor(Row) : Color());
      break;
    case psMagic: {
      const int level = GetLevel(Row);
      // In the magic look, the separator starts at the shallower level of this row and the next.
      const int m = Row + 1 < int(FItems.size()) ? std::min(level, GetLevel(Row + 1)) : level;
      HLine(Canvas, R.Left + m * step - 1, R.Right, y, clBtnShadow);
      break;
    }
  }
}

void TCustomInspector::DrawSplitter(TCanvas& Canvas, int Row, const TRect& R) {
  if (FPaintStyle == psClassic) {
    // The classic splitter is a shadow and highlight pair. In the focused row it stops 2 pixels
    // short, where the focus frame's bottom lines are.
    const int bottom = Row == FItemIndex ? R.Bottom - 2 : R.Bottom;
    VLine(Canvas, FSplitter - 1, R.Top, bottom, clBtnShadow);
    VLine(Canvas, FSplitter, R.Top, bottom, clBtnHighlight);
  } else {
    VLine(Canvas, FSplitter, R.Top, R.Bottom, clBtnShadow);
  }
}

void TCustomInspector::DrawFocusFrame(TCanvas& Canvas, int, const TRect& R) {
  // Only the classic look draws a frame: black and shadow on the top-left, highlight and light on
  // the bottom-right. It starts 2 pixels above the row.
  if (FPaintStyle != psClassic) return;
  const int top = R.Top - 2;
  HLine(Canvas, R.Left, R.Right, top, clBlack);
  VLine(Canvas, R.Left, top, R.Bottom, clBlack);
  VLine(Canvas, R.Right - 1, top, R.Bottom, clBtnHighlight);
  HLine(Canvas, R.Left, R.Right, R.Bottom - 1, clBtnHighlight);
  VLine(Canvas, R.Left + 1, top + 1, R.Bottom - 1, clBtnShadow);
  HLine(Canvas, R.Left + 1, R.Right - 1, top + 1, clBtnShadow);
  HLine(Canvas, R.Left + 1, R.Right - 1, R.Bottom - 2, cl3DLight);
}
