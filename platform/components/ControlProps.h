// The settings that the class library's windowed controls publish beyond what
// TControl holds: anchors, size constraints, tab order and tab stop, the pop-up
// menu, focus and key events, colour and font for controls that are plain Qt
// widgets, and the settings that mean nothing on this platform (3-D look, input
// method, drag cursor and mode, border style, integral height), which are kept as
// they are set so that forms holding them still read.
//
// A control holds one TControlProps and publishes the names it has, in its own
// order, through PublishControlProperties:
//   static const TClassInfo info = PublishControlProperties(
//       TClassInfo::Derive<TMyBox>("TMyBox", TCustomMyBox::StaticClassInfo()),
//       {"Anchors", "Color", "Enabled", "OnEnter"}, {.Color = clWindow});
// The control answers ControlProps() and, when it is no TControl, Font().
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>

#include "components/Controls.h"
#include "components/Cursors.h"
#include "components/Menus.h"
#include "graphics/Graphics.h"
#include "types/TypInfo.h"

class QMenu;
class QKeyEvent;
class QMouseEvent;

enum TAnchorKind : uint8_t { akLeft, akTop, akRight, akBottom };
DECLARE_ENUM_TYPEINFO(TAnchorKind, "akLeft", "akTop", "akRight", "akBottom")
// A set of TAnchorKind, bit k for the element of ordinal k.
using TAnchors = uint8_t;
constexpr TAnchors AnchorBit(TAnchorKind k) { return TAnchors(1u << k); }
constexpr TAnchors DefaultAnchors = AnchorBit(akLeft) | AnchorBit(akTop);
const TTypeInfo& TypeInfoAnchors();

enum TBorderStyle : uint8_t { bsNone, bsSingle };
DECLARE_ENUM_TYPEINFO(TBorderStyle, "bsNone", "bsSingle")
// How a control starts being dragged (manually by code, or by any press); named
// apart from the drawing control's TDragMode, which is about axes.
enum TControlDragMode : uint8_t { dmManual, dmAutomatic };
DECLARE_ENUM_TYPEINFO(TControlDragMode, "dmManual", "dmAutomatic")
enum TImeMode : uint8_t {
  imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese, imSHanguel,
  imHanguel
};
DECLARE_ENUM_TYPEINFO(TImeMode, "imDisable", "imClose", "imOpen", "imDontCare", "imSAlpha", "imAlpha", "imHira",
                      "imSKata", "imKata", "imChinese", "imSHanguel", "imHanguel")
const TTypeInfo& TypeInfoImeName();   // "TImeName", a string
const TTypeInfo& TypeInfoTabOrder();  // "TTabOrder", -1..32767

// Records the pointer's place that a mouse event reports, as every control does for
// the events it receives; for a filter that acts on an event before its control.
void NoteMouseEventPos(const QMouseEvent& e);

// A plain widget (a Qt control that is no TControl) that takes part in the class
// library's drags, which Controls.cpp runs: the drag finds it under the mouse as a target, and it can be
// the source. It names itself in the events by DragSender.
class TDragClient {
 public:
  TDragClient();
  virtual ~TDragClient();
  TDragClient(const TDragClient&) = delete;
  TDragClient& operator=(const TDragClient&) = delete;

  virtual QWidget* DragWidget() const = 0;
  virtual TObject* DragSender() const = 0;
  virtual void ClientDragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) = 0;
  virtual void ClientDragDrop(TObject* Source, int X, int Y) = 0;
  virtual void ClientStartDrag() = 0;
  virtual void ClientEndDrag(TObject* Target, int X, int Y) = 0;

  // Starts a drag with this client as the source, as TControl::BeginDrag does.
  void BeginClientDrag(bool Immediate, int Threshold = -1);
  bool ClientDragging() const;
  // The client's widget's mouse move or release while its drag runs; true when
  // the drag took the event.
  bool ClientDragMouse(const QMouseEvent* e);
};

// Runs f and hands an exception it raises to the application's handler, so
// that none unwinds through Qt from a signal or an event handler.
void RunGuarded(const std::function<void()>& f);

// Key events with the desktop's virtual key codes; a handler that sets Key to 0
// keeps the key from the control.
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
const TTypeInfo& TypeInfoKeyEvent();
const TTypeInfo& TypeInfoKeyPressEvent();
// Owner-drawn list items; Control is the list's control.
using TDrawItemEvent = std::function<void(TObject* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TObject* Control, int Index, int& Height)>;
const TTypeInfo& TypeInfoDrawItemEvent();
const TTypeInfo& TypeInfoMeasureItemEvent();
// The virtual key code of a Qt key (letters and digits as their upper-case
// characters), 0 for a key without one.
uint16_t VirtualKeyOf(int QtKey);
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers);

