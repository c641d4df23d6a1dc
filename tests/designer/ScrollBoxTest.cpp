// The scroll box: its bars follow where the child stands and move the child.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QPainter>
#include <QPalette>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <cstdint>
#include <memory>

#include "ScrollBox.h"
#include "components/Controls.h"
#include "graphics/Graphics.h"

TEST(ScrollBoxTest, BarsShowOverhangAndMoveTheChild) {
  TScrollBox box;
  box.resize(300, 200);
  QWidget child(&box);
  box.show();
  struct Case {
    QRect geometry;
    bool horz, vert;
    int hMax, hValue, vMax, vValue;
  } cases[] = {
      {{10, 10, 100, 100}, false, false, 0, 0, 0, 0},
      // Centred and larger: the overhang on both sides is the range.
      {{-175, -161, 650, 522}, true, true, 350, 175, 322, 161},
      // Overhanging on the right only: the box starts at the extent's left.
      {{20, 0, 400, 100}, true, false, 120, 0, 0, 0},
  };
  for (const Case& c : cases) {
    child.setGeometry(c.geometry);
    EXPECT_EQ(box.HorzScrollBar()->isVisibleTo(&box), c.horz);
    EXPECT_EQ(box.VertScrollBar()->isVisibleTo(&box), c.vert);
    EXPECT_EQ(box.HorzScrollBar()->maximum(), c.hMax);
    EXPECT_EQ(box.HorzScrollBar()->value(), c.hValue);
    EXPECT_EQ(box.VertScrollBar()->maximum(), c.vMax);
    EXPECT_EQ(box.VertScrollBar()->value(), c.vValue);
  }
  EXPECT_EQ(box.HorzScrollBar()->singleStep(), 59);
  EXPECT_EQ(box.VertScrollBar()->singleStep(), 39);
  child.setGeometry(-175, -161, 650, 522);
  box.HorzScrollBar()->setValue(0);
  EXPECT_EQ(child.x(), 0);
  box.VertScrollBar()->setValue(322);
  EXPECT_EQ(child.y(), 200 - 522);
  EXPECT_EQ(box.HorzScrollBar()->value(), 0);
}

namespace {

// A child that paints stripes following its own coordinates and keeps what each
// paint was asked for.
class TStriped : public QWidget {
 public:
  explicit TStriped(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
  static QColor ColorAt(int x, int y) { return ((x / 7 + y / 5) & 1) ? QColor(0, 0, 128) : QColor(255, 255, 0); }
  QRegion Painted;

 protected:
  void paintEvent(QPaintEvent* e) override {
    Painted += e->region();
    QPainter p(this);
    const QRect r = e->rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) p.fillRect(x, y, 1, 1, ColorAt(x, y));
  }
};

class TPaintCount : public QObject {
 public:
  int Count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++Count;
    return false;
  }
};

int64_t Area(const QRegion& r) {
  int64_t a = 0;
  for (const QRect& x : r) a += int64_t(x.width()) * x.height();
  return a;
}

}  // namespace

TEST(ScrollBoxTest, AScrollMovesThePixelsShownAndPaintsOnlyTheStripAndTheBarThatMoved) {
  // A style set on the box later polishes its bars again: it outlives the box.
  std::unique_ptr<QStyle> style(QStyleFactory::create("Fusion"));
  ASSERT_NE(style, nullptr);
  TScrollBox box;
  box.resize(300, 200);
  auto* child = new TStriped(&box);
  child->setGeometry(0, 0, 1000, 800);
  box.show();
  QApplication::processEvents();
  const int clientW = 300 - box.VertScrollBar()->width(), clientH = 200 - box.HorzScrollBar()->height();
  struct TCase {
    const char* Name;
    QScrollBar* Moved;
    QScrollBar* Kept;
    int Value;
    QRect Strip;  // child coordinates
  };
  const TCase cases[] = {
      {"down 40", box.VertScrollBar(), box.HorzScrollBar(), 40, QRect(0, clientH, clientW, 40)},
      {"right 40", box.HorzScrollBar(), box.VertScrollBar(), 40, QRect(clientW, 40, 40, clientH)},
      {"up 13", box.VertScrollBar(), box.HorzScrollBar(), 27, QRect(40, 27, clientW, 13)},
      {"left 40", box.HorzScrollBar(), box.VertScrollBar(), 0, QRect(0, 27, 40, clientH)},
  };
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      // Back where the cases start, in a style set later.
      box.VertScrollBar()->setValue(0);
      box.HorzScrollBar()->setValue(0);
      box.setStyle(style.get());
      QApplication::processEvents();
    }
    // A bar is left to paint all of itself, so it must: rendered alone over a
    // colour no style uses, none of that colour is left.
    for (QScrollBar* bar : {box.VertScrollBar(), box.HorzScrollBar()}) {
      QImage alone(bar->size(), QImage::Format_RGB32);
      alone.fill(Qt::magenta);
      bar->render(&alone, QPoint(), QRegion(), QWidget::DrawChildren);
      for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x)
          ASSERT_NE(QColor(alone.pixel(x, y)), QColor(Qt::magenta)) << pass << ": bar pixel " << x << "," << y;
    }
    for (const TCase& c : cases) {
      SCOPED_TRACE(pass == 0 ? "the box's first style" : "a style set later");
      TPaintCount moved, kept;
      c.Moved->installEventFilter(&moved);
      c.Kept->installEventFilter(&kept);
      child->Painted = QRegion();
      c.Moved->setValue(c.Value);
      QApplication::processEvents();
      c.Moved->removeEventFilter(&moved);
      c.Kept->removeEventFilter(&kept);
      // The strip alone: the bar that moved repaints itself, not the child beneath it.
      EXPECT_EQ(child->Painted, QRegion(c.Strip)) << c.Name << ": " << Area(child->Painted) << " px painted";
      EXPECT_GE(moved.Count, 1) << c.Name;
      EXPECT_EQ(kept.Count, 0) << c.Name;
      // What the window shows: the pixels moved with the child, the strip painted.
      auto* shown = dynamic_cast<QImage*>(box.backingStore()->paintDevice());
      ASSERT_NE(shown, nullptr);
      for (int y = 0; y < clientH; y += 3)
        for (int x = 0; x < clientW; x += 3)
          ASSERT_EQ(QColor(shown->pixel(x, y)), TStriped::ColorAt(x - child->x(), y - child->y()))
              << c.Name << " at " << x << "," << y;
    }
  }
}

