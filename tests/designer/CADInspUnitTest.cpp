/*
 * Tests the inspector window for the drawing control in two layers. First come the static helpers
 * that map property names to labels, convert angles between radians and whole degrees, and
 * summarize user data. Then come live windows built on a TCadHost, where rows are found by
 * property name and edited through the inspector to check labels, editor buttons, stored values
 * and repaints. Tests that count repaints build their own host around a TCountingCAD instead of
 * using the fixture's. The last test re-points the window from a free notification raised while
 * the drawing deletes a shape.
 */
#include "CADInspUnit.h"

#include <QApplication>
#include <QColorDialog>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "CadHost.h"
#include "CompInsp.h"
#include "InspEditors.h"
#include "io/SysUtils.h"
#include "io/TextUtils.h"
#include "document/UserData.h"
#include "shapes/Rectangle.h"
#include "shapes/TextShape.h"
#include "dialogs/StrsEdit.h"
#include "components/Services.h"
#include <QPlainTextEdit>

namespace {

// "angle" misses while "Angle" hits, so case matters. "GrayScale" maps to itself, so a label equal
// to its key is a real entry and not a fallback.
TEST(CADInspDictionary, LabelsByPropertyName) {
  const std::pair<const char*, const char*> cases[] = {
      {"Angle", "角度"},           {"Caption", "标题"},        {"UserData", "自定义数据"},
      {"DragTrace", "拖动路径"},    {"CopyMode", "拷贝模式值"}, {"PenStyleJoinType", "画笔连接点类型"},
      {"GrayScale", "GrayScale"}, {"fsBold", "加粗"},          {"BkColor", "背影颜色"},
      {"angle", ""},               {"NoSuchProperty", ""},     {"", ""},  // exact, case-sensitive; empty slots never match
  };
  for (const auto& [name, label] : cases) EXPECT_EQ(TCADInspFrm::LabelOf(name), label) << name;
}

// Slot 0 and every slot past 138 are empty in both columns, while slots 1 to 138 hold both. Names
// may repeat: slots 120 and 121 both hold DragTrace, yet LabelOf still yields one label for it.
TEST(CADInspDictionary, SlotsOneTo138AreFilledAndTheRestEmpty) {
  const auto& table = TCADInspFrm::Dictionary();
  for (size_t i = 0; i < table.size(); ++i) {
    const bool filled = i >= 1 && i <= 138;
    EXPECT_EQ(!table[i].EnglishName.empty(), filled) << i;
    EXPECT_EQ(!table[i].ChineseLabel.empty(), filled) << i;
  }
  EXPECT_EQ(table[1].EnglishName, "Angle");
  EXPECT_EQ(table[70].EnglishName, "CopyMode");
  EXPECT_EQ(table[120].EnglishName, "DragTrace");
  EXPECT_EQ(table[121].EnglishName, "DragTrace");
  EXPECT_EQ(table[138].EnglishName, "PenStyleJoinType");
}

// Radians text is shown as whole degrees, rounded half to even. For example, 0.0436332 rad is 2.5°
// and shows 2, while 2.6° shows 3. Empty text, words, NAN and a value too large for a whole degree
// count all show 0.
TEST(CADInspAngle, ShownInWholeDegrees) {
  const std::pair<const char*, const char*> cases[] = {
      {"0.5236", "30"}, {"", "0"},         {"0", "0"},      {"-1.5707963", "-90"}, {"3.14159265358979", "180"},
      {"abc", "0"},     {"1E300", "0"},    {"NAN", "0"},
      {"0.0436332312998582", "2"},  // 2.5 degrees: half to even
      {"0.0453785605518526", "3"},  // 2.6 degrees: rounded, not cut
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(TCADInspFrm::AngleShown(text), shown) << text;
}

// AngleTaken returns, as text, the turn in radians that brings the current angle to the typed one.
// Typing 45 at 0.5236 gives pi/4 − 0.5236, about 0.2618, while typing 30 at pi/6 gives no turn at
// all. Only whole-number text is taken; fractions, empty text, words and exponent forms throw
// EConvertError.
TEST(CADInspAngle, TakenAsTheTurnThatEndsAtTheTypedAngle) {
  const double pi = std::numbers::pi;
  struct Case {
    const char* typed;
    double current;
    double turn;
  };
  const Case cases[] = {
      {"45", 0.5236, pi / 4 - 0.5236},
      {"0", 0.5236, -0.5236},
      {"-90", 0, -pi / 2},
      {"30", pi / 6, 0},
  };
  for (const Case& c : cases) {
    // The returned text is parsed back so the turn is compared as a number, within 1e-9.
    const long double turn = StrToFloat(TCADInspFrm::AngleTaken(c.typed, c.current));
    EXPECT_NEAR(double(turn), c.turn, 1e-9) << c.typed;
  }
  for (const char* bad : {"12.5", "", "forty", "1e3"})
    EXPECT_THROW(TCADInspFrm::AngleTaken(bad, 0), EConvertError) << bad;
}

// A null pointer and data with no pairs both read "(Empty)"; one added pair is enough for
// "(Text)".
TEST(CADInspUserData, SummaryShowsWhetherThereIsAnyPair) {
  TUserData data;
  EXPECT_EQ(TCADInspFrm::UserDataShown(&data), "(Empty)");
  EXPECT_EQ(TCADInspFrm::UserDataShown(nullptr), "(Empty)");
  data.Add("key", "value");
  EXPECT_EQ(TCADInspFrm::UserDataShown(&data), "(Text)");
}

}  // namespace

namespace {

// Members are built in declaration order: CAD reads Host, Frm takes &CAD, and Insp dereferences
// the form's inspector. Reordering them would use an object before it exists.
class CADInspFrmTest : public ::testing::Test {
 protected:
  TCadHost Host;
  TMyCAD& CAD = Host.CAD();
  TCADInspFrm Frm{&CAD};
  TComponentInspector& Insp = *Frm.ComponentInspector1;

