#include "components/Controls.h"

#include <QApplication>
#include <QBackingStore>
#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "components/ControlProps.h"
#include "components/Services.h"

// ---------------------------------------------------------------------------
// Event type information

const TTypeInfo& TypeInfoMouseEvent() {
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

struct TCursorState {
  std::optional<TPoint> Pos;  // unknown until the first mouse event or SetCursorPos
  std::optional<TRect> Clip;
};

TCursorState& CursorState() {
  static TCursorState state;
  return state;
}

TPoint ClampToClip(TPoint p) {
  const auto& clip = CursorState().Clip;
  if (!clip) return p;
  // Right and bottom are outside the rectangle; an empty one pins to its corner.
  p.X = std::max(clip->Left, std::min(p.X, clip->Right - 1));
  p.Y = std::max(clip->Top, std::min(p.Y, clip->Bottom - 1));
  return p;
}

TPoint NoteCursorPos(TPoint p) {
  p = ClampToClip(p);
  CursorState().Pos = p;
  return p;
}

TRect DesktopRect() { return Rect(0, 0, Screen->Width(), Screen->Height()); }

TPoint ToTPoint(const QPoint& p) { return Point(p.x(), p.y()); }

}  // namespace

void NoteMouseEventPos(const QMouseEvent& e) { NoteCursorPos(ToTPoint(e.globalPosition().toPoint())); }

bool GetCursorPos(TPoint& p) {
  auto& state = CursorState();
  if (!state.Pos) state.Pos = ClampToClip(ToTPoint(QCursor::pos()));
  p = *state.Pos;
  return true;
}

bool SetCursorPos(int X, int Y) {
  TPoint p = NoteCursorPos(Point(X, Y));
  QCursor::setPos(p.X, p.Y);
  return true;
}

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
  static void DragMoveTo(const QPoint& global);
  static void Finish(bool drop, const QPoint& global);
};

namespace {

struct TDragParty {
  QPointer<QWidget> Widget;
  TControl* Control = nullptr;
  TDragClient* Client = nullptr;

