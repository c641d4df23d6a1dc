/*
 * Builds and runs the designer's main window. The constructor's creation steps depend on their
 * order: the panel labels must exist before StoreControlSettings hands them to the drawing
 * control, and the control's settings come before its events are wired and FormCreate runs. Qt's
 * show, activation, close, key and resize events are turned into the Form* handlers. The globals
 * ChildChosen and ChosenChildIndex are written by the control's selection events and read by
 * SyncInspector to choose what the inspector shows. TPanelLabel normalises its caption into lines
 * and shrinks the font until the widest line fits the label's width.
 */
#include "MainUnit.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <algorithm>

#include "graphics/FontNames.h"
#include "MainUnitIcons.h"
#include "io/TextUtils.h"
#include "shapes/Shape.h"

TMainFrm* MainFrm = nullptr;
// Set true by a group-member selection and false by an ordinary selection; the index stays -1 when
// the chosen member is not found among the control's shapes.
bool ChildChosen = false;
int ChosenChildIndex = -1;

namespace {

constexpr int kPanelWidth = 73;
constexpr int kButtonSide = 30;
// The name an unsaved drawing carries, given by FormCreate.
const char* const kNoName = "NoName.QIRN";

// ColorToRGB first turns system colours such as clBtnFace into plain RGB, so the channels can be
// split off.
QColor QColorOf(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Without auto-fill the palette's Window colour would never be painted behind the widget.
void FillWith(QWidget* w, TColor c) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, QColorOf(c));
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

}  // namespace

// ---- the panel's read-outs ----

std::vector<std::string> TPanelLabel::Lines() const {
  // Starts with one empty line, so an empty caption still gives one line. A CR LF pair breaks
  // once, leading blanks are dropped and runs of blanks are kept as one: "  a  b " gives "a b ".
  std::vector<std::string> lines(1);
  const std::string& text = Caption();
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\r' || ch == '\n') {
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else if (ch != ' ' || (!lines.back().empty() && lines.back().back() != ' ')) {
      lines.back() += ch;  // padding blanks carry no meaning in a proportional font
    }
  }
  return lines;
}

// Tries sizes from the font's current size downward, stopping at the first that fits the width, or
// at 5 even if nothing fits. With a size of 8 and a width of 69, a widest line of 75 pixels at 8
// and 66 at 7 gives 7.
int TPanelLabel::FittingSize() {
  TFont& font = Canvas().Font();
  const int wanted = font.Size();
  const std::vector<std::string> lines = Lines();
  int size = wanted;
  for (; size > 5; --size) {
    font.SetSize(size);
    int widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, Canvas().TextWidth(line));
    if (widest <= Width()) break;
  }
  // The canvas font is restored, so the size found is only returned and never kept.
  font.SetSize(wanted);
  return size;
}

void TPanelLabel::Paint() {
  TCanvas& c = Canvas();
  c.Brush().SetColor(Color());
  c.Brush().SetStyle(bsSolid);
  c.FillRect(ClientRect());
  // FittingSize takes the current size as the wanted one, so Paint saves it and puts it back, and
  // each repaint starts from the same size.
  const int wanted = c.Font().Size();
  c.Font().SetSize(FittingSize());
  int y = 0;
  for (const std::string& line : Lines()) {
    c.TextOut(0, y, line);
    // An empty line is measured as a blank, so blank lines still move the next line down.
    y += c.TextHeight(line.empty() ? " " : line);
  }
  c.Font().SetSize(wanted);
}

TMainFrm::TMainFrm(QWidget* parent) : QMainWindow(parent), FWatch(std::make_unique<TInspectedWatch>(this)) {
  setObjectName("MainFrm");
  setWindowTitle("Ordelyn 1.0");
  setFont(WindowFont("MS Sans Serif", 8));
  resize(1024, 720);
  CreateLayout();
  CreateToolButtons();
  CreateActions();
  CreateMenus();
  CreateToolBar();
  // Must follow CreateLayout, which creates Label1 and LabelXY before they are handed to the
  // control.
  StoreControlSettings();
  WireControlEvents();
  FormCreate();
}

