// The usual control settings of the component inspector and the component combo
// box: published in the registry, read through the property model with their
// kinds and defaults, and acting on the widgets where Qt gives them a meaning.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QAbstractItemView>
#include <QWidget>
#include <string>
#include <vector>

#include "CadHost.h"
#include "CompInsp.h"
#include "InspEditors.h"
#include "MouseDriver.h"
#include "PropList.h"
#include "io/TextUtils.h"
#include "shapes/Line.h"
#include "shapes/Rectangle.h"

namespace {

// Bit flags for Expected::Of, where kBoth is kInsp | kBox. A row marked kBoth therefore passes
// UsualOf's mask test for either control.
enum : uint8_t { kInsp = 1, kBox = 2, kBoth = 3 };

struct Expected {
  uint8_t Of;            // the inspector's, the combo box's or both
  const char* Name;
  // The kind the property model reports for the row; set and enumeration rows are read and written
  // as their textual names.
  TTypeKind Kind;
  const char* Value;     // the text the property model reads at the start
  const char* Written;   // a text written and read back; nullptr for read-only rows
};

// The usual settings in their registry order, as a new inspector and a new combo
// box on a window have them.
const std::vector<Expected> kUsual = {
    {kInsp, "Align", tkEnumeration, "alNone", "alTop"},
    {kBoth, "Anchors", tkSet, "[akLeft,akTop]", "[akRight,akBottom]"},
    {kInsp, "BorderStyle", tkEnumeration, "bsSingle", "bsNone"},
    {kInsp, "Color", tkInteger, "clBtnFace", "clRed"},
    {kBox, "Color", tkInteger, "clWindow", "clYellow"},
    {kBoth, "Constraints", tkClass, "(TSizeConstraints)", nullptr},
    {kBoth, "Ctl3D", tkEnumeration, "True", "False"},
    {kBoth, "DragCursor", tkInteger, "crDrag", "crHandPoint"},
    {kBoth, "DragMode", tkEnumeration, "dmManual", "dmAutomatic"},
    {kBox, "DropDownCount", tkInteger, "8", "12"},
    {kBoth, "Enabled", tkEnumeration, "True", "False"},
    {kBoth, "Font", tkClass, "(TFont)", nullptr},
    {kBox, "Hint", tkLString, "", "Pick one"},
    {kBoth, "ImeMode", tkEnumeration, "imDontCare", "imChinese"},
    {kBoth, "ImeName", tkLString, "", "Pinyin"},
    {kInsp, "IntegralHeight", tkEnumeration, "False", "True"},
    {kBoth, "ParentColor", tkEnumeration, "False", "True"},
    {kBoth, "ParentCtl3D", tkEnumeration, "True", "False"},
    {kBoth, "ParentFont", tkEnumeration, "True", "False"},
    {kBoth, "ParentShowHint", tkEnumeration, "True", "False"},
    {kBoth, "PopupMenu", tkClass, "", nullptr},
    {kBoth, "ShowHint", tkEnumeration, "False", "True"},
    {kBox, "Sorted", tkEnumeration, "False", "True"},
    // The box came into the window before the inspector.
    {kInsp, "TabOrder", tkInteger, "1", "0"},
    {kBox, "TabOrder", tkInteger, "0", "1"},
    {kBoth, "TabStop", tkEnumeration, "True", "False"},
    {kBoth, "Visible", tkEnumeration, "True", "False"},
    {kBox, "OnChange", tkMethod, "", nullptr},
    {kBoth, "OnDragDrop", tkMethod, "", nullptr},
    {kBoth, "OnDragOver", tkMethod, "", nullptr},
    {kBox, "OnDrawItem", tkMethod, "", nullptr},
    {kBox, "OnDropDown", tkMethod, "", nullptr},
    {kBoth, "OnEndDrag", tkMethod, "", nullptr},
    {kBoth, "OnEnter", tkMethod, "", nullptr},
    {kBoth, "OnExit", tkMethod, "", nullptr},
    {kBox, "OnKeyDown", tkMethod, "", nullptr},
    {kBox, "OnKeyPress", tkMethod, "", nullptr},
    {kBox, "OnKeyUp", tkMethod, "", nullptr},
    {kBox, "OnMeasureItem", tkMethod, "", nullptr},
    {kBoth, "OnStartDrag", tkMethod, "", nullptr},
};

// Keeps kUsual's order and filters with a bitwise and. kInsp gives 28 rows and kBox gives 35; each
// control gets its own Color and TabOrder row.
std::vector<Expected> UsualOf(uint8_t of) {
  std::vector<Expected> r;
  for (const Expected& e : kUsual) {
    if (e.Of & of) r.push_back(e);
  }
  return r;
}

// Reads every expected row through a property list of the object, then writes
// and reads back the writable ones.
void CheckPublished(TObject& object, const std::vector<Expected>& expected) {
  // Every start value is read before any row is written, because one write can change another row,
  // as a Color write turns ParentColor off.
  TPropertyList list;
  list.SetInstance(&object);
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.Name);
    TProperty* p = list.FindProperty(e.Name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Kind(), e.Kind);
    EXPECT_EQ(p->GetDisplayValue(), e.Value);
    // A declared default is what a new control has, so a form leaves it out;
    // the tab order's -1 only stands for "no place yet".
    if (p->PropInfo()->HasDefault() && p->Name() != "TabOrder") {
      // For each row with a declared default, the control's current value must equal that default.
      EXPECT_TRUE(IsDefaultPropValue(&object, p->PropInfo()));
    }
  }
  for (const Expected& e : expected) {
    if (!e.Written) continue;
    SCOPED_TRACE(e.Name);
    list.FindProperty(e.Name)->SetValue(e.Written);
    // The list is refreshed after each write before the value is read back, as the tests below do
    // too.
    list.Update();
    EXPECT_EQ(list.FindProperty(e.Name)->GetValue(), e.Written);
  }
}

