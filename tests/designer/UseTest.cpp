// The designer as a user meets it: where the keyboard goes after a refused value,
// what the inspector and the actions show after Undo, what a click that brings
// the inspector window back acts on, whether an opened drawing counts as changed,
// and what the page shows right after an option changes it.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <numbers>

#include "CADInspUnit.h"
#include "CompInsp.h"
#include "DesignerFixture.h"
#include "InspEditors.h"
#include "control/Grid.h"
#include "io/TextUtils.h"

namespace {

// Stands for the real box and the window manager: the box takes the activation,
// and when it closes the manager activates the main window.
class TBoxThatActivates : public TMessageRecorder {
 public:
  explicit TBoxThatActivates(QWidget* afterwards) : FAfterwards(afterwards) {}
  int MessageBox(const std::string& text, const std::string& caption, int flags) override {
    const int result = TMessageRecorder::MessageBox(text, caption, flags);
    FAfterwards->activateWindow();
    QApplication::setActiveWindow(FAfterwards);
    QApplication::processEvents();
    return result;
  }

 private:
  QWidget* FAfterwards;
};

// A key on the focused widget, or on the active window when no widget has the focus.
void SendKey(int key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* target = QApplication::focusWidget();
  if (!target) target = QApplication::activeWindow();
  ASSERT_NE(target, nullptr);
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
  QApplication::processEvents();
}

// The top-level row of a property in the inspector window; -1 when absent.
int RowOf(TComponentInspector& insp, const std::string& name) {
  for (int i = 0; i < insp.ItemCount(); ++i)
    if (TProperty* p = insp.GetProperty(i); p && p->Name() == name && p->Level() == 0) return i;
  return -1;
}

std::string RowName(TComponentInspector& insp, int row) {
  TProperty* p = insp.GetProperty(row);
  return p ? p->Name() : std::string();
}

// The inspector window shown, active, with the keyboard in the edit of a row.
void FocusInspectorRow(TMainFrm* frm, int row) {
  frm->wndInspector->trigger();
  TComponentInspector& insp = *CADInspFrm->ComponentInspector1;
  CADInspFrm->activateWindow();
  QApplication::setActiveWindow(CADInspFrm);
  QApplication::processEvents();
  insp.SetItemIndex(row);
  insp.FocusEditor();
  ASSERT_EQ(QApplication::focusWidget(), insp.Edit());
}

TEST_F(DesignerTest, AfterARefusedValueTheKeyboardIsBackInTheRowsEdit) {
  const int number = AddRect(40, 40, 200, 120);
  cad->SelectShapeByNumber(number, true);
  frm->wndInspector->trigger();
  frm->SyncInspector();
  TComponentInspector& insp = *CADInspFrm->ComponentInspector1;
  int row = -1;
  for (int i = 0; i < insp.ItemCount(); ++i)
    if (TProperty* p = insp.GetProperty(i); p && p->Name() == "Angle" && p->Level() == 0) row = i;
  ASSERT_GE(row, 0);
  FocusInspectorRow(frm, row);

  TBoxThatActivates box(frm);
  insp.Edit()->selectAll();
  for (char c : std::string("xyz")) SendKey(0, QString(QChar(c)));
  SendKey(Qt::Key_Return);
  ASSERT_EQ(box.Calls.size(), 1u) << "the refusal was shown";
  EXPECT_EQ(QApplication::activeWindow(), CADInspFrm);
  EXPECT_EQ(QApplication::focusWidget(), insp.Edit());
  // The keys that correct the text edit the row, not the drawing.
  SendKey(Qt::Key_Delete);
  SendKey(Qt::Key_Backspace, QString(QChar('\b')));
  EXPECT_EQ(cad->GetShapeCount(), 1) << "Delete reached the drawing";
  insp.Edit()->selectAll();
  for (char c : std::string("45")) SendKey(0, QString(QChar(c)));
  SendKey(Qt::Key_Return);
  EXPECT_EQ(box.Calls.size(), 1u);
  EXPECT_NEAR(cad->GetShapeByNumber(number)->Angle(), std::numbers::pi / 4, 1e-5);
}

TEST_F(DesignerTest, TabOutOfARowChecksItsTextAsEnterDoes) {
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    QWidget* next;
  } cases[] = {{"Tab", Qt::Key_Tab, Qt::NoModifier, CADInspFrm->CloseBtn},
               {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, CADInspFrm->ComponentComboBox1}};
  for (const Case& c : cases) {
    const int number = AddRect(40, 40, 200, 120);
    cad->SelectShapeByNumber(number, true);
    frm->SyncInspector();
    TComponentInspector& insp = *CADInspFrm->ComponentInspector1;
    const int row = RowOf(insp, "Angle");
    ASSERT_GE(row, 0);
    FocusInspectorRow(frm, row);
    const std::string shown = FromQString(insp.Edit()->text());

    TBoxThatActivates box(CADInspFrm);
    insp.Edit()->selectAll();
    for (char ch : std::string("xyz")) SendKey(0, QString(QChar(ch)));
    SendKey(c.key, QString(), c.modifiers);
    EXPECT_EQ(box.Calls.size(), 1u) << c.what << ": the refusal was not shown";
    EXPECT_EQ(box.Texts(), (std::vector<std::string>{"'xyz' is not a valid integer value."})) << c.what;
    EXPECT_EQ(FromQString(insp.Edit()->text()), shown) << c.what << ": the row shows a value not stored";
    EXPECT_EQ(QApplication::focusWidget(), insp.Edit()) << c.what;
    // Delete edits the row; it does not reach the drawing.
    SendKey(Qt::Key_Delete);
    EXPECT_EQ(cad->GetShapeCount(), 1) << c.what << ": Delete reached the drawing";

    // A text the row takes is stored on the way out, and the keyboard moves on.
    insp.Edit()->selectAll();
    for (char ch : std::string("45")) SendKey(0, QString(QChar(ch)));
    SendKey(c.key, QString(), c.modifiers);
    EXPECT_EQ(box.Calls.size(), 1u) << c.what;
    EXPECT_NEAR(cad->GetShapeByNumber(number)->Angle(), std::numbers::pi / 4, 1e-5) << c.what;
    EXPECT_EQ(QApplication::focusWidget(), c.next) << c.what;
    EXPECT_EQ(insp.GetValue(row), "45") << c.what;
    cad->ClearShapes();
    frm->SyncInspector();
  }
}