  static TDragParty Of(TControl* c) { return {c, c, nullptr}; }
  static TDragParty Of(TDragClient* c) { return {c ? c->DragWidget() : nullptr, nullptr, c}; }
  bool Alive() const { return Widget && (Control || Client); }
  bool Is(const TDragParty& o) const { return Control == o.Control && Client == o.Client; }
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

struct TDragSession {
  TDragParty Source;
  bool Started = false;
  QPoint StartGlobal;
  int Threshold = 5;
  TDragParty Target;
  bool Accepted = false;
};

TDragSession& Drag() {
  static TDragSession state;
  return state;
}

std::vector<TDragClient*>& DragClients() {
  static std::vector<TDragClient*> all;
  return all;
}

TDragParty PartyAt(const QPoint& global) {
  for (QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget()) {
    if (auto* c = dynamic_cast<TControl*>(w)) return TDragParty::Of(c);
    for (TDragClient* client : DragClients())
      if (client->DragWidget() == w) return TDragParty::Of(client);
  }
  return {};
}

void BeginDragOf(const TDragParty& source, bool immediate, int threshold) {
  auto& d = Drag();
  if (d.Source.Alive()) return;
  d = TDragSession();
  d.Source = source;
  d.Threshold = threshold < 0 ? 5 : threshold;
  TPoint pos;
  GetCursorPos(pos);
  d.StartGlobal = QPoint(pos.X, pos.Y);
  if (immediate) {
    d.Started = true;
    source.Start();
    TDragAccess::DragMoveTo(d.StartGlobal);
  }
}

}  // namespace

void TDragAccess::DragMoveTo(const QPoint& global) {
  auto& d = Drag();
  if (!d.Source.Alive()) return;
  const TDragParty source = d.Source;
  TObject* from = source.Object();
  const TDragParty over = PartyAt(global);
  if (!d.Target.Alive()) d.Target = {};  // freed meanwhile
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
  if (!started) return;
  TPoint p{};
  TObject* reached = nullptr;
  if (target.Alive() && drop && accepted) {
    p = target.Local(global);
    target.Drop(source.Object(), p);
    reached = target.Object();
  }
  if (source.Alive()) source.End(reached, p.X, p.Y);
}

TDragClient::TDragClient() { DragClients().push_back(this); }

TDragClient::~TDragClient() {
  auto& all = DragClients();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  auto& d = Drag();
  if (d.Source.Client == this) d = TDragSession();
  if (d.Target.Client == this) d.Target = {};
}

void TDragClient::BeginClientDrag(bool Immediate, int Threshold) { BeginDragOf(TDragParty::Of(this), Immediate, Threshold); }

bool TDragClient::ClientDragging() const { return Drag().Source.Client == this && Drag().Started; }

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

TControl::~TControl() {
  if (Drag().Source.Control == this) Drag() = TDragSession();
  if (Drag().Target.Control == this) Drag().Target = {};
  if (FWatchedParent) FWatchedParent->removeEventFilter(this);
  // Free what this control owns while it is still a whole TControl; see the note
  // on ownership in the header.
  DestroyComponents();
}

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

void TControl::SetParent(QWidget* AParent) {
  if (AParent == parentWidget()) return;
  setParent(AParent);  // ParentChange re-targets the alignment watch
  if (AParent) QWidget::setVisible(FVisible);
  ApplyToolTip();
  if (FAlign != alNone && AParent) AlignControls(AParent);
}

void TControl::WatchParent(QWidget* p) {
  if (FWatchedParent == p) return;
  if (FWatchedParent) FWatchedParent->removeEventFilter(this);
  FWatchedParent = p;
  if (p) p->installEventFilter(this);
}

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

void TControl::Invalidate() { update(); }

void TControl::Update() {
  if (isVisible()) QWidget::repaint();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BeginDrag(bool Immediate, int Threshold) { BeginDragOf(TDragParty::Of(this), Immediate, Threshold); }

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

TPoint TControl::DeliveredPos(const QMouseEvent* e) const {
  QPoint global = e->globalPosition().toPoint();
  QPoint local = e->position().toPoint();
  TPoint clamped = NoteCursorPos(ToTPoint(global));
  return Point(local.x() + clamped.X - global.x(), local.y() + clamped.Y - global.y());
}

void TControl::mousePressEvent(QMouseEvent* e) {
  e->accept();
  TPoint p = DeliveredPos(e);
  TMouseButton button;
  if (!ButtonOf(e->button(), button)) return;
  if (button == mbLeft && HasStyle(csClickEvents)) FClicked = true;
  MouseDown(button, ShiftOf(e), p.X, p.Y);
}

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
    QPoint global = QPoint(p.X, p.Y) + mapToGlobal(QPoint(0, 0));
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
    TDragAccess::Finish(true, QPoint(p.X, p.Y) + mapToGlobal(QPoint(0, 0)));
    if (started) {
      FClicked = false;
      return;
    }
  }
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

bool TControl::eventFilter(QObject* watched, QEvent* e) {
  if (watched == FWatchedParent && e->type() == QEvent::Resize && FAlign != alNone) {
    AlignControls(FWatchedParent);
  }
  return false;
}

// --- alignment ------------------------------------------------------------------

void AlignControls(QWidget* parent) {
  static bool aligning = false;
  if (!parent || aligning) return;
  aligning = true;
  QRect r = parent->contentsRect();
  int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
  std::vector<TControl*> controls;
  for (QObject* o : parent->children()) {
    if (auto* c = dynamic_cast<TControl*>(o); c && c->Align() != alNone && c->Visible()) controls.push_back(c);
  }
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

// ---------------------------------------------------------------------------
// TGraphicControl

// The front image as a canvas target. Drawing outside Paint changes the picture on
// screen, so the widget is asked to blit again the part each call touched.
class TGraphicControl::TFrontTarget : public TQImageTarget {
 public:
  TFrontTarget(TGraphicControl& owner, QImage* image) : TQImageTarget(image), FOwner(owner) {}
  // The canvas that must stop drawing on the image before this one starts.
  void SetOther(TCanvas* other) { FOther = other; }
  // Drawing between paints on a control that has no image yet makes it.
  QPaintDevice* BeginCanvasPaint() override {
    if (!FOwner.FPainting && FOwner.FFront.isNull()) {
      // Whatever was shown went straight into the window: the image starts unpainted.
      FOwner.FStraight = false;
      FOwner.SyncFront();
    }
    if (FOther) FOther->ReleaseDevice();
    return TQImageTarget::BeginCanvasPaint();
  }
  bool FollowsDrawing() const override { return !FOwner.FPainting; }
  void CanvasDrew(const QRect* device) override {
    const QRect front = FOwner.FrontRect();
    if (!device) {
      FOwner.update(front);
      return;
    }
    const QRect touched = device->translated(FOwner.FFrontOrigin) & front;
    if (!touched.isEmpty()) FOwner.update(touched);
  }

 private:
  TGraphicControl& FOwner;
  TCanvas* FOther = nullptr;
};

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
  SetControlStyle(ControlStyle() | ControlStyleBit(csReplicatable));
  FTarget = std::make_unique<TFrontTarget>(*this, &FFront);
  FCanvas = std::make_unique<TCanvas>(FTarget.get());
  FPaintTarget = std::make_unique<TFrontTarget>(*this, &FFront);
  FPaintCanvas = std::make_unique<TCanvas>(FPaintTarget.get());
  FTarget->SetOther(FPaintCanvas.get());
  FPaintTarget->SetOther(FCanvas.get());
  setAttribute(Qt::WA_OpaquePaintEvent, true);
}

TGraphicControl::~TGraphicControl() {
  // The canvases let go of the image before the image and their targets go.
  ReleaseCanvases();
  FTarget->SetOther(nullptr);
  FPaintTarget->SetOther(nullptr);
  FPaintCanvas.reset();
  FPaintTarget.reset();
  FCanvas.reset();
  FTarget.reset();
}

const TClassInfo& TGraphicControl::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TGraphicControl>("TGraphicControl", TControl::StaticClassInfo());
  return info;
}
const TClassInfo& TGraphicControl::ClassInfo() const { return StaticClassInfo(); }

