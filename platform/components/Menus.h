// Menu items: a tree of named items with the settings a menu shows (caption,
// check marks, shortcuts, visibility, owner drawing) and a click event. A host
// shows an item's sub-items as a real QMenu through CreateQMenu.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "io/Classes.h"
#include "components/Components.h"
#include "types/TypInfo.h"
#include "types/Types.h"

class QMenu;
class QWidget;
class TBitmap;
class TCanvas;

enum TMenuBreak : uint8_t { mbNone, mbBreak, mbBarBreak };
DECLARE_ENUM_TYPEINFO(TMenuBreak, "mbNone", "mbBreak", "mbBarBreak")
enum TMenuItemAutoFlag : uint8_t { maAutomatic, maManual, maParent };
DECLARE_ENUM_TYPEINFO(TMenuItemAutoFlag, "maAutomatic", "maManual", "maParent")

// Owner-draw state bits handed to OnAdvancedDrawItem.
using TOwnerDrawState = uint16_t;
constexpr TOwnerDrawState odSelected = 1 << 0;
constexpr TOwnerDrawState odGrayed = 1 << 1;
constexpr TOwnerDrawState odDisabled = 1 << 2;
constexpr TOwnerDrawState odChecked = 1 << 3;
constexpr TOwnerDrawState odFocused = 1 << 4;
constexpr TOwnerDrawState odDefault = 1 << 5;

using TMenuDrawItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected)>;
using TMenuMeasureItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)>;
using TAdvancedMenuDrawItemEvent =
    std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State)>;

// The caption that makes an item a separator line.
inline constexpr const char* cLineCaption = "-";

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner = nullptr);
  // Leaves the parent's list and frees every sub-item.
  ~TMenuItem() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // ---- the tree ----
  int Count() const { return int(FItems.size()); }
  // Throws EListError out of range.
  TMenuItem* Items(int index) const;
  TMenuItem* Parent() const { return FParent; }
  // Appends item (taking it out of its previous parent); the parent frees it.
  void Add(TMenuItem* item);
  // index 0..Count; throws EListError otherwise, and EInvalidOperation when item
  // is this item or one of its ancestors.
  void Insert(int index, TMenuItem* item);
  // Takes the sub-item out of the list without freeing it.
  void Delete(int index);
  void Remove(TMenuItem* item);
  // Frees every sub-item.
  void Clear();
  int IndexOf(const TMenuItem* item) const;
  int MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }
  void SetMenuIndex(int value);
  bool IsLine() const { return FCaption == cLineCaption; }

  // Takes every setting of source except the tree and the owner: break, caption,
  // checked, default, enabled, group index, help context, hint, name, radio item,
  // shortcut, tag, visible, click handler, action, bitmap, image index, draw
  // handlers, automatic hot keys and line reduction, sub-menu images, auto check.
  void AssignSettings(const TMenuItem& source);
  void Assign(const TPersistent& source) override;

  // Expires when the item is freed; menus and editors hold items through it.
  std::weak_ptr<TMenuItem*> Guard() const { return FAlive; }

  // Runs the click handler (an AutoCheck item toggles first).
  virtual void Click();

  // The sub-items as a menu: one action per visible item, separators for "-"
  // captions, nested menus for items with sub-items. The menu is a snapshot of
  // the items; its actions stop reaching an item once the item is freed.
  QMenu* CreateQMenu(QWidget* parent = nullptr) const;

  // ---- published properties ----
  TMenuBreak Break() const { return FBreak; }
  void SetBreak(TMenuBreak value) { FBreak = value; }
  std::string Caption() const { return FCaption; }
  void SetCaption(const std::string& value) { FCaption = value; }
  bool Checked() const { return FChecked; }
  // A checked radio item unchecks the other radio items of its group.
  void SetChecked(bool value);
  bool Default() const { return FDefault; }
  void SetDefault(bool value) { FDefault = value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  uint8_t GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(uint8_t value) { FGroupIndex = value; }
  int32_t HelpContext() const { return FHelpContext; }
  void SetHelpContext(int32_t value) { FHelpContext = value; }
  std::string Hint() const { return FHint; }
  void SetHint(const std::string& value) { FHint = value; }
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool value) { FRadioItem = value; }
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut value) { FShortCut = value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool value) { FVisible = value; }
  // Not owned: an action component the item follows.
  TComponent* Action() const { return FAction; }
  void SetAction(TComponent* value) { FAction = value; }
  // Created on first use; the item owns it.
  TBitmap* Bitmap() const;
  void SetBitmap(TBitmap* value);
  bool HasBitmap() const { return FBitmap != nullptr; }
  int32_t ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int32_t value) { FImageIndex = value; }
  TMenuItemAutoFlag AutoHotkeys() const { return FAutoHotkeys; }
  void SetAutoHotkeys(TMenuItemAutoFlag value) { FAutoHotkeys = value; }
  TMenuItemAutoFlag AutoLineReduction() const { return FAutoLineReduction; }
  void SetAutoLineReduction(TMenuItemAutoFlag value) { FAutoLineReduction = value; }
  // Not owned: the image list component of the sub-menu.
  TComponent* SubMenuImages() const { return FSubMenuImages; }
  void SetSubMenuImages(TComponent* value) { FSubMenuImages = value; }
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool value) { FAutoCheck = value; }

  TNotifyEvent OnClick;
  TMenuDrawItemEvent OnDrawItem;
  TMenuMeasureItemEvent OnMeasureItem;
  TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;

 private:
  void Detach();

  TMenuItem* FParent = nullptr;
  std::vector<TMenuItem*> FItems;
  TMenuBreak FBreak = mbNone;
  std::string FCaption;
  bool FChecked = false;
  bool FDefault = false;
  bool FEnabled = true;
  uint8_t FGroupIndex = 0;
  int32_t FHelpContext = 0;
  std::string FHint;
  bool FRadioItem = false;
  TShortCut FShortCut = scNone;
  bool FVisible = true;
  TComponent* FAction = nullptr;
  mutable std::unique_ptr<TBitmap> FBitmap;
  int32_t FImageIndex = -1;
  TMenuItemAutoFlag FAutoHotkeys = maParent;
  TMenuItemAutoFlag FAutoLineReduction = maParent;
  TComponent* FSubMenuImages = nullptr;
  bool FAutoCheck = false;
  // Lets menus built from this item notice that it is gone.
  std::shared_ptr<TMenuItem*> FAlive;
};
