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

namespace {

// Nested groups never reach this depth; it only stops a damaged tree that loops.
constexpr int kMaxTreeDepth = 1024;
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
  // Each shape once, even when a damaged tree names it twice.
  std::unordered_set<const TMyShape*> cloned;
  auto cloneTree = [&](auto& self, TMyShape* s, int depth) -> void {
    if (!s || depth > kMaxTreeDepth || !cloned.insert(s).second) return;
    ClipboardShapes.push_back(CopyShapeFor(*this, *s));
    for (uint32_t index : s->Children) self(self, GetShapeByIndex(static_cast<int>(index)), depth + 1);
  };
  std::unordered_set<const TMyShape*> drawn;
  auto drawTree = [&](auto& self, TMyShape* s, int depth) -> void {
    if (!s || depth > kMaxTreeDepth || !drawn.insert(s).second) return;
    {
      TShiftedGeometry shifted(*s, dx, dy);
      s->Draw(picture.Canvas());
    }
    for (uint32_t index : s->Children) self(self, GetShapeByIndex(static_cast<int>(index)), depth + 1);
  };
  for (TMyShape* s : Selection) {
    cloneTree(cloneTree, s, 0);
    drawTree(drawTree, s, 0);
  }
  SetClipboardImage(picture.ToImage());
}

bool TMyCAD::CutToClipboard() {
  CopyToClipboard();
  return DeleteSelectedShapes();
}

void TMyCAD::PasteFromClipboard() {
  ClearSelection();
  DropOutsideReferences(ClipboardShapes);
  const int n = GetClipboardCount();
  const int c = GetShapeCount();
  // The clipboard's last clone lands first, on top of the drawing.
  std::vector<int32_t> landing(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) landing[k] = c + (n - 1 - k);
  const TPositionMap map(OldPositions(ClipboardShapes), std::move(landing));

  TArrMyShape collected;
  for (int k = n - 1; k >= 0; --k) {
    const TMyShape* clone = ClipboardShapes[k].get();
    if (!clone) continue;
    std::unique_ptr<TMyShape> shape = CopyShapeFor(*this, *clone);
    shape->ShiftPoints(4, 4);
    shape->Number = NextShapeNumber;
    shape->SetName("Shape" + std::to_string(shape->Number));
    shape->GetBoundsPoint(4, shape->Centre);
    TranslateReferences(*shape, map);
    shape->ListIndex = GetShapeCount();
    TMyShape* raw = shape.get();
    // Refused only without a layer, and then for every clone alike.
    if (!AddShape(shape, false, false)) break;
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
  if (!OnShapeAdded) SelectShapes(collected);
  if (!collected.empty()) SaveUndoStep(collected, "ACT_ADD");
  RequestRepaint();
}

bool TMyCAD::PasteBlock() {
  ClearSelection();
  const int n = GetClipboardCount();
  const int c = GetShapeCount();
  std::vector<int32_t> landing(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) landing[k] = c + k;
  const TPositionMap map(OldPositions(ClipboardShapes), std::move(landing));

  bool pasted = true;
  TArrMyShape collected;
  for (int k = 0; k < n; ++k) {
    const TMyShape* clone = ClipboardShapes[k].get();
    if (!clone) continue;
    std::unique_ptr<TMyShape> shape = CopyShapeFor(*this, *clone);
    shape->Number = NextShapeNumber;
    shape->SetName("Shape" + std::to_string(shape->Number));
    TranslateReferences(*shape, map);
    shape->ListIndex = GetShapeCount();
    TMyShape* raw = shape.get();
    if (!AddShape(shape, true, false)) {
      pasted = false;
      break;
    }
    if (!raw->HasParent()) collected.push_back(raw);
  }
  if (!collected.empty()) SaveUndoStep(collected, "ACT_ADD");
  SelectShapes(collected);
  RequestRepaint();
  return pasted;
}
