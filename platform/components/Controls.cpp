/*
 * Implements the cursor, drag and control machinery behind the class library's controls. An
 * emulated pointer position and an optional confinement rectangle are kept in one process-wide
 * state, and every mouse event a control receives passes through it. One process-wide drag session
 * links a source party and the target party under the pointer; each party is a TControl or a
 * registered TDragClient. A press calls BeginDrag or BeginClientDrag, moves past the threshold
 * start the drag and steer it through TDragAccess::DragMoveTo, and the release ends it through
 * Finish. TControl turns Qt's geometry, visibility, tooltip and mouse events into the class
 * library's events, and AlignControls lays out aligned children.
 */
#include "components/Controls.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QToolTip>
#include <algorithm>
#include <optional>
#include <vector>

#include "components/ControlProps.h"
#include "components/Services.h"

// ---------------------------------------------------------------------------
// Event type information

const TTypeInfo& TypeInfoMouseEvent() {
  // The static reference is bound on the first call; later calls return the same description.
  static const TTypeInfo& info = TTypeInfo::Method(
      "TMouseEvent", "(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X: Integer; Y: Integer)");
  return info;
}
const TTypeInfo& TypeInfoMouseMoveEvent() {
  static const TTypeInfo& info =
      TTypeInfo::Method("TMouseMoveEvent", "(Sender: TObject; Shift: TShiftState; X: Integer; Y: Integer)");
  return info;
}
const TTypeInfo& TypeInfoDragOverEvent() {
  static const TTypeInfo& info = TTypeInfo::Method(
      "TDragOverEvent",
      "(Sender: TObject; Source: TObject; X: Integer; Y: Integer; State: TDragState; var Accept: Boolean)");
  return info;
}
const TTypeInfo& TypeInfoDragDropEvent() {
  static const TTypeInfo& info =
      TTypeInfo::Method("TDragDropEvent", "(Sender: TObject; Source: TObject; X: Integer; Y: Integer)");
  return info;
}
const TTypeInfo& TypeInfoStartDragEvent() {
  static const TTypeInfo& info = TTypeInfo::Method("TStartDragEvent", "(Sender: TObject)");
  return info;
}
const TTypeInfo& TypeInfoEndDragEvent() {
  static const TTypeInfo& info =
      TTypeInfo::Method("TEndDragEvent", "(Sender: TObject; Target: TObject; X: Integer; Y: Integer)");
  return info;
}

// ---------------------------------------------------------------------------
// Emulated cursor position and confinement

namespace {

// One emulated pointer for the whole program; without Clip the pointer may go anywhere on the
// desktop.
struct TCursorState {
  std::optional<TPoint> Pos;  // unknown until the first mouse event or SetCursorPos
  std::optional<TRect> Clip;
};

TCursorState& CursorState() {
  static TCursorState state;
  return state;
}

// Returns the point unchanged when no confinement is set.
TPoint ClampToClip(TPoint p) {
  const auto& clip = CursorState().Clip;
  if (!clip) return p;
  // Right and bottom are outside the rectangle; an empty one pins to its corner.
  p.X = std::max(clip->Left, std::min(p.X, clip->Right - 1));
  // Example: with Clip (10,10)-(20,20) and p=(25,5), X = max(10, min(25,19)) = 19 and Y = max(10,
  // min(5,19)) = 10.
  p.Y = std::max(clip->Top, std::min(p.Y, clip->Bottom - 1));
  return p;
}

// Callers get the clamped point back, so they use the same place the state now records.
TPoint NoteCursorPos(TPoint p) {
  p = ClampToClip(p);
  CursorState().Pos = p;
  return p;
}

TRect DesktopRect() { return Rect(0, 0, Screen->Width(), Screen->Height()); }

TPoint ToTPoint(const QPoint& p) { return Point(p.x(), p.y()); }

}  // namespace

void NoteMouseEventPos(const QMouseEvent& e) { NoteCursorPos(ToTPoint(e.globalPosition().toPoint())); }

