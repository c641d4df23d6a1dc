// Whole mouse sessions on a 400 x 300 control: every shape class that can be
// drawn or built goes through create, select, move, resize, rotate and undo; the
// Modified flag and the undo step of each kind of interaction; and the points
// that the read-outs and the host's events see in all four axis orientations.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "CadHost.h"
#include "CadMouse.h"
#include "MouseDriver.h"
#include "shapes/Rectangle.h"
#include "components/Services.h"
#include "dialogs/StrsEdit.h"
#include "shapes/TextShape.h"

namespace {

using Strings = std::vector<std::string>;
using PointSets = std::vector<std::vector<TPoint>>;

// One drawing per case: a host, the mouse, the grid snap off, the selection tool.
struct Session {
  Session() : mouse(host.CAD()) {
    cad().SetSnap(false);
    cad().SetShapeTool(SpSelecting);
  }
  TMyCAD& cad() { return host.CAD(); }
  TMyShape* Box(float l, float t, float r, float b) {
    return host.AddShape({{l, t}, {r, t}, {r, b}, {l, b}}, std::make_unique<TMyRectangle>(&cad()));
  }
  // The control's own reports, without the host's mouse events.
  Strings ControlEvents() {
    Strings out;
    for (const std::string& e : mouse.TakeEvents())
      if (e.rfind("MouseDown", 0) != 0 && e.rfind("MouseUp", 0) != 0) out.push_back(e);
    return out;
  }
  Strings UndoActions() {
    // One name per step, oldest first.
    Strings out;
    const auto& store = cad().UndoStore;
    for (size_t i = 0; i < store.size(); ++i)
      if (i == 0 || store[i].Step != store[i - 1].Step) out.push_back(store[i].ActionName);
    return out;
  }
  TCadHost host;
  TCadMouse mouse;
};

// The rounded screen points of each shape, for comparing whole states.
PointSets PointsOf(const TArrMyShape& Shapes) {
  PointSets out;
  for (const TMyShape* s : Shapes) {
    std::vector<TPoint> pts;
    for (const TMyPoint& p : s->Points) pts.push_back(MyPointToPoint(p));
    out.push_back(pts);
  }
  return out;
}

std::vector<TPoint> Box(int l, int t, int r, int b) { return {Point(l, t), Point(r, t), Point(r, b), Point(l, b)}; }

// ---- every shape class through a whole session ----

// A quarter turn clockwise about (200,160), the centre of every shape below once
// it has been moved and resized.
TPoint QuarterTurn(TPoint p) { return Point(360 - p.Y, p.X - 40); }

std::vector<TPoint> Turned(const std::vector<TPoint>& pts) {
  std::vector<TPoint> out;
  for (TPoint p : pts) out.push_back(QuarterTurn(p));
  return out;
}

std::vector<TPoint> Moved(const std::vector<TPoint>& pts, int dx, int dy) {
  std::vector<TPoint> out;
  for (TPoint p : pts) out.push_back(Point(p.X + dx, p.Y + dy));
  return out;
}

struct Kind {
  const char* name;
  // Makes the shape inside the box (100,100)-(200,160) and returns it followed
  // by the members whose points the session follows too.
  std::function<TArrMyShape(Session&)> make;
  bool modifiedByMaking;
  Strings undoAfterMaking;
  std::vector<TPoint> made;     // the shape's points once made
  TPoint grab;                  // a point on the shape as made
  // The shape's points after its (230,180) handle went to (270,200) (the
  // shape first moved by (30,20)); empty when its handles are not used.
  std::vector<TPoint> resized;
  // The value label while that handle is dragged.
  const char* sizeLabel = "";
};

TArrMyShape DrawnBy(Session& s, TDrawTool tool, const std::function<void(TCadMouse&)>& draw) {
  s.mouse.Tool(tool);
  draw(s.mouse);
  EXPECT_EQ(s.ControlEvents(), (Strings{"ShapeAdded(Shape0,1)", "ToolToSelecting"}));
  EXPECT_EQ(s.cad().GetShapeCount(), 1);
  return TArrMyShape{s.cad().GetShapeByIndex(0)};
}

void Clicks(TCadMouse& m, std::initializer_list<TPoint> pts) {
  for (TPoint p : pts) {
    m.Move(p);
    m.Click(p);
  }
}

TEST(MouseSession, EveryShapeClassIsCreatedSelectedMovedResizedRotatedAndUndone) {
  const std::vector<TPoint> box = Box(100, 100, 200, 160), boxResized = Box(130, 120, 270, 200);
  // Boxes show the width and height of the handle's travel (40 x 20 pixels),
  // lines its length.
  const char* boxSize = "m=    10.58 mm\rn=     5.29mm";
  const char* lineSize = "    11.83 mm";
  auto drawBox = [](TDrawTool tool) {
    return [tool](Session& s) { return DrawnBy(s, tool, [](TCadMouse& m) { m.DrawBox({100, 100}, {200, 160}); }); };
  };
  const Kind kinds[] = {
      {"TMyRectangle", drawBox(SpRectangle), true, {"ACT_ADD"}, box, {120, 130}, boxResized, boxSize},
      {"TMyEllipse", drawBox(SpEllipse), true, {"ACT_ADD"}, box, {150, 130}, boxResized, boxSize},
      {"TMyImage", drawBox(SpImage), true, {"ACT_ADD"}, box, {150, 130}, boxResized, boxSize},
      {"TMyText",
       [](Session& s) {
         TModalScript answer{[](QDialog& d) {
           dynamic_cast<TfrmStrings&>(d).GetStrings().Add("hello");
           return mrOk;
         }};
         // Drawn from the bottom right: the corners are put back in order.
         const TArrMyShape made = DrawnBy(s, SpText, [](TCadMouse& m) { m.DrawBox({200, 160}, {100, 100}); });
         EXPECT_EQ(answer.Titles.size(), 1u);
         auto* text = dynamic_cast<TMyText*>(made.front());
         EXPECT_NE(text, nullptr);
         if (text) {
           EXPECT_EQ(text->Lines()->Count(), 1);
           EXPECT_EQ(text->Lines()->Strings(0), "hello");
         }
         return made;
       },
       true, {"ACT_ADD"}, box, {120, 130}, boxResized, boxSize},
      {"TMyLine",
       [](Session& s) { return DrawnBy(s, SpLine, [](TCadMouse& m) { Clicks(m, {{100, 100}, {200, 160}}); }); },
       true, {"ACT_ADD"}, {{100, 100}, {200, 160}}, {150, 130}, {{130, 120}, {270, 200}}, lineSize},
      {"TMyRuleLine",
       [](Session& s) { return DrawnBy(s, SpRuleLine, [](TCadMouse& m) { Clicks(m, {{100, 100}, {200, 160}}); }); },
       true, {"ACT_ADD"}, {{100, 100}, {200, 160}}, {150, 130}, {{130, 120}, {270, 200}}, lineSize},
      {"TMyPolyLine",
       [](Session& s) {
         return DrawnBy(s, SpPolyLine, [](TCadMouse& m) {
           Clicks(m, {{100, 100}, {200, 100}});
           m.Move({200, 160});
           m.DoubleClick({200, 160});
         });
       },
       true, {"ACT_ADD"}, {{100, 100}, {200, 100}, {200, 160}}, {150, 100},
       {{130, 120}, {230, 120}, {270, 200}}, lineSize},
      {"TMyPolygon",
       [](Session& s) {
         return DrawnBy(s, SpPolygon, [](TCadMouse& m) { Clicks(m, {{100, 100}, {200, 100}, {200, 160}, {100, 100}}); });
       },
       true, {"ACT_ADD"}, {{100, 100}, {200, 100}, {200, 160}, {100, 100}}, {150, 100},
       {{130, 120}, {230, 120}, {270, 200}, {130, 120}}, lineSize},
      {"TMyFreeLine",
       // A point at every move with the button down; its handles are not used.
       [](Session& s) {
         return DrawnBy(s, SpFreeLine, [](TCadMouse& m) {
           m.Press({100, 100});
           m.Move({150, 130});
           m.Move({200, 160});
           m.Release({200, 160});
         });
       },
       true, {"ACT_ADD"}, {{100, 100}, {150, 130}, {200, 160}}, {120, 130}, {}},
      {"TMyGroup",
       [](Session& s) {
         TMyShape* a = s.Box(100, 100, 140, 160);
         TMyShape* b = s.Box(150, 100, 200, 160);
         const int number = s.cad().GroupShapes(TArrMyShape{a, b}, false);
         TMyShape* group = s.cad().GetShapeByIndex(s.cad().IndexOfShapeNumber(number));
         EXPECT_NE(group, nullptr);
         return TArrMyShape{group, a, b};
       },
       false, {}, box, {120, 130}, boxResized, boxSize},
  };

  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    Session s;
    TLabel value;
    s.cad().SetLabelValue(&value);
    const TArrMyShape tree = k.make(s);
    ASSERT_FALSE(tree.empty());
    TMyShape* shape = tree.front();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->ClassName(), k.name);
    EXPECT_EQ(s.cad().Modified, k.modifiedByMaking);
    EXPECT_EQ(s.UndoActions(), k.undoAfterMaking);
    ASSERT_EQ(PointsOf({shape}), PointSets{k.made});
    const std::string name = shape->Name();
    const PointSets made = PointsOf(tree);
    s.cad().ClearSelection();
    s.ControlEvents();