TEST_F(DesignerTest, UndoRefreshesTheActionsAndTheInspector) {
  TMyShape* group = GroupThroughAction(AddRect(100, 100, 200, 160), AddRect(300, 100, 400, 160));
  frm->wndInspector->trigger();
  frm->SyncInspector();
  frm->UpdateActions();
  ASSERT_EQ(frm->InspectorInstance(), group);
  ASSERT_TRUE(frm->EditunGroupShape->isEnabled());
  // The user drags the group along, then takes the drag back.
  mouse.Drag(cad, {150, 130}, {190, 200});
  ASSERT_EQ(cad->GetSelectedCount(), 1);
  frm->EditUndo1->trigger();
  ASSERT_EQ(cad->GetSelectedCount(), 0);
  EXPECT_EQ(frm->InspectorInstance(), cad);
  EXPECT_EQ(frm->ComboInstance(), cad);
  for (QAction* a : {frm->EditCopy1, frm->EditCut1, frm->EditDelete1, frm->EditunGroupShape, frm->EditLock})
    EXPECT_FALSE(a->isEnabled()) << FromQString(a->objectName());
}

TEST_F(DesignerTest, AClickThatBringsBackTheInspectorActsOnNoRowThatMovedUnderIt) {
  TMyShape* group = GroupThroughAction(AddRect(100, 100, 200, 160), AddRect(300, 100, 400, 160));
  frm->SyncInspector();
  TComponentInspector& insp = *CADInspFrm->ComponentInspector1;
  ASSERT_EQ(frm->InspectorInstance(), group);
  FocusInspectorRow(frm, RowOf(insp, "Angle"));
  // The user aims at a row of the group's, below the first.
  const int aimed = insp.TopIndex() + 3;
  const std::string aimedName = RowName(insp, aimed);
  const TRect r = insp.ItemRect(aimed);
  const int x = insp.Splitter() + 20, y = (r.Top + r.Bottom) / 2;
  // Back in the main window the selection goes without the inspector being told;
  // coming back to its window points it at the drawing control, whose rows differ.
  QApplication::setActiveWindow(frm);
  cad->ClearSelection();
  QApplication::setActiveWindow(CADInspFrm);
  QApplication::processEvents();
  ASSERT_EQ(frm->InspectorInstance(), cad);
  const int restored = insp.ItemIndex();
  const int underPointer = insp.ItemAtY(y);
  ASSERT_NE(RowName(insp, underPointer), aimedName);
  ASSERT_NE(underPointer, restored);
  std::vector<std::string> values;
  for (int i = 0; i < insp.ItemCount(); ++i) values.push_back(insp.GetValue(i));

  mouse.Click(&insp, x, y);
  EXPECT_EQ(insp.ItemIndex(), restored) << "the click picked " << RowName(insp, insp.ItemIndex());
  // What the user types next, meant for the row aimed at, lands in no row.
  QWidget* keys = QApplication::focusWidget();
  EXPECT_TRUE(keys != insp.Edit() && keys != &insp) << "the keyboard is in a row";
  for (char ch : std::string("10")) SendKey(0, QString(QChar(ch)));
  SendKey(Qt::Key_Return);
  EXPECT_TRUE(messages.Calls.empty());
  for (int i = 0; i < insp.ItemCount(); ++i) EXPECT_EQ(insp.GetValue(i), values[size_t(i)]) << RowName(insp, i);

  // The next click is the user's own, on the rows they now see.
  mouse.Click(&insp, x, y);
  EXPECT_EQ(insp.ItemIndex(), underPointer);
  // Coming back when nothing moved keeps the click.
  QApplication::setActiveWindow(frm);
  QApplication::setActiveWindow(CADInspFrm);
  QApplication::processEvents();
  mouse.Click(&insp, x, (r.Top + r.Bottom) / 2 + insp.ItemHeight());
  EXPECT_EQ(insp.ItemIndex(), underPointer + 1);
}