TMainFrm::~TMainFrm() {
  // The control's events point back at this window; none may fire while it goes.
  if (MyCAD1) {
    MyCAD1->OnShapeAdded = nullptr;
    MyCAD1->OnShapeSelected = nullptr;
    MyCAD1->OnChildShapeSelected = nullptr;
    MyCAD1->OnActionToolToSelecting = nullptr;
    MyCAD1->OnPaint = nullptr;
  }
  // Reset while the window is still whole: the watch's destructor calls Watch(nullptr).
  FWatch.reset();
  if (MainFrm == this) MainFrm = nullptr;
}

void TMainFrm::CreateLayout() {
  auto* client = new QWidget(this);
  setCentralWidget(client);

  Panel5 = new QWidget(client);
  Panel5->setObjectName("Panel5");
  ScrollBox1 = new TScrollBox(client);
  ScrollBox1->setObjectName("ScrollBox1");
  ScrollBox1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  FillWith(ScrollBox1, clGray);
  // Lets eventFilter see each resize of the client area and lay out the panel and scroll box
  // again.
  client->installEventFilter(this);

  MyCAD1 = new TMyCAD();
  MyCAD1->SetName("MyCAD1");
  MyCAD1->setParent(ScrollBox1);
  MyCAD1->SetCursor(crCross);

  ZoomCmbBox = new QComboBox(Panel5);
  ZoomCmbBox->setObjectName("ZoomCmbBox");
  ZoomCmbBox->setEditable(true);
  ZoomCmbBox->setInsertPolicy(QComboBox::NoInsert);
  ZoomCmbBox->lineEdit()->setReadOnly(true);
  // With no focus, no typing and no inserts, a zoom can only be picked from the list.
  ZoomCmbBox->setFocusPolicy(Qt::NoFocus);
  ZoomCmbBox->lineEdit()->setFocusPolicy(Qt::NoFocus);
  ZoomCmbBox->setFont(WindowFont("Arial", 8));
  ZoomCmbBox->addItems({"50%", "75%", "100%", "110%", "130%", "200%", "400%", "800%"});
  // Only the edit text is set here. FormShow later selects index 2, the same "100%" item.
  ZoomCmbBox->setEditText("100%");
  // As wide as the panel allows: at 57 pixels the box cuts "1600%" and longer.
  ZoomCmbBox->setGeometry(2, 292, kPanelWidth - 4, 22);
  // The box takes no typing: every key sent to it is swallowed.
  ZoomCmbBox->installEventFilter(this);
  ZoomCmbBox->lineEdit()->installEventFilter(this);
  // activated is emitted only for a user's choice, not for setCurrentIndex, so FormShow's
  // selection does not run ZoomCmbBoxChange. The try block keeps an error from leaving the signal
  // handler.
  connect(ZoomCmbBox, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    try {
      ZoomCmbBoxChange(index);
    } catch (const std::exception& ex) {
      Application->HandleException(ex);
    }
  });

  LabelXY = new TPanelLabel();
  LabelXY->SetName("LabelXY");
  LabelXY->setParent(Panel5);
  LabelXY->SetBounds(2, 322, kPanelWidth - 4, 16);
  LabelXY->Canvas().Font().SetName("Arial");
  LabelXY->Canvas().Font().SetStyle(TFontStyles{fsBold});
  // Two lines: the size read-outs of a box are its width and its height.
  Label1 = new TPanelLabel();
  Label1->SetName("Label1");
  Label1->setParent(Panel5);
  Label1->SetBounds(2, 342, kPanelWidth - 4, 32);
  // Paint fills the background with Color(), so this is the colour seen behind the read-outs.
  for (TLabel* label : {LabelXY, Label1}) label->SetColor(clBtnFace);
}

