/*
 * Builds and drives the link-line wizard. The constructor lays out a step bar on top, a Show/Help
 * page area in the middle and a banner at the bottom, and wires each step button to its handler.
 * The steps depend on one another through shared state: the shape count, the shape named
 * "LinkLineShape" and whether Timer1 runs. Each Next button checks one of these before it
 * advances. LogoShape and LinkedShape are set only by the first step, are cleared by DropLibrary,
 * and are read by the link step and by every tick of Timer1Timer.
 */
#include "Unit1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QShowEvent>
#include <QTabBar>
#include <QVBoxLayout>

#include "ExampleForms.h"
#include "components/Services.h"

namespace Brivane {

TForm1* Form1 = nullptr;
// Starts at 1, so the logo first moves right; FormShow sets it back to 1.
int Direction = 1;

namespace {

// The window is 568 by 512; the step bar takes 74 at the top and the banner 56 at the bottom, so
// the middle page area is 512 - 74 - 56 = 382 high.
constexpr int kWidth = 568, kHeight = 512;
constexpr int kStepsHeight = 74, kBannerHeight = 56;
constexpr int kCadWidth = 401, kCadHeight = 299;
// Two degrees, in radians.
constexpr float kTurnPerTick = 0.034906585f;

const char* const kHelpText =
    "Link line demo\n"
    "\n"
    "1. \"Load UserDefine Shapes\" reads the shape library demolibqv.a.lib next to "
    "the program and places its two blocks, the company logo and the badge.\n"
    "2. \"Create link line between them\" joins the first connection point of the "
    "logo to the first connection point of the badge.\n"
    "3. \"Rotate and move them\" moves the logo from side to side and turns the "
    "badge, two degrees at a time; the link line follows both.\n"
    "4. \"Remove LinkLine\" stops the motion and deletes the link line.\n"
    "\n"
    "Each step opens with the Next button of the step before it.";

// Two blocks joined by a right-angled link, the picture of what the program shows.
QPixmap DrawBanner(int width, int height) {
  // The pixmap is filled before anything is drawn on it, because a new QPixmap holds undefined
  // pixels.
  QPixmap banner(width, height);
  QPainter p(&banner);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(banner.rect(), QColor(236, 242, 250));
  p.setPen(QPen(QColor(40, 80, 160), 2));
  // These three segments make the right-angled link. It runs from the right edge of the rounded
  // box (x 70) to the left edge of the circle (214 - 14 = 200).
  p.drawLine(70, 18, 140, 18);
  p.drawLine(140, 18, 140, 38);
  p.drawLine(140, 38, 200, 38);
  p.setBrush(QColor(20, 40, 120));
  p.drawRoundedRect(QRectF(14, 8, 56, 22), 4, 4);
  p.setBrush(QColor(60, 170, 60));
  p.drawEllipse(QPointF(214, 38), 14, 14);
  p.setPen(QColor(20, 40, 120));
  p.setFont(QFont("Arial", 15, QFont::Bold));
  p.drawText(QRect(250, 0, width - 250, height), Qt::AlignVCenter | Qt::AlignLeft, "Brivane  link line demo");
  return banner;
}

// Every button sits at y 8 and is 28 high, so the buttons line up inside the 74-high step bar.
QPushButton* MakeButton(QWidget* page, const char* caption, int x, int width) {
  auto* button = new QPushButton(caption, page);
  button->setGeometry(x, 8, width, 28);
  return button;
}

}  // namespace

TStepPageControl::TStepPageControl(QWidget* parent) : QTabWidget(parent) {
  // The filter sees the tab bar's events before the bar does, and without keyboard focus the bar
  // cannot be stepped with the arrow keys.
  tabBar()->installEventFilter(this);
  tabBar()->setFocusPolicy(Qt::NoFocus);
}

bool TStepPageControl::eventFilter(QObject* watched, QEvent* e) {
  if (watched == tabBar()) {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
        // Returning true consumes the event, so a click, wheel turn or key on a tab never changes
        // the page. Every other event, painting included, goes on to the base class.
        return true;
      default:
        break;
    }
  }
  return QTabWidget::eventFilter(watched, e);
}

