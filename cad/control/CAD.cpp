// The drawing control: construction with its defaults, destruction, the published
// property setters and their registration, and the overrides of the base control.
#include "control/CAD.h"
#include "control/PickIndex.h"
#include "links/LinkHops.h"

#include <cmath>
#include <string>
#include <utility>

#include "components/Services.h"
#include "document/StreamHelpers.h"
#include "io/TextUtils.h"

namespace {

// Handle fill colour shared by every control in the program, not kept per control: HandleFillColor
// reads it, and SetColorOfHot on any control overwrites it, so the control set last decides it for
// all. It stays clLime until some control sets ColorOfHot.
TColor GHandleFillColor = clLime;

// Sets a flag for a scope and clears it afterwards, also when a setter throws.
class TBusyScope {
 public:
  // Writes false on exit rather than the value the flag had on entry, so a scope opened inside
  // another ends the outer one's Busy too.
  explicit TBusyScope(bool& flag) : FFlag(flag) { FFlag = true; }
  ~TBusyScope() { FFlag = false; }

 private:
  bool& FFlag;
};

// Falls back to 96 when the screen reports no positive density, so the millimetre and pixel
// conversions below never divide by zero.
int ScreenPixelsPerInch() {
  const int ppi = Screen->PixelsPerInch();
  return ppi > 0 ? ppi : 96;
}

// Page sides in millimetres, portrait (width before height).
struct TPageSize {
  uint32_t Width, Height;
};
// Indexed by TPageStyle from A0 to B5; CustomerPage has no entry, and its ordinal, 9, is the
// array's length. For example, A4 (ordinal 4) gives 210 x 297.
constexpr TPageSize kPageSizes[CustomerPage] = {{841, 1189}, {594, 841}, {420, 594}, {297, 420}, {210, 297},
                                                {148, 210},  {353, 500}, {257, 364}, {182, 257}};

}  // namespace

TColor HandleFillColor() { return GHandleFillColor; }
void SetHandleFillColor(TColor Value) { GHandleFillColor = Value; }

// ---- TLabel ----

const TClassInfo& TLabel::ClassInfo() const { return StaticClassInfo(); }

// Built once, on the first call, as a function-local static; it publishes Caption on top of the
// base control's properties.
const TClassInfo& TLabel::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TLabel>("TLabel", TGraphicControl::StaticClassInfo())
                                     .Property("Caption", &TLabel::Caption, &TLabel::SetCaption);
  return info;
}

// An unchanged caption returns early, so assigning the same text causes no repaint.
void TLabel::SetCaption(const std::string& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  Invalidate();
}

// Fills the whole client area with the control's colour, then draws the caption from the top-left
// corner, so any earlier text is covered.
void TLabel::Paint() {
  TCanvas& c = Canvas();
  c.Brush().SetColor(Color());
  c.Brush().SetStyle(bsSolid);
  c.FillRect(ClientRect());
  c.TextOut(0, 0, FCaption);
}

// ---- TMyCAD: construction and destruction ----

TMyCAD::TMyCAD(TComponent* AOwner) : TGraphicControl(AOwner) {
  FGridOperation = std::make_unique<TGridObject>();
  OffscreenBitmap = std::make_unique<TBitmap>();
  // Opaque means the control paints its whole area itself; the replicatable bit is cleared.
  SetControlStyle((ControlStyle() | ControlStyleBit(csOpaque)) & ~ControlStyleBit(csReplicatable));
  FBkBitmap = std::make_unique<TBitmap>();
  // The zoom is still 0 here, so the control keeps the size 0 x 0 until the host
  // sizes it; the page becomes 210 x 297 mm.
  SetPageStyle(A4);
  // A drawing always starts with one visible layer.
  AddLayer("Layer0", true);
  FPageHeadFont = std::make_unique<TFont>();
  FPageFootFont = std::make_unique<TFont>();
  FFont = std::make_unique<TFont>();
  FPen = std::make_unique<TPen>();
  FBrush = std::make_unique<TBrush>();
  FColorOfBackGround = clBlack;  // so that the setter below sees a change, as on a zeroed object
  SetColorOfBackGround(clWhite);
  // Zoom and ratio are only set to 1 after the page style, which left the size at 0 x 0 as the
  // comment above says.
  FZoom = 1.0;
  FRatio = 1.0;
  FUserData = std::make_unique<TUserData>();
  // Zeroed first so that SetUndoRedoSize(10) sees a change and does not return early.
  FUndoRedoSize = 0;
  SetUndoRedoSize(10);
  // Construction itself does not count as a change to the drawing.
  Modified = false;
  Loading = false;
  SetCursor(crCross);
}

