// Enumerations and small records shared by the shapes, the drawing control and the
// file formats. The ordinals are fixed: drawing files and forms store them as bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "routines/Geometry.h"

class TObject;
class TMyShape;
class TMyCAD;

// The control's tools, in the order the files and the designer's buttons use.
enum TDrawTool : uint8_t {
  SpLinkLine,
  SpSelecting,
  SpRotateSelecting,
  SpLine,
  SpRuleLine,
  SpPolyLine,
  SpRectangle,
  SpLinkPoint,
  SpLineLinkLine,
  SpEllipse,
  SpText,
  SpImage,
  SpPolygon,
  SpPolyBezier,
  SpElliArc,
  SpClose,
  SpPolylinePolygonPointRemoving,
  SpPolylinePolygonPointAdding,
  SpDragWhole,
  SpBrowse,
  SpFreeLine,
  SpBLine
};

// Unit of the measurement texts.
enum TUnits : uint8_t { pixel, mm, cm, dm, m, inch };

// Orientation of the coordinate axes for read-outs and points given by code.
enum TXYMode : uint8_t { Mode0, Mode1, Mode2, Mode3 };

enum TGradientStyle : uint8_t {
  gsRadialC,
  gsRadialT,
  gsRadialB,
  gsRadialL,
  gsRadialR,
  gsRadialTL,
  gsRadialTR,
  gsRadialBL,
  gsRadialBR,
  gsLinearH,
  gsLinearV,
  gsReflectedH,
  gsReflectedV,
  gsDiagonalLF,
  gsDiagonalLB,
  gsDiagonalRF,
  gsDiagonalRB,
  gsArrowL,
  gsArrowR,
  gsArrowU,
  gsArrowD,
  gsDiamond,
  gsButterfly,
  gsNone
};

enum TArrowStyle : uint8_t { ANone, ALeft, ARight, ADouble };
enum TArcMode : uint8_t { amCircle, amEllipse };
enum TArcStyle : uint8_t { asArc, asChord, asSector };
enum TLinkLineDrawStyle : uint8_t { lldsHV, lldsFree };
enum TTickStyle : uint8_t { tsLine, tsNone };
enum TVAlignment : uint8_t { vaTop, vaMiddle, vaBottom };
enum TPenStyleJoinType : uint8_t { psjtROUND, psjtBEVEL, psjtMITER, psjtMASK };
enum TPenStyleEndCapType : uint8_t { psectROUND, psectSQUARE, psectFLAT, psectMASK };
enum TPageStyle : uint8_t { A0, A1, A2, A3, A4, A5, B3, B4, B5, CustomerPage };
enum TBkBitmapMode : uint8_t { Tiled, Stretch, Center, LeftTop };
enum TGridType : uint8_t { gPixel, gLine, gNone };
// The axes along which dragged shapes may move (the drawing's own, not the
// platform's drag-and-drop mode).
enum TDragMode : uint8_t { dgHorz, dgVert, dgBoth };

// Horizontal alignment of texts (page header and footer, MultiInfo lines).
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

// GDI flag values of the geometric pen's join and end cap, indexed by the enums above.
constexpr uint32_t PenJoinFlags[4] = {0x0000, 0x1000, 0x2000, 0xF000};
constexpr uint32_t PenEndCapFlags[4] = {0x000, 0x100, 0x200, 0xF00};

// The control's shape list, its selection and its internal clipboard. The control's
// list owns its shapes; these vectors only refer to them.
using TArrMyShape = std::vector<TMyShape*>;

// A list that owns its shapes: the control's, a block's, its internal clipboard.
using TShapeList = std::vector<std::unique_ptr<TMyShape>>;

// A reference between shapes of one list that loading a drawing would not keep as
// it is: what kind, the position of the shape that holds it and the position it
// names (Also: the group that listed a shared member first).
struct TReferenceFault {
  enum TKind : uint8_t {
    None,
    MemberOutside,       // Children: a position outside the list, or the shape itself
    LinkLineOutside,     // LinkLines: the same
    ParentOutside,       // ParentIndex: the same
    LinkEndOutside,      // a link line's end on a position outside the list, or the line itself
    LinkEndPointMissing, // a link line's end on a link point its shape does not have
    LinkLineUnlisted,    // a link line's end on a shape that does not list the line
    MemberShared,        // a member listed by a second group, or twice by one
    MemberLoop,          // groups that hold one another in a loop
    TooDeep,             // a member deeper below its top group than files load
    ParentLoop,          // ParentIndex links that go round in a circle
  };
  TKind Kind = None;
  int Shape = -1;
  int Named = -1;
  int Also = -1;
  explicit operator bool() const { return Kind != None; }
  // Keeps the first fault found.
  void Note(TKind K, int AShape, int ANamed, int AAlso = -1) {
    if (Kind == None) *this = TReferenceFault{K, AShape, ANamed, AAlso};
  }
};

// One layer of a drawing.
struct LayerRec {
  std::string Name;
  int32_t Id = 0;
  bool Visible = true;
};