// Places the panel on the left and the scroll box in the rest of the client area.
void TMainFrm::FormResize() {
  QWidget* client = centralWidget();
  if (!client) return;
  Panel5->setGeometry(0, 0, kPanelWidth, client->height());
  // The clamp keeps the width from going negative when the client area is narrower than the panel.
  ScrollBox1->setGeometry(kPanelWidth, 0, std::max(0, client->width() - kPanelWidth), client->height());
  CentreDrawing();
}

QToolButton* TMainFrm::MakeToolButton(const char* Name, const char* Hint, const char* Icon, int Col, int Row,
                                      bool InGroup) {
  auto* b = new QToolButton(Panel5);
  b->setObjectName(Name);
  b->setToolTip(QString::fromUtf8(Hint));
  b->setIcon(DesignerIcon(Icon));
  b->setIconSize(QSize(22, 22));
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
  // Two columns with steps of 33 and 31 pixels: item 5 is column 1, row 2, at (38, 66). The
  // eighteen buttons fill nine rows, ending at 282, above the zoom box at 292.
  b->setGeometry(5 + Col * (kButtonSide + 3), 4 + Row * (kButtonSide + 1), kButtonSide, kButtonSide);
  if (InGroup) {
    b->setCheckable(true);
    // The exclusive group unchecks the previous tool. Buttons outside it, the connect-point and
    // about buttons, are not checkable.
    ToolGroup->addButton(b);
  }
  return b;
}

void TMainFrm::CreateToolButtons() {
  ToolGroup = new QButtonGroup(this);
  ToolGroup->setExclusive(true);
  struct Tool {
    QToolButton** Button;
    const char* Name;
    const char* Hint;
    const char* Icon;
    bool InGroup;
    bool HasTool;
    TDrawTool Tool;
  };
  const Tool tools[] = {
      {&SelectBtn, "SelectBtn", "选定", "select", true, true, SpSelecting},
      {&RotateSelectBtn, "RotateSelectBtn", "旋转", "rotate", true, true, SpRotateSelecting},
      {&SpLineBtn, "SpLineBtn", "线形", "line", true, true, SpLine},
      {&SpRulelineBtn, "SpRulelineBtn", "标尺", "ruleline", true, true, SpRuleLine},
      {&SpEllipseBtn, "SpEllipseBtn", "圆形", "ellipse", true, true, SpEllipse},
      {&SpRectangleBtn, "SpRectangleBtn", "矩形", "rectangle", true, true, SpRectangle},
      {&SpPolyLineBtn, "SpPolyLineBtn", "多义线", "polyline", true, true, SpPolyLine},
      {&SpPolygonBtn, "SpPolygonBtn", "多边形", "polygon", true, true, SpPolygon},
      {&SpArcBtn, "SpArcBtn", "圆弧", "arc", true, true, SpElliArc},
      {&SpeedButton1, "SpeedButton1", "曲线", "bezier", true, true, SpPolyBezier},
      {&SpTextBtn, "SpTextBtn", "文本", "text", true, true, SpText},
      {&SpImageBtn, "SpImageBtn", "图像", "image", true, true, SpImage},
      {&SpeedButton4, "SpeedButton4", "连接线", "linkline", true, true, SpLinkLine},
      {&SpeedButton6, "SpeedButton6", "连接点", "linkpoint", false, true, SpLineLinkLine},
      {&ZoomIn, "ZoomIn", "放大", "zoomin", true, false, SpClose},
      {&ZoomOut, "ZoomOut", "缩小", "zoomout", true, false, SpClose},
      {&DragBtn, "DragBtn", "拖动", "hand", true, false, SpClose},
      {&SpeedButton3, "SpeedButton3", "关于", "about", false, false, SpClose},
  };
  int i = 0;
  for (const Tool& t : tools) {
    *t.Button = MakeToolButton(t.Name, t.Hint, t.Icon, i % 2, i / 2, t.InGroup);
    // Tool is read only when HasTool is set; the zoom, hand and about buttons get no SetShapeTool
    // handler.
    if (t.HasTool) {
      const TDrawTool tool = t.Tool;
      connect(*t.Button, &QToolButton::clicked, this, [this, tool] { MyCAD1->SetShapeTool(tool); });
    }
    ++i;
  }
  // Matches the SpSelecting tool that StoreControlSettings gives the control.
  SelectBtn->setChecked(true);
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { AboutAboutExecute(); });
}