// The registry lists the names as a run in the given order.
void CheckOrder(const TClassInfo& cls, const std::vector<Expected>& expected) {
  std::vector<std::string> names;
  for (const TPropInfo* p : cls.GetPropList()) names.push_back(p->Name());
  auto at = std::find(names.begin(), names.end(), expected.front().Name);
  ASSERT_NE(at, names.end());
  for (const Expected& e : expected) {
    ASSERT_NE(at, names.end());
    EXPECT_EQ(*at++, e.Name);
  }
}

// A shown window holding a component inspector and a combo box rooted at a drawing.
struct Host {
  TCadHost cad;
  QWidget window;
  TComponentInspector* insp = new TComponentInspector();
  TComponentComboBox* combo = new TComponentComboBox(&window);
  TMyShape* rect = cad.AddShapeOf<TMyRectangle>({{10, 10}, {60, 10}, {60, 40}, {10, 40}});
  TMyShape* line = cad.AddShapeOf<TMyLine>({{100, 100}, {150, 120}});
  Host() {
    window.resize(400, 450);
    insp->SetParent(&window);
    insp->SetBounds(0, 30, 300, 400);
    combo->setGeometry(0, 0, 300, 24);
    insp->SetRoot(&cad.CAD());
    combo->SetRoot(&cad.CAD());
    combo->SetComponentInspector(insp);
    window.show();
    // The shown window is made active and its events handled, so focus and key events reach the
    // widgets as they would for a user.
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
  }
  // Sends the key event straight to the widget, whether or not it has focus.
  void Key(QWidget* w, int key, QEvent::Type type = QEvent::KeyPress, const QString& text = {}) {
    QKeyEvent e(type, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &e);
  }
};

}  // namespace

TEST(CompInspControlProps, TheInspectorPublishesTheUsualControlSettings) {
  const auto expected = UsualOf(kInsp);
  EXPECT_EQ(expected.size(), 28u);
  CheckOrder(TComponentInspector::StaticClassInfo(), expected);
  Host h;
  CheckPublished(*h.insp, expected);
  // Font and constraints open into their own settings.
  TPropertyList list;
  list.SetInstance(h.insp);
  EXPECT_NE(list.FindProperty("Font.Size"), nullptr);
  EXPECT_EQ(list.FindProperty("Constraints.MaxWidth")->GetValue(), "0");
}

