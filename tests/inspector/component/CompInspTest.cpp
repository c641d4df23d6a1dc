/*
 * Drives the component inspector and its linked combo box against a drawing host that holds a
 * rectangle and a line, then checks rows, values, editors, painting and what happens when
 * inspected objects go away. Each test builds its own Inspecting fixture, picks objects with
 * SetInstance or AddInstance, and finds rows by dotted path through the fixture's Row and Rows
 * helpers. Modal dialogs are answered by a TModalScript handler, so editor tests need no user. A
 * few local component and editor classes supply menu, collection and host-defined editor rows that
 * the drawing shapes lack.
 */
#include "CompInsp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <functional>

#include "../InspectorFixture.h"
#include "CadHost.h"
#include "CadPropEdit.h"
#include "CollEdit.h"
#include "MenuEdit.h"
#include "InspEditors.h"
#include "components/Menus.h"
#include "MouseDriver.h"
#include "NamedItem.h"
#include <QDialog>
#include "components/Services.h"
#include "io/Streams.h"
#include "types/PropText.h"
#include "PicsEdit.h"
#include "shapes/Image.h"
#include "shapes/Line.h"
#include <QPushButton>
#include <QColorDialog>
#include <QTabBar>
#include "shapes/Rectangle.h"

namespace {

// A line beside the box.
struct Inspecting : TInspecting {
  // A shape of a different class from the fixture's rectangle, so tests with two instances can see
  // which rows the two classes share.
  TMyShape* line = cad.AddShapeOf<TMyLine>({{100, 100}, {150, 120}});
};

}  // namespace

TEST(CompInsp, OneShapeShowsItsEditableAndObjectProperties) {
  Inspecting t;
  t.insp->SetInstance(t.rect);
  std::vector<std::string> expected;
  // Expected rows come from the published list. Events are skipped, object properties always
  // count, and plain values count only when both readable and writable, so read-only or write-only
  // values get no row.
  for (const TPropInfo* p : t.rect->ClassInfo().GetPropList()) {
    if (p->Kind() == tkMethod) continue;
    if (p->Kind() == tkClass || (p->HasGetter() && p->HasSetter())) expected.push_back(p->Name());
  }
  // Only the expected list is sorted, so the comparison also expects the inspector to list its
  // rows in name order.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(t.Rows(), expected);
  EXPECT_GE(t.Row("Name"), 0);
  // Root and instance only take the drawing classes.
  QWidget plain;
  // A bare component is not a drawing class: passing it, or null, must leave the rectangle
  // inspected.
  TComponent other;
  t.insp->SetInstance(&other);
  t.insp->SetInstance(nullptr);
  EXPECT_EQ(t.insp->Instance(), t.rect);
  // The root likewise stays the drawing control when handed a non-drawing component.
  t.insp->SetRoot(&other);
  EXPECT_EQ(t.insp->Root(), &t.cad.CAD());
}

TEST(CompInsp, EventsModeListsOnlyEvents) {
  Inspecting t;
  t.insp->SetInstance(&t.cad.CAD());
  t.insp->SetMode(imEvents);
  ASSERT_GT(t.insp->ItemCount(), 0);
  // In events mode every row must be a method-kind property, with no plain values mixed in.
  for (int i = 0; i < t.insp->ItemCount(); ++i) EXPECT_EQ(t.insp->GetProperty(i)->Kind(), tkMethod);
  EXPECT_GE(t.Row("OnShapeAdded"), 0);
}

TEST(CompInsp, SeveralInstancesShowCommonRowsAndAgreeingValues) {
  Inspecting t;
  t.insp->SetInstance(t.rect);
  t.insp->AddInstance(t.line);
  const auto rows = t.Rows();
  // Name gets no row with two instances, and neither does a row that only one of the two classes
  // has.
  EXPECT_EQ(t.Row("Name"), -1);
  EXPECT_EQ(t.Row("ShowSideHot"), -1) << "a rectangle-only row";
  EXPECT_EQ(t.Row("ArrowStyle"), -1) << "a line-only row";
  EXPECT_GE(t.Row("Angle"), 0);
  EXPECT_GE(t.Row("Caption"), 0);
  t.rect->SetCaption("one");
  t.line->SetCaption("two");
  const int caption = t.Row("Caption");
  // The selection is moved off Caption first, so Caption is read as an unselected row, where
  // differing values show as empty text.
  t.insp->SetItemIndex(t.Row("Angle"));
  EXPECT_EQ(t.insp->GetValue(caption), "") << "differing values show empty";
  t.insp->SetItemIndex(caption);
  // Once selected, the same row shows the rectangle's value because the rectangle was the first
  // instance added.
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
  // esExpand here means the Font row can be opened; after ToggleExpand on the selected row it
  // reports esCollapse.
  ASSERT_EQ(t.insp->GetExpandState(font), esExpand);
  t.insp->SetItemIndex(font);
  t.insp->ToggleExpand();
  ASSERT_GE(t.Row("Font.Size"), 0);
  t.insp->SetItemIndex(t.Row("Font.Size"));
  // The second rectangle has the same class, so the expanded Font path and the selected Font.Size
  // path are found again by name. The selected row must now point at the second shape's font and
  // not the first one's.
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
  // Collapsing Font hides every sub-row below it, including the open Font.Style branch.
  EXPECT_EQ(t.Row("Font.Size"), -1);
  t.insp->SetItemIndex(t.Row("Font"));
  t.insp->ToggleExpand();
  EXPECT_GE(t.Row("Font.Style"), 0);
  // Re-expanding Font shows Font.Style collapsed, even though it was open before.
  EXPECT_EQ(t.Row("Font.Style.fsBold"), -1);
  // Setting the instance again rebuilds every row from the expanded paths.
  t.insp->SetInstance(t.rect);
  EXPECT_GE(t.Row("Font.Style.fsBold"), 0);
}