void TMainFrm::StoreControlSettings() {
  TMyCAD& c = *MyCAD1;
  c.SetArcMode(amCircle);
  c.SetArrowAngle(10);
  c.SetArrowLength(20);
  c.SetArrowOffset(0);
  c.SetArrowStyle(ANone);
  c.SetBkBitmapMode(LeftTop);
  c.SetColorOfBackGround(TColor(0xD0FFFF));
  c.SetColorOfHot(clLime);
  c.SetDragMode(dgBoth);
  c.SetDragTrace(true);
  for (TFont* f : {c.Font(), c.PageHeadFont(), c.PageFootFont()}) {
    f->SetName("Book Antiqua");
    f->SetHeight(-11);
  }
  TGridObject* grid = c.GridOperation();
  grid->SetGridColor(clSilver);
  grid->SetGridWidth(40);
  grid->SetGridHeight(40);
  grid->SetGridPenSize(1);
  grid->SetGridType(gLine);
  c.SetLabelValue(Label1);
  c.SetLabelXY(LabelXY);
  c.SetLinklineAroundShape(true);
  c.SetLockBound(false);
  c.SetMouseEffect(true);
  c.SetOperateAllLayer(true);
  c.SetPageHead("QIRN drawing sample");
  c.SetPageFoot("Ordelyn 1.0");
  c.SetPageHeadToTop(0);
  c.SetPageFootToBottom(0);
  c.SetPageFootAlignment(taLeftJustify);
  c.SetPageOrientation(poPortrait);
  c.SetPageStyle(CustomerPage);
  c.SetPageWidth(172);
  c.SetPageHeight(138);
  // The control's stored size is its page's at zoom 1.
  c.SetBounds(0, 0, c.PageMMToPixels(172), c.PageMMToPixels(138));
  c.SetPenStyleJoinType(psjtROUND);
  c.SetPenStyleEndCapType(psectROUND);
  c.SetPrintABorder(true);
  c.SetPrintABordertoTop(30);
  c.SetPrintBackground(false);
  c.SetRatio(1.0);
  c.SetResizeEnable(true);
  c.SetRotateEnable(true);
  c.SetReturnToSelecting(true);
  c.SetRotateConstraintDegree(0);
  c.SetShapeTool(SpSelecting);
  c.SetShowHotLink(false);
  c.SetSnap(true);
  c.SetSnapShape(true);
  c.SetTheUNIT(inch);
  c.SetXYMode(Mode0);
  c.SetZoom(1.0);
}

void TMainFrm::WireControlEvents() {
  TMyCAD& c = *MyCAD1;
  c.OnShapeAdded = [this](TMyShape*& s, int n) { MyCAD1ShapeAdded(s, n); };
  c.OnShapeSelected = [this](TMyShape* a, TMyShape* b) { MyCAD1ShapeSelected(a, b); };
  c.OnChildShapeSelected = [this](TMyShape* s, bool& accept) { MyCAD1ChildShapeSelected(s, accept); };
  c.OnActionToolToSelecting = [this] { MyCAD1ActionToolToSelecting(); };
  c.OnDragOver = [this](TObject*, TObject* src, int x, int y, TDragState st, bool& accept) {
    MyCAD1DragOver(src, x, y, st, accept);
  };
  c.OnDragDrop = [this](TObject*, TObject* src, int x, int y) { MyCAD1DragDrop(src, x, y); };
  c.OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) { MyCAD1MouseDown(b, s, x, y); };
  c.OnMouseMove = [this](TObject*, TShiftState s, int x, int y) { MyCAD1MouseMove(s, x, y); };
  c.OnMouseUp = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) { MyCAD1MouseUp(b, s, x, y); };
  // Every removal of shapes repaints the control; a changed shape list then
  // re-points the inspector before anyone can pick a freed shape there.
  c.OnPaint = [this](TObject*) {
    // While a repoint is queued, further paints queue none. The queued call runs from the event
    // loop after the paint has finished.
    if (!FRepointQueued && ShapeListChanged()) {
      FRepointQueued = true;
      QMetaObject::invokeMethod(this, [this] { RepointInspector(); }, Qt::QueuedConnection);
    }
  };
}