// One record of the undo history; the store owns the clone. An added shape is
// taken back by its number alone, so its record keeps the number and no clone.
struct TSavedShape {
  int32_t Step = 0;
  std::string ShapeName;
  std::unique_ptr<TMyShape> Clone;
  std::string ActionName;
  int32_t Number = -1;  // the shape's number; a clone's own number wins where there is one
};

// Mouse interaction modes of the control.
enum : uint8_t {
  imIdle = 0,
  imCreate = 1,
  imSelect = 2,
  imRotateSelect = 3,
  imResize = 4,
  imMove = 5,
  imMoveInfo = 6,
  imRotate = 7,
  imRemoveNode = 8,
  imAddNode = 9,
  imDragWhole = 10,
  imBrowse = 11
};

// Events of the drawing control. Arguments passed by reference may be changed by
// the handler and the control uses the changed value where it says so.
using TShapeAdded = std::function<void(TMyShape*& AShape, int ShapeCount)>;
using TShapeDeleted = std::function<void(TMyShape* AShape)>;
using TShapeSelected = std::function<void(TMyShape* LastSelectedShape, TMyShape* SelectedShape)>;
using TChildhapeSelected = std::function<void(TMyShape* SelectedChildShape, bool& AcceptSelect)>;
using TShapeMouseDraggingSizingRotating =
    std::function<void(TMyShape* AShape, TPoint FromPoint, TPoint& ToPoint)>;
using TShapeCodeDraggingSizing = std::function<void(TMyShape* AShape, double dx, double dy)>;
using TShapeCodeRotating = std::function<void(TMyShape* AShape, float AAngle)>;
using TNodeAdded = std::function<void(TMyShape*& AShape, int NewPointIndex)>;
using TNodeDeleted = std::function<void(TMyShape*& AShape, int DeletedPointIndex)>;
using TLayerOp = std::function<void(int LayerId, const std::string& LayerName, bool Visible)>;
using TEnterLeaveShape = std::function<void(TMyShape* AShape)>;
using TWholeDragOperation = std::function<void()>;
using TActionToolToSelecting = std::function<void()>;

#include "types/TypInfo.h"

DECLARE_ENUM_TYPEINFO(TDrawTool, "SpLinkLine", "SpSelecting", "SpRotateSelecting", "SpLine", "SpRuleLine",
                      "SpPolyLine", "SpRectangle", "SpLinkPoint", "SpLineLinkLine", "SpEllipse", "SpText",
                      "SpImage", "SpPolygon", "SpPolyBezier", "SpElliArc", "SpClose",
                      "SpPolylinePolygonPointRemoving", "SpPolylinePolygonPointAdding", "SpDragWhole",
                      "SpBrowse", "SpFreeLine", "SpBLine")
DECLARE_ENUM_TYPEINFO(TUnits, "pixel", "mm", "cm", "dm", "m", "inch")
DECLARE_ENUM_TYPEINFO(TXYMode, "Mode0", "Mode1", "Mode2", "Mode3")
DECLARE_ENUM_TYPEINFO(TGradientStyle, "gsRadialC", "gsRadialT", "gsRadialB", "gsRadialL", "gsRadialR",
                      "gsRadialTL", "gsRadialTR", "gsRadialBL", "gsRadialBR", "gsLinearH", "gsLinearV",
                      "gsReflectedH", "gsReflectedV", "gsDiagonalLF", "gsDiagonalLB", "gsDiagonalRF",
                      "gsDiagonalRB", "gsArrowL", "gsArrowR", "gsArrowU", "gsArrowD", "gsDiamond",
                      "gsButterfly", "gsNone")
DECLARE_ENUM_TYPEINFO(TArrowStyle, "ANone", "ALeft", "ARight", "ADouble")
DECLARE_ENUM_TYPEINFO(TArcMode, "amCircle", "amEllipse")
DECLARE_ENUM_TYPEINFO(TArcStyle, "asArc", "asChord", "asSector")
DECLARE_ENUM_TYPEINFO(TLinkLineDrawStyle, "lldsHV", "lldsFree")
DECLARE_ENUM_TYPEINFO(TTickStyle, "tsLine", "tsNone")
DECLARE_ENUM_TYPEINFO(TVAlignment, "vaTop", "vaMiddle", "vaBottom")
DECLARE_ENUM_TYPEINFO(TPenStyleJoinType, "psjtROUND", "psjtBEVEL", "psjtMITER", "psjtMASK")
DECLARE_ENUM_TYPEINFO(TPenStyleEndCapType, "psectROUND", "psectSQUARE", "psectFLAT", "psectMASK")
DECLARE_ENUM_TYPEINFO(TPageStyle, "A0", "A1", "A2", "A3", "A4", "A5", "B3", "B4", "B5", "CustomerPage")
DECLARE_ENUM_TYPEINFO(TBkBitmapMode, "Tiled", "Stretch", "Center", "LeftTop")
DECLARE_ENUM_TYPEINFO(TGridType, "gPixel", "gLine", "gNone")
DECLARE_ENUM_TYPEINFO(TAlignment, "taLeftJustify", "taRightJustify", "taCenter")
DECLARE_ENUM_TYPEINFO(TDragMode, "dgHorz", "dgVert", "dgBoth")
