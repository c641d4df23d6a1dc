// Edit operations of the drawing control made by code: creating a shape from
// points, deleting with the renumbering of every stored list position, aligning
// the selection and moving shapes in the z-order.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "control/CAD.h"
#include "control/ShapeTree.h"
#include "document/StreamHelpers.h"
#include "links/LinkLine.h"

namespace {

// Which class each tool creates by code, and how many points it takes.
struct TToolRule {
  TDrawTool Tool;
  const char* ClassName;
  bool (*Accepts)(size_t n);
};

const TToolRule* RuleOfTool(TDrawTool Tool) {
  static const TToolRule kRules[] = {
      {SpLine, "TMyLine", [](size_t n) { return n == 2; }},
      {SpRuleLine, "TMyRuleLine", [](size_t n) { return n == 2; }},
      {SpPolyLine, "TMyPolyLine", [](size_t n) { return n >= 2; }},
      {SpRectangle, "TMyRectangle", [](size_t n) { return n == 4; }},
      {SpLineLinkLine, "TMyLineLinkLine", [](size_t n) { return n >= 1; }},
      {SpEllipse, "TMyEllipse", [](size_t n) { return n == 4; }},
      {SpText, "TMyText", [](size_t n) { return n == 4; }},
      {SpPolygon, "TMyPolygon", [](size_t n) { return n >= 2; }},
      {SpPolyBezier, "TMyPolyBezier", [](size_t n) { return n % 3 == 1; }},
      {SpElliArc, "TMyElliArc", [](size_t n) { return n == 3; }},
      {SpBLine, "TMyBLine", [](size_t n) { return n >= 3; }},
  };
  for (const TToolRule& r : kRules)
    if (r.Tool == Tool) return &r;
  return nullptr;
}

}  // namespace

int TMyCAD::AddShapeByCode(TMyCAD* AOwner, TDrawTool ShapeTool, const std::string& Name, const TArrMyPoint& Points,
                           double Angle, const std::string& Info) {
  const TToolRule* rule = RuleOfTool(ShapeTool);
  if (!rule || !rule->Accepts(Points.size())) return -1;
  std::unique_ptr<TMyShape> shape = CreateShapeByClassName(rule->ClassName, AOwner);
  if (!shape) return -1;

  // Hosts give points in the axes they show; the control keeps them top-down
  // (turned as they are taken, without a copy of the list per add).
  const float w = static_cast<float>(Width()), h = static_cast<float>(Height());
  const bool flipX = FXYMode == Mode2 || FXYMode == Mode3, flipY = FXYMode == Mode1 || FXYMode == Mode2;
  const auto topDown = [&](TMyPoint p) {
    if (flipX) p.X = w - p.X;
    if (flipY) p.Y = h - p.Y;
    return p;
  };

  TMyShape* raw = shape.get();
  ActiveShape = raw;
  try {
    if (ShapeTool == SpText) shape->SetInfo(Info);
    // One allocation for the points rather than one per doubling, with room for
    // a polygon's closing point or a junction's centre.
    const bool onePointMore = ShapeTool == SpPolygon || ShapeTool == SpLineLinkLine;
    shape->Points.reserve(shape->Points.size() + Points.size() + (onePointMore ? 1 : 0));
    for (const TMyPoint& p : Points) shape->AddMyPoint(topDown(p));
    shape->LinkPoints.clear();
    if (ShapeTool == SpPolygon) shape->AddMyPoint(topDown(Points.front()));
    // The junction has its corners already; this gives a four-cornered one its
    // link point at the centre.
    if (ShapeTool == SpLineLinkLine) shape->AddPoint(MyPointToPoint(topDown(Points.front())));
    shape->SetName(Name);
  } catch (...) {
    // The shape never joins the list: nothing may keep pointing at it.
    ActiveShape = nullptr;
    throw;
  }
  shape->Number = NextShapeNumber;
  shape->ListIndex = GetShapeCount();
  // The angle turns the points about the shape's centre; every class must see its
  // own box centre here rather than the origin a fresh shape starts with.
  shape->GetBoundsPoint(4, shape->Centre);
  shape->SetAngle(static_cast<float>(Angle));
  shape->GetBoundsPoint(4, shape->Centre);
  TMyPoint bottom;
  shape->GetBoundsPoint(2, bottom);
  shape->InfoPos = TMyPoint{shape->Centre.X, static_cast<float>((long double)bottom.Y + 10)};

  if (!AddShape(shape, false, false)) {
    ActiveShape = nullptr;
    return -1;
  }
  if (OnShapeAdded) {
    TMyShape* handed = ActiveShape;
    OnShapeAdded(handed, GetShapeCount());
    // The handler may hand back another shape; a nil one would leave nothing to select.
    ActiveShape = handed ? handed : raw;
  }
  SaveUndoStep(TArrMyShape{ActiveShape}, "ACT_ADD");
  const int result = ActiveShape->Number;
  ClearSelection();
  SelectShape(ActiveShape);
  // The list knows of the new shape already; only a handler may have changed others.
  if (OnShapeAdded)
    RequestRepaint();
  else
    RepaintView();
  return result;
}