TMyCAD::~TMyCAD() {
  // Everything goes quietly: no events and no repaint while the control dies.
  FDestroying = true;
  // Errors while tearing down are swallowed so that the destructor never throws.
  try {
    // Handlers are dropped first, so the clearing below cannot call back into the host.
    OnShapeDeleted = nullptr;
    OnDeleteLayer = nullptr;
    OnPaint = nullptr;
    // Every non-owning pointer into the shapes is cleared before the owning list goes, so none of
    // them is left pointing at a freed shape.
    Selection.clear();
    ActiveShape = nullptr;
    SelectedChild = nullptr;
    HoverShape = nullptr;
    HoverLinkPointShape = nullptr;
    ClickThroughShape = nullptr;
    ClipboardShapes.clear();
    PendingShape.reset();
    // Emptied before the shapes go, as their free notifications may read it.
    std::exchange(Shapes, {}).clear();
    // The undo store owns its clones, so clearing it frees them.
    UndoStore.clear();
    FUndoRedoSize = 0;
    DeleteAllLayersSilently();
    // Free notifications are removed from both labels; when one label serves as both, it is
    // removed only once.
    if (FLabelXY) FLabelXY->RemoveFreeNotification(this);
    if (FLabelValue && FLabelValue != FLabelXY) FLabelValue->RemoveFreeNotification(this);
    FLabelXY = FLabelValue = nullptr;
  } catch (...) {
  }
}

// No OnDeleteLayer event fires. Ids restart, so the next layer added gets id 0 and none is
// current. The result is always true.
bool TMyCAD::DeleteAllLayersSilently() {
  Layers.clear();
  CurrentLayerId = -1;
  NextLayerId = 0;
  return true;
}

// Shapes are marked changed even while the control is being destroyed; only the repaint is skipped
// then.
void TMyCAD::RequestRepaint() {
  ShapesChanged();
  if (!FDestroying) Invalidate();
}

// The flag tells Invalidate to leave the shape indexes alone. The local struct's destructor sets
// it back to false, also when Invalidate throws.
void TMyCAD::RepaintView() {
  if (FDestroying) return;
  FViewChangeOnly = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{FViewChangeOnly};
  Invalidate();
}

// Records the shape generation that this repaint covers.
void TMyCAD::Invalidate() {
  // From a host this may follow writes to shape fields: the indexes compare every
  // shape's box with the one they hold before they are used again.
  if (!FViewChangeOnly) ShapesChanged();
  FRepaintedGeneration = FShapeGeneration;
  TGraphicControl::Invalidate();
}

// A null shape, or one that is not found at its own ListIndex in the list, falls back to a full
// invalidate. Otherwise only that shape's trees are noted as changed before the repaint.
void TMyCAD::InvalidateShape(TMyShape* Shape) {
  if (FDestroying) return;
  if (!Shape || GetShapeByIndex(Shape->ListIndex) != Shape) {
    Invalidate();
    return;
  }
  NoteTreesChanged(TArrMyShape{Shape}, true);
  FRepaintedGeneration = FShapeGeneration;
  TGraphicControl::Invalidate();
}

// ---- setters ----

void TMyCAD::SetArrowAngle(int32_t Value) {
  // Only 0 to 359 is accepted; for example, 360 or -1 leaves the angle as it was, and no error is
  // raised.
  if (Value >= 0 && Value < 360) FArrowAngle = Value;
}

void TMyCAD::SetArrowLength(uint8_t Value) {
  // Only 10 to 80 is accepted; any other length is ignored without an error.
  if (Value >= 10 && Value <= 80) FArrowLength = Value;
}

// The caller's bitmap is converted to 24 bit in place before it is copied. A null clears the
// background. Only the view repaints.
void TMyCAD::SetBkBitmap(TBitmap* Value) {
  if (Value) {
    Value->SetPixelFormat(pf24bit);
    FBkBitmap->Assign(*Value);
  } else {
    FBkBitmap->Assign(nullptr);
  }
  RepaintView();
}

void TMyCAD::SetBkBitmapMode(TBkBitmapMode Value) {
  FBkBitmapMode = Value;
  RepaintView();
}

