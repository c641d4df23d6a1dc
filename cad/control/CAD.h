// TMyCAD: the drawing control and the document it shows. It owns the shape list,
// the layers, the undo store, the internal clipboard and its default pen, brush and
// fonts; shapes read its zoom, unit and defaults and call back into it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "graphics/Bitmap.h"
#include "CadTypes.h"
#include "components/Controls.h"
#include "graphics/Graphics.h"
#include "control/Grid.h"
#include "graphics/Printers.h"
#include "shapes/Shape.h"
#include "document/UserData.h"

// The text label that the control writes its coordinate and measurement
// read-outs into. The control does not own it; it only watches for its removal.
class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* AOwner = nullptr) : TGraphicControl(AOwner) {}
  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);

 protected:
  void Paint() override;

 private:
  std::string FCaption;
};

// The program-wide fill colour of handles: clLime until the ColorOfHot setter of
// any drawing control first runs.
TColor HandleFillColor();
void SetHandleFillColor(TColor Value);

// Creates a shape of one class for a control; the factory by class name keeps one
// per class name.
using TShapeCreator = std::unique_ptr<TMyShape> (*)(TMyCAD* ACAD);
// Sets the creator of one of the seventeen shape class names (false for any other
// name); nullptr removes it. Returns the creator it replaces through Previous.
bool RegisterShapeClass(const std::string& ClassName, TShapeCreator Creator, TShapeCreator* Previous = nullptr);
// The seventeen class names in the factory's order.
const std::vector<std::string>& ShapeClassNames();

class TMyLinkLine;
class TLibManager;
class TLinkHopIndex;
class TPickIndex;
struct TBlockSet;
struct TKeptBox;
struct TPickBox;

