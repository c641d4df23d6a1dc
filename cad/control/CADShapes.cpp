// The control's shape list: appending, lookups by position, number and name, the
// group tree, bounds, and the moves, rotations, flips and locks made by code.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "control/CAD.h"
#include "control/PickIndex.h"
#include "control/ShapeTree.h"
#include "document/StreamHelpers.h"
#include "components/Services.h"

namespace {

// The first entry of a change log (in generation order) made after generation Since.
template <class TLog>
auto LoggedAfter(TLog& Log, uint64_t Since) {
  return std::partition_point(Log.begin(), Log.end(), [Since](const auto& c) { return c.Generation <= Since; });
}

}  // namespace

bool TMyCAD::AddShape(std::unique_ptr<TMyShape>& Shape, bool KeepLayer, bool KeepCounter) {
  if (!Shape) return false;
  if (Layers.empty()) {
    // Refused, not fatal: the caller keeps the shape and the user keeps the drawing.
    MessageBox("Error!There is no Layer!", "", MB_OK | MB_ICONERROR);
    return false;
  }
  if (!KeepLayer) Shape->LayerId = CurrentLayerId;
  // A pending shape handed over through another pointer must not stay owned twice.
  if (&Shape != &PendingShape && PendingShape.get() == Shape.get()) (void)PendingShape.release();
  TMyShape* added = Shape.get();
  Shapes.push_back(std::move(Shape));
  // Only the new position changed, with the groups above it that are listed already
  // (its members keep their boxes): the indexes take in just these, so that a
  // drawing built shape by shape never has every box compared again per shape.
  if (FAddBatch)
    FAddBatch->push_back(added);
  else
    NoteTreesChanged(TArrMyShape{added}, false);
  if (!KeepCounter) ++NextShapeNumber;
  return true;
}

bool TMyCAD::AddShapeAt(int Index, std::unique_ptr<TMyShape>& Shape, bool KeepCounter) {
  if (!Shape) return false;
  if (Layers.empty()) {
    MessageBox("Error!There is no Layer!", "", MB_OK | MB_ICONERROR);
    return false;
  }
  if (Index < 0 || Index >= GetShapeCount()) return false;
  // A pending shape handed over through another pointer must not stay owned twice.
  if (&Shape != &PendingShape && PendingShape.get() == Shape.get()) (void)PendingShape.release();
  Shapes[Index] = std::move(Shape);
  ShapesChanged();
  if (!KeepCounter) ++NextShapeNumber;
  return true;
}

std::unique_ptr<TMyShape> TMyCAD::CreateShapeByTool(TDrawTool Tool) {
  static const struct {
    TDrawTool Tool;
    const char* ClassName;
  } kTools[] = {{SpLinkLine, "TMyLinkLine"},   {SpLine, "TMyLine"},
                {SpRuleLine, "TMyRuleLine"},   {SpPolyLine, "TMyPolyLine"},
                {SpRectangle, "TMyRectangle"}, {SpLinkPoint, "TMyLinkPoint"},
                {SpLineLinkLine, "TMyLineLinkLine"}, {SpEllipse, "TMyEllipse"},
                {SpText, "TMyText"},           {SpImage, "TMyImage"},
                {SpPolygon, "TMyPolygon"},     {SpPolyBezier, "TMyPolyBezier"},
                {SpElliArc, "TMyElliArc"},     {SpFreeLine, "TMyFreeLine"},
                {SpBLine, "TMyBLine"}};
  for (const auto& t : kTools) {
    if (t.Tool != Tool) continue;
    std::unique_ptr<TMyShape> shape = CreateShapeByClassName(t.ClassName, this);
    // A new link line takes the control's draw style; the class publishes it.
    if (shape && Tool == SpLinkLine) {
      if (const TPropInfo* prop = ::GetPropInfo(shape.get(), "LinkLineDrawStyle"))
        SetOrdProp(shape.get(), prop, FLinkLineDrawStyle);
    }
    return shape;
  }
  return nullptr;
}

TMyShape* TMyCAD::GetShapeByIndex(int Index) const {
  ++FPositionLookups;
  if (Index < 0 || Index >= GetShapeCount()) return nullptr;
  return Shapes[Index].get();
}