namespace {

QColor QColorOf(TColor c) {
  c = ColorToRGB(c);
  return QColor::fromRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

TCanvas& TGraphicControl::Canvas() {
  // Drawing between paints lands where the control is now shown; a control without
  // an image makes one only when something is drawn (measuring text needs none).
  if (!FPainting) {
    if (FStraight) LeaveStraight();
    else if (!FFront.isNull()) SyncFront();
  }
  return *FCanvas;
}

void TGraphicControl::LeaveStraight() {
  if (!FStraight || FPainting) return;
  FStraight = false;
  SyncFront();
  PaintFront();
}

QImage TGraphicControl::FrontImage() {
  LeaveStraight();
  SyncFront();
  ReleaseCanvases();
  return FFront.copy(ShownQRect().translated(-FFrontOrigin));
}

TPoint TGraphicControl::FrontOrigin() {
  LeaveStraight();
  SyncFront();
  const QRect shown = ShownQRect();
  return shown.isEmpty() ? Point(FFrontOrigin.x(), FFrontOrigin.y()) : Point(shown.left(), shown.top());
}

QSize TGraphicControl::FrontSizeFor(QSize visible) {
  const int w = std::clamp(visible.width(), 0, MaxFrontSide);
  int h = std::clamp(visible.height(), 0, MaxFrontSide);
  if (w > 0 && int64_t(w) * h > MaxFrontPixels) h = int(MaxFrontPixels / w);
  return QSize(w, h);
}

namespace {

// The same pixels as the other kind of rectangle: TRect's right and bottom lie one
// past the last pixel, QRect's on it.
TRect TRectOf(const QRect& r) { return Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }
QRect QRectOf(const TRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)); }

}  // namespace

QRect TGraphicControl::VisibleQRect() const {
  QRect r(0, 0, width(), height());
  // Each ancestor up to the window cuts what the control can show; positions are
  // summed in 64 bits, as widgets may stand millions of pixels off.
  int64_t dx = 0, dy = 0;
  const QWidget* w = this;
  while (!w->isWindow() && w->parentWidget() && !r.isEmpty()) {
    dx += w->x();
    dy += w->y();
    w = w->parentWidget();
    const int64_t left = std::clamp<int64_t>(-dx, INT_MIN / 2, INT_MAX / 2);
    const int64_t top = std::clamp<int64_t>(-dy, INT_MIN / 2, INT_MAX / 2);
    r &= QRect(int(left), int(top), w->width(), w->height());
  }
  if (r.isEmpty()) return QRect(r.topLeft(), QSize(0, 0));
  return QRect(r.topLeft(), FrontSizeFor(r.size()));
}

