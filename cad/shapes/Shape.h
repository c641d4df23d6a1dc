// TMyShape: the base of every shape of a drawing. A shape is made for one drawing
// control, which it keeps as its host for its whole life (zoom, unit, defaults,
// the shape list) and which frees it through its shape list.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CadTypes.h"
#include "io/Classes.h"
#include "components/Components.h"
#include "components/Controls.h"
#include "components/Cursors.h"
#include "routines/Geometry.h"
#include "graphics/Graphics.h"
#include "document/UserData.h"

class TBitmap;
class TCanvas;
class TStream;

// The 256-entry colour ramp of a gradient, three bytes per entry in blue, green,
// red order, from ColorBegin to ColorEnd.
using TGradientRamp = std::array<std::array<uint8_t, 3>, 256>;
// A gradient pattern sizes and fills the 24-bit bitmap from the ramp.
using TGradientPattern = void (*)(const TGradientRamp& Ramp, TBitmap& Bitmap);
// The pattern table indexed by TGradientStyle; an empty entry leaves the bitmap
// empty (that is what gsNone does). The gradient fills register their routines here.
void RegisterGradientPattern(TGradientStyle Style, TGradientPattern Pattern);
TGradientPattern GetGradientPattern(TGradientStyle Style);
// Builds the ramp from two colours (system colours resolved).
TGradientRamp MakeGradientRamp(TColor ColorBegin, TColor ColorEnd);

// Handle presets: black 1-pixel pen in copy mode, solid brush in the handle colour
// (grey for locked shapes).
void SetHandleStyle(TCanvas& Canvas);
void SetLockedHandleStyle(TCanvas& Canvas);
// The small blue X of a link point at the screen point P.
void DrawLinkMark(TCanvas& Canvas, TMyPoint P);
// True when Canvas draws on the program's printer.
bool IsPrinterCanvas(const TCanvas& Canvas);