  // The four corners give a 100 by 50 box from (10,10) to (110,60).
  TMyRectangle* Box() { return Host.AddShapeOf<TMyRectangle>({{10, 10}, {110, 10}, {110, 60}, {10, 60}}); }
  // The row of a top-level property, -1 when the inspector shows none.
  int Row(const std::string& name) {
    // Only Level 0 rows count, so a sub-row such as Font's Color never stands in for a top-level
    // property of the same name.
    for (int i = 0; i < Insp.ItemCount(); ++i)
      if (TProperty* p = Insp.GetProperty(i); p && p->Name() == name && p->Level() == 0) return i;
    return -1;
  }
  // The root is set before the instance, the order every test here uses.
  void Inspect(TComponent* object) {
    Frm.SetRoot(&CAD);
    Frm.SetInstance(object);
  }
};

TEST_F(CADInspFrmTest, WindowHoldsTheComboAndInspectorRootedAtTheControl) {
  EXPECT_EQ(FromQString(Frm.windowTitle()), "QIRN属性窗口");
  EXPECT_EQ(Frm.size(), QSize(192, 511));
  EXPECT_TRUE(Frm.windowFlags() & Qt::Tool);
  EXPECT_TRUE(Frm.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(FromQString(Frm.CloseBtn->text()), "关闭");
  EXPECT_EQ(Frm.ComponentComboBox1->Root(), &CAD);
  EXPECT_EQ(Frm.ComponentComboBox1->ComponentInspector(), &Insp);
  EXPECT_EQ(Insp.Color(), clBtnFace);
  EXPECT_EQ(Insp.Mode(), imProperties);
}

// Labels come from the table at display time, so a row whose name the table lacks shows an empty
// label rather than its English name.
TEST_F(CADInspFrmTest, RowsShowChineseLabelsAndUnknownNamesShowNone) {
  Inspect(&CAD);
  const std::pair<const char*, const char*> cases[] = {
      {"DragTrace", "拖动路径"}, {"Zoom", "缩放比例"}, {"GridOperation", "网格"}, {"Name", "名称"}};
  for (const auto& [name, label] : cases) {
    const int row = Row(name);
    ASSERT_GE(row, 0) << name;
    EXPECT_EQ(Insp.GetName(row), label) << name;
  }
  // Every row's label is the table's, empty for names the table lacks.
  for (int i = 0; i < Insp.ItemCount(); ++i)
    EXPECT_EQ(Insp.GetName(i), TCADInspFrm::LabelOf(Insp.GetProperty(i)->Name())) << Insp.GetProperty(i)->Name();
}

// Expanding Font inserts its sub-rows right after it with Level above 0. The loop collects them
// until the level falls back to 0, and the sub-rows are labelled from the same table.
TEST_F(CADInspFrmTest, SubRowsGetLabelsToo) {
  TMyRectangle* box = Box();
  Inspect(box);
  const int font = Row("Font");
  ASSERT_GE(font, 0);
  Insp.Expand(font);
  std::vector<std::string> labels;
  for (int i = font + 1; i < Insp.ItemCount() && Insp.GetProperty(i)->Level() > 0; ++i)
    labels.push_back(Insp.GetProperty(i)->Name() + "=" + Insp.GetName(i));
  EXPECT_NE(std::find(labels.begin(), labels.end(), "Color=颜色"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), "Size=大小"), labels.end());
}

// A stored 0.5236 rad shows as 30. After 45 is typed, the shape holds pi/4 and the row reads 45
// again, so the turn lands exactly on the typed angle.
TEST_F(CADInspFrmTest, AngleRowShowsDegreesAndTypingSetsThatAngle) {
  TMyRectangle* box = Box();
  box->SetAngle(0.5236f);
  Inspect(box);
  const int row = Row("Angle");
  ASSERT_GE(row, 0);
  EXPECT_EQ(Insp.GetName(row), "角度");
  EXPECT_EQ(Insp.GetValue(row), "30");
  Insp.SetValue(row, "45");
  EXPECT_NEAR(box->Angle(), std::numbers::pi / 4, 1e-5);
  EXPECT_EQ(Insp.GetValue(Row("Angle")), "45");
  Insp.SetValue(Row("Angle"), "-90");
  EXPECT_NEAR(box->Angle(), -std::numbers::pi / 2, 1e-5);
}

// This goes through the row's edit widget instead of SetValue. The window is shown, the row
// selected, the text marked modified and then committed by ApplyEdit.
TEST_F(CADInspFrmTest, AngleTypedIntoTheRowEditorTurnsTheShape) {
  TMyRectangle* box = Box();
  Inspect(box);
  Frm.show();
  const int row = Row("Angle");
  Insp.SetItemIndex(row);
  Insp.Edit()->setText("90");
  Insp.Edit()->setModified(true);
  Insp.ApplyEdit();
  EXPECT_NEAR(box->Angle(), std::numbers::pi / 2, 1e-5);
  // The shape turned about its centre: the box now stands upright.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const TMyPoint& p : box->Points) {
    minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
  }
  EXPECT_NEAR(maxX - minX, 50, 0.5);
  EXPECT_NEAR(maxY - minY, 100, 0.5);
  Frm.close();
}

// The refusal throws before anything is stored, so both the shape and the row stay at 30.
TEST_F(CADInspFrmTest, AFractionalAngleIsRefusedAndTheShapeKeepsItsAngle) {
  TMyRectangle* box = Box();
  box->SetAngle(0.5236f);
  Inspect(box);
  EXPECT_THROW(Insp.SetValue(Row("Angle"), "12.5"), EConvertError);
  EXPECT_NEAR(box->Angle(), 0.5236, 1e-5);
  EXPECT_EQ(Insp.GetValue(Row("Angle")), "30");
}

// GetValue reads the summary anew each time, so a pair added after inspecting shows without
// re-inspecting.
TEST_F(CADInspFrmTest, UserDataRowShowsASummary) {
  TMyRectangle* box = Box();
  Inspect(box);
  const int row = Row("UserData");
  ASSERT_GE(row, 0);
  EXPECT_EQ(Insp.GetName(row), "自定义数据");
  EXPECT_EQ(Insp.GetValue(row), "(Empty)");
  box->UserData()->Add("part", "A-12");
  EXPECT_EQ(Insp.GetValue(row), "(Text)");
  EXPECT_TRUE(Insp.GetEnableExternalEditor(row));
}

// The external flag and the button kind are chosen by the property's type, shown per row below.
TEST_F(CADInspFrmTest, EditorButtonsByKindOfRow) {
  TMyRectangle* box = Box();
  Inspect(box);
  struct Case {
    const char* name;
    bool external;
    TButtonType button;
  };
  const Case cases[] = {
      {"Caption", true, btDialog},      // strings: an input box
      {"Font", false, btNone},          // fonts: no editor
      {"ColorBegin", true, btDropDown},  // colours: the list, and the dialog on double click
      {"Info", true, btDialog},         // string lists
      {"Locked", false, btDropDown},
  };
  for (const Case& c : cases) {
    const int row = Row(c.name);
    ASSERT_GE(row, 0) << c.name;
    EXPECT_EQ(Insp.GetEnableExternalEditor(row), c.external) << c.name;
    EXPECT_EQ(Insp.GetButtonType(row), c.button) << c.name;
  }
}

// The input box is titled with the shape's name and prompted with the property name. CallEditor
// reports true only when the stored text actually changes. Inputs holds one reply, which the first
// of the two later calls consumes.
TEST_F(CADInspFrmTest, CaptionRowOpensAnInputBoxAndStoresTheText) {
  TMyRectangle* box = Box();
  box->SetName("Pump");
  Inspect(box);
  const int row = Row("Caption");
  EXPECT_EQ(Insp.GetName(row), "标题");
  Host.Messages().Inputs = {"Main pump"};
  EXPECT_TRUE(Insp.CallEditor(row));
  ASSERT_EQ(Host.Messages().Calls.size(), 1u);
  EXPECT_EQ(Host.Messages().Calls[0].Kind, TMessageRecorder::kInputQuery);
  EXPECT_EQ(Host.Messages().Calls[0].Caption, "Pump");
  EXPECT_EQ(Host.Messages().Calls[0].Text, "Caption");
  EXPECT_EQ(box->Caption(), "Main pump");
  // The same text again, or a cancelled box, changes nothing.
  Host.Messages().Inputs = {"Main pump"};
  EXPECT_FALSE(Insp.CallEditor(Row("Caption")));
  EXPECT_FALSE(Insp.CallEditor(Row("Caption")));
  EXPECT_EQ(box->Caption(), "Main pump");
}

// The limit is 255 bytes, and the 85 in the message is 255 divided by the three UTF-8 bytes each
// such character takes. 300 bytes throw and leave "Pump" in place, while exactly 255 bytes are
// stored.
TEST_F(CADInspFrmTest, TheInputBoxRefusesATextLongerThanTheDrawingFileKeeps) {
  TMyRectangle* box = Box();
  box->SetCaption("Pump");
  Inspect(box);
  Host.Messages().Inputs = {std::string(300, 'p')};
  try {
    Insp.CallEditor(Row("Caption"));
    ADD_FAILURE() << "taken";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "\"Caption\" takes at most 255 bytes (85 Chinese characters), as a drawing file keeps no more; this "
              "text has 300 bytes.");
  }
  EXPECT_EQ(box->Caption(), "Pump");
  Host.Messages().Inputs = {std::string(255, 'p')};
  EXPECT_TRUE(Insp.CallEditor(Row("Caption")));
  EXPECT_EQ(box->Caption(), std::string(255, 'p'));
}