TEST_F(DesignerTest, AnOpenedDrawingIsUnmodified) {
  TMyCAD other;
  other.AddShapeByCode(&other, SpRectangle, "", {MyPoint(10, 10), MyPoint(40, 10), MyPoint(40, 40), MyPoint(10, 40)},
                       0, "");
  const std::string file = TempFile("one.qirn");
  ASSERT_TRUE(other.SaveToFile(file));
  frm->SpRectangleBtn->click();
  DrawBox({100, 100}, {180, 150});
  ASSERT_TRUE(cad->Modified);
  // Open, No to the save question, then the file.
  messages.Answers = {mrNo};
  files.Answers = {file};
  frm->FileOpen->trigger();
  ASSERT_EQ(frm->CurrentFileName, file);
  ASSERT_EQ(cad->GetShapeCount(), 1);
  EXPECT_FALSE(cad->Modified);
  // So New asks only whether to start a new drawing, not to save this one.
  messages.Calls.clear();
  messages.Answers = {mrYes};
  frm->FileNew->trigger();
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"开始画新图？"}));
}

// The number of pixels of the grid's colour on the page as it shows now.
int GridPixels(TMyCAD* cad) {
  cad->Update();
  const QImage front = cad->FrontImage();
  int count = 0;
  for (int y = 0; y < front.height(); ++y)
    for (int x = 0; x < front.width(); ++x)
      if (TMouseDriver::PixelAt(front, x, y) == clSilver) ++count;
  return count;
}

TEST_F(DesignerTest, TheGridOptionsShowOnThePageAtOnce) {
  ASSERT_TRUE(cad->isVisible());
  ASSERT_TRUE(cad->GridOperation()->GridShow());
  const int lines = GridPixels(cad);
  ASSERT_GT(lines, 0);
  frm->opToggleGrid->trigger();
  EXPECT_EQ(GridPixels(cad), 0) << "the hidden grid still shows";
  frm->opToggleGrid->trigger();
  EXPECT_EQ(GridPixels(cad), lines);
  frm->opPixelGrid->trigger();
  const int dots = GridPixels(cad);
  EXPECT_GT(dots, 0);
  EXPECT_LT(dots, lines) << "the dots did not replace the lines";
  frm->opLineGrid->trigger();
  EXPECT_EQ(GridPixels(cad), lines);
}

TEST_F(DesignerTest, AFlipShowsOnThePageAtOnce) {
  // A triangle-like polygon whose mirror image covers other pixels.
  const int number = cad->AddShapeByCode(cad, SpPolygon, "",
                                         {MyPoint(50, 50), MyPoint(250, 50), MyPoint(50, 150), MyPoint(50, 50)}, 0, "");
  cad->SelectShapeByNumber(number, true);
  cad->Update();
  const QImage before = cad->FrontImage().copy();
  frm->IsFlipVert->trigger();
  cad->Update();
  EXPECT_NE(cad->FrontImage(), before);
  const QImage flipped = cad->FrontImage().copy();
  frm->IsFlipHorz->trigger();
  cad->Update();
  EXPECT_NE(cad->FrontImage(), flipped);
}

}  // namespace
