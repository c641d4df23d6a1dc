// The usual control settings over Qt: anchors follow the parent's resize events,
// constraints become the widget's minimum and maximum size, tab order and tab stop
// are the focus chain and focus policy, and focus events come from the
// application's focus changes.
#include "components/ControlProps.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <vector>

#include "components/Services.h"
#include "io/TextUtils.h"

// ---------------------------------------------------------------------------
// Types

const TTypeInfo& TypeInfoAnchors() {
  // Each type record is made on the first call; later calls return the same reference.
  static const TTypeInfo& info = TTypeInfo::Set("TAnchors", TypeInfoOf<TAnchorKind>());
  return info;
}
const TTypeInfo& TypeInfoImeName() {
  static const TTypeInfo& info = TTypeInfo::String("TImeName");
  return info;
}
const TTypeInfo& TypeInfoTabOrder() {
  // Tab orders run from -1 to 32767; -1 is what TabOrder reports for a control outside its
  // parent's tab list.
  static const TTypeInfo& info = TTypeInfo::Ordinal(tkInteger, "TTabOrder", otSWord, -1, 32767);
  return info;
}
const TTypeInfo& TypeInfoKeyEvent() {
  static const TTypeInfo& info = TTypeInfo::Method("TKeyEvent", "(Sender: TObject; var Key: Word; Shift: TShiftState)");
  return info;
}
const TTypeInfo& TypeInfoKeyPressEvent() {
  static const TTypeInfo& info = TTypeInfo::Method("TKeyPressEvent", "(Sender: TObject; var Key: Char)");
  return info;
}

const TTypeInfo& TypeInfoDrawItemEvent() {
  static const TTypeInfo& info = TTypeInfo::Method(
      "TDrawItemEvent", "(Control: TWinControl; Index: Integer; Rect: TRect; State: TOwnerDrawState)");
  return info;
}
const TTypeInfo& TypeInfoMeasureItemEvent() {
  static const TTypeInfo& info =
      TTypeInfo::Method("TMeasureItemEvent", "(Control: TWinControl; Index: Integer; var Height: Integer)");
  return info;
}

// Only std::exception is caught, and it goes to the application's handler; with no application it
// is dropped. Other thrown types pass through.
void RunGuarded(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    if (Application) Application->HandleException(e);
  }
}

uint16_t VirtualKeyOf(int QtKey) {
  // Letters and digits keep their Qt code, which equals their uppercase ASCII value.
  if ((QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) || (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9)) return uint16_t(QtKey);
  // Function keys map in sequence: F1 gives 0x70, F3 gives 0x72.
  if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24) return uint16_t(0x70 + (QtKey - Qt::Key_F1));
  switch (QtKey) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return: case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    // Any key not listed yields 0.
    default: return 0;
  }
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers) {
  TShiftState s;
  if (Modifiers & Qt::ShiftModifier) s.Include(ssShift);
  if (Modifiers & Qt::AltModifier) s.Include(ssAlt);
  if (Modifiers & Qt::ControlModifier) s.Include(ssCtrl);
  // Only Shift, Alt and Control carry over; other modifiers are dropped.
  return s;
}

// ---------------------------------------------------------------------------
// Size constraints

const TClassInfo& TSizeConstraints::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TSizeConstraints::StaticClassInfo() {
  using T = TSizeConstraints;
  // Constraint sizes are non-negative 32-bit integers with a stored default of 0.
  static const TTypeInfo& size = TTypeInfo::Ordinal(tkInteger, "TConstraintSize", otSLong, 0, INT32_MAX);
  static const TClassInfo info = TClassInfo::Derive<T>("TSizeConstraints", TPersistent::StaticClassInfo())
                                     .Property("MaxHeight", &T::MaxHeight, &T::SetMaxHeight, size, 0)
                                     .Property("MaxWidth", &T::MaxWidth, &T::SetMaxWidth, size, 0)
                                     .Property("MinHeight", &T::MinHeight, &T::SetMinHeight, size, 0)
                                     .Property("MinWidth", &T::MinWidth, &T::SetMinWidth, size, 0);
  return info;
}

void TSizeConstraints::Assign(const TPersistent& source) {
  const auto* s = dynamic_cast<const TSizeConstraints*>(&source);
  // A source of any other class goes to the base Assign.
  if (!s) return TPersistent::Assign(source);
  FMaxHeight = s->FMaxHeight;
  FMaxWidth = s->FMaxWidth;
  FMinHeight = s->FMinHeight;
  FMinWidth = s->FMinWidth;
  // Values are copied without clamping, and OnChange fires once for all four, even when nothing
  // changed.
  if (OnChange) OnChange(this);
}

