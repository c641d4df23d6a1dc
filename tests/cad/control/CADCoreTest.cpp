/*
 * Exercises the CAD control through a test host, one host per test or per case, so state never
 * leaks between cases. The tests cover the control's starting state, its published properties as
 * the type registry sees them, setters that refuse or copy values, shape-list bookkeeping
 * (numbers, positions, layers, groups, bounds), page size derived from pixels and the reverse, and
 * teardown. Values go in either through typed setters or by name through the registry, and the
 * expected results show how the two paths agree. The only program-wide state touched, the handle
 * fill colour, is restored before its test ends.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "CadHost.h"
#include "types/TypInfo.h"

namespace {

// A host-built control starts with one visible layer, id 0, already current, so the next layer id
// is 1 and no shape number has been used yet.
TEST(CADCore, NewControlState) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  ASSERT_EQ(cad.Layers.size(), 1u);
  EXPECT_EQ(cad.Layers[0].Name, "Layer0");
  EXPECT_EQ(cad.Layers[0].Id, 0);
  EXPECT_TRUE(cad.Layers[0].Visible);
  EXPECT_EQ(cad.CurrentLayerId, 0);
  EXPECT_EQ(cad.NextLayerId, 1);
  EXPECT_EQ(cad.NextShapeNumber, 0);
  // The tool reads "selecting" but the mouse tools stay idle until a host sets one.
  EXPECT_EQ(cad.ShapeTool(), SpSelecting);
  EXPECT_EQ(cad.InteractionMode, imIdle);
  // Compared as an exact literal; the tag is checked only for equality here.
  EXPECT_EQ(cad.FormatTag, "QV.j");
  EXPECT_EQ(cad.Cursor(), crCross);
  EXPECT_FALSE(cad.Modified);
  EXPECT_FALSE(cad.Loading);
  EXPECT_TRUE(cad.HasStyle(csOpaque));
  EXPECT_FALSE(cad.HasStyle(csReplicatable));
  EXPECT_EQ(cad.HoverLinkPointIndex, -1);
}

// Built with no owner and never sized, so a width and height of 0 must not turn into a custom
// page; the control keeps its A4 page of 210 by 297 mm.
TEST(CADCore, UnsizedControlKeepsA4) {
  TMessageRecorder messages;
  TMyCAD cad(nullptr);
  EXPECT_EQ(cad.Width(), 0);
  EXPECT_EQ(cad.Height(), 0);
  EXPECT_EQ(cad.PageStyle(), A4);
  EXPECT_EQ(cad.PageWidth(), 210u);
  EXPECT_EQ(cad.PageHeight(), 297u);
}

// Every published property read back through the registry after construction.
TEST(CADCore, ConstructorValuesThroughRegistry) {
  // Read through the base object pointer, so every value comes from the registry's string
  // conversion: enums by their identifier, booleans as True or False, and empty strings for unset
  // page texts.
  TCadHost host;
  const TObject* cad = &host.CAD();
  const struct {
    const char* Name;
    const char* Value;
  } cases[] = {
      {"ArcMode", "amCircle"},         {"ArrowAngle", "10"},
      {"ArrowLength", "30"},           {"ArrowOffset", "0"},
      {"ArrowStyle", "ANone"},         {"BkBitmapMode", "Center"},
      {"ColorOfBackGround", "clWhite"}, {"ColorOfHot", "clGray"},
      {"CrossLine", "True"},           {"DisableTextInput", "False"},
      {"DragMode", "dgBoth"},          {"DragTrace", "True"},
      {"HotShow", "True"},             {"HotSize", "4"},
      {"LinklineAroundShape", "True"}, {"LinkLineDrawStyle", "lldsHV"},
      {"LockBound", "False"},          {"MouseEffect", "True"},
      {"OperateAllLayer", "True"},     {"PageFoot", ""},
      {"PageFootAlignment", "taRightJustify"}, {"PageFootToBottom", "15"},
      {"PageHead", ""},                {"PageHeadAlignment", "taCenter"},
      {"PageHeadToTop", "15"},         {"PageOrientation", "poPortrait"},
      {"PenStyleEndCapType", "psectROUND"}, {"PenStyleJoinType", "psjtROUND"},
      {"PrintABorder", "True"},        {"PrintABordertoBottom", "20"},
      {"PrintABordertoLeft", "20"},    {"PrintABordertoRight", "20"},
      {"PrintABordertoTop", "20"},     {"PrintBackground", "False"},
      {"Ratio", "1"},                  {"ResizeEnable", "True"},
      {"ReturnToSelecting", "True"},   {"RotateConstraintDegree", "0"},
      {"RotateEnable", "True"},        {"ShapeTool", "SpSelecting"},
      {"ShowHotLink", "True"},         {"Snap", "True"},
      {"SnapPixels", "4"},             {"SnapShape", "False"},
      {"TheUNIT", "mm"},               {"UndoRedoSize", "10"},
      {"Version", "2010"},             {"XYMode", "Mode0"},
      {"Zoom", "1"},
  };
  // SCOPED_TRACE tags any failure with the property name, since all cases share one EXPECT line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(GetPropValue(cad, c.Name), c.Value);
  }
}

// Checks the declared defaults, not the live values; the last three rows have no declared default,
// so for them only HasDefault is compared.
TEST(CADCore, DeclaredDefaults) {
  const TClassInfo& info = TMyCAD::StaticClassInfo();
  const struct {
    const char* Name;
    bool HasDefault;
    int64_t Default;
  } cases[] = {
      {"CrossLine", true, 1},          {"DisableTextInput", true, 0}, {"HotShow", true, 1},
      {"HotSize", true, 4},            {"LinkLineDrawStyle", true, lldsHV},
      {"PageFootAlignment", true, taCenter}, {"PageFootToBottom", true, 15},
      {"PageHeadAlignment", true, taCenter}, {"PageHeadToTop", true, 15},
      {"PrintABordertoBottom", true, 20}, {"PrintABordertoLeft", true, 20},
      {"PrintABordertoRight", true, 20},  {"PrintABordertoTop", true, 20},
      {"ShowHotLink", true, 1},        {"SnapShape", true, 0},        {"UndoRedoSize", true, 10},
      {"ArrowLength", false, 0},       {"ShapeTool", false, 0},       {"Snap", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPropInfo* p = info.GetPropInfo(c.Name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->HasDefault(), c.HasDefault);
    if (c.HasDefault) {
      EXPECT_EQ(p->Default(), c.Default);
    }
  }
  // A constructor value that differs from the declared default is written with the form.
  TCadHost host;
  // PageFootAlignment is declared with default taCenter but the constructor sets taRightJustify
  // (see the registry test), so it does not count as default; PageHeadAlignment matches taCenter.
  EXPECT_FALSE(IsDefaultPropValue(&host.CAD(), info.GetPropInfo("PageFootAlignment")));
  EXPECT_TRUE(IsDefaultPropValue(&host.CAD(), info.GetPropInfo("PageHeadAlignment")));
}

// NameIndex gives the published position, so the three comparisons pin ArcMode before Zoom and
// Zoom before the events OnShapeAdded and OnWholeDragged.
TEST(CADCore, PublishedOrderAndReadOnly) {
  const TClassInfo& info = TMyCAD::StaticClassInfo();
  const TPropInfo* arc = info.GetPropInfo("ArcMode");
  const TPropInfo* zoom = info.GetPropInfo("Zoom");
  const TPropInfo* onAdded = info.GetPropInfo("OnShapeAdded");
  const TPropInfo* onWhole = info.GetPropInfo("OnWholeDragged");
  ASSERT_TRUE(arc && zoom && onAdded && onWhole);
  EXPECT_LT(arc->NameIndex(), zoom->NameIndex());
  EXPECT_LT(zoom->NameIndex(), onAdded->NameIndex());
  EXPECT_LT(onAdded->NameIndex(), onWhole->NameIndex());
  EXPECT_TRUE(info.GetPropInfo("Version")->ReadOnly());
  EXPECT_TRUE(info.GetPropInfo("UserData")->ReadOnly());
  EXPECT_EQ(onAdded->Kind(), tkMethod);
  // Inherited control properties stay available.
  for (const char* name : {"Enabled", "Visible", "ShowHint", "Tag", "OnClick", "OnDblClick", "OnDragDrop",
                           "OnDragOver", "OnMouseDown", "OnMouseMove", "OnMouseUp"})
    EXPECT_NE(info.GetPropInfo(name), nullptr) << name;
  // Events assigned through the registry reach the control.
  TCadHost host;
  int clicks = 0;
  // A lambda wrapped as a notify event and stored by name must land in the control's own OnClick
  // field; calling it once raises the counter to 1.
  SetMethodProp(&host.CAD(), "OnClick", TMethod::Make(TNotifyEvent([&](TObject*) { ++clicks; })));
  ASSERT_TRUE(host.CAD().OnClick);
  host.CAD().OnClick(nullptr);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(GetMethodProp(&host.CAD(), "OnClick").Assigned());
}

// Setters that refuse values: each case starts from a new control.
TEST(CADCore, SetterRules) {
  // Each row is name, value written and value read back. A refused value leaves the constructor
  // value: ArrowLength takes 10 to 80 and otherwise stays 30, ArrowAngle takes 0 to 359 and
  // otherwise stays 10, and RotateConstraintDegree refuses -1.
  const struct {
    const char* Name;
    int64_t Value;
    int64_t Expected;
  } cases[] = {
      {"ArrowLength", 9, 30},   {"ArrowLength", 81, 30},  {"ArrowLength", 10, 10},  {"ArrowLength", 80, 80},
      {"ArrowAngle", 360, 10},  {"ArrowAngle", 359, 359}, {"ArrowAngle", -1, 10},   {"ArrowAngle", 0, 0},
      {"RotateConstraintDegree", -1, 0}, {"RotateConstraintDegree", 15, 15},
      {"SnapPixels", 20, 4},    {"SnapPixels", 19, 19},   {"SnapPixels", 0, 0},
      {"HotSize", 9, 9},        {"UndoRedoSize", 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " := " + std::to_string(c.Value));
    // A fresh host per row, so a refused write is measured against the constructor value, not the
    // previous row's result.
    TCadHost host;
    SetOrdProp(&host.CAD(), c.Name, c.Value);
    EXPECT_EQ(GetOrdProp(&host.CAD(), c.Name), c.Expected);
  }
}

// With a grid of 50 by 10 the smaller step is 10, so 10 pixels is refused and the value stays 4,
// while 9 is taken.
TEST(CADCore, SnapPixelsFollowsTheSmallerGridStep) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TGridObject grid;
  grid.SetGridWidth(50);
  grid.SetGridHeight(10);
  grid.SetGridInZoom(true);
  cad.SetGridOperation(&grid);
  EXPECT_EQ(cad.GridOperation()->GridWidth(), 50);
  // The grid setter carries over the sizes but leaves GridInZoom at false, even though the source
  // grid had it set.
  EXPECT_FALSE(cad.GridOperation()->GridInZoom());  // not copied by the setter
  cad.SetSnapPixels(10);
  EXPECT_EQ(cad.SnapPixels(), 4);
  cad.SetSnapPixels(9);
  EXPECT_EQ(cad.SnapPixels(), 9);
}

// A nonzero size keeps the single stored entry; only a size of 0 empties the undo store.
TEST(CADCore, UndoRedoSizeZeroClearsTheStore) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.UndoStore.push_back(TSavedShape{0, "Shape0", std::make_unique<TMyShape>(&cad), "ACT_ADD"});
  cad.SetUndoRedoSize(5);
  EXPECT_EQ(cad.UndoStore.size(), 1u);
  cad.SetUndoRedoSize(0);
  EXPECT_TRUE(cad.UndoStore.empty());
}

// The handle fill colour is one global value, so setting it through control a changes it for the
// whole program, while control b's ColorOfHot property still reads clGray.
TEST(CADCore, ColorOfHotIsProgramWide) {
  const TColor before = HandleFillColor();
  {
    TCadHost a, b;
    a.CAD().SetColorOfHot(clRed);
    EXPECT_EQ(HandleFillColor(), clRed);
    EXPECT_EQ(b.CAD().ColorOfHot(), clGray);  // the other control's own setting stays
  }
  // Puts back the colour saved at the start, so later tests see the same handle colour whatever
  // ran before.
  SetHandleFillColor(before);
}

// Writing the current value does nothing; only a real change empties the selection.
TEST(CADCore, OperateAllLayerChangeClearsSelection) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape* s = host.AddShape({{0, 0}, {10, 10}});
  cad.Selection = {s};
  cad.SetOperateAllLayer(true);  // unchanged: nothing happens
  EXPECT_EQ(cad.Selection.size(), 1u);
  cad.SetOperateAllLayer(false);
  EXPECT_TRUE(cad.Selection.empty());
}

// The setters of pen, brush and fonts copy: the caller keeps and frees its own object.
TEST(CADCore, GraphicSettersCopy) {
  // The pen, brush and fonts live only inside the inner block, so the reads after it prove the
  // control holds its own copies.
  TCadHost host;
  TMyCAD& cad = host.CAD();
  {
    TPen pen;
    pen.SetColor(clRed);
    pen.SetWidth(3);
    TBrush brush;
    brush.SetColor(clBlue);
    TFont font;
    font.SetSize(20);
    cad.SetPen(&pen);
    cad.SetBrush(&brush);
    cad.SetFont(&font);
    cad.SetPageHeadFont(&font);
    cad.SetPageFootFont(&font);
    EXPECT_NE(cad.Pen(), &pen);
    EXPECT_NE(cad.Brush(), &brush);
    EXPECT_NE(cad.Font(), &font);
  }
  EXPECT_EQ(cad.Pen()->Color(), clRed);
  EXPECT_EQ(cad.Pen()->Width(), 3);
  EXPECT_EQ(cad.Brush()->Color(), clBlue);
  EXPECT_EQ(cad.Font()->Size(), 20);
  EXPECT_EQ(cad.PageHeadFont()->Size(), 20);
  EXPECT_EQ(cad.PageFootFont()->Size(), 20);
}

TEST(CADCore, BkBitmapIsConvertedAndCopied) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TBitmap src(4, 3, pf8bit);
  cad.SetBkBitmap(&src);
  // The source bitmap's pixel format changes from 8 to 24 bits, so the caller's object is modified
  // before it is copied.
  EXPECT_EQ(src.PixelFormat(), pf24bit);  // the caller's bitmap is converted first
  EXPECT_EQ(cad.BkBitmap()->Width(), 4);
  EXPECT_EQ(cad.BkBitmap()->Height(), 3);
  EXPECT_NE(cad.BkBitmap(), &src);
  // Passing nullptr empties the control's bitmap rather than making the getter return null.
  cad.SetBkBitmap(nullptr);
  EXPECT_TRUE(cad.BkBitmap()->Empty());
}

TEST(CADCore, LabelsAreForgottenWhenFreed) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  auto xy = std::make_unique<TLabel>();
  auto value = std::make_unique<TLabel>();
  cad.SetLabelXY(xy.get());
  cad.SetLabelValue(value.get());
  // Freeing a label the control points to clears only that pointer; the other label stays linked
  // until it too is freed.
  xy.reset();
  EXPECT_EQ(cad.LabelXY(), nullptr);
  EXPECT_EQ(cad.LabelValue(), value.get());
  value.reset();
  EXPECT_EQ(cad.LabelValue(), nullptr);
}

// Each tool maps to one interaction mode; all four drawing tools share imCreate, and SpClose
// returns the control to imIdle.
TEST(CADCore, ShapeToolSetsInteractionMode) {
  const struct {
    TDrawTool Tool;
    uint8_t Mode;
  } cases[] = {{SpSelecting, imSelect},    {SpRotateSelecting, imRotateSelect},
               {SpLine, imCreate},         {SpLinkLine, imCreate},
               {SpBLine, imCreate},        {SpFreeLine, imCreate},
               {SpPolylinePolygonPointRemoving, imRemoveNode},
               {SpPolylinePolygonPointAdding, imAddNode},
               {SpDragWhole, imDragWhole}, {SpBrowse, imBrowse},
               {SpClose, imIdle}};
  // One host for all rows, so each SetShapeTool call starts from the mode the previous row left.
  TCadHost host;
  for (const auto& c : cases) {
    host.CAD().SetShapeTool(c.Tool);
    EXPECT_EQ(host.CAD().InteractionMode, c.Mode) << int(c.Tool);
  }
}

// A shape being drawn that never joins the list is freed when the tool changes.
TEST(CADCore, DroppedPendingShapeIsFreed) {
  // ActiveShape points into the pending shape, so both must be cleared together when the tool
  // changes or a dangling pointer would remain.
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.PendingShape = std::make_unique<TMyShape>(&cad);
  cad.ActiveShape = cad.PendingShape.get();
  cad.SetShapeTool(SpRectangle);
  EXPECT_EQ(cad.PendingShape, nullptr);
  EXPECT_EQ(cad.ActiveShape, nullptr);
  // Still pending when the control goes: freed with it (LeakSanitizer checks).
  cad.PendingShape = std::make_unique<TMyShape>(&cad);
  // Destroying the control while a pending shape is still held must free it; no explicit check
  // follows because a leak would be reported by the sanitizer.
  host.DestroyCAD();
}

TEST(CADCore, PendingShapeThatJoinsIsNotFreedTwice) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.PendingShape = std::make_unique<TMyShape>(&cad);
  TMyShape* raw = cad.PendingShape.get();
  // AddShape takes the unique_ptr by reference and empties it on success, so the pending slot
  // becomes null and the list alone owns the shape.
  ASSERT_TRUE(cad.AddShape(cad.PendingShape));
  EXPECT_EQ(cad.PendingShape, nullptr);
  EXPECT_EQ(cad.GetShapeByIndex(0), raw);
}

// ---- the shape list ----

TEST(CADCore, ShapeNumbersAndListPositions) {
  // Three shapes added in order get numbers 0, 1 and 2, captions Shape0 to Shape2, and the counter
  // ends at 3. Name lookup is case-sensitive.
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape* a = host.AddShape({{0, 0}, {10, 10}});
  TMyShape* b = host.AddShape({{20, 0}, {30, 10}});
  TMyShape* c = host.AddShape({{40, 0}, {50, 10}});
  EXPECT_EQ(cad.GetShapeCount(), 3);
  EXPECT_EQ(cad.NextShapeNumber, 3);
  EXPECT_EQ(cad.GetShapeByIndex(0), a);
  EXPECT_EQ(cad.GetShapeByIndex(2), c);
  EXPECT_EQ(cad.GetShapeByIndex(-1), nullptr);
  EXPECT_EQ(cad.GetShapeByIndex(3), nullptr);
  EXPECT_EQ(cad.GetShapeByNumber(1), b);
  EXPECT_EQ(cad.GetShapeByNumber(-1), nullptr);
  EXPECT_EQ(cad.GetShapeByName("Shape2"), c);
  EXPECT_EQ(cad.GetShapeByName("shape2"), nullptr);
  EXPECT_EQ(b->Caption(), "Shape1");

  // Swap two shapes as a z-order move does: numbers stay, positions follow the list.
  std::swap(cad.Shapes[0], cad.Shapes[2]);
  // After a manual swap each moved shape's stored ListIndex must be set again, because
  // IndexOfShapeNumber answers from that field.
  cad.Shapes[0]->ListIndex = 0;
  cad.Shapes[2]->ListIndex = 2;
  EXPECT_EQ(cad.IndexOfShapeNumber(2), 0);
  EXPECT_EQ(cad.IndexOfShapeNumber(0), 2);
  EXPECT_EQ(cad.IndexOfShapeNumber(7), -1);

  // A number at or beyond the counter is never found, even when a shape carries it.
  c->Number = cad.NextShapeNumber;
  // The counter is 3 and c now carries 3, yet the lookup by number returns null; only the index
  // lookup still finds c at position 0.
  EXPECT_EQ(cad.GetShapeByNumber(cad.NextShapeNumber), nullptr);
  EXPECT_EQ(cad.IndexOfShapeNumber(3), 0);  // the stored position of the last carrier
}

// AddLayer with true makes the new layer, id 1, current, which is where a shape added without
// KeepLayer lands.
TEST(CADCore, AddShapeCounterAndLayer) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.AddLayer("Second", true);
  auto s = std::make_unique<TMyShape>(&cad);
  s->LayerId = 7;
  // With both flags the shape keeps layer 7 and the number counter stays 0; the unique_ptr is
  // emptied as ownership moves.
  ASSERT_TRUE(cad.AddShape(s, /*KeepLayer*/ true, /*KeepCounter*/ true));
  EXPECT_EQ(s, nullptr);  // handed over
  EXPECT_EQ(cad.NextShapeNumber, 0);
  EXPECT_EQ(cad.GetShapeByIndex(0)->LayerId, 7);
  auto t = std::make_unique<TMyShape>(&cad);
  // Without flags the counter advances to 1 and the layer is overwritten with the current one, 1.
  // An empty unique_ptr is refused.
  ASSERT_TRUE(cad.AddShape(t));
  EXPECT_EQ(cad.NextShapeNumber, 1);
  EXPECT_EQ(cad.GetShapeByIndex(1)->LayerId, 1);
  std::unique_ptr<TMyShape> none;
  EXPECT_FALSE(cad.AddShape(none));
}

