// The internal clipboard: copies of the selected shapes kept by the control, a
// picture of them on the system clipboard for other programs, and the pastes that
// make new shapes from the copies (also the in-place paste of the block import).
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "graphics/Bitmap.h"
#include "control/CAD.h"
#include "components/Services.h"
#include "control/Undo.h"
#include "document/ShapeCopy.h"
#include "document/StreamHelpers.h"

namespace {

// The clipboard picture is a courtesy to other programs; a selection spread over
// a huge area is pictured up to this size instead of asking for gigabytes, within
// the one bound of every picture this program loads, so it could be read back.
constexpr int kMaxPictureSide = 16384;
constexpr int64_t kMaxPicturePixels = kMaxLoadedPixels;


// Draws a shape somewhere else for a moment and puts its geometry back exactly:
// shifting there and back again in single precision could move it a little.
class TShiftedGeometry {
 public:
  TShiftedGeometry(TMyShape& Shape, float DX, float DY)
      : FShape(Shape), FPoints(Shape.Points), FLinkPoints(Shape.LinkPoints), FInfoPos(Shape.InfoPos) {
    FShape.ShiftPoints(DX, DY);
  }
  ~TShiftedGeometry() {
    FShape.Points = std::move(FPoints);
    FShape.LinkPoints = std::move(FLinkPoints);
    FShape.InfoPos = FInfoPos;
  }
  TShiftedGeometry(const TShiftedGeometry&) = delete;
  TShiftedGeometry& operator=(const TShiftedGeometry&) = delete;

 private:
  TMyShape& FShape;
  TArrMyPoint FPoints;
  TArrMyPoint FLinkPoints;
  TMyPoint FInfoPos;
};

// The old list positions of the clones, in clipboard order.
std::vector<int32_t> OldPositions(const std::vector<std::unique_ptr<TMyShape>>& Clones) {
  std::vector<int32_t> positions;
  positions.reserve(Clones.size());
  for (const auto& c : Clones) positions.push_back(c ? c->ListIndex : -1);
  return positions;
}

// References to shapes that were not copied go, in the clones themselves, so a
// paste never attaches anything to shapes of the drawing that merely share a
// position with the copied ones.
void DropOutsideReferences(std::vector<std::unique_ptr<TMyShape>>& Clones) {
  const std::vector<int32_t> old = OldPositions(Clones);
  const std::unordered_set<int32_t> kept(old.begin(), old.end());
  auto copied = [&](int32_t position) { return kept.count(position) > 0; };
  for (const auto& c : Clones) {
    if (!c) continue;
    TMyShapeNo lines = c->LinkLines;
    for (uint32_t index : lines)
      if (!copied(static_cast<int32_t>(index))) c->RemoveLinkLine(index);
    if (c->IsLinkLine()) {
      if (!copied(c->LinkEndShapeIndex(true))) c->FreeLinkEnd(true);
      if (!copied(c->LinkEndShapeIndex(false))) c->FreeLinkEnd(false);
    }
  }
}

// Maps the clones' old positions to where the pasted shapes land. An old position
// no clone has is -1 (the reference is dropped): mapping it onto position 0 would
// tie the pasted shape to whatever shape happens to lie there.
class TPositionMap {
 public:
  TPositionMap(const std::vector<int32_t>& Old, const std::vector<int32_t>& New) {
    FMap.reserve(Old.size());
    for (size_t k = 0; k < Old.size() && k < New.size(); ++k) FMap[Old[k]] = New[k];  // the last match wins
  }
  int32_t operator()(int32_t Old) const {
    const auto at = FMap.find(Old);
    return at == FMap.end() ? -1 : at->second;
  }