// Lookups by number and name ask these tables once the drawing has stayed unchanged
// for a few lookups in a row; before that the list is scanned, as building the
// tables costs several scans.
const TMyCAD::TLookupTables* TMyCAD::CurrentLookups() const {
  if (!FLookups) FLookups = std::make_unique<TLookupTables>();
  TLookupTables& t = *FLookups;
  // Moves (logged changes) leave numbers, names and positions as they are.
  const TLookupTables::TKey key{FChangeLogStart, Shapes.data(), Shapes.size()};
  if (key == t.Built) return &t;
  if (key != t.Asked) {
    t.Asked = key;
    t.Asks = 0;
  }
  if (++t.Asks < TLookupTables::kAsksBeforeBuilding) return nullptr;
  t.ByNumber.clear();
  t.ByName.clear();
  for (int i = 0; i < GetShapeCount(); ++i) {
    const TMyShape* s = Shapes[i].get();
    if (!s) continue;
    auto [at, added] = t.ByNumber.try_emplace(s->Number, i, i);
    if (!added) at->second.second = i;
    t.ByName.try_emplace(s->Name(), i);
  }
  t.Built = key;
  return &t;
}

TMyShape* TMyCAD::GetShapeByNumber(int Number) const {
  if (Number < 0 || Number >= NextShapeNumber) return nullptr;
  if (const TLookupTables* t = CurrentLookups()) {
    const auto at = t->ByNumber.find(Number);
    return at == t->ByNumber.end() ? nullptr : Shapes[at->second.first].get();
  }
  for (const auto& s : Shapes)
    if (s && s->Number == Number) return s.get();
  return nullptr;
}

int TMyCAD::IndexOfShapeNumber(int Number) const {
  if (const TLookupTables* t = CurrentLookups()) {
    const auto at = t->ByNumber.find(Number);
    return at == t->ByNumber.end() ? -1 : Shapes[at->second.second]->ListIndex;
  }
  for (int i = GetShapeCount() - 1; i >= 0; --i)
    if (Shapes[i] && Shapes[i]->Number == Number) return Shapes[i]->ListIndex;
  return -1;
}

TMyShape* TMyCAD::GetShapeByName(const std::string& Name) const {
  if (const TLookupTables* t = CurrentLookups()) {
    const auto at = t->ByName.find(Name);
    return at == t->ByName.end() ? nullptr : Shapes[at->second].get();
  }
  for (const auto& s : Shapes)
    if (s && s->Name() == Name) return s.get();
  return nullptr;
}

TMyShape* TMyCAD::GetTopGroup(TMyShape* Shape) const {
  TMyShape* top = Shape;
  // Up to the top however deep the tree; a chain of parents that loops stops after
  // as many steps as there are shapes.
  for (int steps = 0; top && top->ParentIndex >= 0 && steps < GetShapeCount(); ++steps) {
    TMyShape* parent = GetShapeByIndex(top->ParentIndex);
    if (!parent || parent == top) break;
    top = parent;
  }
  return top;
}

int TMyCAD::TreeHeight(const TMyShape* Root) const {
  // Each shape once, and no further down than just past the bound: beyond it the
  // exact figure no longer matters.
  int height = 0;
  std::unordered_set<const TMyShape*> seen;
  std::vector<std::pair<const TMyShape*, int>> stack{{Root, 0}};
  while (!stack.empty()) {
    const auto [s, depth] = stack.back();
    stack.pop_back();
    if (!s) continue;
    height = std::max(height, depth);
    if (depth > kMaxGroupDepth || s->Children.empty() || !seen.insert(s).second) continue;
    for (uint32_t index : s->Children) {
      const TMyShape* member = GetShapeByIndex(static_cast<int>(index));
      if (member && member != s) stack.emplace_back(member, depth + 1);
    }
  }
  return height;
}

TMyShape* TMyCAD::NextTopLevelShape(int Index) const {
  for (int i = std::max(Index + 1, 0); i < GetShapeCount(); ++i)
    if (Shapes[i] && !Shapes[i]->HasParent()) return Shapes[i].get();
  return nullptr;
}

TMyShape* TMyCAD::PrevTopLevelShape(int Index) const {
  for (int i = std::min(Index - 1, GetShapeCount() - 1); i >= 0; --i)
    if (Shapes[i] && !Shapes[i]->HasParent()) return Shapes[i].get();
  return nullptr;
}

namespace {

// Widens R to hold the points; Any tells whether R holds a point yet, so that shapes
// without points neither contribute nor pull the box to the origin.
void AddPointsToBounds(const TArrMyPoint& Points, TMyRect& R, bool& Any) {
  for (const TMyPoint& p : Points) {
    if (!Any) {
      R = TMyRect{p.X, p.Y, p.X, p.Y};
      Any = true;
      continue;
    }
    R.Left = std::min(R.Left, p.X);
    R.Top = std::min(R.Top, p.Y);
    R.Right = std::max(R.Right, p.X);
    R.Bottom = std::max(R.Bottom, p.Y);
  }
}

TMyRect ScaledBounds(const TMyRect& R, long double Zoom) {
  return TMyRect{static_cast<float>(R.Left * Zoom), static_cast<float>(R.Top * Zoom),
                 static_cast<float>(R.Right * Zoom), static_cast<float>(R.Bottom * Zoom)};
}

}  // namespace