TEST(CADCore, AddShapeAtStoresAtReservedPosition) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  // Resizing to 2 reserves two empty slots; AddShapeAt fills a reserved slot and still advances
  // the counter.
  cad.Shapes.resize(2);
  auto s = std::make_unique<TMyShape>(&cad);
  TMyShape* raw = s.get();
  ASSERT_TRUE(cad.AddShapeAt(1, s));
  EXPECT_EQ(cad.GetShapeByIndex(1), raw);
  EXPECT_EQ(cad.NextShapeNumber, 1);
  auto t = std::make_unique<TMyShape>(&cad);
  // Index 2 lies past the reserved slots, so the call fails and the caller's pointer is left
  // holding the shape.
  EXPECT_FALSE(cad.AddShapeAt(2, t));  // no room made there
  EXPECT_NE(t, nullptr);
}

// Without layers the addition is refused with a message; the program goes on.
TEST(CADCore, NoLayerRefusesWithoutEndingTheApplication) {
  // With the layer list emptied and no current layer, both add paths must refuse, show one message
  // each and leave the counter at 0.
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.Layers.clear();
  cad.CurrentLayerId = -1;
  // Clears any earlier termination request so the later check sees only what these calls do.
  Application->ResetTerminated();
  auto s = std::make_unique<TMyShape>(&cad);
  EXPECT_FALSE(cad.AddShape(s));
  ASSERT_NE(s, nullptr);  // the caller still holds it
  cad.Shapes.resize(1);
  EXPECT_FALSE(cad.AddShapeAt(0, s));
  // Two identical message texts show that AddShape and AddShapeAt each report the missing layer
  // once.
  EXPECT_EQ(host.Messages().Texts(),
            (std::vector<std::string>{"Error!There is no Layer!", "Error!There is no Layer!"}));
  EXPECT_FALSE(Application->Terminated());
  EXPECT_EQ(cad.NextShapeNumber, 0);
}