// Ctrl+Tab and its relatives would switch pages too.
void TStepPageControl::keyPressEvent(QKeyEvent* e) { e->ignore(); }

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setWindowTitle("Form1");
  resize(kWidth, kHeight);
  setFont(QFont("Arial Narrow"));
  // The path is fixed here, so the library must lie next to the executable whatever the working
  // directory is.
  LibraryFileName = QApplication::applicationDirPath().toStdString() + "/demolibqv.a.lib";

  PageControl1 = new TStepPageControl(this);
  PageControl1->setDocumentMode(true);
  PageControl1->setGeometry(0, 0, kWidth, kStepsHeight);
  TabSheet1 = new QWidget();
  TabSheet2 = new QWidget();
  TabSheet3 = new QWidget();
  TabSheet4 = new QWidget();
  PageControl1->addTab(TabSheet1, "1.Load UserDefineShape");
  PageControl1->addTab(TabSheet2, "2.Create Link line");
  // A doubled ampersand shows as one "&"; a single one would be taken as a mnemonic.
  PageControl1->addTab(TabSheet3, "3.Rotate && Move");
  PageControl1->addTab(TabSheet4, "4.Remove the link line");
  Step1LoadShapes = MakeButton(TabSheet1, "Load UserDefine Shapes", 8, 170);
  Step1Next = MakeButton(TabSheet1, "Next", 470, 80);
  Createlinkline = MakeButton(TabSheet2, "Create link line between them", 8, 200);
  Step2Next = MakeButton(TabSheet2, "Next", 470, 80);
  rotatemoveBtn = MakeButton(TabSheet3, "Rotate and move them", 8, 170);
  Step3Next = MakeButton(TabSheet3, "Next", 470, 80);
  RemovetheLinkLine = MakeButton(TabSheet4, "Remove LinkLine", 8, 170);
  // The "&" makes Alt+C the shortcut for closing.
  BitBtn1 = MakeButton(TabSheet4, "&Close", 470, 80);

  Panel1 = new QWidget(this);
  Panel1->setGeometry(0, kHeight - kBannerHeight, kWidth, kBannerHeight);
  Image1 = new QLabel(Panel1);
  Image1->setGeometry(0, 0, kWidth, kBannerHeight);
  Image1->setPixmap(DrawBanner(kWidth, kBannerHeight));

  PageControl2 = new QTabWidget(this);
  PageControl2->setTabPosition(QTabWidget::East);
  // The pages are placed between the step bar and the banner, with their tabs on the right edge.
  PageControl2->setGeometry(0, kStepsHeight, kWidth, kHeight - kStepsHeight - kBannerHeight);
  TabSheet5 = new QWidget();
  TabSheet6 = new QWidget();
  PageControl2->addTab(TabSheet5, "Show");
  PageControl2->addTab(TabSheet6, "Help");

  MyCAD1 = new TMyCAD();
  MyCAD1->SetName("MyCAD1");
  MyCAD1->setParent(TabSheet5);
  TStoredCADSettings settings;
  settings.ColorOfHot = clGreen;
  settings.PageWidth = 106;
  settings.PageHeight = 79;
  ApplyStoredSettings(*MyCAD1, settings);
  // The control is placed 40 from the top left of the Show page, at 401 by 299.
  MyCAD1->SetBounds(40, 40, kCadWidth, kCadHeight);

  Memo1 = new QPlainTextEdit(TabSheet6);
  Memo1->setReadOnly(true);
  Memo1->setPlainText(kHelpText);
  auto* helpLayout = new QVBoxLayout(TabSheet6);
  helpLayout->setContentsMargins(0, 0, 0, 0);
  helpLayout->addWidget(Memo1);

  Timer1 = new QTimer(this);
  // At 50 ms there are 20 ticks a second. The logo moves 2 pixels a tick, 40 pixels a second, and
  // the badge turns 2 degrees a tick, a full turn in 180 ticks, or 9 seconds.
  Timer1->setInterval(50);
  QObject::connect(Timer1, &QTimer::timeout, Guarded([this] { Timer1Timer(); }));
  // Each step button is paired with its member handler so that one loop makes all seven
  // connections; BitBtn1 is connected on its own below.
  const std::pair<QPushButton*, void (TForm1::*)()> handlers[] = {
      {Step1LoadShapes, &TForm1::Step1LoadShapesClick},     {Step1Next, &TForm1::Step1NextClick},
      {Createlinkline, &TForm1::CreatelinklineClick},       {Step2Next, &TForm1::Step2NextClick},
      {rotatemoveBtn, &TForm1::rotatemoveBtnClick},         {Step3Next, &TForm1::Step3NextClick},
      {RemovetheLinkLine, &TForm1::RemovetheLinkLineClick},
  };
  for (const auto& [button, handler] : handlers)
    QObject::connect(button, &QPushButton::clicked, Guarded([this, handler = handler] { (this->*handler)(); }));
  QObject::connect(BitBtn1, &QPushButton::clicked, [this] { close(); });
}