TEST(CompInspControlProps, TheComboBoxPublishesTheUsualComboBoxSettings) {
  const auto expected = UsualOf(kBox);
  EXPECT_EQ(expected.size(), 35u) << "34 usual ones and the hint";
  CheckOrder(TComponentComboBox::StaticClassInfo(), expected);
  Host h;
  CheckPublished(*h.combo, expected);
}

TEST(CompInspControlProps, InspectorSettingsActOnTheControl) {
  Host h;
  TPropertyList list;
  list.SetInstance(h.insp);
  // Each write is followed by Update, so later reads see the new state.
  const auto set = [&](const char* name, const char* text) {
    list.FindProperty(name)->SetValue(text);
    list.Update();
  };
  set("Enabled", "False");
  EXPECT_FALSE(h.insp->isEnabled());
  set("Enabled", "True");
  set("Color", "clRed");
  EXPECT_EQ(h.insp->Color(), clRed);
  // A pixel near the bottom-right corner lies below the last row, so it shows the control colour
  // rather than a row.
  EXPECT_EQ(h.insp->RenderRows().pixelColor(h.insp->ClientWidth() - 2, h.insp->ClientHeight() - 2), QColor(255, 0, 0))
      << "the empty part below the rows shows the control's colour";
  const int rowHeight = h.insp->ItemHeight();
  set("Font.Size", "20");
  EXPECT_GT(h.insp->ItemHeight(), rowHeight) << "the rows follow the font";
  set("TabStop", "False");
  EXPECT_FALSE(h.insp->focusPolicy() & Qt::TabFocus);
  EXPECT_TRUE(h.insp->focusPolicy() & Qt::ClickFocus) << "a click still focuses it";
  set("Hint", "Settings");
  set("ShowHint", "True");
  EXPECT_EQ(h.insp->toolTip().toStdString(), "Settings");
  set("Constraints.MaxWidth", "150");
  // The requested 300 pixels are clamped to MaxWidth, giving a width of 150.
  h.insp->SetBounds(0, 30, 300, 400);
  EXPECT_EQ(h.insp->Width(), 150);
  set("Constraints.MaxWidth", "0");
  // Anchored right as well, the inspector widens with its window.
  h.insp->SetBounds(0, 30, 300, 400);
  set("Anchors", "[akLeft,akTop,akRight,akBottom]");
  // The window was 400 by 450 and the inspector sat at 0,30, 300 by 400. Anchored on all four
  // sides, a growth of 40 by 20 gives 340 by 420, and the left edge stays at 0.
  h.window.resize(h.window.width() + 40, h.window.height() + 20);
  QApplication::processEvents();
  EXPECT_EQ(h.insp->Width(), 340);
  EXPECT_EQ(h.insp->Height(), 420);
  EXPECT_EQ(h.insp->Left(), 0);
  set("Visible", "False");
  EXPECT_TRUE(h.insp->isHidden());
}

// These settings are stored but change neither the drawing, the focus policy nor the geometry.
// ImeMode still reads back as set.
TEST(CompInspControlProps, SettingsWithoutMeaningHereChangeNothing) {
  Host h;
  const QImage before = h.insp->RenderRows();
  const auto policy = h.insp->focusPolicy();
  const QRect geometry = h.insp->geometry();
  TPropertyList list;
  list.SetInstance(h.insp);
  const std::pair<const char*, const char*> kept[] = {
      {"Ctl3D", "False"},       {"ParentCtl3D", "False"},   {"ImeMode", "imChinese"},
      {"ImeName", "Pinyin"},    {"IntegralHeight", "True"}, {"DragCursor", "crCross"},
      {"ParentFont", "False"}};
  for (auto [name, text] : kept) list.FindProperty(name)->SetValue(text);
  EXPECT_EQ(h.insp->RenderRows(), before);
  EXPECT_EQ(h.insp->focusPolicy(), policy);
  EXPECT_EQ(h.insp->geometry(), geometry);
  EXPECT_EQ(h.insp->ControlProps().ImeMode, imChinese) << "kept as set";
}

