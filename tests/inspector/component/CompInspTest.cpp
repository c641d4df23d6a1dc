#include "CompInsp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "CadHost.h"
#include "InspEditors.h"
#include "components/Menus.h"
#include "MouseDriver.h"
#include <QDialog>
#include "components/Services.h"
#include "PicsEdit.h"
#include "shapes/Image.h"
#include "shapes/Line.h"
#include <QPushButton>
#include "shapes/Rectangle.h"

namespace {

// A drawing with a rectangle and a line, and a component inspector rooted at it
// on a shown window.
struct Inspecting {
  TCadHost cad;
  QWidget window;
  TComponentInspector* insp = new TComponentInspector();
  TMyShape* rect = cad.AddShapeOf<TMyRectangle>({{10, 10}, {60, 10}, {60, 40}, {10, 40}});
  TMyShape* line = cad.AddShapeOf<TMyLine>({{100, 100}, {150, 120}});
  Inspecting() {
    window.resize(320, 420);
    insp->SetParent(&window);
    insp->SetBounds(0, 0, 300, 400);
    insp->SetRoot(&cad.CAD());
    window.show();
    QApplication::processEvents();
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> r;
    for (int i = 0; i < insp->ItemCount(); ++i) r.push_back(insp->GetProperty(i)->FullName());
    return r;
  }
  int Row(const std::string& path) {
    for (int i = 0; i < insp->ItemCount(); ++i) {
      if (insp->GetProperty(i)->FullName() == path) return i;
    }
    return -1;
  }
};

}  // namespace