// ---- window handlers ----

void TMainFrm::FormCreate() {
  CurrentFileName = kNoName;
  // Double buffering needs no switch here: Qt paints every window through its
  // backing store.
  MyCAD1->SetZoom(1);
  MyCAD1->Brush()->SetStyle(bsClear);
  MyCAD1->Font()->SetName("Book Antiqua");
  // The later call wins, so the control's font ends up as Arial.
  MyCAD1->Font()->SetName("Arial");
}

void TMainFrm::FormShow() {
  MyCAD1->SetSnapPixels(8);
  // Index 2 is "100%" in the list, matching the zoom of 1.
  ZoomCmbBox->setCurrentIndex(2);
  CentreDrawing();
}

void TMainFrm::FormActivate() { UpdateActions(); }

// Closing goes ahead at once when the drawing is unmodified; otherwise AskToSave decides.
bool TMainFrm::FormCloseQuery() { return !MyCAD1->Modified || AskToSave(); }

void TMainFrm::FormKeyDown(int Key) {
  // Arrow keys move a shape only when exactly one is selected, by one unit per press.
  if (MyCAD1->GetSelectedCount() != 1) return;
  TMyShape* shape = MyCAD1->GetSelectedShape();
  switch (Key) {
    case Qt::Key_Left: MyCAD1->MoveShapeByCode(shape, -1, 0); break;
    case Qt::Key_Up: MyCAD1->MoveShapeByCode(shape, 0, -1); break;
    case Qt::Key_Right: MyCAD1->MoveShapeByCode(shape, 1, 0); break;
    case Qt::Key_Down: MyCAD1->MoveShapeByCode(shape, 0, 1); break;
    default: break;
  }
}

void TMainFrm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Only shows the program asks for run FormShow, not restores made by the window system.
  if (!e->spontaneous()) FormShow();
}

void TMainFrm::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // ActivationChange comes both on gaining and on losing activation; only gaining refreshes the
  // actions.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

bool TMainFrm::event(QEvent* e) {
  // An error in a handler must not unwind through Qt's event dispatch: it goes to
  // the application's default handler and the program goes on.
  try {
    return QMainWindow::event(e);
  } catch (const std::exception& ex) {
    Application->HandleException(ex);
    // Returning true marks the event as handled after the error has been reported.
    return true;
  }
}

void TMainFrm::closeEvent(QCloseEvent* e) {
  if (FormCloseQuery())
    e->accept();
  else
    e->ignore();
}

void TMainFrm::keyPressEvent(QKeyEvent* e) {
  FormKeyDown(e->key());
  // The arrow keys are not consumed: whatever handles them after us still may.
  QMainWindow::keyPressEvent(e);
}

bool TMainFrm::eventFilter(QObject* watched, QEvent* e) {
  // Both press and release are swallowed, on the box and on its line edit; all other events pass
  // on.
  if ((watched == ZoomCmbBox || (ZoomCmbBox && watched == ZoomCmbBox->lineEdit())) &&
      (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease))
    return true;
  if (watched == centralWidget() && e->type() == QEvent::Resize) FormResize();
  return QMainWindow::eventFilter(watched, e);
}