TRect TGraphicControl::VisibleRect() const {
  return TRectOf(VisibleQRect());
}

QRect TGraphicControl::FrontRectFor(const QRect& shown) const {
  if (shown.isEmpty()) return shown;
  // Per side: the margins where the control goes on, the shown part kept in the
  // middle, moved inward at the control's edges.
  auto span = [](int from, int length, int whole, int& start, int& size) {
    size = int(std::min<int64_t>(int64_t(length) + 2 * FrontMargin, std::max(whole, length)));
    const int64_t centred = int64_t(from) - (size - length) / 2;
    start = int(std::clamp<int64_t>(centred, std::min<int64_t>(0, from), std::max<int64_t>(int64_t(whole) - size, from)));
  };
  int left = 0, top = 0, w = 0, h = 0;
  span(shown.left(), shown.width(), width(), left, w);
  span(shown.top(), shown.height(), height(), top, h);
  if (w > MaxFrontSide || h > MaxFrontSide || int64_t(w) * h > MaxFrontPixels) return shown;
  return QRect(left, top, w, h);
}

std::unique_ptr<uint32_t[]> TGraphicControl::NewFrontPixels(size_t pixels) {
  // Not cleared: the pages are touched only where the image is filled or painted.
  return pixels ? std::make_unique_for_overwrite<uint32_t[]>(pixels) : nullptr;
}

void TGraphicControl::ReuseFront(QSize size) {
  const size_t pixels = size_t(std::max(0, size.width())) * size_t(std::max(0, size.height()));
  // Far fewer pixels than kept (a window made much smaller, the control scrolled
  // out of view) give the memory back.
  if (pixels > FStorePixels || pixels < FStorePixels / 4) {
    FFront = QImage();
    FStore = NewFrontPixels(pixels);
    FStorePixels = pixels;
    if (pixels) ++FFrontAllocations;
  }
  FFront = pixels ? QImage(reinterpret_cast<uchar*>(FStore.get()), size.width(), size.height(),
                           qsizetype(size.width()) * sizeof(uint32_t), QImage::Format_RGB32)
                  : QImage();
}

void TGraphicControl::SyncFront() {
  const QRect shown = VisibleQRect();
  const QRect have = FrontRect();
  // The view moving inside the image, or nothing shown: the image stays.
  if (have.contains(shown) && (!shown.isEmpty() || have.isEmpty())) return;
  const QRect want = FrontRectFor(shown);
  if (want == have) return;
  ReleaseCanvases();
  // Only painted pixels are worth keeping: those still to be painted (all of them
  // after a zoom; the margins after a whole repaint) are not moved.
  const QRect keep = (QRegion(want & have) - FDirty).boundingRect();
  // Pixels that are not kept are left as they are: each is marked for painting
  // below, and a paint fills every pixel it paints before it is shown.
  if (want.size() == have.size() && !keep.isEmpty()) {
    // A scroll: the kept pixels move within the image row by row, in the order that
    // reads each row before it is written.
    const QPoint from = keep.topLeft() - have.topLeft(), to = keep.topLeft() - want.topLeft();
    const int width = keep.width(), height = keep.height();
    uchar* const bits = FFront.bits();
    const qsizetype stride = FFront.bytesPerLine();
    auto row = [&](int y) { return reinterpret_cast<uint32_t*>(bits + qsizetype(y) * stride); };
    const size_t bytes = size_t(width) * sizeof(uint32_t);
    if (to.y() <= from.y()) {
      for (int i = 0; i < height; ++i) std::memmove(row(to.y() + i) + to.x(), row(from.y() + i) + from.x(), bytes);
    } else {
      for (int i = height - 1; i >= 0; --i)
        std::memmove(row(to.y() + i) + to.x(), row(from.y() + i) + from.x(), bytes);
    }
  } else if (keep.isEmpty()) {
    // Nothing kept (a zoom, a jump, a new size): the pixels there are serve again.
    ReuseFront(want.size());
  } else {
    // A new size that keeps painted pixels: they are copied over into new ones.
    std::unique_ptr<uint32_t[]> store = NewFrontPixels(size_t(want.width()) * size_t(want.height()));
    QImage next(reinterpret_cast<uchar*>(store.get()), want.width(), want.height(),
                qsizetype(want.width()) * sizeof(uint32_t), QImage::Format_RGB32);
    {
      QPainter p(&next);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(keep.topLeft() - want.topLeft(), FFront, keep.translated(-have.topLeft()));
    }
    FFront = std::move(next);
    FStore = std::move(store);
    FStorePixels = size_t(want.width()) * size_t(want.height());
    ++FFrontAllocations;
  }
  // What was not kept comes into view unpainted.
  FDirty = (FDirty + (QRegion(want) - QRegion(keep))) & want;
  FFrontOrigin = want.topLeft();
  FCanvas->SetViewportOrg(-want.left(), -want.top());
}