// Reads the real pointer only while no position is known; after that the recorded value wins, even
// if the real pointer moved without any control seeing an event.
bool GetCursorPos(TPoint& p) {
  auto& state = CursorState();
  if (!state.Pos) state.Pos = ClampToClip(ToTPoint(QCursor::pos()));
  p = *state.Pos;
  return true;
}

// Clamps before moving the real pointer, so a request outside the confinement lands on its nearest
// inside point.
bool SetCursorPos(int X, int Y) {
  TPoint p = NoteCursorPos(Point(X, Y));
  QCursor::setPos(p.X, p.Y);
  return true;
}

// A null rectangle lifts the confinement. Reversed sides are swapped, so Left 30 and Right 10 give
// 10..30.
bool ClipCursor(const TRect* r) {
  auto& state = CursorState();
  if (!r) {
    state.Clip.reset();
    return true;
  }
  TRect c = *r;
  if (c.Right < c.Left) std::swap(c.Left, c.Right);
  if (c.Bottom < c.Top) std::swap(c.Top, c.Bottom);
  state.Clip = c;
  // The desktop moves the pointer into a new confinement at once.
  if (state.Pos) state.Pos = ClampToClip(*state.Pos);
  return true;
}

// Without a confinement this reports the whole screen, with its origin at 0,0.
bool GetClipCursor(TRect& r) {
  const auto& clip = CursorState().Clip;
  r = clip ? *clip : DesktopRect();
  return true;
}

bool CursorClipped() { return CursorState().Clip.has_value(); }

// ---------------------------------------------------------------------------
// Drag and drop between controls. The source keeps the mouse (Qt grabs it on the
// press), so its mouse handlers drive the drag while one is under way. A party of
// a drag is a TControl or a plain widget's drag client.

struct TDragAccess {
  // Tells the party under a screen point that the drag entered, moved over or left it, and sets
  // the source's cursor by the last answer.
  static void DragMoveTo(const QPoint& global);
  static void Finish(bool drop, const QPoint& global);
};

namespace {

// One side of a drag; a live party has its widget and either Control or Client. QPointer makes
// Widget read null once the widget is destroyed, so Alive turns false.
struct TDragParty {
  QPointer<QWidget> Widget;
  TControl* Control = nullptr;
  TDragClient* Client = nullptr;