TEST(CADCore, GroupTreeLookups) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape* a = host.AddShape({{0, 0}, {10, 10}});
  TMyShape* b = host.AddShape({{20, 0}, {30, 10}});
  TMyShape* inner = host.AddShape({{0, 0}, {30, 10}});
  TMyShape* c = host.AddShape({{40, 40}, {50, 50}});
  TMyShape* outer = host.AddShape({{0, 0}, {50, 50}});
  // Builds a two-level tree: a and b under inner, then inner and c under outer, leaving outer the
  // only top-level shape.
  TCadHost::MakeGroup(inner, {a, b});
  TCadHost::MakeGroup(outer, {inner, c});
  EXPECT_EQ(cad.GetTopGroup(a), outer);
  EXPECT_EQ(cad.GetTopGroup(inner), outer);
  EXPECT_EQ(cad.GetTopGroup(outer), outer);
  // Searches exclude the start index: from 0, positions 1 to 3 are all grouped, so the first
  // top-level shape is outer at 4; from 4 nothing follows.
  EXPECT_EQ(cad.NextTopLevelShape(0), outer);
  EXPECT_EQ(cad.NextTopLevelShape(4), nullptr);
  // Below 4 every shape is grouped, so nothing is found; from 5 the search reaches outer at 4.
  EXPECT_EQ(cad.PrevTopLevelShape(4), nullptr);
  EXPECT_EQ(cad.PrevTopLevelShape(5), outer);
  // A parent link that loops on itself ends the walk instead of hanging.
  c->ParentIndex = c->ListIndex;
  // With c's parent set to c itself, the walk stops and returns c rather than looping forever.
  EXPECT_EQ(cad.GetTopGroup(c), c);
}