TEST(CompInspControlProps, APressStartsADragInAutomaticDragMode) {
  Host h;
  h.insp->SetInstance(h.rect);
  int started = 0, ended = 0;
  h.insp->OnStartDrag = [&](TObject* sender) {
    EXPECT_EQ(sender, h.insp);
    ++started;
  };
  h.insp->OnEndDrag = [&](TObject*, TObject*, int, int) { ++ended; };
  TPropertyList list;
  list.SetInstance(h.insp);
  TMouseDriver mouse;
  // Rows 2 and 4 are hit at their vertical middle, so the press cannot fall on a row boundary.
  const TRect second = h.insp->ItemRect(2);
  // Manual: a press selects the row under it and starts nothing.
  mouse.Click(h.insp, 20, (second.Top + second.Bottom) / 2);
  EXPECT_EQ(started, 0);
  EXPECT_EQ(h.insp->ItemIndex(), 2);
  list.FindProperty("DragMode")->SetValue("dmAutomatic");
  const TRect fourth = h.insp->ItemRect(4);
  mouse.Press(h.insp, 20, (fourth.Top + fourth.Bottom) / 2);
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(h.insp->Dragging());
  // The selection stays on row 2 because the press started a drag instead of selecting row 4.
  EXPECT_EQ(h.insp->ItemIndex(), 2) << "the press went to the drag, not the rows";
  mouse.Move(h.insp, 40, 60);
  // The release after a move ends the drag, and OnEndDrag is called once.
  mouse.Release(h.insp, 40, 60);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(h.insp->Dragging());
}