// ---- the common refreshes ----

void TMainFrm::CentreDrawing() {
  // Integer halves of the free space; they turn negative when the drawing is larger than the
  // scroll box.
  MyCAD1->SetLeft((ScrollBox1->Width() - MyCAD1->Width()) / 2);
  MyCAD1->SetTop((ScrollBox1->Height() - MyCAD1->Height()) / 2);
}

void TMainFrm::UpdateActions() {
  const int n = MyCAD1->GetSelectedCount();
  for (QAction* a : {EditDelete1, EditBringtoFront, EditSendToBack, EditBringtoFrontByStep, EditSendBackByStep,
                     EditCopy1, EditCut1})
    a->setEnabled(n > 0);
  // Grouping needs two shapes and ungrouping exactly one. The five other align actions follow
  // AlignTop, so all six need more than one selected.
  EditGroupShape->setEnabled(n > 1);
  EditunGroupShape->setEnabled(n == 1);
  AlignAlignTop->setEnabled(n > 1);
  for (QAction* a : {AlignAlignBottom, AlignAlignLeft, AlignAlignRight, AlignAlignHorCenter, AlignAlignVertCenter})
    a->setEnabled(AlignAlignTop->isEnabled());
  EditPaste1->setEnabled(MyCAD1->GetClipboardCount() > 0);
  TMyShape* one = n == 1 ? MyCAD1->GetSelectedShape() : nullptr;
  // With several shapes selected, Lock and Unlock are both offered. With one, only the one that
  // changes its state is offered, and with none, neither.
  EditLock->setEnabled(n > 1 || (one && !one->Locked()));
  EditUnlock->setEnabled(n > 1 || (one && one->Locked()));
  EditUndo1->setEnabled(true);
}

void TMainFrm::SyncInspector() {
  const int n = MyCAD1->GetSelectedCount();
  // With two or more selected, the inspector keeps what it shows.
  if (n >= 2) return;
  TComponent* target = MyCAD1;
  if (n == 1) {
    TMyShape* selected = MyCAD1->GetSelectedShape();
    TMyShape* child = ChildChosen ? MyCAD1->GetShapeByIndex(ChosenChildIndex) : nullptr;
    // A member chosen earlier counts only while its group is the one selected: a
    // shape completed since then is selected without a selection event.
    if (child && MyCAD1->GetTopGroup(child) != selected) child = nullptr;
    target = child ? child : selected;
  }
  SetComboAndInspector(target);
}

// ---- the drawing control's events ----

void TMainFrm::MyCAD1ShapeAdded(TMyShape*& AShape, int ShapeCount) {
  // The cursor clip is released before any dialog that AskImagePicture may open.
  MyCAD1->ReleaseCursorClip();
  if (AShape && AShape->ClassName() == "TMyImage") AskImagePicture(AShape);
  if (AShape) InspectObject(AShape);
}

void TMainFrm::MyCAD1ShapeSelected(TMyShape* LastSelectedShape, TMyShape* SelectedShape) {
  // Clearing the remembered member makes SyncInspector show the selected shape itself again.
  ChildChosen = false;
  InspectObject(SelectedShape);
}

void TMainFrm::MyCAD1ChildShapeSelected(TMyShape* SelectedChildShape, bool& AcceptSelect) {
  ChildChosen = true;
  ChosenChildIndex = -1;
  // The last matching index is kept. AcceptSelect is left as the control passed it.
  for (int i = 0; i < MyCAD1->GetShapeCount(); ++i)
    if (MyCAD1->GetShapeByIndex(i) == SelectedChildShape) ChosenChildIndex = i;
  InspectObject(SelectedChildShape);
}

// setChecked emits no clicked signal, so the tool is not set again; the exclusive group unchecks
// the other tool buttons.
void TMainFrm::MyCAD1ActionToolToSelecting() { SelectBtn->setChecked(true); }
