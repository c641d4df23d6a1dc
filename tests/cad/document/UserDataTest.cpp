/*
 * Tests TUserData as an ordered list of key-value records: Add accepts a key only if no record has
 * exactly that key (case, spaces and the empty key all count) and keeps the first value, Assign
 * replaces every record with an independent copy of another list, and Clear empties the list so
 * keys can be added again.
 */
#include "document/UserData.h"

#include <gtest/gtest.h>

namespace {

// Builds the expected records in the given order, so a whole Items list can be compared at once.
TArrUserDataRecord Pairs(std::initializer_list<std::pair<const char*, const char*>> list) {
  TArrUserDataRecord out;
  for (auto& p : list) out.push_back({p.first, p.second});
  return out;
}

TEST(UserData, KeysAreUniqueExactAndCaseSensitive) {
  TUserData d;
  EXPECT_TRUE(d.Add("a", "1"));
  EXPECT_FALSE(d.Add("a", "2"));  // refused, first value stays
  EXPECT_TRUE(d.Add("A", "3"));   // a different key
  EXPECT_TRUE(d.Add("", "empty"));
  EXPECT_FALSE(d.Add("", "again"));
  EXPECT_TRUE(d.Add("a ", "4"));  // no trimming
  EXPECT_EQ(d.Items, Pairs({{"a", "1"}, {"A", "3"}, {"", "empty"}, {"a ", "4"}}));
  EXPECT_EQ(d.GetCount(), 4);
}

TEST(UserData, AssignCopiesInOrderAndReplaces) {
  TUserData src, dst;
  src.Add("z", "1");
  src.Add("b", "2");
  dst.Add("old", "x");
  dst.Assign(src);
  EXPECT_EQ(dst.Items, src.Items);
  // The copy is independent of its source.
  src.Items[0].Value = "changed";
  EXPECT_EQ(dst.Items[0].Value, "1");

  TUserData empty;
  dst.Assign(empty);
  EXPECT_EQ(dst.GetCount(), 0);

  src.Assign(src);  // self-assignment keeps the pairs
  EXPECT_EQ(src.GetCount(), 2);
}

TEST(UserData, ClearEmptiesAndAllowsReuseOfKeys) {
  TUserData d;
  d.Add("k", "v");
  d.Clear();
  EXPECT_EQ(d.GetCount(), 0);
  EXPECT_TRUE(d.Add("k", "w"));
}

}  // namespace