// The square between the two bars shows the box, never the child beneath it, so a
// scroll has nothing to paint there; it goes with the bars.
TEST(ScrollBoxTest, TheCornerBetweenTheBarsShowsTheBoxWhateverTheScroll) {
  TScrollBox box;
  box.resize(300, 200);
  QPalette palette = box.palette();
  palette.setColor(QPalette::Window, QColor(128, 128, 128));
  box.setPalette(palette);
  auto* child = new TStriped(&box);
  child->setGeometry(0, 0, 1000, 800);
  box.show();
  QApplication::processEvents();
  const QRect corner(box.VertScrollBar()->x(), box.HorzScrollBar()->y(), box.VertScrollBar()->width(),
                     box.HorzScrollBar()->height());
  for (int step = 1; step <= 4; ++step) {
    (step % 2 ? box.VertScrollBar() : box.HorzScrollBar())->setValue(7 * step);
    QApplication::processEvents();
    auto* shown = dynamic_cast<QImage*>(box.backingStore()->paintDevice());
    ASSERT_NE(shown, nullptr);
    for (int y = corner.top(); y <= corner.bottom(); ++y)
      for (int x = corner.left(); x <= corner.right(); ++x)
        ASSERT_EQ(QColor(shown->pixel(x, y)), QColor(128, 128, 128)) << step << " at " << x << "," << y;
  }
}

namespace {

// A drawing control that paints 16-pixel blocks whose colour follows its own
// coordinates, and records the box of every paint.
class TBlocks : public TGraphicControl {
 public:
  static TColor ColorAt(int x, int y) { return (((x >> 4) + (y >> 4)) & 1) ? clNavy : clYellow; }
  std::vector<QRect> Painted;

 protected:
  void Paint() override {
    TCanvas& c = Canvas();
    const TRect r = c.ClipRect();
    Painted.emplace_back(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    c.Brush().SetStyle(bsSolid);
    for (int y = r.Top & ~15; y < r.Bottom; y += 16)
      for (int x = r.Left & ~15; x < r.Right; x += 16) {
        c.Brush().SetColor(ColorAt(x, y));
        c.FillRect(Rect(x, y, x + 16, y + 16));
      }
  }
};

}  // namespace

// A drawing control in the box paints straight into the window: a scroll has it
// paint the strip that comes into view and nothing beyond, it keeps no picture of
// its own, and what the window shows is what a repaint of all of it shows.
TEST(ScrollBoxTest, AScrolledDrawingControlPaintsOnlyTheNewStripStraightIntoTheWindow) {
  TScrollBox box;
  box.resize(300, 200);
  auto* blocks = new TBlocks();  // owned by the box
  blocks->setParent(&box);
  blocks->SetBounds(-1000, -1000, 4000, 3000);
  box.show();
  QApplication::processEvents();
  const int clientW = 300 - box.VertScrollBar()->width(), clientH = 200 - box.HorzScrollBar()->height();
  auto shows = [&](const char* name) {
    auto* shown = dynamic_cast<QImage*>(box.backingStore()->paintDevice());
    ASSERT_NE(shown, nullptr);
    for (int y = 0; y < clientH; ++y)
      for (int x = 0; x < clientW; ++x) {
        const QRgb p = shown->pixel(x, y);
        ASSERT_EQ(RGB(qRed(p), qGreen(p), qBlue(p)), TBlocks::ColorAt(x - blocks->x(), y - blocks->y()))
            << name << " at " << x << "," << y;
      }
  };
  shows("shown");
  struct TCase {
    const char* Name;
    QScrollBar* Bar;
    int By;
    QRect Strip;  // in the control, from where it stands after the step
  };
  const int left = 1000, top = 1000;
  const TCase cases[] = {
      {"down 40", box.VertScrollBar(), 40, QRect(left, top + 40 + clientH - 40, clientW, 40)},
      {"right 40", box.HorzScrollBar(), 40, QRect(left + 40 + clientW - 40, top + 40, 40, clientH)},
      {"up 13", box.VertScrollBar(), -13, QRect(left + 40, top + 27, clientW, 13)},
      {"left 25", box.HorzScrollBar(), -25, QRect(left + 15, top + 27, 25, clientH)},
  };
  for (const TCase& c : cases) {
    blocks->Painted.clear();
    c.Bar->setValue(c.Bar->value() + c.By);
    QApplication::processEvents();
    EXPECT_EQ(blocks->Painted, std::vector<QRect>{c.Strip}) << c.Name;
    EXPECT_EQ(blocks->FrontBytes(), 0u) << c.Name;
    shows(c.Name);
  }
  // A repaint of all of it shows the same pixels.
  blocks->Invalidate();
  QApplication::processEvents();
  shows("repainted");
}