TEST(CompInspControlProps, ASingleBorderFramesTheRowsAndNoneLeavesThemBare) {
  Host h;
  h.insp->SetInstance(h.rect);
  const auto shot = [&] { return h.insp->grab().toImage(); };
  const auto at = [](const QImage& image, int x, int y) { return TMouseDriver::PixelAt(image, x, y); };
  ASSERT_EQ(h.insp->ControlProps().BorderStyle, bsSingle);
  const QImage framed = shot();
  // The single border is drawn two pixels deep: an outer shadow, an inner dark shadow, and
  // highlight at the bottom-right.
  EXPECT_EQ(at(framed, 0, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(at(framed, 1, 1), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(at(framed, h.insp->Width() - 1, h.insp->Height() - 1), ColorToRGB(clBtnHighlight));
  const int framedWidth = h.insp->ClientWidth();
  TPropertyList list;
  list.SetInstance(h.insp);
  list.FindProperty("BorderStyle")->SetValue("bsNone");
  const QImage bare = shot();
  EXPECT_NE(bare, framed);
  // With the border gone the client area gains its two pixels on each side, 4 in all.
  EXPECT_EQ(h.insp->ClientWidth(), framedWidth + 4);
  // A row away from the editors, as the rows' own rendering has it.
  const auto band = [&](const QImage& image, int b) {
    const TRect r = h.insp->ItemRect(5);
    return image.copy(b + r.Left, b + r.Top, r.Right - r.Left, r.Bottom - r.Top);
  };
  EXPECT_EQ(band(bare, 0), band(h.insp->RenderRows(), 0)) << "without a border the rows fill the control";
  // Framed, the rows sit inside the border: a press finds the row drawn under it,
  // and the row editor lies over its value cell.
  list.FindProperty("BorderStyle")->SetValue("bsSingle");
  const QImage again = shot();
  EXPECT_EQ(band(again, 2), band(h.insp->RenderRows(), 0));
  TMouseDriver mouse;
  const TRect third = h.insp->ItemRect(3);
  // The click lands on the last pixel line of row 3, shifted by the 2-pixel border. An offset that
  // ignored the border would select row 4 instead.
  mouse.Click(h.insp, 2 + 20, 2 + third.Bottom - 1);
  EXPECT_EQ(h.insp->ItemIndex(), 3);
  // The editor starts 2 pixels in for the border, one line below the row's top, and 2 pixels past
  // the splitter.
  EXPECT_EQ(h.insp->Edit()->geometry().top(), 2 + third.Top + 1);
  EXPECT_EQ(h.insp->Edit()->geometry().left(), 2 + h.insp->Splitter() + 2);
}

// First the box is the drag source and is dropped on the inspector, giving start, drop and end in
// that order. Then the inspector is the source over the box, which sees the enter and move states
// and the drop.
TEST(CompInspControlProps, TheComboBoxTakesPartInDrags) {
  Host h;
  std::vector<std::string> events;
  h.combo->ControlProps().OnStartDrag = [&](TObject* sender) {
    EXPECT_EQ(sender, h.combo);
    events.push_back("start");
  };
  h.combo->ControlProps().OnEndDrag = [&](TObject*, TObject* target, int, int) {
    events.push_back(target == h.insp ? "end on inspector" : "end nowhere");
  };
  h.insp->OnDragOver = [&](TObject*, TObject* source, int, int, TDragState, bool& accept) {
    accept = source == h.combo;
  };
  h.insp->OnDragDrop = [&](TObject*, TObject* source, int, int) {
    events.push_back(source == h.combo ? "drop from box" : "drop");
  };
  TPropertyList list;
  list.SetInstance(h.combo);
  list.FindProperty("DragMode")->SetValue("dmAutomatic");
  TMouseDriver mouse;
  mouse.Press(h.combo, 10, 10);
  EXPECT_FALSE(h.combo->view()->isVisible()) << "the press went to the drag, not the list";
  // Over the inspector below the box, and dropped there.
  const QPoint onInsp = h.insp->mapTo(h.combo->window(), QPoint(50, 50)) - h.combo->pos();
  mouse.Move(h.combo, onInsp.x(), onInsp.y());
  mouse.Release(h.combo, onInsp.x(), onInsp.y());
  EXPECT_EQ(events, (std::vector<std::string>{"start", "drop from box", "end on inspector"}));

  // As a target, the box hears an inspector's drag.
  events.clear();
  std::vector<TDragState> states;
  h.combo->ControlProps().OnDragOver = [&](TObject* sender, TObject* source, int, int, TDragState state, bool& accept) {
    EXPECT_EQ(sender, h.combo);
    states.push_back(state);
    accept = source == h.insp;
  };
  h.combo->ControlProps().OnDragDrop = [&](TObject*, TObject* source, int, int) {
    events.push_back(source == h.insp ? "box got inspector" : "box got other");
  };
  h.insp->ControlProps().DragMode = dmAutomatic;
  mouse.Press(h.insp, 50, 50);
  const QPoint onBox = h.combo->mapTo(h.insp->window(), QPoint(10, 10)) - h.insp->pos();
  mouse.Move(h.insp, onBox.x(), onBox.y());
  // The second move over the box produces the dsDragMove that follows dsDragEnter.
  mouse.Move(h.insp, onBox.x() + 5, onBox.y());
  mouse.Release(h.insp, onBox.x() + 5, onBox.y());
  EXPECT_EQ(states, (std::vector<TDragState>{dsDragEnter, dsDragMove}));
  EXPECT_EQ(events, (std::vector<std::string>{"box got inspector"}));
}

TEST(CompInspControlProps, TheParentsFontAndColourReachTheInspector) {
  Host h;
  h.insp->SetInstance(h.rect);
  QFont big = h.window.font();
  big.setPointSize(15);
  big.setBold(true);
  h.window.setFont(big);
  QApplication::processEvents();
  EXPECT_EQ(h.insp->Font().Size(), 15);
  EXPECT_TRUE(h.insp->Font().Style().contains(fsBold));
  EXPECT_EQ(h.insp->Font().Name(), FromQString(big.family()));
  // With the window's 15-point bold font, the row height is one and a half times the absolute font
  // height.
  EXPECT_EQ(h.insp->ItemHeight(), std::abs(h.insp->Font().Height()) * 3 / 2) << "the rows follow the font";
  TPropertyList list;
  list.SetInstance(h.insp);
  // A font of its own ends ParentFont; the parent's next font does not reach it.
  list.FindProperty("Font.Size")->SetValue("9");
  list.Update();
  EXPECT_EQ(list.FindProperty("ParentFont")->GetValue(), "False");
  big.setPointSize(20);
  h.window.setFont(big);
  QApplication::processEvents();
  EXPECT_EQ(h.insp->Font().Size(), 9);
  list.FindProperty("ParentFont")->SetValue("True");
  EXPECT_EQ(h.insp->Font().Size(), 20);

  // ParentColor takes the parent's colour now and when it changes.
  QPalette pal = h.window.palette();
  // The palette's Window role is the parent colour that ParentColor follows, both when it is set
  // and on later changes.
  pal.setColor(QPalette::Window, QColor(10, 20, 30));
  h.window.setPalette(pal);
  QApplication::processEvents();
  EXPECT_EQ(h.insp->Color(), clBtnFace) << "not without ParentColor";
  list.FindProperty("ParentColor")->SetValue("True");
  EXPECT_EQ(h.insp->Color(), TColor(RGB(10, 20, 30)));
  pal.setColor(QPalette::Window, QColor(40, 50, 60));
  h.window.setPalette(pal);
  QApplication::processEvents();
  EXPECT_EQ(h.insp->Color(), TColor(RGB(40, 50, 60)));
  list.FindProperty("Color")->SetValue("clRed");
  list.Update();
  EXPECT_EQ(list.FindProperty("ParentColor")->GetValue(), "False") << "a colour of its own ends ParentColor";
}

TEST(CompInspControlProps, ComboBoxSettingsActOnTheBox) {
  Host h;
  TPropertyList list;
  list.SetInstance(h.combo);
  const auto set = [&](const char* name, const char* text) {
    list.FindProperty(name)->SetValue(text);
    list.Update();
  };
  EXPECT_EQ(h.combo->maxVisibleItems(), 8);
  set("DropDownCount", "12");
  EXPECT_EQ(h.combo->maxVisibleItems(), 12);
  set("Enabled", "False");
  EXPECT_FALSE(h.combo->isEnabled());
  set("Enabled", "True");
  set("Color", "clYellow");
  EXPECT_EQ(h.combo->palette().color(QPalette::Base), QColor(255, 255, 0));
  set("ParentColor", "True");
  // With ParentColor the box's Base colour becomes the window's Base colour.
  EXPECT_EQ(h.combo->palette().color(QPalette::Base), h.window.palette().color(QPalette::Base));
  set("Font.Size", "24");
  // 24 points is set as 32 pixels, 24 * 96 / 72.
  EXPECT_EQ(h.combo->font().pixelSize(), 32);
  EXPECT_EQ(list.FindProperty("ParentFont")->GetValue(), "False") << "a font of its own ends the parent's";
  set("ParentFont", "True");
  EXPECT_EQ(h.combo->font(), h.window.font());
  set("Hint", "Pick one");
  // The hint text is kept but shows as a tooltip only after ShowHint is set.
  EXPECT_TRUE(h.combo->toolTip().isEmpty()) << "no hint until ShowHint";
  set("ShowHint", "True");
  EXPECT_EQ(h.combo->toolTip().toStdString(), "Pick one");
  set("Constraints.MinHeight", "40");
  // MinHeight 40 raises the box to at least 40 pixels, above its 24-pixel geometry.
  EXPECT_GE(h.combo->height(), 40);
  set("Visible", "False");
  EXPECT_TRUE(h.combo->isHidden());
  set("Visible", "True");
  EXPECT_FALSE(h.combo->isHidden());
}

// Items read "name: class". Sorting ignores case, so alpha comes before Beta. The current item and
// each item's object move with the text.
TEST(CompInspControlProps, SortedListsByTextAndKeepsTheSelection) {
  Host h;
  h.rect->SetName("Beta");
  h.line->SetName("alpha");
  h.combo->InspectorUpdated();
  h.combo->SetInstance(h.line);
  const auto texts = [&] {
    std::vector<std::string> r;
    for (int i = 0; i < h.combo->count(); ++i) r.push_back(h.combo->itemText(i).toStdString());
    return r;
  };
  EXPECT_EQ(texts(), (std::vector<std::string>{"(noname): TMyCAD", "Beta: TMyRectangle", "alpha: TMyLine"}));
  h.combo->SetSorted(true);
  EXPECT_EQ(texts(), (std::vector<std::string>{"(noname): TMyCAD", "alpha: TMyLine", "Beta: TMyRectangle"}))
      << "case is ignored";
  EXPECT_EQ(h.combo->Instance(), h.line);
  EXPECT_EQ(h.combo->ItemComponent(2), h.rect) << "each item keeps its object";
  // The inspector's refresh keeps the order.
  h.insp->SetInstance(h.rect);
  // When the inspector is refreshed, the box selects rect at its sorted place, index 2. Unsorted,
  // rect goes back to index 1.
  EXPECT_EQ(h.combo->currentIndex(), 2);
  h.combo->SetSorted(false);
  EXPECT_EQ(h.combo->ItemComponent(1), h.rect);
}

// Setting the instance from code fires no OnChange. The Down key from rect picks line, the next
// item, which fires OnChange once, and only then does the inspector take line.
TEST(CompInspControlProps, OnChangeFiresOnAUsersPickOnly) {
  Host h;
  std::vector<TComponent*> seen;
  h.combo->OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, h.combo);
    seen.push_back(h.combo->Instance());
  };
  h.insp->SetInstance(h.rect);
  h.combo->SetInstance(h.line);
  EXPECT_TRUE(seen.empty()) << "no change event for code";
  h.combo->SetInstance(h.rect);
  h.Key(h.combo, Qt::Key_Down);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], h.line);
  EXPECT_EQ(h.insp->Instance(), h.line) << "the inspector follows after the event";
  // A key handler that takes the key keeps it from the box.
  std::vector<uint16_t> keys;
  h.combo->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
    keys.push_back(key);
    // Zeroing the key swallows it, so Up neither moves the box off line nor fires OnChange.
    key = 0;
  };
  h.Key(h.combo, Qt::Key_Up);
  EXPECT_EQ(keys, std::vector<uint16_t>{0x26});
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(h.combo->Instance(), h.line);
  char pressed = 0;
  h.combo->OnKeyDown = nullptr;
  h.combo->OnKeyPress = [&](TObject*, char& key) { pressed = key; };
  h.Key(h.combo, Qt::Key_A, QEvent::KeyPress, "a");
  EXPECT_EQ(pressed, 'a');
  int dropped = 0;
  h.combo->OnDropDown = [&](TObject*) { ++dropped; };
  // Opening and closing the list fires OnDropDown once.
  h.combo->showPopup();
  h.combo->hidePopup();
  EXPECT_EQ(dropped, 1);
}