void TMyCAD::SetBrush(const TBrush* Value) {
  // Copies the settings into the owned brush. A null, or the control's own brush, is ignored.
  if (Value && Value != FBrush.get()) FBrush->Assign(*Value);
}

// An equal colour returns without a repaint; the constructor relies on this by setting black
// before white.
void TMyCAD::SetColorOfBackGround(TColor Value) {
  if (Value == FColorOfBackGround) return;
  FColorOfBackGround = Value;
  RepaintView();
}

// Also changes the program-wide handle fill colour, so handles on every control change with it.
void TMyCAD::SetColorOfHot(TColor Value) {
  FColorOfHot = Value;
  SetHandleFillColor(Value);
}

void TMyCAD::SetFont(const TFont* Value) {
  if (Value && Value != FFont.get()) FFont->Assign(*Value);
}

// Copies each grid setting through the owned object's setters. A null, or the control's own grid,
// is ignored.
void TMyCAD::SetGridOperation(const TGridObject* Value) {
  if (!Value || Value == FGridOperation.get()) return;
  FGridOperation->SetGridColor(Value->GridColor());
  FGridOperation->SetGridHeight(Value->GridHeight());
  FGridOperation->SetGridWidth(Value->GridWidth());
  FGridOperation->SetGridPenSize(Value->GridPenSize());
  FGridOperation->SetGridShow(Value->GridShow());
  FGridOperation->SetGridType(Value->GridType());
}

// The old label's free notification is kept while it still serves as LabelXY, since that link
// still needs it.
void TMyCAD::SetLabelValue(TLabel* Value) {
  if (Value == FLabelValue) return;
  if (FLabelValue && FLabelValue != FLabelXY) FLabelValue->RemoveFreeNotification(this);
  FLabelValue = Value;
  if (Value) Value->FreeNotification(this);
}

// Same rule as SetLabelValue, with the two labels' roles swapped.
void TMyCAD::SetLabelXY(TLabel* Value) {
  if (Value == FLabelXY) return;
  if (FLabelXY && FLabelXY != FLabelValue) FLabelXY->RemoveFreeNotification(this);
  FLabelXY = Value;
  if (Value) Value->FreeNotification(this);
}

// The selection made under the old layer rule is dropped whenever the rule changes.
void TMyCAD::SetOperateAllLayer(bool Value) {
  if (Value == FOperateAllLayer) return;
  FOperateAllLayer = Value;
  ClearSelection();
  RepaintView();
}

void TMyCAD::SetPageFootFont(const TFont* Value) {
  if (Value && Value != FPageFootFont.get()) FPageFootFont->Assign(*Value);
}

void TMyCAD::SetPageHeadFont(const TFont* Value) {
  if (Value && Value != FPageHeadFont.get()) FPageHeadFont->Assign(*Value);
}

void TMyCAD::SetPen(const TPen* Value) {
  if (Value && Value != FPen.get()) FPen->Assign(*Value);
}

void TMyCAD::SetRatio(double Value) {
  FRatio = Value;
  RepaintView();
}

// Negative values are ignored; 0 is accepted.
void TMyCAD::SetRotateConstraintDegree(int32_t Value) {
  if (Value >= 0) FRotateConstraintDegree = Value;
}

// Tools that draw a shape take the default branch and enter create mode. Every other tool listed
// maps to its own mode, and SpClose goes idle.
void TMyCAD::SetShapeTool(TDrawTool Value) {
  FShapeTool = Value;
  switch (Value) {
    case SpSelecting: InteractionMode = imSelect; break;
    case SpRotateSelecting: InteractionMode = imRotateSelect; break;
    case SpPolylinePolygonPointRemoving: InteractionMode = imRemoveNode; break;
    case SpPolylinePolygonPointAdding: InteractionMode = imAddNode; break;
    case SpDragWhole: InteractionMode = imDragWhole; break;
    case SpBrowse: InteractionMode = imBrowse; break;
    case SpClose: InteractionMode = imIdle; break;
    default:
      InteractionMode = imCreate;
      // A shape that was being drawn is given up; it never joined the list.
      if (PendingShape && ActiveShape == PendingShape.get()) ActiveShape = nullptr;
      // The pending shape is freed and the hover link point is reset, so the new tool starts with
      // nothing half drawn.
      PendingShape.reset();
      ActiveShape = nullptr;
      ResetHoverLinkPoint();
      break;
  }
  RepaintView();
}