void TSizeConstraints::Set(int& field, int value) {
  // Negative values become 0, so -5 is stored as 0; OnChange fires only when the stored value
  // changes.
  value = std::max(0, value);
  if (field == value) return;
  field = value;
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------
// Pop-up menu

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>()) {}

TPopupMenu::~TPopupMenu() {
  Destroying();
  delete FShown.data();
}

const TClassInfo& TPopupMenu::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TPopupMenu::StaticClassInfo() {
  using T = TPopupMenu;
  static const TClassInfo info = TClassInfo::Derive<T>("TPopupMenu", TComponent::StaticClassInfo())
                                     .Property("Items", &T::Items)
                                     .Event("OnPopup", &T::OnPopup);
  return info;
}

QMenu* TPopupMenu::Shown() const { return FShown.data(); }

void TPopupMenu::Popup(int X, int Y) {
  // OnPopup runs before the menu is built, so a handler may still change Items.
  if (OnPopup) OnPopup(this);
  // A menu left from an earlier call is freed before a new one is built from the items.
  delete FShown.data();
  QMenu* menu = FItems->CreateQMenu();
  // The menu frees itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  FShown = menu;
  menu->popup(QPoint(X, Y));
}

// ---------------------------------------------------------------------------
// The control's settings

// Watches the control (parent changes, context menus), its parent (resizes) and
// the application's focus.
class TControlProps::TWatcher : public QObject {
 public:
  explicit TWatcher(TControlProps& props) : FProps(props) {
    // The filter on the control catches parent changes, context menus and mouse events;
    // WatchParent adds the one on its parent.
    FProps.FControl->installEventFilter(this);
    WatchParent();
  }

  void WatchParent() {
    QWidget* p = FProps.FControl->parentWidget();
    // Moves the filter from the old parent to the new one; with no parent none stays installed.
    if (p == FParent) return;
    if (FParent) FParent->removeEventFilter(this);
    FParent = p;
    if (p) p->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    bool handled = false;
    if (watched == FProps.FControl) {
      if (e->type() == QEvent::ParentChange) {
        WatchParent();
        // A new parent brings a new inherited hint setting, and for TControls new font and colour,
        // so all are applied again.
        FProps.ApplyToolTip();
        if (!FProps.Plain()) {
          FProps.ApplyFont();
          FProps.ApplyColor();
        }
      } else if (e->type() == QEvent::ContextMenu) {
        // handled becomes true only when a pop-up menu was shown, which stops the event here.
        RunGuarded([&] { handled = FProps.ContextMenu(static_cast<QContextMenuEvent*>(e)->globalPos()); });
      } else if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
        RunGuarded([&] { handled = FProps.AutoDrag(static_cast<QMouseEvent*>(e)); });
      } else if ((e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonRelease) && FProps.Plain()) {
        RunGuarded([&] { handled = FProps.ClientDragMouse(static_cast<QMouseEvent*>(e)); });
      }
    } else if (watched == FParent && e->type() == QEvent::Resize) {
      auto* r = static_cast<QResizeEvent*>(e);
      // The parent's old and new sizes give the delta that anchors follow.
      RunGuarded([&] { FProps.ParentResized(r->oldSize(), r->size()); });
    } else if (watched == FParent && (e->type() == QEvent::FontChange || e->type() == QEvent::PaletteChange)) {
      // A TControl copies the parent's font and colour; plain widgets inherit them from Qt.
      RunGuarded([&] {
        if (FProps.Plain()) return;
        if (e->type() == QEvent::FontChange) FProps.ApplyFont();
        else FProps.ApplyColor();
      });
    }
    // True swallows the event; anything else passes on to the widget.
    return handled;
  }

 private:
  TControlProps& FProps;
  // A guarded pointer, so a parent destroyed first reads as null.
  QPointer<QWidget> FParent;
};

TControlProps::TControlProps(QWidget* Control, TObject* Sender) : FControl(Control), FSender(Sender) {
  // Made after FControl is set, since the watcher's constructor installs filters on it.
  FWatcher = std::make_unique<TWatcher>(*this);
  ListenToFocus(this, true);
  FConstraints.OnChange = [this](TObject*) { ApplyConstraints(); };
  FFont.OnChange = [this](TObject*) {
    // Changing this font directly stops following the parent's.
    FParentFont = false;
    ApplyFont();
  };
}

TControlProps::~TControlProps() {
  Destroying();
  // Leaving the focus list means FocusChanged no longer reaches this object.
  ListenToFocus(this, false);
  FWatcher.reset();
}