 private:
  std::unordered_map<int32_t, int32_t> FMap;
};

// Rewrites every stored list position of a pasted shape through the map.
void TranslateReferences(TMyShape& Shape, const TPositionMap& Map) {
  if (Shape.ParentIndex >= 0) Shape.ParentIndex = Map(Shape.ParentIndex);
  auto translateList = [&](TMyShapeNo& List) {
    TMyShapeNo kept;
    for (uint32_t index : List) {
      const int32_t now = Map(static_cast<int32_t>(index));
      if (now >= 0) kept.push_back(static_cast<uint32_t>(now));
    }
    List = std::move(kept);
  };
  translateList(Shape.Children);
  translateList(Shape.LinkLines);
  if (Shape.IsLinkLine()) {
    for (bool atStart : {true, false}) {
      const int32_t end = Shape.LinkEndShapeIndex(atStart);
      if (end < 0) continue;
      const int32_t now = Map(end);
      if (now >= 0)
        Shape.SetLinkEndShapeIndex(atStart, now);
      else
        Shape.FreeLinkEnd(atStart);
    }
  }
}

// Whether the trees the clones make among themselves (members by their old list
// positions) nest no deeper than drawing files keep, without loops: what a paste
// adds must save and load again.
bool ClonesNestWithinBound(const std::vector<std::unique_ptr<TMyShape>>& Clones) {
  const size_t n = Clones.size();
  std::unordered_map<int32_t, size_t> at;
  at.reserve(n);
  for (size_t k = 0; k < n; ++k)
    if (Clones[k]) at[Clones[k]->ListIndex] = k;  // the last match wins, as the paste's map does
  // The group of each clone: the first clone that lists it.
  std::vector<size_t> group(n, n);
  for (size_t k = 0; k < n; ++k) {
    if (!Clones[k]) continue;
    for (uint32_t index : Clones[k]->Children) {
      const auto member = at.find(static_cast<int32_t>(index));
      if (member != at.end() && member->second != k && group[member->second] == n) group[member->second] = k;
    }
  }
  // Depths from the top down, each clone once; -2 marks a clone on the walk.
  std::vector<int> depth(n, -1);
  std::vector<size_t> path;
  for (size_t k = 0; k < n; ++k) {
    path.clear();
    size_t x = k;
    while (x != n && depth[x] == -1) {
      depth[x] = -2;
      path.push_back(x);
      x = group[x];
    }
    if (x != n && depth[x] == -2) return false;  // a loop
    int d = x == n ? -1 : depth[x];
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      depth[*it] = ++d;
      if (d > kMaxGroupDepth) return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<TMyShape> CopyShapeFor(TMyCAD& Host, const TMyShape& Source) {
  // A copy of a group names live shapes as its members; while it takes its pen,
  // brush and font, Loading keeps it from handing them down to those shapes.
  const bool wasLoading = Host.Loading;
  Host.Loading = true;
  std::unique_ptr<TMyShape> copy = Host.CreateShapeByClassName(Source.ClassName(), &Host);
  if (!copy) copy = std::make_unique<TMyShape>(&Host);
  try {
    copy->CopyFrom(Source);
  } catch (...) {
    Host.Loading = wasLoading;
    throw;
  }
  Host.Loading = wasLoading;
  return copy;
}

void TMyCAD::CopyToClipboard() {
  if (Selection.empty()) return;
  const TRect box = InflateRectSafe(MyRectToRect(GetShapesScreenBounds(Selection)), 2);
  int width = std::clamp(box.Right - box.Left, 0, kMaxPictureSide);
  int height = std::clamp(box.Bottom - box.Top, 0, kMaxPictureSide);
  if (int64_t(width) * height > kMaxPicturePixels) height = static_cast<int>(kMaxPicturePixels / std::max(width, 1));
  TBitmap picture(width, height);

  ClipboardShapes.clear();
  const long double zoom = (FZoom > 0) ? FZoom : 1.0L;
  const float dx = static_cast<float>(-box.Left / zoom);
  const float dy = static_cast<float>(-box.Top / zoom);
  // Each tree whole, members after their group, each shape once even when a
  // damaged tree names it twice; a tree nested too deeply is refused by the paste.
  std::unordered_set<const TMyShape*> visited;
  std::vector<TMyShape*> order;
  std::vector<TMyShape*> stack;
  for (TMyShape* root : Selection) {
    stack.push_back(root);
    while (!stack.empty()) {
      TMyShape* s = stack.back();
      stack.pop_back();
      if (!s || !visited.insert(s).second) continue;
      order.push_back(s);
      for (auto it = s->Children.rbegin(); it != s->Children.rend(); ++it)
        stack.push_back(GetShapeByIndex(static_cast<int>(*it)));
    }
  }
  for (TMyShape* s : order) ClipboardShapes.push_back(CopyShapeFor(*this, *s));
  for (TMyShape* s : order) {
    TShiftedGeometry shifted(*s, dx, dy);
    s->Draw(picture.Canvas());
  }
  SetClipboardImage(picture.ToImage());
}

bool TMyCAD::CutToClipboard() {
  CopyToClipboard();
  return DeleteSelectedShapes();
}

void TMyCAD::PasteFromClipboard() {
  DropOutsideReferences(ClipboardShapes);
  const int n = GetClipboardCount();
  // Refusals come before anything changes: a paste adds all of its shapes or none.
  if (n > 0 && !ClonesNestWithinBound(ClipboardShapes)) {
    RefuseDeepGroups();
    return;
  }
  if (n > 0 && Layers.empty()) {
    MessageBox("Error!There is no Layer!", "", MB_OK | MB_ICONERROR);
    return;
  }
  const int c = GetShapeCount();
  // The clipboard's last clone lands first, on top of the drawing.
  std::vector<int32_t> landing(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) landing[k] = c + (n - 1 - k);
  const TPositionMap map(OldPositions(ClipboardShapes), std::move(landing));

  // Every new shape is made before the first joins the drawing, so that a copy
  // that fails leaves the drawing as it was.
  std::vector<std::unique_ptr<TMyShape>> made;
  made.reserve(static_cast<size_t>(n));
  for (int k = n - 1; k >= 0; --k) {
    const TMyShape* clone = ClipboardShapes[k].get();
    if (!clone) continue;
    std::unique_ptr<TMyShape> shape = CopyShapeFor(*this, *clone);
    shape->ShiftPoints(4, 4);
    shape->GetBoundsPoint(4, shape->Centre);
    TranslateReferences(*shape, map);
    made.push_back(std::move(shape));
  }
  Shapes.reserve(Shapes.size() + made.size());

  const TArrMyShape selectedBefore = Selection;
  TMyShape* const activeBefore = ActiveShape;
  const int32_t numberBefore = NextShapeNumber;
  std::vector<int32_t> pasted;
  // A paste that cannot be finished is taken back whole.
  const auto takeBack = [&] {
    const std::unordered_set<int32_t> going(pasted.begin(), pasted.end());
    std::vector<char> marked(Shapes.size(), 0);
    bool any = false;
    for (size_t i = static_cast<size_t>(std::min(c, GetShapeCount())); i < Shapes.size(); ++i)
      if (Shapes[i] && going.count(Shapes[i]->Number)) marked[i] = any = true;
    ClearSelection();
    if (any) RemoveShapesAt(marked);
    int32_t next = numberBefore;
    std::unordered_set<const TMyShape*> listed;
    for (const auto& s : Shapes) {
      listed.insert(s.get());
      if (s && s->Number >= numberBefore) next = std::max(next, s->Number + 1);
    }
    NextShapeNumber = next;
    for (TMyShape* s : selectedBefore)
      if (listed.count(s)) Selection.push_back(s);
    ActiveShape = listed.count(activeBefore) ? activeBefore : nullptr;
    RequestRepaint();
  };
  ClearSelection();
  TArrMyShape collected;
  bool refused = false;
  try {
    TAddBatch batch(*this);
    for (std::unique_ptr<TMyShape>& shape : made) {
      shape->Number = NextShapeNumber;
      shape->SetName("Shape" + std::to_string(shape->Number));
      shape->ListIndex = GetShapeCount();
      TMyShape* raw = shape.get();
      // Refused only without a layer, which a handler may have deleted meanwhile.
      if (!AddShape(shape, false, false)) {
        refused = true;
        break;
      }
      pasted.push_back(raw->Number);
      if (OnShapeAdded) {
        TMyShape* handed = raw;
        OnShapeAdded(handed, GetShapeCount());
      }
      if (!raw->HasParent()) {
        // A handler may select shapes too, and sees each pasted shape selected as it
        // lands; without one, they are selected together below.
        if (OnShapeAdded) SelectShape(raw);
        collected.push_back(raw);
      }
    }
  } catch (...) {
    takeBack();
    throw;
  }
  if (refused) {
    takeBack();
    return;
  }
  if (!OnShapeAdded) SelectShapes(collected);
  if (!collected.empty()) SaveUndoStep(collected, "ACT_ADD");
  RequestRepaint();
}

bool TMyCAD::PasteBlock() {
  const int n = GetClipboardCount();
  if (n > 0 && !ClonesNestWithinBound(ClipboardShapes)) {
    RefuseDeepGroups();
    return false;
  }
  if (n > 0 && Layers.empty()) {
    MessageBox("Error!There is no Layer!", "", MB_OK | MB_ICONERROR);
    return false;
  }
  const int c = GetShapeCount();
  std::vector<int32_t> landing(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) landing[k] = c + k;
  const TPositionMap map(OldPositions(ClipboardShapes), std::move(landing));

  // Made first, then added without anything left that could fail half-way.
  std::vector<std::unique_ptr<TMyShape>> made;
  made.reserve(static_cast<size_t>(n));
  int32_t number = NextShapeNumber;
  for (int k = 0; k < n; ++k) {
    const TMyShape* clone = ClipboardShapes[k].get();
    if (!clone) continue;
    std::unique_ptr<TMyShape> shape = CopyShapeFor(*this, *clone);
    shape->Number = number++;
    shape->SetName("Shape" + std::to_string(shape->Number));
    TranslateReferences(*shape, map);
    made.push_back(std::move(shape));
  }
  Shapes.reserve(Shapes.size() + made.size());

  ClearSelection();
  TArrMyShape collected;
  collected.reserve(made.size());
  {
    TAddBatch batch(*this);
    for (std::unique_ptr<TMyShape>& shape : made) {
      shape->ListIndex = GetShapeCount();
      TMyShape* raw = shape.get();
      AddShape(shape, true, false);
      if (!raw->HasParent()) collected.push_back(raw);
    }
  }
  if (!collected.empty()) SaveUndoStep(collected, "ACT_ADD");
  SelectShapes(collected);
  RequestRepaint();
  return true;
}