  static TDragParty Of(TControl* c) { return {c, c, nullptr}; }
  static TDragParty Of(TDragClient* c) { return {c ? c->DragWidget() : nullptr, nullptr, c}; }
  bool Alive() const { return Widget && (Control || Client); }
  // Compares identities, not widgets. Two empty parties are equal, so a pointer moving over empty
  // space sends nothing.
  bool Is(const TDragParty& o) const { return Control == o.Control && Client == o.Client; }
  // The object the events name: the control itself, or the client's DragSender.
  TObject* Object() const { return Control ? static_cast<TObject*>(Control) : Client ? Client->DragSender() : nullptr; }
  TPoint Local(const QPoint& global) const {
    if (Control) return Control->ScreenToClient(ToTPoint(global));
    return ToTPoint(Widget->mapFromGlobal(global));
  }
  void Over(TObject* source, const QPoint& global, TDragState state, bool& accept) const {
    const TPoint p = Local(global);
    if (Control) Control->DragOver(source, p.X, p.Y, state, accept);
    else Client->ClientDragOver(source, p.X, p.Y, state, accept);
  }
  void Drop(TObject* source, const TPoint& p) const {
    if (Control) Control->DragDrop(source, p.X, p.Y);
    else Client->ClientDragDrop(source, p.X, p.Y);
  }
  void Start() const {
    if (Control) Control->DoStartDrag();
    else Client->ClientStartDrag();
  }
  void End(TObject* target, int x, int y) const {
    if (Control) Control->DoEndDrag(target, x, y);
    else Client->ClientEndDrag(target, x, y);
  }
};

// Started stays false while a press waits for the threshold. Target is the party last found under
// the pointer, and Accepted is its last answer.
struct TDragSession {
  TDragParty Source;
  bool Started = false;
  QPoint StartGlobal;
  int Threshold = 5;
  TDragParty Target;
  bool Accepted = false;
};

// A single session, so only one drag can run at a time.
TDragSession& Drag() {
  static TDragSession state;
  return state;
}

// Kept in step by TDragClient's constructor and destructor; PartyAt searches it.
std::vector<TDragClient*>& DragClients() {
  static std::vector<TDragClient*> all;
  return all;
}

// Walks from the topmost widget at the point up through its parents. The nearest TControl or
// client widget wins; with neither, the party is empty.
TDragParty PartyAt(const QPoint& global) {
  for (QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget()) {
    if (auto* c = dynamic_cast<TControl*>(w)) return TDragParty::Of(c);
    for (TDragClient* client : DragClients())
      if (client->DragWidget() == w) return TDragParty::Of(client);
  }
  return {};
}

// Ignored while another live source drags. A negative threshold means 5. The start point comes
// from the emulated cursor, not from Qt.
void BeginDragOf(const TDragParty& source, bool immediate, int threshold) {
  auto& d = Drag();
  if (d.Source.Alive()) return;
  d = TDragSession();
  d.Source = source;
  d.Threshold = threshold < 0 ? 5 : threshold;
  TPoint pos;
  GetCursorPos(pos);
  d.StartGlobal = QPoint(pos.X, pos.Y);
  // An immediate start moves at once, so the party under the pointer gets dsDragEnter without
  // waiting for a move.
  if (immediate) {
    d.Started = true;
    source.Start();
    TDragAccess::DragMoveTo(d.StartGlobal);
  }
}

}  // namespace

// Copies the source first, because handlers called below may reset the session.
void TDragAccess::DragMoveTo(const QPoint& global) {
  auto& d = Drag();
  if (!d.Source.Alive()) return;
  const TDragParty source = d.Source;
  TObject* from = source.Object();
  const TDragParty over = PartyAt(global);
  if (!d.Target.Alive()) d.Target = {};  // freed meanwhile
  // A new party: the old one gets dsDragLeave, with an answer that is thrown away, and the new one
  // gets dsDragEnter. The same party gets dsDragMove. Accepted is reset before each question, so
  // empty space leaves it false and shows crNoDrop.
  if (!over.Is(d.Target)) {
    if (d.Target.Alive()) {
      bool ignored = false;
      d.Target.Over(from, global, dsDragLeave, ignored);
    }
    d.Target = over;
    d.Accepted = false;
    if (over.Alive()) over.Over(from, global, dsDragEnter, d.Accepted);
  } else if (over.Alive()) {
    d.Accepted = false;
    over.Over(from, global, dsDragMove, d.Accepted);
  }
  if (source.Widget) source.Widget->setCursor(Screen->Cursors(d.Accepted ? crDrag : crNoDrop));
}

// Copies and resets the session before any handler runs, so a handler that starts a new drag or
// destroys a party finds a clean state.
void TDragAccess::Finish(bool drop, const QPoint& global) {
  auto& d = Drag();
  const TDragParty source = d.Source;
  TDragParty target = d.Target;
  const bool started = d.Started;
  const bool accepted = d.Accepted;
  d = TDragSession();
  if (!source.Alive()) return;
  // Give back the source's own cursor.
  if (source.Control) source.Control->SetCursor(source.Control->Cursor());
  else source.Widget->unsetCursor();
  // A press released within the threshold only gets its cursor back; no drop or end event follows.
  if (!started) return;
  TPoint p{};
  TObject* reached = nullptr;
  // A drop needs a live target, drop true and an accepting last answer. Otherwise OnEndDrag gets a
  // null target at 0,0.
  if (target.Alive() && drop && accepted) {
    p = target.Local(global);
    target.Drop(source.Object(), p);
    reached = target.Object();
  }
  // Checked again because the drop handler may have destroyed the source.
  if (source.Alive()) source.End(reached, p.X, p.Y);
}

