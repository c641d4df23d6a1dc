/*
 * A tree of menu items. Each item holds a vector of child pointers and a pointer to its parent,
 * and Insert and Detach always update both sides together. Destroying an item detaches it from its
 * parent and deletes all its children. CreateQMenu turns the tree into a QMenu built once, at the
 * time of the call. The QActions reach items back only through a shared cell that the item's
 * destructor clears, so triggering an action whose item is gone does nothing.
 */
#include "components/Menus.h"

#include <QAction>
#include <QFont>
#include <QKeySequence>
#include <QMenu>
#include <algorithm>

#include "graphics/Bitmap.h"
#include "io/SysUtils.h"
#include "io/TextUtils.h"

// FAlive holds a pointer to this item; the weak_ptrs given out through Guard see nullptr once the
// destructor has run.
TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FAlive(std::make_shared<TMenuItem*>(this)) {}

// The cell is cleared first, so a click that arrives while the item is being torn down is ignored.
TMenuItem::~TMenuItem() {
  *FAlive = nullptr;
  Detach();
  // Each deleted child detaches itself, so FItems shrinks by one per iteration until it is empty.
  Clear();
}

const TClassInfo& TMenuItem::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TMenuItem>("TMenuItem", TComponent::StaticClassInfo())
          .Property("Action", &TMenuItem::Action, &TMenuItem::SetAction)
          .Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck, false)
          .Property("AutoHotkeys", &TMenuItem::AutoHotkeys, &TMenuItem::SetAutoHotkeys, maParent)
          .Property("AutoLineReduction", &TMenuItem::AutoLineReduction, &TMenuItem::SetAutoLineReduction, maParent)
          .Property("Bitmap", &TMenuItem::Bitmap, &TMenuItem::SetBitmap)
          .Property("Break", &TMenuItem::Break, &TMenuItem::SetBreak, mbNone)
          .Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption)
          .Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked, false)
          .Property("Default", &TMenuItem::Default, &TMenuItem::SetDefault, false)
          .Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, true)
          .Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex, TypeInfoByte(), 0)
          .Property("HelpContext", &TMenuItem::HelpContext, &TMenuItem::SetHelpContext, 0)
          .Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint)
          .Property("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex, -1)
          .Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem, false)
          .Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut, TypeInfoShortCut(), 0)
          .Property("SubMenuImages", &TMenuItem::SubMenuImages, &TMenuItem::SetSubMenuImages)
          .Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, true)
          .Event("OnAdvancedDrawItem", &TMenuItem::OnAdvancedDrawItem,
                 TTypeInfo::Method("TAdvancedMenuDrawItemEvent",
                                   "(Sender: TObject; ACanvas: TCanvas; ARect: TRect; State: TOwnerDrawState)"))
          .Event("OnClick", &TMenuItem::OnClick)
          .Event("OnDrawItem", &TMenuItem::OnDrawItem,
                 TTypeInfo::Method("TMenuDrawItemEvent",
                                   "(Sender: TObject; ACanvas: TCanvas; ARect: TRect; Selected: Boolean)"))
          .Event("OnMeasureItem", &TMenuItem::OnMeasureItem,
                 TTypeInfo::Method("TMenuMeasureItemEvent",
                                   "(Sender: TObject; ACanvas: TCanvas; var Width, Height: Integer)"));
  return info;
}

const TClassInfo& TMenuItem::ClassInfo() const { return StaticClassInfo(); }

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return FItems[size_t(index)];
}