TEST(CADCore, ShapesBounds) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  EXPECT_EQ(cad.GetShapesBounds({}), (TMyRect{0, 0, 0, 0}));
  TMyShape* empty = host.AddShape({});
  TMyShape* a = host.AddShape({{10, 20}, {30, 5}});
  TMyShape* b = host.AddShape({{-4, 8}, {12, 40}});
  // The empty shape first neither contributes nor pulls the box to the origin.
  EXPECT_EQ(cad.GetShapesBounds({empty, a, b}), (TMyRect{-4, 5, 30, 40}));
  EXPECT_EQ(cad.GetShapesBounds({empty}), (TMyRect{0, 0, 0, 0}));
  // At zoom 2 the model box of a, 10,5 to 30,20, doubles to 20,10 to 60,40 on screen.
  cad.SetZoom(2);
  EXPECT_EQ(cad.GetShapesScreenBounds({a}), (TMyRect{20, 10, 60, 40}));
}

TEST(CADCore, ClearShapesKeepsLayersAndUndo) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape* a = host.AddShape({{0, 0}, {10, 10}});
  cad.Selection = {a};
  cad.SelectedChild = a;
  cad.AddLayer("L1", true);
  cad.UndoStore.push_back(TSavedShape{0, "Shape0", std::make_unique<TMyShape>(&cad), "ACT_ADD"});
  // Shapes, counter, selection and selected child are reset, while the two layers and the one undo
  // entry survive.
  cad.ClearShapes();
  EXPECT_EQ(cad.GetShapeCount(), 0);
  EXPECT_EQ(cad.NextShapeNumber, 0);
  EXPECT_TRUE(cad.Selection.empty());
  EXPECT_EQ(cad.SelectedChild, nullptr);
  EXPECT_EQ(cad.Layers.size(), 2u);
  EXPECT_EQ(cad.UndoStore.size(), 1u);
}