// The row is matched by name at any level, and the last match wins. The only check is that the
// repaint count rose, not by how much.
TEST_F(CADInspFrmTest, EveryStoredValueRepaintsTheDrawing) {
  TCadHost host([] { return std::make_unique<TCountingCAD>(); });
  auto& cad = static_cast<TCountingCAD&>(host.CAD());
  TCADInspFrm frm(&cad);
  frm.SetRoot(&cad);
  frm.SetInstance(&cad);
  TComponentInspector& insp = *frm.ComponentInspector1;
  int row = -1;
  for (int i = 0; i < insp.ItemCount(); ++i)
    if (insp.GetProperty(i)->Name() == "ArrowLength") row = i;
  ASSERT_GE(row, 0);
  const int before = cad.Repaints;
  insp.SetValue(row, "30");
  EXPECT_EQ(cad.ArrowLength(), 30);
  EXPECT_GT(cad.Repaints, before);
}

TEST_F(CADInspFrmTest, EditingTheTextLinesRepaintsTheDrawingAtOnce) {
  TCadHost host([] { return std::make_unique<TCountingCAD>(); });
  auto& cad = static_cast<TCountingCAD&>(host.CAD());
  auto* text = host.AddShapeOf<TMyText>({{10, 10}, {110, 10}, {110, 60}, {10, 60}});
  ASSERT_NE(text, nullptr);
  TCADInspFrm frm(&cad);
  frm.SetRoot(&cad);
  frm.SetInstance(text);
  TComponentInspector& insp = *frm.ComponentInspector1;
  int row = -1;
  for (int i = 0; i < insp.ItemCount(); ++i)
    if (TProperty* p = insp.GetProperty(i); p && p->Name() == "Lines" && p->Level() == 0) row = i;
  ASSERT_GE(row, 0);
  // The script runs on the dialog the editor opens: it fills two lines, clicks OK and returns the
  // dialog's result as the modal result.
  TModalScript dialog{[](QDialog& d) {
    auto& form = dynamic_cast<TfrmStrings&>(d);
    form.redStrings->setPlainText("Order\nflow");
    form.btnOK->click();
    return form.result();
  }};
  const int before = cad.Repaints;
  EXPECT_TRUE(insp.CallEditor(row));
  ASSERT_EQ(text->Lines()->Count(), 2);
  EXPECT_EQ(text->Lines()->Strings(1), "flow");
  EXPECT_GT(cad.Repaints, before);
}

