// The selection of the drawing control and the tests with which the mouse picks
// shapes: hit tests, the rubber-band rectangle test, which shapes may be picked at
// all, and the search for the link point under the cursor.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "control/CAD.h"
#include "control/PickIndex.h"

namespace {

// How far outside the screen box of its points a shape's own hit test can reach,
// for the classes whose hit area is known: boxes hit inside their rounded corners,
// lines within 8 pixels of a segment, Bezier curves within 10 pixels of their
// flattened path (which stays inside the hull of the control points). Arcs and
// interpolating splines bulge beyond their points, and other classes are unknown:
// they are always asked.
constexpr float kUnknownReach = -1.0f;

// What the searches need to know of a shape's class.
struct TClassTraits {
  float Reach = kUnknownReach;
  bool Junction = false;  // a junction point, preferred by a click
};

TClassTraits TraitsOfClassName(const std::string& Name) {
  static const std::pair<const char*, float> kReach[] = {
      {"TMyRectangle", 2.0f}, {"TMyEllipse", 2.0f},   {"TMyText", 2.0f},      {"TMyImage", 2.0f},
      {"TMyGroup", 2.0f},     {"TMyCombine", 2.0f},   {"TMyLinkPoint", 2.0f}, {"TMyLineLinkLine", 2.0f},
      {"TMyLine", 10.0f},     {"TMyPolyLine", 10.0f}, {"TMyFreeLine", 10.0f}, {"TMyPolygon", 10.0f},
      {"TMyRuleLine", 10.0f}, {"TMyLinkLine", 10.0f}, {"TMyPolyBezier", 12.0f}};
  TClassTraits traits;
  traits.Junction = Name == "TMyLineLinkLine";
  for (const auto& [name, reach] : kReach)
    if (Name == name) traits.Reach = reach;
  return traits;
}

// The traits by class, remembered per class so that a search over many shapes
// compares pointers rather than names.
TClassTraits TraitsOf(const TMyShape& Shape) {
  static std::vector<std::pair<const TClassInfo*, TClassTraits>> cache;
  const TClassInfo* info = &Shape.ClassInfo();
  for (const auto& [cls, traits] : cache)
    if (cls == info) return traits;
  const TClassTraits traits = TraitsOfClassName(Shape.ClassName());
  cache.emplace_back(info, traits);
  return traits;
}

// The screen box outside which the shape's own hit test certainly fails, with the
// borders included; false when the test may succeed anywhere.
bool HitBox(const TMyShape& Shape, double Zoom, TPickBox& Box) {
  const float reach = TraitsOf(Shape).Reach;
  if (reach < 0 || Shape.Points.empty() || !std::isfinite(Zoom)) return false;
  float left = Shape.Points[0].X, right = left, top = Shape.Points[0].Y, bottom = top;
  for (const TMyPoint& q : Shape.Points) {
    // A point that is not finite (damaged data) leaves no box to judge by.
    if (!std::isfinite(q.X) || !std::isfinite(q.Y)) return false;
    left = std::min(left, q.X);
    right = std::max(right, q.X);
    top = std::min(top, q.Y);
    bottom = std::max(bottom, q.Y);
  }
  Box = TPickBox{left * Zoom - reach, top * Zoom - reach, right * Zoom + reach, bottom * Zoom + reach};
  return true;
}

// False only when P certainly lies outside what the shape's own hit test can hit;
// this spares the costly region and path tests for the shapes far from P.
bool MayHit(const TMyShape& Shape, TPoint P, double Zoom) {
  TPickBox box;
  if (!HitBox(Shape, Zoom, box)) return true;
  const double x = P.X, y = P.Y;
  return x >= box.Left && x <= box.Right && y >= box.Top && y <= box.Bottom;
}

bool Contains(const TArrMyShape& List, const TMyShape* Shape) {
  return std::find(List.begin(), List.end(), Shape) != List.end();
}

}  // namespace

// ---- the selection ----

void TMyCAD::SelectShape(TMyShape* Shape) {
  if (!Shape) return;
  TMyShape* top = GetTopGroup(Shape);
  if (!Contains(Selection, top)) Selection.push_back(top);
}

void TMyCAD::SelectShapes(const TArrMyShape& AShapes) {
  std::unordered_set<const TMyShape*> selected(Selection.begin(), Selection.end());
  for (TMyShape* s : AShapes) {
    if (!s) continue;
    TMyShape* top = GetTopGroup(s);
    if (selected.insert(top).second) Selection.push_back(top);
  }
}

void TMyCAD::DeselectShape(TMyShape* Shape) {
  auto it = std::find(Selection.begin(), Selection.end(), Shape);
  if (!Shape || it == Selection.end()) return;
  if (ActiveShape == Shape) ActiveShape = nullptr;
  // A member picked on its own shows its handles only while its group is selected.
  if (SelectedChild && (SelectedChild == Shape || GetTopGroup(SelectedChild) == Shape)) SelectedChild = nullptr;
  Selection.erase(it);
}

