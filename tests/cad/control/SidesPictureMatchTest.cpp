// The benchmark's check that both sides draw the same drawing: our control's
// picture of captioned rectangles against Qt's Graphics View picture of the same
// items. The same drawing passes although the two rasterizers differ at edges and
// glyphs; a side without the captions, or pictures of unlike sizes, are refused.
#include <gtest/gtest.h>

#include <QBrush>
#include <QFontMetrics>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QPainter>
#include <QPen>

#include <memory>
#include <string>

#include "../../../bench/scene/ScenePictures.h"
#include "CadHost.h"
#include "RenderHelper.h"
#include "routines/TextRoutines.h"

namespace {

constexpr int kWidth = 480, kHeight = 320;
constexpr int kColumns = 12, kRows = 10;
constexpr float kCellW = 40, kCellH = 32, kBoxW = 30, kBoxH = 20;

struct TBoxes {
  float X, Y;
  std::string Caption;
};

template <class F>
void EachBox(F&& f) {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      f(TBoxes{4 + c * kCellW, 4 + r * kCellH, std::to_string((r * kColumns + c) % 100)}, r * kColumns + c);
}

QColor Fill(int i) { return QColor::fromHsv((i * 37) % 360, 60, 250); }

// Our control's picture: each box filled and outlined, with its caption given as a
// host gives it, through Info, centred in the box.
QImage OursPicture(bool captions) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.GridOperation()->SetGridType(gNone);
  cad.SetShowHotLink(false);
  EachBox([&](const TBoxes& b, int i) {
    const float x = b.X, y = b.Y;
    cad.AddShapeByCode(&cad, SpRectangle, "", {{x, y}, {x + kBoxW, y}, {x + kBoxW, y + kBoxH}, {x, y + kBoxH}}, 0, "");
    TMyShape* s = cad.GetSelectedShape();
    const QColor f = Fill(i);
    s->Brush()->SetColor(TColor(f.red() | f.green() << 8 | f.blue() << 16));
    if (captions) {
      s->SetInfo(b.Caption);
      s->InfoPos = s->Centre;
    }
  });
  cad.ClearSelection();
  return RenderArea(cad, Rect(0, 0, kWidth, kHeight));
}

// The same items on Qt's side, in the font our captions draw with.
QImage QtPicture(bool captions) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.AddShapeByCode(&cad, SpRectangle, "", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, "");
  TFont drawn;
  drawn.SetLogFont(RotatedLogFont(cad.Canvas(), *cad.GetSelectedShape()->Font(), 0, 1.0, true));
  const QFont font = drawn.ToQFont();
  const QFontMetrics metrics(font);
  QGraphicsScene scene(0, 0, kWidth, kHeight);
  QPen pen(Qt::black, 0);
  pen.setCosmetic(true);
  EachBox([&](const TBoxes& b, int i) {
    QGraphicsRectItem* box = scene.addRect(b.X, b.Y, kBoxW, kBoxH, pen, Fill(i));
    if (!captions) return;
    const QString text = QString::fromStdString(b.Caption);
    auto* caption = new QGraphicsSimpleTextItem(text, box);
    caption->setFont(font);
    caption->setPen(Qt::NoPen);
    caption->setPos(b.X + (kBoxW - float(metrics.horizontalAdvance(text))) / 2,
                    b.Y + (kBoxH - float(metrics.height())) / 2);
  });
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing, !(font.styleStrategy() & QFont::NoAntialias));
  scene.render(&painter, QRectF(0, 0, kWidth, kHeight), QRectF(0, 0, kWidth, kHeight));
  return image;
}

}  // namespace

TEST(SidesPictureMatch, TheSameDrawingOnBothSidesIsAlike) {
  const scene::TPictureMatch m = scene::MatchPictures(OursPicture(true), QtPicture(true));
  EXPECT_TRUE(m.Alike) << m.Why;
  EXPECT_GT(m.OursInk, 0.2);
}

TEST(SidesPictureMatch, ASideWithoutTheCaptionsIsRefused) {
  struct TCase {
    bool OursCaptions, QtCaptions;
  };
  for (const TCase c : {TCase{false, true}, TCase{true, false}}) {
    const scene::TPictureMatch m = scene::MatchPictures(OursPicture(c.OursCaptions), QtPicture(c.QtCaptions));
    EXPECT_FALSE(m.Alike) << "ours with captions " << c.OursCaptions << ": inks " << m.OursInk << " and "
                          << m.TheirInk << ", " << m.Differ << " differ";
    EXPECT_FALSE(m.Why.empty());
  }
}

TEST(SidesPictureMatch, PicturesOfUnlikeSizesAreRefused) {
  const QImage ours = OursPicture(true);
  const scene::TPictureMatch m = scene::MatchPictures(ours, ours.copy(0, 0, kWidth - 1, kHeight));
  EXPECT_FALSE(m.Alike);
  EXPECT_FALSE(scene::MatchPictures(QImage(), QImage()).Alike);
}

// A zoomed edge rounded to the next pixel on one side is no difference.
TEST(SidesPictureMatch, EdgesOnePixelApartAreAlike) {
  const QImage ours = OursPicture(true);
  QImage moved(ours.size(), QImage::Format_RGB32);
  moved.fill(Qt::white);
  QPainter(&moved).drawImage(1, 0, ours);
  const scene::TPictureMatch m = scene::MatchPictures(ours, moved);
  EXPECT_TRUE(m.Alike) << m.Why;
  EXPECT_EQ(m.Differ, 0);
}

// Pixels that differ by a few levels are no difference; many that differ by more are.
TEST(SidesPictureMatch, DifferingPixelsCountPastTheLevelsOnly) {
  QImage a(100, 100, QImage::Format_RGB32), b(100, 100, QImage::Format_RGB32);
  a.fill(QColor(100, 100, 100));
  b.fill(QColor(110, 100, 92));
  scene::TPictureMatch m = scene::MatchPictures(a, b);
  EXPECT_TRUE(m.Alike) << m.Why;
  EXPECT_EQ(m.Differ, 0);
  // The same ink on both, a tenth of it far apart.
  QPainter(&b).fillRect(0, 0, 100, 10, QColor(200, 100, 100));
  m = scene::MatchPictures(a, b);
  EXPECT_DOUBLE_EQ(m.Differ, 0.1);
  EXPECT_FALSE(m.Alike);
}