// The tab order is the control's place among the window's controls, in the order they came in.
// Setting 0 moves the inspector first and pushes the box down; 99 is clamped to the last place, 2;
// setting 1 on the third box pushes the combo to 2. Tab from the third box then goes to the combo.
TEST(CompInspControlProps, TabOrderIsThePlaceInTheParentsTabChain) {
  Host h;
  auto* third = new TComponentComboBox(&h.window);
  third->show();
  // In the order the controls came into the window.
  EXPECT_EQ(h.combo->ControlProps().TabOrder(), 0);
  EXPECT_EQ(h.insp->ControlProps().TabOrder(), 1);
  EXPECT_EQ(third->ControlProps().TabOrder(), 2);
  h.insp->ControlProps().SetTabOrder(0);
  EXPECT_EQ(h.insp->ControlProps().TabOrder(), 0);
  EXPECT_EQ(h.combo->ControlProps().TabOrder(), 1);
  EXPECT_EQ(third->ControlProps().TabOrder(), 2);
  third->ControlProps().SetTabOrder(99);
  EXPECT_EQ(third->ControlProps().TabOrder(), 2) << "past the end is the end";
  third->ControlProps().SetTabOrder(1);
  EXPECT_EQ(h.insp->ControlProps().TabOrder(), 0);
  EXPECT_EQ(third->ControlProps().TabOrder(), 1);
  EXPECT_EQ(h.combo->ControlProps().TabOrder(), 2);
  third->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(third->hasFocus());
  h.Key(third, Qt::Key_Tab);
  EXPECT_TRUE(h.combo->hasFocus()) << "Tab walks them in that order";
  TComponentComboBox alone;
  // A box with no parent has no place, and reads -1.
  EXPECT_EQ(alone.ControlProps().TabOrder(), -1);
}