    // Select: a click is a move released where it was pressed.
    s.mouse.Click(k.grab);
    EXPECT_EQ(s.cad().Selection, TArrMyShape{shape});
    EXPECT_EQ(s.ControlEvents(), (Strings{"ShapeSelected(nil," + name + ")"}));
    EXPECT_TRUE(s.cad().Modified);
    EXPECT_EQ(s.UndoActions(), k.undoAfterMaking);

    // Move by (30, 20).
    const TPoint to = Point(k.grab.X + 30, k.grab.Y + 20);
    s.mouse.Drag(k.grab, to);
    EXPECT_EQ(PointsOf({shape}), PointSets{Moved(k.made, 30, 20)});
    EXPECT_EQ(s.ControlEvents(), (Strings{"ShapeSelected(" + name + "," + name + ")",
                                          "Dragged(" + name + "," + TCadMouse::PointText(k.grab) + "->" +
                                              TCadMouse::PointText(to) + ")"}));
    const PointSets moved = PointsOf(tree);
    Strings expected = k.undoAfterMaking;
    expected.push_back("ACT_CHANGE");

    PointSets resized;
    if (!k.resized.empty()) {
      // Resize by the handle at (230,180); the size label shows the handle's travel.
      s.mouse.Press({230, 180});
      EXPECT_EQ(s.cad().InteractionMode, imResize);
      s.mouse.Move({270, 200});
      EXPECT_EQ(value.Caption(), k.sizeLabel);
      s.mouse.Release({270, 200});
      EXPECT_EQ(PointsOf({shape}), PointSets{k.resized});
      if (tree.size() == 3) {
        // The members scale with the group: 1.4 across, 4/3 down, from the fixed corner.
        EXPECT_EQ(PointsOf({tree[1], tree[2]}), (PointSets{Box(130, 120, 186, 200), Box(200, 120, 270, 200)}));
      }
      EXPECT_EQ(s.ControlEvents(), (Strings{"Resized(" + name + ",(230,180)->(270,200))",
                                            "ResizeFinished(" + name + ",(230,180)->(270,200))"}));
      EXPECT_EQ(s.cad().InteractionMode, imSelect);
      resized = PointsOf(tree);

      // A quarter turn clockwise by the same handle.
      s.mouse.Tool(SpRotateSelecting);
      ASSERT_EQ(s.cad().Selection, TArrMyShape{shape});
      s.mouse.Press({270, 200});
      EXPECT_EQ(s.cad().InteractionMode, imRotate);
      s.mouse.Move({220, 230});
      s.mouse.Release({160, 230});
      EXPECT_EQ(s.cad().InteractionMode, imRotateSelect);
      EXPECT_EQ(PointsOf({shape}), PointSets{Turned(k.resized)});
      if (tree.size() == 3) {
        EXPECT_EQ(PointsOf({tree[1]}), PointSets{Turned(Box(130, 120, 186, 200))});
      }
      EXPECT_EQ(s.ControlEvents(), (Strings{"Rotated(" + name + ",(270,200)->(160,230))"}));
      expected.push_back("ACT_CHANGE");
      expected.push_back("ACT_CHANGE");
    }
    EXPECT_EQ(s.UndoActions(), expected);