TForm1::~TForm1() {
  // The shapes belong to the control; the manager goes after them.
  Timer1->stop();
}

void TForm1::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A spontaneous show, such as a window restored by the window system, does not run FormShow
  // again; only a show made by the program itself does.
  if (!e->spontaneous()) FormShow();
}

void TForm1::FormShow() { Direction = 1; }

void TForm1::Step1LoadShapesClick() {
  // A drawing that already holds shapes is never loaded a second time, so each block is inserted
  // at most once.
  if (MyCAD1->GetShapeCount() != 0) {
    ShowMessage("Shape has been loaded!");
    return;
  }
  LibManager = TLibManager::CreateFromFile(LibraryFileName);
  // A damaged library raises a read error while its entries are read; it is
  // treated as a missing one.
  try {
    // The logo is placed at (200, 30) and the badge at (198, 200), one above the other, so the
    // link between them runs vertically.
    LogoShape = MyCAD1->GetShapeByNumber(MyCAD1->AddUserDefineShape(LibManager.get(), "companylogo", 200, 30, MyCAD1));
    LinkedShape = MyCAD1->GetShapeByNumber(MyCAD1->AddUserDefineShape(LibManager.get(), "logoshape", 198, 200, MyCAD1));
  } catch (const std::exception&) {
    LogoShape = LinkedShape = nullptr;
  }
  // Either block missing means the library is dropped as a whole, so a half-loaded pair never
  // reaches the later steps.
  if (!LogoShape || !LinkedShape) DropLibrary();
}

void TForm1::DropLibrary() {
  // With the shapes cleared the count is 0 again, so Step1NextClick refuses to advance and a new
  // load is allowed.
  MyCAD1->ClearShapes();
  MyCAD1->Invalidate();
  // Null shape pointers make Timer1Timer return at once.
  LogoShape = LinkedShape = nullptr;
  LibManager.reset();
}

void TForm1::Step1NextClick() {
  if (MyCAD1->GetShapeCount() != 0)
    PageControl1->setCurrentWidget(TabSheet2);
  else
    ShowMessage("Please load shape first");
}

void TForm1::CreatelinklineClick() {
  // The name doubles as the marker that this step is done, and it is what Step2NextClick and
  // RemovetheLinkLineClick look up.
  if (MyCAD1->GetShapeByName("LinkLineShape")) {
    ShowMessage("LinkLine Shape gas been created!");
    return;
  }
  // Connection point 0 of each block is used: the middle of the logo's bottom edge and the top
  // corner of the badge.
  MyCAD1->AddLinkLineByCode("LinkLineShape", LogoShape, 0, LinkedShape, 0);
}

void TForm1::Step2NextClick() {
  if (MyCAD1->GetShapeByName("LinkLineShape"))
    PageControl1->setCurrentWidget(TabSheet3);
  else
    ShowMessage("Please create link line shape !");
}

void TForm1::rotatemoveBtnClick() {
  // The check keeps a second click from restarting the running timer's interval.
  if (!Timer1->isActive()) Timer1->start();
}

void TForm1::Step3NextClick() {
  // Timer1 runs only once step 3 has been started, and only RemovetheLinkLineClick stops it again.
  if (Timer1->isActive())
    PageControl1->setCurrentWidget(TabSheet4);
  else
    ShowMessage("Please press rotate and move button");
}

void TForm1::RemovetheLinkLineClick() {
  // The motion stops even when there is no link line to delete.
  Timer1->stop();
  if (TMyShape* line = MyCAD1->GetShapeByName("LinkLineShape")) {
    MyCAD1->DeleteShapeByNumber(line->Number, true);
    MyCAD1->Invalidate();
  }
}

void TForm1::Timer1Timer() {
  if (!LogoShape || !LinkedShape) return;
  TMyPoint p;
  if (Direction == 1) {
    LogoShape->GetRightTop(p);
    // The turn comes before the move: once the next 2-pixel step would take the logo's right top
    // corner past the control's width, Direction becomes -1 and this very tick moves it left.
    if (p.X + 2 * Direction > MyCAD1->Width()) Direction = -1;
  } else {
    LogoShape->GetLeftTop(p);
    if (p.X - 2 * Direction < 0) Direction = 1;
  }
  // Each tick does exactly one move and one turn.
  MyCAD1->MoveShapeByCode(LogoShape, 2 * Direction, 0);
  MyCAD1->RotateShapeByCode(LinkedShape, kTurnPerTick);
}

}  // namespace Brivane