// Each row kind maps to a button, an in-place editor, an external-editor flag and a read-only
// flag. Colour and enum rows drop down, integers step, Font opens a dialog over read-only text,
// and UserData is read-only without a button.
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
  // The colour list starts with clBlack, which the colour-swatch test also relies on for the first
  // popup entry.
  EXPECT_EQ(values[0], "clBlack");
  t.insp->GetValuesList(t.Row("Visible"), &values);
  // Text() joins the two boolean names with CRLF after each one, False first.
  EXPECT_EQ(values.Text(), "False\r\nTrue\r\n");
  // With check boxes on, boolean rows switch to a check box with no button and stop auto-applying.
  t.insp->SetCheckBoxes(true);
  EXPECT_EQ(t.insp->GetInplaceEditorType(t.Row("Visible")), ieCheckBox);
  EXPECT_EQ(t.insp->GetButtonType(t.Row("Visible")), btNone);
  EXPECT_FALSE(t.insp->GetAutoApply(t.Row("Visible")));
  EXPECT_EQ(t.insp->GetEditorClass(t.Row("UserData")), EditorClassOf<TUserDataPropertyEditor>());
  EXPECT_EQ(t.insp->GetEditorClass(t.Row("Font")), EditorClassOf<TFontPropertyEditor>());
  EXPECT_EQ(t.insp->GetEditorClass(t.Row("ColorBegin")), EditorClassOf<TColorPropertyEditor>());
  // A plain integer row has no editor class at all.
  EXPECT_EQ(t.insp->GetEditorClass(t.Row("Tag")), nullptr);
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
    // Reselecting the row before each step reloads the stored value into the edit, so the steps do
    // not add up. The stored 4 plus 10 shows 14, and plus 1000 is clamped to 255, and minus 1000
    // to 0.
    t.insp->SetItemIndex(hotSize);
    t.insp->UpDownStep(hotSize, c.step);
    EXPECT_EQ(t.insp->Edit()->text().toStdString(), c.shown) << c.step;
  }
  // Only the last edit text, 0, is written back to the control.
  t.insp->ApplyEdit();
  EXPECT_EQ(t.cad.CAD().HotSize(), 0);
}

TEST(CompInsp, NextValueCyclesThroughTheList) {
  Inspecting t;
  t.insp->SetInstance(t.rect);
  const int visible = t.Row("Visible");
  // Visible starts true, so the next value in its False/True list is False.
  EXPECT_EQ(t.insp->GetNextValue(visible), "False");
  t.insp->SetItemIndex(visible);
  // A double click on the selected row applies that next value to the shape.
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
  // Deleting a shape from the drawing removes it from the inspector and from the combo box without
  // any call on either.
  ASSERT_TRUE(t.cad.CAD().DeleteShapeByNumber(t.line->Number, false));
  EXPECT_EQ(t.insp->InstanceCount(), 1);
  EXPECT_EQ(t.insp->Instance(), t.rect);
  // With one instance left, the Name row shows again.
  EXPECT_GE(t.Row("Name"), 0) << "one instance again";
  EXPECT_EQ(combo.count(), items - 1);
  ASSERT_TRUE(t.cad.CAD().DeleteShapeByNumber(t.rect->Number, false));
  EXPECT_EQ(t.insp->InstanceCount(), 0);
  EXPECT_EQ(t.insp->ItemCount(), 0);
  // Painting with no instances left must not touch the deleted shapes.
  t.insp->repaint();
}

TEST(CompInsp, ColourRowsDrawSwatches) {
  Inspecting t;
  t.insp->SetInstance(t.rect);
  t.rect->SetColorBegin(clRed);
  const int row = t.Row("ColorBegin");
  // Angle is selected so that ColorBegin is painted as a plain row and not under the in-place
  // edit.
  t.insp->SetItemIndex(t.Row("Angle"));
  const QImage img = t.insp->RenderRows();
  const TRect r = t.insp->ItemRect(row);
  // The value cell starts one pixel right of the splitter. Two pixels in is the swatch border,
  // drawn in clWindowText, and five pixels in is its red fill.
  const int left = t.insp->Splitter() + 1;
  EXPECT_EQ(TMouseDriver::PixelAt(img, left + 2, r.Top + 2), ColorToRGB(clWindowText)) << "swatch border";
  EXPECT_EQ(TMouseDriver::PixelAt(img, left + 5, r.Top + 5), ColorToRGB(clRed)) << "swatch";
  // The drop-down list draws a swatch per colour.
  t.rect->SetColorBegin(clBlack);
  t.insp->SetItemIndex(row);
  t.insp->DropDown();
  const QImage list = t.insp->Popup()->Render();
  // Inside the popup's one-pixel frame, the first entry's swatch shows clBlack, the first value in
  // the colour list.
  EXPECT_EQ(TMouseDriver::PixelAt(list, 1 + 5, 1 + 5), ColorToRGB(clBlack));
  t.insp->ClosePopup();
}