    // Undo goes back step by step and leaves Modified alone.
    s.cad().Modified = false;
    // The state before each step, newest step first.
    std::vector<const PointSets*> states{&made};
    if (!resized.empty()) states = {&resized, &moved, &made};
    for (const PointSets* before : states) {
      s.cad().Undo();
      EXPECT_EQ(PointsOf(tree), *before);
    }
    if (k.modifiedByMaking) {
      s.cad().Undo();
      EXPECT_EQ(s.cad().GetShapeCount(), 0);
    }
    EXPECT_FALSE(s.cad().Modified);
    EXPECT_TRUE(s.cad().UndoStore.empty());
    s.cad().SetLabelValue(nullptr);
  }
}

TEST(MouseSession, AFreeHandLineIsMovedEvenByItsOwnPoints) {
  // Its points are too many and too close to serve as handles.
  Session s;
  s.mouse.Tool(SpFreeLine);
  s.mouse.Press({100, 100});
  s.mouse.Move({150, 130});
  s.mouse.Move({200, 160});
  s.mouse.Release({200, 160});
  TMyShape* line = s.cad().GetShapeByIndex(0);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(s.cad().Selection, TArrMyShape{line});
  for (TDrawTool tool : {SpSelecting, SpRotateSelecting}) {
    s.mouse.Tool(tool);
    // The middle point: the box's right and bottom edges are outside it.
    const TPoint middle = MyPointToPoint(line->Points[1]);
    s.mouse.Press(middle);
    EXPECT_EQ(s.cad().InteractionMode, imMove) << int(tool);
    s.mouse.Move(Point(middle.X - 10, middle.Y + 10));
    s.mouse.Release(Point(middle.X - 10, middle.Y + 10));
    EXPECT_EQ(MyPointToPoint(line->Points.front()), tool == SpSelecting ? Point(90, 110) : Point(80, 120));
    EXPECT_EQ(line->GetPointCount(), 3);
  }
}

