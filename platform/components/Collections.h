// Collections: an ordered list of items of one item class, owned by the list.
// Items know their list and their position; moving an item renumbers the rest.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "io/Classes.h"
#include "types/Object.h"

class TCollection;

class TCollectionItem : public TPersistent {
 public:
  // With a collection, the item is appended to it and the collection frees it.
  explicit TCollectionItem(TCollection* Collection = nullptr);
  // Leaves its collection.
  ~TCollectionItem() override;
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  TCollection* Collection() const { return FCollection; }
  // Moves the item to another collection (appended), or out of any (null: the
  // caller then owns it).
  void SetCollection(TCollection* value);
  // Position in the collection, -1 without one.
  int Index() const;
  // Moves the item within its collection; values are clamped to the list.
  void SetIndex(int value);
  // A number unique within the collection, given when the item joins it.
  int ID() const { return FID; }
  // The text editors list the item by; the class name unless a class says more.
  virtual std::string DisplayName() const;

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int FID = 0;
};

class TCollection : public TPersistent {
 public:
  // ItemClass must describe a class derived from TCollectionItem that it can create.
  explicit TCollection(const TClassInfo& ItemClass);
  // Frees every item.
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  const TClassInfo& ItemClass() const { return *FItemClass; }
  int Count() const { return int(FItems.size()); }
  // Throws EListError out of range.
  TCollectionItem* Items(int index) const;
  // A new item of the item class at the end (Add) or at index (Insert).
  TCollectionItem* Add();
  TCollectionItem* Insert(int index);
  // Frees the item at index.
  void Delete(int index);
  // Frees every item.
  void Clear();
  TCollectionItem* FindItemID(int id) const;
  int IndexOf(const TCollectionItem* item) const;
  // Moves the item at curIndex to newIndex (both within the list).
  void Move(int curIndex, int newIndex);

  // Called after items were added, removed or moved.
  TNotifyEvent OnChange;

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);
  void Changed();

  const TClassInfo* FItemClass;
  std::vector<TCollectionItem*> FItems;
  int FNextID = 0;
};
