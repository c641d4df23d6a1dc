/*
 * Exercises the menu item tree: building and reordering children with Add, Insert and
 * SetMenuIndex, the checks that refuse bad moves, and freeing items under a separate component
 * owner. It also covers copying settings with AssignSettings, radio groups, Click, building a
 * QMenu and the class registry. Trees are built with raw pointers whose items belong to their
 * parent, so most tests free only the root, which frees the rest.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <memory>

#include "graphics/Bitmap.h"
#include "components/Menus.h"
#include "io/SysUtils.h"
#include "types/TypInfo.h"

namespace {

// Reads the direct children's captions in index order, so one comparison checks both which items a
// parent holds and their order after each move.
std::vector<std::string> Captions(const TMenuItem& parent) {
  std::vector<std::string> out;
  for (int i = 0; i < parent.Count(); ++i) out.push_back(parent.Items(i)->Caption());
  return out;
}

// The parent takes the new item through Add, so the returned pointer stays usable only while the
// parent holds it. The optional owner adds a second, component-style ownership, which the freeing
// test below relies on.
TMenuItem* AddItem(TMenuItem& parent, const std::string& caption, TComponent* owner = nullptr) {
  auto* item = new TMenuItem(owner);
  item->SetCaption(caption);
  parent.Add(item);
  return item;
}

TEST(MenuItem, TreeOperationsKeepParentAndOrder) {
  TMenuItem root;
  TMenuItem* a = AddItem(root, "a");
  TMenuItem* b = AddItem(root, "b");
  TMenuItem* c = AddItem(root, "c");
  EXPECT_EQ(Captions(root), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(b->Parent(), &root);
  EXPECT_EQ(c->MenuIndex(), 2);

  c->SetMenuIndex(0);
  EXPECT_EQ(Captions(root), (std::vector<std::string>{"c", "a", "b"}));
  root.Insert(2, a);  // a move counts among the others
  // With a taken out only c and b remain, so indices 0 to 2 are valid and 3 is refused; the order
  // checked next is unchanged by the refused call.
  EXPECT_THROW(root.Insert(3, a), EListError);
  EXPECT_EQ(Captions(root), (std::vector<std::string>{"c", "b", "a"}));

  b->Add(a);  // moving under another parent leaves the old one
  EXPECT_EQ(Captions(root), (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(a->Parent(), b);

  root.Delete(0);  // taken out, not freed
  EXPECT_EQ(c->Parent(), nullptr);
  EXPECT_EQ(Captions(root), (std::vector<std::string>{"b"}));
  // Delete only detached c, so nothing else will free it.
  delete c;
}

// Each call must throw before touching the tree: a1 is a's own child, so adding a under it would
// make a cycle; adding a to itself is the same case; index 5 lies past root's single child; and
// Items(3) reads past the end.
TEST(MenuItem, RefusedInsertsChangeNothing) {
  TMenuItem root;
  TMenuItem* a = AddItem(root, "a");
  TMenuItem* a1 = AddItem(*a, "a1");
  EXPECT_THROW(a1->Add(a), EInvalidOperation);
  EXPECT_THROW(a->Add(a), EInvalidOperation);
  EXPECT_THROW(root.Insert(5, a1), EListError);
  EXPECT_THROW(root.Items(3), EListError);
  EXPECT_EQ(a1->Parent(), a);
  EXPECT_EQ(Captions(root), (std::vector<std::string>{"a"}));
  EXPECT_EQ(Captions(*a), (std::vector<std::string>{"a1"}));
}

TEST(MenuItem, FreeingAnItemFreesItsSubItemsWhateverOwnsThem) {
  // Sub-items owned by a form are freed by the parent or by the form, whichever
  // goes first, and never twice (the sanitizer build checks).
  for (bool ownerFirst : {true, false}) {
    // A unique_ptr, so reset frees the owner before the items and the else branch can free the
    // root first.
    auto owner = std::make_unique<TComponent>();
    auto* root = new TMenuItem(owner.get());
    TMenuItem* a = AddItem(*root, "a", owner.get());
    AddItem(*a, "a1", owner.get());
    // No owner here: "b" is freed only through its parent.
    AddItem(*root, "b");
    // The root, a and a1 were given the owner; b was not.
    EXPECT_EQ(owner->ComponentCount(), 3);
    if (ownerFirst) {
      owner.reset();
    } else {
      delete root;
      // Freeing the root must also take its owned sub-items off the owner's list, or the owner
      // would free them a second time when it goes out of scope.
      EXPECT_EQ(owner->ComponentCount(), 0);
    }
  }
  TMenuItem root;
  TMenuItem* a = AddItem(root, "a");
  // Freeing a child directly detaches it, so root's destructor does not see it again.
  delete a;
  EXPECT_EQ(root.Count(), 0);
}

// Every setting is given a non-default value so a setting that AssignSettings skips shows up as a
// default in the copy.
TEST(MenuItem, AssignSettingsCopiesEverySettingButTheTree) {
  TMenuItem source;
  TComponent action;
  TComponent images;
  int clicks = 0;
  source.SetBreak(mbBarBreak);
  source.SetCaption("&Open");
  source.SetChecked(true);
  source.SetDefault(true);
  source.SetEnabled(false);
  source.SetGroupIndex(3);
  source.SetHelpContext(77);
  source.SetHint("Opens");
  source.SetName("mnuOpen");
  source.SetRadioItem(true);
  source.SetShortCut(ShortCut('O', false, true, false));
  source.SetTag(9);
  source.SetVisible(false);
  source.OnClick = [&](TObject*) { ++clicks; };
  source.SetAction(&action);
  source.Bitmap()->SetSize(4, 3);
  source.SetImageIndex(5);
  source.OnDrawItem = [](TObject*, TCanvas*, TRect, bool) {};
  source.OnMeasureItem = [](TObject*, TCanvas*, int&, int&) {};
  source.OnAdvancedDrawItem = [](TObject*, TCanvas*, TRect, TOwnerDrawState) {};
  source.SetAutoHotkeys(maManual);
  source.SetAutoLineReduction(maAutomatic);
  source.SetSubMenuImages(&images);
  source.SetAutoCheck(true);
  // The child shows that the tree itself is not copied.
  AddItem(source, "child");

  TMenuItem copy;
  copy.AssignSettings(source);
  EXPECT_EQ(copy.Break(), mbBarBreak);
  EXPECT_EQ(copy.Caption(), "&Open");
  EXPECT_TRUE(copy.Checked());
  EXPECT_TRUE(copy.Default());
  EXPECT_FALSE(copy.Enabled());
  EXPECT_EQ(copy.GroupIndex(), 3);
  EXPECT_EQ(copy.HelpContext(), 77);
  EXPECT_EQ(copy.Hint(), "Opens");
  EXPECT_EQ(copy.Name(), "mnuOpen");
  EXPECT_TRUE(copy.RadioItem());
  EXPECT_EQ(copy.ShortCut(), source.ShortCut());
  EXPECT_EQ(copy.Tag(), 9);
  EXPECT_FALSE(copy.Visible());
  ASSERT_TRUE(copy.OnClick);
  // The copied handler still increments the source's counter, so the handler is copied along with
  // what it captures.
  copy.OnClick(&copy);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(copy.Action(), &action);
  // The copy gets its own bitmap of the same size rather than sharing the source's.
  EXPECT_NE(copy.Bitmap(), source.Bitmap());
  EXPECT_EQ(copy.Bitmap()->Width(), 4);
  EXPECT_EQ(copy.ImageIndex(), 5);
  EXPECT_TRUE(copy.OnDrawItem && copy.OnMeasureItem && copy.OnAdvancedDrawItem);
  EXPECT_EQ(copy.AutoHotkeys(), maManual);
  EXPECT_EQ(copy.AutoLineReduction(), maAutomatic);
  EXPECT_EQ(copy.SubMenuImages(), &images);
  EXPECT_TRUE(copy.AutoCheck());
  EXPECT_EQ(copy.Count(), 0);
}

// Items 0, 1 and 3 share group 1 and item 2 is in group 2. Checking r1 unchecks r0, checking r2
// touches nothing in group 1, and checking r3 unchecks r1, leaving only the last checked item of
// each group.
TEST(MenuItem, CheckingARadioItemUnchecksItsGroup) {
  TMenuItem root;
  TMenuItem* items[4];
  const int groups[4] = {1, 1, 2, 1};
  for (int i = 0; i < 4; ++i) {
    items[i] = AddItem(root, "r" + std::to_string(i));
    items[i]->SetRadioItem(true);
    items[i]->SetGroupIndex(uint8_t(groups[i]));
    items[i]->SetChecked(true);
  }
  EXPECT_FALSE(items[0]->Checked());
  EXPECT_FALSE(items[1]->Checked());
  EXPECT_TRUE(items[2]->Checked()) << "another group";
  EXPECT_TRUE(items[3]->Checked());
}

// With AutoCheck, Click toggles Checked before calling OnClick with the item as sender. Once
// disabled, Click neither calls the handler nor toggles.
TEST(MenuItem, ClickTogglesAutoCheckAndSkipsDisabledItems) {
  TMenuItem item;
  int clicks = 0;
  item.OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, &item);
    ++clicks;
  };
  item.SetAutoCheck(true);
  item.Click();
  EXPECT_TRUE(item.Checked());
  EXPECT_EQ(clicks, 1);
  item.SetEnabled(false);
  item.Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(item.Checked());
}

TEST(MenuItem, ShowsAsAQMenuWhoseActionsReachLiveItemsOnly) {
  TMenuItem root;
  root.SetCaption("&File");
  TMenuItem* open = AddItem(root, "&Open");
  open->SetName("mnuOpen");
  open->SetShortCut(ShortCut('O', false, true, false));
  open->SetChecked(true);
  AddItem(root, "-");
  TMenuItem* recent = AddItem(root, "Recent");
  AddItem(*recent, "one.cad");
  TMenuItem* hidden = AddItem(root, "Hidden");
  hidden->SetVisible(false);
  TMenuItem* off = AddItem(root, "Off");
  off->SetEnabled(false);
  int clicks = 0;
  open->OnClick = [&](TObject*) { ++clicks; };

  // The unique_ptr owns the QMenu. It is declared after root, so it is destroyed before the items.
  std::unique_ptr<QMenu> menu(root.CreateQMenu());
  EXPECT_EQ(menu->title(), "&File");
  const QList<QAction*> actions = menu->actions();
  // Five children give four actions: the invisible item is left out, while the disabled one is
  // kept but disabled.
  ASSERT_EQ(actions.size(), 4);
  EXPECT_EQ(actions[0]->text(), "&Open");
  EXPECT_EQ(actions[0]->objectName(), "mnuOpen");
  // ShortCut('O', false, true, false) becomes Ctrl+O.
  EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  EXPECT_TRUE(actions[0]->isChecked());
  EXPECT_TRUE(actions[1]->isSeparator());
  ASSERT_NE(actions[2]->menu(), nullptr);
  EXPECT_EQ(actions[2]->menu()->actions().size(), 1);
  EXPECT_EQ(actions[3]->text(), "Off");
  EXPECT_FALSE(actions[3]->isEnabled());

  actions[0]->trigger();
  EXPECT_EQ(clicks, 1);
  // Clear frees the items while the QMenu and its actions live on.
  root.Clear();
  actions[0]->trigger();  // the item is gone; nothing may reach it
  EXPECT_EQ(clicks, 1);
}

// Every listed setting and event must be found by name in the class info.
TEST(MenuItem, PublishesItsSettingsInTheRegistry) {
  const TClassInfo& info = TMenuItem::StaticClassInfo();
  for (const char* name : {"Action", "AutoCheck", "AutoHotkeys", "AutoLineReduction", "Bitmap", "Break", "Caption",
                           "Checked", "Default", "Enabled", "GroupIndex", "HelpContext", "Hint", "ImageIndex",
                           "Name", "RadioItem", "ShortCut", "SubMenuImages", "Tag", "Visible", "OnClick",
                           "OnDrawItem", "OnMeasureItem", "OnAdvancedDrawItem"})
    EXPECT_NE(info.GetPropInfo(name), nullptr) << name;
  TMenuItem item;
  // An instance reports the same static class info object.
  EXPECT_EQ(&item.ClassInfo(), &info);
  // CreateInstance makes a real TMenuItem from the class info alone.
  auto made = info.CreateInstance();
  EXPECT_NE(dynamic_cast<TMenuItem*>(made.get()), nullptr);
}

}  // namespace