void TControlProps::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Cleared when the menu is destroyed; the free notification set up in SetPopupMenu makes that
  // call arrive.
  if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TControlProps::ApplyConstraints() {
  FControl->setMinimumSize(FConstraints.MinWidth(), FConstraints.MinHeight());
  // A maximum of 0 means no limit: with MaxWidth 0 and MinWidth 50 the widget may grow without
  // bound but not below 50.
  FControl->setMaximumSize(FConstraints.MaxWidth() > 0 ? FConstraints.MaxWidth() : QWIDGETSIZE_MAX,
                           FConstraints.MaxHeight() > 0 ? FConstraints.MaxHeight() : QWIDGETSIZE_MAX);
}

void TControlProps::ParentResized(QSize oldSize, QSize newSize) {
  // An invalid old size has no delta to follow.
  if (FAnchors == DefaultAnchors || !oldSize.isValid()) return;
  // Aligned TControls are placed by their alignment, not by anchors.
  if (auto* c = dynamic_cast<TControl*>(FControl); c && c->Align() != alNone) return;
  QRect g = FControl->geometry();
  // Traced with the parent growing from 100 to 300 wide (delta 200), x 10, width 50: left and
  // right stretch the width to 250, right alone moves x to 210, neither moves x by half to 110,
  // left alone keeps both. A shrink never makes the size negative.
  const auto follow = [](int& pos, int& size, bool near, bool far, int delta) {
    if (near && far) size = std::max(0, size + delta);
    else if (far) pos += delta;
    else if (!near) pos += delta / 2;
  };
  int x = g.x(), y = g.y(), w = g.width(), h = g.height();
  follow(x, w, FAnchors & AnchorBit(akLeft), FAnchors & AnchorBit(akRight), newSize.width() - oldSize.width());
  follow(y, h, FAnchors & AnchorBit(akTop), FAnchors & AnchorBit(akBottom), newSize.height() - oldSize.height());
  FControl->setGeometry(x, y, w, h);
}

namespace {

// The parent's child widgets that take focus, in the order Tab walks them.
std::vector<QWidget*> TabList(QWidget* parent) {
  std::vector<QWidget*> list;
  if (!parent) return list;
  // The walk starts after the parent itself and stops when it comes back to it.
  QWidget* w = parent->nextInFocusChain();
  // The chain is a ring through the window; a bound keeps a broken ring finite.
  for (int guard = 0; w && w != parent && guard < 100000; ++guard, w = w->nextInFocusChain()) {
    // Only direct children that accept focus count; a widget met twice keeps its first place.
    if (w->parentWidget() == parent && w->focusPolicy() != Qt::NoFocus &&
        std::find(list.begin(), list.end(), w) == list.end())
      list.push_back(w);
  }
  return list;
}

}  // namespace

int TControlProps::TabOrder() const {
  const auto list = TabList(FControl->parentWidget());
  const auto it = std::find(list.begin(), list.end(), FControl);
  // -1 when the control takes no focus or has no parent.
  return it == list.end() ? -1 : int(it - list.begin());
}

void TControlProps::SetTabOrder(int Value) {
  auto list = TabList(FControl->parentWidget());
  const auto it = std::find(list.begin(), list.end(), FControl);
  // A control outside the list, such as one with NoFocus, is left as it is.
  if (it == list.end()) return;
  list.erase(it);
  // Clamped after the control is removed: with [A, B, C] and C moved to 0 the list becomes [C, A,
  // B], and -1 also gives 0.
  const int at = std::clamp(Value, 0, int(list.size()));
  list.insert(list.begin() + at, FControl);
  // Linking each neighbour pair rebuilds the chain in the new order.
  for (size_t i = 1; i < list.size(); ++i) QWidget::setTabOrder(list[i - 1], list[i]);
}

bool TControlProps::TabStop() const { return (FControl->focusPolicy() & Qt::TabFocus) != 0; }

void TControlProps::SetTabStop(bool Value) {
  const int policy = FControl->focusPolicy();
  // Turning it on gives a NoFocus widget StrongFocus, otherwise only adds the Tab bit; turning it
  // off keeps click focus, so StrongFocus becomes ClickFocus, and a NoFocus widget stays NoFocus.
  if (Value) FControl->setFocusPolicy(Qt::FocusPolicy(policy == Qt::NoFocus ? int(Qt::StrongFocus) : policy | Qt::TabFocus));
  else if (policy != Qt::NoFocus) FControl->setFocusPolicy(Qt::FocusPolicy((policy & ~Qt::TabFocus) | Qt::ClickFocus));
}

