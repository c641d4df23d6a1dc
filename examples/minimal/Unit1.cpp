/*
 * Sets up the smallest host window for the drawing control. The constructor places the control
 * with a coordinate label above it, sets every stored property of the control, and puts four mode
 * buttons on the control's corners. Each button switches the control's XY mode. The buttons share
 * FModeGroup, so only one of them can be checked at a time.
 */
#include "Unit1.h"

#include <QColor>
#include <QFont>
#include <QPalette>

TForm1* Form1 = nullptr;

namespace {
// The control's rectangle runs from (160, 88) to (417, 330), and every other widget is placed
// relative to it.
constexpr int kCadLeft = 160, kCadTop = 88, kCadWidth = 257, kCadHeight = 242;
constexpr int kButtonWidth = 60, kButtonHeight = 40;
}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setWindowTitle("Form1");
  resize(696, 480);
  setFont(QFont("Arial"));
  // The window has the button-face colour that the label paints behind its text,
  // so the read-out does not sit on a strip of another grey.
  const TColor face = ColorToRGB(clBtnFace);
  // ColorToRGB resolves the system colour to plain RGB, which is then split into its channels for
  // QColor.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
  setPalette(pal);
  // Without auto-fill the widget would not paint its Window colour itself.
  setAutoFillBackground(true);

  MyCAD1 = new TMyCAD();
  MyCAD1->setParent(this);
  MyCAD1->SetName("MyCAD1");
  MyCAD1->SetBounds(kCadLeft, kCadTop, kCadWidth, kCadHeight);

  Label1 = new TLabel();
  Label1->setParent(this);
  Label1->SetName("Label1");
  Label1->SetCaption("Label1");
  // The label sits 24 above the control and is inset 8 on each side: at (168, 64), 241 wide.
  Label1->SetBounds(kCadLeft + 8, kCadTop - 24, kCadWidth - 16, 16);

  // The stored settings of the control in this window; the rest keep its defaults.
  MyCAD1->SetArcMode(amCircle);
  MyCAD1->SetArrowAngle(10);
  MyCAD1->SetArrowLength(30);
  MyCAD1->SetArrowOffset(0);
  MyCAD1->SetArrowStyle(ANone);
  MyCAD1->SetBkBitmapMode(Center);
  MyCAD1->SetColorOfBackGround(clWhite);
  MyCAD1->SetColorOfHot(clGray);
  MyCAD1->SetDragMode(dgBoth);
  MyCAD1->SetDragTrace(true);
  TGridObject* grid = MyCAD1->GridOperation();
  grid->SetGridColor(clSilver);
  grid->SetGridWidth(20);
  grid->SetGridHeight(20);
  grid->SetGridPenSize(1);
  grid->SetGridType(gLine);
  // Label1 must exist before this call, which is why it is created above.
  MyCAD1->SetLabelXY(Label1);
  MyCAD1->SetLinklineAroundShape(true);
  MyCAD1->SetLockBound(false);
  MyCAD1->SetMouseEffect(true);
  MyCAD1->SetOperateAllLayer(true);
  MyCAD1->SetPageFootAlignment(taRightJustify);
  MyCAD1->SetPageStyle(CustomerPage);
  MyCAD1->SetPageWidth(68);
  MyCAD1->SetPageHeight(64);
  MyCAD1->SetPageOrientation(poPortrait);
  MyCAD1->SetPenStyleJoinType(psjtROUND);
  MyCAD1->SetPenStyleEndCapType(psectROUND);
  MyCAD1->SetPrintABorder(true);
  MyCAD1->SetPrintBackground(false);
  MyCAD1->SetRatio(1.0);
  MyCAD1->SetResizeEnable(true);
  MyCAD1->SetReturnToSelecting(true);
  MyCAD1->SetRotateConstraintDegree(0);
  MyCAD1->SetRotateEnable(true);
  MyCAD1->SetShapeTool(SpSelecting);
  MyCAD1->SetSnap(true);
  MyCAD1->SetTheUNIT(mm);
  MyCAD1->SetXYMode(Mode0);
  MyCAD1->SetZoom(1.0);

  // A button is 60 by 40, so these values put each one just outside one corner of the control:
  // left 100, right 417, top 48, bottom 330.
  const int left = kCadLeft - kButtonWidth, right = kCadLeft + kCadWidth;
  const int top = kCadTop - kButtonHeight, bottom = kCadTop + kCadHeight;
  // Mode0 goes top left, Mode1 bottom left, Mode2 bottom right and Mode3 top right. No button
  // starts checked, although the control starts in Mode0.
  SpeedButton1 = MakeModeButton("Mode0", left, top);
  SpeedButton2 = MakeModeButton("Mode1", left, bottom);
  SpeedButton3 = MakeModeButton("Mode2", right, bottom);
  SpeedButton4 = MakeModeButton("Mode3", right, top);
  QObject::connect(SpeedButton1, &QToolButton::clicked, [this] { SpeedButton1Click(); });
  QObject::connect(SpeedButton2, &QToolButton::clicked, [this] { SpeedButton2Click(); });
  QObject::connect(SpeedButton3, &QToolButton::clicked, [this] { SpeedButton3Click(); });
  QObject::connect(SpeedButton4, &QToolButton::clicked, [this] { SpeedButton4Click(); });
}

QToolButton* TForm1::MakeModeButton(const char* caption, int x, int y) {
  auto* button = new QToolButton(this);
  button->setText(caption);
  button->setCheckable(true);
  button->setAutoRaise(true);
  button->setGeometry(x, y, kButtonWidth, kButtonHeight);
  // A QButtonGroup is exclusive by default, so checking one mode button unchecks the one checked
  // before.
  FModeGroup.addButton(button);
  return button;
}

// The setter only stores; the next mouse move shows the new orientation.
void TForm1::SpeedButton1Click() { MyCAD1->SetXYMode(Mode0); }
void TForm1::SpeedButton2Click() { MyCAD1->SetXYMode(Mode1); }
void TForm1::SpeedButton3Click() { MyCAD1->SetXYMode(Mode2); }
void TForm1::SpeedButton4Click() { MyCAD1->SetXYMode(Mode3); }