TMyRect TMyCAD::GetShapesBounds(const TArrMyShape& AShapes) const {
  TMyRect r;
  bool any = false;
  for (const TMyShape* s : AShapes)
    if (s) AddPointsToBounds(s->Points, r, any);
  return r;
}

TMyRect TMyCAD::GetShapesScreenBounds(const TArrMyShape& AShapes) const {
  return ScaledBounds(GetShapesBounds(AShapes), FZoom);
}

TMyRect TMyCAD::ShapeScreenBounds(const TMyShape& Shape, double Zoom) {
  TMyRect r;
  bool any = false;
  AddPointsToBounds(Shape.Points, r, any);
  return ScaledBounds(r, Zoom);
}

void TMyCAD::ClearShapes() {
  ClearSelection();
  SelectedChild = nullptr;
  ActiveShape = nullptr;
  HoverShape = nullptr;
  ClickThroughShape = nullptr;
  ResetHoverLinkPoint();
  PendingShape.reset();
  // A shape's free notification may read the list (an inspector refilling its
  // combo box): the list is emptied first, so it never holds a shape on its way out.
  std::vector<std::unique_ptr<TMyShape>> going = std::exchange(Shapes, {});
  ShapesChanged();
  NextShapeNumber = 0;
  going.clear();
  RequestRepaint();
}

void TMyCAD::MoveShapeByCode(TMyShape* Shape, double dx, double dy) {
  if (!Shape) return;
  if (OnShapeCodeDragging) {
    OnShapeCodeDragging(Shape, dx, dy);
    ShapesChanged();  // the handler may have changed any shape
  }
  MoveShapeTree(Shape, dx, dy);
  UpdateLinkLines(Shape);
  // A host's handler may have changed any shape.
  if (OnShapeCodeDragging)
    ShapesChanged();
  else
    TreesMoved(TArrMyShape{Shape});
  // Only where the shape and its link lines were and are now.
  if (!FDestroying) RepaintChangedShapes();
}

void TMyCAD::MoveShapeTree(TMyShape* Shape, double dx, double dy) {
  WalkShapeTree(*this, Shape, TTreeOrder::MembersFirst, [&](TMyShape* s) {
    if (!s->Locked()) s->MoveBy(dx, dy);
  });
}

void TMyCAD::TreesMoved(const TArrMyShape& Moved) { NoteTreesChanged(Moved, true); }

void TMyCAD::NoteTreesChanged(const TArrMyShape& Changed, bool WithMembers) {
  ++FShapeGeneration;
  // A large change is as well compared shape by shape; the walks stop there too.
  const size_t limit = Shapes.size() / 8 + 64;
  std::vector<int> positions;
  // Each position once: a tree named twice, a member listed by two groups or a
  // parent reached from many members costs one step, so the work stays the size
  // of the trees however deeply their groups nest.
  std::unordered_set<int> noted;
  const auto isNoted = [&](int p) {
    if (positions.size() < 32) return std::find(positions.begin(), positions.end(), p) != positions.end();
    if (noted.empty()) noted.insert(positions.begin(), positions.end());
    return noted.count(p) > 0;
  };
  bool known = true;
  const auto note = [&](const TMyShape* s) {
    if (!s || GetShapeByIndex(s->ListIndex) != s) {
      known = false;
      return false;
    }
    if (isNoted(s->ListIndex)) return false;
    positions.push_back(s->ListIndex);
    if (!noted.empty()) noted.insert(s->ListIndex);
    return true;
  };
  const auto tooMany = [&] { return !known || FChangeLog.size() + positions.size() > limit; };
  // The trees with the link lines their shapes carry (which follow them) ...
  std::unordered_set<const TMyShape*> walked;
  std::vector<const TMyShape*> stack(Changed.rbegin(), Changed.rend());
  while (!stack.empty() && !tooMany()) {
    const TMyShape* s = stack.back();
    stack.pop_back();
    if (!s) continue;
    note(s);
    for (uint32_t index : s->LinkLines) note(GetShapeByIndex(static_cast<int>(index)));
    if (!WithMembers || s->Children.empty() || !walked.insert(s).second) continue;
    for (uint32_t index : s->Children) {
      const TMyShape* member = GetShapeByIndex(static_cast<int>(index));
      if (member && member != s) stack.push_back(member);
    }
  }
  // ... and every group above one of them, whose box holds its members'. A walk up
  // ends at a group noted already: the groups above it are noted, or will be when
  // the walk up from it comes.
  for (size_t i = 0; i < positions.size() && !tooMany(); ++i) {
    const TMyShape* s = Shapes[size_t(positions[i])].get();
    while (s && s->HasParent() && !tooMany()) {
      s = GetShapeByIndex(s->ParentIndex);
      if (!s || !note(s)) break;
    }
  }
  if (tooMany()) {
    ShapesChanged();
    return;
  }
  // What the indexes and the blocks' positions have all taken in is dropped; the
  // log runs in generation order, so that is a leading part of it.
  const uint64_t taken =
      std::min({FPaintGeneration, FPickKey.Generation, FBlockSet ? FBlockSet->Generation : ~uint64_t(0)});
  FChangeLog.erase(FChangeLog.begin(), LoggedAfter(FChangeLog, taken));
  // When none of them follows the log, what came before this change is gone.
  FChangeLogTrimmed = std::max(FChangeLogTrimmed, std::min(taken, FShapeGeneration - 1));
  for (int p : positions) FChangeLog.push_back({FShapeGeneration, p});
}

