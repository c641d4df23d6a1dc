#include "scene/SceneSparse.h"

#include <QBrush>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGraphicsEllipseItem>
#include <QGraphicsSimpleTextItem>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>
#include <map>
#include <string>

#include "routines/TextRoutines.h"
#include "scene/SceneDrawing.h"
#include "scene/SceneViews.h"

namespace scene {

namespace {

// The text font as our control draws it at a zoom (its height scaled, then the
// nearest font the system has), kept per zoom.
const QFont& FontAtZoom(double zoom) {
  static std::map<double, QFont> fonts;
  auto [at, fresh] = fonts.try_emplace(zoom);
  if (fresh) {
    std::unique_ptr<TMyCAD> cad = NewControl();
    TFont drawn;
    drawn.SetLogFont(RotatedLogFont(cad->Canvas(), *cad->Font(), 0, zoom, true));
    at->second = drawn.ToQFont();
  }
  return at->second;
}

// A label as a diagram program on Graphics View draws it to read well at every
// zoom: in the font of the view's scale, on whole device pixels, centred on its
// point, as our control draws a caption (a scaled text item spaces its glyphs apart
// from the font of the larger size).
class TDeviceLabel : public QGraphicsItem {
 public:
  TDeviceLabel(QString text, QPointF centre, QGraphicsItem* parent)
      : QGraphicsItem(parent), FText(std::move(text)), FCentre(centre) {
    const QFontMetricsF m(TextFont());
    // Ample for the font at any zoom: the box grows with the scale as the text does.
    FBox = QRectF(centre.x() - m.horizontalAdvance(FText), centre.y() - 2 * m.height(), 2 * m.horizontalAdvance(FText),
                  4 * m.height());
  }
  QRectF boundingRect() const override { return FBox; }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    const QTransform t = painter->worldTransform();
    const QFont& font = FontAtZoom(t.m11());
    const QFontMetrics m(font);
    // The point on the page's pixels at this scale, then the page's place in the
    // window: a scroll moves the text by whole pixels. Halves round up whatever the
    // sign, so that the page's place at -10.5 and 29.5 lies 40 pixels apart, as the
    // scroll moved the pixels.
    auto nearest = [](double v) { return std::floor(v + 0.5); };
    const double cx = nearest(FCentre.x() * t.m11()) + nearest(t.dx());
    const double cy = nearest(FCentre.y() * t.m22()) + nearest(t.dy());
    const int x = int(nearest(cx - m.horizontalAdvance(FText) / 2.0));
    const int y = int(nearest(cy - m.height() / 2.0));
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setFont(font);
    painter->setPen(Qt::black);
    painter->drawText(x, y + m.ascent(), FText);
    painter->restore();
  }

 private:
  QString FText;
  QPointF FCentre;
  QRectF FBox;
};

// A cell of the page: two rectangles side by side at one height, so that their link
// line runs straight across, an ellipse below the left one and a polyline beside it.
constexpr int kCellWidth = 75, kCellHeight = 44, kMargin = 10;
constexpr int kRectWidth = 24, kRectHeight = 14, kRightOffset = 47;
// The page's shape is that of 11020 x 6020.
constexpr double kAspect = 11020.0 / 6020.0;

int Columns(int count) {
  const double area = double(CellCount(count)) * kCellWidth * kCellHeight;
  return std::max(1, int(std::lround(std::sqrt(area * kAspect) / kCellWidth)));
}

struct TCell {
  float X, Y;        // the left rectangle's top-left corner
  int Shift;         // 0-3: how far the cell's shapes sit from their places
  unsigned Colour;   // 0x00BBGGRR, of the rectangles; the ellipse takes its complement
};

TCell CellAt(int c, int columns) {
  uint32_t h = static_cast<uint32_t>(c) * 2654435761u + 777u;
  h ^= h << 13, h ^= h >> 17, h ^= h << 5;
  const int col = c % columns, row = c / columns;
  return TCell{float(kMargin + col * kCellWidth + 2), float(kMargin + row * kCellHeight + 3 + int(h % 4)),
               int((h >> 3) % 4), (h >> 8) & 0xFFFFFF};
}

std::string Caption(int c) { return std::to_string(c % 100); }

// A label below a shape, longer than a rectangle's number.
std::string Label(int c, int k) { return (k ? "Review " : "Step ") + std::to_string(c % 1000); }

// Where a label below a shape is centred: under the middle of its points' box,
// a little below them (labels sit between the cell and the next one down).
TMyPoint LabelCentre(const TArrMyPoint& points) {
  float left = points[0].X, right = left, bottom = points[0].Y;
  for (const TMyPoint& p : points) left = std::min(left, p.X), right = std::max(right, p.X), bottom = std::max(bottom, p.Y);
  return TMyPoint{std::round((left + right) / 2), bottom + 7};
}

// Which of a cell's ellipse (k = 0) and polyline (k = 1) show a label.
bool Labelled(int c, int k) { return k == 0 || c % 2 == 0; }

QColor QtColour(unsigned c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

TArrMyPoint Box(float x, float y, float w, float h) { return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}; }

TArrMyPoint EllipseBox(const TCell& cell) { return Box(cell.X + 2, cell.Y + 17, float(14 + cell.Shift), 12); }

TArrMyPoint PolylinePoints(const TCell& cell) {
  const float x = cell.X + 26, y = cell.Y + 17, s = float(cell.Shift);
  return {{x, y + 12}, {x + 10, y + s}, {x + 22, y + 10}, {x + 40 - s, y + 2}};
}

}  // namespace