TDragClient::TDragClient() { DragClients().push_back(this); }

// A destroyed source ends the session without events; a destroyed target is only forgotten.
TDragClient::~TDragClient() {
  auto& all = DragClients();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  auto& d = Drag();
  if (d.Source.Client == this) d = TDragSession();
  if (d.Target.Client == this) d.Target = {};
}

void TDragClient::BeginClientDrag(bool Immediate, int Threshold) { BeginDragOf(TDragParty::Of(this), Immediate, Threshold); }

bool TDragClient::ClientDragging() const { return Drag().Source.Client == this && Drag().Started; }

// Example: with start (100,100) and threshold 5, a move to (103,104) has length 7 and starts the
// drag. Earlier moves return false so the widget still handles them.
bool TDragClient::ClientDragMouse(const QMouseEvent* e) {
  auto& d = Drag();
  if (d.Source.Client != this) return false;
  const QPoint global = e->globalPosition().toPoint();
  if (e->type() == QEvent::MouseMove) {
    if (!d.Started && (global - d.StartGlobal).manhattanLength() > d.Threshold) {
      d.Started = true;
      ClientStartDrag();
    }
    if (d.Started) TDragAccess::DragMoveTo(global);
    return d.Started;
  }
  // The release ends the session either way but reports it as taken only when the drag had
  // started, so a plain click still reaches the widget.
  if (e->type() == QEvent::MouseButtonRelease) {
    const bool started = d.Started;
    TDragAccess::Finish(true, global);
    return started;
  }
  return false;
}

// ---------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner) : QWidget(nullptr), TComponent(AOwner) {
  resize(0, 0);            // a control has no size until its host gives it one
  setMouseTracking(true);  // moves without a button pressed arrive as well
  setAttribute(Qt::WA_Hover, false);
  setAutoFillBackground(false);
}

// Clears this control from the session and removes its filter from the watched parent before the
// widget goes away.
TControl::~TControl() {
  if (Drag().Source.Control == this) Drag() = TDragSession();
  if (Drag().Target.Control == this) Drag().Target = {};
  if (FWatchedParent) FWatchedParent->removeEventFilter(this);
  // Free what this control owns while it is still a whole TControl; see the note
  // on ownership in the header.
  DestroyComponents();
}

// Cursor is written only when it differs from crDefault.
const TClassInfo& TControl::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TControl>("TControl", TComponent::StaticClassInfo())
                                     .Property("Left", &TControl::Left, &TControl::SetLeft)
                                     .Property("Top", &TControl::Top, &TControl::SetTop)
                                     .Property("Width", &TControl::Width, &TControl::SetWidth)
                                     .Property("Height", &TControl::Height, &TControl::SetHeight)
                                     .Property("Cursor", &TControl::Cursor, &TControl::SetCursor,
                                               TypeInfoCursor(), crDefault)
                                     .Property("Hint", &TControl::Hint, &TControl::SetHint);
  return info;
}
const TClassInfo& TControl::ClassInfo() const { return StaticClassInfo(); }

// FVisible is applied after reparenting because SetVisible leaves a parentless widget alone. An
// aligned control is laid out in its new parent at once.
void TControl::SetParent(QWidget* AParent) {
  if (AParent == parentWidget()) return;
  setParent(AParent);  // ParentChange re-targets the alignment watch
  if (AParent) QWidget::setVisible(FVisible);
  ApplyToolTip();
  if (FAlign != alNone && AParent) AlignControls(AParent);
}

// At most one parent is filtered at a time; switching removes the old filter first.
void TControl::WatchParent(QWidget* p) {
  if (FWatchedParent == p) return;
  if (FWatchedParent) FWatchedParent->removeEventFilter(this);
  FWatchedParent = p;
  if (p) p->installEventFilter(this);
}