TEST(CADCore, MoveShapeByCodeMovesTheTree) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.SetZoom(2);
  TMyShape* a = host.AddShape({{0, 0}, {10, 10}});
  TMyShape* locked = host.AddShape({{20, 0}, {30, 10}});
  TMyShape* g = host.AddShape({{0, 0}, {30, 10}});
  // a and the locked shape sit under group g, so moving g must walk its children and skip the
  // locked one.
  TCadHost::MakeGroup(g, {a, locked});
  locked->SetLocked(true);
  std::vector<std::string> calls;
  // The handler receives the screen deltas and checks that a is still at the origin, proving it
  // runs before any point moves.
  cad.OnShapeCodeDragging = [&](TMyShape* s, double dx, double dy) {
    calls.push_back(s->Name() + " " + std::to_string(int(dx)) + " " + std::to_string(int(dy)));
    EXPECT_EQ(a->Points[0], (TMyPoint{0, 0}));  // fired before the move
  };
  // At zoom 2 the screen deltas 10 and -4 become model deltas 5 and -2, so a's corner 10,10 moves
  // to 15,8 and g's origin to 5,-2.
  cad.MoveShapeByCode(g, 10, -4);  // screen pixels at zoom 2
  EXPECT_EQ(calls, std::vector<std::string>{"Shape2 10 -4"});
  // Moving by code leaves Modified false, unlike an edit made with the mouse.
  EXPECT_EQ(a->Points[1], (TMyPoint{15, 8}));
  EXPECT_EQ(g->Points[0], (TMyPoint{5, -2}));
  EXPECT_EQ(locked->Points[0], (TMyPoint{20, 0}));
  EXPECT_FALSE(cad.Modified);
}

