/*
 * The gradient demo window. Two colour boxes sit on top, a banner at the bottom, and between them
 * a tab widget whose Show page holds a drawing control. Each non-spontaneous show runs FormShow,
 * which adds the demo rectangle, stores it in DemoShape and sets StyleCounter to 1. Demo now
 * starts a 1.5 s timer. On each tick, Timer1Timer gives DemoShape the colours currently picked and
 * the gradient style StyleCounter, then advances the counter.
 */
#include "Unit1.h"

#include <QLinearGradient>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ExampleForms.h"

namespace Tessaly {

TForm1* Form1 = nullptr;
// The gradient style the next tick applies.
int StyleCounter = 0;
// Null until FormShow has run, and Timer1Timer does nothing while it is null.
TMyShape* DemoShape = nullptr;

namespace {

constexpr int kClientWidth = 467, kClientHeight = 400;
// The tab widget fills the space between the two strips: 400 - 41 - 56 = 303 px.
constexpr int kTopHeight = 41, kBottomHeight = 56;

const char* const kHelpText =
    "Gradient fill demo\n"
    "\n"
    "Pick a begin colour and an end colour in the boxes above, then press "
    "\"Demo now\".\n"
    "\n"
    "Every one and a half seconds the rectangle on the Show page takes the next "
    "gradient style: the radial styles (centre, top, bottom, left, right and the "
    "four corners), the linear and reflected ones, the four diagonals, the four "
    "arrows, the diamond and the butterfly, then no gradient at all, and round "
    "again.\n"
    "\n"
    "A colour changed while the demo runs is used from the next step on.";

// A strip of the two default colours blending into each other, with the
// program's name over it.
QPixmap DrawBanner(int width, int height) {
  QPixmap banner(width, height);
  QPainter p(&banner);
  QLinearGradient strip(0, 0, width, 0);
  strip.setColorAt(0, ToQColor(clNavy));
  strip.setColorAt(0.6, QColor(90, 140, 210));
  strip.setColorAt(1, ToQColor(clWhite));
  p.fillRect(banner.rect(), strip);
  for (int i = 0; i < 4; ++i) {
    // The four dots are 28 px apart from the right edge, centred at width - 24, - 52, - 80 and -
    // 108.
    const QPointF centre(width - 24 - i * 28, height / 2);
    QRadialGradient dot(centre, 12);
    dot.setColorAt(0, QColor(30, 60, 150));
    // The transparent outer stop makes each dot fade into the strip.
    dot.setColorAt(1, QColor(30, 60, 150, 0));
    p.setBrush(dot);
    p.setPen(Qt::NoPen);
    p.drawEllipse(centre, 12, 12);
  }
  p.setPen(Qt::white);
  QFont font("Arial", 16, QFont::Bold);
  p.setFont(font);
  p.drawText(QRect(14, 0, width, height), Qt::AlignVCenter | Qt::AlignLeft, "Tessaly  gradient fill demo");
  return banner;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setWindowTitle("GradientStyle demo");
  // A dialog border: the window keeps its size.
  setFixedSize(kClientWidth, kClientHeight);

  Panel1 = new QWidget(this);
  Panel1->setGeometry(0, 0, kClientWidth, kTopHeight);
  // Each label is as wide as its text; its colour box follows it.
  int x = 8;
  // For example, a label 60 px wide placed at x = 8 puts its box at 74, and the next label starts
  // at 74 + 96 + 8 = 178.
  auto place = [&x](QLabel* label, TColorBox* box) {
    label->adjustSize();
    label->move(x, 12);
    x += label->width() + 6;
    box->setGeometry(x, 8, 96, 24);
    x += box->width() + 8;
  };
  Label1 = new QLabel("Begin Color", Panel1);
  ColorBox1 = new TColorBox(Panel1);
  // The default colours match the two ends of the banner.
  ColorBox1->SetSelected(clNavy);
  place(Label1, ColorBox1);
  Label2 = new QLabel("End Color", Panel1);
  ColorBox2 = new TColorBox(Panel1);
  ColorBox2->SetSelected(clWhite);
  place(Label2, ColorBox2);
  BitBtn1 = new QPushButton("Demo now", Panel1);
  BitBtn1->setGeometry(372, 7, 87, 26);

  Panel2 = new QWidget(this);
  Panel2->setGeometry(0, kClientHeight - kBottomHeight, kClientWidth, kBottomHeight);
  Image1 = new QLabel(Panel2);
  Image1->setGeometry(0, 0, kClientWidth, kBottomHeight);
  Image1->setPixmap(DrawBanner(kClientWidth, kBottomHeight));

  PageControl1 = new QTabWidget(this);
  PageControl1->setTabPosition(QTabWidget::East);
  PageControl1->setGeometry(0, kTopHeight, kClientWidth, kClientHeight - kTopHeight - kBottomHeight);
  // addTab gives each page the tab widget as its parent.
  TabSheet1 = new QWidget();
  TabSheet2 = new QWidget();
  PageControl1->addTab(TabSheet1, "Show");
  PageControl1->addTab(TabSheet2, "Help");

  MyCAD1 = new TMyCAD();
  MyCAD1->SetName("MyCAD1");
  TStoredCADSettings settings;
  settings.ColorOfBackGround = clBtnFace;
  settings.GridShow = false;
  settings.PageWidth = 89;
  settings.PageHeight = 66;
  ApplyStoredSettings(*MyCAD1, settings);
  TBrush clear;
  clear.SetStyle(bsClear);
  MyCAD1->SetBrush(&clear);
  // The control's size is its page: 89 x 66 mm at 96 pixels per inch.
  MyCAD1->setParent(TabSheet1);
  // The sizes come from 89 / 25.4 * 96 ≈ 336 and 66 / 25.4 * 96 ≈ 249.
  MyCAD1->SetBounds(50, 24, 336, 249);

  Memo1 = new QPlainTextEdit(TabSheet2);
  Memo1->setReadOnly(true);
  Memo1->setPlainText(kHelpText);
  // The read-only help text fills the whole Help page.
  auto* helpLayout = new QVBoxLayout(TabSheet2);
  helpLayout->setContentsMargins(0, 0, 0, 0);
  helpLayout->addWidget(Memo1);

  Timer1 = new QTimer(this);
  Timer1->setInterval(1500);
  QObject::connect(Timer1, &QTimer::timeout, Guarded([this] { Timer1Timer(); }));
  QObject::connect(BitBtn1, &QPushButton::clicked, Guarded([this] { BitBtn1Click(); }));
}

void TForm1::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Restoring a minimised window is no new show.
  if (!e->spontaneous()) FormShow();
}

void TForm1::FormShow() {
  const TArrMyPoint corners{MyPoint(90, 11), MyPoint(280, 11), MyPoint(280, 170), MyPoint(90, 170)};
  MyCAD1->AddShapeByCode(MyCAD1, SpRectangle, "RectangleShape", corners, 0, "");
  // The first tick applies style 1.
  StyleCounter = 1;
  // The shape is found by the name given to AddShapeByCode just above.
  DemoShape = MyCAD1->GetShapeByName("RectangleShape");
  // Nothing stays selected, so the rectangle shows without handles.
  MyCAD1->DeselectAll();
}

// A running timer is left alone, so a second press does not restart the cycle.
void TForm1::BitBtn1Click() {
  if (!Timer1->isActive()) Timer1->start();
}

void TForm1::Timer1Timer() {
  if (!DemoShape) return;
  // The colours are read on every tick, so a colour changed during the demo is used from the next
  // step on.
  DemoShape->SetColorBegin(ColorBox1->Selected());
  DemoShape->SetColorEnd(ColorBox2->Selected());
  DemoShape->SetGradientStyle(static_cast<TGradientStyle>(StyleCounter));
  // When the counter equals gsNone, that tick applies gsNone and the counter wraps to 0. The
  // following ticks then apply 0, 1, 2 and so on.
  StyleCounter = StyleCounter == gsNone ? 0 : StyleCounter + 1;
}

}  // namespace Tessaly