void TControlProps::SetPopupMenu(TPopupMenu* Value) {
  if (FPopupMenu == Value) return;
  // The old menu's mutual notification is dropped and the new one's set up, so Notification can
  // clear FPopupMenu when the menu is destroyed.
  if (FPopupMenu) RemoveFreeNotification(FPopupMenu);
  FPopupMenu = Value;
  if (Value) FreeNotification(Value);
}

bool TControlProps::ContextMenu(QPoint globalPos) {
  if (!FPopupMenu) return false;
  FPopupMenu->Popup(globalPos.x(), globalPos.y());
  return true;
}

bool TControlProps::Contains(const QWidget* w) const {
  // Pop-up windows of the control count as inside it: their parent chain leads here.
  for (; w; w = w->parentWidget()) {
    // Walking up the parent chain makes any descendant widget count as inside the control.
    if (w == FControl) return true;
  }
  return false;
}

namespace {

// Every control's settings, for the one handler of the application's focus changes.
std::vector<TControlProps*>& AllProps() {
  // A function-local static, built on first use.
  static std::vector<TControlProps*> all;
  return all;
}

}  // namespace

// One handler for all controls, so that every control focus leaves hears of it
// before any control it enters: the left one's OnExit runs before the other's OnEnter.
void TControlProps::FocusChanged(QWidget* old, QWidget* now) {
  std::vector<TControlProps*> left, entered;
  for (TControlProps* p : AllProps()) {
    // A control is left when the old focus widget is inside it and the new one is not; controls
    // without the matching handler are skipped.
    const bool was = p->Contains(old), is = p->Contains(now);
    if (was && !is && p->OnExit) left.push_back(p);
    if (is && !was && p->OnEnter) entered.push_back(p);
  }
  // A handler may free controls: each is looked up again before its turn.
  const auto alive = [](TControlProps* p) {
    return std::find(AllProps().begin(), AllProps().end(), p) != AllProps().end();
  };
  // Inner controls first on leaving, outer ones first on entering.
  const auto depth = [](const TControlProps* p) {
    int d = 0;
    for (const QWidget* w = p->FControl; w; w = w->parentWidget()) ++d;
    return d;
  };
  // Example: an edit inside a panel loses focus to a widget outside both; both are left, and the
  // deeper edit runs OnExit before the panel. stable_sort keeps registration order for equal
  // depths.
  std::stable_sort(left.begin(), left.end(), [&](auto* a, auto* b) { return depth(a) > depth(b); });
  std::stable_sort(entered.begin(), entered.end(), [&](auto* a, auto* b) { return depth(a) < depth(b); });
  for (TControlProps* p : left) {
    // The handler is checked again inside, since an earlier handler may have cleared it.
    if (alive(p)) RunGuarded([p] { if (p->OnExit) p->OnExit(p->FSender); });
  }
  for (TControlProps* p : entered) {
    if (alive(p)) RunGuarded([p] { if (p->OnEnter) p->OnEnter(p->FSender); });
  }
}

void TControlProps::ListenToFocus(TControlProps* props, bool listen) {
  auto& all = AllProps();
  if (!listen) {
    // Removes every entry for props.
    all.erase(std::remove(all.begin(), all.end(), props), all.end());
    return;
  }
  all.push_back(props);
  // The listener lives with the application object, and is made again for a new one.
  static QPointer<QObject> listener;
  // The listener is a child of qApp and goes with it; the guarded pointer then reads null and the
  // next registration connects a new one. With no application at all, nothing is connected until a
  // later call finds one.
  if (!listener && qApp) {
    listener = new QObject(qApp);
    QObject::connect(qApp, &QApplication::focusChanged, listener, &TControlProps::FocusChanged);
  }
}

// A TControl keeps its own colour, font and tool tip; only plain widgets take
// them from here.
bool TControlProps::Plain() const { return dynamic_cast<const TControl*>(FControl) == nullptr; }

bool TControlProps::AutoDrag(const QMouseEvent* e) {
  // Only automatic drag mode, the left button and an enabled control start a drag.
  if (DragMode != dmAutomatic || e->button() != Qt::LeftButton || !FControl->isEnabled()) return false;
  // As on the desktop, the press begins the drag and goes no further; the drag
  // follows the mouse that the control holds from the press on.
  NoteMouseEventPos(*e);
  // A TControl runs its own drag; plain widgets use the client drag, which the watcher feeds with
  // move and release events.
  if (auto* c = dynamic_cast<TControl*>(FControl)) c->BeginDrag(true);
  else BeginClientDrag(true);
  // True consumes the press or double click.
  return true;
}