// ---- Modified and undo, interaction by interaction ----

TEST(MouseSession, ModifiedAndUndoFollowTheKindOfInteraction) {
  // Each case starts with one box (100,100)-(200,160) selected by code and
  // Modified clear; a second box (120,110)-(150,140) lies inside it when asked.
  struct Case {
    const char* what;
    std::function<void(Session&)> act;
    bool modified;
    Strings undo;
    uint8_t modeAfter;
  } cases[] = {
      {"first click of a box", [](Session& s) { s.mouse.Tool(SpRectangle), s.mouse.Click({20, 20}); }, true, {},
       imCreate},
      {"box completed", [](Session& s) { s.mouse.Tool(SpRectangle), s.mouse.DrawBox({20, 20}, {60, 60}); }, true,
       {"ACT_ADD"}, imSelect},
      {"click on the selected box", [](Session& s) { s.mouse.Click({180, 150}); }, true, {}, imSelect},
      {"move", [](Session& s) { s.mouse.Drag({180, 150}, {190, 155}); }, true, {"ACT_CHANGE"}, imSelect},
      {"move in the rotate tool",
       [](Session& s) { s.mouse.Tool(SpRotateSelecting), s.mouse.Drag({180, 150}, {190, 155}); }, true,
       {"ACT_CHANGE"}, imRotateSelect},
      {"resize", [](Session& s) { s.mouse.Drag({200, 160}, {220, 170}); }, true, {"ACT_CHANGE"}, imSelect},
      {"resize back to the press point", [](Session& s) { s.mouse.Drag({200, 160}, {200, 160}); }, true,
       {"ACT_CHANGE"}, imSelect},
      {"rotate", [](Session& s) { s.mouse.Tool(SpRotateSelecting), s.mouse.Drag({200, 100}, {200, 160}); }, true,
       {"ACT_CHANGE"}, imRotateSelect},
      {"Info text",
       [](Session& s) {
         s.cad().Selection.front()->SetInfo("note");
         s.cad().Selection.front()->InfoPos = TMyPoint{150, 175};
         s.mouse.Drag({150, 175}, {160, 185});
       },
       true, {}, imSelect},
      {"drag the whole drawing", [](Session& s) { s.mouse.Tool(SpDragWhole), s.mouse.Drag({10, 10}, {20, 30}); },
       true, {}, imDragWhole},
      {"rubber band", [](Session& s) { s.mouse.Drag({300, 200}, {380, 280}); }, false, {}, imSelect},
      {"click on empty space", [](Session& s) { s.mouse.Click({300, 200}); }, false, {}, imSelect},
      {"Shift-click deselects", [](Session& s) { s.mouse.Click({180, 150}, {ssShift}); }, false, {}, imSelect},
      {"browse click", [](Session& s) { s.mouse.Tool(SpBrowse), s.mouse.Drag({180, 150}, {190, 155}); }, false, {},
       imBrowse},
      {"handle with resizing off",
       [](Session& s) { s.cad().SetResizeEnable(false), s.mouse.Drag({200, 160}, {220, 170}); }, false, {},
       imSelect},
      {"click-through",
       [](Session& s) {
         s.Box(120, 110, 150, 140);
         s.mouse.Click({130, 120});
       },
       false, {}, imSelect},
      {"click on a member of the selected group",
       [](Session& s) {
         TMyShape* outer = s.cad().Selection.front();
         TMyShape* inner = s.Box(300, 200, 340, 240);
         s.cad().ClearSelection();
         const int number = s.cad().GroupShapes(TArrMyShape{outer, inner}, false);
         s.cad().SelectShape(s.cad().GetShapeByIndex(s.cad().IndexOfShapeNumber(number)));
         s.mouse.Click({320, 220});
       },
       false, {}, imSelect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.cad().SelectShape(s.Box(100, 100, 200, 160));
    c.act(s);
    EXPECT_EQ(s.cad().Modified, c.modified);
    EXPECT_EQ(s.UndoActions(), c.undo);
    EXPECT_EQ(s.cad().InteractionMode, c.modeAfter);
    EXPECT_FALSE(s.cad().ButtonDown);
  }
}

// ---- the axis orientation of read-outs and events ----

struct Orientation {
  TXYMode mode;
  bool flipX, flipY;
};
const Orientation kOrientations[] = {
    {Mode0, false, false}, {Mode1, false, true}, {Mode2, true, true}, {Mode3, true, false}};

// A control point as the host sees it on the 400 x 300 control.
TPoint Seen(const Orientation& o, TPoint p) { return Point(o.flipX ? 400 - p.X : p.X, o.flipY ? 300 - p.Y : p.Y); }
std::string Text(TPoint p) { return TCadMouse::PointText(p); }

TEST(MouseSession, EventsAndTheCoordinateLabelSeeTheHostsAxes) {
  for (const Orientation& o : kOrientations) {
    SCOPED_TRACE(int(o.mode));
    Session s;
    TLabel xy;
    s.cad().SetLabelXY(&xy);
    s.cad().SetXYMode(o.mode);
    s.Box(100, 100, 200, 160);
    Strings seen;
    auto record = [&seen](const char* what) {
      return [&seen, what](TMyShape*, TPoint from, TPoint& to) {
        seen.push_back(std::string(what) + Text(from) + "->" + Text(to));
      };
    };
    s.cad().OnShapeMouseDragging = record("Dragging");
    s.cad().OnShapeMouseDragged = record("Dragged");
    s.cad().OnShapeMouseResizing = record("Resizing");
    s.cad().OnShapeMouseResized = record("Resized");
    s.cad().OnShapeMouseResizeFinished = record("ResizeFinished");
    s.cad().OnShapeMouseRotating = record("Rotating");
    s.cad().OnShapeMouseRotated = record("Rotated");
    s.mouse.Click({150, 130});

    s.mouse.Press({150, 130});
    s.mouse.Move({170, 140});
    EXPECT_EQ(xy.Caption(), Text(Seen(o, Point(170, 140))));
    s.mouse.Release({170, 140});
    // The finishing event of a resize reports control pixels, the others the host's axes.
    s.mouse.Press({220, 170});
    s.mouse.Move({240, 190});
    EXPECT_EQ(xy.Caption(), Text(Seen(o, Point(240, 190))));
    s.mouse.Release({240, 190});
    s.mouse.Tool(SpRotateSelecting);
    s.mouse.Press({240, 110});
    s.mouse.Move({250, 150});
    EXPECT_EQ(xy.Caption(), Text(Seen(o, Point(250, 150))));
    s.mouse.Release({250, 150});

    const TPoint a = Seen(o, Point(150, 130)), r = Seen(o, Point(220, 170)), t = Seen(o, Point(240, 110));
    EXPECT_EQ(seen, (Strings{
                        "Dragging" + Text(a) + "->" + Text(Seen(o, Point(170, 140))),
                        "Dragged" + Text(a) + "->" + Text(Seen(o, Point(170, 140))),
                        "Resizing" + Text(r) + "->" + Text(Seen(o, Point(240, 190))),
                        "Resized" + Text(r) + "->" + Text(Seen(o, Point(240, 190))),
                        "ResizeFinished(220,170)->(240,190)",
                        "Rotating" + Text(t) + "->" + Text(Seen(o, Point(250, 150))),
                        "Rotated" + Text(t) + "->" + Text(Seen(o, Point(250, 150))),
                    }));
    s.cad().SetLabelXY(nullptr);
  }
}

TEST(MouseSession, ResizingHandlerCorrectionIsTakenBackIntoControlPixels) {
  // The handler pulls the dragged corner 5 along its x axis and 10 along its y
  // axis; the outline, the size label and the control's point follow in pixels.
  const TPoint shifts[] = {{5, 10}, {5, -10}, {-5, -10}, {-5, 10}};
  for (int i = 0; i < 4; ++i) {
    const Orientation& o = kOrientations[i];
    SCOPED_TRACE(int(o.mode));
    Session s;
    TLabel value;
    s.cad().SetLabelValue(&value);
    s.cad().SetXYMode(o.mode);
    s.Box(100, 100, 200, 160);
    s.cad().OnShapeMouseResizing = [](TMyShape*, TPoint, TPoint& to) {
      to.X += 5;
      to.Y += 10;
    };
    s.mouse.Click({150, 130});
    s.mouse.Press({200, 160});
    s.mouse.Move({230, 190});
    EXPECT_EQ(s.cad().CurrentPoint, Point(230 + shifts[i].X, 190 + shifts[i].Y));
    std::string expected;
    s.cad().GetShapeByIndex(0)->GetMeasureText(Point(200, 160), s.cad().CurrentPoint, expected);
    EXPECT_EQ(value.Caption(), expected);
    // The release takes the mouse point afresh (no Resized handler here).
    s.mouse.Release({230, 190});
    EXPECT_EQ(MyPointToPoint(s.cad().GetShapeByIndex(0)->Points[2]), Point(230, 190));
    s.cad().SetLabelValue(nullptr);
  }
}

TEST(MouseSession, DraggingAndRotatingHandlersCannotChangeTheOutcome) {
  for (const Orientation& o : kOrientations) {
    SCOPED_TRACE(int(o.mode));
    Session s;
    s.cad().SetXYMode(o.mode);
    TMyShape* box = s.Box(100, 100, 200, 160);
    auto meddle = [](TMyShape*, TPoint, TPoint& to) { to = Point(0, 0); };
    s.cad().OnShapeMouseDragging = meddle;
    s.cad().OnShapeMouseRotating = meddle;
    s.cad().OnShapeMouseRotated = meddle;
    s.mouse.Click({150, 130});
    s.mouse.Drag({150, 130}, {170, 140});
    EXPECT_EQ(MyPointToPoint(box->Points[0]), Point(120, 110));
    s.mouse.Tool(SpRotateSelecting);
    s.mouse.Drag({220, 110}, {200, 190});  // a quarter turn about (170,140)
    EXPECT_EQ(MyPointToPoint(box->Points[0]), Point(200, 90));
  }
}

}  // namespace