// The line from 0,0 to 20,0 has its centre at 10,0; a quarter turn takes the first point, -10,0
// from the centre, to 0,-10, which is 10,-10 in the model.
TEST(CADCore, RotateShapeByCodeTurnsByTheAngle) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape* s = host.AddShape({{0, 0}, {20, 0}});
  float seen = 0;
  cad.OnShapeCodeRotating = [&](TMyShape*, float a) { seen = a; };
  // The handler sees the same angle passed in, and the shape's Angle then reads that angle.
  cad.RotateShapeByCode(s, float(std::numbers::pi / 2));
  EXPECT_FLOAT_EQ(seen, float(std::numbers::pi / 2));
  EXPECT_FLOAT_EQ(s->Angle(), float(std::numbers::pi / 2));
  EXPECT_NEAR(s->Points[0].X, 10, 1e-4);
  EXPECT_NEAR(s->Points[0].Y, -10, 1e-4);
  cad.RotateShapeByCode(nullptr, 1.0f);  // nothing
}

// A stand-in for the image class: the same class name and a published picture.
class TFakeImage : public TMyShape {
 public:
  using TMyShape::TMyShape;
  // Reports the class name TMyImage, which is what the control checks when deciding whether a
  // shape takes a picture.
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Derive<TFakeImage>("TMyImage", TMyShape::StaticClassInfo())
                                       .Property("Bitmap", &TFakeImage::Bitmap, &TFakeImage::SetBitmap);
    return info;
  }
  TBitmap* Bitmap() const { return FBitmap.get(); }
  // Throws on a null picture, which lets the test below check that the control catches a setter's
  // exception and returns false.
  void SetBitmap(TBitmap* Value) {
    if (!Value) throw EInvalidOperation("no picture");
    FBitmap->Assign(*Value);
  }

 private:
  std::unique_ptr<TBitmap> FBitmap = std::make_unique<TBitmap>();
};