// Only plain widgets give a drag widget here; for a TControl it is null.
QWidget* TControlProps::DragWidget() const { return Plain() ? FControl : nullptr; }

void TControlProps::ClientDragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  // Without a handler nothing is accepted; a handler starts from acceptance.
  Accept = bool(OnDragOver);
  // With a handler Accept enters as true, and the handler may set it false.
  if (OnDragOver) OnDragOver(FSender, Source, X, Y, State, Accept);
}

void TControlProps::ClientDragDrop(TObject* Source, int X, int Y) {
  if (OnDragDrop) OnDragDrop(FSender, Source, X, Y);
}

void TControlProps::ClientStartDrag() {
  if (OnStartDrag) OnStartDrag(FSender);
}

void TControlProps::ClientEndDrag(TObject* Target, int X, int Y) {
  if (OnEndDrag) OnEndDrag(FSender, Target, X, Y);
}

void TControlProps::SetControlFont(TFont* Font) {
  FControlFont = Font;
  if (!Font) return;
  auto previous = Font->OnChange;
  // Wraps the font's previous OnChange instead of replacing it. An outside change clears
  // FParentFont; FApplyingFont marks changes ApplyFont makes while copying the parent's font.
  Font->OnChange = [this, previous](TObject* Sender) {
    if (!FApplyingFont) FParentFont = false;
    if (previous) previous(Sender);
  };
  // Applied at once, so the font takes the parent's settings as soon as it is attached.
  ApplyFont();
}

void TControlProps::ApplyColor() {
  if (!Plain()) {
    QWidget* parent = FControl->parentWidget();
    // A TControl follows its parent only with FParentColor set and a parent present.
    if (!FParentColor || !parent) return;
    const auto* owner = dynamic_cast<const TControl*>(parent);
    const QColor window = parent->palette().color(QPalette::Window);
    // A TControl parent gives its Color; any other parent gives its palette's window colour.
    static_cast<TControl*>(FControl)->SetColor(owner ? owner->Color()
                                                     : TColor(RGB(window.red(), window.green(), window.blue())));
    return;
  }
  if (FParentColor) {
    // An empty palette takes every colour from the parent again.
    FControl->setPalette(QPalette());
    return;
  }
  const uint32_t rgb = uint32_t(ColorToRGB(FColor));
  // The converted value holds red in the low byte, then green, then blue: 0x0000FF gives pure red.
  const QColor c(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
  QPalette p = FControl->palette();
  // Base, Button and Window together cover text fields, buttons and backgrounds.
  p.setColor(QPalette::Base, c);
  p.setColor(QPalette::Button, c);
  p.setColor(QPalette::Window, c);
  FControl->setPalette(p);
}

void TControlProps::ApplyFont() {
  if (!Plain()) {
    QWidget* parent = FControl->parentWidget();
    // Nothing is copied without a control font, with the parent font not followed, or with no
    // parent.
    if (!FControlFont || !FParentFont || !parent) return;
    const QFont source = parent->font();
    TFont font;
    font.Assign(*FControlFont);
    font.SetName(FromQString(source.family()));
    // Point size is preferred; a font sized only in pixels becomes a negative height, so 12 px
    // gives -12.
    if (source.pointSize() > 0) font.SetSize(source.pointSize());
    else if (source.pixelSize() > 0) font.SetHeight(-source.pixelSize());
    TFontStyles style;
    if (source.bold()) style.include(fsBold);
    if (source.italic()) style.include(fsItalic);
    if (source.underline()) style.include(fsUnderline);
    if (source.strikeOut()) style.include(fsStrikeOut);
    font.SetStyle(style);
    // Set around the Assign so the wrapped OnChange from SetControlFont keeps FParentFont on.
    FApplyingFont = true;
    FControlFont->Assign(font);
    FApplyingFont = false;
    return;
  }
  // When following the parent, an empty QFont is set and WA_SetFont is cleared so Qt passes the
  // parent's font down again.
  FControl->setFont(FParentFont ? QFont() : FFont.ToQFont());
  if (FParentFont) FControl->setAttribute(Qt::WA_SetFont, false);
}

bool TControlProps::ShowHint() const {
  const auto* parent = dynamic_cast<const TControl*>(FControl->parentWidget());
  // The parent's setting is used only when FParentShowHint is on and the parent is a TControl;
  // otherwise the control's own FShowHint.
  return FParentShowHint && parent ? parent->ShowHint() : FShowHint;
}

void TControlProps::ApplyToolTip() {
  if (!Plain()) return;
  // With hints off the tool tip is emptied.
  FControl->setToolTip(ShowHint() ? ToQString(FHint) : QString());
}
