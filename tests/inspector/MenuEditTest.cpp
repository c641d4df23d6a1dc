/*
 * Tests the menu editor dialog built over a menu item: the tree it fills with copies of the
 * sub-items, the buttons that add and delete nodes, drop placement by the thirds of a row,
 * auto-scroll, and how EditMenuItems commits or discards the edit. Each test builds a fresh
 * MenuHost, so the menu starts as File(Open, Recent(One)), Edit. Trees are compared through the
 * Shape helpers, which flatten both the widget tree and a TMenuItem into the same caption text.
 * Modal runs go through TModalScript, whose lambda receives the dialog and returns the result it
 * closes with. The tests then read the real menu to see what OK, Cancel or a thrown error left
 * behind.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>

#include "MenuEdit.h"
#include "components/Services.h"
#include "io/SysUtils.h"

namespace {

// A form owning a menu: File (Open, Recent (One)), Edit.
struct MenuHost {
  // Owns every item made here, so the items live as long as the host, and the OK test can count
  // them and find them by name through it.
  TComponent Form;
  // The menu being edited; its caption is never set, and Shape of it starts at its sub-items.
  TMenuItem* Root;
  MenuHost() {
    Root = new TMenuItem(&Form);
    Root->SetName("mnuMain");
    TMenuItem* file = Add(*Root, "mnuFile", "&File");
    // The shortcut is there so the tree test can check that the copies keep it.
    Add(*file, "mnuOpen", "&Open")->SetShortCut(ShortCut('O', false, true, false));
    TMenuItem* recent = Add(*file, "mnuRecent", "Recent");
    Add(*recent, "mnuOne", "One");
    Add(*Root, "mnuEdit", "&Edit");
  }
  // Each item is owned by Form and then placed under parent, so ownership and menu position are
  // separate: Form's component count includes nested items as well as top-level ones.
  TMenuItem* Add(TMenuItem& parent, const char* name, const char* caption) {
    auto* item = new TMenuItem(&Form);
    item->SetName(name);
    item->SetCaption(caption);
    parent.Add(item);
    return item;
  }
};

// The tree as text: "caption(child,child)" per node, top level joined by ",".
std::string Shape(QTreeWidgetItem* node) {
  // Recursive: a leaf gives its caption alone, and a node with children gives its caption followed
  // by their shapes in parentheses, e.g. Recent with child One gives Recent(One).
  std::string s = node->text(0).toStdString();
  if (node->childCount() == 0) return s;
  s += "(";
  // The comma goes before every child but the first, so two children give (a,b) with no trailing
  // comma.
  for (int i = 0; i < node->childCount(); ++i) s += (i ? "," : "") + Shape(node->child(i));
  return s + ")";
}
std::string Shape(QTreeWidget& tree) {
  // Top-level shapes are joined with commas and get no outer parentheses, so the result compares
  // directly with Shape of the root TMenuItem.
  std::string s;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) s += (i ? "," : "") + Shape(tree.topLevelItem(i));
  return s;
}
std::string Shape(const TMenuItem& item) {
  // Builds the same text from the menu itself, leaving the item's own caption out; for the host
  // menu this gives &File(&Open,Recent(One)),&Edit.
  std::string s;
  for (int i = 0; i < item.Count(); ++i) {
    const TMenuItem* sub = item.Items(i);
    s += (i ? "," : "") + sub->Caption();
    if (sub->Count() > 0) s += "(" + Shape(*sub) + ")";
  }
  return s;
}

QTreeWidgetItem* Find(QTreeWidget& tree, const char* caption) {
  // Searches every level for an exact caption and takes the first match, or null when none
  // matches; the captions the tests look up are unique in their trees.
  const auto found = tree.findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.front();
}

int Press(QDialog& dialog, QPushButton* button) {
  // Returns the result the dialog holds after the click, so a script's return value is whatever
  // the button's handler set.
  button->click();
  return dialog.result();
}

// Checks the fixed layout: title, minimum size, tree indentation and edit triggers, the two
// inspector tabs, the tree as the splitter's first pane, button captions, OK as the default, and
// the tag values on the two new-item buttons.
TEST(MenuEditor, HasTheCaptionsAndControlsOfTheForm) {
  MenuHost host;
  TfrmMenuEditor form(*host.Root);
  EXPECT_EQ(form.windowTitle().toStdString(), "Menu Editor");
  EXPECT_EQ(form.minimumSize(), QSize(413, 200));
  EXPECT_EQ(form.trvItems->indentation(), 19);
  // With no edit triggers a caption cannot be edited in place in the tree; captions change through
  // the inspector pane.
  EXPECT_EQ(form.trvItems->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(form.tbcInspector->count(), 2);
  EXPECT_EQ(form.tbcInspector->tabText(0), "Properties");
  EXPECT_EQ(form.tbcInspector->tabText(1), "Events");
  EXPECT_EQ(form.splMain->widget(0), form.trvItems);
  const std::pair<QPushButton*, const char*> buttons[] = {{form.btnNewItem, "New Item"},
                                                          {form.btnNewSubitem, "New Subitem"},
                                                          {form.btnDeleteItem, "Delete Item"},
                                                          {form.btnOK, "OK"},
                                                          {form.btnCancel, "Cancel"}};
  for (const auto& [button, caption] : buttons) EXPECT_EQ(button->text().toStdString(), caption);
  EXPECT_TRUE(form.btnOK->isDefault());
  EXPECT_EQ(form.btnNewItem->property("tag").toInt(), 1);
  EXPECT_EQ(form.btnNewSubitem->property("tag").toInt(), 2);
  EXPECT_EQ(form.cinItemProperties().Widget()->objectName(), "cinItemProperties");
}

// The tree nodes carry their own TMenuItem copies, reached through ItemOf: different objects from
// the menu's items, with no owner, but with the same name and shortcut. The first top-level node
// is inspected on open, and an empty menu leaves the pane with no instance.
TEST(MenuEditor, TreeHoldsCopiesOfTheSubItemsAndTheFirstIsInspected) {
  MenuHost host;
  TfrmMenuEditor form(*host.Root);
  EXPECT_EQ(Shape(*form.trvItems), "&File(&Open,Recent(One)),&Edit");
  TMenuItem* open = TfrmMenuEditor::ItemOf(Find(*form.trvItems, "&Open"));
  ASSERT_NE(open, nullptr);
  EXPECT_NE(open, host.Root->Items(0)->Items(0));
  // Having no owner keeps the copies out of Form's component list, which the Cancel test counts.
  EXPECT_EQ(open->Owner(), nullptr);
  EXPECT_EQ(open->Name(), "mnuOpen");
  EXPECT_EQ(open->ShortCut(), ShortCut('O', false, true, false));
  const auto shown = form.cinItemProperties().Instances();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], TfrmMenuEditor::ItemOf(form.trvItems->topLevelItem(0)));

  TMenuItem empty;
  TfrmMenuEditor none(empty);
  EXPECT_TRUE(none.cinItemProperties().Instances().empty());
}

// Each new item is named NewItemN with the smallest N that no name in the tree uses, and its
// caption is set to that name. It becomes both the current node and the inspected one. New Item
// adds a sibling of the current node, and New Subitem adds a child of it.
TEST(MenuEditor, NewItemsTakeTheSmallestFreeNumberAndLandBySelection) {
  TMenuItem empty;
  TfrmMenuEditor form(empty);
  form.btnNewItem->click();
  form.btnNewItem->click();
  EXPECT_EQ(Shape(*form.trvItems), "NewItem1,NewItem2");
  EXPECT_EQ(TfrmMenuEditor::ItemOf(form.trvItems->currentItem())->Name(), "NewItem2");

  form.trvItems->setCurrentItem(form.trvItems->topLevelItem(0));
  form.btnNewSubitem->click();
  EXPECT_EQ(Shape(*form.trvItems), "NewItem1(NewItem3),NewItem2");
  form.btnNewItem->click();  // a sibling of the selected sub-item
  EXPECT_EQ(Shape(*form.trvItems), "NewItem1(NewItem3,NewItem4),NewItem2");

  form.trvItems->setCurrentItem(Find(*form.trvItems, "NewItem2"));
  form.btnDeleteItem->click();
  form.trvItems->setCurrentItem(nullptr);
  form.btnNewSubitem->click();  // nothing selected: top level
  // NewItem2 was deleted, so its number is free again. With 1, 3 and 4 in use, the new top-level
  // node takes 2, which leaves the shape as before.
  EXPECT_EQ(Shape(*form.trvItems), "NewItem1(NewItem3,NewItem4),NewItem2");
  TMenuItem* made = TfrmMenuEditor::ItemOf(form.trvItems->currentItem());
  // A new item's caption starts as its name.
  EXPECT_EQ(made->Caption(), made->Name());
  EXPECT_EQ(form.cinItemProperties().Instances(), std::vector<TPersistent*>{made});
}

// The free number is checked against every name in the tree copies, not only against earlier
// NewItem nodes: mnuEdit renamed to NewItem1 makes the first new item NewItem2.
TEST(MenuEditor, NewItemNamesAvoidNamesAlreadyInTheTree) {
  MenuHost host;
  host.Root->Items(1)->SetName("NewItem1");
  TfrmMenuEditor form(*host.Root);
  form.btnNewItem->click();
  EXPECT_EQ(TfrmMenuEditor::ItemOf(form.trvItems->currentItem())->Name(), "NewItem2");
}

// Deleting Recent removes its child One along with it. With no current node, the button does
// nothing. Only the copies change, so the real menu keeps all its items.
TEST(MenuEditor, DeleteFreesTheNodeWithItsChildrenAndClearsThePane) {
  MenuHost host;
  TfrmMenuEditor form(*host.Root);
  form.trvItems->setCurrentItem(Find(*form.trvItems, "Recent"));
  form.btnDeleteItem->click();
  EXPECT_EQ(Shape(*form.trvItems), "&File(&Open),&Edit");
  form.trvItems->setCurrentItem(nullptr);
  form.btnDeleteItem->click();  // nothing selected: nothing happens
  EXPECT_EQ(Shape(*form.trvItems), "&File(&Open),&Edit");
  EXPECT_EQ(Shape(*host.Root), "&File(&Open,Recent(One)),&Edit") << "the menu waits for OK";
}

// A row is split at third = height / 3: the top third drops before, the bottom third after, and
// the middle into. For a row 18 pixels high, third is 6, so offsets 0 to 5 give dpBefore, 6 to 11
// dpInto and 12 to 17 dpAfter; the cases probe both ends of each band.
TEST(MenuEditor, DropPositionFollowsTheThirdsOfTheRow) {
  MenuHost host;
  TfrmMenuEditor form(*host.Root);
  form.resize(500, 400);
  form.show();
  QTreeWidgetItem* edit = Find(*form.trvItems, "&Edit");
  const QRect row = form.trvItems->visualItemRect(edit);
  // At least nine pixels keeps each band at least three offsets wide (9 gives 0..2, 3..5, 6..8),
  // so the six probes never overlap.
  ASSERT_GE(row.height(), 9);
  const int third = row.height() / 3;
  struct Case {
    int Offset;
    TMenuDropPosition Expected;
  };
  const Case cases[] = {{0, dpBefore},          {third - 1, dpBefore}, {third, dpInto},
                        {row.height() - third - 1, dpInto}, {row.height() - third, dpAfter},
                        {row.height() - 1, dpAfter}};
  for (const Case& c : cases)
    EXPECT_EQ(form.trvItems->DropPositionAt(edit, row.top() + c.Offset), c.Expected) << c.Offset;
  // No row under the point gives dpNone.
  EXPECT_EQ(form.trvItems->DropPositionAt(nullptr, row.top()), dpNone);
}

// Each case builds its own host and dialog, so every move starts from the same tree. Into makes
// the dragged node a child of the target, e.g. &Edit under &Open. Before and after make it a
// sibling at the target's level, so One after &Edit leaves Recent a leaf and lands at the top
// level.
TEST(MenuEditor, DroppedNodesMoveBeforeIntoOrAfterTheTarget) {
  struct Case {
    const char* Dragged;
    const char* Target;
    TMenuDropPosition Position;
    const char* Expected;
  };
  const Case cases[] = {
      {"&Edit", "&File", dpBefore, "&Edit,&File(&Open,Recent(One))"},
      {"&Edit", "&Open", dpInto, "&File(&Open(&Edit),Recent(One))"},
      {"&Edit", "&Open", dpAfter, "&File(&Open,&Edit,Recent(One))"},
      {"&Edit", "Recent", dpAfter, "&File(&Open,Recent(One),&Edit)"},
      {"One", "&Edit", dpAfter, "&File(&Open,Recent),&Edit,One"},
      {"&File", "&Edit", dpAfter, "&Edit,&File(&Open,Recent(One))"},
      // Onto itself, into its own subtree, onto nothing: nothing moves.
      {"&File", "&File", dpInto, "&File(&Open,Recent(One)),&Edit"},
      {"&File", "One", dpBefore, "&File(&Open,Recent(One)),&Edit"},
      {"&File", nullptr, dpAfter, "&File(&Open,Recent(One)),&Edit"},
  };
  for (const Case& c : cases) {
    MenuHost host;
    TfrmMenuEditor form(*host.Root);
    // A null target stands for a drop on no node.
    QTreeWidgetItem* target = c.Target ? Find(*form.trvItems, c.Target) : nullptr;
    form.DropNode(Find(*form.trvItems, c.Dragged), target, c.Position);
    EXPECT_EQ(Shape(*form.trvItems), c.Expected) << c.Dragged << " -> " << (c.Target ? c.Target : "nothing");
  }
}

// Sends the enter, move and drop events a drag would deliver to the viewport, with DragNode set
// directly instead of a drag being started. The point is on the last pixel line of &Open's row, in
// its lower third, so the move sets &Open as the target with dpAfter, and the drop puts &Edit
// right after it.
TEST(MenuEditor, ADropEventOnTheLowerThirdPutsTheDraggedNodeAfterTheTarget) {
  MenuHost host;
  TfrmMenuEditor form(*host.Root);
  form.resize(500, 400);
  form.show();
  QTreeWidgetItem* edit = Find(*form.trvItems, "&Edit");
  QTreeWidgetItem* open = Find(*form.trvItems, "&Open");
  form.trvItems->DragNode = edit;
  const QRect row = form.trvItems->visualItemRect(open);
  QMimeData data;
  QDragEnterEvent enter(QPoint(row.left() + 4, row.bottom()), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.trvItems->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDragMoveEvent move(QPoint(row.left() + 4, row.bottom()), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.trvItems->viewport(), &move);
  EXPECT_TRUE(move.isAccepted());
  EXPECT_EQ(form.trvItems->DropTarget(), open);
  EXPECT_EQ(form.trvItems->DropPosition(), dpAfter);
  QDropEvent drop(QPointF(row.left() + 4, row.bottom()), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.trvItems->viewport(), &drop);
  EXPECT_EQ(Shape(*form.trvItems), "&File(&Open,&Edit,Recent(One))");
  EXPECT_EQ(form.trvItems->DropTarget(), nullptr) << "the marker goes with the drop";

  // A drag that did not start in this tree is refused.
  form.trvItems->DragNode = nullptr;
  // With DragNode null, the tree treats the drag as coming from elsewhere and does not accept the
  // enter event.
  QDragEnterEvent foreign(QPoint(row.left() + 4, row.top()), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.trvItems->viewport(), &foreign);
  EXPECT_FALSE(foreign.isAccepted());
}

// File is collapsed before the drag. A move over File's text only sets dpInto, while a move 4
// pixels left of the rect the tree gives for File's row expands it. A move at the top of &Edit's
// row then gives dpBefore, and the grabbed viewport must show dark pixels just right of the
// caption.
TEST(MenuEditor, DraggingShowsTheMarkerRightOfTheTextAndOpensCollapsedNodes) {
  MenuHost host;
  TfrmMenuEditor form(*host.Root);
  form.resize(500, 400);
  form.show();
  auto* tree = form.trvItems;
  QTreeWidgetItem* file = Find(*tree, "&File");
  QTreeWidgetItem* edit = Find(*tree, "&Edit");
  file->setExpanded(false);
  tree->DragNode = edit;
  QMimeData data;
  auto moveTo = [&](QPoint p) {
    QDragEnterEvent enter(p, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(p, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &move);
  };
  const QRect fileRow = tree->visualItemRect(file);
  moveTo(QPoint(fileRow.left() + 10, fileRow.center().y()));
  EXPECT_FALSE(file->isExpanded()) << "over the text: no change";
  EXPECT_EQ(tree->DropPosition(), dpInto);
  moveTo(QPoint(fileRow.left() - 4, fileRow.center().y()));
  EXPECT_TRUE(file->isExpanded()) << "left of the text opens the node";

  const QRect row = tree->visualItemRect(edit);
  moveTo(QPoint(row.left() + 4, row.top()));
  EXPECT_EQ(tree->DropPosition(), dpBefore);
  const QImage shot = tree->viewport()->grab().toImage();
  // The caption's end is the row's left edge plus the text's advance width plus 4. The scan below
  // covers 16 columns starting 6 pixels past that point, over the row's top 10 lines, and counts
  // pixels with an HSV value under 64 as dark.
  const int textRight = row.left() + tree->fontMetrics().horizontalAdvance(edit->text(0)) + 4;
  int marked = 0;
  for (int x = textRight + 6; x < textRight + 22; ++x)
    for (int y = row.top(); y < row.top() + 10 && y < shot.height(); ++y) marked += QColor(shot.pixel(x, y)).value() < 64;
  EXPECT_GT(marked, 5) << "the marker sits right of the node's text";
}

// Sixty long captions overflow a 420 by 220 dialog in both directions. AutoScrollStep returns
// whether it scrolled. Near the top at value 0 nothing moves. Near the bottom, the bar moves down
// by one to 1. In the middle, nothing moves. Within 5 pixels of the top, it goes back to 0.
TEST(MenuEditor, AutoScrollMovesOneLineNearTheEdges) {
  TMenuItem root;
  for (int i = 0; i < 60; ++i) {
    auto* item = new TMenuItem;
    item->SetCaption("Item " + std::to_string(i) + " with a rather long caption to scroll sideways too");
    root.Add(item);
  }
  TfrmMenuEditor form(root);
  form.resize(420, 220);
  form.show();
  auto* tree = form.trvItems;
  const QRect area = tree->viewport()->rect();
  QScrollBar* v = tree->verticalScrollBar();
  ASSERT_GT(v->maximum(), 0);
  EXPECT_FALSE(tree->AutoScrollStep(QPoint(area.center().x(), 2))) << "already at the top";
  EXPECT_TRUE(tree->AutoScrollStep(QPoint(area.center().x(), area.bottom() - 2)));
  EXPECT_EQ(v->value(), 1);
  EXPECT_FALSE(tree->AutoScrollStep(area.center()));
  EXPECT_TRUE(tree->AutoScrollStep(QPoint(area.center().x(), area.top() + 5)));
  EXPECT_EQ(v->value(), 0);
}

// The script adds a node, deletes the first one and cancels. EditMenuItems returns false, the root
// still holds the same File object with the same shape, and Form's component count is unchanged,
// so no item made in the dialog was added to Form.
TEST(MenuEditor, CancelLeavesTheMenuExactlyAsItWas) {
  MenuHost host;
  TMenuItem* file = host.Root->Items(0);
  const int components = host.Form.ComponentCount();
  TModalScript script{[](QDialog& d) {
    auto& form = dynamic_cast<TfrmMenuEditor&>(d);
    form.btnNewItem->click();
    form.trvItems->setCurrentItem(form.trvItems->topLevelItem(0));
    form.btnDeleteItem->click();
    return Press(form, form.btnCancel);
  }};
  EXPECT_FALSE(EditMenuItems(*host.Root));
  EXPECT_EQ(script.Titles, std::vector<std::string>{"Menu Editor"});
  EXPECT_EQ(host.Root->Items(0), file);
  EXPECT_EQ(Shape(*host.Root), "&File(&Open,Recent(One)),&Edit");
  EXPECT_EQ(host.Form.ComponentCount(), components);
}

// On OK, the menu's sub-items are replaced by new items built from the tree copies. They are owned
// by Form, keep their names so FindComponent finds them, and keep their event handlers. The script
// adds Undo under Edit and then moves Edit before File, and both changes reach the menu.
TEST(MenuEditor, OkReplacesTheSubItemsWithNewItemsOfTheSameOwner) {
  MenuHost host;
  int clicks = 0;
  host.Root->Items(0)->Items(0)->OnClick = [&](TObject*) { ++clicks; };
  TMenuItem* oldFile = host.Root->Items(0);
  TModalScript script{[](QDialog& d) {
    auto& form = dynamic_cast<TfrmMenuEditor&>(d);
    form.trvItems->setCurrentItem(Find(*form.trvItems, "&Edit"));
    form.btnNewSubitem->click();
    TfrmMenuEditor::ItemOf(form.trvItems->currentItem())->SetCaption("Undo");
    form.DropNode(Find(*form.trvItems, "&Edit"), Find(*form.trvItems, "&File"), dpBefore);
    return Press(form, form.btnOK);
  }};
  EXPECT_TRUE(EditMenuItems(*host.Root));
  EXPECT_EQ(Shape(*host.Root), "&Edit(Undo),&File(&Open,Recent(One))");
  EXPECT_NE(host.Root->Items(1), oldFile);
  TMenuItem* open = host.Root->Items(1)->Items(0);
  EXPECT_EQ(open->Owner(), &host.Form);
  EXPECT_EQ(open->Name(), "mnuOpen");
  EXPECT_EQ(host.Form.FindComponent("mnuOpen"), open);
  EXPECT_EQ(host.Form.FindComponent("NewItem1"), host.Root->Items(0)->Items(0));
  // main + File, Open, Recent, One, Edit, NewItem1
  EXPECT_EQ(host.Form.ComponentCount(), 7);
  // The handler was set on the original Open before the dialog ran, so one call through the new
  // item shows it was carried over.
  open->Click();
  EXPECT_EQ(clicks, 1);
}

// Two clashes are checked on OK: a name already used by another component of Form, and MNUEDIT,
// which differs from mnuEdit only in case, so the clash check ignores case. Each throws
// EComponentError out of EditMenuItems, and the menu keeps its items, order and names.
TEST(MenuEditor, ANameClashFoundOnOkLeavesTheMenuAsItWas) {
  MenuHost host;
  TComponent other(&host.Form);
  other.SetName("btnTaken");
  TMenuItem* file = host.Root->Items(0);
  TModalScript script{[](QDialog& d) {
    auto& form = dynamic_cast<TfrmMenuEditor&>(d);
    TfrmMenuEditor::ItemOf(Find(*form.trvItems, "&Edit"))->SetName("btnTaken");
    return Press(form, form.btnOK);
  }};
  EXPECT_THROW(EditMenuItems(*host.Root), EComponentError);
  EXPECT_EQ(host.Root->Items(0), file);
  EXPECT_EQ(Shape(*host.Root), "&File(&Open,Recent(One)),&Edit");
  EXPECT_EQ(host.Root->Items(1)->Name(), "mnuEdit");

  TModalScript duplicate{[](QDialog& d) {
    auto& form = dynamic_cast<TfrmMenuEditor&>(d);
    TfrmMenuEditor::ItemOf(Find(*form.trvItems, "One"))->SetName("MNUEDIT");
    return Press(form, form.btnOK);
  }};
  EXPECT_THROW(EditMenuItems(*host.Root), EComponentError);
  EXPECT_EQ(Shape(*host.Root), "&File(&Open,Recent(One)),&Edit");
}

// A factory makes the pane a TBlankItemInspector the test can reach. The Events tab sets pane mode
// 1 and Properties sets mode 0. Selecting a node inspects its copy, OnModified refreshes the
// node's caption from that copy, and OK makes the pane apply once, so the rename to History
// reaches the menu.
TEST(MenuEditor, TabsSwitchThePaneModeAndOkAppliesItsPendingEdit) {
  MenuHost host;
  TBlankItemInspector* pane = nullptr;
  // The factory keeps a pointer to the pane it makes, so the script can check that the form uses
  // that pane.
  TItemInspectorFactory factory = [&](QWidget* parent) {
    auto made = std::make_unique<TBlankItemInspector>(parent);
    pane = made.get();
    return made;
  };
  TModalScript script{[&](QDialog& d) {
    auto& form = dynamic_cast<TfrmMenuEditor&>(d);
    EXPECT_EQ(&form.cinItemProperties(), pane);
    form.tbcInspector->setCurrentIndex(1);
    EXPECT_EQ(pane->Mode(), 1);
    form.tbcInspector->setCurrentIndex(0);
    EXPECT_EQ(pane->Mode(), 0);
    QTreeWidgetItem* recent = Find(*form.trvItems, "Recent");
    form.trvItems->setCurrentItem(recent);
    EXPECT_EQ(pane->Instances(), std::vector<TPersistent*>{TfrmMenuEditor::ItemOf(recent)});
    // An edit made through the pane shows in the tree.
    TfrmMenuEditor::ItemOf(recent)->SetCaption("History");
    pane->OnModified();
    EXPECT_EQ(recent->text(0), "History");
    EXPECT_EQ(pane->ApplyCount(), 0);
    const int result = Press(form, form.btnOK);
    EXPECT_EQ(pane->ApplyCount(), 1) << "OK writes what is still being typed";
    return result;
  }};
  EXPECT_TRUE(EditMenuItems(*host.Root, factory));
  EXPECT_EQ(Shape(*host.Root), "&File(&Open,History(One)),&Edit");
}

// Each drop position has a 16 by 16 icon with more than 10 pixels of nonzero alpha, and the before
// and after icons must differ.
TEST(MenuEditor, DropMarkersAreSixteenPixelIcons) {
  for (TMenuDropPosition p : {dpBefore, dpInto, dpAfter}) {
    const QImage icon = DropMarkerIcon(p).toImage();
    EXPECT_EQ(icon.size(), QSize(16, 16));
    int dark = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) dark += qAlpha(icon.pixel(x, y)) > 0;
    EXPECT_GT(dark, 10);
  }
  EXPECT_NE(DropMarkerIcon(dpBefore).toImage(), DropMarkerIcon(dpAfter).toImage());
}

}  // namespace