class TMyCAD : public TGraphicControl {
 public:
  explicit TMyCAD(TComponent* AOwner = nullptr);
  ~TMyCAD() override;
  TMyCAD(const TMyCAD&) = delete;
  TMyCAD& operator=(const TMyCAD&) = delete;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // ---- published properties ----
  TArcMode ArcMode() const { return FArcMode; }
  void SetArcMode(TArcMode Value) { FArcMode = Value; }
  int32_t ArrowAngle() const { return FArrowAngle; }
  void SetArrowAngle(int32_t Value);  // 0 <= Value < 360, else ignored
  uint8_t ArrowLength() const { return FArrowLength; }
  void SetArrowLength(uint8_t Value);  // 10..80, else ignored
  uint8_t ArrowOffset() const { return FArrowOffset; }
  void SetArrowOffset(uint8_t Value) { FArrowOffset = Value; }
  TArrowStyle ArrowStyle() const { return FArrowStyle; }
  void SetArrowStyle(TArrowStyle Value) { FArrowStyle = Value; }
  TBitmap* BkBitmap() const { return FBkBitmap.get(); }
  // Converts the given bitmap to 24 bits per pixel, then copies it; nullptr empties.
  void SetBkBitmap(TBitmap* Value);
  TBkBitmapMode BkBitmapMode() const { return FBkBitmapMode; }
  void SetBkBitmapMode(TBkBitmapMode Value);
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(const TBrush* Value);  // copies
  TColor ColorOfBackGround() const { return FColorOfBackGround; }
  void SetColorOfBackGround(TColor Value);
  TColor ColorOfHot() const { return FColorOfHot; }
  void SetColorOfHot(TColor Value);
  bool CrossLine() const { return FCrossLine; }
  void SetCrossLine(bool Value) { FCrossLine = Value; }
  bool DisableTextInput() const { return FDisableTextInput; }
  void SetDisableTextInput(bool Value) { FDisableTextInput = Value; }
  TDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TDragMode Value) { FDragMode = Value; }
  bool DragTrace() const { return FDragTrace; }
  void SetDragTrace(bool Value) { FDragTrace = Value; }
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* Value);  // copies
  TGridObject* GridOperation() const { return FGridOperation.get(); }
  void SetGridOperation(const TGridObject* Value);
  bool HotShow() const { return FHotShow; }
  void SetHotShow(bool Value) { FHotShow = Value; }
  uint8_t HotSize() const { return FHotSize; }
  void SetHotSize(uint8_t Value) { FHotSize = Value; }
  TLabel* LabelValue() const { return FLabelValue; }
  void SetLabelValue(TLabel* Value);
  TLabel* LabelXY() const { return FLabelXY; }
  void SetLabelXY(TLabel* Value);
  bool LinklineAroundShape() const { return FLinklineAroundShape; }
  void SetLinklineAroundShape(bool Value) { FLinklineAroundShape = Value; }
  TLinkLineDrawStyle LinkLineDrawStyle() const { return FLinkLineDrawStyle; }
  void SetLinkLineDrawStyle(TLinkLineDrawStyle Value) { FLinkLineDrawStyle = Value; }
  bool LockBound() const { return FLockBound; }
  void SetLockBound(bool Value) { FLockBound = Value; }
  bool MouseEffect() const { return FMouseEffect; }
  void SetMouseEffect(bool Value) { FMouseEffect = Value; }
  bool OperateAllLayer() const { return FOperateAllLayer; }
  void SetOperateAllLayer(bool Value);
  const std::string& PageFoot() const { return FPageFoot; }
  void SetPageFoot(const std::string& Value) { FPageFoot = Value; }
  TAlignment PageFootAlignment() const { return FPageFootAlignment; }
  void SetPageFootAlignment(TAlignment Value) { FPageFootAlignment = Value; }
  TFont* PageFootFont() const { return FPageFootFont.get(); }
  void SetPageFootFont(const TFont* Value);
  uint8_t PageFootToBottom() const { return FPageFootToBottom; }
  void SetPageFootToBottom(uint8_t Value) { FPageFootToBottom = Value; }
  const std::string& PageHead() const { return FPageHead; }
  void SetPageHead(const std::string& Value) { FPageHead = Value; }
  TAlignment PageHeadAlignment() const { return FPageHeadAlignment; }
  void SetPageHeadAlignment(TAlignment Value) { FPageHeadAlignment = Value; }
  TFont* PageHeadFont() const { return FPageHeadFont.get(); }
  void SetPageHeadFont(const TFont* Value);
  uint8_t PageHeadToTop() const { return FPageHeadToTop; }
  void SetPageHeadToTop(uint8_t Value) { FPageHeadToTop = Value; }
  uint32_t PageHeight() const { return FPageHeight; }
  // A side beyond MaxPageMM is refused with EInvalidOperation, the page unchanged.
  void SetPageHeight(uint32_t Value);
  TPrinterOrientation PageOrientation() const { return FPageOrientation; }
  void SetPageOrientation(TPrinterOrientation Value);
  TPageStyle PageStyle() const { return FPageStyle; }
  void SetPageStyle(TPageStyle Value);
  uint32_t PageWidth() const { return FPageWidth; }
  void SetPageWidth(uint32_t Value);
  // The longest page side in millimetres whose pixels at zoom 1 a control takes
  // (kMaxDrawingSide) at the screen's density.
  static uint32_t MaxPageMM();
  TPen* Pen() const { return FPen.get(); }
  void SetPen(const TPen* Value);  // copies
  TPenStyleEndCapType PenStyleEndCapType() const { return FPenStyleEndCapType; }
  void SetPenStyleEndCapType(TPenStyleEndCapType Value) { FPenStyleEndCapType = Value; }
  TPenStyleJoinType PenStyleJoinType() const { return FPenStyleJoinType; }
  void SetPenStyleJoinType(TPenStyleJoinType Value) { FPenStyleJoinType = Value; }
  bool PrintABorder() const { return FPrintABorder; }
  void SetPrintABorder(bool Value) { FPrintABorder = Value; }
  uint8_t PrintABordertoBottom() const { return FPrintABordertoBottom; }
  void SetPrintABordertoBottom(uint8_t Value) { FPrintABordertoBottom = Value; }
  uint8_t PrintABordertoLeft() const { return FPrintABordertoLeft; }
  void SetPrintABordertoLeft(uint8_t Value) { FPrintABordertoLeft = Value; }
  uint8_t PrintABordertoRight() const { return FPrintABordertoRight; }
  void SetPrintABordertoRight(uint8_t Value) { FPrintABordertoRight = Value; }
  uint8_t PrintABordertoTop() const { return FPrintABordertoTop; }
  void SetPrintABordertoTop(uint8_t Value) { FPrintABordertoTop = Value; }
  bool PrintBackground() const { return FPrintBackground; }
  void SetPrintBackground(bool Value) { FPrintBackground = Value; }
  double Ratio() const { return FRatio; }
  void SetRatio(double Value);
  bool ResizeEnable() const { return FResizeEnable; }
  void SetResizeEnable(bool Value) { FResizeEnable = Value; }
  bool ReturnToSelecting() const { return FReturnToSelecting; }
  void SetReturnToSelecting(bool Value) { FReturnToSelecting = Value; }
  int32_t RotateConstraintDegree() const { return FRotateConstraintDegree; }
  void SetRotateConstraintDegree(int32_t Value);  // negative values ignored
  bool RotateEnable() const { return FRotateEnable; }
  void SetRotateEnable(bool Value) { FRotateEnable = Value; }
  TDrawTool ShapeTool() const { return FShapeTool; }
  // Stores the tool and switches the interaction mode that goes with it.
  virtual void SetShapeTool(TDrawTool Value);
  bool ShowHotLink() const { return FShowHotLink; }
  void SetShowHotLink(bool Value) { FShowHotLink = Value; }
  bool Snap() const { return FSnap; }
  void SetSnap(bool Value) { FSnap = Value; }
  uint8_t SnapPixels() const { return FSnapPixels; }
  // Taken only when smaller than both grid steps.
  void SetSnapPixels(uint8_t Value);
  bool SnapShape() const { return FSnapShape; }
  void SetSnapShape(bool Value) { FSnapShape = Value; }
  TUnits TheUNIT() const { return FTheUNIT; }
  void SetTheUNIT(TUnits Value);
  uint8_t UndoRedoSize() const { return FUndoRedoSize; }
  void SetUndoRedoSize(uint8_t Value);
  TUserData* UserData() const { return FUserData.get(); }
  const std::string& Version() const { return FVersion; }
  TXYMode XYMode() const { return FXYMode; }
  void SetXYMode(TXYMode Value) { FXYMode = Value; }
  double Zoom() const { return FZoom; }
  void SetZoom(double Value);

  // ---- events (called only when assigned) ----
  TActionToolToSelecting OnActionToolToSelecting;
  TChildhapeSelected OnChildShapeSelected;
  TLayerOp OnDeleteLayer;
  TEnterLeaveShape OnMouseEnterShape;
  TEnterLeaveShape OnMouseLeaveShape;
  TLayerOp OnNewLayer;
  TNodeAdded OnNodeAdded;
  TNodeDeleted OnNodeDeleted;
  TNotifyEvent OnPaint;
  TShapeAdded OnShapeAdded;
  TShapeCodeDraggingSizing OnShapeCodeDragging;
  TShapeCodeRotating OnShapeCodeRotating;
  TShapeDeleted OnShapeDeleted;
  TShapeMouseDraggingSizingRotating OnShapeMouseDragged;
  TShapeMouseDraggingSizingRotating OnShapeMouseDragging;
  TShapeMouseDraggingSizingRotating OnShapeMouseResized;
  TShapeMouseDraggingSizingRotating OnShapeMouseResizing;
  TShapeMouseDraggingSizingRotating OnShapeMouseResizeFinished;
  TShapeMouseDraggingSizingRotating OnShapeMouseRotated;
  TShapeMouseDraggingSizingRotating OnShapeMouseRotating;
  TShapeSelected OnShapeSelected;
  TWholeDragOperation OnWholeDragged;

  // ---- public state read and written by the shapes and the control's parts ----
  bool ButtonDown = false;
  uint8_t InteractionMode = imIdle;
  int32_t CurrentLayerId = -1;
  // Drawing-format tag under which shape records are read.
  std::string FormatTag = "QV.j";
  uint8_t ReturnMode = imIdle;
  int32_t FoundPointIndex = -1;
  int32_t FoundShapeRef = -1;
  TMyShape* HoverShape = nullptr;
  // The internal clipboard: clones owned by the control.
  std::vector<std::unique_ptr<TMyShape>> ClipboardShapes;
  int32_t HoverLinkPointIndex = -1;
  TMyShape* HoverLinkPointShape = nullptr;
  TPoint CurrentPoint;
  TPoint AnchorPoint;
  std::vector<LayerRec> Layers;
  // Drawing files keep the layer count in one byte: AddLayer adds no more, and a
  // drawing a host gave more does not save.
  static constexpr size_t MaxLayers = 255;
  std::unique_ptr<TBitmap> OffscreenBitmap;
  int32_t NextLayerId = 0;
  // Re-entry guard of painting and of the page-size setters.
  bool Busy = false;
  TMyShape* ClickThroughShape = nullptr;
  std::vector<TSavedShape> UndoStore;
  TMyShapeNo PaintList;
  // The crossings of the link lines in PaintList, while a paint with hops runs and
  // a link line has asked for them; nullptr otherwise.
  TLinkHopIndex* HopIndex = nullptr;
  // HopIndex, made when the first link line of a paint with hops asks: a drawing
  // painted without link lines never makes it. nullptr outside such a paint.
  TLinkHopIndex* PaintHops();
  // The shape being created, or the selected shape being resized or rotated.
  TMyShape* ActiveShape = nullptr;
  // A shape being drawn with the mouse is held here until it joins the shape list,
  // so that a creation that is given up frees it.
  std::unique_ptr<TMyShape> PendingShape;
  TMyShape* SelectedChild = nullptr;
  bool Modified = false;
  bool Loading = false;
  // The shape list in z-order (position 0 painted first), group members included.
  // The control owns every shape in it.
  std::vector<std::unique_ptr<TMyShape>> Shapes;
  int32_t NextShapeNumber = 0;
  TArrMyShape Selection;

  // ---- the shape list ----
  // Appends the shape on top. Without a layer the user is told and the addition
  // is refused: the caller keeps the shape. Gives neither a number nor a position.
  bool AddShape(std::unique_ptr<TMyShape>& Shape, bool KeepLayer = false, bool KeepCounter = false);
  // Stores the shape at a list position the reader has made room for.
  bool AddShapeAt(int Index, std::unique_ptr<TMyShape>& Shape, bool KeepCounter = false);
  // A new shape of the named class (exact, case-sensitive), for Owner or this control.
  std::unique_ptr<TMyShape> CreateShapeByClassName(const std::string& ClassName, TMyCAD* Owner = nullptr);
  // A new shape for the mouse creation path; nullptr for tools that create nothing.
  std::unique_ptr<TMyShape> CreateShapeByTool(TDrawTool Tool);
  int GetShapeCount() const { return static_cast<int>(Shapes.size()); }
  TMyShape* GetShapeByIndex(int Index) const;
  // How many times shapes have been looked up by list position: group trees and link
  // lines are followed that way, so it tells how much of a drawing an edit walked.
  uint64_t PositionLookups() const { return FPositionLookups; }
  TMyShape* GetShapeByNumber(int Number) const;
  int IndexOfShapeNumber(int Number) const;
  TMyShape* GetShapeByName(const std::string& Name) const;
  TMyShape* GetTopGroup(TMyShape* Shape) const;
  // The levels of members below Shape (0 for a shape without members), counted no
  // further than just past the depth that drawing files keep.
  int TreeHeight(const TMyShape* Shape) const;
  TMyShape* NextTopLevelShape(int Index) const;
  TMyShape* PrevTopLevelShape(int Index) const;
  // Bounds of all points of the shapes (left, top, right, bottom), logical units.
  TMyRect GetShapesBounds(const TArrMyShape& AShapes) const;
  TMyRect GetShapesScreenBounds(const TArrMyShape& AShapes) const;
  // One shape's box at a zoom, as GetShapesScreenBounds gives it for the shape alone,
  // without a list to hold it.
  static TMyRect ShapeScreenBounds(const TMyShape& Shape, double Zoom);
  void ClearShapes();
  void MoveShapeByCode(TMyShape* Shape, double dx, double dy);
  void MoveShapeTree(TMyShape* Shape, double dx, double dy);
  void RotateShapeByCode(TMyShape* Shape, float Angle);
  bool SetImageBitmapByNumber(int Number, TBitmap* Bitmap);
  void SetFormatTag(const std::string& Tag) { FormatTag = Tag; }
  void ResetHoverLinkPoint();

  // ---- the drawing file ----
  // Writes the whole drawing at the stream's position; false on any failure. A
  // drawing whose file would not open as it is (broken references between shapes,
  // groups nested deeper than files load, more layers than files keep) is refused
  // with a message before anything is written (SaveToFile alike, leaving the file
  // as it was).
  bool SaveToStream(TStream& Stream);
  // Replaces the drawing by the one read from the start of the stream; false on
  // any failure, leaving what was read before it (checked and made safe).
  bool LoadFromStream(TStream& Stream);
  // Writes a temporary file next to FileName and renames it over FileName only
  // when everything was written; EFCreateError when it cannot be created.
  bool SaveToFile(const std::string& FileName);
  // False unless IsDrawingFile; file errors of that test reach the caller. The file
  // is read as it goes, never held whole.
  bool LoadFromFile(const std::string& FileName);
  // The first 64 bytes, trimmed, are the drawing signature; file errors reach the caller.
  static bool IsDrawingFile(const std::string& FileName);
  bool WriteStringChars(TStream& Stream, const std::string& S, int Len);
  bool WriteBitmapToStream(TStream& Stream, TBitmap* Bitmap);
  // Bitmap is null when the block holds none; the caller owns it.
  bool ReadBitmapFromStream(TStream& Stream, std::unique_ptr<TBitmap>& Bitmap);

  // ---- the internal clipboard and block import (Clipboard.cpp, BlockLoad.cpp) ----
  // Clones the selection (members after their group) and puts its picture on the
  // system clipboard; nothing when no shape is selected.
  void CopyToClipboard();
  bool CutToClipboard();
  // New shapes from the clones, shifted by (4, 4) logical units and selected.
  void PasteFromClipboard();
  int GetClipboardCount() const { return static_cast<int>(ClipboardShapes.size()); }
  // Pastes the clones in place, each keeping its layer id; false when the drawing
  // refused them (no layer).
  bool PasteBlock();
  // Adds the shapes of a drawing file on top of this drawing: Mode 0 onto the
  // current layer, 1 by the file's layers, else keeping the stored layer ids.
  bool LoadBlockFromFile(const std::string& FileName, uint8_t Mode);
  bool ReadBlockFromStream(TStream& Stream, uint8_t Mode);
  // The reference checks of the drawing reader, run on the block read into ClipboardShapes.
  bool CheckBlockReferences();

  // ---- library blocks (BlockInsert.cpp) ----
  // Inserts a library entry centred at (X, Y) screen pixels; the block's number, or
  // -1 when nothing was inserted. Read errors of a damaged library reach the caller.
  int AddUserDefineShape(TLibManager* Manager, const std::string& ShapeName, int X, int Y, TMyCAD* AOwner);

  // ---- operations that the shapes call back ----
  // Turns the shape about Centre (logical units) unless locked, then its members.
  void RotateShape(TMyShape* Shape, TMyPoint ACentre, double Angle);
  void FlipShapeHorz(TMyShape* Shape);
  void FlipShapeVert(TMyShape* Shape);
  // Sets Locked on the members, recursively, then on the shape; returns ALocked.
  bool LockShape(TMyShape* Shape, bool ALocked);
  // Re-routes the link lines attached to the shape. Link-line routing fills this in.
  virtual void UpdateLinkLines(TMyShape* Shape);
  // Records an undo step for the shapes. The undo history fills this in.
  virtual void SaveUndoStep(const TArrMyShape& AShapes, const std::string& ActionName);
  virtual void ClearUndo();
  // Reverses and drops the newest step; the number of the newest step left (-1 none).
  int Undo();

  // ---- edit operations ----
  // Points are screen pixels in the orientation of XYMode. The new shape's number,
  // or -1 when the tool makes no shape, the point count does not suit it, or no layer.
  int AddShapeByCode(TMyCAD* AOwner, TDrawTool ShapeTool, const std::string& Name, const TArrMyPoint& Points,
                     double Angle, const std::string& Info);
  bool DeleteSelectedShapes();
  // Deletes the shape with its members; false for an unknown number or when any
  // shape of the tree is locked (then nothing of the tree goes).
  bool DeleteShapeByNumber(int Number, bool RecordUndo);
  void AlignLeft();
  void AlignRight();
  void AlignTop();
  void AlignBottom();
  void AlignHorzCenter();
  void AlignVertCenter();
  // Z-order moves of top-level shapes; a move that changes nothing records nothing.
  void BringShapeToFront(TMyShape* Shape, bool RecordUndo);
  void BringShapeToFrontByStep(TMyShape* Shape, bool RecordUndo);
  void SendShapeToBack(TMyShape* Shape, bool RecordUndo);
  void SendShapeToBackByStep(TMyShape* Shape, bool RecordUndo);

  // ---- groups ----
  // The new group's number, or -1 (nothing changed) for an empty list, a nil,
  // repeated, foreign or member shape, shapes on two layers or a hidden shape.
  int GroupShapes(const TArrMyShape& AShapes, bool RecordUndo);
  int GroupSelectedShapes();
  // Dissolves a top-level, unlocked group; anything else is left alone.
  void UngroupShape(TMyShape* Group, bool RecordUndo);

  // ---- layers ----
  // Layer ids are whole integers everywhere; a drawing holds at most 255 layers
  // (the count is stored as a byte), so a 256th AddLayer is refused with -1.
  int AddLayer(const std::string& Name, bool Visible);
  // Deletes the layer's top-level shapes (unlocked first, one undo step each) and
  // then the layer; the first remaining layer becomes current.
  bool DeleteLayer(int Id);
  bool DeleteAllLayers();
  uint8_t GetLayerCount() const { return static_cast<uint8_t>(Layers.size() > 255 ? 255 : Layers.size()); }
  int GetLayerIdByName(const std::string& Name) const;  // last match; -1 when none
  int GetLayerIdByIndex(int Index) const;               // -1 out of range
  void GetLayerNameById(int Id, std::string& Name) const;
  int IndexOfLayerId(int Id) const;  // last match; -1 when none
  int GetLastLayerId() const;
  void HideLayer(int Id);
  void ShowLayer(int Id);
  bool IsLayerVisible(int Id) const;  // first match; false when none
  void SetCurrentLayer(int Id);
  void RenameLayer(const std::string& NewName, const std::string& OldName);
  // The top-level shapes on the layer, in list order; empty while no layer is current.
  void GetLayerTopShapes(int Id, TArrMyShape& AShapes) const;

  // ---- painting ----
  // Renders the control area Rect (control pixels) into OffscreenBitmap.
  void RenderClipRect(const TRect& Rect);
  // Draws the visible top-level shapes that meet Rect, Rect's left-top corner at
  // the canvas origin (a canvas offset: the shapes' coordinates never move).
  void PaintShapes(TCanvas& ACanvas, const TRect& Rect);
  // The background bitmap onto Bitmap shifted by (DX, DY), by BkBitmapMode; tiles
  // cover Bitmap's own size when ByTargetSize is set, else the control's.
  void DrawBkBitmap(TBitmap& Bitmap, int DX, bool ByTargetSize, int DY);
  // The grid of the control area Rect into Bitmap, in the phase of a full paint.
  void DrawGrid(TBitmap& Bitmap, const TRect& Rect);
  void DrawSelectionHandles();
  void FillBackground(TBitmap& Bitmap);
  // Repaints where shapes changed since the paint index last followed them (their
  // old and new boxes with their handles) and the rectangles Extra (control
  // pixels), not the whole control; the index follows the change.
  void RepaintChangedShapes(const std::vector<TRect>& Extra = {});
  // Repaints the areas of the shapes and their handles (a selection change).
  void RepaintShapeAreas(const TArrMyShape& AShapes);
  // The whole control painted again after a change that moves no shape (the grid,
  // the page's colour, the layer chosen): unlike Invalidate, no shape's box is
  // compared anew, so the cost does not grow with the drawing.
  void InvalidateView() { RepaintView(); }
  // The whole control painted again after a host changed one shape's properties (as
  // the inspector does): only that shape's tree, the groups above it and the link
  // lines it carries are measured anew. A shape not in the list: Invalidate.
  void InvalidateShape(TMyShape* Shape);

  // ---- page printing and preview ----
  // Prints the page on the program's printer at Scale (1 = the page's real size).
  // An empty LayerIds prints every visible top-level shape, whatever its layer.
  void Print(const std::vector<int>& LayerIds, double Scale);
  // The page as Print lays it out, on any canvas of W x H device pixels at the
  // current zoom; the shapes move by (-OffX, -OffY) logical units while drawn.
  void PrintPageOn(TCanvas& ACanvas, int W, int H, const std::vector<int>& LayerIds, long double OffX,
                   long double OffY);
  // The page at AZoom into Bitmap (resized to the page), for previews.
  void DrawPageToBitmap(const std::vector<int>& LayerIds, double AZoom, TBitmap& Bitmap);

  // ---- exports: a failed export leaves an existing file untouched ----
  void ExportToBitmap(const std::string& FileName, bool DrawBackground);
  void ExportToJpeg(const std::string& FileName, uint8_t Quality, bool DrawBackground);
  void ExportToMetafile(const std::string& FileName);
  void ExportToDXF(const std::string& FileName);
  // Write puts the whole file under the name it is given: a temporary beside
  // FileName (a link's target), synced and renamed over it afterwards. Where no
  // temporary can be made, EFCreateError and FileName stays as it was. Whatever
  // Write throws reaches the caller.
  static void SaveFileSafely(const std::string& FileName, const std::function<void(const std::string&)>& Write);
  // ARC values of a circular arc: C is its centre with y already turned (cx, H - cy).
  void GetDxfArcGeometry(TMyPoint P1, TMyPoint P2, TMyPoint P3, TMyPoint C, double& R, double& Start,
                         double& End) const;

  // ---- mouse tools (press, move, release) ----
  // The host's OnMouseDown/OnMouseMove run first, its OnMouseUp last.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // "(x,y)" of ToXYMode(X, Y) into LabelXY; Text into LabelValue.
  void ShowXYText(int X, int Y);
  void ShowValueText(const std::string& Text);
  // Enter/leave events and the caption hint of the shape under the idle mouse.
  void UpdateHover(TMyShape* Shape, bool Found, TPoint P);
  // Rect carries left, top, width and height on the screen.
  void ClipCursorToRect(const TRect& Rect, int InsetRight, bool HideCursor, int InsetBottom);
  void ReleaseCursorClip();
  // Dotted XOR pen of the rubber-band rectangle, from the control's pen.
  void SetRubberBandCanvas();
  void DrawDragOutline(TCanvas& ACanvas, TMyShape* Shape, TPoint P1, TPoint P2);
  void DrawRotateOutlineTree(TCanvas& ACanvas, TMyShape* Shape, double Angle, TMyPoint ACentre);
  // A new text shape asks its lines in the string-list dialog (OK keeps them).
  virtual void AskTextLines(TMyShape*& Shape);
  // A new text shape's corners in order around its box.
  void NormalizeTextBox(TMyShape*& Shape);
  // Moves the grabbed handle from From to To (screen units); groups scale their members.
  void ResizeShapeByHandle(TMyShape* Shape, TMyPoint From, TMyPoint To);

  // ---- snapping and constraints (control pixels) ----
  bool SnapPoint(int& X, int& Y);
  bool SnapPoint(TPoint& P) { return SnapPoint(P.X, P.Y); }
  void SnapRectMove(const TRect& Rect, int& X, int& Y);
  void CreationShiftConstraint(TShiftState Shift, TMyShape* Shape, TPoint& P, TPoint Ref);
  void ResizeShiftConstraint(TShiftState Shift, TMyShape* Shape, TPoint& P, TPoint Ref);
  void ApplyDragMode(TPoint Anchor, TPoint& P) const;
  // P in the orientation of XYMode; applying it twice gives P back.
  void ToXYMode(TPoint P, TPoint& Q) const;
  TPoint ToXYMode(TPoint P) const;

  // ---- line-family operations the mouse tools call; the line classes fill them in ----
  // Attaches an end of a new link line to the link point under P (screen).
  virtual void AttachLinkLineEnd(TMyShape* Line, bool AtStart, TPoint P);
  // The end shape and end link point of a link line being drawn.
  virtual void SetLinkLineEnd(TMyShape* Line, int ShapeIndex, int PointIndex);
  // Records the line end under P for joining a new plain line there.
  virtual void AttachLineEnd(TMyShape* Line, bool AtStart, TPoint P);
  // The end of a plain line under P (hover-marked); false when none.
  virtual bool FindLineEndAt(int& ShapeRef, int& PointIndex, TPoint P);
  // Both ends of a new plain line joined to different line ends.
  virtual bool IsLineJoinedAtBothEnds(TMyShape* Line);
  // Replaces lines joined end to end by one polyline.
  virtual void JoinLinkedLines(TMyShape* Line);
  // The segment of a polyline, polygon or B-spline under P (screen); Index is
  // where a new point goes.
  virtual bool FindSegmentAt(TMyShape* Shape, int& Index, TPoint P);
  // A B-spline being drawn redraws its rubber band without the moving last point.
  virtual void SetReplaceLastPoint(TMyShape* Shape, bool Value);

  // ---- link-line routing and splits ----
  // Makes Line's route between two screen points, leaving each end shape
  // perpendicular to its nearest side and stepping around blocks on the way;
  // the route also shows in XOR on Canvas until the next paint. Mode 4, 1 or 3
  // starts horizontally, 0 or 2 vertically.
  void RouteLinkLine(TCanvas& Canvas, TMyLinkLine* Line, TMyShape* StartShape, TMyPoint StartPoint,
                     TMyShape* EndShape, TMyPoint EndPoint, uint8_t Mode);
  // A new link line between link point Index1 of Shape1 and Index2 of Shape2; its
  // number, or -1 (nothing added) for a missing shape or a link point out of range.
  int AddLinkLineByCode(const std::string& Name, TMyShape* Shape1, int Index1, TMyShape* Shape2, int Index2);
  // The first block (TMyCombine) whose screen box grown by 10 pixels holds P.
  TMyShape* FindCombineAt(TPoint P) const;
  // The first segment of a link line other than Except within HotSize of P
  // (logical); P moves onto it. Its index and Line, or -1 and nullptr.
  virtual int FindLinkLineSegmentAt(TMyPoint& P, TMyLinkLine*& Line, TMyLinkLine* Except);
  // Cuts Line at P on segment SegmentIndex into two link lines ending at Junction.
  virtual bool SplitLinkLineAtJunction(TMyPoint P, TMyLinkLine* Line, TMyShape* Junction, int SegmentIndex);
  // Cuts Target at P where NewLine's free end was dropped; the pieces and NewLine
  // meet at a new junction. 1 when done, 0 when nothing was done.
  virtual int SplitLinkLineAtLineEnd(TMyLinkLine* NewLine, TMyPoint P, int SegmentIndex, TMyLinkLine* Target);

  // ---- selection and hit testing ----
  // A group member selects its outermost group; no event, no repaint.
  void SelectShape(TMyShape* Shape);
  // SelectShape for each shape in turn, with one look at the selection for all.
  void SelectShapes(const TArrMyShape& AShapes);
  void DeselectShape(TMyShape* Shape);
  // Empties the selection without repainting. SelectedChild goes too: a member's
  // handles must not outlive the selection of its group.
  virtual void ClearSelection();
  void DeselectAll();
  bool SelectShapeByNumber(int Number, bool ClearFirst);
  TMyShape* GetSelectedShape() const;  // the one selected shape, else nullptr
  void GetSelectedShapes(TArrMyShape& AShapes) const { AShapes = Selection; }
  int GetSelectedCount() const { return static_cast<int>(Selection.size()); }
  int CountSelected() const { return GetSelectedCount(); }
  int IndexOfSelected(const TMyShape* Shape) const;
  // P in screen pixels: the shape itself or one of its direct members is hit.
  bool HitTest(TCanvas& Canvas, TMyShape* Shape, TPoint P);
  // The outermost group's screen box lies inside the rectangle A-B, borders included.
  bool ShapeInRect(TPoint A, TPoint B, TMyShape* Shape) const;
  // The first link point within reach of P (screen) among the candidate shapes;
  // moves the hover mark when Mark is set (the mouse's lookups, not an edit's).
  // Both indexes -1 and false when none.
  bool FindLinkPointAt(int& ShapeIndex, int& PointIndex, TMyPoint P, bool Mark = true);
  // Visible, top level, on a visible layer, and on the current layer unless
  // OperateAllLayer is set: the shapes a click or a rubber band may select.
  bool IsShapePickable(const TMyShape* Shape) const;
  // The shape a click at P (screen) picks among the unselected pickable shapes:
  // a junction point under P first, else the topmost shape hit; nullptr when none.
  TMyShape* FindShapeToPick(TCanvas& Canvas, TPoint P);
  // A link line tidied its route as it was painted: the indexes take the change in.
  void RouteTidied(TMyShape* Line) { TreesMoved(TArrMyShape{Line}); }
  // Tells the control that shapes may have moved or the list changed order. Picking
  // and painting keep indexes of where shapes lie and trust them until this is
  // called; they then compare each shape's box with the one they hold and move
  // only what changed. Every change made through the control calls it, and so do
  // Invalidate, Repaint and Refresh, which a host calls after writing shape fields
  // or the list itself.
  void ShapesChanged() {
    ++FShapeGeneration;
    FChangeLogStart = FShapeGeneration;
    FChangeLog.clear();
  }
  void Invalidate() override;
  using TGraphicControl::Invalidate;
  // Rubber-band selection: adds every pickable shape lying wholly inside A-B, in
  // list order; no event, no repaint.
  void SelectShapesInRect(TPoint A, TPoint B);

  // Converts a page size in millimetres to control pixels at the current zoom.
  int PageMMToPixels(uint32_t MM) const;
  static TPageStyle PageStyleOfSize(uint32_t W, uint32_t H, TPrinterOrientation Orientation);
  TPageStyle PageStyleOfSize(uint32_t W, uint32_t H) const { return PageStyleOfSize(W, H, FPageOrientation); }

  void Notification(TComponent* AComponent, TOperation Operation) override;
  // A size given by a host at a zoom below 1 whose page at zoom 1 would be larger
  // than a control can be is refused (EInvalidOperation), as a drawing file could
  // not hold it.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Resize() override;
  void MouseEnter() override;
  void MouseLeave() override;

 protected:
  void Paint() override;

 private:
  // Storage of the published properties, in declaration order.
  TArcMode FArcMode = amCircle;
  int32_t FArrowAngle = 10;
  uint8_t FArrowLength = 30;
  uint8_t FArrowOffset = 0;
  TArrowStyle FArrowStyle = ANone;
  std::unique_ptr<TBitmap> FBkBitmap;
  TBkBitmapMode FBkBitmapMode = Center;
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TFont> FFont;
  TColor FColorOfBackGround = clWhite;
  TColor FColorOfHot = clGray;
  bool FCrossLine = true;
  bool FDisableTextInput = false;
  TDragMode FDragMode = dgBoth;
  std::unique_ptr<TGridObject> FGridOperation;
  bool FHotShow = true;
  uint8_t FHotSize = 4;
  TLabel* FLabelValue = nullptr;
  TLabel* FLabelXY = nullptr;
  bool FLinklineAroundShape = true;
  TLinkLineDrawStyle FLinkLineDrawStyle = lldsHV;
  bool FLockBound = false;
  bool FMouseEffect = true;
  bool FOperateAllLayer = true;
  std::string FPageFoot;
  TAlignment FPageFootAlignment = taRightJustify;
  std::unique_ptr<TFont> FPageFootFont;
  uint8_t FPageFootToBottom = 15;
  std::string FPageHead;
  TAlignment FPageHeadAlignment = taCenter;
  std::unique_ptr<TFont> FPageHeadFont;
  uint8_t FPageHeadToTop = 15;
  uint32_t FPageHeight = 297;
  TPrinterOrientation FPageOrientation = poPortrait;
  TPageStyle FPageStyle = A4;
  uint32_t FPageWidth = 210;
  std::unique_ptr<TPen> FPen;
  TPenStyleEndCapType FPenStyleEndCapType = psectROUND;
  TPenStyleJoinType FPenStyleJoinType = psjtROUND;
  bool FPrintABorder = true;
  uint8_t FPrintABordertoBottom = 20;
  uint8_t FPrintABordertoLeft = 20;
  uint8_t FPrintABordertoRight = 20;
  uint8_t FPrintABordertoTop = 20;
  bool FPrintBackground = false;
  double FRatio = 1.0;
  bool FResizeEnable = true;
  bool FReturnToSelecting = true;
  int32_t FRotateConstraintDegree = 0;
  bool FRotateEnable = true;
  TDrawTool FShapeTool = SpSelecting;
  bool FShowHotLink = true;
  bool FSnap = true;
  uint8_t FSnapPixels = 4;
  bool FSnapShape = false;
  TUnits FTheUNIT = mm;
  uint8_t FUndoRedoSize = 10;
  std::unique_ptr<TUserData> FUserData;
  std::string FVersion = "2010";
  TXYMode FXYMode = Mode0;
  double FZoom = 0.0;
  bool FDragTrace = true;
  // Set while the destructor runs: nothing is announced or repainted any more.
  bool FDestroying = false;
  mutable uint64_t FPositionLookups = 0;

  // Positions by number (first and last shape of each) and by name (first shape),
  // built once lookups repeat while the drawing stays unchanged.
  struct TLookupTables {
    static constexpr int kAsksBeforeBuilding = 8;
    struct TKey {
      uint64_t Generation = ~uint64_t(0);
      const void* List = nullptr;
      size_t Count = 0;
      bool operator==(const TKey&) const = default;
    };
    TKey Built, Asked;
    int Asks = 0;
    std::unordered_map<int32_t, std::pair<int, int>> ByNumber;
    std::unordered_map<std::string, int> ByName;
  };
  mutable std::unique_ptr<TLookupTables> FLookups;  // a cache of the list
  // The tables when they hold for the list as it is; nullptr when it is to be scanned.
  const TLookupTables* CurrentLookups() const;

  // The pick index and the state of the drawing it was built for.
  struct TPickKey {
    uint64_t Generation = ~uint64_t(0);
    const void* List = nullptr;
    size_t Count = 0;
    double Zoom = 0.0;
    bool operator==(const TPickKey&) const = default;
  };
  uint64_t FShapeGeneration = 0;
  TPickKey FPickKey;
  TPickKey FPickAskedKey;  // the drawing as the latest pick without an index found it
  std::unique_ptr<TPickIndex> FPickIndex;
  // The index of the boxes that shapes may paint in, for culling a partial repaint,
  // with what its boxes depend on besides the shapes.
  struct TPaintKey {
    double Zoom = 0.0;
    int ArrowLength = 0;
    bool operator==(const TPaintKey&) const = default;
  };
  TPaintKey FPaintKey;
  uint64_t FPaintGeneration = ~uint64_t(0);
  // The generation up to which every change has been marked for repainting (by a
  // whole invalidation or its shapes' boxes): a paint that finds changes after it
  // marks their old and new boxes itself before it takes them into the index.
  uint64_t FRepaintedGeneration = 0;
  // Marks for repainting the boxes a paint index update reported as left or entered
  // (with the handles' reach); the whole control for one that lies everywhere.
  void InvalidateChangedBoxes(const std::vector<TKeptBox>& Changed);
  // Set while a repaint is asked for a change of how the drawing is shown only.
  bool FViewChangeOnly = false;
  std::unique_ptr<TPickIndex> FPaintIndex;
  // Where PaintHops keeps the crossings it makes, while a paint with hops runs.
  std::unique_ptr<TLinkHopIndex>* FPaintHops = nullptr;
  // The crossings' storage, kept for the next paint, and whether a paint uses it.
  std::unique_ptr<TLinkHopIndex> FHopStore;
  bool FHopStoreBusy = false;
  // The paint index for culling Query, a box at this zoom, which it may turn into
  // the box to ask an index made at another zoom; nullptr when every shape has to
  // be tested. Exact tells an index made at this zoom for the drawing as it is.
  const TPickIndex* CurrentPaintIndex(TPickBox& Query, bool& Exact);
  const TPickIndex* IndexAtOtherZoom(TPickBox& Query);
  // The largest part of a paint box that does not grow with the zoom, in pixels.
  double FixedPaintReach();
  double FFixedReach = 0;
  uint64_t FFixedReachGeneration = ~uint64_t(0);
  // Every shape's paint box, by list position.
  std::vector<TKeptBox> PaintBoxes() const;
  // How far handles and their marks reach beyond a shape's paint box, pixels.
  double HandleReach() const;
  // The paint pipeline for the control area Rect on a canvas of Rect's size whose
  // origin shows Rect's left-top corner: background colour, background bitmap, grid,
  // shapes. RenderClipRect runs it on OffscreenBitmap, Paint on the front image,
  // which it has Filled with the background colour already.
  void RenderArea(TCanvas& ACanvas, const TRect& Rect, bool Filled);
  void FillBackgroundOn(TCanvas& ACanvas, int W, int H);
  // DrawBkBitmap on a canvas of W x H pixels.
  void DrawBkBitmapOn(TCanvas& ACanvas, int W, int H, int DX, bool ByTargetSize, int DY);
  // The pick index, rebuilt first when anything may have changed since it was made;
  // nullptr when every shape has to be asked (the list is then scanned).
  const TPickIndex* CurrentPickIndex();
  // The blocks of the list for the block search of the routing, followed through
  // the change log so that a drawing growing shape by shape is looked at only where
  // it grew, with an index of their screen boxes once there are many (LinkRouting.cpp).
  const TBlockSet& CurrentBlocks();
  std::unique_ptr<TBlockSet> FBlockSet;
  // Every shape's pick box, by list position.
  std::vector<TKeptBox> PickBoxes() const;
  TKeptBox PickBoxOf(const TMyShape& s) const;
  TKeptBox PaintBoxOf(const TMyShape& s) const;
  // What working out one kind of box reads of a shape, for the passes over every
  // shape, which ask for it ahead of use: Object the shape's own cache lines, Parts
  // what it points at (read through the object, so asked for nearer).
  struct TBoxReads {
    TKeptBox (TMyCAD::*BoxOf)(const TMyShape&) const;
    void (*Object)(const TMyShape&);
    void (*Parts)(const TMyShape&);
  };
  static const TBoxReads PaintBoxReads, PickBoxReads;
  // Calls Each(position, box) with every shape's box of that kind, an empty box
  // where the list holds no shape, asking for what the boxes read ahead of use.
  template <class F>
  void EachBox(const TBoxReads& Reads, F&& Each) const;
  // Every shape's box of that kind, by list position.
  std::vector<TKeptBox> BoxesOf(const TBoxReads& Reads) const;

  // A move of whole trees made by the control (a drag, a move by code) changes only
  // their shapes, the groups above them and the link lines they carry: logged by list
  // position, the indexes move just these instead of comparing every shape's box.
  // Any other change (ShapesChanged) empties the log.
  struct TLoggedChange {
    uint64_t Generation;
    int Position;
  };
  std::vector<TLoggedChange> FChangeLog;
  uint64_t FChangeLogStart = 0;  // the log holds every change made after this generation
  uint64_t FChangeLogTrimmed = 0;  // ... but only those after this one, once both indexes took them in
  void TreesMoved(const TArrMyShape& Moved);
  // TreesMoved without the trees below the shapes when WithMembers is false: the
  // shapes, the link lines they carry and the groups above them. Each list position
  // is noted once, so the work is the size of the trees however deep they nest.
  void NoteTreesChanged(const TArrMyShape& Changed, bool WithMembers);
  // While one is open, AddShape collects the shapes it appends instead of noting
  // each with the groups above it; they are noted together when it closes, so that
  // a paste or an undo that adds whole trees walks up each tree once.
  class TAddBatch {
   public:
    explicit TAddBatch(TMyCAD& CAD);
    ~TAddBatch();
    TAddBatch(const TAddBatch&) = delete;
    TAddBatch& operator=(const TAddBatch&) = delete;

   private:
    TMyCAD& FCAD;
    TArrMyShape FAdded;
    TArrMyShape* FOuter;
    uint64_t FLogStart;
  };
  TArrMyShape* FAddBatch = nullptr;
  // The positions changed after generation Since; false when the log cannot tell.
  bool ChangedSince(uint64_t Since, std::vector<int>& Positions) const;
  // Brings an index that took in the shapes at generation Since up to them: through
  // the logged positions when the log knows every change, else by comparing every
  // shape's box. False when it rebuilt instead; Changed as for TPickIndex::Update.
  bool UpdateIndex(TPickIndex& Index, uint64_t Since, const TBoxReads& Reads, std::vector<TKeptBox>* Changed);
  // The comparison of every shape's box with the entry the index keeps for it.
  bool RefreshIndex(TPickIndex& Index, const TBoxReads& Reads, std::vector<TKeptBox>* Changed);

  bool DeleteAllLayersSilently();
  // A repaint of the whole control for a change of the shapes, dropped while the
  // control is being destroyed.
  void RequestRepaint();
  // The same for a change of how the drawing is shown (colours, layers shown, the
  // tool): the shapes stay as they are, and so does what the indexes know of them.
  void RepaintView();
  void FlipShapeTree(TMyShape* Shape, bool Horizontal);
  // Steps of the mouse release (CADMouseUp.cpp).
  void CompleteCreation(TMouseButton Button, TShiftState Shift);
  void RemoveNodeAtPress();
  void AddNodeAtRelease();
  // Edit operations and undo (CADEdit.cpp, Undo.cpp).
  enum TAlignKind : uint8_t { akLeft, akRight, akTop, akBottom, akHorzCenter, akVertCenter };
  void AlignSelection(TAlignKind Kind);
  void SwapShapes(TMyShape* A, TMyShape* B);
  // Swaps Shape with the next top-level shape above (Up) or below it; false at the end.
  bool StepShape(TMyShape* Shape, bool Up);
  // Removes one shape from the list, compacting every stored list position.
  void RemoveShapeAt(int Index);
  // Removes the shapes at the positions marked in Going (one flag per position) in
  // one pass, compacting every stored list position once for all of them.
  void RemoveShapesAt(const std::vector<char>& Going);
  // As DeleteShapeByNumber(number, false) for each number in turn, but with one pass
  // over the list for all of them unless a deletion handler has to see each shape go.
  void DeleteShapesByNumbers(const std::vector<int32_t>& Numbers);
  // The drawing settings of a file, from the background colour to the ratio
  // (DrawingFile.cpp); GrowOnly only ever enlarges the control, as block import does.
  struct TDrawingSettings {
    // How far the reading came: the settings up to this one were read.
    enum TRead : uint8_t { kNothing, kBackground, kSize, kUnit, kBitmap, kBitmapMode, kRatio };
    TRead Read = kNothing;
    TColor Background = clWhite;
    int32_t Width = 0, Height = 0;
    TUnits Unit = mm;
    std::unique_ptr<TBitmap> Bitmap;  // null: none
    TBkBitmapMode BitmapMode = Center;
    double Ratio = 1.0;
  };
  // Reads and checks them into Settings without changing the drawing; EReadError
  // for damaged ones, Settings then telling how far the reading came.
  void ReadDrawingSettings(TStream& Stream, TDrawingSettings& Settings);
  // The records of a drawing already found fit to save; false on any failure.
  bool WriteDrawing(TStream& Stream);
  // Takes on what was read of them (the background bitmap leaves Settings).
  void ApplyDrawingSettings(TDrawingSettings& Settings, bool GrowOnly);
  // A block file read whole, and taken on by the drawing (BlockLoad.cpp). Reading
  // changes nothing of the drawing and is false for a file that fails to read or
  // its checks; applying takes the settings, layers and undo clearing of an import
  // and leaves the shapes in ClipboardShapes for PasteBlock.
  struct TBlockContent;
  bool ReadBlockContent(TStream& Stream, TBlockContent& Block);
  void ApplyBlock(TBlockContent& Block, uint8_t Mode);
  // Drops the oldest steps until fewer than Room steps are held.
  void EvictUndoSteps(int Room);
  // Tells the user that an edit was refused because its groups would nest deeper
  // than drawing files keep (grouping, pasting, importing).
  void RefuseDeepGroups();
};
