/*
 * Builds the scene benchmark's dense drawing twice, once in our control and once as Graphics View
 * items, from one list of primitives that PrimAt derives from each index alone, so BuildOurs and
 * BuildQt place the same shapes without sharing state. TextFont, HairPen and QtRenderHints make
 * the Qt side draw the same ink as ours. Ours and Theirs keep each built drawing in a
 * function-static map keyed by count and gradient flag, so a drawing is built on first use and
 * then lives until the process exits.
 */
#include "scene/SceneDrawing.h"

#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLinearGradient>
#include <QPen>

#include <map>
#include <utility>

#include <unistd.h>

#include "routines/TextRoutines.h"
#include "shapes/Line.h"

namespace scene {

TPrim PrimAt(int i) {
  // The seed depends only on i, and each next() call advances a 32-bit xorshift, so the order of
  // the fields drawn below fixes every drawing: reordering them changes all primitives on both
  // sides.
  uint32_t h = static_cast<uint32_t>(i) * 2654435761u + 12345u;
  auto next = [&h] {
    h ^= h << 13, h ^= h >> 17, h ^= h << 5;
    return h;
  };
  TPrim p;
  p.Kind = i % 5;
  p.W = 10.0f + float(next() % 30);
  p.H = 8.0f + float(next() % 24);
  // X lies in 0..1874 and W is at most 39, so X + W stays at most 1913, inside the 1920 page;
  // likewise Y is at most 1044 and Y + H at most 1075, under 1080.
  p.X = float(next() % unsigned(kWidth - 45));
  p.Y = float(next() % unsigned(kHeight - 35));
  p.Colour = next() & 0xFFFFFF;
  return p;
}

std::string TextOf(int i) {
  // For example, i = 1234 gives "T234".
  std::string text = std::to_string(i % 1000);
  text.insert(text.begin(), 'T');
  return text;
}

namespace {

TArrMyPoint BoxPoints(const TPrim& p) {
  return {{p.X, p.Y}, {p.X + p.W, p.Y}, {p.X + p.W, p.Y + p.H}, {p.X, p.Y + p.H}};
}

TArrMyPoint TrianglePoints(const TPrim& p) {
  return {{p.X, p.Y + p.H}, {p.X + p.W / 2, p.Y}, {p.X + p.W, p.Y + p.H}};
}

// Reads red from the low byte, so 0x0000FF is pure red.
QColor QtColour(unsigned c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

}  // namespace

std::unique_ptr<TMyCAD> NewControl() {
  auto cad = std::make_unique<TMyCAD>(nullptr);
  cad->SetBounds(0, 0, kWidth, kHeight);
  cad->GridOperation()->SetGridType(gNone);
  cad->SetShowHotLink(false);
  cad->SetArrowLength(kArrowLength);
  cad->SetArrowAngle(kArrowAngle);
  return cad;
}

// The font our text shapes draw with at zoom 1 (its size as a pixel height and
// its antialiasing included), made as they make it, so that the Graphics View
// texts follow whatever our default becomes.
const QFont& TextFont() {
  // Built once, on the first call, from a throwaway control whose new text shape is the selected
  // one; without one it falls back to a default QFont.
  static const QFont font = [] {
    std::unique_ptr<TMyCAD> cad = NewControl();
    cad->AddShapeByCode(cad.get(), SpText, "", {{0, 0}, {40, 0}, {40, 20}, {0, 20}}, 0, "T");
    const TMyShape* s = cad->GetSelectedShape();
    if (!s) return QFont();
    TFont drawn;
    drawn.SetLogFont(RotatedLogFont(cad->Canvas(), *s->Font(), 0, 1.0, true));
    return drawn.ToQFont();
  }();
  return font;
}

std::unique_ptr<TMyCAD> BuildOurs(int count, bool gradients) {
  std::unique_ptr<TMyCAD> cad = NewControl();
  for (int i = 0; i < count; ++i) {
    const TPrim p = PrimAt(i);
    // Stays -1 unless the add succeeds; a failed add or no selected shape leaves that primitive
    // uncoloured.
    int number = -1;
    switch (p.Kind) {
      case 0:
      case 1:
        number = cad->AddShapeByCode(cad.get(), p.Kind == 0 ? SpRectangle : SpEllipse, "", BoxPoints(p), 0, "");
        break;
      case 2:
        number = cad->AddShapeByCode(cad.get(), SpLine, "", {{p.X, p.Y}, {p.X + p.W, p.Y + p.H}}, 0, "");
        break;
      case 3:
        number = cad->AddShapeByCode(cad.get(), SpPolygon, "", TrianglePoints(p), 0, "");
        break;
      default:
        number = cad->AddShapeByCode(cad.get(), SpText, "", BoxPoints(p), 0, TextOf(i));
        break;
    }
    TMyShape* s = cad->GetSelectedShape();
    if (number < 0 || !s) continue;
    s->Brush()->SetColor(TColor(p.Colour));
    if (p.Kind == 0 && gradients) {
      // From the colour on the left to white on the right, with no fill over it.
      s->SetColorBegin(TColor(p.Colour));
      s->SetColorEnd(clWhite);
      s->SetGradientStyle(gsLinearV);
      s->Brush()->SetStyle(bsClear);
    }
    // Safe to cast only because kind 2 was added as SpLine just above.
    if (p.Kind == 2) static_cast<TMyLine*>(s)->SetArrowStyle(ARight);
  }
  // The last added shape stays selected and the adds fill the undo history until both are cleared
  // here.
  cad->ClearSelection();
  cad->ClearUndo();
  return cad;
}

QPen HairPen() {
  QPen pen(Qt::black, 0);
  pen.setCosmetic(true);
  return pen;
}

QPainter::RenderHints QtRenderHints() {
  // Text antialiasing is turned on only when our text font does not ask for NoAntialias.
  return TextFont().styleStrategy() & QFont::NoAntialias ? QPainter::RenderHints() : QPainter::TextAntialiasing;
}

TQtDrawing BuildQt(int count, bool gradients) {
  TQtDrawing d;
  d.Scene = std::make_unique<QGraphicsScene>(0, 0, kWidth, kHeight);
  d.Items.reserve(size_t(count));
  QGraphicsScene& scene = *d.Scene;
  const QPen pen = HairPen();
  const QFont& font = TextFont();
  const QFontMetrics metrics(font);
  for (int i = 0; i < count; ++i) {
    const TPrim p = PrimAt(i);
    QGraphicsItem* item = nullptr;
    switch (p.Kind) {
      case 0: {
        if (!gradients) {
          item = scene.addRect(p.X, p.Y, p.W, p.H, pen, QtColour(p.Colour));
          break;
        }
        // The gradient runs along x only, from the box's left edge to its right, so its colour
        // does not change down the box.
        QLinearGradient g(p.X, 0, p.X + p.W, 0);
        g.setColorAt(0, QtColour(p.Colour));
        g.setColorAt(1, Qt::white);
        item = scene.addRect(p.X, p.Y, p.W, p.H, pen, QBrush(g));
        break;
      }
      case 1:
        item = scene.addEllipse(p.X, p.Y, p.W, p.H, pen, QtColour(p.Colour));
        break;
      case 2: {
        // Our line's arrow head sits on its first point, a filled triangle in the pen's colour.
        const QLineF line(p.X, p.Y, p.X + p.W, p.Y + p.H);
        item = scene.addLine(line, pen);
        QLineF a = line, b = line;
        // Both copies keep the line's first point; set to 10 px and turned 15 degrees either way,
        // their end points are the wing tips.
        a.setLength(kArrowLength), b.setLength(kArrowLength);
        a.setAngle(line.angle() + kArrowAngle), b.setAngle(line.angle() - kArrowAngle);
        scene.addPolygon(QPolygonF({line.p1(), a.p2(), b.p2()}), pen, QBrush(Qt::black));
        break;
      }
      case 3: {
        QPolygonF poly;
        for (const TMyPoint& q : TrianglePoints(p)) poly << QPointF(q.X, q.Y);
        item = scene.addPolygon(poly, pen, QtColour(p.Colour));
        break;
      }
      default: {
        // Our text shape shows its text centred in its box, and no box.
        const QString text = QString::fromStdString(TextOf(i));
        QGraphicsSimpleTextItem* t = scene.addSimpleText(text, font);
        t->setBrush(Qt::black);
        t->setPen(Qt::NoPen);
        // Centres the text in its box: with W = 30 and an advance of 20, the text starts 5 px
        // right of X.
        t->setPos(p.X + (p.W - float(metrics.horizontalAdvance(text))) / 2,
                  p.Y + (p.H - float(metrics.height())) / 2);
        item = t;
        break;
      }
    }
    // Only the primitive's own item is kept; a line's arrow polygon is in the scene but not in
    // Items.
    d.Items.push_back(item);
  }
  return d;
}

TMyCAD& Ours(int count, bool gradients) {
  static std::map<std::pair<int, bool>, std::unique_ptr<TMyCAD>> drawings;
  // operator[] inserts an empty pointer on first use, which triggers the one build for that key.
  auto& d = drawings[{count, gradients}];
  if (!d) d = BuildOurs(count, gradients);
  return *d;
}

TQtDrawing& Theirs(int count, bool gradients) {
  static std::map<std::pair<int, bool>, TQtDrawing> scenes;
  auto& s = scenes[{count, gradients}];
  // An empty Scene marks an entry that operator[] has just inserted.
  if (!s.Scene) s = BuildQt(count, gradients);
  return s;
}

std::string TempFileName(const char* tag) {
  // The process id keeps files of concurrent runs apart; the tag keeps one run's files apart.
  return "/tmp/bench_scene_" + std::to_string(getpid()) + "_" + tag + ".drw";
}

}  // namespace scene