TEST(CompInsp, CancelledEditorWritesNothingAndRebuilds) {
  Inspecting t;
  TModalScript script;  // no answers: every dialog is cancelled
  t.insp->SetInstance(t.rect);
  const int font = t.Row("Font");
  const int sizeBefore = t.rect->Font()->Size();
  // CallEditor returns false when the dialog is cancelled, and the font keeps its old size.
  EXPECT_FALSE(t.insp->CallEditor(font));
  EXPECT_EQ(t.rect->Font()->Size(), sizeBefore);
  EXPECT_EQ(script.Titles.size(), 1u);
  // After the editor runs the rows are rebuilt, so the shown count matches the list behind them.
  EXPECT_EQ(t.insp->ItemCount(), int(t.insp->InspList().Rows.size()));
}

TEST(CompCombo, ListsTheControlThenItsShapes) {
  Inspecting t;
  TMyShape* third = t.cad.AddShapeOf<TMyRectangle>({{0, 0}, {5, 0}, {5, 5}, {0, 5}});
  third->SetName("");
  TComponentComboBox combo(&t.window);
  combo.SetRoot(&t.cad.CAD());
  // Four entries: the drawing control, then the three shapes in drawing order.
  ASSERT_EQ(combo.count(), 4);
  // Each entry reads as "name: class", with "(noname)" for an empty name.
  EXPECT_EQ(combo.itemText(0).toStdString(), "(noname): TMyCAD");
  EXPECT_EQ(combo.itemText(1).toStdString(), t.rect->Name() + ": TMyRectangle");
  EXPECT_EQ(combo.itemText(3).toStdString(), "(noname): TMyRectangle");
  TComponent form;
  // A root that is not a drawing control, and a null root, are both ignored, so the list and root
  // stay as they were.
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
  // Index 2 is the line, after the control at 0 and the rectangle at 1. Activating it inspects the
  // line.
  combo.activated(2);
  EXPECT_EQ(t.insp->Instance(), t.line);
  EXPECT_EQ(combo.Instance(), t.line);
  t.insp->Update();
  // An inspector update keeps the matching entry selected in the box.
  EXPECT_EQ(combo.currentIndex(), 2);
  t.insp->AddInstance(t.rect);
  // With two instances no single entry matches, so the box shows no selection.
  EXPECT_EQ(combo.currentIndex(), -1) << "no selection with two instances";
  combo.SetInstance(t.rect);
  EXPECT_EQ(combo.Instance(), t.rect);
  // Unlinking the box also removes it from the inspector's list of linked combos.
  combo.SetComponentInspector(nullptr);
  EXPECT_TRUE(t.insp->LinkedCombos().empty());
}

namespace {

// A component with a menu-item property, as a host's own row would have.
class TMenuHolder : public TComponent {
 public:
  using TComponent::TComponent;
  // Returning the static class info lets the property registry and the inspector find the Items
  // row.
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info =
        TClassInfo::Derive<TMenuHolder>("TMenuHolder", TComponent::StaticClassInfo()).Property("Items", &TMenuHolder::Items);
    return info;
  }
  TMenuItem* Items() const { return FItems.get(); }

 private:
  // The holder owns its root menu item for its whole lifetime, and Items hands out a non-owning
  // pointer.
  std::unique_ptr<TMenuItem> FItems = std::make_unique<TMenuItem>();
};

}  // namespace

