// Visual controls over QWidget: the control base with the class library's
// properties and events, mouse input turned into MouseDown/MouseMove/MouseUp with
// a shift state, an emulated cursor position with confinement, and the graphic
// control whose canvas is a persistent image that paint events only blit.
//
// Ownership: a TControl is both a QWidget (its Parent shows it) and a TComponent
// (its Owner frees it). Either may delete it, exactly once: the destructor leaves
// the owner's list (TComponent) and the parent's children (QWidget) before memory
// goes. A control frees the components it owns in its own destructor, while it is
// still a whole TControl, so that no child is destroyed into a half-torn parent.
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "graphics/Canvas.h"
#include "components/Components.h"
#include "components/Cursors.h"
#include "types/TypInfo.h"
#include "types/Types.h"

class QMouseEvent;

// ---------------------------------------------------------------------------
// Shift state: modifier keys and mouse buttons held, and the double-click mark.
enum TShiftStateItem : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
DECLARE_ENUM_TYPEINFO(TShiftStateItem, "ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble")

class TShiftState {
 public:
  constexpr TShiftState() = default;
  constexpr TShiftState(std::initializer_list<TShiftStateItem> items) {
    for (TShiftStateItem i : items) FBits |= Bit(i);
  }
  static constexpr TShiftState FromBits(uint8_t bits) {
    TShiftState s;
    s.FBits = bits & 0x7F;
    return s;
  }
  constexpr uint8_t Bits() const { return FBits; }
  constexpr bool Contains(TShiftStateItem i) const { return (FBits & Bit(i)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TShiftState& Include(TShiftStateItem i) {
    FBits |= Bit(i);
    return *this;
  }
  constexpr TShiftState& Exclude(TShiftStateItem i) {
    FBits &= uint8_t(~Bit(i));
    return *this;
  }
  friend constexpr TShiftState operator+(TShiftState a, TShiftState b) { return FromBits(a.FBits | b.FBits); }
  friend constexpr TShiftState operator-(TShiftState a, TShiftState b) { return FromBits(a.FBits & ~b.FBits); }
  friend constexpr TShiftState operator*(TShiftState a, TShiftState b) { return FromBits(a.FBits & b.FBits); }
  friend constexpr bool operator==(TShiftState a, TShiftState b) = default;

 private:
  static constexpr uint8_t Bit(TShiftStateItem i) { return uint8_t(1u << i); }
  uint8_t FBits = 0;
};
namespace typinfo_detail {
template <>
struct SetBits<TShiftState> {
  static uint64_t ToBits(const TShiftState& s) { return s.Bits(); }
  static TShiftState FromBits(int64_t v) { return TShiftState::FromBits(uint8_t(v)); }
};
}  // namespace typinfo_detail
DECLARE_SET_TYPEINFO(TShiftState, TShiftStateItem)

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
DECLARE_ENUM_TYPEINFO(TMouseButton, "mbLeft", "mbRight", "mbMiddle")

enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
DECLARE_ENUM_TYPEINFO(TAlign, "alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient")

enum TDragState : uint8_t { dsDragEnter, dsDragLeave, dsDragMove };
DECLARE_ENUM_TYPEINFO(TDragState, "dsDragEnter", "dsDragLeave", "dsDragMove")

// Flags describing how a control behaves; only the ones marked are acted upon here.
enum TControlStyleItem : uint8_t {
  csAcceptsControls,
  csCaptureMouse,
  csDesignInteractive,
  csClickEvents,       // acted upon: a left press and release inside gives Click
  csFramed,
  csSetCaption,
  csOpaque,            // acted upon: the control paints every pixel, no background fill
  csDoubleClicks,      // acted upon: without it a double click arrives as a plain press
  csFixedWidth,
  csFixedHeight,
  csNoDesignVisible,
  csReplicatable,
  csNoStdEvents,
  csDisplayDragImage,
  csReflector,
  csActionClient,
  csMenuEvents
};
using TControlStyle = uint32_t;
constexpr TControlStyle ControlStyleBit(TControlStyleItem i) { return TControlStyle(1) << i; }

// Event types, as the class library passes them.
using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TStartDragEvent = std::function<void(TObject* Sender)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;

const TTypeInfo& TypeInfoMouseEvent();
const TTypeInfo& TypeInfoMouseMoveEvent();
const TTypeInfo& TypeInfoDragOverEvent();
const TTypeInfo& TypeInfoDragDropEvent();
const TTypeInfo& TypeInfoStartDragEvent();
const TTypeInfo& TypeInfoEndDragEvent();

// ---------------------------------------------------------------------------
// The cursor position, in screen coordinates. A Qt program cannot confine the real
// pointer, so confinement is emulated: while a rectangle is set, every position the
// controls receive (and GetCursorPos) is clamped into it, right and bottom edges
// excluded as on the desktop.
bool GetCursorPos(TPoint& p);
bool SetCursorPos(int X, int Y);
bool ClipCursor(const TRect* r);  // nullptr releases
bool GetClipCursor(TRect& r);     // the whole desktop when nothing is confined
// Whether a confinement is active (not a desktop call; for tests and diagnostics).
bool CursorClipped();

class TControl : public QWidget, public TComponent {
 public:
  explicit TControl(TComponent* AOwner = nullptr);
  ~TControl() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // The widget that shows this control; nullptr for none. Setting a parent also
  // applies Visible and Align inside it.
  QWidget* Parent() const { return parentWidget(); }
  void SetParent(QWidget* AParent);

  int Left() const { return x(); }
  int Top() const { return y(); }
  int Width() const { return width(); }
  int Height() const { return height(); }
  void SetLeft(int Value) { SetBounds(Value, Top(), Width(), Height()); }
  void SetTop(int Value) { SetBounds(Left(), Value, Width(), Height()); }
  void SetWidth(int Value) { SetBounds(Left(), Top(), Value, Height()); }
  void SetHeight(int Value) { SetBounds(Left(), Top(), Width(), Value); }
  // Moves and sizes at once; a size change reaches Resize before this returns.
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return Rect(Left(), Top(), Left() + Width(), Top() + Height()); }
  TRect ClientRect() const { return Rect(0, 0, Width(), Height()); }
  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }
  TPoint ClientOrigin() const { return ClientToScreen(Point(0, 0)); }
  TPoint ClientToScreen(const TPoint& p) const;
  TPoint ScreenToClient(const TPoint& p) const;

  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value);
  // The hint shows as a tooltip only while the effective ShowHint holds: the
  // parent's when ParentShowHint is set, else the control's own.
  bool ShowHint() const;
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value);
  // Shows the hint at once at a screen position (the hint that hovering would show
  // after a delay); nothing when hints are off or the hint is empty.
  void ActivateHint(const TPoint& ScreenPos);

  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
  bool HasStyle(TControlStyleItem i) const { return (FControlStyle & ControlStyleBit(i)) != 0; }

  // Repaint requests: Invalidate asks for a paint at the next turn of the event
  // loop; Update carries out a pending request now; Repaint and Refresh do both.
  virtual void Invalidate();
  virtual void Update();
  void Repaint();
  void Refresh() { Repaint(); }
  void BringToFront() { raise(); }
  void SendToBack() { lower(); }

  // Class-library drag and drop between controls of this program.
  void BeginDrag(bool Immediate, int Threshold = -1);
  void EndDrag(bool Drop);
  bool Dragging() const;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnResize;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TStartDragEvent OnStartDrag;
  TEndDragEvent OnEndDrag;

  // The handlers that a derived control overrides; each base version fires the
  // matching On* event, so an override calls it where the event should fire.
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void Resize();
  virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
  virtual void DragDrop(TObject* Source, int X, int Y);
  virtual void DoStartDrag();
  virtual void DoEndDrag(TObject* Target, int X, int Y);

 protected:
  // The control's size changed (before Resize runs).
  virtual void BoundsChanged() {}

  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend struct TControlAccess;
  void CheckSize();
  void ApplyToolTip();
  void WatchParent(QWidget* p);
  // The control-local position of a mouse event after the emulated confinement.
  TPoint DeliveredPos(const QMouseEvent* e) const;

  bool FVisible = true;
  bool FEnabled = true;
  TAlign FAlign = alNone;
  TColor FColor = clBtnFace;
  TCursor FCursor = crDefault;
  std::string FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TControlStyle FControlStyle = ControlStyleBit(csCaptureMouse) | ControlStyleBit(csClickEvents) |
                                ControlStyleBit(csSetCaption) | ControlStyleBit(csDoubleClicks);
  bool FClicked = false;
  QSize FKnownSize{0, 0};
  QWidget* FWatchedParent = nullptr;
};

