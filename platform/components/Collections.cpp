/*
 * Keeps an ordered list of items owned by one collection, where each item joins and leaves through
 * SetCollection and its destructor, and the collection gives it an increasing ID on insertion. New
 * items come from the item class's CreateInstance, which the constructor requires to derive from
 * TCollectionItem. Each change to membership or order calls Changed, which fires OnChange. Delete
 * and Clear destroy the items themselves.
 */
#include "components/Collections.h"

#include <algorithm>
#include <memory>

#include "io/SysUtils.h"
#include "io/TextUtils.h"
#include "types/TypInfo.h"

namespace {

[[noreturn]] void IndexError(int index) { throw EListError("List index out of bounds (" + IntToStr(index) + ")"); }

}  // namespace

TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }

TCollectionItem::~TCollectionItem() {
  // Detaching here keeps FItems from holding a pointer to a destroyed item.
  if (FCollection) FCollection->RemoveItem(this);
}

const TClassInfo& TCollectionItem::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TCollectionItem>("TCollectionItem", TPersistent::StaticClassInfo());
  return info;
}

const TClassInfo& TCollectionItem::ClassInfo() const { return StaticClassInfo(); }

void TCollectionItem::SetCollection(TCollection* value) {
  if (value == FCollection) return;
  if (FCollection) FCollection->RemoveItem(this);
  // InsertItem sets FCollection, and RemoveItem clears it, so this method never assigns the field
  // itself.
  if (value) value->InsertItem(this);
}

int TCollectionItem::Index() const { return FCollection ? FCollection->IndexOf(this) : -1; }

void TCollectionItem::SetIndex(int value) {
  if (!FCollection) return;
  const int current = Index();
  // With 3 items, SetIndex(7) moves the item to index 2 and SetIndex(-1) moves it to 0.
  const int target = std::clamp(value, 0, FCollection->Count() - 1);
  if (target != current) FCollection->Move(current, target);
}

std::string TCollectionItem::DisplayName() const { return ClassName(); }

TCollection::TCollection(const TClassInfo& ItemClass) : FItemClass(&ItemClass) {
  if (!ItemClass.InheritsFrom(TCollectionItem::StaticClassInfo()))
    throw EInvalidOperation(ItemClass.Name() + " is not a collection item class");
}

TCollection::~TCollection() {
  // Clearing the handler first keeps Clear's Changed call from notifying while the collection is
  // being destroyed.
  OnChange = nullptr;
  Clear();
}

const TClassInfo& TCollection::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TCollection>("TCollection", TPersistent::StaticClassInfo());
  return info;
}

const TClassInfo& TCollection::ClassInfo() const { return StaticClassInfo(); }

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return FItems[size_t(index)];
}

TCollectionItem* TCollection::Add() { return Insert(Count()); }

// Index may equal Count() to append. With 2 items, Insert(0) first lands the new item at index 2,
// and then Move(2, 0) puts it in place.
TCollectionItem* TCollection::Insert(int index) {
  if (index < 0 || index > Count()) IndexError(index);
  std::unique_ptr<TObject> made = FItemClass->CreateInstance();
  auto* item = dynamic_cast<TCollectionItem*>(made.get());
  if (!item) throw EInvalidOperation("Cannot create an item of class " + FItemClass->Name());
  // Ownership is released only after the cast succeeds, so a failed cast frees the object.
  made.release();
  item->SetCollection(this);
  Move(Count() - 1, index);
  return item;
}

// The item's destructor calls RemoveItem, which takes it out of FItems.
void TCollection::Delete(int index) { delete Items(index); }

void TCollection::Clear() {
  if (FItems.empty()) return;
  while (!FItems.empty()) {
    TCollectionItem* item = FItems.back();
    FItems.pop_back();
    // Nulling the back-pointer stops the destructor from calling RemoveItem, so Changed fires once
    // after the loop rather than for each item.
    item->FCollection = nullptr;
    delete item;
  }
  Changed();
}

TCollectionItem* TCollection::FindItemID(int id) const {
  for (TCollectionItem* item : FItems)
    if (item->FID == id) return item;
  return nullptr;
}

int TCollection::IndexOf(const TCollectionItem* item) const {
  const auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TCollection::Move(int curIndex, int newIndex) {
  if (curIndex < 0 || curIndex >= Count()) IndexError(curIndex);
  if (newIndex < 0 || newIndex >= Count()) IndexError(newIndex);
  // Moving an item to its own index returns without calling Changed.
  if (curIndex == newIndex) return;
  TCollectionItem* item = FItems[size_t(curIndex)];
  FItems.erase(FItems.begin() + curIndex);
  FItems.insert(FItems.begin() + newIndex, item);
  Changed();
}

void TCollection::InsertItem(TCollectionItem* item) {
  FItems.push_back(item);
  item->FCollection = this;
  item->FID = FNextID++;
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
  FItems.erase(std::remove(FItems.begin(), FItems.end(), item), FItems.end());
  item->FCollection = nullptr;
  Changed();
}

void TCollection::Changed() {
  if (OnChange) OnChange(this);
}