TEST(CompInsp, MenuEditorGetsAnItemInspectorFromTheCaller) {
  Inspecting t;
  TMenuHolder holder;
  // The tree paint style set here must be carried over to the item pane inside the menu editor.
  t.insp->SetPaintStyle(psTree);
  t.insp->AddInstance(&holder);
  const int row = t.Row("Items");
  ASSERT_GE(row, 0);
  EXPECT_EQ(t.insp->GetButtonType(row), btDialog);
  EXPECT_EQ(t.insp->GetEditorClass(row), EditorClassOf<TMenuPropertyEditor>());
  TComponentInspector* pane = nullptr;
  TModalScript script{[&](QDialog& dialog) {
    // The item pane is looked up by object name inside the dialog the editor opens.
    pane = dialog.findChild<TComponentInspector*>("cinItemProperties");
    EXPECT_NE(pane, nullptr);
    if (pane) {
      // The pane takes its root from the calling inspector, even though the holder is not part of
      // the drawing.
      EXPECT_EQ(pane->Root(), &t.cad.CAD());
      EXPECT_EQ(pane->PaintStyle(), psTree);
    }
    // Cancelling makes CallEditor return false. The test still checks that the handler found the
    // pane.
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
  EXPECT_EQ(t.insp->GetEditorClass(row), EditorClassOf<TPicturePropertyEditor>());
  EXPECT_EQ(t.insp->GetButtonType(row), btDialog);
  TFileDialogScript files;
  // The load button takes its file from TFileDialogScript's answer list, not from a real file
  // dialog.
  files.Answers = {std::string(FIXTURES_DIR) + "/bmpsuite/g/pal4.bmp"};
  TModalScript script{[](QDialog& d) {
    auto& form = dynamic_cast<TfrmPicture&>(d);
    form.btnLoad->click();
    form.btnOK->click();
    // The form's own result after OK is returned, so CallEditor sees an accepted dialog.
    return d.result();
  }};
  EXPECT_TRUE(t.insp->CallEditor(row));
  ASSERT_NE(image->Bitmap(), nullptr);
  // The stored bitmap is 24-bit, so the picture reached the image through its setter and was
  // converted there.
  EXPECT_EQ(image->Bitmap()->PixelFormat(), pf24bit) << "the setter converted it";
  // The box was 10 to 50 wide. The setter moves its right edge to 127 past the left edge at 10.
  EXPECT_FLOAT_EQ(image->Points[2].X, 10 + 127) << "and fitted the box";
  EXPECT_EQ(t.insp->ItemCount(), int(t.insp->InspList().Rows.size())) << "rows rebuilt";
}

TEST(CompInsp, ShownInspectorRendersAtItsSizeWithRowsAndEditor) {
  Inspecting t;
  t.insp->SetInstance(t.rect);
  t.insp->SetItemIndex(t.Row("Caption"));
  QApplication::processEvents();
  const QImage shot = t.insp->grab().toImage();
  // The grabbed image must match the inspector's 300 by 400 size, border included.
  ASSERT_EQ(shot.size(), QSize(300, 400));
  // The rows lie inside the control's single border.
  const int b = t.insp->BorderWidth();
  EXPECT_EQ(b, 2);
  const TRect r = t.insp->ItemRect(t.Row("Angle"));
  // Row coordinates exclude the border, so b is added. The splitter line is clBtnShadow one pixel
  // left of the splitter and clBtnHighlight at it.
  EXPECT_EQ(TMouseDriver::PixelAt(shot, b + t.insp->Splitter() - 1, b + r.Top + 3), ColorToRGB(clBtnShadow));
  EXPECT_EQ(TMouseDriver::PixelAt(shot, b + t.insp->Splitter(), b + r.Top + 3), ColorToRGB(clBtnHighlight));
  // The edit sits over the selected row's value cell.
  const QRect edit = t.insp->Edit()->geometry();
  const TRect sel = t.insp->ItemRect(t.insp->ItemIndex());
  // The edit starts two pixels right of the splitter and one pixel below the selected row's top,
  // both offset by the border.
  EXPECT_EQ(edit.left(), b + t.insp->Splitter() + 2);
  EXPECT_EQ(edit.top(), b + sel.Top + 1);
  EXPECT_EQ(t.insp->Edit()->text().toStdString(), t.rect->Caption());
}

TEST(CompInsp, EmptyingTheDrawingUnderTheInspectorAndItsComboBox) {
  struct Path {
    const char* name;
    std::function<void(TCadHost&, TMyShape* inspected)> empty;
    // With all set, the way empties the whole drawing. Otherwise it removes only the inspected
    // shape and leaves two of the three.
    bool all;  // every shape goes
  };
  const Path paths[] = {
      {"clear", [](TCadHost& h, TMyShape*) { h.CAD().ClearShapes(); }, true},
      {"load over",
       [](TCadHost& h, TMyShape*) {
         TMemoryStream saved;
         TCadHost other;
         other.AddShapeOf<TMyRectangle>({{1, 1}, {9, 1}, {9, 9}, {1, 9}});
         ASSERT_TRUE(other.CAD().SaveToStream(saved));
         // Loading another drawing's saved stream replaces every shape in this drawing.
         ASSERT_TRUE(h.CAD().LoadFromStream(saved));
       },
       true},
      {"undo of an add",
       [](TCadHost& h, TMyShape* inspected) {
         // Recording an add step for the inspected shape and then undoing it deletes that shape.
         h.CAD().SaveUndoStep(TArrMyShape{inspected}, "ACT_ADD");
         h.CAD().Undo();
       },
       false},
      {"cut",
       [](TCadHost& h, TMyShape* inspected) {
         h.CAD().SelectShape(inspected);
         // Cutting the selected shape removes it from the drawing.
         ASSERT_TRUE(h.CAD().CutToClipboard());
       },
       false},
  };
  // Every way runs with and without a linked box and with each of the three shapes inspected: 4
  // times 2 times 3 gives 24 runs.
  for (const Path& path : paths) {
    for (bool withCombo : {false, true}) {
      for (int position = 0; position < 3; ++position) {
        SCOPED_TRACE(testing::Message() << path.name << (withCombo ? " with" : " without")
                                        << " a combo box, inspected shape at " << position);
        Inspecting t;
        TMyShape* third = t.cad.AddShapeOf<TMyRectangle>({{0, 0}, {5, 0}, {5, 5}, {0, 5}});
        TMyShape* shapes[] = {t.rect, t.line, third};
        std::unique_ptr<TComponentComboBox> combo;
        if (withCombo) {
          combo = std::make_unique<TComponentComboBox>(&t.window);
          combo->SetRoot(&t.cad.CAD());
          combo->SetComponentInspector(t.insp);
        }
        t.insp->SetInstance(shapes[position]);
        ASSERT_EQ(t.insp->Instance(), shapes[position]);
        path.empty(t.cad, shapes[position]);
        // Whichever way removed the inspected shape, the inspector ends with no instance and no
        // rows.
        EXPECT_EQ(t.insp->InstanceCount(), 0);
        EXPECT_EQ(t.insp->ItemCount(), 0);
        t.insp->repaint();
        if (combo) {
          // The box lists the control and the shapes still there, each by its text.
          t.insp->SetInstance(&t.cad.CAD());
          ASSERT_EQ(combo->count(), 1 + t.cad.CAD().GetShapeCount());
          for (int i = 1; i < combo->count(); ++i) {
            // Entry i shows shape i minus 1, since entry 0 is the control.
            EXPECT_EQ(combo->ItemComponent(i), t.cad.CAD().GetShapeByIndex(i - 1));
            EXPECT_NE(combo->itemText(i).toStdString().find(": TMy"), std::string::npos);
          }
        }
        if (!path.all) {
          EXPECT_EQ(t.cad.CAD().GetShapeCount(), 2);
        }
      }
    }
  }
}

namespace {

// Every published value of an object other than objects and events, as text.
std::vector<std::string> Values(const TObject& o) {
  std::vector<std::string> v;
  for (const TPropInfo* p : o.ClassInfo().GetPropList()) {
    // Objects and events are left out, so only plain values are compared, each as "Name=text".
    if (p->Kind() != tkClass && p->Kind() != tkMethod) v.push_back(p->Name() + "=" + GetPropValue(&o, p));
  }
  return v;
}

}  // namespace

TEST(CompInsp, TextBeingTypedGoesToItsOwnRowOrNowhere) {
  Inspecting t;
  TComponentComboBox combo(&t.window);
  combo.SetRoot(&t.cad.CAD());
  combo.SetComponentInspector(t.insp);
  t.insp->SetInstance(&t.cad.CAD());
  ASSERT_GE(t.Row("Hint"), 0);
  t.insp->SetItemIndex(t.Row("Hint"));
  const std::vector<std::string> rectBefore = Values(*t.rect);
  // Typed without Enter, then another object picked in the box.
  t.insp->SetEditText("Hello");
  combo.activated(1);
  ASSERT_EQ(t.insp->Instance(), t.rect);
  // Moving to the rectangle must not carry the typed text into the rectangle's row at the same
  // place.
  EXPECT_EQ(Values(*t.rect), rectBefore);
  // The pending text is applied to the control's Hint row before the instance changes.
  EXPECT_EQ(t.cad.CAD().Hint(), "Hello") << "applied to the row it was typed for";
  // The same when the mode changes.
  t.insp->SetItemIndex(t.Row("Caption"));
  t.insp->SetEditText("Typed");
  // A mode change also applies pending text to the row it was typed for.
  t.insp->SetMode(imEvents);
  EXPECT_EQ(t.rect->Caption(), "Typed");
  t.insp->SetMode(imProperties);
  // With two instances leaving applies nothing: the text is dropped, not moved.
  t.insp->AddInstance(t.line);
  t.insp->SetItemIndex(t.Row("Caption"));
  const std::vector<std::string> lineBefore = Values(*t.line);
  const std::vector<std::string> rectNow = Values(*t.rect);
  // With two instances, leaving the row applies nothing.
  t.insp->SetEditText("Dropped");
  t.insp->SetInstance(t.line);
  t.insp->SetItemIndex(0);
  // The selection then moves to the first and last rows to check that the dropped text lands on no
  // row of the line.
  t.insp->SetItemIndex(t.insp->ItemCount() - 1);
  EXPECT_EQ(Values(*t.line), lineBefore);
  EXPECT_EQ(Values(*t.rect), rectNow);
}

TEST(CompInsp, WithSeveralInstancesAWriteComparesWithEachOfThem) {
  Inspecting t;
  TMyShape* other = t.cad.AddShapeOf<TMyRectangle>({{0, 0}, {5, 0}, {5, 5}, {0, 5}});
  t.insp->SetInstance(t.rect);
  t.insp->AddInstance(other);
  // Enter on the first instance's value writes it to the others.
  t.rect->SetCaption("one");
  other->SetCaption("two");
  t.insp->SetItemIndex(t.Row("Caption"));
  ASSERT_EQ(t.insp->Edit()->text().toStdString(), "one");
  // Enter writes the edit text even though it equals the first instance's value, because the
  // second instance still differs.
  t.insp->ChildKey(Qt::Key_Return, Qt::NoModifier);
  EXPECT_EQ(other->Caption(), "one");
  // So does a drop-down pick of it.
  t.rect->SetVisible(true);
  other->SetVisible(false);
  t.insp->SetItemIndex(t.Row("Visible"));
  t.insp->DropDown();
  // Index 1 is True, following the False/True list order.
  ASSERT_EQ(t.insp->Popup()->Items()[1], "True");
  t.insp->Popup()->SetItemIndex(1);
  t.insp->Popup()->CloseUp(true);
  // Picking a value the first instance already has still writes it to the other instance.
  EXPECT_TRUE(other->Visible());
  // All agreeing, nothing is written again.
  int changes = 0;
  t.insp->OnChange = [&](TObject*, int) { ++changes; };
  t.insp->DropDown();
  t.insp->Popup()->SetItemIndex(1);
  t.insp->Popup()->CloseUp(true);
  // Once both instances agree, the same pick writes nothing and raises no change event.
  EXPECT_EQ(changes, 0);
}

TEST(CompInsp, AHostsComparerNeverWalksOutOfTheListAndIsAskedPerLevel) {
  // Whatever order the host's comparer reports, less, greater or equal, every listed property must
  // appear exactly once.
  for (int answer : {-1, 1, 0}) {
    SCOPED_TRACE(answer);
    Inspecting t;
    t.insp->OnCompare = [answer](TObject*, TProperty*, TProperty*, int& r) { r = answer; };
    t.insp->SetInstance(t.rect);
    std::vector<std::string> rows = t.Rows();
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> expected;
    for (const TPropInfo* p : t.rect->ClassInfo().GetPropList()) {
      // The same published-property filter as in the first test gives the expected names.
      if (p->Kind() != tkMethod && (p->Kind() == tkClass || (p->HasGetter() && p->HasSetter())))
        expected.push_back(p->Name());
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected) << "every property once";
  }
  // A nested list asks its parent first: each pair of sub-properties reaches the
  // handler twice in a row, once per level; top-level pairs once.
  Inspecting t;
  std::vector<std::pair<std::string, std::string>> asked;
  t.insp->OnCompare = [&](TObject*, TProperty* a, TProperty* b, int&) { asked.emplace_back(a->FullName(), b->FullName()); };
  t.insp->SetInstance(t.rect);
  bool nested = false;
  // A top-level name, one with no dot, moves on by one. A nested pair must equal the next recorded
  // pair, so it moves on by two.
  for (size_t i = 0; i < asked.size();) {
    if (asked[i].first.find('.') == std::string::npos) {
      ++i;
      continue;
    }
    nested = true;
    // A nested pair at the end of the list, with no partner, fails here instead of reading past
    // the list.
    ASSERT_LT(i + 1, asked.size());
    EXPECT_EQ(asked[i], asked[i + 1]) << asked[i].first;
    i += 2;
  }
  // At least one nested pair must be seen, or the per-level check above proves nothing.
  EXPECT_TRUE(nested);
}

namespace {

// A component with a collection property, as a host's own row would have.
class TCollectionHolder : public TComponent {
 public:
  TCollectionHolder() : TComponent(nullptr) {
    // The collection was built for TNamedItem, so Add returns items of that class and the cast
    // holds. Three items with texts a, b and c are made.
    for (const char* text : {"a", "b", "c"}) static_cast<TNamedItem*>(FItems->Add())->SetText(text);
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Derive<TCollectionHolder>("TCollectionHolder", TComponent::StaticClassInfo())
                                       .Property("Items", &TCollectionHolder::Items);
    return info;
  }
  TCollection* Items() const { return FItems.get(); }
  // The cast holds for the same reason. The index must lie within the three items.
  TNamedItem* Item(int i) const { return static_cast<TNamedItem*>(FItems->Items(i)); }

 private:
  // The collection is tied to TNamedItem's class info, which decides what Add creates.
  std::unique_ptr<TCollection> FItems = std::make_unique<TCollection>(TNamedItem::StaticClassInfo());
};

// Matches rows by short name. The fixture's path helper only looks at the main inspector, and the
// editor panes are separate inspectors.
int RowNamed(TComponentInspector& insp, const std::string& name) {
  for (int i = 0; i < insp.ItemCount(); ++i)
    if (insp.GetProperty(i)->Name() == name) return i;
  return -1;
}

}  // namespace

TEST(CompInsp, CollectionPaneFollowsTheSelectedItems) {
  Inspecting t;
  TCollectionHolder holder;
  t.insp->AddInstance(&holder);
  const int row = t.Row("Items");
  ASSERT_GE(row, 0);
  EXPECT_EQ(t.insp->GetEditorClass(row), EditorClassOf<TCollectionPropertyEditor>());
  int customized = 0;
  // The customize event must fire once for the editor's pane.
  t.insp->OnCustomizeInspector = [&](TObject*, TComponentInspector*) { ++customized; };
  bool ran = false;
  TModalScript script{[&](QDialog& d) {
    auto& form = dynamic_cast<TfrmCollectionEditor&>(d);
    auto* pane = d.findChild<TComponentInspector*>("cinItemProperties");
    EXPECT_NE(pane, nullptr);
    if (!pane) return int(mrCancel);
    ran = true;
    // The editor starts with the first item selected and shown.
    EXPECT_EQ(pane->InstanceCount(), 1) << "the first item on show";
    EXPECT_EQ(pane->Instances(0), holder.Item(0));
    form.SelectRows({0, 1});
    // The pane follows a new selection only after SyncInspector. Two selected rows give two
    // instances.
    form.SyncInspector();
    EXPECT_EQ(pane->InstanceCount(), 2);
    form.SelectRows({2});
    form.SyncInspector();
    EXPECT_EQ(pane->InstanceCount(), 1);
    EXPECT_EQ(pane->Instances(0), holder.Item(2));
    const int text = RowNamed(*pane, "Text");
    EXPECT_GE(text, 0);
    // The edit goes straight into the third item through the pane, so cancelling the dialog later
    // does not undo it.
    if (text >= 0) pane->SetValue(text, "edited");
    form.SelectRows({});
    form.SyncInspector();
    // An empty selection leaves the pane with no instances.
    EXPECT_EQ(pane->InstanceCount(), 0);
    return int(mrCancel);
  }};
  EXPECT_FALSE(t.insp->CallEditor(row));
  EXPECT_TRUE(ran);
  EXPECT_EQ(customized, 1);
  // Only the item that was edited while shown changes. The others keep their texts.
  EXPECT_EQ(holder.Item(0)->Text(), "a");
  EXPECT_EQ(holder.Item(1)->Text(), "b");
  EXPECT_EQ(holder.Item(2)->Text(), "edited");
}

TEST(CompInsp, MenuPaneShowsTheSelectedItemInBothModes) {
  Inspecting t;
  TMenuHolder holder;
  for (const char* caption : {"One", "Two"}) {
    // Each item is owned by the holder and appended under the holder's root item.
    auto* item = new TMenuItem(&holder);
    item->SetCaption(caption);
    holder.Items()->Add(item);
  }
  t.insp->AddInstance(&holder);
  const int row = t.Row("Items");
  ASSERT_GE(row, 0);
  bool ran = false;
  TModalScript script{[&](QDialog& d) {
    auto& form = dynamic_cast<TfrmMenuEditor&>(d);
    auto* pane = d.findChild<TComponentInspector*>("cinItemProperties");
    EXPECT_NE(pane, nullptr);
    if (!pane) return int(mrCancel);
    ran = true;
    EXPECT_EQ(pane->InstanceCount(), 1);
    EXPECT_GT(pane->ItemCount(), 0);
    const int caption = RowNamed(*pane, "Caption");
    EXPECT_GE(caption, 0);
    if (caption >= 0) {
      EXPECT_EQ(pane->GetValue(caption), "One");
    }
    // Changing the tree's current item updates the pane without an explicit sync call.
    form.trvItems->setCurrentItem(form.trvItems->topLevelItem(1));
    const int second = RowNamed(*pane, "Caption");
    if (second >= 0) {
      EXPECT_EQ(pane->GetValue(second), "Two");
    }
    // The second tab switches the pane to events mode, which still has rows for a menu item.
    form.tbcInspector->setCurrentIndex(1);
    EXPECT_EQ(pane->Mode(), imEvents);
    EXPECT_GT(pane->ItemCount(), 0) << "the item's events";
    return int(mrCancel);
  }};
  EXPECT_FALSE(t.insp->CallEditor(row));
  EXPECT_TRUE(ran);
}

namespace {

// A host's own editor class: it records what it was made for.
class TRecordingEditor : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info =
        TClassInfo::Derive<TRecordingEditor>("TRecordingEditor", TPropertyEditor::StaticClassInfo());
    return info;
  }
  bool Execute() override {
    // Records the row's full name and reports success without opening a dialog.
    Edited.push_back(Property->FullName());
    return true;
  }
  // Shared by every instance so a test can read what ran. The test clears it before use because it
  // outlives each test.
  static inline std::vector<std::string> Edited;
};

}  // namespace