// ---- deletion ----

namespace {

// The tree of Shape, members before their group, each shape once. False when a
// shape of the tree is locked: a tree is deleted whole or not at all, so that no
// locked member is left pointing at a group that has gone.
bool CollectTree(const TMyCAD& CAD, TMyShape* Shape, std::vector<TMyShape*>& Out,
                 std::unordered_set<TMyShape*>& Seen) {
  return WalkShapeTree(CAD, Shape, TTreeOrder::MembersFirst, [&](TMyShape* s) {
    if (s->Locked()) return false;
    if (Seen.insert(s).second) Out.push_back(s);
    return true;
  });
}

// Before Shape leaves the list: link lines attached to it keep a free end there,
// and a leaving link line is taken off the lists of the shapes it connects.
void DetachGoingShape(TMyCAD& CAD, TMyShape& Shape) {
  for (uint32_t index : Shape.LinkLines) {
    TMyShape* line = CAD.GetShapeByIndex(static_cast<int>(index));
    if (!line || !line->IsLinkLine()) continue;
    for (bool atStart : {true, false})
      if (line->LinkEndShapeIndex(atStart) == Shape.ListIndex) line->FreeLinkEnd(atStart);
  }
  if (Shape.IsLinkLine()) {
    for (bool atStart : {true, false}) {
      TMyShape* end = CAD.GetShapeByIndex(Shape.LinkEndShapeIndex(atStart));
      if (end) end->RemoveLinkLine(static_cast<uint32_t>(Shape.ListIndex));
    }
  }
}

}  // namespace

bool TMyCAD::DeleteShapeByNumber(int Number, bool RecordUndo) {
  TMyShape* shape = GetShapeByIndex(IndexOfShapeNumber(Number));
  if (!shape) return false;
  std::vector<TMyShape*> tree;
  std::unordered_set<TMyShape*> seen;
  if (!CollectTree(*this, shape, tree, seen)) return false;

  if (OnShapeDeleted && !FDestroying) {
    OnShapeDeleted(shape);
    // The handler may have changed the drawing: start again from what is there now.
    shape = GetShapeByIndex(IndexOfShapeNumber(Number));
    tree.clear();
    seen.clear();
    if (!shape || !CollectTree(*this, shape, tree, seen)) return false;
  }
  if (RecordUndo) SaveUndoStep(TArrMyShape{shape}, "ACT_DELETE");

  for (TMyShape* s : tree) DetachGoingShape(*this, *s);
  // The whole tree leaves in one pass over the list, however many shapes it holds.
  std::vector<char> going(Shapes.size(), 0);
  for (TMyShape* s : tree) {
    const int index = IndexOfShapeNumber(s->Number);
    if (index >= 0) going[size_t(index)] = 1;
  }
  RemoveShapesAt(going);
  ClearSelection();
  ActiveShape = nullptr;
  SelectedChild = nullptr;
  return true;
}

