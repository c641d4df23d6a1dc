// Every published property of the drawing control and of the shape classes, walked
// through the run-time registry the way the inspector and the form streaming use
// it: the declared order, types, constructor values and declared defaults against a
// table, then each value read, a changed value written through the published
// setter and read back, and finally the control destroyed with all its shapes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "graphics/Bitmap.h"
#include "CadHost.h"
#include "io/Classes.h"
#include "shapes/Group.h"
#include "shapes/Rectangle.h"
#include "shapes/TextShape.h"
#include "types/TypInfo.h"

namespace {

// Markers of a row's declared default and write columns.
constexpr const char* kUnfixed = "<unfixed>";     // the default is not fixed for this class
constexpr const char* kReadOnly = "<read-only>";  // no setter

struct TPropRow {
  const char* Name;
  const char* Type;      // type name as the registry reports it
  const char* Initial;   // value after construction as GetPropValue shows it; nullptr: by kind
  const char* Default;   // declared default as text, "" none, kUnfixed not checked
  const char* Write;     // a changed value written through the setter; nullptr: by kind
  const char* ReadBack;  // expected after the write; nullptr: the written text
};

std::string DefaultText(const TPropInfo& p) {
  if (!p.HasDefault()) return "";
  const TTypeInfo& t = p.PropType();
  if (&t == &TypeInfoColor()) return ColorToString(static_cast<int32_t>(p.Default()));
  if (t.Kind() == tkEnumeration) return GetEnumName(t, p.Default());
  return std::to_string(p.Default());
}

std::vector<std::string> Names(const TClassInfo& info) {
  std::vector<std::string> out;
  for (const TPropInfo* p : info.GetPropList()) out.push_back(p->Name());
  return out;
}

// The declared order: the ancestor's properties keep their places (a redeclared
// one, like the shape's own Tag, stays where the ancestor put it), then the
// class's own ones in the table's order, with Extra (base members the class
// publishes again, which no table row lists) in between as registered.
void CheckOrder(const TClassInfo& info, const std::vector<TPropRow>& rows, const std::set<std::string>& extra) {
  const std::vector<std::string> all = Names(info);
  const std::vector<std::string> inherited = Names(*info.Parent());
  ASSERT_GE(all.size(), inherited.size());
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + inherited.size()), inherited);
  const std::set<std::string> inParent(inherited.begin(), inherited.end());
  std::set<std::string> inTable;
  std::vector<std::string> expectedOwn;
  for (const TPropRow& r : rows) {
    inTable.insert(r.Name);
    if (!inParent.count(r.Name)) expectedOwn.push_back(r.Name);
  }
  std::vector<std::string> own;
  std::set<std::string> others;
  for (size_t i = inherited.size(); i < all.size(); ++i) {
    if (inTable.count(all[i])) own.push_back(all[i]);
    else others.insert(all[i]);
  }
  EXPECT_EQ(own, expectedOwn);
  EXPECT_EQ(others, extra);
}