TEST(CompInsp, AHostsEditorClassIsMadeAndRunForTheRow) {
  Inspecting t;
  t.insp->SetInstance(t.rect);
  const int caption = t.Row("Caption");
  EXPECT_EQ(t.insp->GetEditorClass(caption), nullptr);
  // The host's handler overrides the built-in choice, which is none for a plain text row.
  t.insp->OnGetEditorClass = [](TObject*, int, TPropertyEditorClass& v) { v = EditorClassOf<TRecordingEditor>(); };
  TRecordingEditor::Edited.clear();
  TModalScript script;  // no dialog may open
  EXPECT_TRUE(t.insp->CallEditor(caption));
  EXPECT_EQ(TRecordingEditor::Edited, std::vector<std::string>{"Caption"});
  // An empty script records the title of any dialog that opens, so an empty list proves the host
  // editor opened none.
  EXPECT_TRUE(script.Titles.empty());
  // The class reference knows its class and makes editors of it.
  const TPropertyEditorClass cls = EditorClassOf<TRecordingEditor>();
  EXPECT_EQ(cls->ClassName(), "TRecordingEditor");
  EXPECT_TRUE(cls->InheritsFrom(TPropertyEditor::StaticClassInfo()));
  // Create makes an editor of the referenced class, bound to the given row's property.
  const std::unique_ptr<TPropertyEditor> made = cls->Create(t.insp->GetProperty(caption));
  EXPECT_EQ(made->ClassName(), "TRecordingEditor");
  EXPECT_EQ(made->Property, t.insp->GetProperty(caption));
  // The built-in classes by row kind.
  t.insp->OnGetEditorClass = nullptr;
  const struct {
    const char* path;
    TPropertyEditorClass cls;
  } cases[] = {
      {"Font", EditorClassOf<TFontPropertyEditor>()},
      {"ColorBegin", EditorClassOf<TColorPropertyEditor>()},
      {"UserData", EditorClassOf<TUserDataPropertyEditor>()},
  };
  for (const auto& c : cases) EXPECT_EQ(t.insp->GetEditorClass(t.Row(c.path)), c.cls) << c.path;
  EXPECT_EQ(EditorClassOf<TStringsPropertyEditor>()->ClassName(), "TStringsPropertyEditor");
  EXPECT_EQ(EditorClassOf<TPicturePropertyEditor>()->ClassName(), "TPicturePropertyEditor");
}