void TGraphicControl::Invalidate() {
  // The image as it lies and where it will lie for what is shown now; nothing is
  // made here, as a control that is never shown needs no image.
  FDirty = QRegion(FrontRect()) + VisibleQRect();
  FInvalidatedSinceStrip = true;
  update();
}

void TGraphicControl::Invalidate(const TRect& Rect) {
  const int64_t l = std::min(Rect.Left, Rect.Right), r = std::max(Rect.Left, Rect.Right);
  const int64_t t = std::min(Rect.Top, Rect.Bottom), b = std::max(Rect.Top, Rect.Bottom);
  // What is beyond both is painted when it comes into the image.
  const QRect front = FrontRect().united(VisibleQRect());
  // Cut to the front first: the rectangle's own size may not fit an int.
  const int64_t cl = std::max<int64_t>(l, front.left()), cr = std::min<int64_t>(r, int64_t(front.left()) + front.width());
  const int64_t ct = std::max<int64_t>(t, front.top()), cb = std::min<int64_t>(b, int64_t(front.top()) + front.height());
  if (cl >= cr || ct >= cb) return;
  const QRect part(int(cl), int(ct), int(cr - cl), int(cb - ct));
  FDirty += part;
  update(part);
}

void TGraphicControl::Update() {
  if (!FStraight) {
    SyncFront();
    PaintFront();
  }
  TControl::Update();
}

namespace {

// The rectangles a partial paint renders: the box of the region unless that would
// paint much more than the region (two boxes far apart), then the region's own.
std::vector<QRect> PaintRectsOf(const QRegion& region) {
  const QRect box = region.boundingRect();
  if (region.rectCount() <= 1 || region.rectCount() > 16) return {box};
  int64_t area = 0;
  for (const QRect& r : region) area += int64_t(r.width()) * r.height();
  if (int64_t(box.width()) * box.height() <= 2 * area + 4096) return {box};
  return std::vector<QRect>(region.begin(), region.end());
}

}  // namespace

QRect TGraphicControl::AheadOf(const QRect& shown, const QRect& strip) {
  QRect ahead = strip;
  if (strip.top() == shown.top() && strip.bottom() == shown.bottom() && strip.width() < PaintAhead) {
    if (strip.left() == shown.left()) ahead.setLeft(strip.right() + 1 - PaintAhead);
    else if (strip.right() == shown.right()) ahead.setRight(strip.left() - 1 + PaintAhead);
  } else if (strip.left() == shown.left() && strip.right() == shown.right() && strip.height() < PaintAhead) {
    if (strip.top() == shown.top()) ahead.setTop(strip.bottom() + 1 - PaintAhead);
    else if (strip.bottom() == shown.bottom()) ahead.setBottom(strip.top() - 1 + PaintAhead);
  }
  return ahead;
}

void TGraphicControl::ReleaseCanvases() {
  FCanvas->ReleaseDevice();
  FPaintCanvas->ReleaseDevice();
}