// ---- XOR outlines between paints ----

TEST(MouseSession, RubberBandLeavesNoTraceWhenTheEventLoopPaintsBetweenMoves) {
  // A press that changes the selection must not leave a paint pending: the
  // picture painted between two moves would swallow the band drawn by the first
  // move, and the second move would then draw it instead of erasing it.
  struct Case {
    const char* what;
    bool selectFirst;
    TPoint press;
    TShiftState shift;
  } cases[] = {
      {"empty space, nothing selected", false, {190, 170}, {}},
      {"empty space, the box selected", true, {190, 170}, {}},
      {"Shift on the selected box", true, {190, 150}, {ssShift}},
      {"Shift on the unselected box", false, {190, 150}, {ssShift}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    TMyShape* box = s.Box(100, 100, 200, 160);
    if (c.selectFirst) s.cad().SelectShape(box);
    const QImage clean = TMouseDriver::ScreenImage(&s.cad());
    s.mouse.Press(c.press, c.shift);
    s.mouse.Move({260, 220}, c.shift);
    TMouseDriver::ScreenImage(&s.cad());  // the event loop turns: pending paints run
    s.mouse.Move({280, 250}, c.shift);
    const QImage shown = TMouseDriver::ScreenImage(&s.cad());
    // The first band's right and bottom edges lie in empty space, inside the second band.
    int stale = 0;
    for (int y = 180; y <= 222; ++y)
      for (int x = 256; x <= 262; ++x) stale += shown.pixel(x, y) != clean.pixel(x, y);
    for (int y = 216; y <= 222; ++y)
      for (int x = 212; x <= 255; ++x) stale += shown.pixel(x, y) != clean.pixel(x, y);
    EXPECT_EQ(stale, 0);
    s.mouse.Release({280, 250}, c.shift);
  }
}