TEST(CompInsp, TheColourEditorWritesThroughTheSetter) {
  Inspecting t;
  t.insp->SetInstance(t.rect);
  const int row = t.Row("ColorBegin");
  TModalScript script{[](QDialog& d) {
    // The colour set in the dialog before OK must reach the shape through ColorBegin's setter.
    dynamic_cast<QColorDialog&>(d).setCurrentColor(QColor(1, 2, 3));
    return int(mrOk);
  }};
  EXPECT_TRUE(t.insp->CallEditor(row));
  EXPECT_EQ(t.rect->ColorBegin(), RGB(1, 2, 3));
}

TEST(CompInsp, PublishedSettingsOfTheInspectorAndTheBox) {
  const TClassInfo& insp = TComponentInspector::StaticClassInfo();
  for (const char* name : {"Root", "Instance", "Mode", "Splitter", "CheckBoxes", "PaintStyle"})
    EXPECT_NE(insp.GetPropInfo(name), nullptr) << name;
  const char* events[] = {"OnSelect", "OnUpdate", "OnValidateChar", "OnChangeValue", "OnDrawName", "OnDrawValue",
                          "OnGetName", "OnGetValue", "OnGetNextValue", "OnSetValue", "OnGetButtonType",
                          "OnGetInplaceEditorType", "OnGetMaxLength", "OnGetEnableExternalEditor", "OnGetReadOnly",
                          "OnGetExpandState", "OnGetLevel", "OnGetValuesList", "OnGetSortValuesList",
                          "OnGetSelectedValue", "OnGetAutoApply", "OnGetNameFont", "OnGetNameColor",
                          "OnGetValueFont", "OnGetValueColor", "OnCallEditor", "OnBeforeExpand", "OnAfterExpand",
                          "OnBeforeCollapse", "OnAfterCollapse", "OnGetEditorClass", "OnFilter", "OnCompare",
                          "OnSelectItem", "OnDeselectItem", "OnValueDoubleClick", "OnFillEventList", "OnChange",
                          "OnCustomizeInspector"};
  // Checking the array size keeps the event list and the expected count from drifting apart.
  EXPECT_EQ(std::size(events), 39u);
  for (const char* name : events) {
    const TPropInfo* p = insp.GetPropInfo(name);
    ASSERT_NE(p, nullptr) << name;
    EXPECT_EQ(p->Kind(), tkMethod) << name;
  }
  // Set like any component's properties, through the registry.
  Inspecting t;
  SetObjectProp(t.insp, insp.GetPropInfo("Instance"), t.line);
  EXPECT_EQ(t.insp->Instance(), t.line);
  EXPECT_EQ(GetObjectProp(t.insp, insp.GetPropInfo("Root")), &t.cad.CAD());
  SetOrdProp(t.insp, insp.GetPropInfo("Mode"), imEvents);
  EXPECT_EQ(t.insp->Mode(), imEvents);
  bool compared = false;
  TPropCompareEvent handler = [&](TObject*, TProperty*, TProperty*, int&) { compared = true; };
  // The comparer is installed through the registry. Switching back to properties mode rebuilds the
  // rows, and the rebuild calls it.
  SetMethodProp(t.insp, insp.GetPropInfo("OnCompare"), TMethod::Make(handler));
  t.insp->SetMode(imProperties);
  EXPECT_TRUE(compared);

  const TClassInfo& box = TComponentComboBox::StaticClassInfo();
  for (const char* name : {"Root", "Instance", "ComponentInspector", "OnFilter", "OnGetComponentText"})
    EXPECT_NE(box.GetPropInfo(name), nullptr) << name;
  TComponentComboBox combo(&t.window);
  SetObjectProp(&combo, box.GetPropInfo("Root"), &t.cad.CAD());
  SetObjectProp(&combo, box.GetPropInfo("ComponentInspector"), t.insp);
  EXPECT_EQ(combo.ComponentInspector(), t.insp);
  // Three entries: the control, the rectangle and the line.
  EXPECT_EQ(combo.count(), 3);
  SetObjectProp(&combo, box.GetPropInfo("Instance"), t.rect);
  EXPECT_EQ(combo.Instance(), t.rect);
}