void TMyCAD::ClearSelection() {
  // What deselecting each shape does, in one pass: taking them off the front one
  // by one would move all the others each time.
  for (const TMyShape* s : Selection)
    if (s && s == ActiveShape) ActiveShape = nullptr;
  Selection.clear();
  SelectedChild = nullptr;
}

void TMyCAD::DeselectAll() {
  ClearSelection();
  RequestRepaint();
}

bool TMyCAD::SelectShapeByNumber(int Number, bool ClearFirst) {
  TMyShape* shape = GetShapeByNumber(Number);
  if (!shape) return false;
  if (ClearFirst) ClearSelection();
  SelectShape(shape);
  // The shape itself is reported, not the group that the selection holds.
  if (OnShapeSelected && !FDestroying) OnShapeSelected(Selection.front(), shape);
  RequestRepaint();
  return true;
}

TMyShape* TMyCAD::GetSelectedShape() const { return Selection.size() == 1 ? Selection.front() : nullptr; }

int TMyCAD::IndexOfSelected(const TMyShape* Shape) const {
  for (int i = static_cast<int>(Selection.size()) - 1; i >= 0; --i)
    if (Selection[i] == Shape) return i;
  return -1;
}

// ---- hit tests ----

bool TMyCAD::HitTest(TCanvas& Canvas, TMyShape* Shape, TPoint P) {
  if (!Shape || !Shape->Visible()) return false;
  if (MayHit(*Shape, P, FZoom) && Shape->PointInShape(Canvas, P)) return true;
  // A group is hit on its members too (one level), whether they show or not.
  for (uint32_t index : Shape->Children) {
    TMyShape* member = GetShapeByIndex(static_cast<int>(index));
    if (!member || member == Shape) continue;
    if (MayHit(*member, P, FZoom) && member->PointInShape(Canvas, P)) return true;
  }
  return false;
}

bool TMyCAD::ShapeInRect(TPoint A, TPoint B, TMyShape* Shape) const {
  TMyShape* top = GetTopGroup(Shape);
  if (!top) return false;
  TMyPoint lt, rb;
  top->GetLeftTop(lt);
  top->GetRightBottom(rb);
  const double z = FZoom;
  const double left = lt.X * z, topY = lt.Y * z, right = rb.X * z, bottom = rb.Y * z;
  return std::min(A.X, B.X) <= left && std::min(A.Y, B.Y) <= topY && std::max(A.X, B.X) >= right &&
         std::max(A.Y, B.Y) >= bottom;
}

bool TMyCAD::IsShapePickable(const TMyShape* Shape) const {
  if (!Shape || !Shape->Visible() || Shape->HasParent()) return false;
  if (!IsLayerVisible(Shape->LayerId)) return false;
  return FOperateAllLayer || Shape->LayerId == CurrentLayerId;
}

TKeptBox TMyCAD::PickBoxOf(const TMyShape& s) const {
  // What HitTest can hit of a shape lies within its own box and those of its direct
  // members; a shape with any part that may be hit anywhere is asked at every point.
  TPickBox box;
  bool bounded = HitBox(s, FZoom, box);
  for (uint32_t index : s.Children) {
    if (!bounded) break;
    const TMyShape* member = GetShapeByIndex(static_cast<int>(index));
    TPickBox more;
    if (!member || member == &s) continue;
    if (!HitBox(*member, FZoom, more)) {
      bounded = false;
      break;
    }
    box = TPickBox{std::min(box.Left, more.Left), std::min(box.Top, more.Top), std::max(box.Right, more.Right),
                   std::max(box.Bottom, more.Bottom)};
  }
  // Boxes beyond the range of doubles would upset the tree's arithmetic.
  bounded = bounded && std::isfinite(box.Left) && std::isfinite(box.Top) && std::isfinite(box.Right) &&
            std::isfinite(box.Bottom);
  TKeptBox e;
  e.Shape = &s;
  e.Kind = bounded ? TKeptBox::kBox : TKeptBox::kEverywhere;
  if (bounded) e.Box = box;
  return e;
}

// What a pick box reads of a shape: its class's traits through the object's first
// line, the points and the members.
static void AskForPickBoxObject(const TMyShape& s) {
  __builtin_prefetch(&s);
  __builtin_prefetch(&s.Points);
  __builtin_prefetch(&s.Children);
}

static void AskForPickBoxParts(const TMyShape& s) { __builtin_prefetch(s.Points.data()); }

const TMyCAD::TBoxReads TMyCAD::PickBoxReads{&TMyCAD::PickBoxOf, AskForPickBoxObject, AskForPickBoxParts};

std::vector<TKeptBox> TMyCAD::PickBoxes() const { return BoxesOf(PickBoxReads); }