void TMyCAD::SetSnapPixels(uint8_t Value) {
  // The snap must be smaller than the grid cell both ways. With a 10 x 8 grid, 7 is accepted while
  // 8 is ignored.
  if (Value < FGridOperation->GridWidth() && Value < FGridOperation->GridHeight()) FSnapPixels = Value;
}

void TMyCAD::SetTheUNIT(TUnits Value) {
  FTheUNIT = Value;
  RepaintView();
}

// Size 0 empties the history; any other size trims stored steps at once.
void TMyCAD::SetUndoRedoSize(uint8_t Value) {
  if (Value == FUndoRedoSize) return;
  FUndoRedoSize = Value;
  if (Value == 0) ClearUndo();
  else EvictUndoSteps(int(Value) + 1);  // a lowered size holds at once, not only at the next step
}

// ---- page size ----

int TMyCAD::PageMMToPixels(uint32_t MM) const {
  // Computes millimetres times zoom times pixels per inch over 25.4, rounded. For example, 210 mm
  // at zoom 1 and 96 ppi gives 793.7, so 794 pixels.
  return Round((long double)MM * FZoom * ScreenPixelsPerInch() / 25.4L);
}

// Compares the size with each standard page, with the sides swapped for landscape. For example,
// 297 x 210 in landscape gives A4, and a size that matches none gives CustomerPage.
TPageStyle TMyCAD::PageStyleOfSize(uint32_t W, uint32_t H, TPrinterOrientation Orientation) {
  for (int s = A0; s < CustomerPage; ++s) {
    TPageSize p = kPageSizes[s];
    if (Orientation == poLandscape) std::swap(p.Width, p.Height);
    if (p.Width == W && p.Height == H) return static_cast<TPageStyle>(s);
  }
  return CustomerPage;
}

void TMyCAD::SetPageStyle(TPageStyle Value) {
  // While Busy, SetBounds skips its size check and Resize does nothing, so sizing the control here
  // does not recompute the page.
  TBusyScope busy(Busy);
  FPageStyle = Value;
  // A standard style loads its portrait size; CustomerPage keeps the current sides.
  if (Value < CustomerPage) {
    FPageWidth = kPageSizes[Value].Width;
    FPageHeight = kPageSizes[Value].Height;
  }
  if (FPageOrientation == poLandscape) std::swap(FPageWidth, FPageHeight);
  // Only standard pages resize the control; a custom page leaves its pixel size alone.
  if (Value != CustomerPage) {
    SetWidth(PageMMToPixels(FPageWidth));
    SetHeight(PageMMToPixels(FPageHeight));
  }
}

// Computes the largest page side, in whole millimetres, that fits kMaxDrawingSide pixels at zoom 1
// on this screen, rounded down.
uint32_t TMyCAD::MaxPageMM() {
  return static_cast<uint32_t>(std::floor((long double)kMaxDrawingSide * 25.4L / ScreenPixelsPerInch()));
}

namespace {

// Throws before any field is touched, so a rejected side leaves the page unchanged.
void CheckPageSide(uint32_t MM) {
  const uint32_t most = TMyCAD::MaxPageMM();
  if (MM > most)
    throw EInvalidOperation("A page side of " + std::to_string(MM) + " mm is larger than a drawing can hold (" +
                            std::to_string(most) + " mm at most)");
}

}  // namespace

// The style is recomputed from both sides, and the control is resized only when they match a
// standard page. For example, width 210 with height 297 gives A4 and resizes the control.
void TMyCAD::SetPageWidth(uint32_t Value) {
  CheckPageSide(Value);
  TBusyScope busy(Busy);
  FPageWidth = Value;
  FPageStyle = PageStyleOfSize(Value, FPageHeight);
  if (FPageStyle != CustomerPage) SetWidth(PageMMToPixels(Value));
}

void TMyCAD::SetPageHeight(uint32_t Value) {
  CheckPageSide(Value);
  TBusyScope busy(Busy);
  FPageHeight = Value;
  FPageStyle = PageStyleOfSize(FPageWidth, Value);
  if (FPageStyle != CustomerPage) SetHeight(PageMMToPixels(Value));
}

// Reapplying the current style swaps the sides for the new orientation and resizes the control.
void TMyCAD::SetPageOrientation(TPrinterOrientation Value) {
  if (Value == FPageOrientation) return;
  FPageOrientation = Value;
  SetPageStyle(FPageStyle);
}