TEST_F(CADInspFrmTest, AColourChosenInTheColourDialogRepaintsTheDrawingAtOnce) {
  TCadHost host([] { return std::make_unique<TCountingCAD>(); });
  auto& cad = static_cast<TCountingCAD&>(host.CAD());
  auto* box = host.AddShapeOf<TMyRectangle>({{10, 10}, {110, 10}, {110, 60}, {10, 60}});
  TCADInspFrm frm(&cad);
  frm.SetRoot(&cad);
  frm.SetInstance(box);
  TComponentInspector& insp = *frm.ComponentInspector1;
  int row = -1;
  for (int i = 0; i < insp.ItemCount(); ++i)
    if (TProperty* p = insp.GetProperty(i); p && p->Name() == "ColorBegin" && p->Level() == 0) row = i;
  ASSERT_GE(row, 0);
  // The colour dialog is never accepted itself; the script sets blue and reports mrOk, which the
  // editor treats as a chosen colour.
  TModalScript dialog{[](QDialog& d) {
    dynamic_cast<QColorDialog&>(d).setCurrentColor(QColor(0, 0, 255));
    return int(mrOk);
  }};
  const int before = cad.Repaints;
  EXPECT_TRUE(insp.CallEditor(row));
  EXPECT_EQ(box->ColorBegin(), TColor(RGB(0, 0, 255)));
  EXPECT_GT(cad.Repaints, before);
}