TMyCAD::TAddBatch::TAddBatch(TMyCAD& CAD)
    : FCAD(CAD), FOuter(std::exchange(CAD.FAddBatch, &FAdded)), FLogStart(CAD.FChangeLogStart) {}

TMyCAD::TAddBatch::~TAddBatch() {
  FCAD.FAddBatch = FOuter;
  if (FAdded.empty()) return;
  // Anything that removed or reordered shapes meanwhile (a handler deleting some)
  // has every box compared anyway, and the shapes collected may be gone.
  if (FCAD.FChangeLogStart != FLogStart) return;
  try {
    FCAD.NoteTreesChanged(FAdded, false);
  } catch (...) {
    FCAD.ShapesChanged();
  }
}

bool TMyCAD::ChangedSince(uint64_t Since, std::vector<int>& Positions) const {
  if (Since < FChangeLogStart || Since < FChangeLogTrimmed || Since > FShapeGeneration) return false;
  Positions.clear();
  for (auto it = LoggedAfter(FChangeLog, Since); it != FChangeLog.end(); ++it) Positions.push_back(it->Position);
  std::sort(Positions.begin(), Positions.end());
  Positions.erase(std::unique(Positions.begin(), Positions.end()), Positions.end());
  return true;
}

void TMyCAD::RotateShapeByCode(TMyShape* Shape, float Angle) {
  if (!Shape) return;
  if (OnShapeCodeRotating) {
    OnShapeCodeRotating(Shape, Angle);
    ShapesChanged();  // the handler may have changed any shape
  }
  Shape->SetAngle(Angle);
  UpdateLinkLines(Shape);
  RequestRepaint();
}

void TMyCAD::RotateShape(TMyShape* Shape, TMyPoint ACentre, double Angle) {
  WalkShapeTree(*this, Shape, TTreeOrder::GroupFirst, [&](TMyShape* s) {
    if (!s->Locked()) s->Rotate(ACentre, Angle);
  });
}

void TMyCAD::FlipShapeHorz(TMyShape* Shape) { FlipShapeTree(Shape, true); }

void TMyCAD::FlipShapeVert(TMyShape* Shape) { FlipShapeTree(Shape, false); }

void TMyCAD::FlipShapeTree(TMyShape* Shape, bool Horizontal) {
  // Link lines follow the shapes they connect; they are never mirrored themselves.
  if (!Shape || Shape->ClassName() == "TMyLinkLine") return;
  SaveUndoStep(TArrMyShape{Shape}, "ACT_CHANGE");
  // Members before their group, so that each member turns about the top group's
  // centre while that group has not moved yet.
  WalkShapeTree(*this, Shape, TTreeOrder::MembersFirst, [&](TMyShape* s) {
    if (s->Locked()) return;
    if (Horizontal)
      s->FlipHorizontal();
    else
      s->FlipVertical();
    UpdateLinkLines(s);
  });
}

bool TMyCAD::LockShape(TMyShape* Shape, bool ALocked) {
  WalkShapeTree(*this, Shape, TTreeOrder::MembersFirst, [&](TMyShape* s) { s->FLocked = ALocked; });
  return ALocked;
}

bool TMyCAD::SetImageBitmapByNumber(int Number, TBitmap* Bitmap) {
  try {
    TMyShape* shape = GetShapeByNumber(Number);
    if (!shape || shape->ClassName() != "TMyImage") return false;
    // The image class publishes its picture; its setter copies the bitmap.
    SetObjectProp(shape, "Bitmap", Bitmap);
    RequestRepaint();
    return true;
  } catch (...) {
    return false;
  }
}

void TMyCAD::ResetHoverLinkPoint() {
  HoverLinkPointIndex = -1;
  HoverLinkPointShape = nullptr;
}