// Resizes the control to the page at the new zoom. Busy keeps Resize from turning the rounded
// pixel size back into millimetres.
void TMyCAD::SetZoom(double Value) {
  if (Value == FZoom) return;
  TBusyScope busy(Busy);
  FZoom = Value;
  // Only how the drawing is shown changes: the repaint this asks for leaves the
  // shapes, and the indexes of where they lie, as they are.
  struct TRestore {
    bool& Flag;
    bool Old;
    ~TRestore() { Flag = Old; }
  } restore{FViewChangeOnly, FViewChangeOnly};
  // The old value of the flag is restored on exit rather than cleared, so a caller that had
  // already set it keeps it.
  FViewChangeOnly = true;
  SetHeight(PageMMToPixels(FPageHeight));
  SetWidth(PageMMToPixels(FPageWidth));
}

// ---- overrides of the base control ----

void TMyCAD::Notification(TComponent* AComponent, TOperation Operation) {
  // When a label is freed, each field that names it is cleared; both are checked because one label
  // may serve both roles.
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FLabelXY) FLabelXY = nullptr;
  if (AComponent == FLabelValue) FLabelValue = nullptr;
}

// Throws before the base control is resized, so a rejected size leaves the bounds as they were.
void TMyCAD::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // The zoom and page setters size the control from a page already checked.
  if (!Busy && FZoom > 0 && FZoom < 1) {
    const long double zoom = FZoom;
    if (Round((long double)AWidth / zoom) > kMaxDrawingSide || Round((long double)AHeight / zoom) > kMaxDrawingSide)
      throw EInvalidOperation("A control of " + std::to_string(AWidth) + " x " + std::to_string(AHeight) +
                              " pixels at zoom " + FloatToStr(FZoom) + " shows a page larger than a drawing can hold (" +
                              std::to_string(kMaxDrawingSide) + " pixels a side)");
  }
  TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// Derives the page in millimetres from the control's size whenever the host resizes it; the
// setters that size the control themselves are kept out by Busy.
void TMyCAD::Resize() {
  if (Busy || FDestroying) return;
  TGraphicControl::Resize();
  // A zoom of 0 gives no page size; the constructor passes through here so.
  if (!(FZoom > 0) || !std::isfinite(FZoom)) return;
  // Pixels per millimetre at this zoom. For example, 96 ppi at zoom 1 gives 3.78, so 794 pixels
  // give a 210 mm side.
  const long double perMM = ScreenPixelsPerInch() * (long double)FZoom / 25.4L;
  // The largest control at zoom 1 rounds to a millimetre past the largest page.
  const auto pageSide = [&](int Pixels) {
    // Clamped between 0 and MaxPageMM, so the page setters' check cannot throw from here.
    return std::min(static_cast<uint32_t>(std::max(0, Round(Pixels / perMM))), MaxPageMM());
  };
  SetPageHeight(pageSide(Height()));
  SetPageWidth(pageSide(Width()));
  // After both sides are set, the style is fixed from the pair; setting one side at a time had
  // matched it against the other, older side.
  SetPageStyle(PageStyleOfSize(FPageWidth, FPageHeight));
}

// While the control is being destroyed, entering and leaving it reach no handler.
void TMyCAD::MouseEnter() {
  if (!FDestroying) TGraphicControl::MouseEnter();
}

void TMyCAD::MouseLeave() {
  if (!FDestroying) TGraphicControl::MouseLeave();
}

// ---- run-time type information ----

namespace {

// Type information for an event, given by its name and parameter-list text.
const TTypeInfo& EventType(const char* name, const char* params) {
  return TTypeInfo::Method(name, params);
}

// Accessors of the event fields that the control inherits from its base class.
template <class E>
auto Get(E TControl::*field) {
  // Reads an event field that is declared on TControl through a TMyCAD.
  return [field](TMyCAD& c) -> E { return c.*field; };
}
// Setter to match Get; it moves the new handler into the inherited field.
template <class E>
auto Set(E TControl::*field) {
  return [field](TMyCAD& c, E value) { c.*field = std::move(value); };
}

}  // namespace

// Every instance shares the one static description.
const TClassInfo& TMyCAD::ClassInfo() const { return StaticClassInfo(); }