TEST(CompInspControlProps, EnterAndExitFollowFocusIntoAndOutOfTheControl) {
  std::vector<std::string> log;  // outlives the window, whose closing moves the focus once more
  Host h;
  h.insp->ControlProps().OnEnter = [&](TObject* s) { log.push_back(s == h.insp ? "insp enter" : "?"); };
  h.insp->ControlProps().OnExit = [&](TObject* s) { log.push_back(s == h.insp ? "insp exit" : "?"); };
  h.combo->ControlProps().OnEnter = [&](TObject* s) { log.push_back(s == h.combo ? "combo enter" : "?"); };
  h.combo->ControlProps().OnExit = [&](TObject* s) { log.push_back(s == h.combo ? "combo exit" : "?"); };
  auto* other = new QLineEdit(&h.window);
  other->setGeometry(310, 0, 80, 24);
  other->show();
  other->setFocus();
  QApplication::processEvents();
  // The log is cleared after focus first lands on the line edit, so only the moves below are
  // recorded.
  log.clear();
  h.combo->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(h.combo->hasFocus());
  h.insp->SetInstance(h.rect);
  h.insp->setFocus();
  QApplication::processEvents();
  // Moving between the inspector and its own editor stays inside it.
  h.insp->Edit()->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(h.insp->Edit()->hasFocus());
  h.insp->setFocus();
  QApplication::processEvents();
  h.combo->setFocus();
  QApplication::processEvents();
  // other to combo logs combo enter; combo to insp logs combo exit then insp enter; insp to combo
  // logs insp exit then combo enter.
  EXPECT_EQ(log, (std::vector<std::string>{"combo enter", "combo exit", "insp enter", "insp exit", "combo enter"}));
}

TEST(CompInspControlProps, APopupMenuShowsOnARightClickAndIsForgottenWhenFreed) {
  Host h;
  auto menu = std::make_unique<TPopupMenu>();
  auto* item = new TMenuItem();
  item->SetCaption("Refresh");
  menu->Items()->Add(item);
  int popups = 0;
  menu->OnPopup = [&](TObject*) { ++popups; };
  const TPropInfo* prop = TComponentComboBox::StaticClassInfo().GetPropInfo("PopupMenu");
  // The menu is set through the property's type information, the way a form would set it.
  SetObjectProp(h.combo, prop, menu.get());
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), h.combo->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(h.combo, &click);
  EXPECT_EQ(popups, 1);
  // The right click fires OnPopup once and shows a menu built from the single item.
  ASSERT_NE(menu->Shown(), nullptr);
  EXPECT_EQ(menu->Shown()->actions().size(), 1);
  menu->Shown()->close();
  menu.reset();
  // Freeing the menu clears the box's PopupMenu property, so the next right click finds no menu to
  // show.
  EXPECT_EQ(GetObjectProp(h.combo, prop), nullptr);
  QApplication::sendEvent(h.combo, &click);  // nothing left to show
}