class TMyShape : public TComponent {
 public:
  // Constructs for the host control; the defaults of pen, brush, font and the
  // handle settings come from it. The shape has no points, name or number yet.
  explicit TMyShape(TMyCAD* ACAD);
  ~TMyShape() override;
  TMyShape(const TMyShape&) = delete;
  TMyShape& operator=(const TMyShape&) = delete;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // ---- published properties ----
  // The rename also gives an empty Caption the new name.
  void SetName(const std::string& Value) override;
  float Angle() const { return FAngle; }
  // On a shape with points the value is an amount to turn by, about the centre of
  // the outermost group (or the shape's own); without points it is stored.
  void SetAngle(float Value);
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(const TBrush* Value);  // copies (the shape never adopts a caller's brush)
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  bool CaptionShow() const { return FCaptionShow; }
  void SetCaptionShow(bool Value) { FCaptionShow = Value; }
  TColor ColorBegin() const { return FColorBegin; }
  void SetColorBegin(TColor Value);
  TColor ColorEnd() const { return FColorEnd; }
  void SetColorEnd(TColor Value);
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* Value);  // copies
  TGradientStyle GradientStyle() const { return FGradientStyle; }
  void SetGradientStyle(TGradientStyle Value);
  bool HotShow() const { return FHotShow; }
  void SetHotShow(bool Value) { FHotShow = Value; }
  const std::string& Info() const { return FInfo; }
  void SetInfo(const std::string& Value) {
    FInfo = Value;
    KeepInfoLength();
  }
  bool IsFlipHorz() const { return FIsFlipHorz; }
  // Flips only when the value differs from the current state.
  void SetIsFlipHorz(bool Value);
  bool IsFlipVert() const { return FIsFlipVert; }
  void SetIsFlipVert(bool Value);
  bool Locked() const { return FLocked; }
  void SetLocked(bool Value);
  int32_t LogHeight() const { return FLogHeight; }
  void SetLogHeight(int32_t Value) { FLogHeight = Value; }
  bool LogUse() const { return FLogUse; }
  void SetLogUse(bool Value) { FLogUse = Value; }
  int32_t LogWidth() const { return FLogWidth; }
  void SetLogWidth(int32_t Value) { FLogWidth = Value; }
  // The lines are made on the first call, for a host or the inspector to write
  // through; the control's own reads use the three below, which make nothing.
  TStrings* MultiInfo() const;
  int MultiInfoCount() const { return FMultiInfo ? FMultiInfo->Count() : 0; }
  std::string MultiInfoLine(int Index) const { return FMultiInfo->Strings(Index); }
  const TStrings* MultiInfoList() const { return FMultiInfo.get(); }  // null until made
  void SetMultiInfo(const TStrings* Value);  // copies the lines, repaints when they were another list
  TAlignment MultiInfoAlignment() const { return FMultiInfoAlignment; }
  void SetMultiInfoAlignment(TAlignment Value) { FMultiInfoAlignment = Value; }
  TNotifyEvent OnClick;
  TMyCAD* CAD() const { return FCAD; }
  TPen* Pen() const { return FPen.get(); }
  void SetPen(const TPen* Value);  // copies
  TPenStyleJoinType PenStyleJoinType() const { return FPenStyleJoinType; }
  void SetPenStyleJoinType(TPenStyleJoinType Value) {
    FPenStyleJoinType = Value;
    FBoxMiter = Value != psjtROUND && Value != psjtBEVEL;
  }
  TPenStyleEndCapType PenStyleEndCapType() const { return FPenStyleEndCapType; }
  void SetPenStyleEndCapType(TPenStyleEndCapType Value) { FPenStyleEndCapType = Value; }
  bool ResizeEnable() const { return FResizeEnable; }
  void SetResizeEnable(bool Value) { FResizeEnable = Value; }
  bool RotateEnable() const { return FRotateEnable; }
  void SetRotateEnable(bool Value) { FRotateEnable = Value; }
  // The shape's own free value for the host (the component tag is another field).
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t Value) { FTag = Value; }
  TUserData* UserData() const { return FUserData.get(); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }

  // ---- public fields read and written by the control and the shape classes ----
  std::unique_ptr<TBitmap> GradientBitmap;  // 24 bits per pixel; null without a pattern
  TMyPoint Centre{0, 0};                    // rotation centre, logical units
  int32_t LayerId = 0;
  int32_t ParentIndex = -1;                 // list position of the group, -1 top level
  int32_t HandleIndex = -1;                 // handle grabbed for resizing
  int32_t Number = 0;                       // persistent shape number
  int32_t ListIndex = 0;                    // own position in the control's list
  TMyShapeNo LinkLines;                     // list positions of attached link lines
  // What a shape's paint box is made of: a host's Invalidate has the control read
  // these of every shape, so they lie together, from InfoPos to the end of Children's
  // first two pointers (its capacity is not read): 80 bytes from a 16-byte boundary
  // of the object (a test holds it there), which never span more than two lines.
  TMyPoint InfoPos{0, 0};

 private:
  // The pen's width, the font's size and Info's length as the paint box takes them,
  // kept in step by the pen's and the font's change handlers and by the writes of
  // Info; one that does not fit holds kBoxRead, and the box reads the object.
  static constexpr int16_t kBoxRead = INT16_MIN;
  int16_t FBoxPenWidth = 1;
  int16_t FBoxFontSize = 0;
  int16_t FBoxInfoLength = 0;
  bool FCaptionShow = true;
  mutable bool FHasMultiInfo : 1 = false;  // MultiInfo() has made the list
  bool FBoxMiter : 1 = false;              // the join is mitred
  bool FBoxInfoTabs : 1 = false;           // Info holds a tab

 public:
  TArrMyPoint Points;
  TArrMyPoint LinkPoints;
  TMyShapeNo Children;  // list positions of a group's members

  // What the paint box takes of the pen's width, the font's size and Info's length,
  // without reading the pen, the font or the string where it can.
  int BoxPenWidth() const { return FBoxPenWidth != kBoxRead ? FBoxPenWidth : FPen->Width(); }
  int BoxFontSize() const { return FBoxFontSize != kBoxRead ? FBoxFontSize : FFont->Size(); }
  size_t BoxInfoLength() const { return FBoxInfoLength != kBoxRead ? size_t(FBoxInfoLength) : FInfo.size(); }
  // The tabs in Info, read from the string only where it has any.
  size_t BoxInfoTabs() const { return FBoxInfoTabs ? size_t(std::count(FInfo.begin(), FInfo.end(), '\t')) : 0; }
  // False while MultiInfo() has not made the list (it then has no lines).
  bool HasMultiInfo() const { return FHasMultiInfo; }

  // ---- change handlers and gradient ----
  void StyleChanged(TObject* Sender);
  void FontChanged(TObject* Sender);
  void UpdateGradient();

  // ---- accessors of points and lists (screen = logical * Zoom) ----
  int GetPointCount() const { return static_cast<int>(Points.size()); }
  int GetLinkPointCount() const { return static_cast<int>(LinkPoints.size()); }
  void AddMyPoint(TMyPoint P);    // P in screen units
  void AddLinkPoint(TMyPoint P);  // P in screen units
  void SetPoint(int Index, TMyPoint P);
  void SetScreenPoint(int Index, TMyPoint P);
  void SetPointX(int Index, float V);
  void SetPointY(int Index, float V);
  void SetLinkPoint(int Index, TMyPoint P);
  void SetLinkPointX(int Index, float V);
  void SetLinkPointY(int Index, float V);
  void GetLinkPoint(int Index, TMyPoint& P) const;  // (0, 0) out of range
  void GetScreenLinkPoint(int Index, TMyPoint& P) const;
  void GetScreenPoint(int Index, TMyPoint& P) const;
  void ToScreen(TMyPoint P, TMyPoint& Q) const;
  void OffsetPoint(int Index, float DX, float DY);      // screen units
  void OffsetLinkPoint(int Index, float DX, float DY);  // screen units
  void ShiftPoints(float DX, float DY);                 // logical units; Centre stays
  void ClearPoints() { Points.clear(); }
  // Corners of the axis-parallel box of the points; (0, 0) for a shape without points.
  void GetLeftTop(TMyPoint& P) const;
  void GetRightTop(TMyPoint& P) const;
  void GetRightBottom(TMyPoint& P) const;
  void GetLeftBottom(TMyPoint& P) const;
  void GetBoundsPoint(int Kind, TMyPoint& P) const;  // 0..3 corners, 4 centre
  float GetWidth() const;
  float GetHeight() const;
  int32_t GetNumber() const { return Number; }
  bool HasChildren() const { return !Children.empty(); }
  bool HasLinkLines() const { return !LinkLines.empty(); }
  bool HasParent() const { return ParentIndex >= 0; }
  void AddLinkLine(uint32_t Index);
  void RemoveLinkLine(uint32_t Index);
  // Ends of a link line: the list position of the shape each end is attached to,
  // -1 for a free end. Only link lines have ends, so the base answers -1 and
  // ignores the setters; the list edits renumber ends through these.
  virtual bool IsLinkLine() const { return false; }
  // How far beyond its points, widened by its pen, the shape may paint, in screen
  // pixels: Scaled times the zoom plus Fixed. A shape with Slack may also reach as
  // far as the control's arrow length (its heads, marks and the like). A shape that
  // swings past its points (curves, circles) names the box it may paint in, in
  // drawing units, as its Extent; an infinite one where it cannot tell cheaply.
  struct TPaintReach {
    bool Slack = true;
    double Scaled = 0, Fixed = 0;
    bool Extended = false;
    TMyRect Extent{};
  };
  virtual TPaintReach PaintReach() const { return {}; }
  // How far the pen reaches beyond a point, in screen pixels (the pen is not zoomed
  // on screen): a miter's tip at most the canvas's limit of ten in widths from its
  // corner (an outline that turns right back is mitred by that bound alone), and two
  // pixels for its rounding; round and bevel joins and every end within a width.
  double PenReach() const {
    const double width = std::max(1, BoxPenWidth());
    return FBoxMiter ? 10 * width + 2 : width;
  }
  // The width a line of text may take at most, as Scaled times the zoom plus Fixed
  // pixels: each byte one and a quarter ems (and the character extra), each tab a
  // tab stop more; and the height of a line.
  struct TTextReach {
    double Scaled = 0, Fixed = 0;
  };
  static TTextReach TextWidthReach(const std::string& Line, int FontSize, int CharacterExtra = 0);
  static TTextReach TextLineReach(int FontSize);
  virtual int32_t LinkEndShapeIndex(bool AtStart) const { return -1; }
  // Renumbers an end, keeping its link-point index.
  virtual void SetLinkEndShapeIndex(bool AtStart, int32_t Index) {}
  // Frees an end: shape index and link-point index both -1.
  virtual void FreeLinkEnd(bool AtStart) {}

  // ---- the virtual interface through which the control drives shapes ----
  virtual void MoveFromTo(TPoint FromPoint, TPoint ToPoint);
  virtual void MoveBy(double DX, double DY);  // screen units
  virtual void DrawDragOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) {}
  virtual void FinishCreation(TPoint DownPoint, TPoint UpPoint);
  virtual void DrawHotPoints(TCanvas& Canvas) {}
  virtual void DrawRubberBand(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) {}
  virtual void GetMeasureText(TPoint P1, TPoint P2, std::string& Text);
  virtual TCursor GetCursorAt(int X, int Y);
  virtual bool IsCreationComplete(TMouseButton Button, TPoint P) { return false; }
  virtual void Rotate(TMyPoint ACentre, double AAngle);
  virtual void DrawRotateOutline(TCanvas& Canvas, TMyPoint ACentre, double AAngle) {}
  virtual void ResizeByHandle(TMyPoint FromPoint, TMyPoint ToPoint) {}
  virtual void DrawResizeOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) {}
  virtual void AddPoint(TPoint P);  // screen units
  virtual void CopyFrom(const TMyShape& Source);
  virtual void RestoreFrom(const TMyShape& Source);
  virtual void Draw(TCanvas& Canvas);
  virtual void FlipHorizontal();
  virtual void FlipVertical();
  virtual void GetCentre(TMyPoint& P) const { P = Centre; }
  virtual void GetScreenCentre(TMyPoint& P) const;
  virtual void UpdateInfo(std::string& Text) {}
  virtual void GetPoint(int Index, TMyPoint& P) const;  // (0, 0) out of range
  virtual int FindHandleAt(TPoint P) { return -1; }
  virtual bool PointInShape(TCanvas& Canvas, TPoint P) { return false; }
  virtual void ReadFromStream(TStream& Stream);
  virtual void WriteToStream(TStream& Stream);
  // After a read: drops list positions (members, parent, attached link lines and a
  // class's own) outside the ShapeCount shapes or pointing at the shape itself;
  // false when any had to go. The shapes named are consulted when this shape sits
  // in its control's list.
  bool CheckReferences(int ShapeCount);
  // The rules behind CheckReferences, for the shape at position Self of a list of
  // ShapeCount shapes; List is that list when the shapes named may be consulted.
  // With Repair, whatever is broken is dropped or restored; without, the walk
  // stops at the first fault and changes nothing. The first fault found is
  // returned. A class with references of its own extends it.
  virtual TReferenceFault WalkReferences(int ShapeCount, int Self, const TShapeList* List, bool Repair);

  // ---- geometry shared by the control and the shape classes ----
  float GetUnrotatedWidth() const;
  float GetUnrotatedHeight() const;
  // The angle (radians) a drag from FromPoint to ToPoint turns about ACentre,
  // snapped to the control's rotation step when it has one.
  double GetRotateAngle(TMyPoint FromPoint, TMyPoint ToPoint, TMyPoint ACentre, bool Constrain) const;
  void ScaleBy(TMyPoint FixedPoint, TMyPoint ACentre, double ScaleX, double ScaleY, TMyPoint Spare);
  // Where a link-line route leaves AShape from P (screen units).
  void GetSideStubPoint(const TMyShape* AShape, TMyPoint P, TMyPoint& R) const;

  // Drawing of the Info/MultiInfo text; the painting code provides the body.
  void DrawInfoText(TCanvas& Canvas);

  // ---- painting helpers; points are screen points (logical * Zoom) ----
  // A handle marker (a circle in the rotation modes), only when HotShow is set.
  void DrawHandle(TCanvas& Canvas, TMyPoint P);
  // The X marks of the link points, when the control shows them.
  void DrawLinkPoints(TCanvas& Canvas);
  // The diamond that drags the Info text; nothing for text shapes or without text.
  void DrawInfoHandle(TCanvas& Canvas, TMyPoint P);
  // The same diamond at the shape's own (zoomed) InfoPos.
  void DrawInfoHandle(TCanvas& Canvas);
  bool IsOnInfoHandle(TPoint P) const;
  // The not-XOR mark of the link point under the mouse; nothing on a locked shape.
  void DrawHoverMark(TCanvas& Canvas, TMyPoint P);
  // Moves the control's hover mark to the link point under P; its index or -1.
  int HighlightLinkPointAt(TMyPoint P);
  // The link point within reach of P (screen), -1 for none; no mark moves.
  int LinkPointAt(TMyPoint P) const;
  // The same for the end vertices (first, then last) of a plain line or polyline,
  // within HotSize of P (screen); the vertex index or -1.
  int HighlightLineEndAt(TMyPoint P);
  void DrawSegment(TCanvas& Canvas, TMyPoint A, TMyPoint B);
  // Fills (gradient under the brush, clipped to the outline) and strokes the
  // outline of a closed shape given in integer screen points.
  void FillOutline(TCanvas& Canvas, const TArrPoint& Points, int Count, bool Fill);
  // Where FillOutline puts the top-left corner of the gradient, logical units.
  virtual void GetGradientOrigin(TMyPoint& P) const;

  // ---- pen, text and canvas presets ----
  // Selects a geometric pen with the shape's join and end cap into Canvas. The
  // caller strokes, selects OldPen back and lets NewPen go. The pen is held in
  // place: painting a shape allocates nothing for it.
  void SelectGeometricPen(TCanvas& Canvas, TPenStyle Style, TColor Color, int Width,
                          std::optional<TExtPen>& NewPen, TExtPen*& OldPen);
  void DrawRotatedText(TCanvas& Canvas, int X, int Y, const std::string& Text, const TFont& AFont, double AAngle,
                       double Scale);
  void MeasureRotatedText(TCanvas& Canvas, const std::string& Text, const TFont& AFont, double AAngle, double Scale,
                          TSize& Size);
  // Pen and brush of the shape's body (greys on a monochrome printer).
  void PrepareCanvas(TCanvas& Canvas);
  // Font of the shape, its pen, and a solid brush in the pen's colour.
  void PrepareArrowCanvas(TCanvas& Canvas);

 protected:
  // The copy shared by CopyFrom and RestoreFrom; Full adds name, list position,
  // members, link lines, parent and the MultiInfo lines.
  void CopyModel(const TMyShape& Source, bool Full);
  // Stores the angle without turning the points (a flip that re-orders corners
  // only re-labels the box's direction).
  void StoreAngle(float Value) { FAngle = Value; }
  double Zoom() const;
  void RepaintHost() const;
  void MirrorGradient();
  // Takes a copy of Brush; a pattern bitmap is copied into a bitmap of this shape
  // (brushes do not own their pattern), so no shape ever points at another's.
  void CopyBrush(const TBrush& Source);

 private:
  // Sets ColorBegin or ColorEnd: the gradient is rebuilt before the change is announced.
  void SetGradientColor(TColor& Field, TColor Value);
  // Hands a style change on to every shape of the group's tree, once each, every
  // member from its own group. Nothing is handed on while loading.
  template <class F>
  void ForEachMember(F Apply);

  // Take the pen's width and the font's size, or Info's length, again for the box.
  void KeepBoxStyle();
  void KeepInfoLength();

  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TFont> FFont;
  mutable std::unique_ptr<TStrings> FMultiInfo;  // made by the first MultiInfo() call
  std::string FInfo;
  float FAngle = 0;
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TBitmap> FBrushBitmap;  // pattern of FBrush, when this shape made one
  std::string FCaption;
  TColor FColorBegin = clWhite;
  TColor FColorEnd = clBlack;
  TGradientStyle FGradientStyle = gsNone;
  bool FHotShow = true;
  bool FIsFlipHorz = false;
  bool FIsFlipVert = false;
  bool FLocked = false;
  int32_t FLogHeight = 10;
  bool FLogUse = false;
  int32_t FLogWidth = 10;
  TAlignment FMultiInfoAlignment = taLeftJustify;
  TMyCAD* FCAD = nullptr;
  TPenStyleJoinType FPenStyleJoinType = psjtROUND;
  TPenStyleEndCapType FPenStyleEndCapType = psectROUND;
  bool FResizeEnable = true;
  bool FRotateEnable = true;
  int32_t FTag = 0;
  std::unique_ptr<TUserData> FUserData;
  bool FVisible = true;
  // Set while pen, brush, font or gradient pass down to the members.
  bool FPropagating = false;

  // The control's own flip, lock and rotate operations set these directly.
  friend class TMyCAD;
};