// An item that is already a child is not counted, so re-adding it moves it to the end. For
// example, with three children, re-adding the first inserts it at index 2 among the other two.
void TMenuItem::Add(TMenuItem* item) { Insert(Count() - (item && item->FParent == this ? 1 : 0), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  // Walks up from this through its ancestors: inserting an item into itself or into any of its
  // descendants would form a cycle.
  for (const TMenuItem* p = this; p; p = p->FParent)
    if (p == item) throw EInvalidOperation("A menu item cannot be inserted into itself");
  // A move counts the index among the other items; nothing changes on a bad index.
  const int others = Count() - (item->FParent == this ? 1 : 0);
  // The index is checked before Detach, so a failing call leaves the item where it was.
  if (index < 0 || index > others) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  item->Detach();
  // Safe after Detach: whether or not the item moved within this same list, index is at most the
  // count of the other items.
  FItems.insert(FItems.begin() + index, item);
  item->FParent = this;
}

// Delete only detaches the item from the list; it does not free it.
void TMenuItem::Delete(int index) { Items(index)->Detach(); }

void TMenuItem::Remove(TMenuItem* item) {
  if (item && item->FParent == this) item->Detach();
}

void TMenuItem::Clear() {
  while (!FItems.empty()) delete FItems.back();  // each one leaves the list itself
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  const auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

// last includes this item, so it equals the number of other items, and any value past the end
// moves the item to the end. For example, with four items a value of 10 clamps to 3.
void TMenuItem::SetMenuIndex(int value) {
  if (!FParent) return;
  TMenuItem* parent = FParent;
  const int last = parent->Count() - 1;
  parent->Insert(std::clamp(value, 0, std::max(last, 0)), this);
}

void TMenuItem::Detach() {
  if (!FParent) return;
  auto& list = FParent->FItems;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  FParent = nullptr;
}

// Checking a radio item unchecks the other radio items with the same GroupIndex. It writes their
// fields directly, so their own SetChecked logic does not run. Unchecking an item touches no other
// item.
void TMenuItem::SetChecked(bool value) {
  FChecked = value;
  if (!value || !FRadioItem || !FParent) return;
  for (TMenuItem* sibling : FParent->FItems)
    if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex) sibling->FChecked = false;
}

// Created on first read, so the getter never returns null.
TBitmap* TMenuItem::Bitmap() const {
  if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
  return FBitmap.get();
}

// A non-null value is copied into this item's own bitmap; null discards it.
void TMenuItem::SetBitmap(TBitmap* value) {
  if (value) Bitmap()->Assign(*value);
  else FBitmap.reset();
}

// Copies properties and event handlers only; parent, children and owner stay as they are.
// Assigning an item to itself does nothing.
void TMenuItem::AssignSettings(const TMenuItem& source) {
  if (&source == this) return;
  FBreak = source.FBreak;
  FCaption = source.FCaption;
  FChecked = source.FChecked;
  FDefault = source.FDefault;
  FEnabled = source.FEnabled;
  FGroupIndex = source.FGroupIndex;
  FHelpContext = source.FHelpContext;
  FHint = source.FHint;
  SetName(source.Name());
  FRadioItem = source.FRadioItem;
  FShortCut = source.FShortCut;
  SetTag(source.Tag());
  FVisible = source.FVisible;
  OnClick = source.OnClick;
  FAction = source.FAction;
  // A source without a bitmap clears this item's bitmap.
  SetBitmap(source.FBitmap.get());
  FImageIndex = source.FImageIndex;
  OnDrawItem = source.OnDrawItem;
  OnMeasureItem = source.OnMeasureItem;
  OnAdvancedDrawItem = source.OnAdvancedDrawItem;
  FAutoHotkeys = source.FAutoHotkeys;
  FAutoLineReduction = source.FAutoLineReduction;
  FSubMenuImages = source.FSubMenuImages;
  FAutoCheck = source.FAutoCheck;
}

void TMenuItem::Assign(const TPersistent& source) {
  if (const auto* item = dynamic_cast<const TMenuItem*>(&source)) AssignSettings(*item);
  else TPersistent::Assign(source);
}

// AutoCheck flips the state before OnClick runs, so the handler already sees the new Checked
// value.
void TMenuItem::Click() {
  if (!FEnabled) return;
  if (FAutoCheck) SetChecked(!FChecked);
  if (OnClick) OnClick(this);
}

namespace {

// Recurses through the visible items. Line items become separators, and items with children become
// submenus whose actions have no click connection. Only leaf items connect triggered to Click.
void FillQMenu(QMenu& menu, const TMenuItem& parent) {
  for (int i = 0; i < parent.Count(); ++i) {
    const TMenuItem* item = parent.Items(i);
    if (!item->Visible()) continue;
    if (item->IsLine()) {
      menu.addSeparator();
      continue;
    }
    QAction* action = nullptr;
    if (item->Count() > 0) {
      QMenu* sub = menu.addMenu(ToQString(item->Caption()));
      FillQMenu(*sub, *item);
      action = sub->menuAction();
    } else {
      action = menu.addAction(ToQString(item->Caption()));
      std::weak_ptr<TMenuItem*> alive = item->Guard();
      // The action itself is the context object, so the connection is dropped when the action is
      // destroyed. The lock and the null check together cover both an expired cell and an item
      // that has been destroyed.
      QObject::connect(action, &QAction::triggered, action, [alive] {
        if (auto p = alive.lock(); p && *p) (*p)->Click();
      });
    }
    action->setObjectName(ToQString(item->Name()));
    action->setEnabled(item->Enabled());
    // An item is made checkable when it is checked, is a radio item or auto-checks.
    action->setCheckable(item->Checked() || item->RadioItem() || item->AutoCheck());
    action->setChecked(item->Checked());
    action->setToolTip(ToQString(item->Hint()));
    if (item->ShortCut() != scNone)
      action->setShortcut(QKeySequence::fromString(ToQString(ShortCutToText(item->ShortCut())), QKeySequence::PortableText));
    if (item->Default()) {
      QFont bold = action->font();
      bold.setBold(true);
      action->setFont(bold);
    }
  }
}

}  // namespace

// The menu is a copy made at the time of the call: later changes to the items do not show in it.
// Qt's parent deletes the menu; without a parent, the caller owns it.
QMenu* TMenuItem::CreateQMenu(QWidget* parent) const {
  auto* menu = new QMenu(ToQString(FCaption), parent);
  menu->setObjectName(ToQString(Name()));
  FillQMenu(*menu, *this);
  return menu;
}