// A changed value for a class-typed property is written through its setter: the
// held object takes the change, and it is never the caller's object, so nothing is
// freed twice or leaked.
void WalkObjectProperty(TObject* instance, const TPropInfo* p) {
  TObject* held = GetObjectProp(instance, p);
  if (p->ReadOnly()) {
    EXPECT_NE(held, nullptr);
    EXPECT_THROW(SetObjectProp(instance, p, held), EPropertyError);
    return;
  }
  if (p->PropType().Name() == "TLabel") {
    EXPECT_EQ(held, nullptr);
    auto label = std::make_unique<TLabel>(nullptr);
    SetObjectProp(instance, p, label.get());
    EXPECT_EQ(GetObjectProp(instance, p), label.get());
    label.reset();  // the control hears of it and forgets the label
    EXPECT_EQ(GetObjectProp(instance, p), nullptr);
    return;
  }
  ASSERT_NE(held, nullptr);
  if (auto* brush = dynamic_cast<TBrush*>(held)) {
    TBrush given;
    given.Assign(*brush);
    given.SetColor(brush->Color() == clRed ? clBlue : clRed);
    given.SetStyle(bsCross);
    SetObjectProp(instance, p, &given);
    EXPECT_EQ(brush->Color(), given.Color());
    EXPECT_EQ(brush->Style(), bsCross);
  } else if (auto* pen = dynamic_cast<TPen*>(held)) {
    TPen given;
    given.Assign(*pen);
    given.SetColor(pen->Color() == clRed ? clBlue : clRed);
    given.SetWidth(pen->Width() + 2);
    SetObjectProp(instance, p, &given);
    EXPECT_EQ(pen->Color(), given.Color());
    EXPECT_EQ(pen->Width(), given.Width());
  } else if (auto* font = dynamic_cast<TFont*>(held)) {
    TFont given;
    given.Assign(*font);
    given.SetSize(font->Size() + 5);
    SetObjectProp(instance, p, &given);
    EXPECT_EQ(font->Size(), given.Size());
  } else if (auto* strings = dynamic_cast<TStrings*>(held)) {
    TStringList given;
    given.Add("first line");
    given.Add("second line");
    SetObjectProp(instance, p, &given);
    EXPECT_EQ(strings->Text(), given.Text());
  } else if (auto* bitmap = dynamic_cast<TBitmap*>(held)) {
    TBitmap given(3, 2, pf32bit);
    SetObjectProp(instance, p, &given);
    EXPECT_EQ(bitmap->Width(), 3);
    EXPECT_EQ(bitmap->Height(), 2);
    EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
  } else if (auto* grid = dynamic_cast<TGridObject*>(held)) {
    TGridObject given;
    given.SetGridWidth(33);
    given.SetGridHeight(34);
    given.SetGridColor(clTeal);
    given.SetGridInZoom(!grid->GridInZoom());
    const bool inZoom = grid->GridInZoom();
    SetObjectProp(instance, p, &given);
    EXPECT_EQ(grid->GridWidth(), 33);
    EXPECT_EQ(grid->GridHeight(), 34);
    EXPECT_EQ(grid->GridColor(), clTeal);
    EXPECT_EQ(grid->GridInZoom(), inZoom);  // kept: not one of the copied settings
  } else {
    ADD_FAILURE() << "no walk for a property of class " << held->ClassName();
    return;
  }
  EXPECT_EQ(GetObjectProp(instance, p), held);  // copied into the held object, never adopted
}