// Example: a width of -5 becomes 0. setGeometry runs only when something changes, but CheckSize
// runs every time.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Sizes and places within what a widget can take, so that every edge
  // (Left + Width and the like) stays a valid int.
  AWidth = std::clamp(AWidth, 0, QWIDGETSIZE_MAX);
  AHeight = std::clamp(AHeight, 0, QWIDGETSIZE_MAX);
  ALeft = std::clamp(ALeft, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  ATop = std::clamp(ATop, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  if (ALeft != x() || ATop != y() || AWidth != width() || AHeight != height()) setGeometry(ALeft, ATop, AWidth, AHeight);
  // Qt defers resize events of hidden widgets; the class library reports at once.
  CheckSize();
  if (FAlign != alNone && parentWidget()) AlignControls(parentWidget());
}

// Compares with the last reported size, so BoundsChanged and Resize run once per change, whether
// it came from SetBounds or from Qt's resize event.
void TControl::CheckSize() {
  if (size() == FKnownSize) return;
  FKnownSize = size();
  BoundsChanged();
  Resize();
}

void TControl::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  CheckSize();
}

TPoint TControl::ClientToScreen(const TPoint& p) const { return ToTPoint(mapToGlobal(QPoint(p.X, p.Y))); }

TPoint TControl::ScreenToClient(const TPoint& p) const { return ToTPoint(mapFromGlobal(QPoint(p.X, p.Y))); }

// AlignControls skips invisible controls, so hiding an aligned control gives its space to the
// others.
void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  // A control without a parent never opens a window of its own by becoming visible.
  if (parentWidget()) QWidget::setVisible(Value);
  if (FAlign != alNone && parentWidget()) AlignControls(parentWidget());
}

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  setEnabled(Value);  // disabled widgets receive no mouse input
}

void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  FAlign = Value;
  if (parentWidget()) AlignControls(parentWidget());
}

// Repaints only when the colour really changes.
void TControl::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Invalidate();
}

void TControl::SetCursor(TCursor Value) {
  FCursor = Value;
  setCursor(Screen->Cursors(Value));
}

void TControl::SetHint(const std::string& Value) {
  FHint = Value;
  ApplyToolTip();
}

// Follows TControl parents upward while ParentShowHint holds; a parent that is no TControl ends
// the walk with this control's own setting.
bool TControl::ShowHint() const {
  if (!FParentShowHint) return FShowHint;
  if (auto* p = dynamic_cast<const TControl*>(parentWidget())) return p->ShowHint();
  return FShowHint;
}

void TControl::SetShowHint(bool Value) {
  FShowHint = Value;
  FParentShowHint = false;
  ApplyToolTip();
}

void TControl::SetParentShowHint(bool Value) {
  FParentShowHint = Value;
  ApplyToolTip();
}

// Empties the tooltip when hints are off, then updates the children that take this control's
// setting, and through them their own children.
void TControl::ApplyToolTip() {
  setToolTip(ShowHint() ? QString::fromStdString(FHint) : QString());
  for (QObject* child : children()) {
    if (auto* c = dynamic_cast<TControl*>(child); c && c->FParentShowHint) c->ApplyToolTip();
  }
}

void TControl::ActivateHint(const TPoint& ScreenPos) {
  if (!ShowHint() || FHint.empty()) return;
  QToolTip::showText(QPoint(ScreenPos.X, ScreenPos.Y), QString::fromStdString(FHint), this);
}

// Invalidate only schedules a paint; Update paints now but only while visible; Repaint does both.
void TControl::Invalidate() { update(); }