void TGraphicControl::PreparePaintCanvas(const TRect& Box) {
  const TPoint origin = FCanvas->GetViewportOrg();
  FPaintCanvas->SetViewportOrg(origin.X, origin.Y);
  FPaintCanvas->SetSystemClip(nullptr);
  FPaintCanvas->SelectClipRgn(nullptr);
  // The part is the paint's own clip, as a window's update region is: a shape that
  // takes its clip away again (after a gradient, say) still paints there only. The
  // whole image needs none, and fills without a clip take Qt's quicker ways.
  const QRect device = QRectOf(Box).translated(origin.X, origin.Y);
  if (!device.contains(QRect(QPoint(0, 0), FFront.size()))) FPaintCanvas->SetSystemClip(&device);
  FPaintPart = QRectOf(Box) & FrontRect();
}

void TGraphicControl::FillPaintPart(const TRect& Box, TColor Color) {
  if (!FPainting) return;
  const QRect part = QRectOf(Box) & FPaintPart;
  if (part.isEmpty()) return;
  // Whatever a canvas drew before is in the pixels first.
  ReleaseCanvases();
  const uint32_t pixel = 0xFF000000u | (QColorOf(Color).rgb() & 0xFFFFFFu);
  const QRect at = part.translated(-FFrontOrigin);
  uchar* const bits = FFront.bits();
  const qsizetype stride = FFront.bytesPerLine();
  uchar* const first = bits + qsizetype(at.top()) * stride + qsizetype(at.left()) * sizeof(uint32_t);
  // White, the usual page, is one byte repeated (the alpha byte included): memset
  // fills it at the memory's pace, and whole rows in one go.
  const uchar byte = uchar(pixel);
  if (pixel == 0x01010101u * byte) {
    if (at.width() * qsizetype(sizeof(uint32_t)) == stride) {
      std::memset(first, byte, size_t(stride) * size_t(at.height()));
    } else {
      const size_t bytes = size_t(at.width()) * sizeof(uint32_t);
      for (int y = 0; y < at.height(); ++y) std::memset(first + y * stride, byte, bytes);
    }
    return;
  }
  for (int y = 0; y < at.height(); ++y) {
    uint32_t* line = reinterpret_cast<uint32_t*>(first + y * stride);
    std::fill(line, line + at.width(), pixel);
  }
}

void TGraphicControl::PaintFront() {
  if (FPainting || FDirty.isEmpty()) return;
  const QRect front = FrontRect();
  const QRect shown = ShownQRect();
  QRegion dirty = FDirty & shown;
  if (dirty.isEmpty()) return;
  // A strip scrolled in at an edge is painted a little beyond the edge too: the next
  // steps the same way then find their pixels painted, and each shape the strips
  // cross is set up once for several steps instead of at every one.
  if (dirty.rectCount() == 1 && !FPaintingStraight) {
    const QRect strip = dirty.boundingRect();
    const QRect ahead = AheadOf(shown, strip);
    if (ahead != strip) {
      // Strips that each follow a repaint of everything find nothing painted ahead.
      if (!FStripPainted || !FInvalidatedSinceStrip) dirty = FDirty & ahead;
      FStripPainted = true;
      FInvalidatedSinceStrip = false;
    }
  }
  FDirty -= dirty;
  FPainting = true;
  struct TReset {
    TGraphicControl& c;
    bool Clipped = false;
    ~TReset() {
      if (Clipped) c.FCanvas->SelectClipRgn(nullptr);
      c.FPaintCanvas->SetSystemClip(nullptr);
      c.ReleaseCanvases();
      c.FPainting = false;
    }
  } reset{*this};
  if (!HasStyle(csOpaque)) {
    ReleaseCanvases();
    QPainter p(&FFront);
    for (const QRect& r : dirty) p.fillRect(r.translated(-front.topLeft()), QColorOf(Color()));
  }
  if (dirty.rectCount() == 1 && dirty.boundingRect() == front) {
    // The whole picture: the canvas keeps whatever clip its user set, and only a
    // canvas without one is handed on to PaintCanvas.
    const TRect whole = TRectOf(front);
    FPaintPart = QRect();
    if (FCanvas->ClipRect() == whole) PreparePaintCanvas(whole);
    Paint();
    return;
  }
  for (const QRect& r : PaintRectsOf(dirty)) {
    reset.Clipped = true;
    FCanvas->IntersectClipRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    PreparePaintCanvas(TRectOf(r));
    Paint();
    FCanvas->SelectClipRgn(nullptr);
    reset.Clipped = false;
  }
}