void TMyCAD::DeleteShapesByNumbers(const std::vector<int32_t>& Numbers) {
  if (OnShapeDeleted && !FDestroying) {
    for (int32_t number : Numbers) DeleteShapeByNumber(number, false);
    return;
  }
  // Where each wanted number stands: the last shape of that number, as
  // IndexOfShapeNumber answers.
  std::unordered_map<int32_t, TMyShape*> byNumber;
  byNumber.reserve(Numbers.size());
  for (int32_t number : Numbers) byNumber.emplace(number, nullptr);
  for (const auto& s : Shapes)
    if (s)
      if (auto at = byNumber.find(s->Number); at != byNumber.end()) at->second = s.get();
  // Each tree in turn, whole or not at all; a shape that went with an earlier tree
  // is no longer there to be found.
  std::unordered_set<TMyShape*> going;
  std::vector<TMyShape*> order;
  for (int32_t number : Numbers) {
    TMyShape* shape = byNumber[number];
    if (!shape || going.count(shape)) continue;
    std::vector<TMyShape*> tree;
    std::unordered_set<TMyShape*> seen;
    if (!CollectTree(*this, shape, tree, seen)) continue;
    for (TMyShape* s : tree)
      if (going.insert(s).second) order.push_back(s);
  }
  if (order.empty()) return;
  for (TMyShape* s : order) DetachGoingShape(*this, *s);
  std::vector<char> marked(Shapes.size(), 0);
  for (size_t i = 0; i < Shapes.size(); ++i) marked[i] = going.count(Shapes[i].get()) ? 1 : 0;
  RemoveShapesAt(marked);
  ClearSelection();
  ActiveShape = nullptr;
  SelectedChild = nullptr;
}

void TMyCAD::RemoveShapeAt(int Index) {
  if (Index < 0 || Index >= GetShapeCount()) return;
  std::vector<char> going(Shapes.size(), 0);
  going[size_t(Index)] = 1;
  RemoveShapesAt(going);
}

void TMyCAD::RemoveShapesAt(const std::vector<char>& Going) {
  const auto n = static_cast<int32_t>(std::min(Going.size(), Shapes.size()));
  // before[i]: how many going positions lie below i; a stored position moves down by
  // that many, and one that names a going shape goes with it.
  std::vector<int32_t> before(size_t(n) + 1, 0);
  for (int32_t i = 0; i < n; ++i) before[size_t(i) + 1] = before[size_t(i)] + (Going[size_t(i)] ? 1 : 0);
  if (before[size_t(n)] == 0) return;
  const auto renumber = [&](int32_t& index) {
    if (index < 0) return true;
    if (index < n && Going[size_t(index)]) return false;
    index -= before[size_t(std::min(index, n))];
    return true;
  };
  const auto renumberList = [&](TMyShapeNo& list) {
    size_t kept = 0;
    for (uint32_t v : list) {
      int32_t i = static_cast<int32_t>(v);
      if (renumber(i)) list[kept++] = static_cast<uint32_t>(i);
    }
    list.resize(kept);
  };
  std::unordered_set<const TMyShape*> leavingShapes;
  for (int32_t i = 0; i < n; ++i)
    if (Going[size_t(i)]) leavingShapes.insert(Shapes[size_t(i)].get());
  const auto goes = [&](const TMyShape* s) { return s && leavingShapes.count(s) > 0; };
  ShapesChanged();
  for (int32_t i = 0; i < static_cast<int32_t>(Shapes.size()); ++i) {
    TMyShape* s = Shapes[size_t(i)].get();
    if (!s || (i < n && Going[size_t(i)])) continue;
    if (!renumber(s->ParentIndex)) s->ParentIndex = -1;
    renumberList(s->Children);
    renumberList(s->LinkLines);
    if (s->IsLinkLine()) {
      for (bool atStart : {true, false}) {
        int32_t end = s->LinkEndShapeIndex(atStart);
        if (end < 0) continue;
        if (!renumber(end))
          s->FreeLinkEnd(atStart);
        else if (end != s->LinkEndShapeIndex(atStart))
          s->SetLinkEndShapeIndex(atStart, end);
      }
    }
  }
  // No pointer of the control may outlive its shape.
  std::erase_if(Selection, goes);
  if (goes(ActiveShape)) ActiveShape = nullptr;
  if (goes(SelectedChild)) SelectedChild = nullptr;
  if (goes(HoverShape)) HoverShape = nullptr;
  if (goes(ClickThroughShape)) ClickThroughShape = nullptr;
  if (goes(HoverLinkPointShape)) ResetHoverLinkPoint();
  // The shapes leave the list, and the positions are right again, before they are
  // freed: a free notification may read the list.
  std::vector<std::unique_ptr<TMyShape>> leaving;
  leaving.reserve(size_t(before[size_t(n)]));
  size_t kept = 0;
  for (size_t i = 0; i < Shapes.size(); ++i) {
    if (i < size_t(n) && Going[i])
      leaving.push_back(std::move(Shapes[i]));
    else
      Shapes[kept++] = std::move(Shapes[i]);
  }
  Shapes.resize(kept);
  for (int i = 0; i < GetShapeCount(); ++i)
    if (Shapes[size_t(i)]) Shapes[size_t(i)]->ListIndex = i;
  ShapesChanged();
  leaving.clear();
}

