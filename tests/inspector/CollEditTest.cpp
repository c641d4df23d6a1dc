/*
 * Drives the collection editor form over a TCollection whose item class is TTextItem. It checks
 * which items are listed and how each is captioned with its collection index, and how adding,
 * deleting, moving by button or drag, and the selection change the collection. It also checks that
 * the item property pane follows the selection. Items builds a collection from texts and reports
 * its order as one concatenated string, and Entries reads the list's captions. Some tests swap in
 * a TBlankItemInspector through the factory to count how often a pending edit is applied.
 * TModalScript stands in for the modal run that EditCollection starts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>

#include "CollEdit.h"
#include "components/Services.h"
#include "types/TypInfo.h"

namespace {

// Registers a Text property with its getter and setter. DisplayName returns that text, which the
// list shows after "index - ".
class TTextItem : public TCollectionItem {
 public:
  explicit TTextItem(TCollection* c = nullptr) : TCollectionItem(c) {}
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  // A function-local static, built once on the first call and derived from TCollectionItem's class
  // info.
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Derive<TTextItem>("TTextItem", TCollectionItem::StaticClassInfo())
                                       .Property("Text", &TTextItem::Text, &TTextItem::SetText);
    return info;
  }
  std::string Text() const { return FText; }
  void SetText(const std::string& v) { FText = v; }
  std::string DisplayName() const override { return FText; }

 private:
  std::string FText;
};

// A different class in the same collection: not listed by the editor.
class TOtherItem : public TTextItem {
 public:
  using TTextItem::TTextItem;
  // Has its own class info, so an editor that compares exact classes skips it even though it
  // derives from TTextItem.
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Derive<TOtherItem>("TOtherItem", TTextItem::StaticClassInfo());
    return info;
  }
};

// The collection is created with TTextItem's class info before the constructor body adds items, so
// each Add returns an item that can be cast to TTextItem.
struct Items {
  TCollection Collection{TTextItem::StaticClassInfo()};
  explicit Items(std::initializer_list<const char*> texts) {
    for (const char* t : texts) static_cast<TTextItem*>(Collection.Add())->SetText(t);
  }
  // Concatenates the texts in collection order, for example "abcde". An empty collection gives "".
  std::string Order() const {
    std::string s;
    for (int i = 0; i < Collection.Count(); ++i) s += static_cast<TTextItem*>(Collection.Items(i))->Text();
    return s;
  }
};

std::vector<std::string> Entries(const TfrmCollectionEditor& form) {
  std::vector<std::string> out;
  for (int i = 0; i < form.lsbItems->count(); ++i) out.push_back(form.lsbItems->item(i)->text().toStdString());
  return out;
}

TEST(CollectionEditor, HasTheCaptionsAndControlsOfTheForm) {
  Items items{"a"};
  TfrmCollectionEditor form(items.Collection);
  EXPECT_EQ(form.windowTitle().toStdString(), "Collection Editor");
  EXPECT_EQ(form.minimumSize(), QSize(415, 200));
  EXPECT_EQ(form.lsbItems->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_TRUE(form.lsbItems->dragEnabled());
  EXPECT_EQ(form.splMain->widget(0), form.lsbItems);
  const std::pair<QPushButton*, const char*> buttons[] = {
      {form.btnAdd, "Add"}, {form.btnDelete, "Delete"}, {form.btnUp, "Up"}, {form.btnDown, "Down"}, {form.btnClose, "Close"}};
  for (const auto& [button, caption] : buttons) EXPECT_EQ(button->text().toStdString(), caption);
}

// The collection holds a at 0, b at 1, a TOtherItem at 2 and c at 3. Captions keep the collection
// index, so c shows as "3 - c". An empty collection leaves Delete disabled and the pane inspecting
// nothing.
TEST(CollectionEditor, ListsItemsOfExactlyTheItemClassAndSelectsTheFirst) {
  Items items{"a", "b"};
  new TOtherItem(&items.Collection);
  static_cast<TTextItem*>(items.Collection.Add())->SetText("c");
  TfrmCollectionEditor form(items.Collection);
  EXPECT_EQ(Entries(form), (std::vector<std::string>{"0 - a", "1 - b", "3 - c"}));
  EXPECT_EQ(form.SelectedRows(), std::vector<int>{0});
  EXPECT_TRUE(form.btnDelete->isEnabled());
  EXPECT_EQ(form.cinItemProperties().Instances(), std::vector<TPersistent*>{items.Collection.Items(0)});

  Items none{};
  TfrmCollectionEditor empty(none.Collection);
  EXPECT_FALSE(empty.btnDelete->isEnabled());
  EXPECT_TRUE(empty.cinItemProperties().Instances().empty());
}

// Even with two rows selected, Add appends one TTextItem at index 2, captioned "2 - ". The
// selection and the pane then hold only that new item.
TEST(CollectionEditor, AddAppendsSelectsAndInspectsANewItem) {
  Items items{"a", "b"};
  TfrmCollectionEditor form(items.Collection);
  form.SelectRows({0, 1});
  form.btnAdd->click();
  ASSERT_EQ(items.Collection.Count(), 3);
  TCollectionItem* added = items.Collection.Items(2);
  EXPECT_EQ(&added->ClassInfo(), &TTextItem::StaticClassInfo());
  EXPECT_EQ(Entries(form), (std::vector<std::string>{"0 - a", "1 - b", "2 - "}));
  EXPECT_EQ(form.SelectedRows(), std::vector<int>{2});
  EXPECT_EQ(form.cinItemProperties().Instances(), std::vector<TPersistent*>{added});
}

// Deleting row 1 from abcd selects the row that replaces it (c). Deleting rows 1 and 2 selects d,
// now at row 1. Deleting the last row selects the new last row, 2, and deleting all rows selects
// nothing. SyncInspector runs first so the pane holds the items that are about to be freed.
TEST(CollectionEditor, DeleteFreesTheSelectedItemsAndSelectsTheOldPosition) {
  struct Case {
    std::vector<int> Selected;
    std::string Left;
    std::vector<int> SelectedAfter;
  };
  const Case cases[] = {
      {{1}, "acd", {1}}, {{1, 2}, "ad", {1}}, {{3}, "abc", {2}}, {{0, 1, 2, 3}, "", {}},
  };
  for (const Case& c : cases) {
    Items items{"a", "b", "c", "d"};
    TfrmCollectionEditor form(items.Collection);
    form.SelectRows(c.Selected);
    form.SyncInspector();
    form.btnDelete->click();
    EXPECT_EQ(items.Order(), c.Left);
    EXPECT_EQ(form.SelectedRows(), c.SelectedAfter);
    EXPECT_EQ(form.btnDelete->isEnabled(), !c.SelectedAfter.empty());
    for (TPersistent* shown : form.cinItemProperties().Instances())
      EXPECT_GE(items.Collection.IndexOf(static_cast<TCollectionItem*>(shown)), 0) << "no freed item stays inspected";
    for (int i = 0; i < form.lsbItems->count(); ++i)
      EXPECT_EQ(form.lsbItems->item(i)->text().toStdString().substr(0, 1), std::to_string(i));
  }
}

// The list's row 1 is the collection's index 2 because the TOtherItem is not listed. Deleting by
// the row number would remove the wrong item.
TEST(CollectionEditor, DeleteTakesTheItemTheEntryShowsEvenWhenOthersSitBetween) {
  Items items{"a"};
  new TOtherItem(&items.Collection);  // index 1, not listed
  static_cast<TTextItem*>(items.Collection.Add())->SetText("c");
  TfrmCollectionEditor form(items.Collection);
  form.SelectRows({1});  // "c", at collection index 2
  form.btnDelete->click();
  ASSERT_EQ(items.Collection.Count(), 2);
  EXPECT_EQ(static_cast<TTextItem*>(items.Collection.Items(0))->Text(), "a");
  EXPECT_EQ(&items.Collection.Items(1)->ClassInfo(), &TOtherItem::StaticClassInfo());
}

// Selected items move together: upwards they gather starting one row above the first selected one,
// and downwards they end one row below the last. The adjacent literals "aceb" "d" join into
// "acebd".
TEST(CollectionEditor, UpAndDownMoveTheSelectionAsABlock) {
  struct Case {
    std::vector<int> Selected;
    bool Up;
    std::string Order;
    std::vector<int> SelectedAfter;
  };
  const Case cases[] = {
      {{0}, true, "abcde", {0}},          // the first stays first
      {{2}, true, "acbde", {1}},
      {{1, 3}, true, "bdace", {0, 1}},    // gathered one above the first selected
      {{4}, false, "abcde", {4}},         // the last stays last
      {{1, 3}, false, "aceb" "d", {3, 4}},
      {{0, 1}, false, "cabde", {1, 2}},
  };
  for (const Case& c : cases) {
    Items items{"a", "b", "c", "d", "e"};
    TfrmCollectionEditor form(items.Collection);
    form.SelectRows(c.Selected);
    (c.Up ? form.btnUp : form.btnDown)->click();
    EXPECT_EQ(items.Order(), c.Order);
    EXPECT_EQ(form.SelectedRows(), c.SelectedAfter);
    // Captions are renumbered, so row 0 always reads "0 - " followed by whatever item is now
    // first.
    EXPECT_EQ(form.lsbItems->item(0)->text().toStdString(), "0 - " + c.Order.substr(0, 1));
  }
}

// Moving up, the block starts at the target: d and e dropped at row 0 give "deabc". Moving down,
// it ends there: a and b dropped at row 3 give "cdabe". A target equal to the row of the one
// selected item leaves the order as it was.
TEST(CollectionEditor, DraggingTheBlockStartsAtTheTargetUpwardsAndEndsThereDownwards) {
  struct Case {
    std::vector<int> Selected;
    int From;
    int Target;
    std::string Order;
  };
  const Case cases[] = {
      {{3, 4}, 3, 0, "deabc"}, {{0, 1}, 0, 3, "cdabe"}, {{1}, 1, 4, "acdeb"}, {{2}, 2, 2, "abcde"},
  };
  for (const Case& c : cases) {
    Items items{"a", "b", "c", "d", "e"};
    TfrmCollectionEditor form(items.Collection);
    form.SelectRows(c.Selected);
    form.DragBlockTo(c.Target, c.From);
    EXPECT_EQ(items.Order(), c.Order);
  }
}

// The form is shown and sized so that visualItemRect gives real positions. The press records
// PressRow as 0, and DragSource is set by hand because no real drag is started. A drop on row 2
// moves a there ("bcad") and leaves it selected.
TEST(CollectionEditor, DropEventsOnAnUnselectedEntryMoveTheBlock) {
  Items items{"a", "b", "c", "d"};
  TfrmCollectionEditor form(items.Collection);
  form.resize(500, 300);
  form.show();
  auto* list = form.lsbItems;
  const QPoint pressAt = list->visualItemRect(list->item(0)).center();
  QMouseEvent press(QEvent::MouseButtonPress, pressAt, list->viewport()->mapToGlobal(pressAt), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list->viewport(), &press);
  EXPECT_EQ(list->PressRow, 0);
  form.SelectRows({0});
  list->DragSource = true;
  const QPoint dropAt = list->visualItemRect(list->item(2)).center();
  QMimeData data;
  QDragEnterEvent enter(dropAt, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list->viewport(), &enter);
  QDragMoveEvent move(dropAt, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list->viewport(), &move);
  EXPECT_TRUE(move.isAccepted());
  QDropEvent drop(QPointF(dropAt), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list->viewport(), &drop);
  EXPECT_EQ(items.Order(), "bcad");
  EXPECT_EQ(form.SelectedRows(), std::vector<int>{2});
}

// The factory replaces the pane and hands the test a pointer to it. Setting the active window and
// processing events lets focus changes actually arrive. Moving focus from a field inside the pane
// to the list applies the pending edit exactly once.
TEST(CollectionEditor, LeavingThePaneAppliesItsPendingEdit) {
  Items items{"a"};
  TBlankItemInspector* pane = nullptr;
  TfrmCollectionEditor form(items.Collection, [&](QWidget* parent) {
    auto made = std::make_unique<TBlankItemInspector>(parent);
    pane = made.get();
    return made;
  });
  auto* field = new QLineEdit(pane->Widget());
  form.show();
  QApplication::setActiveWindow(&form);
  field->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(field->hasFocus());
  EXPECT_EQ(pane->ApplyCount(), 0);
  form.lsbItems->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(pane->ApplyCount(), 1);
}

TEST(CollectionEditor, ThePaneFollowsTheSelection) {
  Items items{"a", "b", "c"};
  TfrmCollectionEditor form(items.Collection);
  TItemInspector& pane = form.cinItemProperties();
  auto item = [&](int i) { return static_cast<TPersistent*>(items.Collection.Items(i)); };
  form.SelectRows({0, 2});
  form.SyncInspector();
  EXPECT_EQ(pane.Instances(), (std::vector<TPersistent*>{item(0), item(2)}));
  form.SelectRows({2});
  form.SyncInspector();
  EXPECT_EQ(pane.Instances(), std::vector<TPersistent*>{item(2)});
  form.SelectRows({1, 2});
  form.SyncInspector();
  EXPECT_EQ(pane.Instances(), (std::vector<TPersistent*>{item(2), item(1)}));
  form.SelectRows({});
  form.SyncInspector();
  EXPECT_TRUE(pane.Instances().empty());
}

// The script runs in place of the modal loop: it renames item 0 and signals the change through the
// pane, which renumbers the captions, and then closes the form. The second EditCollection call
// builds a new pane through the factory, so the quiet script reads the count from that fresh pane.
TEST(CollectionEditor, EditsThroughThePaneRenumberAndClosingAppliesThePendingEditOnce) {
  Items items{"a", "b"};
  TBlankItemInspector* pane = nullptr;
  TItemInspectorFactory factory = [&](QWidget* parent) {
    auto made = std::make_unique<TBlankItemInspector>(parent);
    pane = made.get();
    return made;
  };
  TModalScript script{[&](QDialog& d) {
    auto& form = dynamic_cast<TfrmCollectionEditor&>(d);
    static_cast<TTextItem*>(items.Collection.Items(0))->SetText("renamed");
    pane->OnModified();
    EXPECT_EQ(Entries(form), (std::vector<std::string>{"0 - renamed", "1 - b"}));
    form.btnClose->click();
    return form.result();
  }};
  // EditCollection returns false here even though an item was renamed, and the rename is still in
  // the collection afterwards.
  EXPECT_FALSE(EditCollection(items.Collection, factory));
  EXPECT_EQ(script.Titles, std::vector<std::string>{"Collection Editor"});
  EXPECT_EQ(items.Order(), "renamedb");

  int applied = 0;
  TModalScript quiet{[&](QDialog&) {
    applied = pane->ApplyCount();
    return mrCancel;
  }};
  EXPECT_FALSE(EditCollection(items.Collection, factory));
  EXPECT_EQ(applied, 0);
}

}  // namespace