TEST(CompInsp, OneShapeShowsItsEditableAndObjectProperties) {
  Inspecting t;
  t.insp->SetInstance(t.rect);
  std::vector<std::string> expected;
  for (const TPropInfo* p : t.rect->ClassInfo().GetPropList()) {
    if (p->Kind() == tkMethod) continue;
    if (p->Kind() == tkClass || (p->HasGetter() && p->HasSetter())) expected.push_back(p->Name());
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(t.Rows(), expected);
  EXPECT_GE(t.Row("Name"), 0);
  // Root and instance only take the drawing classes.
  QWidget plain;
  TComponent other;
  t.insp->SetInstance(&other);
  t.insp->SetInstance(nullptr);
  EXPECT_EQ(t.insp->Instance(), t.rect);
  t.insp->SetRoot(&other);
  EXPECT_EQ(t.insp->Root(), &t.cad.CAD());
}

TEST(CompInsp, EventsModeListsOnlyEvents) {
  Inspecting t;
  t.insp->SetInstance(&t.cad.CAD());
  t.insp->SetMode(imEvents);
  ASSERT_GT(t.insp->ItemCount(), 0);
  for (int i = 0; i < t.insp->ItemCount(); ++i) EXPECT_EQ(t.insp->GetProperty(i)->Kind(), tkMethod);
  EXPECT_GE(t.Row("OnShapeAdded"), 0);
}

TEST(CompInsp, SeveralInstancesShowCommonRowsAndAgreeingValues) {
  Inspecting t;
  t.insp->SetInstance(t.rect);
  t.insp->AddInstance(t.line);
  const auto rows = t.Rows();
  EXPECT_EQ(t.Row("Name"), -1);
  EXPECT_EQ(t.Row("ShowSideHot"), -1) << "a rectangle-only row";
  EXPECT_EQ(t.Row("ArrowStyle"), -1) << "a line-only row";
  EXPECT_GE(t.Row("Angle"), 0);
  EXPECT_GE(t.Row("Caption"), 0);
  t.rect->SetCaption("one");
  t.line->SetCaption("two");
  const int caption = t.Row("Caption");
  t.insp->SetItemIndex(t.Row("Angle"));
  EXPECT_EQ(t.insp->GetValue(caption), "") << "differing values show empty";
  t.insp->SetItemIndex(caption);
  EXPECT_EQ(t.insp->GetValue(caption), "one") << "the selected row shows the first instance's";
  // A written value goes to every instance; no auto-apply with two instances.
  EXPECT_FALSE(t.insp->GetAutoApply(caption));
  t.insp->SetValue(caption, "both");
  EXPECT_EQ(t.rect->Caption(), "both");
  EXPECT_EQ(t.line->Caption(), "both");
}

TEST(CompInsp, ExpandedPathsAndSelectionSurviveAnInstanceChange) {
  Inspecting t;
  TMyShape* second = t.cad.AddShapeOf<TMyRectangle>({{0, 0}, {5, 0}, {5, 5}, {0, 5}});
  t.insp->SetInstance(t.rect);
  const int font = t.Row("Font");
  ASSERT_EQ(t.insp->GetExpandState(font), esExpand);
  t.insp->SetItemIndex(font);
  t.insp->ToggleExpand();
  ASSERT_GE(t.Row("Font.Size"), 0);
  t.insp->SetItemIndex(t.Row("Font.Size"));
  t.insp->SetInstance(second);
  EXPECT_GE(t.Row("Font.Size"), 0);
  EXPECT_EQ(t.insp->GetExpandState(t.Row("Font")), esCollapse);
  EXPECT_EQ(t.insp->ItemIndex(), t.Row("Font.Size"));
  EXPECT_EQ(t.insp->GetProperty(t.insp->ItemIndex())->Instance(), second->Font());
}

TEST(CompInsp, ReExpandingShowsSubRowsCollapsedUntilTheNextRebuild) {
  Inspecting t;
  t.insp->SetInstance(t.rect);
  t.insp->SetItemIndex(t.Row("Font"));
  t.insp->ToggleExpand();
  t.insp->SetItemIndex(t.Row("Font.Style"));
  t.insp->ToggleExpand();
  ASSERT_GE(t.Row("Font.Style.fsBold"), 0);
  t.insp->SetItemIndex(t.Row("Font"));
  t.insp->ToggleExpand();
  EXPECT_EQ(t.Row("Font.Size"), -1);
  t.insp->SetItemIndex(t.Row("Font"));
  t.insp->ToggleExpand();
  EXPECT_GE(t.Row("Font.Style"), 0);
  EXPECT_EQ(t.Row("Font.Style.fsBold"), -1);
  // Setting the instance again rebuilds every row from the expanded paths.
  t.insp->SetInstance(t.rect);
  EXPECT_GE(t.Row("Font.Style.fsBold"), 0);
}

TEST(CompInsp, ButtonsAndEditorsPerRowKind) {
  Inspecting t;
  t.insp->SetInstance(t.rect);
  struct Case {
    const char* path;
    TButtonType button;
    TInplaceEditorType editor;
    bool external, readOnly;
  } cases[] = {
      {"ColorBegin", btDropDown, ieEdit, true, false},  {"GradientStyle", btDropDown, ieEdit, false, false},
      {"Tag", btUpDown, ieEdit, false, false},          {"Font", btDialog, ieEdit, true, true},
      {"Visible", btDropDown, ieEdit, false, false},    {"Caption", btNone, ieEdit, false, false},
      {"UserData", btNone, ieEdit, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const int row = t.Row(c.path);
    ASSERT_GE(row, 0);
    EXPECT_EQ(t.insp->GetButtonType(row), c.button);
    EXPECT_EQ(t.insp->GetInplaceEditorType(row), c.editor);
    EXPECT_EQ(t.insp->GetEnableExternalEditor(row), c.external);
    EXPECT_EQ(t.insp->GetReadOnly(row), c.readOnly);
  }
  TStringList values;
  t.insp->GetValuesList(t.Row("ColorBegin"), &values);
  EXPECT_EQ(values[0], "clBlack");
  t.insp->GetValuesList(t.Row("Visible"), &values);
  EXPECT_EQ(values.Text(), "False\r\nTrue\r\n");
  t.insp->SetCheckBoxes(true);
  EXPECT_EQ(t.insp->GetInplaceEditorType(t.Row("Visible")), ieCheckBox);
  EXPECT_EQ(t.insp->GetButtonType(t.Row("Visible")), btNone);
  EXPECT_FALSE(t.insp->GetAutoApply(t.Row("Visible")));
  EXPECT_EQ(t.insp->GetEditorClass(t.Row("UserData")), pecUserData);
  EXPECT_EQ(t.insp->GetEditorClass(t.Row("Font")), pecFont);
  EXPECT_EQ(t.insp->GetEditorClass(t.Row("ColorBegin")), pecColor);
}

TEST(CompInsp, UpDownStepsStayInTheTypesRange) {
  Inspecting t;
  t.insp->SetInstance(&t.cad.CAD());
  const int hotSize = t.Row("HotSize");
  ASSERT_GE(hotSize, 0);
  struct Case {
    int step;
    const char* shown;
  } cases[] = {{10, "14"}, {1000, "255"}, {-1000, "0"}};
  for (const Case& c : cases) {
    t.insp->SetItemIndex(hotSize);
    t.insp->UpDownStep(hotSize, c.step);
    EXPECT_EQ(t.insp->Edit()->text().toStdString(), c.shown) << c.step;
  }
  t.insp->ApplyEdit();
  EXPECT_EQ(t.cad.CAD().HotSize(), 0);
}

TEST(CompInsp, NextValueCyclesThroughTheList) {
  Inspecting t;
  t.insp->SetInstance(t.rect);
  const int visible = t.Row("Visible");
  EXPECT_EQ(t.insp->GetNextValue(visible), "False");
  t.insp->SetItemIndex(visible);
  EXPECT_TRUE(t.insp->DoubleClickAction());
  EXPECT_FALSE(t.rect->Visible());
}

TEST(CompInsp, AFreedInstanceIsDroppedAndNeverRead) {
  Inspecting t;
  TComponentComboBox combo(&t.window);
  combo.SetRoot(&t.cad.CAD());
  combo.SetComponentInspector(t.insp);
  t.insp->SetInstance(t.rect);
  t.insp->AddInstance(t.line);
  ASSERT_EQ(t.insp->InstanceCount(), 2);
  const int items = combo.count();
  ASSERT_TRUE(t.cad.CAD().DeleteShapeByNumber(t.line->Number, false));
  EXPECT_EQ(t.insp->InstanceCount(), 1);
  EXPECT_EQ(t.insp->Instance(), t.rect);
  EXPECT_GE(t.Row("Name"), 0) << "one instance again";
  EXPECT_EQ(combo.count(), items - 1);
  ASSERT_TRUE(t.cad.CAD().DeleteShapeByNumber(t.rect->Number, false));
  EXPECT_EQ(t.insp->InstanceCount(), 0);
  EXPECT_EQ(t.insp->ItemCount(), 0);
  t.insp->repaint();
}

TEST(CompInsp, ColourRowsDrawSwatches) {
  Inspecting t;
  t.insp->SetInstance(t.rect);
  t.rect->SetColorBegin(clRed);
  const int row = t.Row("ColorBegin");
  t.insp->SetItemIndex(t.Row("Angle"));
  const QImage img = t.insp->RenderRows();
  const TRect r = t.insp->ItemRect(row);
  const int left = t.insp->Splitter() + 1;
  EXPECT_EQ(TMouseDriver::PixelAt(img, left + 2, r.Top + 2), ColorToRGB(clWindowText)) << "swatch border";
  EXPECT_EQ(TMouseDriver::PixelAt(img, left + 5, r.Top + 5), ColorToRGB(clRed)) << "swatch";
  // The drop-down list draws a swatch per colour.
  t.rect->SetColorBegin(clBlack);
  t.insp->SetItemIndex(row);
  t.insp->DropDown();
  const QImage list = t.insp->Popup()->Render();
  EXPECT_EQ(TMouseDriver::PixelAt(list, 1 + 5, 1 + 5), ColorToRGB(clBlack));
  t.insp->ClosePopup();
}

TEST(CompInsp, CancelledEditorWritesNothingAndRebuilds) {
  Inspecting t;
  TModalScript script;  // no answers: every dialog is cancelled
  t.insp->SetInstance(t.rect);
  const int font = t.Row("Font");
  const int sizeBefore = t.rect->Font()->Size();
  EXPECT_FALSE(t.insp->CallEditor(font));
  EXPECT_EQ(t.rect->Font()->Size(), sizeBefore);
  EXPECT_EQ(script.Titles.size(), 1u);
  EXPECT_EQ(t.insp->ItemCount(), int(t.insp->InspList().Rows.size()));
}

TEST(CompCombo, ListsTheControlThenItsShapes) {
  Inspecting t;
  TMyShape* third = t.cad.AddShapeOf<TMyRectangle>({{0, 0}, {5, 0}, {5, 5}, {0, 5}});
  third->SetName("");
  TComponentComboBox combo(&t.window);
  combo.SetRoot(&t.cad.CAD());
  ASSERT_EQ(combo.count(), 4);
  EXPECT_EQ(combo.itemText(0).toStdString(), "(noname): TMyCAD");
  EXPECT_EQ(combo.itemText(1).toStdString(), t.rect->Name() + ": TMyRectangle");
  EXPECT_EQ(combo.itemText(3).toStdString(), "(noname): TMyRectangle");
  TComponent form;
  combo.SetRoot(&form);
  combo.SetRoot(nullptr);
  EXPECT_EQ(combo.count(), 4);
  EXPECT_EQ(combo.Root(), &t.cad.CAD());
}

TEST(CompCombo, PickingAShapeInspectsItAndUpdatesKeepItSelected) {
  Inspecting t;
  TComponentComboBox combo(&t.window);
  combo.SetRoot(&t.cad.CAD());
  combo.SetComponentInspector(t.insp);
  combo.activated(2);
  EXPECT_EQ(t.insp->Instance(), t.line);
  EXPECT_EQ(combo.Instance(), t.line);
  t.insp->Update();
  EXPECT_EQ(combo.currentIndex(), 2);
  t.insp->AddInstance(t.rect);
  EXPECT_EQ(combo.currentIndex(), -1) << "no selection with two instances";
  combo.SetInstance(t.rect);
  EXPECT_EQ(combo.Instance(), t.rect);
  combo.SetComponentInspector(nullptr);
  EXPECT_TRUE(t.insp->LinkedCombos().empty());
}

namespace {

// A component with a menu-item property, as a host's own row would have.
class TMenuHolder : public TComponent {
 public:
  using TComponent::TComponent;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info =
        TClassInfo::Derive<TMenuHolder>("TMenuHolder", TComponent::StaticClassInfo()).Property("Items", &TMenuHolder::Items);
    return info;
  }
  TMenuItem* Items() const { return FItems.get(); }

 private:
  std::unique_ptr<TMenuItem> FItems = std::make_unique<TMenuItem>();
};

}  // namespace

TEST(CompInsp, MenuEditorGetsAnItemInspectorFromTheCaller) {
  Inspecting t;
  TMenuHolder holder;
  t.insp->SetPaintStyle(psTree);
  t.insp->AddInstance(&holder);
  const int row = t.Row("Items");
  ASSERT_GE(row, 0);
  EXPECT_EQ(t.insp->GetButtonType(row), btDialog);
  EXPECT_EQ(t.insp->GetEditorClass(row), pecMenu);
  TComponentInspector* pane = nullptr;
  TModalScript script{[&](QDialog& dialog) {
    pane = dialog.findChild<TComponentInspector*>("cinItemProperties");
    EXPECT_NE(pane, nullptr);
    if (pane) {
      EXPECT_EQ(pane->Root(), &t.cad.CAD());
      EXPECT_EQ(pane->PaintStyle(), psTree);
    }
    return int(mrCancel);
  }};
  EXPECT_FALSE(t.insp->CallEditor(row));
  EXPECT_NE(pane, nullptr);
}

TEST(CompInsp, AnImageRowsPictureGoesThroughTheShapesSetter) {
  Inspecting t;
  auto* image = static_cast<TMyImage*>(
      t.cad.AddShape({{10, 20}, {50, 20}, {50, 60}, {10, 60}}, std::make_unique<TMyImage>(&t.cad.CAD())));
  ASSERT_NE(image, nullptr);
  t.insp->SetInstance(image);
  const int row = t.Row("Bitmap");
  ASSERT_GE(row, 0);
  EXPECT_EQ(t.insp->GetEditorClass(row), pecPicture);
  EXPECT_EQ(t.insp->GetButtonType(row), btDialog);
  TFileDialogScript files;
  files.Answers = {std::string(FIXTURES_DIR) + "/bmpsuite/g/pal4.bmp"};
  TModalScript script{[](QDialog& d) {
    auto& form = dynamic_cast<TfrmPicture&>(d);
    form.btnLoad->click();
    form.btnOK->click();
    return d.result();
  }};
  EXPECT_TRUE(t.insp->CallEditor(row));
  ASSERT_NE(image->Bitmap(), nullptr);
  EXPECT_EQ(image->Bitmap()->PixelFormat(), pf24bit) << "the setter converted it";
  EXPECT_FLOAT_EQ(image->Points[2].X, 10 + 127) << "and fitted the box";
  EXPECT_EQ(t.insp->ItemCount(), int(t.insp->InspList().Rows.size())) << "rows rebuilt";
}

TEST(CompInsp, ShownInspectorRendersAtItsSizeWithRowsAndEditor) {
  Inspecting t;
  t.insp->SetInstance(t.rect);
  t.insp->SetItemIndex(t.Row("Caption"));
  QApplication::processEvents();
  const QImage shot = t.insp->grab().toImage();
  ASSERT_EQ(shot.size(), QSize(300, 400));
  const TRect r = t.insp->ItemRect(t.Row("Angle"));
  EXPECT_EQ(TMouseDriver::PixelAt(shot, t.insp->Splitter() - 1, r.Top + 3), ColorToRGB(clBtnShadow));
  EXPECT_EQ(TMouseDriver::PixelAt(shot, t.insp->Splitter(), r.Top + 3), ColorToRGB(clBtnHighlight));
  // The edit sits over the selected row's value cell.
  const QRect edit = t.insp->Edit()->geometry();
  const TRect sel = t.insp->ItemRect(t.insp->ItemIndex());
  EXPECT_EQ(edit.left(), t.insp->Splitter() + 2);
  EXPECT_EQ(edit.top(), sel.Top + 1);
  EXPECT_EQ(t.insp->Edit()->text().toStdString(), t.rect->Caption());
}