// Handlers of the right type for each event, made from the event's own member type.
using THandlerMaker = std::function<TMethod()>;
#define HANDLER(Class, Event) \
  { #Event, [] { return TMethod::Make(decltype(Class::Event)([](auto&&...) {})); } }

const std::map<std::string, THandlerMaker>& Handlers() {
  static const std::map<std::string, THandlerMaker> handlers = {
      HANDLER(TMyCAD, OnActionToolToSelecting), HANDLER(TMyCAD, OnChildShapeSelected),
      HANDLER(TMyCAD, OnDeleteLayer),          HANDLER(TMyCAD, OnMouseEnterShape),
      HANDLER(TMyCAD, OnMouseLeaveShape),      HANDLER(TControl, OnMouseEnter),
      HANDLER(TControl, OnMouseLeave),         HANDLER(TMyCAD, OnNewLayer),
      HANDLER(TMyCAD, OnNodeAdded),            HANDLER(TMyCAD, OnNodeDeleted),
      HANDLER(TMyCAD, OnPaint),                HANDLER(TMyCAD, OnShapeAdded),
      HANDLER(TMyCAD, OnShapeCodeDragging),    HANDLER(TMyCAD, OnShapeCodeRotating),
      HANDLER(TMyCAD, OnShapeDeleted),         HANDLER(TMyCAD, OnShapeMouseDragged),
      HANDLER(TMyCAD, OnShapeMouseDragging),   HANDLER(TMyCAD, OnShapeMouseResized),
      HANDLER(TMyCAD, OnShapeMouseResizing),   HANDLER(TMyCAD, OnShapeMouseResizeFinished),
      HANDLER(TMyCAD, OnShapeMouseRotated),    HANDLER(TMyCAD, OnShapeMouseRotating),
      HANDLER(TMyCAD, OnShapeSelected),        HANDLER(TMyCAD, OnWholeDragged),
      HANDLER(TControl, OnClick),              HANDLER(TControl, OnDblClick),
      HANDLER(TControl, OnDragDrop),           HANDLER(TControl, OnDragOver),
      HANDLER(TControl, OnMouseDown),          HANDLER(TControl, OnMouseMove),
      HANDLER(TControl, OnMouseUp),
  };
  return handlers;
}
#undef HANDLER

void WalkEvent(TObject* instance, const TPropInfo* p, const THandlerMaker& make) {
  EXPECT_FALSE(GetMethodProp(instance, p).Assigned());
  SetMethodProp(instance, p, make());
  EXPECT_TRUE(GetMethodProp(instance, p).Assigned());
  // A handler of another event type is refused and leaves the event as it was.
  const TMethod alien = TMethod::Make(std::function<void(int, int, int, int, int)>([](int, int, int, int, int) {}));
  EXPECT_THROW(SetMethodProp(instance, p, alien), EPropertyError);
  EXPECT_TRUE(GetMethodProp(instance, p).Assigned());
  SetMethodProp(instance, p, TMethod());
  EXPECT_FALSE(GetMethodProp(instance, p).Assigned());
}

// Checks type, constructor value and declared default of every row, then writes and
// reads back each value in the declared order.
void WalkRows(TObject* instance, const std::vector<TPropRow>& rows,
              const std::map<std::string, THandlerMaker>& handlers) {
  for (const TPropRow& r : rows) {
    SCOPED_TRACE(std::string(instance->ClassName()) + "." + r.Name);
    const TPropInfo* p = GetPropInfo(instance, r.Name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->PropType().Name(), r.Type);
    if (r.Default != kUnfixed) {
      EXPECT_EQ(DefaultText(*p), r.Default);
    }
    if (p->Kind() == tkMethod) {
      const auto h = handlers.find(r.Name);
      if (h == handlers.end()) ADD_FAILURE() << "no handler maker";
      else WalkEvent(instance, p, h->second);
      continue;
    }
    if (p->Kind() == tkClass) {
      EXPECT_EQ(r.Write == kReadOnly, p->ReadOnly());
      WalkObjectProperty(instance, p);
      continue;
    }
    if (r.Initial) {
      EXPECT_EQ(GetPropValue(instance, p), r.Initial);
    }
    if (r.Write == kReadOnly) {
      EXPECT_TRUE(p->ReadOnly());
      EXPECT_THROW(SetPropValue(instance, p, GetPropValue(instance, p)), EPropertyError);
      continue;
    }
    ASSERT_NE(r.Write, nullptr);
    EXPECT_FALSE(p->ReadOnly());
    SetPropValue(instance, p, r.Write);
    EXPECT_EQ(GetPropValue(instance, p), r.ReadBack ? r.ReadBack : r.Write);
  }
}

// ---- the shape base ----

// In declaration order; Angle is written on a shape that has points, where the
// value is an amount to turn by (from 0 it reads back as written).
const std::vector<TPropRow>& ShapeRows() {
  static const std::vector<TPropRow> rows = {
      {"Name", "string", nullptr, "", "Renamed", nullptr},
      {"Angle", "Single", "0", "", "0.5", nullptr},
      {"Brush", "TBrush", nullptr, "", nullptr, nullptr},
      {"Caption", "string", nullptr, "", "A hint", nullptr},
      {"CaptionShow", "Boolean", "True", "True", "False", nullptr},
      {"ColorBegin", "TColor", "clWhite", "clWhite", "clRed", nullptr},
      {"ColorEnd", "TColor", "clBlack", "clBlack", "clBlue", nullptr},
      {"Font", "TFont", nullptr, "", nullptr, nullptr},
      {"GradientStyle", "TGradientStyle", "gsNone", "gsNone", "gsDiamond", nullptr},
      {"HotShow", "Boolean", "True", "", "False", nullptr},
      {"Info", "string", "", "", "Some info", nullptr},
      {"IsFlipHorz", "Boolean", "False", "", "True", nullptr},
      {"IsFlipVert", "Boolean", "False", "", "True", nullptr},
      {"Locked", "Boolean", "False", "", "True", nullptr},
      {"LogHeight", "Integer", "10", "", "11", nullptr},
      {"LogUse", "Boolean", "False", "", "True", nullptr},
      {"LogWidth", "Integer", "10", "", "12", nullptr},
      {"MultiInfo", "TStrings", nullptr, "", nullptr, nullptr},
      {"MultiInfoAlignment", "TAlignment", "taLeftJustify", "taCenter", "taRightJustify", nullptr},
      {"OnClick", "TNotifyEvent", nullptr, "", nullptr, nullptr},
      {"Pen", "TPen", nullptr, "", nullptr, nullptr},
      {"PenStyleJoinType", "TPenStyleJoinType", "psjtROUND", "", "psjtBEVEL", nullptr},
      {"PenStyleEndCapType", "TPenStyleEndCapType", "psectROUND", "", "psectFLAT", nullptr},
      {"ResizeEnable", "Boolean", "True", "", "False", nullptr},
      {"RotateEnable", "Boolean", "True", "", "False", nullptr},
      {"Tag", "Integer", "0", "", "42", nullptr},
      {"UserData", "TUserData", nullptr, "", kReadOnly, nullptr},
      {"Visible", "Boolean", "True", "", "False", nullptr},
  };
  return rows;
}

const std::map<std::string, THandlerMaker>& ShapeHandlers() {
  static const std::map<std::string, THandlerMaker> handlers = {
      {"OnClick", [] { return TMethod::Make(decltype(TMyShape::OnClick)([](auto&&...) {})); }}};
  return handlers;
}

// The own properties of the box family, all plain stores.
const std::vector<TPropRow>& RectangleRows() {
  static const std::vector<TPropRow> rows = {
      {"AssociateSideResizing", "Boolean", "False", kUnfixed, "True", nullptr},
      {"ShowSideHot", "Boolean", "True", kUnfixed, "False", nullptr},
      {"ShowHorizontalSideHot", "Boolean", "True", kUnfixed, "False", nullptr},
      {"ShowVerticalSideHot", "Boolean", "True", kUnfixed, "False", nullptr},
  };
  return rows;
}

const std::vector<TPropRow>& TextRows() {
  static const std::vector<TPropRow> rows = {
      {"CharacterSpace", "SmallInt", "0", kUnfixed, "-3", nullptr},
      {"HAlignment", "TAlignment", "taCenter", kUnfixed, "taLeftJustify", nullptr},
      {"IsBorder", "Boolean", "False", kUnfixed, "True", nullptr},
      {"IsSolid", "Boolean", "True", kUnfixed, "False", nullptr},
      {"Lines", "TStrings", nullptr, kUnfixed, nullptr, nullptr},
      {"VAlignment", "TVAlignment", "vaMiddle", kUnfixed, "vaBottom", nullptr},
      {"WordWrap", "Boolean", "False", kUnfixed, "True", nullptr},
  };
  return rows;
}

std::vector<TPropRow> Concat(std::initializer_list<const std::vector<TPropRow>*> parts) {
  std::vector<TPropRow> out;
  for (const auto* p : parts) out.insert(out.end(), p->begin(), p->end());
  return out;
}

// ---- the drawing control ----

// In declaration order, on a control that no host has sized (page A4 portrait).
const std::vector<TPropRow>& CADRows() {
  static const std::vector<TPropRow> rows = {
      {"ArcMode", "TArcMode", "amCircle", "", "amEllipse", nullptr},
      {"ArrowAngle", "Integer", "10", "", "45", nullptr},
      {"ArrowLength", "Byte", "30", "", "50", nullptr},
      {"ArrowOffset", "Byte", "0", "", "3", nullptr},
      {"ArrowStyle", "TArrowStyle", "ANone", "", "ADouble", nullptr},
      {"BkBitmap", "TBitmap", nullptr, "", nullptr, nullptr},
      {"BkBitmapMode", "TBkBitmapMode", "Center", "", "Tiled", nullptr},
      {"Brush", "TBrush", nullptr, "", nullptr, nullptr},
      {"ColorOfBackGround", "TColor", "clWhite", "", "clYellow", nullptr},
      {"ColorOfHot", "TColor", "clGray", "", "clRed", nullptr},
      {"CrossLine", "Boolean", "True", "True", "False", nullptr},
      {"DisableTextInput", "Boolean", "False", "False", "True", nullptr},
      {"DragMode", "TDragMode", "dgBoth", "", "dgHorz", nullptr},
      {"DragTrace", "Boolean", "True", "", "False", nullptr},
      {"Font", "TFont", nullptr, "", nullptr, nullptr},
      {"GridOperation", "TGridObject", nullptr, "", nullptr, nullptr},
      {"HotShow", "Boolean", "True", "True", "False", nullptr},
      {"HotSize", "Byte", "4", "4", "6", nullptr},
      {"LabelValue", "TLabel", nullptr, "", nullptr, nullptr},
      {"LabelXY", "TLabel", nullptr, "", nullptr, nullptr},
      {"LinklineAroundShape", "Boolean", "True", "", "False", nullptr},
      {"LinkLineDrawStyle", "TLinkLineDrawStyle", "lldsHV", "lldsHV", "lldsFree", nullptr},
      {"LockBound", "Boolean", "False", "", "True", nullptr},
      {"MouseEffect", "Boolean", "True", "", "False", nullptr},
      {"OperateAllLayer", "Boolean", "True", "", "False", nullptr},
      {"PageFoot", "string", "", "", "Foot", nullptr},
      {"PageFootAlignment", "TAlignment", "taRightJustify", "taCenter", "taLeftJustify", nullptr},
      {"PageFootFont", "TFont", nullptr, "", nullptr, nullptr},
      {"PageFootToBottom", "Byte", "15", "15", "16", nullptr},
      {"PageHead", "string", "", "", "Head", nullptr},
      {"PageHeadAlignment", "TAlignment", "taCenter", "taCenter", "taRightJustify", nullptr},
      {"PageHeadFont", "TFont", nullptr, "", nullptr, nullptr},
      {"PageHeadToTop", "Byte", "15", "15", "17", nullptr},
      {"PageHeight", "Cardinal", "297", "", "300", nullptr},
      {"PageOrientation", "TPrinterOrientation", "poPortrait", "", "poLandscape", nullptr},
      // The page setters change one another: the constructor values are checked
      // before the walk.
      {"PageStyle", "TPageStyle", nullptr, "", "A3", nullptr},
      {"PageWidth", "Cardinal", nullptr, "", "150", nullptr},
      {"Pen", "TPen", nullptr, "", nullptr, nullptr},
      {"PenStyleEndCapType", "TPenStyleEndCapType", "psectROUND", "", "psectSQUARE", nullptr},
      {"PenStyleJoinType", "TPenStyleJoinType", "psjtROUND", "", "psjtMITER", nullptr},
      {"PrintABorder", "Boolean", "True", "", "False", nullptr},
      {"PrintABordertoBottom", "Byte", "20", "20", "21", nullptr},
      {"PrintABordertoLeft", "Byte", "20", "20", "22", nullptr},
      {"PrintABordertoRight", "Byte", "20", "20", "23", nullptr},
      {"PrintABordertoTop", "Byte", "20", "20", "24", nullptr},
      {"PrintBackground", "Boolean", "False", "", "True", nullptr},
      {"Ratio", "Double", "1", "", "2.5", nullptr},
      {"ResizeEnable", "Boolean", "True", "", "False", nullptr},
      {"ReturnToSelecting", "Boolean", "True", "", "False", nullptr},
      {"RotateConstraintDegree", "Integer", "0", "", "15", nullptr},
      {"RotateEnable", "Boolean", "True", "", "False", nullptr},
      {"ShapeTool", "TDrawTool", "SpSelecting", "", "SpRectangle", nullptr},
      {"ShowHotLink", "Boolean", "True", "True", "False", nullptr},
      {"Snap", "Boolean", "True", "", "False", nullptr},
      {"SnapPixels", "Byte", "4", "", "5", nullptr},
      {"SnapShape", "Boolean", "False", "False", "True", nullptr},
      {"TheUNIT", "TUnits", "mm", "", "inch", nullptr},
      {"UndoRedoSize", "Byte", "10", "10", "3", nullptr},
      {"UserData", "TUserData", nullptr, "", kReadOnly, nullptr},
      {"Version", "string", "2010", "", kReadOnly, nullptr},
      {"XYMode", "TXYMode", "Mode0", "", "Mode2", nullptr},
      {"Zoom", "Double", "1", "", "2", nullptr},
      {"OnActionToolToSelecting", "TActionToolToSelecting", nullptr, "", nullptr, nullptr},
      {"OnChildShapeSelected", "TChildhapeSelected", nullptr, "", nullptr, nullptr},
      {"OnDeleteLayer", "TLayerOp", nullptr, "", nullptr, nullptr},
      {"OnMouseEnterShape", "TEnterLeaveShape", nullptr, "", nullptr, nullptr},
      {"OnMouseLeaveShape", "TEnterLeaveShape", nullptr, "", nullptr, nullptr},
      {"OnMouseEnter", "TNotifyEvent", nullptr, "", nullptr, nullptr},
      {"OnMouseLeave", "TNotifyEvent", nullptr, "", nullptr, nullptr},
      {"OnNewLayer", "TLayerOp", nullptr, "", nullptr, nullptr},
      {"OnNodeAdded", "TNodeAdded", nullptr, "", nullptr, nullptr},
      {"OnNodeDeleted", "TNodeDeleted", nullptr, "", nullptr, nullptr},
      {"OnPaint", "TNotifyEvent", nullptr, "", nullptr, nullptr},
      {"OnShapeAdded", "TShapeAdded", nullptr, "", nullptr, nullptr},
      {"OnShapeCodeDragging", "TShapeCodeDraggingSizing", nullptr, "", nullptr, nullptr},
      {"OnShapeCodeRotating", "TShapeCodeRotating", nullptr, "", nullptr, nullptr},
      {"OnShapeDeleted", "TShapeDeleted", nullptr, "", nullptr, nullptr},
      {"OnShapeMouseDragged", "TShapeMouseDraggingSizingRotating", nullptr, "", nullptr, nullptr},
      {"OnShapeMouseDragging", "TShapeMouseDraggingSizingRotating", nullptr, "", nullptr, nullptr},
      {"OnShapeMouseResized", "TShapeMouseDraggingSizingRotating", nullptr, "", nullptr, nullptr},
      {"OnShapeMouseResizing", "TShapeMouseDraggingSizingRotating", nullptr, "", nullptr, nullptr},
      {"OnShapeMouseResizeFinished", "TShapeMouseDraggingSizingRotating", nullptr, "", nullptr, nullptr},
      {"OnShapeMouseRotated", "TShapeMouseDraggingSizingRotating", nullptr, "", nullptr, nullptr},
      {"OnShapeMouseRotating", "TShapeMouseDraggingSizingRotating", nullptr, "", nullptr, nullptr},
      {"OnShapeSelected", "TShapeSelected", nullptr, "", nullptr, nullptr},
      {"OnWholeDragged", "TWholeDragOperation", nullptr, "", nullptr, nullptr},
  };
  return rows;
}

// The base control's members that the control publishes again.
const std::vector<TPropRow>& CADBaseRows() {
  static const std::vector<TPropRow> rows = {
      {"Name", "string", "", kUnfixed, "CAD1", nullptr},
      {"Tag", "Integer", "0", kUnfixed, "7", nullptr},
      {"Enabled", "Boolean", "True", kUnfixed, "False", nullptr},
      {"ShowHint", "Boolean", "False", kUnfixed, "True", nullptr},
      {"Visible", "Boolean", nullptr, kUnfixed, "False", nullptr},
      {"OnClick", "TNotifyEvent", nullptr, kUnfixed, nullptr, nullptr},
      {"OnDblClick", "TNotifyEvent", nullptr, kUnfixed, nullptr, nullptr},
      {"OnDragDrop", "TDragDropEvent", nullptr, kUnfixed, nullptr, nullptr},
      {"OnDragOver", "TDragOverEvent", nullptr, kUnfixed, nullptr, nullptr},
      {"OnMouseDown", "TMouseEvent", nullptr, kUnfixed, nullptr, nullptr},
      {"OnMouseMove", "TMouseMoveEvent", nullptr, kUnfixed, nullptr, nullptr},
      {"OnMouseUp", "TMouseEvent", nullptr, kUnfixed, nullptr, nullptr},
  };
  return rows;
}

// Restores the program-wide handle colour that the ColorOfHot write changes.
class THandleColourGuard {
 public:
  THandleColourGuard() : FColour(HandleFillColor()) {}
  ~THandleColourGuard() { SetHandleFillColor(FColour); }

 private:
  TColor FColour;
};

TEST(PropertyRegistry, ControlOrderTypesAndDefaults) {
  const std::set<std::string> extra = {"Enabled",    "ShowHint",  "Visible",     "OnClick",
                                       "OnDblClick", "OnDragDrop", "OnDragOver", "OnMouseDown",
                                       "OnMouseMove", "OnMouseUp"};
  CheckOrder(TMyCAD::StaticClassInfo(), CADRows(), extra);
}

TEST(PropertyRegistry, ControlWalk) {
  THandleColourGuard colour;
  TCadHost host;  // 96 pixels per inch and recorded message boxes
  TMyCAD cad(nullptr);
  EXPECT_EQ(GetPropValue(&cad, "PageStyle"), "A4");
  EXPECT_EQ(GetPropValue(&cad, "PageWidth"), "210");
  WalkRows(&cad, CADRows(), Handlers());
  WalkRows(&cad, CADBaseRows(), Handlers());
  // The handle colour setter reaches every control; the rest changed only this one.
  EXPECT_EQ(HandleFillColor(), clRed);
  EXPECT_EQ(host.CAD().ShapeTool(), SpSelecting);
  // The setters record no edit.
  EXPECT_FALSE(cad.Modified);
}

TEST(PropertyRegistry, ShapeOrderTypesAndDefaults) {
  CheckOrder(TMyShape::StaticClassInfo(), ShapeRows(), {});
  CheckOrder(TMyRectangle::StaticClassInfo(), RectangleRows(), {});
  CheckOrder(TMyText::StaticClassInfo(), TextRows(), {});
  CheckOrder(TMyGroup::StaticClassInfo(), {}, {});
  CheckOrder(TMyCombine::StaticClassInfo(), {}, {});
}

// Each shape class, made by the factory and placed in the drawing with four
// corners, walks the base properties and then its own.
TEST(PropertyRegistry, ShapeWalkOfEveryClass) {
  const struct {
    const char* ClassName;
    std::vector<TPropRow> Rows;
  } classes[] = {
      {"TMyRectangle", Concat({&ShapeRows(), &RectangleRows()})},
      {"TMyText", Concat({&ShapeRows(), &RectangleRows(), &TextRows()})},
      {"TMyGroup", Concat({&ShapeRows(), &RectangleRows()})},
      {"TMyCombine", Concat({&ShapeRows(), &RectangleRows()})},
  };
  for (const auto& c : classes) {
    SCOPED_TRACE(c.ClassName);
    TCadHost host;
    std::unique_ptr<TMyShape> made = host.CAD().CreateShapeByClassName(c.ClassName);
    ASSERT_NE(made, nullptr);
    TMyShape* shape = host.AddShape({{10, 10}, {60, 10}, {60, 40}, {10, 40}}, std::move(made));
    ASSERT_NE(shape, nullptr);
    shape->SetCaption("");  // so that the construction value shows below
    WalkRows(shape, c.Rows, ShapeHandlers());
    // The flips and the gradient written above left a mirrored 256 x 256 pattern.
    EXPECT_EQ(shape->GradientBitmap->Width(), 256);
    EXPECT_EQ(shape->GradientBitmap->Height(), 256);
    // Angle is an increment on a shape with points: a second 0.5 turns it to 1, or
    // to pi - 0.5 flipped about the vertical and mirrored back by the vertical flip.
    shape->SetLocked(false);
    const float before = shape->Angle();
    SetPropValue(shape, "Angle", "0.5");
    EXPECT_NEAR(shape->Angle(), before + 0.5, 1e-5);
  }
}

// Read-only and class-typed properties keep their own objects across a write of
// nil, and the registry refuses a value of the wrong class.
TEST(PropertyRegistry, ObjectPropertiesRefuseForeignObjects) {
  TCadHost host;
  TMyShape* shape = host.AddShape({{0, 0}, {10, 10}});
  TPen pen;
  EXPECT_THROW(SetObjectProp(shape, "Brush", &pen), EPropertyError);
  TBrush* brush = shape->Brush();
  SetObjectProp(shape, "Brush", nullptr);
  EXPECT_EQ(shape->Brush(), brush);
  TFont font;
  EXPECT_THROW(SetObjectProp(&host.CAD(), "GridOperation", &font), EPropertyError);
}

// A host's whole session: shapes by class name and by tool, moved and rotated by
// code, every property read through the registry, the control destroyed with its
// shapes (LeakSanitizer checks that nothing is left).
TEST(PropertyRegistry, HostSession) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  std::vector<TMyShape*> added;
  for (const std::string& name : ShapeClassNames()) {
    std::unique_ptr<TMyShape> shape = cad.CreateShapeByClassName(name);
    if (!shape) continue;  // a class not built into this library
    EXPECT_EQ(shape->ClassName(), name);
    added.push_back(host.AddShape({{10, 10}, {60, 10}, {60, 40}, {10, 40}}, std::move(shape)));
  }
  for (TDrawTool tool : {SpRectangle, SpText}) {
    std::unique_ptr<TMyShape> shape = cad.CreateShapeByTool(tool);
    ASSERT_NE(shape, nullptr);
    added.push_back(host.AddShape({{100, 100}, {150, 100}, {150, 130}, {100, 130}}, std::move(shape)));
  }
  ASSERT_GE(added.size(), 6u);
  for (TMyShape* s : added) ASSERT_NE(s, nullptr);
  EXPECT_EQ(cad.NextShapeNumber, static_cast<int>(added.size()));

  int dragged = 0, rotated = 0;
  cad.OnShapeCodeDragging = [&](TMyShape*, double, double) { ++dragged; };
  cad.OnShapeCodeRotating = [&](TMyShape*, float) { ++rotated; };
  for (TMyShape* s : added) {
    TMyPoint before;
    s->GetPoint(0, before);
    cad.MoveShapeByCode(s, 10, 6);
    TMyPoint after;
    s->GetPoint(0, after);
    EXPECT_FLOAT_EQ(after.X, before.X + 10);
    EXPECT_FLOAT_EQ(after.Y, before.Y + 6);
    cad.RotateShapeByCode(s, static_cast<float>(std::numbers::pi / 2));
    EXPECT_NEAR(s->Angle(), std::numbers::pi / 2, 1e-6);
  }
  EXPECT_EQ(dragged, static_cast<int>(added.size()));
  EXPECT_EQ(rotated, static_cast<int>(added.size()));
  EXPECT_FALSE(cad.Modified);

  // Every property of every shape and of the control can be read as text.
  std::vector<TObject*> objects(added.begin(), added.end());
  objects.push_back(&cad);
  for (TObject* o : objects) {
    for (const TPropInfo* p : o->ClassInfo().GetPropList()) {
      SCOPED_TRACE(o->ClassName() + "." + p->Name());
      EXPECT_NO_THROW(GetPropValue(o, p));
    }
  }
  host.DestroyCAD();
}

}  // namespace