int CellCount(int count) { return count / kShapesPerCell; }

const char* CaptionsName(TCaptions captions) {
  return captions == kNoCaptions ? "no captions" : captions == kCentred ? "centred numbers" : "labels below";
}

QSize SparsePage(int count) {
  const int columns = Columns(count), rows = (CellCount(count) + columns - 1) / columns;
  return QSize(2 * kMargin + columns * kCellWidth, 2 * kMargin + rows * kCellHeight);
}

std::unique_ptr<TMyCAD> NewSparseControl(int count) {
  std::unique_ptr<TMyCAD> cad = NewControl();
  const QSize page = SparsePage(count);
  cad->SetBounds(0, 0, page.width(), page.height());
  return cad;
}

void AddSparseShapes(TMyCAD& cad, int count, TCaptions captions) {
  const int columns = Columns(count);
  for (int c = 0; c < CellCount(count); ++c) {
    const TCell cell = CellAt(c, columns);
    TMyShape* ends[2] = {};
    for (int k = 0; k < 2; ++k) {
      const float x = cell.X + float(k * kRightOffset), y = cell.Y;
      if (cad.AddShapeByCode(&cad, SpRectangle, "", Box(x, y, kRectWidth, kRectHeight), 0, "") < 0) return;
      ends[k] = cad.GetSelectedShape();
      ends[k]->Brush()->SetColor(TColor(cell.Colour));
      // The caption as a host gives it, through the shape's Info, centred in the
      // rectangle (a new shape shows it below itself).
      if (captions == kCentred) {
        ends[k]->SetInfo(Caption(c));
        ends[k]->InfoPos = ends[k]->Centre;
      }
      // Link points at the middle of the right and the left side.
      ends[k]->LinkPoints = {{x + kRectWidth, y + kRectHeight / 2.0f}, {x, y + kRectHeight / 2.0f}};
    }
    cad.AddLinkLineByCode("", ends[0], 0, ends[1], 1);
    auto label = [&](int k) {
      TMyShape* s = cad.GetSelectedShape();
      if (captions != kLabels || !s || !Labelled(c, k)) return;
      s->SetInfo(Label(c, k));
      s->InfoPos = LabelCentre(s->Points);
    };
    if (cad.AddShapeByCode(&cad, SpEllipse, "", EllipseBox(cell), 0, "") >= 0) {
      cad.GetSelectedShape()->Brush()->SetColor(TColor(~cell.Colour & 0xFFFFFF));
      label(0);
    }
    if (cad.AddShapeByCode(&cad, SpPolyLine, "", PolylinePoints(cell), 0, "") >= 0) label(1);
  }
  cad.ClearSelection();
  cad.ClearUndo();
}

std::unique_ptr<TMyCAD> BuildSparseOurs(int count, TCaptions captions) {
  std::unique_ptr<TMyCAD> cad = NewSparseControl(count);
  AddSparseShapes(*cad, count, captions);
  return cad;
}

void RouteLink(TSparseQt& d, int cell) {
  const QGraphicsRectItem* left = d.Left[size_t(cell)];
  const QGraphicsRectItem* right = d.Right[size_t(cell)];
  const QRectF a = left->mapRectToScene(left->rect()), b = right->mapRectToScene(right->rect());
  const QPointF from(a.right(), a.center().y()), to(b.left(), b.center().y());
  QPainterPath path(from);
  if (from.y() != to.y()) {
    const double middle = std::round((from.x() + to.x()) / 2);
    path.lineTo(middle, from.y());
    path.lineTo(middle, to.y());
  }
  path.lineTo(to);
  d.Links[size_t(cell)]->setPath(path);
}