// The smallest and largest size a control may take; 0 leaves a side free.
class TSizeConstraints : public TPersistent {
 public:
  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();
  void Assign(const TPersistent& source) override;

  int MaxHeight() const { return FMaxHeight; }
  void SetMaxHeight(int Value) { Set(FMaxHeight, Value); }
  int MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(int Value) { Set(FMaxWidth, Value); }
  int MinHeight() const { return FMinHeight; }
  void SetMinHeight(int Value) { Set(FMinHeight, Value); }
  int MinWidth() const { return FMinWidth; }
  void SetMinWidth(int Value) { Set(FMinWidth, Value); }

  std::function<void(TObject* Sender)> OnChange;

 private:
  void Set(int& field, int value);
  int FMaxHeight = 0;
  int FMaxWidth = 0;
  int FMinHeight = 0;
  int FMinWidth = 0;
};

// A menu that a control shows on a right click.
class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent* AOwner = nullptr);
  ~TPopupMenu() override;
  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  TMenuItem* Items() const { return FItems.get(); }
  // Shows the items at a screen point and returns at once; the menu closes
  // itself. OnPopup runs first.
  void Popup(int X, int Y);
  // The menu shown last, while it is open; for tests.
  QMenu* Shown() const;

  TNotifyEvent OnPopup;

 private:
  std::unique_ptr<TMenuItem> FItems;
  QPointer<QMenu> FShown;
};

// The usual settings of one control, serving the control's widget.
class TControlProps : public TComponent, public TDragClient {
 public:
  // Sender is the control as its events name it.
  TControlProps(QWidget* Control, TObject* Sender);
  ~TControlProps() override;

  QWidget* Control() const { return FControl; }

  // With the parent's size each anchored side keeps its distance to the parent's
  // side; a control anchored on neither side of an axis keeps its centre's share.
  // An aligned TControl follows its alignment instead.
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors Value) { FAnchors = Value; }
  TSizeConstraints& Constraints() { return FConstraints; }
  // The place among the parent's child controls that take focus, in the order
  // Tab walks them; -1 without a parent. Setting it moves the others along.
  int TabOrder() const;
  void SetTabOrder(int Value);
  bool TabStop() const;
  void SetTabStop(bool Value);
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);

  // For controls that are plain widgets: the colour and font are the widget's
  // palette and font; the parent's are taken while ParentColor / ParentFont hold,
  // which setting a colour or a font of the control's own ends. A TControl keeps
  // its own colour, and its own font when it names it with SetControlFont: while
  // ParentColor / ParentFont hold, the parent's are copied into them, again
  // whenever the parent's change.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; SetParentColor(false); }
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value) { FParentColor = Value; ApplyColor(); }
  TFont& Font() { return FFont; }
  // The font a TControl draws with; a change of it by anyone but ParentFont ends
  // ParentFont.
  void SetControlFont(TFont* Font);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value) { FParentFont = Value; ApplyFont(); }
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; ApplyToolTip(); }
  // The parent control's while ParentShowHint holds.
  bool ShowHint() const;
  void SetShowHint(bool Value) { FShowHint = Value; SetParentShowHint(false); }
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value) { FParentShowHint = Value; ApplyToolTip(); }

  // Kept as set; nothing on this platform reads them.
  bool Ctl3D = true;
  bool ParentCtl3D = true;
  bool IntegralHeight = false;
  TCursor DragCursor = crDrag;
  TImeMode ImeMode = imDontCare;
  std::string ImeName;
  // dmAutomatic: a left press starts a drag at once (OnStartDrag) instead of
  // reaching the control.
  TControlDragMode DragMode = dmManual;
  // Read by the controls that draw a frame of their own.
  TBorderStyle BorderStyle = bsSingle;

  // Focus entering the control or any widget inside it, and leaving it.
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  // Drag events of controls that are no TControl (which has its own).
  TDragDropEvent OnDragDrop;
  TDragOverEvent OnDragOver;
  TStartDragEvent OnStartDrag;
  TEndDragEvent OnEndDrag;

  void Notification(TComponent* AComponent, TOperation Operation) override;

  // A plain widget's part in drags: its drag events above (a TControl has its own).
  QWidget* DragWidget() const override;
  TObject* DragSender() const override { return FSender; }
  void ClientDragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
  void ClientDragDrop(TObject* Source, int X, int Y) override;
  void ClientStartDrag() override;
  void ClientEndDrag(TObject* Target, int X, int Y) override;

 private:
  class TWatcher;
  friend class TWatcher;
  void ApplyConstraints();
  void ApplyColor();
  void ApplyFont();
  void ApplyToolTip();
  void ParentResized(QSize oldSize, QSize newSize);
  static void FocusChanged(QWidget* old, QWidget* now);
  static void ListenToFocus(TControlProps* props, bool listen);
  bool ContextMenu(QPoint globalPos);
  // A press that starts an automatic drag; true when it does.
  bool AutoDrag(const QMouseEvent* e);
  bool Contains(const QWidget* w) const;
  bool Plain() const;

  QWidget* FControl;
  TObject* FSender;
  std::unique_ptr<TWatcher> FWatcher;
  TAnchors FAnchors = DefaultAnchors;
  TSizeConstraints FConstraints;
  TPopupMenu* FPopupMenu = nullptr;
  TColor FColor = clWindow;
  bool FParentColor = false;
  TFont FFont;
  TFont* FControlFont = nullptr;
  bool FApplyingFont = false;
  bool FParentFont = true;
  std::string FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
};

