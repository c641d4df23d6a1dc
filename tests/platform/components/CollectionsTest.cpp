/*
 * Tests TCollection with TNamedItem items: adding and inserting, item IDs, moving items with
 * SetIndex, moving items between collections, change events and the default display name. Texts
 * reads the display names in order and Fill adds one item per text. Each test builds its own
 * collection, so no state carries over between tests.
 */
#include <gtest/gtest.h>

#include "NamedItem.h"
#include "components/Collections.h"
#include "io/SysUtils.h"
#include "types/TypInfo.h"

namespace {

// The expected vectors hold the texts given to SetText, so these tests rely on DisplayName
// returning that text for TNamedItem.
std::vector<std::string> Texts(const TCollection& c) {
  std::vector<std::string> out;
  for (int i = 0; i < c.Count(); ++i) out.push_back(c.Items(i)->DisplayName());
  return out;
}

void Fill(TCollection& c, std::initializer_list<const char*> texts) {
  // Add returns the base item type; the cast holds because the collection was made with
  // TNamedItem's class info.
  for (const char* t : texts) static_cast<TNamedItem*>(c.Add())->SetText(t);
}

TEST(Collection, AddAndInsertMakeItemsOfTheItemClass) {
  TCollection c(TNamedItem::StaticClassInfo());
  Fill(c, {"a", "b"});
  auto* inserted = static_cast<TNamedItem*>(c.Insert(1));
  inserted->SetText("x");
  EXPECT_EQ(Texts(c), (std::vector<std::string>{"a", "x", "b"}));
  EXPECT_EQ(&inserted->ClassInfo(), &TNamedItem::StaticClassInfo());
  EXPECT_EQ(inserted->Collection(), &c);
  EXPECT_EQ(inserted->Index(), 1);
  // With 3 items, index 4 is past Count, so Insert throws and the count stays 3.
  EXPECT_THROW(c.Insert(4), EListError);
  EXPECT_EQ(c.Count(), 3);
}

TEST(Collection, IdsStayUniqueAndFindable) {
  TCollection c(TNamedItem::StaticClassInfo());
  Fill(c, {"a", "b", "c"});
  const int idB = c.Items(1)->ID();
  c.Delete(1);
  c.Add();
  // The deleted item's ID is not given to the new item.
  EXPECT_EQ(c.FindItemID(idB), nullptr);
  for (int i = 0; i < c.Count(); ++i) EXPECT_EQ(c.FindItemID(c.Items(i)->ID()), c.Items(i));
  EXPECT_NE(c.Items(0)->ID(), c.Items(2)->ID());
}

TEST(Collection, SetIndexMovesAndClamps) {
  struct Case {
    int From;
    int To;
    std::vector<std::string> Expected;
  };
  // For example, {1, 99} clamps 99 to the last index 3, so b moves to the end: a, c, d, b.
  const Case cases[] = {
      {0, 2, {"b", "c", "a", "d"}},  {3, 0, {"d", "a", "b", "c"}}, {1, 99, {"a", "c", "d", "b"}},
      {2, -5, {"c", "a", "b", "d"}}, {1, 1, {"a", "b", "c", "d"}},
  };
  for (const Case& k : cases) {
    TCollection c(TNamedItem::StaticClassInfo());
    Fill(c, {"a", "b", "c", "d"});
    c.Items(k.From)->SetIndex(k.To);
    EXPECT_EQ(Texts(c), k.Expected) << k.From << " -> " << k.To;
  }
}

TEST(Collection, ItemsLeaveOnDestructionAndMoveBetweenCollections) {
  TCollection a(TNamedItem::StaticClassInfo());
  TCollection b(TNamedItem::StaticClassInfo());
  Fill(a, {"1", "2", "3"});
  delete a.Items(1);
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"1", "3"}));
  TCollectionItem* moved = a.Items(0);
  // Moving the item removes it from a and appends it to b.
  moved->SetCollection(&b);
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"3"}));
  EXPECT_EQ(Texts(b), (std::vector<std::string>{"1"}));
  moved->SetCollection(nullptr);
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(moved->Index(), -1);
  delete moved;
}

TEST(Collection, ReportsChangesAndRefusesClassesThatAreNoItems) {
  TCollection c(TNamedItem::StaticClassInfo());
  int changes = 0;
  c.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &c);
    ++changes;
  };
  Fill(c, {"a", "b"});
  c.Move(0, 1);
  c.Delete(0);
  c.Clear();
  // There are five changes: two from Add, one each from Move, Delete and Clear.
  EXPECT_EQ(changes, 5);
  EXPECT_THROW(TCollection(TCollection::StaticClassInfo()), EInvalidOperation);
}

TEST(Collection, DefaultDisplayNameIsTheClassName) {
  TCollection c(TCollectionItem::StaticClassInfo());
  EXPECT_EQ(c.Add()->DisplayName(), "TCollectionItem");
}

}  // namespace