bool TMyCAD::DeleteSelectedShapes() {
  try {
    TArrMyShape doomed = Selection;
    // A junction takes the link lines attached to it along, unless they go anyway
    // as part of a selected tree.
    auto goesAnyway = [&](TMyShape* s) {
      return std::find(doomed.begin(), doomed.end(), s) != doomed.end() ||
             std::find(Selection.begin(), Selection.end(), GetTopGroup(s)) != Selection.end();
    };
    for (TMyShape* s : Selection) {
      if (!s || s->ClassName() != "TMyLineLinkLine") continue;
      for (uint32_t index : s->LinkLines) {
        TMyShape* line = GetShapeByIndex(static_cast<int>(index));
        if (line && line->IsLinkLine() && !goesAnyway(line)) doomed.push_back(line);
      }
    }
    // All or nothing: one locked shape anywhere in what would go keeps everything.
    for (TMyShape* s : doomed) {
      std::vector<TMyShape*> tree;
      std::unordered_set<TMyShape*> seen;
      if (!s || !CollectTree(*this, s, tree, seen)) return false;
    }
    SaveUndoStep(doomed, "ACT_DELETE");
    std::vector<int32_t> numbers;
    for (TMyShape* s : doomed) numbers.push_back(s->Number);
    DeleteShapesByNumbers(numbers);
    RequestRepaint();
    return true;
  } catch (...) {
    return false;
  }
}

// ---- alignment ----

void TMyCAD::AlignSelection(TAlignKind Kind) {
  // Aligning needs something to align to: with fewer than two shapes nothing
  // moves, and a step would only clutter the history.
  if (Selection.size() < 2) return;
  const TArrMyShape shapes = Selection;
  SaveUndoStep(shapes, "ACT_CHANGE");
  const TMyRect all = GetShapesBounds(shapes);
  const long double z = FZoom;
  for (TMyShape* s : shapes) {
    const TMyRect own = GetShapesBounds(TArrMyShape{s});
    TMyPoint c;
    s->GetCentre(c);
    long double dx = 0, dy = 0;
    switch (Kind) {
      case akLeft: dx = ((long double)all.Left - own.Left) * z; break;
      case akRight: dx = ((long double)all.Right - own.Right) * z; break;
      case akTop: dy = ((long double)all.Top - own.Top) * z; break;
      case akBottom: dy = ((long double)all.Bottom - own.Bottom) * z; break;
      case akHorzCenter: dx = ((long double)all.Left + ((long double)all.Right - all.Left) / 2 - c.X) * z; break;
      case akVertCenter: dy = ((long double)all.Top + ((long double)all.Bottom - all.Top) / 2 - c.Y) * z; break;
    }
    MoveShapeTree(s, static_cast<double>(dx), static_cast<double>(dy));
  }
  // Every moved block is in place before the first line steps around blocks.
  if (const TArrMyShape blocks = TreesWithBlocks(*this, shapes); !blocks.empty()) TreesMoved(blocks);
  for (TMyShape* s : shapes) UpdateLinkLines(s);
  RequestRepaint();
}