// Shape 0 is a plain shape and shape 1 the image; a false result means not an image, no such
// number, or a failed setter.
TEST(CADCore, SetImageBitmapByNumber) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  host.AddShape({{0, 0}, {5, 5}});
  auto* image = static_cast<TFakeImage*>(host.AddShape({{0, 0}, {5, 5}}, std::make_unique<TFakeImage>(&cad)));
  TBitmap picture(7, 5, pf24bit);
  EXPECT_FALSE(cad.SetImageBitmapByNumber(0, &picture));  // not an image
  EXPECT_FALSE(cad.SetImageBitmapByNumber(9, &picture));  // no such number
  EXPECT_FALSE(cad.SetImageBitmapByNumber(1, nullptr));   // the setter's exception is caught
  EXPECT_TRUE(cad.SetImageBitmapByNumber(1, &picture));
  EXPECT_EQ(image->Bitmap()->Width(), 7);
}

// ---- page size and resizing ----

TEST(CADCore, HostResizeDerivesThePage) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  // 400 x 300 pixels at 96 per inch: 105.8 x 79.4 mm, no standard style.
  EXPECT_EQ(cad.PageWidth(), 106u);
  EXPECT_EQ(cad.PageHeight(), 79u);
  EXPECT_EQ(cad.PageStyle(), CustomerPage);
  EXPECT_EQ(cad.Width(), 400);
  // 794 by 1123 pixels come to about 210.1 by 297.1 mm, which round to 210 by 297, so the page is
  // recognised as A4.
  cad.SetBounds(0, 0, 794, 1123);
  EXPECT_EQ(cad.PageWidth(), 210u);
  EXPECT_EQ(cad.PageHeight(), 297u);
  EXPECT_EQ(cad.PageStyle(), A4);
}