TSparseQt BuildSparseQt(int count, TCaptions captions) {
  TSparseQt d;
  const QSize page = SparsePage(count);
  d.Scene = std::make_unique<QGraphicsScene>(0, 0, page.width(), page.height());
  QGraphicsScene& scene = *d.Scene;
  const int cells = CellCount(count), columns = Columns(count);
  d.Left.reserve(size_t(cells));
  d.Right.reserve(size_t(cells));
  d.Links.reserve(size_t(cells));
  const QPen pen = HairPen();
  const QFont& font = TextFont();
  const QFontMetrics metrics(font);
  auto rectItem = [&](const TArrMyPoint& box, const QBrush& brush) {
    return scene.addRect(box[0].X, box[0].Y, box[2].X - box[0].X, box[2].Y - box[0].Y, pen, brush);
  };
  // A text centred on a point, moved with its item.
  auto caption = [&](QGraphicsItem* item, const std::string& words, QPointF centre) {
    const QString text = QString::fromStdString(words);
    auto* t = new QGraphicsSimpleTextItem(text, item);
    t->setFont(font);
    t->setBrush(Qt::black);
    t->setPen(Qt::NoPen);
    t->setPos(centre.x() - float(metrics.horizontalAdvance(text)) / 2, centre.y() - float(metrics.height()) / 2);
  };
  for (int c = 0; c < cells; ++c) {
    const TCell cell = CellAt(c, columns);
    QGraphicsRectItem* ends[2] = {};
    for (int k = 0; k < 2; ++k) {
      const TArrMyPoint box = Box(cell.X + float(k * kRightOffset), cell.Y, kRectWidth, kRectHeight);
      ends[k] = rectItem(box, QtColour(cell.Colour));
      // The caption centred in its rectangle, moved with it.
      if (captions == kCentred)
        caption(ends[k], Caption(c), QPointF(box[0].X + kRectWidth / 2.0, box[0].Y + kRectHeight / 2.0));
    }
    d.Left.push_back(ends[0]);
    d.Right.push_back(ends[1]);
    d.Links.push_back(scene.addPath(QPainterPath(), pen));
    RouteLink(d, c);
    auto label = [&](QGraphicsItem* item, const TArrMyPoint& points, int k) {
      if (captions != kLabels || !Labelled(c, k)) return;
      const TMyPoint at = LabelCentre(points);
      new TDeviceLabel(QString::fromStdString(Label(c, k)), QPointF(at.X, at.Y), item);
    };
    const TArrMyPoint e = EllipseBox(cell);
    label(scene.addEllipse(e[0].X, e[0].Y, e[2].X - e[0].X, e[2].Y - e[0].Y, pen, QtColour(~cell.Colour & 0xFFFFFF)),
          e, 0);
    const TArrMyPoint p = PolylinePoints(cell);
    QPainterPath line(QPointF(p[0].X, p[0].Y));
    for (size_t i = 1; i < p.size(); ++i) line.lineTo(p[i].X, p[i].Y);
    label(scene.addPath(line, pen), p, 1);
  }
  return d;
}

namespace {

// The window-sized part of the page's middle at a zoom, in control pixels.
QRect MiddlePart(int count, double zoom) {
  const QSize page = SparsePage(count);
  const int w = std::min(kViewWidth, int(page.width() * zoom)), h = std::min(kViewHeight, int(page.height() * zoom));
  const int left = int(std::lround(page.width() * zoom / 2)) - w / 2;
  const int top = int(std::lround(page.height() * zoom / 2)) - h / 2;
  return QRect(left, top, w, h);
}

QImage OursPicture(TMyCAD& cad, double zoom, const QRect& part) {
  const double was = cad.Zoom();
  cad.SetZoom(zoom);
  cad.RenderClipRect(Rect(part.left(), part.top(), part.right() + 1, part.bottom() + 1));
  QImage image = cad.OffscreenBitmap->ToImage().convertToFormat(QImage::Format_RGB32);
  cad.SetZoom(was);
  return image;
}

QImage QtPicture(QGraphicsScene& scene, double zoom, const QRect& part) {
  QImage image(part.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHints(QtRenderHints());
  scene.render(&painter, QRectF(0, 0, part.width(), part.height()),
               QRectF(part.left() / zoom, part.top() / zoom, part.width() / zoom, part.height() / zoom));
  return image;
}

}  // namespace

void SparsePictures(int count, TCaptions captions, double zoom, QImage& ours, QImage& theirs) {
  const QRect part = MiddlePart(count, zoom);
  ours = OursPicture(SparseOurs(count, captions), zoom, part);
  theirs = QtPicture(*SparseTheirs(count, captions).Scene, zoom, part);
}

TMyCAD& SparseOurs(int count, TCaptions captions) {
  static std::map<std::pair<int, int>, std::unique_ptr<TMyCAD>> drawings;
  auto& d = drawings[{count, captions}];
  if (!d) d = BuildSparseOurs(count, captions);
  return *d;
}

TSparseQt& SparseTheirs(int count, TCaptions captions) {
  static std::map<std::pair<int, int>, TSparseQt> scenes;
  auto& s = scenes[{count, captions}];
  if (!s.Scene) s = BuildSparseQt(count, captions);
  return s;
}

}  // namespace scene