// Each event type is created once, on the first call, and the references are kept for all later
// calls.
const TClassInfo& TMyCAD::StaticClassInfo() {
  static const TTypeInfo& shapeAdded = EventType("TShapeAdded", "(var AShape: TMyShape; ShapeCount: Integer)");
  static const TTypeInfo& shapeDeleted = EventType("TShapeDeleted", "(AShape: TMyShape)");
  static const TTypeInfo& shapeSelected =
      EventType("TShapeSelected", "(LastSelectedShape: TMyShape; SelectedShape: TMyShape)");
  static const TTypeInfo& childSelected =
      EventType("TChildhapeSelected", "(SelectedChildShape: TMyShape; var AcceptSelect: Boolean)");
  static const TTypeInfo& mouseShape = EventType("TShapeMouseDraggingSizingRotating",
                                                 "(AShape: TMyShape; FromPoint: TPoint; var ToPoint: TPoint)");
  static const TTypeInfo& codeDrag =
      EventType("TShapeCodeDraggingSizing", "(AShape: TMyShape; dx: Double; dy: Double)");
  static const TTypeInfo& codeRotate = EventType("TShapeCodeRotating", "(AShape: TMyShape; AAngle: Single)");
  static const TTypeInfo& nodeAdded = EventType("TNodeAdded", "(var AShape: TMyShape; NewPointIndex: Integer)");
  static const TTypeInfo& nodeDeleted =
      EventType("TNodeDeleted", "(var AShape: TMyShape; DeletedPointIndex: Integer)");
  static const TTypeInfo& layerOp =
      EventType("TLayerOp", "(LayerId: Integer; LayerName: string; Visible: Boolean)");
  static const TTypeInfo& enterLeave = EventType("TEnterLeaveShape", "(AShape: TMyShape)");
  static const TTypeInfo& noArgs = EventType("TWholeDragOperation", "()");
  static const TTypeInfo& toSelecting = EventType("TActionToolToSelecting", "()");

  // The fourth argument, where given, is the published default value. UserData and Version have no
  // setter and so are read-only; inherited events are reached through the Get and Set accessors
  // above.
  static const TClassInfo info =
      TClassInfo::Derive<TMyCAD>("TMyCAD", TGraphicControl::StaticClassInfo())
          .Property("ArcMode", &TMyCAD::ArcMode, &TMyCAD::SetArcMode)
          .Property("ArrowAngle", &TMyCAD::ArrowAngle, &TMyCAD::SetArrowAngle)
          .Property("ArrowLength", &TMyCAD::ArrowLength, &TMyCAD::SetArrowLength)
          .Property("ArrowOffset", &TMyCAD::ArrowOffset, &TMyCAD::SetArrowOffset)
          .Property("ArrowStyle", &TMyCAD::ArrowStyle, &TMyCAD::SetArrowStyle)
          .Property("BkBitmap", &TMyCAD::BkBitmap, &TMyCAD::SetBkBitmap)
          .Property("BkBitmapMode", &TMyCAD::BkBitmapMode, &TMyCAD::SetBkBitmapMode)
          .Property("Brush", &TMyCAD::Brush, &TMyCAD::SetBrush)
          .Property("ColorOfBackGround", &TMyCAD::ColorOfBackGround, &TMyCAD::SetColorOfBackGround,
                    TypeInfoColor())
          .Property("ColorOfHot", &TMyCAD::ColorOfHot, &TMyCAD::SetColorOfHot, TypeInfoColor())
          .Property("CrossLine", &TMyCAD::CrossLine, &TMyCAD::SetCrossLine, true)
          .Property("DisableTextInput", &TMyCAD::DisableTextInput, &TMyCAD::SetDisableTextInput, false)
          .Property("DragMode", &TMyCAD::DragMode, &TMyCAD::SetDragMode)
          .Property("DragTrace", &TMyCAD::DragTrace, &TMyCAD::SetDragTrace)
          .Property("Font", &TMyCAD::Font, &TMyCAD::SetFont)
          .Property("GridOperation", &TMyCAD::GridOperation, &TMyCAD::SetGridOperation)
          .Property("HotShow", &TMyCAD::HotShow, &TMyCAD::SetHotShow, true)
          .Property("HotSize", &TMyCAD::HotSize, &TMyCAD::SetHotSize, uint8_t(4))
          .Property("LabelValue", &TMyCAD::LabelValue, &TMyCAD::SetLabelValue)
          .Property("LabelXY", &TMyCAD::LabelXY, &TMyCAD::SetLabelXY)
          .Property("LinklineAroundShape", &TMyCAD::LinklineAroundShape, &TMyCAD::SetLinklineAroundShape)
          .Property("LinkLineDrawStyle", &TMyCAD::LinkLineDrawStyle, &TMyCAD::SetLinkLineDrawStyle, lldsHV)
          .Property("LockBound", &TMyCAD::LockBound, &TMyCAD::SetLockBound)
          .Property("MouseEffect", &TMyCAD::MouseEffect, &TMyCAD::SetMouseEffect)
          .Property("OperateAllLayer", &TMyCAD::OperateAllLayer, &TMyCAD::SetOperateAllLayer)
          .Property("PageFoot", &TMyCAD::PageFoot, &TMyCAD::SetPageFoot)
          .Property("PageFootAlignment", &TMyCAD::PageFootAlignment, &TMyCAD::SetPageFootAlignment, taCenter)
          .Property("PageFootFont", &TMyCAD::PageFootFont, &TMyCAD::SetPageFootFont)
          .Property("PageFootToBottom", &TMyCAD::PageFootToBottom, &TMyCAD::SetPageFootToBottom, uint8_t(15))
          .Property("PageHead", &TMyCAD::PageHead, &TMyCAD::SetPageHead)
          .Property("PageHeadAlignment", &TMyCAD::PageHeadAlignment, &TMyCAD::SetPageHeadAlignment, taCenter)
          .Property("PageHeadFont", &TMyCAD::PageHeadFont, &TMyCAD::SetPageHeadFont)
          .Property("PageHeadToTop", &TMyCAD::PageHeadToTop, &TMyCAD::SetPageHeadToTop, uint8_t(15))
          .Property("PageHeight", &TMyCAD::PageHeight, &TMyCAD::SetPageHeight)
          .Property("PageOrientation", &TMyCAD::PageOrientation, &TMyCAD::SetPageOrientation)
          .Property("PageStyle", &TMyCAD::PageStyle, &TMyCAD::SetPageStyle)
          .Property("PageWidth", &TMyCAD::PageWidth, &TMyCAD::SetPageWidth)
          .Property("Pen", &TMyCAD::Pen, &TMyCAD::SetPen)
          .Property("PenStyleEndCapType", &TMyCAD::PenStyleEndCapType, &TMyCAD::SetPenStyleEndCapType)
          .Property("PenStyleJoinType", &TMyCAD::PenStyleJoinType, &TMyCAD::SetPenStyleJoinType)
          .Property("PrintABorder", &TMyCAD::PrintABorder, &TMyCAD::SetPrintABorder)
          .Property("PrintABordertoBottom", &TMyCAD::PrintABordertoBottom, &TMyCAD::SetPrintABordertoBottom,
                    uint8_t(20))
          .Property("PrintABordertoLeft", &TMyCAD::PrintABordertoLeft, &TMyCAD::SetPrintABordertoLeft, uint8_t(20))
          .Property("PrintABordertoRight", &TMyCAD::PrintABordertoRight, &TMyCAD::SetPrintABordertoRight,
                    uint8_t(20))
          .Property("PrintABordertoTop", &TMyCAD::PrintABordertoTop, &TMyCAD::SetPrintABordertoTop, uint8_t(20))
          .Property("PrintBackground", &TMyCAD::PrintBackground, &TMyCAD::SetPrintBackground)
          .Property("Ratio", &TMyCAD::Ratio, &TMyCAD::SetRatio)
          .Property("ResizeEnable", &TMyCAD::ResizeEnable, &TMyCAD::SetResizeEnable)
          .Property("ReturnToSelecting", &TMyCAD::ReturnToSelecting, &TMyCAD::SetReturnToSelecting)
          .Property("RotateConstraintDegree", &TMyCAD::RotateConstraintDegree, &TMyCAD::SetRotateConstraintDegree)
          .Property("RotateEnable", &TMyCAD::RotateEnable, &TMyCAD::SetRotateEnable)
          .Property("ShapeTool", &TMyCAD::ShapeTool, &TMyCAD::SetShapeTool)
          .Property("ShowHotLink", &TMyCAD::ShowHotLink, &TMyCAD::SetShowHotLink, true)
          .Property("Snap", &TMyCAD::Snap, &TMyCAD::SetSnap)
          .Property("SnapPixels", &TMyCAD::SnapPixels, &TMyCAD::SetSnapPixels)
          .Property("SnapShape", &TMyCAD::SnapShape, &TMyCAD::SetSnapShape, false)
          .Property("TheUNIT", &TMyCAD::TheUNIT, &TMyCAD::SetTheUNIT)
          .Property("UndoRedoSize", &TMyCAD::UndoRedoSize, &TMyCAD::SetUndoRedoSize, uint8_t(10))
          .Property("UserData", &TMyCAD::UserData)
          .Property("Version", &TMyCAD::Version)
          .Property("XYMode", &TMyCAD::XYMode, &TMyCAD::SetXYMode)
          .Property("Zoom", &TMyCAD::Zoom, &TMyCAD::SetZoom)
          // Inherited from the control base and published here.
          .Property("Enabled", &TMyCAD::Enabled, &TMyCAD::SetEnabled)
          .Property("ShowHint", &TMyCAD::ShowHint, &TMyCAD::SetShowHint)
          .Property("Visible", &TMyCAD::Visible, &TMyCAD::SetVisible)
          .Event("OnActionToolToSelecting", &TMyCAD::OnActionToolToSelecting, toSelecting)
          .Event("OnChildShapeSelected", &TMyCAD::OnChildShapeSelected, childSelected)
          .Event("OnDeleteLayer", &TMyCAD::OnDeleteLayer, layerOp)
          .Event("OnMouseEnterShape", &TMyCAD::OnMouseEnterShape, enterLeave)
          .Event("OnMouseLeaveShape", &TMyCAD::OnMouseLeaveShape, enterLeave)
          // Entering and leaving the control itself; the base control fires them.
          .Event("OnMouseEnter", Get(&TMyCAD::OnMouseEnter), Set(&TMyCAD::OnMouseEnter))
          .Event("OnMouseLeave", Get(&TMyCAD::OnMouseLeave), Set(&TMyCAD::OnMouseLeave))
          .Event("OnNewLayer", &TMyCAD::OnNewLayer, layerOp)
          .Event("OnNodeAdded", &TMyCAD::OnNodeAdded, nodeAdded)
          .Event("OnNodeDeleted", &TMyCAD::OnNodeDeleted, nodeDeleted)
          .Event("OnPaint", &TMyCAD::OnPaint)
          .Event("OnShapeAdded", &TMyCAD::OnShapeAdded, shapeAdded)
          .Event("OnShapeCodeDragging", &TMyCAD::OnShapeCodeDragging, codeDrag)
          .Event("OnShapeCodeRotating", &TMyCAD::OnShapeCodeRotating, codeRotate)
          .Event("OnShapeDeleted", &TMyCAD::OnShapeDeleted, shapeDeleted)
          .Event("OnShapeMouseDragged", &TMyCAD::OnShapeMouseDragged, mouseShape)
          .Event("OnShapeMouseDragging", &TMyCAD::OnShapeMouseDragging, mouseShape)
          .Event("OnShapeMouseResized", &TMyCAD::OnShapeMouseResized, mouseShape)
          .Event("OnShapeMouseResizing", &TMyCAD::OnShapeMouseResizing, mouseShape)
          .Event("OnShapeMouseResizeFinished", &TMyCAD::OnShapeMouseResizeFinished, mouseShape)
          .Event("OnShapeMouseRotated", &TMyCAD::OnShapeMouseRotated, mouseShape)
          .Event("OnShapeMouseRotating", &TMyCAD::OnShapeMouseRotating, mouseShape)
          .Event("OnShapeSelected", &TMyCAD::OnShapeSelected, shapeSelected)
          .Event("OnWholeDragged", &TMyCAD::OnWholeDragged, noArgs)
          .Event("OnClick", Get(&TMyCAD::OnClick), Set(&TMyCAD::OnClick))
          .Event("OnDblClick", Get(&TMyCAD::OnDblClick), Set(&TMyCAD::OnDblClick))
          .Event("OnDragDrop", Get(&TMyCAD::OnDragDrop), Set(&TMyCAD::OnDragDrop), TypeInfoDragDropEvent())
          .Event("OnDragOver", Get(&TMyCAD::OnDragOver), Set(&TMyCAD::OnDragOver), TypeInfoDragOverEvent())
          .Event("OnMouseDown", Get(&TMyCAD::OnMouseDown), Set(&TMyCAD::OnMouseDown), TypeInfoMouseEvent())
          .Event("OnMouseMove", Get(&TMyCAD::OnMouseMove), Set(&TMyCAD::OnMouseMove), TypeInfoMouseMoveEvent())
          .Event("OnMouseUp", Get(&TMyCAD::OnMouseUp), Set(&TMyCAD::OnMouseUp), TypeInfoMouseEvent());
  // The same object is returned on every call after the first.
  return info;
}