TEST(CADCore, PageStyleOrientationAndZoom) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.SetPageOrientation(poLandscape);
  // Landscape A3 is 420 by 297 mm; at 96 per inch that is about 1587.4 by 1122.5 pixels, expected
  // as 1587 and 1123.
  cad.SetPageStyle(A3);
  EXPECT_EQ(cad.PageWidth(), 420u);
  EXPECT_EQ(cad.PageHeight(), 297u);
  EXPECT_EQ(cad.Width(), 1587);
  EXPECT_EQ(cad.Height(), 1123);
  // Half zoom halves the pixel size to 794 by 561 but keeps the page style and millimetre size
  // unchanged.
  cad.SetZoom(0.5);
  EXPECT_EQ(cad.Width(), 794);
  EXPECT_EQ(cad.Height(), 561);
  EXPECT_EQ(cad.PageStyle(), A3);  // zooming keeps the page

  TCadHost portrait;
  TMyCAD& p = portrait.CAD();
  p.SetPageStyle(A4);
  // A width of 297 mm with height 297 fits no style, so the page becomes custom and the pixel
  // width is not recomputed.
  p.SetPageWidth(297);
  EXPECT_EQ(p.PageStyle(), CustomerPage);
  EXPECT_EQ(p.Width(), 794);  // width unchanged for a free size
  // With 297 by 420 mm the page matches A3 again, and the height is recomputed to 1587 pixels.
  p.SetPageHeight(420);
  EXPECT_EQ(p.PageStyle(), A3);
  EXPECT_EQ(p.Height(), 1587);
}

// ---- destruction ----

TEST(CADCore, DestructorIsSilent) {
  // The control is filled with a shape, a clipboard copy and an undo entry so that destruction has
  // each kind of content to free.
  TCadHost host;
  TMyCAD& cad = host.CAD();
  host.AddShape({{0, 0}, {10, 10}});
  cad.ClipboardShapes.push_back(std::make_unique<TMyShape>(&cad));
  cad.UndoStore.push_back(TSavedShape{0, "Shape0", std::make_unique<TMyShape>(&cad), "ACT_ADD"});
  int events = 0;
  // Handlers are installed last; destroying the control must call none of them and show no
  // message.
  cad.OnShapeDeleted = [&](TMyShape*) { ++events; };
  cad.OnDeleteLayer = [&](int, const std::string&, bool) { ++events; };
  cad.OnPaint = [&](TObject*) { ++events; };
  host.DestroyCAD();
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(host.Messages().Calls.empty());
}

TEST(CADCore, OwnerFreesTheControl) {
  TMessageRecorder messages;
  auto owner = std::make_unique<TComponent>(nullptr);
  // Plain new: only the owner frees this control, so nothing else may delete it.
  auto* cad = new TMyCAD(owner.get());
  cad->SetBounds(0, 0, 100, 100);
  std::unique_ptr<TMyShape> s = std::make_unique<TMyShape>(cad);
  ASSERT_TRUE(cad->AddShape(s));
  // Resetting the owner frees the control and its one shape; a double free or leak would surface
  // in the sanitizer.
  owner.reset();  // frees the control and its shapes
}

}  // namespace