// Two boxes are added so that choosing the second one proves the combo selects by item and not
// just the first shape.
TEST_F(CADInspFrmTest, ChoosingAShapeInTheComboSelectsIt) {
  Box();
  TMyRectangle* second = Box();
  Inspect(&CAD);
  Frm.ComponentComboBox1->SetRoot(&CAD);
  int index = -1;
  for (int i = 0; i < Frm.ComponentComboBox1->count(); ++i)
    if (Frm.ComponentComboBox1->ItemComponent(i) == second) index = i;
  ASSERT_GE(index, 0);
  Frm.ComponentComboBox1->setCurrentIndex(index);
  // In Qt, setCurrentIndex alone never emits activated, which fires only on user choice, so the
  // test emits it by hand.
  emit Frm.ComponentComboBox1->activated(index);
  EXPECT_EQ(CAD.GetSelectedShape(), second);
  EXPECT_EQ(Frm.Instance(), second);
  // Choosing the control itself selects nothing.
  CAD.ClearSelection();
  Frm.ComponentComboBox1->setCurrentIndex(0);
  emit Frm.ComponentComboBox1->activated(0);
  EXPECT_EQ(CAD.GetSelectedCount(), 0);
}

// Showing the window may sync more than once, hence the check for at least 1. Each window
// activation after that adds exactly one call.
TEST_F(CADInspFrmTest, ShowingOrActivatingAsksTheMainWindowToSync) {
  int syncs = 0;
  Frm.OnSyncInspector = [&] { ++syncs; };
  Frm.show();
  EXPECT_GE(syncs, 1);
  const int shown = syncs;
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&Frm, &activate);
  EXPECT_EQ(syncs, shown + 1);
  Frm.CloseBtn->click();
  EXPECT_FALSE(Frm.isVisible());
}