void TGraphicControl::BoundsChanged() {
  // What the control shows may depend on its size; the visible part is painted anew.
  Invalidate();
}

TGraphicControl::TStraightWay TGraphicControl::PaintStraight(QPaintEvent* e) {
  if (!FFront.isNull() || FPainting) return swNone;
  const QRect shown = VisibleQRect();
  // Nothing of the control shows: the paint fills the background, which needs no image.
  if (shown.isEmpty()) return swElsewhere;
  QPainter p(this);
  // Qt hands the paint a painter on the window's surface, placed for this control:
  // where that surface is a plain 32-bit image at one pixel per pixel and the whole
  // shown part lies in it, the control paints there itself.
  QPaintEngine* engine = p.paintEngine();
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  QBackingStore* const store = backingStore();
  // A paint into a picture of the control (a grab) is no paint of the window.
  if (!device || !store || store->paintDevice() != device) return swElsewhere;
  if (engine->type() != QPaintEngine::Raster || device->devType() != QInternal::Image) return swNone;
  auto* surface = static_cast<QImage*>(device);
  if (surface->format() != QImage::Format_RGB32 && surface->format() != QImage::Format_ARGB32_Premultiplied)
    return swNone;
  if (surface->devicePixelRatio() != 1.0) return swNone;
  const QTransform t = p.deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::round(t.dx()) || t.dy() != std::round(t.dy()))
    return swNone;
  const QRect at = shown.translated(int(t.dx()), int(t.dy()));
  if (!surface->rect().contains(at)) return swNone;
  // A part beyond a capped shown part is left to the front image's way, which fills it.
  if (!(e->region() - QRegion(shown)).isEmpty()) return swNone;
  p.end();
  const qsizetype stride = surface->bytesPerLine();
  uchar* const first = surface->bits() + qsizetype(at.top()) * stride + qsizetype(at.left()) * qsizetype(sizeof(uint32_t));
  FFront = QImage(first, at.width(), at.height(), stride, surface->format());
  FFrontOrigin = shown.topLeft();
  FCanvas->SetViewportOrg(-shown.left(), -shown.top());
  FDirty = e->region() & shown;
  FStraight = true;
  FPaintingStraight = true;
  // The image over the window's pixels never outlives the paint, whatever Paint does.
  struct TEnd {
    TGraphicControl& c;
    ~TEnd() {
      c.FPaintingStraight = false;
      c.ReleaseCanvases();
      c.FFront = QImage();
      c.FDirty = QRegion();
    }
  } end{*this};
  PaintFront();
  return swPainted;
}

void TGraphicControl::DropFront() {
  ReleaseCanvases();
  FFront = QImage();
  FStore.reset();
  FStorePixels = 0;
  FDirty = QRegion();
}

void TGraphicControl::paintEvent(QPaintEvent* e) {
  const TStraightWay way = PaintStraight(e);
  if (way == swPainted) return;
  // A control painting straight into its window paints a grab through a front
  // image of its own, given up after it; a window it cannot paint into makes it keep one.
  const bool passing = way == swElsewhere && FStraight && FFront.isNull();
  if (way == swNone) FStraight = false;
  struct TDrop {
    TGraphicControl& c;
    bool Drop;
    ~TDrop() {
      if (Drop) c.DropFront();
    }
  } drop{*this, passing};
  SyncFront();
  PaintFront();
  ReleaseCanvases();
  QPainter p(this);
  const QRect asked = e->region().boundingRect() & FrontRect();
  if (!asked.isEmpty()) p.drawImage(asked.topLeft(), FFront, asked.translated(-FFrontOrigin));
  // The part of the control beyond a capped front image shows the background.
  const QRegion uncovered = e->region() - FrontRect();
  if (!uncovered.isEmpty()) {
    const QColor background = QColorOf(Color());
    for (const QRect& r : uncovered) p.fillRect(r, background);
  }
}