void TMyCAD::AlignLeft() { AlignSelection(akLeft); }
void TMyCAD::AlignRight() { AlignSelection(akRight); }
void TMyCAD::AlignTop() { AlignSelection(akTop); }
void TMyCAD::AlignBottom() { AlignSelection(akBottom); }
void TMyCAD::AlignHorzCenter() { AlignSelection(akHorzCenter); }
void TMyCAD::AlignVertCenter() { AlignSelection(akVertCenter); }

// ---- z-order ----

void TMyCAD::SwapShapes(TMyShape* A, TMyShape* B) {
  if (!A || !B || A == B) return;
  const int32_t a = A->ListIndex, b = B->ListIndex;
  if (GetShapeByIndex(a) != A || GetShapeByIndex(b) != B) return;
  ShapesChanged();
  auto swapped = [a, b](int32_t v) { return v == a ? b : v == b ? a : v; };
  for (const auto& entry : Shapes) {
    TMyShape* s = entry.get();
    if (!s) continue;
    s->ParentIndex = swapped(s->ParentIndex);
    for (uint32_t& v : s->Children) v = static_cast<uint32_t>(swapped(static_cast<int32_t>(v)));
    for (uint32_t& v : s->LinkLines) v = static_cast<uint32_t>(swapped(static_cast<int32_t>(v)));
    if (s->IsLinkLine()) {
      for (bool atStart : {true, false}) {
        const int32_t end = s->LinkEndShapeIndex(atStart);
        if (end == a || end == b) s->SetLinkEndShapeIndex(atStart, swapped(end));
      }
    }
  }
  std::swap(Shapes[a], Shapes[b]);
  Shapes[a]->ListIndex = a;
  Shapes[b]->ListIndex = b;
}

bool TMyCAD::StepShape(TMyShape* Shape, bool Up) {
  TMyShape* other = Up ? NextTopLevelShape(Shape->ListIndex) : PrevTopLevelShape(Shape->ListIndex);
  if (!other) return false;
  SwapShapes(Shape, other);
  return true;
}

namespace {

// Only top-level shapes of this very list take part in the z-order.
bool InZOrder(const TMyCAD& CAD, const TMyShape* Shape) {
  return Shape && !Shape->HasParent() && CAD.GetShapeByIndex(Shape->ListIndex) == Shape;
}

}  // namespace

// Each move is recorded before it happens, so the clone keeps the position that
// undo returns the shape to; a move that changes nothing records nothing.
void TMyCAD::BringShapeToFront(TMyShape* Shape, bool RecordUndo) {
  if (!InZOrder(*this, Shape) || !NextTopLevelShape(Shape->ListIndex)) return;
  if (RecordUndo) SaveUndoStep(TArrMyShape{Shape}, "ACT_BRINGTOFRONT");
  while (StepShape(Shape, true)) {
  }
  RequestRepaint();
}

void TMyCAD::BringShapeToFrontByStep(TMyShape* Shape, bool RecordUndo) {
  if (!InZOrder(*this, Shape) || !NextTopLevelShape(Shape->ListIndex)) return;
  if (RecordUndo) SaveUndoStep(TArrMyShape{Shape}, "ACT_BRINGTOFRONTBYSTEP");
  StepShape(Shape, true);
  RequestRepaint();
}

void TMyCAD::SendShapeToBack(TMyShape* Shape, bool RecordUndo) {
  if (!InZOrder(*this, Shape) || !PrevTopLevelShape(Shape->ListIndex)) return;
  if (RecordUndo) SaveUndoStep(TArrMyShape{Shape}, "ACT_SENDTOBACK");
  while (StepShape(Shape, false)) {
  }
  RequestRepaint();
}

void TMyCAD::SendShapeToBackByStep(TMyShape* Shape, bool RecordUndo) {
  if (!InZOrder(*this, Shape) || !PrevTopLevelShape(Shape->ListIndex)) return;
  if (RecordUndo) SaveUndoStep(TArrMyShape{Shape}, "ACT_SENDTOBACKBYSTEP");
  StepShape(Shape, false);
  RequestRepaint();
}