// SetInstance(nullptr) is ignored, and the window keeps its last instance.
TEST_F(CADInspFrmTest, RootAndInstanceForwardToTheInspectorAndCombo) {
  TMyRectangle* box = Box();
  Frm.SetRoot(&CAD);
  Frm.SetInstance(box);
  EXPECT_EQ(Frm.Instance(), box);
  EXPECT_EQ(Insp.Root(), &CAD);
  Frm.SetComboInstance(box);
  EXPECT_EQ(Frm.ComboInstance(), box);
  Frm.SetInstance(nullptr);  // ignored
  EXPECT_EQ(Frm.Instance(), box);
}

}  // namespace

namespace {

// Points the inspector window back at the control the moment a shape goes, as
// the main window does when the shape it shows is freed.
class TRepointOnFree : public TComponent {
 public:
  TRepointOnFree(TCADInspFrm& frm, TMyCAD& cad) : FFrm(frm), FCAD(cad) {}
  void Watch(TComponent* c) { FreeNotification(c); }
  // The base handler runs first. Any removal other than the control's own sends the window back to
  // the control.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent != &FCAD) FFrm.SetInstance(&FCAD);
  }

 private:
  TCADInspFrm& FFrm;
  TMyCAD& FCAD;
};

// Deleting the first of three shapes frees it while the list shifts the other two down. The free
// notification re-points the window to the control in the middle of that deletion, and afterwards
// two shapes remain.
TEST_F(CADInspFrmTest, RepointingWhileTheDrawingDeletesAShapeIsSafe) {
  TMyRectangle* doomed = Box();
  Box();
  Box();
  Inspect(doomed);
  TRepointOnFree watch(Frm, CAD);
  watch.Watch(doomed);
  // The list moves the later shapes down while the first one is freed.
  ASSERT_TRUE(CAD.DeleteShapeByNumber(doomed->Number, true));
  EXPECT_EQ(Frm.Instance(), &CAD);
  EXPECT_EQ(CAD.GetShapeCount(), 2);
}

}  // namespace