// Declared defaults that differ between controls.
struct TControlPropDefaults {
  TColor Color = clWindow;
};

namespace controlprops_detail {

template <class T>
constexpr bool IsControl = std::is_base_of_v<TControl, T>;

// Accessors of a field that TControlProps keeps for the control.
template <class T, class V>
auto Get(V TControlProps::*field) {
  return [field](T& c) { return c.ControlProps().*field; };
}
template <class T, class V>
auto Put(V TControlProps::*field) {
  return [field](T& c, V v) { c.ControlProps().*field = std::move(v); };
}
// Accessors of a setting that TControlProps serves through its own getter and setter.
template <class T, class V>
auto Get(V (TControlProps::*getter)() const) {
  return [getter](T& c) { return (c.ControlProps().*getter)(); };
}
template <class T, class V>
auto Put(void (TControlProps::*setter)(V)) {
  return [setter](T& c, V v) { (c.ControlProps().*setter)(v); };
}

// An event that a TControl has of its own and TControlProps keeps for other controls.
template <class T, class F>
TClassBuilder<T>&& DragEvent(TClassBuilder<T>&& b, const std::string& n, F TControl::*own, F TControlProps::*kept,
                             const TTypeInfo& type) {
  if constexpr (IsControl<T>) return std::move(b).Event(n, own, type);
  else return std::move(b).Event(n, Get<T>(kept), Put<T>(kept), type);
}

template <class T>
TClassBuilder<T>&& Publish(TClassBuilder<T>&& b, const std::string& n, const TControlPropDefaults& d) {
  using P = TControlProps;
  if constexpr (IsControl<T>) {
    // What TControl holds itself.
    if (n == "Align") return std::move(b).Property(n, &TControl::Align, &TControl::SetAlign, alNone);
    // A colour of the control's own ends ParentColor.
    if (n == "Color")
      return std::move(b).Property(
          n, [](T& c) { return c.Color(); },
          [](T& c, TColor v) {
            c.SetColor(v);
            c.ControlProps().SetParentColor(false);
          },
          TypeInfoColor(), d.Color);
    if (n == "Enabled") return std::move(b).Property(n, &TControl::Enabled, &TControl::SetEnabled, true);
    if (n == "Hint") return std::move(b).Property(n, &TControl::Hint, &TControl::SetHint);
    if (n == "ParentShowHint")
      return std::move(b).Property(n, &TControl::ParentShowHint, &TControl::SetParentShowHint, true);
    // Written only where the control does not take the parent's.
    if (n == "ShowHint")
      return std::move(b)
          .Property(n, &TControl::ShowHint, &TControl::SetShowHint)
          .Stored([](T& c) { return !c.ParentShowHint(); });
    if (n == "Visible") return std::move(b).Property(n, &TControl::Visible, &TControl::SetVisible, true);
  } else {
    if (n == "Color") return std::move(b).Property(n, Get<T>(&P::Color), Put<T>(&P::SetColor), TypeInfoColor(), d.Color);
    if (n == "Enabled")
      return std::move(b).Property(n, [](T& c) { return c.isEnabled(); }, [](T& c, bool v) { c.setEnabled(v); }, true);
    if (n == "Hint") return std::move(b).Property(n, Get<T>(&P::Hint), Put<T>(&P::SetHint));
    if (n == "ParentShowHint") return std::move(b).Property(n, Get<T>(&P::ParentShowHint), Put<T>(&P::SetParentShowHint), true);
    if (n == "ShowHint")
      return std::move(b)
          .Property(n, Get<T>(&P::ShowHint), Put<T>(&P::SetShowHint))
          .Stored([](T& c) { return !c.ControlProps().ParentShowHint(); });
    // Visible unless hidden on purpose: a child of a window not yet shown counts as visible.
    if (n == "Visible")
      return std::move(b).Property(
          n, [](T& c) { return !(c.isHidden() && c.testAttribute(Qt::WA_WState_ExplicitShowHide)); },
          [](T& c, bool v) { c.setVisible(v); }, true);
  }
  if (n == "Anchors") return std::move(b).Property(n, Get<T>(&P::Anchors), Put<T>(&P::SetAnchors), TypeInfoAnchors(), DefaultAnchors);
  if (n == "BorderStyle") {
    // A control that draws its frame lays itself out again when the style changes.
    if constexpr (requires(T& c) { c.SetBorderStyle(bsNone); })
      return std::move(b).Property(
          n, Get<T>(&P::BorderStyle), [](T& c, TBorderStyle v) { c.SetBorderStyle(v); }, bsSingle);
    else
      return std::move(b).Property(n, Get<T>(&P::BorderStyle), Put<T>(&P::BorderStyle), bsSingle);
  }
  if (n == "Constraints")
    return std::move(b).Property(n, [](T& c) -> TSizeConstraints& { return c.ControlProps().Constraints(); });
  if (n == "Ctl3D") return std::move(b).Property(n, Get<T>(&P::Ctl3D), Put<T>(&P::Ctl3D), true);
  if (n == "DragCursor") return std::move(b).Property(n, Get<T>(&P::DragCursor), Put<T>(&P::DragCursor), TypeInfoCursor(), crDrag);
  if (n == "DragMode") return std::move(b).Property(n, Get<T>(&P::DragMode), Put<T>(&P::DragMode), dmManual);
  if (n == "Font") return std::move(b).Property(n, [](T& c) -> TFont& { return c.Font(); });
  if (n == "ImeMode") return std::move(b).Property(n, Get<T>(&P::ImeMode), Put<T>(&P::ImeMode), imDontCare);
  if (n == "ImeName") return std::move(b).Property(n, Get<T>(&P::ImeName), Put<T>(&P::ImeName), TypeInfoImeName());
  if (n == "IntegralHeight") return std::move(b).Property(n, Get<T>(&P::IntegralHeight), Put<T>(&P::IntegralHeight), false);
  if (n == "ParentColor") return std::move(b).Property(n, Get<T>(&P::ParentColor), Put<T>(&P::SetParentColor), false);
  if (n == "ParentCtl3D") return std::move(b).Property(n, Get<T>(&P::ParentCtl3D), Put<T>(&P::ParentCtl3D), true);
  if (n == "ParentFont") return std::move(b).Property(n, Get<T>(&P::ParentFont), Put<T>(&P::SetParentFont), true);
  if (n == "PopupMenu") return std::move(b).Property(n, Get<T>(&P::PopupMenu), Put<T>(&P::SetPopupMenu));
  if (n == "TabOrder") return std::move(b).Property(n, Get<T>(&P::TabOrder), Put<T>(&P::SetTabOrder), TypeInfoTabOrder(), -1);
  if (n == "TabStop") return std::move(b).Property(n, Get<T>(&P::TabStop), Put<T>(&P::SetTabStop), true);
  if (n == "OnEnter") return std::move(b).Event(n, Get<T>(&P::OnEnter), Put<T>(&P::OnEnter));
  if (n == "OnExit") return std::move(b).Event(n, Get<T>(&P::OnExit), Put<T>(&P::OnExit));
  if (n == "OnDragDrop") return DragEvent(std::move(b), n, &TControl::OnDragDrop, &P::OnDragDrop, TypeInfoDragDropEvent());
  if (n == "OnDragOver") return DragEvent(std::move(b), n, &TControl::OnDragOver, &P::OnDragOver, TypeInfoDragOverEvent());
  if (n == "OnEndDrag") return DragEvent(std::move(b), n, &TControl::OnEndDrag, &P::OnEndDrag, TypeInfoEndDragEvent());
  if (n == "OnStartDrag") return DragEvent(std::move(b), n, &TControl::OnStartDrag, &P::OnStartDrag, TypeInfoStartDragEvent());
  throw EPropertyError("No usual control property " + n);
}

}  // namespace controlprops_detail

// Registers the named usual properties and events, in the order given.
template <class T>
TClassBuilder<T>&& PublishControlProperties(TClassBuilder<T>&& b, std::initializer_list<const char*> names,
                                            const TControlPropDefaults& defaults = {}) {
  for (const char* name : names) controlprops_detail::Publish(std::move(b), name, defaults);
  return std::move(b);
}