void TControl::Update() {
  if (isVisible()) QWidget::repaint();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BeginDrag(bool Immediate, int Threshold) { BeginDragOf(TDragParty::Of(this), Immediate, Threshold); }

// Acts only on this control's own drag, at the emulated cursor position.
void TControl::EndDrag(bool Drop) {
  if (Drag().Source.Control != this) return;
  TPoint pos;
  GetCursorPos(pos);
  TDragAccess::Finish(Drop, QPoint(pos.X, pos.Y));
}

bool TControl::Dragging() const { return Drag().Source.Control == this && Drag().Started; }

void TControl::Click() {
  if (OnClick) OnClick(this);
}
void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}
void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}
void TControl::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}
void TControl::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}
void TControl::Resize() {
  if (OnResize) OnResize(this);
}
void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  // Without a handler nothing is accepted; a handler starts from acceptance.
  Accept = bool(OnDragOver);
  if (OnDragOver) OnDragOver(this, Source, X, Y, State, Accept);
}
void TControl::DragDrop(TObject* Source, int X, int Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}
void TControl::DoStartDrag() {
  if (OnStartDrag) OnStartDrag(this);
}
void TControl::DoEndDrag(TObject* Target, int X, int Y) {
  if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

// --- Qt input -----------------------------------------------------------------

namespace {

// Returns false for other buttons; their events are accepted and then dropped.
bool ButtonOf(Qt::MouseButton b, TMouseButton& out) {
  switch (b) {
    case Qt::LeftButton: out = mbLeft; return true;
    case Qt::RightButton: out = mbRight; return true;
    case Qt::MiddleButton: out = mbMiddle; return true;
    default: return false;
  }
}

TShiftState ShiftOf(const QMouseEvent* e) {
  TShiftState s;
  Qt::KeyboardModifiers m = e->modifiers();
  if (m & Qt::ShiftModifier) s.Include(ssShift);
  if (m & Qt::AltModifier) s.Include(ssAlt);
  if (m & Qt::ControlModifier) s.Include(ssCtrl);
  // Buttons held after the event: a press includes its button, a release not.
  Qt::MouseButtons b = e->buttons();
  if (b & Qt::LeftButton) s.Include(ssLeft);
  if (b & Qt::RightButton) s.Include(ssRight);
  if (b & Qt::MiddleButton) s.Include(ssMiddle);
  return s;
}

}  // namespace

// Records the clamped pointer and shifts the local point by the same offset. Example: global x 250
// and local x 50 with a confinement ending at 200 give clamped 199 and local 50+199-250 = -1.
TPoint TControl::DeliveredPos(const QMouseEvent* e) const {
  QPoint global = e->globalPosition().toPoint();
  QPoint local = e->position().toPoint();
  TPoint clamped = NoteCursorPos(ToTPoint(global));
  return Point(local.x() + clamped.X - global.x(), local.y() + clamped.Y - global.y());
}

// Accepted before the button check, so even unknown buttons do not pass to the parent. FClicked
// marks a left press that may become a Click on release.
void TControl::mousePressEvent(QMouseEvent* e) {
  e->accept();
  TPoint p = DeliveredPos(e);
  TMouseButton button;
  if (!ButtonOf(e->button(), button)) return;
  if (button == mbLeft && HasStyle(csClickEvents)) FClicked = true;
  MouseDown(button, ShiftOf(e), p.X, p.Y);
}

// Without csDoubleClicks the second press is handled as an ordinary press.
void TControl::mouseDoubleClickEvent(QMouseEvent* e) {
  if (!HasStyle(csDoubleClicks)) {
    mousePressEvent(e);
    return;
  }
  e->accept();
  TPoint p = DeliveredPos(e);
  TMouseButton button;
  if (!ButtonOf(e->button(), button)) return;
  // The second press of a double click: DblClick first, then the press marked
  // ssDouble; its release gives no Click.
  QPointer<QWidget> alive(this);
  // The DblClick handler may destroy the control, so the QPointer is checked before MouseDown.
  if (button == mbLeft && HasStyle(csClickEvents)) DblClick();
  if (!alive) return;
  TShiftState shift = ShiftOf(e);
  shift.Include(ssDouble);
  MouseDown(button, shift, p.X, p.Y);
}

void TControl::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  TPoint p = DeliveredPos(e);
  auto& d = Drag();
  if (d.Source.Control == this) {
    // Rebuilds the global point from the clamped local one, so the drag follows the confined
    // pointer.
    QPoint global = QPoint(p.X, p.Y) + mapToGlobal(QPoint(0, 0));
    // Starting the drag clears FClicked so that the release gives no Click; once started, moves go
    // to the drag and not to MouseMove.
    if (!d.Started && (global - d.StartGlobal).manhattanLength() > d.Threshold) {
      d.Started = true;
      FClicked = false;
      DoStartDrag();
    }
    if (d.Started) {
      TDragAccess::DragMoveTo(global);
      return;
    }
  }
  MouseMove(ShiftOf(e), p.X, p.Y);
}