// A control without children that draws itself on its Canvas in Paint.
//
// The picture on screen is kept in a front image that covers only the part of the
// control its parents show and a margin around it (a drawing control at a high zoom
// is far larger than any window), so memory follows the window, not the control.
// It is made when first needed: a control that is never shown or painted holds none,
// and a shown control that nothing draws on between paints paints straight into its
// window's pixels and holds none either (the picture is then not kept twice).
// Painting and Canvas() work in control coordinates throughout. Only the shown part
// is painted; when the control is scrolled, the view moves over the front image and
// only the strip that comes into view is painted, and the image's pixels move only
// when the view leaves it.
class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner = nullptr);
  ~TGraphicControl() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // Draws into the control's front image, in control coordinates. Inside Paint it
  // renders the control; elsewhere (rubber bands, outlines) it changes the picture
  // on screen until the next paint of that part, as drawing on a window's surface does.
  TCanvas& Canvas();
  // A copy of the shown part of the front image as it stands, with pending canvas
  // drawing flushed. Its pixel (0, 0) shows the control's point FrontOrigin().
  QImage FrontImage();
  TPoint FrontOrigin();
  // The memory held for the front image's pixels, and how many times it was
  // taken afresh (for tests and diagnostics).
  size_t FrontBytes() const { return FStorePixels * sizeof(uint32_t); }
  uint64_t FrontAllocations() const { return FFrontAllocations; }
  // The part of the control that its parents show, in control coordinates: the
  // whole control for one without a parent. Never more than the caps below, so
  // that a huge parent cannot exhaust memory either; beyond them the control shows
  // its colour.
  TRect VisibleRect() const;
  static constexpr int MaxFrontSide = 8192;
  static constexpr int64_t MaxFrontPixels = int64_t(1) << 25;
  // The shown part's size for a visible part of the given size.
  static QSize FrontSizeFor(QSize visible);
  // How far the front image reaches past the shown part on each side, where the
  // control goes on and the caps leave room: enough that scrolling back over what
  // was just shown finds it painted and the image moves its pixels only every few
  // hundred pixels scrolled.
  static constexpr int FrontMargin = 256;
  // A strip narrower than this scrolled in at an edge of the shown part is painted
  // out to this width, into the image beyond the edge; not when the whole control
  // was invalidated between the last strip and this one, which throws away what is
  // painted ahead before it is shown.
  static constexpr int PaintAhead = 128;

  // The whole control is painted again at the next paint.
  void Invalidate() override;
  // Only the part Rect (control coordinates) is painted again; what lies outside
  // the visible part is painted when it comes into view.
  void Invalidate(const TRect& Rect);
  void Update() override;

 protected:
  // Renders the control through Canvas(); the base fills nothing. A partial paint
  // runs it with the canvas clipped to the part, whose box is Canvas().ClipRect().
  virtual void Paint() {}
  bool Painting() const { return FPainting; }
  // Inside Paint: a second canvas on the front image, placed and clipped as Canvas()
  // is for the part being painted, with a pen, brush, font and modes of its own. A
  // control that renders through it draws straight into the picture on screen and
  // leaves the state that users of Canvas() set between paints (rubber bands in XOR)
  // as they set it.
  TCanvas& PaintCanvas() { return *FPaintCanvas; }
  // Whether PaintCanvas serves this paint: not when a user of Canvas() has clipped
  // it for a paint of the whole picture, which then goes through Canvas().
  bool PaintCanvasReady() const { return FPainting && !FPaintPart.isEmpty(); }
  // Inside Paint: sets the pixels of the part Box (control coordinates) of the front
  // image that is being painted to Color, straight into the image: the solid fill
  // that starts a paint, without a painter's setup for it.
  void FillPaintPart(const TRect& Box, TColor Color);

  void BoundsChanged() override;
  void paintEvent(QPaintEvent* e) override;

 private:
  class TFrontTarget;
  // Paints the event's part straight into the window's surface, where Qt has the
  // window in a plain image and the control keeps no front image: the picture is
  // then neither held twice nor copied (swPainted). Where the window's surface does
  // not allow it the front image serves from then on (swNone); a paint that goes to a
  // picture of the control (a grab) or shows none of it is not the window's (swElsewhere).
  enum TStraightWay : uint8_t { swPainted, swNone, swElsewhere };
  TStraightWay PaintStraight(QPaintEvent* e);
  // Gives up the front image and its pixels.
  void DropFront();
  // A control that painted straight into its window takes a front image, painted
  // whole, before anything is drawn on it between paints.
  void LeaveStraight();
  // Moves the front image over the visible part when the view has left it: kept
  // pixels stay where they are in control coordinates, and what is new in the
  // image is marked for painting.
  void SyncFront();
  QRect FrontRect() const { return QRect(FFrontOrigin, FFront.size()); }
  QRect VisibleQRect() const;
  // The part of the front image that is shown.
  QRect ShownQRect() const { return VisibleQRect() & FrontRect(); }
  // The strip with what lies beyond it out to PaintAhead, where it runs along a
  // whole edge of the shown part; otherwise the strip.
  static QRect AheadOf(const QRect& shown, const QRect& strip);
  // Where the front image lies for a shown part: that part and the margins around
  // it, inside the control.
  QRect FrontRectFor(const QRect& shown) const;
  // Paints what is to be painted in the shown part; the rest waits until it is shown.
  void PaintFront();
  // Makes the front image one of the size over the kept pixels when there are
  // enough of them and not many too many, else over new ones; its pixels are left
  // as they were.
  void ReuseFront(QSize size);
  static std::unique_ptr<uint32_t[]> NewFrontPixels(size_t pixels);
  // Ends both canvases' drawing, before the front image's pixels move or go.
  void ReleaseCanvases();
  // Gives PaintCanvas the place of Canvas() and the clip Box (control coordinates).
  void PreparePaintCanvas(const TRect& Box);
  // The part of the front image being painted, in control coordinates.
  QRect FPaintPart;
  // Whether a strip has been painted, and whether the whole control was
  // invalidated since the last one (see PaintAhead).
  bool FStripPainted = false;
  bool FInvalidatedSinceStrip = false;

  // The front image's pixels, kept across sizes: a zoom or a jump at an unchanged
  // window reuses them instead of faulting in fresh pages.
  std::unique_ptr<uint32_t[]> FStore;
  size_t FStorePixels = 0;
  uint64_t FFrontAllocations = 0;
  // Over FStore; never shared, so that the pixels can be reused.
  QImage FFront;
  // The control point shown by the front image's pixel (0, 0).
  QPoint FFrontOrigin;
  // What is to be painted, in control coordinates.
  QRegion FDirty;
  std::unique_ptr<TFrontTarget> FTarget;
  std::unique_ptr<TCanvas> FCanvas;
  // The second canvas, over a target of its own: a painter on the front image is
  // one canvas's at a time, and each target ends the other's before it begins.
  std::unique_ptr<TFrontTarget> FPaintTarget;
  std::unique_ptr<TCanvas> FPaintCanvas;
  bool FPainting = false;
  // The paints so far went straight into the window and no front image is kept.
  bool FStraight = false;
  // A paint straight into the window is under way: it paints the event's part and
  // nothing beyond, as the window's pixels there are not the control's to change.
  bool FPaintingStraight = false;
};