const TPickIndex* TMyCAD::CurrentPickIndex() {
  // Without a finite zoom every shape may be hit anywhere: the scan is as good.
  if (!std::isfinite(FZoom)) return nullptr;
  if (FPickIndex && FPickKey.Zoom == FZoom) {
    // After an edit only the shapes whose box changed move in the index.
    if (FPickKey.Generation != FShapeGeneration) {
      UpdateIndex(*FPickIndex, FPickKey.Generation, PickBoxReads, nullptr);
      FPickKey.Generation = FShapeGeneration;
    }
    return FPickIndex.get();
  }
  const TPickKey key{FShapeGeneration, Shapes.data(), Shapes.size(), FZoom};
  // Picks that come back to the list and zoom of the latest scan after an edit (a drag
  // step's press after the previous release) recur there: the index is built and then
  // follows the edits, rather than a scan at every press.
  if (FPickAskedKey.List == key.List && FPickAskedKey.Count == key.Count && FPickAskedKey.Zoom == key.Zoom)
    FPickAskedKey.Generation = key.Generation;
  const TIndexUse use = IndexUse(FPickIndex != nullptr, key, FPickKey, FPickAskedKey);
  if (use != TIndexUse::Build) return use == TIndexUse::Use ? FPickIndex.get() : nullptr;
  if (!FPickIndex) FPickIndex = std::make_unique<TPickIndex>();
  FPickIndex->Assign(PickBoxes());
  FPickKey = key;
  return FPickIndex.get();
}

TMyShape* TMyCAD::FindShapeToPick(TCanvas& Canvas, TPoint P) {
  // A large selection (after a rubber band) is looked up through a set.
  std::unordered_set<const TMyShape*> selectedSet;
  const bool bigSelection = Selection.size() > 16;
  if (bigSelection) selectedSet.insert(Selection.begin(), Selection.end());
  const auto isSelected = [&](const TMyShape* s) {
    return bigSelection ? selectedSet.count(s) != 0 : Contains(Selection, s);
  };
  // Only the shapes whose hit box holds P can be hit; the index lists them from the
  // top of the z-order down, as the scan of the whole list would meet them.
  std::vector<int> candidates;
  if (const TPickIndex* index = CurrentPickIndex()) {
    index->Candidates(P.X, P.Y, candidates);
  } else {
    candidates.resize(Shapes.size());
    for (size_t i = 0; i < candidates.size(); ++i) candidates[i] = static_cast<int>(candidates.size() - 1 - i);
  }
  // A junction anywhere under P wins over the other shapes, since it sits on link
  // lines that would otherwise catch the click.
  TMyShape* found = nullptr;
  for (int i : candidates) {
    TMyShape* s = Shapes[i].get();
    if (!s || !s->Visible() || s->HasParent()) continue;
    const bool junction = TraitsOf(*s).Junction;
    if (found && !junction) continue;
    if (!IsShapePickable(s) || isSelected(s) || !HitTest(Canvas, s, P)) continue;
    if (junction) return s;
    found = s;
  }
  return found;
}

void TMyCAD::SelectShapesInRect(TPoint A, TPoint B) {
  // A band may take in most of a large drawing: what is selected is looked up in a set.
  std::unordered_set<const TMyShape*> selected(Selection.begin(), Selection.end());
  auto consider = [&](TMyShape* s) {
    if (!IsShapePickable(s) || !ShapeInRect(A, B, s)) return;
    TMyShape* top = GetTopGroup(s);
    if (top && selected.insert(top).second) Selection.push_back(top);
  };
  // A shape inside the band has its box, and so its hit box, meeting the band: the
  // index lists those shapes in list order, as the scan would meet them.
  if (const TPickIndex* index = CurrentPickIndex()) {
    std::vector<int> candidates;
    index->CandidatesIn(TPickBox{double(std::min(A.X, B.X)), double(std::min(A.Y, B.Y)), double(std::max(A.X, B.X)),
                                 double(std::max(A.Y, B.Y))},
                        candidates);
    for (int i : candidates) consider(Shapes[static_cast<size_t>(i)].get());
    return;
  }
  for (const auto& s : Shapes) consider(s.get());
}

bool TMyCAD::FindLinkPointAt(int& ShapeIndex, int& PointIndex, TMyPoint P, bool Mark) {
  ShapeIndex = -1;
  PointIndex = -1;
  // With several shapes selected and being dragged together, their own link
  // points are no targets; a single selected shape may still be linked to.
  const bool skipSelected = Selection.size() >= 2;
  for (int i = 0; i < GetShapeCount(); ++i) {
    TMyShape* s = Shapes[i].get();
    if (!s || s->GetLinkPointCount() == 0) continue;
    // What cannot be seen cannot be linked to.
    if (!s->Visible() || !IsLayerVisible(s->LayerId)) continue;
    if (skipSelected && Contains(Selection, s)) continue;
    const int index = Mark ? s->HighlightLinkPointAt(P) : s->LinkPointAt(P);
    if (index >= 0) {
      ShapeIndex = i;
      PointIndex = index;
      return true;
    }
  }
  return false;
}