void TControl::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  TPoint p = DeliveredPos(e);
  TMouseButton button;
  if (!ButtonOf(e->button(), button)) return;
  auto& d = Drag();
  if (d.Source.Control == this) {
    bool started = d.Started;
    // Ends the session in every case. Only a started drag swallows the release; an unstarted
    // session just ends and the normal Click and MouseUp follow.
    TDragAccess::Finish(true, QPoint(p.X, p.Y) + mapToGlobal(QPoint(0, 0)));
    if (started) {
      FClicked = false;
      return;
    }
  }
  // The Click handler may destroy the control, so the guard stops MouseUp from reaching a freed
  // widget.
  QPointer<QWidget> alive(this);
  if (button == mbLeft && FClicked) {
    FClicked = false;
    // Click comes before MouseUp, and only for a release inside the control.
    if (PtInRect(ClientRect(), p)) Click();
    if (!alive) return;
  }
  MouseUp(button, ShiftOf(e), p.X, p.Y);
}

void TControl::enterEvent(QEnterEvent* e) {
  QWidget::enterEvent(e);
  MouseEnter();
}

void TControl::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  MouseLeave();
}

// A new parent is watched for resizes, and tooltips are recomputed because ShowHint may now come
// from that parent.
bool TControl::event(QEvent* e) {
  if (e->type() == QEvent::ParentChange) {
    WatchParent(parentWidget());
    ApplyToolTip();
  }
  // An exception must not unwind through Qt's event dispatch: like the desktop
  // platform's default handler, show it and let the program go on.
  try {
    return QWidget::event(e);
  } catch (const std::exception& ex) {
    if (Application) Application->HandleException(ex);
    return true;
  }
}

// Returns false so the parent still handles its own resize.
bool TControl::eventFilter(QObject* watched, QEvent* e) {
  if (watched == FWatchedParent && e->type() == QEvent::Resize && FAlign != alNone) {
    AlignControls(FWatchedParent);
  }
  return false;
}

// --- alignment ------------------------------------------------------------------

void AlignControls(QWidget* parent) {
  // The static flag makes nested calls no-ops, including those for other parents. SetBounds below
  // calls back into AlignControls for the aligned controls it moves.
  static bool aligning = false;
  if (!parent || aligning) return;
  aligning = true;
  QRect r = parent->contentsRect();
  // Right and bottom lie just outside the free area, which shrinks as controls take their share.
  int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
  std::vector<TControl*> controls;
  for (QObject* o : parent->children()) {
    if (auto* c = dynamic_cast<TControl*>(o); c && c->Align() != alNone && c->Visible()) controls.push_back(c);
  }
  // Kinds are placed top, bottom, left, right, then client, each in child order. Example: in a
  // 100x80 parent, a top control of height 20 gets (0,0,100,20); a left one of width 30 then gets
  // (0,20,30,60); a client control gets (30,20,70,60).
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* c : controls) {
      if (c->Align() != a) continue;
      switch (a) {
        case alTop: c->SetBounds(left, top, right - left, c->Height()); top += c->Height(); break;
        case alBottom: c->SetBounds(left, bottom - c->Height(), right - left, c->Height()); bottom -= c->Height(); break;
        case alLeft: c->SetBounds(left, top, c->Width(), bottom - top); left += c->Width(); break;
        case alRight: c->SetBounds(right - c->Width(), top, c->Width(), bottom - top); right -= c->Width(); break;
        case alClient: c->SetBounds(left, top, right - left, bottom - top); break;
        default: break;
      }
    }
  }
  aligning = false;
}