// Adds to a derived control's registration the inherited members that a drawing
// control publishes: Enabled, Visible, ShowHint and the click, drag and mouse
// events (Left, Top, Width, Height, Cursor and Hint come with TControl, Name and
// Tag with TComponent):
//   static const TClassInfo info = PublishGraphicControlMembers(
//       TClassInfo::Derive<TMyControl>("TMyControl", TGraphicControl::StaticClassInfo()))
//       .Property(...);
template <class T>
TClassBuilder<T>&& PublishGraphicControlMembers(TClassBuilder<T>&& b) {
  static_assert(std::is_base_of_v<TControl, T>, "only controls have these members");
  return std::move(b)
      .Property("Enabled", &TControl::Enabled, &TControl::SetEnabled, true)
      .Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
      .Property("Visible", &TControl::Visible, &TControl::SetVisible, true)
      .Event("OnClick", static_cast<TNotifyEvent T::*>(&TControl::OnClick))
      .Event("OnDblClick", static_cast<TNotifyEvent T::*>(&TControl::OnDblClick))
      .Event("OnDragDrop", static_cast<TDragDropEvent T::*>(&TControl::OnDragDrop), TypeInfoDragDropEvent())
      .Event("OnDragOver", static_cast<TDragOverEvent T::*>(&TControl::OnDragOver), TypeInfoDragOverEvent())
      .Event("OnMouseDown", static_cast<TMouseEvent T::*>(&TControl::OnMouseDown), TypeInfoMouseEvent())
      .Event("OnMouseMove", static_cast<TMouseMoveEvent T::*>(&TControl::OnMouseMove), TypeInfoMouseMoveEvent())
      .Event("OnMouseUp", static_cast<TMouseEvent T::*>(&TControl::OnMouseUp), TypeInfoMouseEvent());
}

// Lays out the aligned controls among the children of parent (top, bottom, left,
// right, then client), in their stacking order. Runs by itself when the parent or
// an aligned control changes size; callable after bulk changes.
void AlignControls(QWidget* parent);
