// The component inspector over a drawing while a user edits: rows expanded or
// collapsed by code above the edited row, an idle inspector, and editor dialogs
// whose shape goes while they are open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <QWidget>
#include <functional>

#include "CadHost.h"
#include "CompInsp.h"
#include "InspEditors.h"
#include "InspectorFixture.h"
#include "components/Services.h"
#include "io/TextUtils.h"
#include "shapes/Rectangle.h"

namespace {

// The box shown in the inspector from the start.
struct Inspecting : TInspecting {
  Inspecting() { insp->SetInstance(rect); }
};

// Counts the paint events of a widget and its children.
class TPaintCounter : public QObject {
 public:
  int Paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

}  // namespace

TEST(InspectorEditing, TypedTextStaysWithItsRowWhenCodeExpandsOrCollapsesARowAbove) {
  struct Case {
    const char* Name;
    bool ExpandFirst;  // the Brush row open before typing, closed by code after
  };
  for (const Case c : {Case{"expand", false}, Case{"collapse", true}}) {
    SCOPED_TRACE(c.Name);
    Inspecting t;
    TMessageRecorder messages;
    const int brush = t.Row("Brush");
    ASSERT_GE(brush, 0);
    if (c.ExpandFirst) t.insp->Expand(brush);
    const int logWidth = t.Row("LogWidth");
    ASSERT_GT(logWidth, brush);
    const int heightBefore = t.rect->LogHeight();
    t.insp->SetItemIndex(logWidth);
    t.insp->SetEditText("77");
    if (c.ExpandFirst) t.insp->Collapse(brush);
    else t.insp->Expand(brush);
    EXPECT_EQ(t.insp->ItemIndex(), t.Row("LogWidth"));
    EXPECT_EQ(t.insp->CurrentRow(), t.Row("LogWidth"));
    t.insp->ApplyEdit();
    EXPECT_EQ(t.rect->LogWidth(), 77);
    EXPECT_EQ(t.rect->LogHeight(), heightBefore);
    EXPECT_TRUE(messages.Calls.empty());
  }
}

// Text a row refuses, left by a change of what is inspected (a click on the page, an
// instance added or taken away, the events shown): the refusal reaches the caller, and the
// rows are those of what is now inspected all the same.
TEST(InspectorEditing, ARefusedRowTextDoesNotKeepTheOldRowsWhenTheInspectedObjectChanges) {
  struct Case {
    const char* Name;
    std::function<void(Inspecting&)> Change;
    std::function<bool(Inspecting&)> Changed;
  } cases[] = {
      {"another instance", [](Inspecting& t) { t.insp->SetInstance(&t.cad.CAD()); },
       [](Inspecting& t) { return t.Row("ArcMode") >= 0 && t.Row("Angle") < 0; }},
      {"the events shown", [](Inspecting& t) { t.insp->SetMode(imEvents); },
       [](Inspecting& t) { return t.insp->Mode() == imEvents && t.Row("Angle") < 0; }},
      {"an instance added", [](Inspecting& t) { t.insp->AddInstance(&t.cad.CAD()); },
       [](Inspecting& t) { return t.insp->InstanceCount() == 2; }},
      {"the instance taken away", [](Inspecting& t) { t.insp->DeleteInstance(t.rect); },
       [](Inspecting& t) { return t.insp->InstanceCount() == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Inspecting t;
    const int angle = t.Row("Angle");
    ASSERT_GE(angle, 0);
    const float before = t.rect->Angle();
    t.insp->SetItemIndex(angle);
    t.insp->SetEditText("xyz");
    EXPECT_ANY_THROW(c.Change(t));
    EXPECT_TRUE(c.Changed(t));
    EXPECT_EQ(t.rect->Angle(), before);
  }
}

TEST(InspectorEditing, AnIdleInspectorWithAButtonRowSelectedPaintsNoMore) {
  for (const char* path : {"Brush.Style", "Font"}) {
    SCOPED_TRACE(path);
    Inspecting t;
    const int brush = t.Row("Brush");
    t.insp->Expand(brush);
    const int row = t.Row(path);
    ASSERT_GE(row, 0);
    t.insp->SetItemIndex(row);
    ASSERT_TRUE(t.insp->Button()->isVisible());
    // Let the selection's own paints through, then count over idle rounds.
    for (int i = 0; i < 5; ++i) {
      QApplication::processEvents();
      QThread::msleep(5);
    }
    TPaintCounter counter;
    t.insp->installEventFilter(&counter);
    t.insp->Button()->installEventFilter(&counter);
    t.insp->Edit()->installEventFilter(&counter);
    for (int i = 0; i < 30; ++i) {
      QApplication::processEvents();
      QThread::msleep(5);
    }
    EXPECT_LE(counter.Paints, 2);
  }
}

TEST(InspectorEditing, AnEditorWhoseShapeGoesWhileItIsOpenWritesNothing) {
  for (const char* path : {"Font", "Brush.Color", "MultiInfo", "UserData"}) {
    SCOPED_TRACE(path);
    Inspecting t;
    TMessageRecorder messages;
    const int brush = t.Row("Brush");
    t.insp->Expand(brush);
    const int row = t.Row(path);
    ASSERT_GE(row, 0);
    const int number = t.rect->Number;
    const int count = t.cad.CAD().GetShapeCount();
    bool opened = false;
    TModalScript script{[&](QDialog&) {
      opened = true;
      // The host deletes the shape while the dialog is up; the user presses OK.
      EXPECT_TRUE(t.cad.CAD().DeleteShapeByNumber(number, false));
      return int(mrOk);
    }};
    t.insp->SetItemIndex(row);
    EXPECT_FALSE(t.insp->CallEditor(row));
    EXPECT_TRUE(opened);
    EXPECT_EQ(t.cad.CAD().GetShapeCount(), count - 1);
    QApplication::processEvents();
  }
}
