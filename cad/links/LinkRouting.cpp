// Link-line routing: the orthogonal route between two link points that steps
// around blocks, the re-routing of the lines attached to a moved shape, the
// attachment of an end to the link point under the mouse, and link lines made
// by code.
#include <algorithm>
#include <cmath>
#include <functional>

#include "control/CAD.h"
#include "control/PickIndex.h"
#include "control/ShapeTree.h"
#include "shapes/Group.h"
#include "links/LinkLine.h"
#include "links/LinkPoint.h"
#include "routines/TextRoutines.h"

namespace {

// Screen pixels of the walk that looks for blocks in the way.
constexpr float kWalkStep = 15;
constexpr float kLegReached = 20;
constexpr int kMaxProbes = 10;
constexpr int kBlockMargin = 10;
constexpr float kDetourMargin = 20;

TPoint RoundPoint(TMyPoint P) { return TPoint{Round((long double)P.X), Round((long double)P.Y)}; }

// The XOR rubber band of a route, from each point to the next.
void DrawRouteXor(TCanvas& Canvas, const TArrMyPoint& Screen) {
  for (size_t i = 0; i + 1 < Screen.size(); ++i) {
    const TPoint a = RoundPoint(Screen[i]), b = RoundPoint(Screen[i + 1]);
    Canvas.MoveTo(a.X, a.Y);
    Canvas.LineTo(b.X, b.Y);
  }
}

// Whether Shape is a block. Compared by class description: far cheaper than a cast
// over many shapes, and no class derives from the block.
bool IsBlock(const TMyShape& Shape) { return &Shape.ClassInfo() == &TMyCombine::StaticClassInfo(); }

// Whether P lies in the block's screen box (Box, not rounded) once that box is
// rounded and grown by the margin: left and top edges inside, right and bottom out.
bool BlockHolds(const TMyRect& Box, TPoint P) {
  const long double x = P.X, y = P.Y;
  // Rounding moves an edge by half a pixel at most: a point this far outside the
  // unrounded box is outside the rounded one too, and is not rounded for.
  if (x < Box.Left - kBlockMargin - 1 || x > Box.Right + kBlockMargin + 1 || y < Box.Top - kBlockMargin - 1 ||
      y > Box.Bottom + kBlockMargin + 1)
    return false;
  const TRect r = MyRectToRect(Box);
  return x >= (long double)r.Left - kBlockMargin && y >= (long double)r.Top - kBlockMargin &&
         x < (long double)r.Right + kBlockMargin && y < (long double)r.Bottom + kBlockMargin;
}

// Whether Shape or one of its members, down the tree, is a block.
bool TreeHoldsBlock(const TMyCAD& CAD, const TMyShape* Shape) {
  return !WalkShapeTree(CAD, Shape, TTreeOrder::GroupFirst, [](const TMyShape* s) { return !IsBlock(*s); });
}

TMyPoint StepOf(uint8_t Direction) {
  switch (Direction) {
    case DirLeft: return TMyPoint{-kWalkStep, 0};
    case DirDown: return TMyPoint{0, kWalkStep};
    case DirRight: return TMyPoint{kWalkStep, 0};
    default: return TMyPoint{0, -kWalkStep};
  }
}

// Pushes the legs so that the first one is walked next (the top is the back).
void PushLegs(TArrDirAndPoints& Stack, const TArrDirAndPoints& Legs) {
  for (auto it = Legs.rbegin(); it != Legs.rend(); ++it) Stack.push_back(*it);
}

// Up to this many blocks, a probe compares its point with each block's box; with
// more, an index of the blocks' boxes lists the few near it.
constexpr size_t kFewBlocks = 64;

// The block search of one routing (or re-route), through the control's blocks taken
// at the first search: a routing that never looks for blocks costs nothing.
class TBlockFinder {
 public:
  // Blocks gives the control's blocks (CurrentBlocks).
  TBlockFinder(const TMyCAD& CAD, std::function<const TBlockSet&()> Blocks) : FCAD(CAD), FBlockSet(std::move(Blocks)) {}
  const TMyShape* At(TPoint P) {
    // No block anywhere: nothing to ask.
    if (TMyCombine::LiveCount() == 0) return nullptr;
    if (!FChosen) Choose();
    if (FIndexed) return AtByIndex(P);
    for (const TBlock& b : FBlocks)
      if (BlockHolds(b.Box, P)) return b.Shape;
    return nullptr;
  }

 private:
  struct TBlock {
    const TMyShape* Shape;
    TMyRect Box;  // screen units, not rounded
  };
  TMyRect BoxAt(int Position) const {
    return FCAD.GetShapesScreenBounds(TArrMyShape{FCAD.Shapes[size_t(Position)].get()});
  }
  const TMyShape* AtByIndex(TPoint P) {
    // A block whose screen box, rounded and grown by the margin, holds P meets this
    // square; the last term covers the float rounding of the box far from the origin.
    const double reach = kBlockMargin + 1 + 1e-6 * std::max(std::abs(double(P.X)), std::abs(double(P.Y)));
    FIndexed->Index.CandidatesIn(TPickBox{P.X - reach, P.Y - reach, P.X + reach, P.Y + reach}, FNear);
    // The first in list order, as a walk over the list meets them.
    int found = -1;
    for (int i : FNear)
      if (BlockHolds(BoxAt(i), P)) {
        found = i;
        break;
      }
    for (const std::vector<int>* others : {&FIndexed->Pending, &FIndexed->Unboxed})
      for (int i : *others)
        if ((found < 0 || i < found) && BlockHolds(BoxAt(i), P)) found = i;
    return found < 0 ? nullptr : FCAD.Shapes[size_t(found)].get();
  }
  void Choose() {
    FChosen = true;
    const TBlockSet& set = FBlockSet();
    if (set.Indexed) {
      FIndexed = &set;
      return;
    }
    for (int i : set.Positions) FBlocks.push_back({FCAD.Shapes[size_t(i)].get(), BoxAt(i)});
  }
  const TMyCAD& FCAD;
  std::function<const TBlockSet&()> FBlockSet;
  bool FChosen = false;
  const TBlockSet* FIndexed = nullptr;
  std::vector<int> FNear;
  std::vector<TBlock> FBlocks;
};

// Where a routing shows its rubber band: nowhere on a control that is not shown,
// where no one could see it (and drawing would make the control take a front image).
TCanvas* BandCanvas(TMyCAD& CAD, TCanvas& Canvas) {
  return &Canvas == &CAD.Canvas() && !CAD.isVisible() ? nullptr : &Canvas;
}

// The routing itself, drawing the band on Canvas unless it is null. Blocks never
// move while lines are routed (a block's box is its own corners), so one finder can
// serve every line of a re-route.
void RouteLine(TMyCAD& CAD, TBlockFinder& blocks, TCanvas* Canvas, TMyLinkLine* Line, TMyShape* StartShape,
               TMyPoint StartPoint, TMyShape* EndShape, TMyPoint EndPoint, uint8_t Mode) {
  if (!Line) return;
  if (Line->LinkLineDrawStyle() == lldsFree) {
    Line->ClearPoints();
    Line->AddMyPoint(StartPoint);
    Line->AddMyPoint(EndPoint);
    return;
  }
  if (Canvas) SetRubberBandStyle(*Canvas);
  // The route shown by the previous call goes (XOR twice).
  if (Canvas && Line->GetPointCount() > 2) {
    TArrMyPoint shown(static_cast<size_t>(Line->GetPointCount()));
    for (int i = 0; i < Line->GetPointCount(); ++i) Line->GetScreenPoint(i, shown[static_cast<size_t>(i)]);
    DrawRouteXor(*Canvas, shown);
  }

  TArrMyPoint R{StartPoint, EndPoint};
  TMyPoint S = StartPoint, E = EndPoint;
  // A junction may be left in any direction: its point is doubled instead of a stub.
  if (StartShape) {
    if (dynamic_cast<TMyLineLinkLine*>(StartShape)) {
      R.insert(R.begin() + 1, StartPoint);
    } else {
      TMyPoint t;
      Line->GetSideStubPoint(StartShape, S, t);
      R.insert(R.begin() + 1, t);
      S = t;
    }
  }
  if (EndShape) {
    if (dynamic_cast<TMyLineLinkLine*>(EndShape)) {
      R.insert(R.end() - 1, EndPoint);
    } else {
      TMyPoint t;
      Line->GetSideStubPoint(EndShape, E, t);
      R.insert(R.end() - 1, t);
      E = t;
    }
  }
  // Route points always come before the end stub (or the doubled end point).
  const auto insertRoutePoint = [&](TMyPoint P) { R.insert(R.end() - (EndShape ? 2 : 1), P); };

  TArrDirAndPoints stack, legs;
  MakeOrthoSteps(S, E, legs, Mode);
  PushLegs(stack, legs);
  int probes = 0;
  while (!stack.empty()) {
    TDirAndPoint leg = stack.back();
    stack.pop_back();
    TMyPoint C = S;
    TMyPoint Q = C;
    while (std::fabs(Q.X - leg.Point.X) > kLegReached || std::fabs(Q.Y - leg.Point.Y) > kLegReached) {
      const TMyPoint step = StepOf(leg.Direction);
      Q = TMyPoint{C.X + step.X, C.Y + step.Y};
      // Only the first steps of a routing look for blocks; the rest of the leg is
      // taken as it is.
      if (++probes > kMaxProbes) break;
      const TMyShape* b1 = blocks.At(RoundPoint(Q));
      const TMyShape* b2 = blocks.At(RoundPoint(leg.Point));
      if (!b1 || b1 == b2) {
        C = Q;
        continue;
      }
      // A block lies in the way (and the leg does not end inside it): step aside.
      insertRoutePoint(C);
      TDirAndPoint detour{leg.Direction, C};
      if (CAD.LinklineAroundShape()) {
        const TMyRect box = CAD.GetShapesScreenBounds(TArrMyShape{const_cast<TMyShape*>(b1)});
        const long double left = box.Left - kDetourMargin, top = box.Top - kDetourMargin;
        const long double right = box.Right + kDetourMargin, bottom = box.Bottom + kDetourMargin;
        const TMyPoint T = leg.Point;
        if (leg.Direction == DirLeft || leg.Direction == DirRight) {
          if (std::fabs(T.Y - top) < std::fabs(T.Y - bottom))
            detour = {DirUp, TMyPoint{C.X, static_cast<float>(top)}};
          else
            detour = {DirDown, TMyPoint{C.X, static_cast<float>(bottom)}};
        } else {
          if (std::fabs(T.X - left) < std::fabs(T.X - right))
            detour = {DirLeft, TMyPoint{static_cast<float>(left), C.Y}};
          else
            detour = {DirRight, TMyPoint{static_cast<float>(right), C.Y}};
        }
      }
      if (!stack.empty()) stack.pop_back();
      MakeOrthoSteps(detour.Point, E, legs, detour.Direction);
      PushLegs(stack, legs);
      // The detour leg is walked at once; the probe that met the block stays Q.
      leg = detour;
    }
    insertRoutePoint(leg.Point);
    S = leg.Point;
  }

  if (R.size() > 1) {
    Line->ClearPoints();
    for (const TMyPoint& p : R) Line->AddMyPoint(p);
    if (Canvas) DrawRouteXor(*Canvas, R);
  }
  Line->GetBoundsPoint(4, Line->Centre);
  float maxY = Line->GetPointCount() > 0 ? Line->Points.front().Y : 0;
  for (const TMyPoint& p : Line->Points) maxY = std::max(maxY, p.Y);
  Line->InfoPos = TMyPoint{Line->Centre.X, maxY + 10};
}

// Routes again the link lines that Shape itself carries.
void UpdateLinkLinesOf(TMyCAD& CAD, TBlockFinder& blocks, TMyShape* Shape) {
  const TMyShapeNo lines = Shape->LinkLines;
  // Most shapes carry none: the canvas is asked for only when there is a band to draw.
  if (lines.empty()) return;
  TCanvas* canvas = BandCanvas(CAD, CAD.Canvas());
  for (uint32_t index : lines) {
    auto* line = dynamic_cast<TMyLinkLine*>(CAD.GetShapeByIndex(static_cast<int>(index)));
    if (!line) continue;
    if (line->GetPointCount() <= 3) line->FullRoute = true;
    if (line->FullRoute) {
      TMyPoint s, e;
      line->GetStartPoint(s);
      line->GetEndPoint(e);
      RouteLine(CAD, blocks, canvas, line, line->GetStartShape(), s, line->GetEndShape(), e, 4);
      continue;
    }
    // A route shaped by hand: only the piece next to the moved end is rebuilt.
    TMyShape* startShape = line->GetStartShape();
    if (startShape && line->StartShapeIndex() == Shape->ListIndex && line->GetPointCount() >= 4) {
      const TArrMyPoint kept(line->Points.begin() + 3, line->Points.end());
      TArrDirAndPoints legs;
      MakeOrthoSteps(line->Points[2], line->Points[3], legs, 4);
      // Arrive at point 3 running the way the old segment 2-3 ran; coincident
      // points give no leg and the usual horizontal start.
      const uint8_t mode = legs.size() == 1 ? legs.front().Direction : 4;
      TMyPoint e, s;
      line->GetScreenPoint(3, e);
      line->GetStartPoint(s);
      line->ClearPoints();
      RouteLine(CAD, blocks, canvas, line, startShape, s, nullptr, e, mode);
      line->Points.insert(line->Points.end(), kept.begin(), kept.end());
    }
    TMyShape* endShape = line->GetEndShape();
    const int n = line->GetPointCount();
    if (endShape && line->EndShapeIndex() == Shape->ListIndex && n >= 4) {
      const TArrMyPoint kept(line->Points.begin(), line->Points.begin() + (n - 3));
      TMyPoint s, e;
      line->GetScreenPoint(n - 4, e);
      line->GetEndPoint(s);
      line->ClearPoints();
      RouteLine(CAD, blocks, canvas, line, endShape, s, nullptr, e, 4);
      TArrMyPoint joined = kept;
      joined.insert(joined.end(), line->Points.rbegin(), line->Points.rend());
      line->Points = std::move(joined);
    }
  }
}

}  // namespace

const TBlockSet& TMyCAD::CurrentBlocks() {
  if (!FBlockSet) FBlockSet = std::make_unique<TBlockSet>();
  TBlockSet& set = *FBlockSet;
  if (set.Generation != FShapeGeneration || set.ListSize != Shapes.size()) {
    std::vector<int> changed;
    const bool follows = set.Generation != ~uint64_t(0) && set.ListSize <= Shapes.size() &&
                         (set.Generation == FShapeGeneration || ChangedSince(set.Generation, changed));
    if (follows) {
      // Only the logged positions (moved or added shapes) and those appended may
      // hold another block, or a block elsewhere, than before.
      for (size_t i = set.ListSize; i < Shapes.size(); ++i) changed.push_back(int(i));
      for (int p : changed) {
        const bool block = p >= 0 && size_t(p) < Shapes.size() && Shapes[size_t(p)] && IsBlock(*Shapes[size_t(p)]);
        const auto at = std::lower_bound(set.Positions.begin(), set.Positions.end(), p);
        const bool listed = at != set.Positions.end() && *at == p;
        if (block && !listed)
          set.Positions.insert(at, p);
        else if (!block && listed)
          set.Positions.erase(at);
        if (!block && listed)
          set.BoxesChanged = true;
        else if (block && std::find(set.Pending.begin(), set.Pending.end(), p) == set.Pending.end())
          set.Pending.push_back(p);
      }
    } else {
      set.Positions.clear();
      for (size_t i = 0; i < Shapes.size(); ++i)
        if (Shapes[i] && IsBlock(*Shapes[i])) set.Positions.push_back(int(i));
      set.BoxesChanged = true;
    }
    set.Generation = FShapeGeneration;
    set.ListSize = Shapes.size();
  }
  if (set.Positions.size() <= kFewBlocks) {
    set.Indexed = false;
    set.Pending.clear();
  } else if (set.BoxesChanged || !set.Indexed || set.IndexZoom != FZoom || set.Pending.size() > kFewBlocks) {
    set.Index.Clear();
    set.Unboxed.clear();
    for (int p : set.Positions) {
      const TMyRect r = GetShapesScreenBounds(TArrMyShape{Shapes[size_t(p)].get()});
      if (std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) && std::isfinite(r.Bottom))
        set.Index.Add(p, TPickBox{r.Left, r.Top, r.Right, r.Bottom});
      else
        set.Unboxed.push_back(p);
    }
    set.Index.Finish();
    set.Pending.clear();
    set.Indexed = true;
    set.BoxesChanged = false;
    set.IndexZoom = FZoom;
  }
  return set;
}

TMyShape* TMyCAD::FindCombineAt(TPoint P) const {
  // The blocks' positions and boxes are a cache of where the shapes lie:
  // asking for them changes nothing of the drawing.
  auto* self = const_cast<TMyCAD*>(this);
  TBlockFinder blocks(*this, [self]() -> const TBlockSet& { return self->CurrentBlocks(); });
  return const_cast<TMyShape*>(blocks.At(P));
}

void TMyCAD::RouteLinkLine(TCanvas& Canvas, TMyLinkLine* Line, TMyShape* StartShape, TMyPoint StartPoint,
                           TMyShape* EndShape, TMyPoint EndPoint, uint8_t Mode) {
  TBlockFinder blocks(*this, [this]() -> const TBlockSet& { return CurrentBlocks(); });
  RouteLine(*this, blocks, BandCanvas(*this, Canvas), Line, StartShape, StartPoint, EndShape, EndPoint, Mode);
}

TArrMyShape TreesWithBlocks(const TMyCAD& CAD, const TArrMyShape& Shapes) {
  TArrMyShape found;
  for (TMyShape* s : Shapes)
    if (TreeHoldsBlock(CAD, s)) found.push_back(s);
  return found;
}

void TMyCAD::UpdateLinkLines(TMyShape* Shape) {
  // The block search trusts the pick index: a block of this tree that moved or
  // changed its size is told to it before the routes step around it.
  if (TreeHoldsBlock(*this, Shape)) TreesMoved(TArrMyShape{Shape});
  TBlockFinder blocks(*this, [this]() -> const TBlockSet& { return CurrentBlocks(); });
  // Members before their group, each shape of the tree once, however deep.
  WalkShapeTree(*this, Shape, TTreeOrder::MembersFirst, [&](TMyShape* s) { UpdateLinkLinesOf(*this, blocks, s); });
}

void TMyCAD::AttachLinkLineEnd(TMyShape* Line, bool AtStart, TPoint P) {
  auto* line = dynamic_cast<TMyLinkLine*>(Line);
  if (!line) return;
  const int32_t old = line->LinkEndShapeIndex(AtStart);
  int shapeIndex = -1, pointIndex = -1;
  // An end attached by an edit moves no hover mark: the mouse is not there.
  FindLinkPointAt(shapeIndex, pointIndex, PointToMyPoint(P), false);
  if (AtStart) {
    line->SetStartShapeIndex(shapeIndex);
    line->SetStartLinkPointIndex(pointIndex);
  } else {
    line->SetEndShapeIndex(shapeIndex);
    line->SetEndLinkPointIndex(pointIndex);
  }
  const auto self = static_cast<uint32_t>(line->ListIndex);
  // The other end may still be attached to the former shape: it keeps the listing.
  if (TMyShape* former = GetShapeByIndex(old); former && line->LinkEndShapeIndex(!AtStart) != old)
    former->RemoveLinkLine(self);
  if (TMyShape* target = GetShapeByIndex(shapeIndex)) {
    target->AddLinkLine(self);
    if (GetShapeByIndex(line->ListIndex) != line) line->AttachedWhilePending = true;
  }
}

void TMyCAD::SetLinkLineEnd(TMyShape* Line, int ShapeIndex, int PointIndex) {
  auto* line = dynamic_cast<TMyLinkLine*>(Line);
  if (!line) return;
  line->SetEndShapeIndex(ShapeIndex);
  line->SetEndLinkPointIndex(PointIndex);
}

int TMyCAD::AddLinkLineByCode(const std::string& Name, TMyShape* Shape1, int Index1, TMyShape* Shape2,
                              int Index2) {
  if (!Shape1 || !Shape2) return -1;
  if (Index1 < 0 || Index1 > Shape1->GetLinkPointCount() - 1) return -1;
  if (Index2 < 0 || Index2 > Shape2->GetLinkPointCount() - 1) return -1;
  // The ends name shapes by list position: shapes of another list cannot be named.
  if (GetShapeByIndex(Shape1->ListIndex) != Shape1 || GetShapeByIndex(Shape2->ListIndex) != Shape2) return -1;

  std::unique_ptr<TMyShape> owned = std::make_unique<TMyLinkLine>(this);
  auto* line = static_cast<TMyLinkLine*>(owned.get());
  ActiveShape = line;
  TMyPoint p1, p2;
  Shape1->GetScreenLinkPoint(Index1, p1);
  Shape2->GetScreenLinkPoint(Index2, p2);
  RouteLinkLine(Canvas(), line, Shape1, p1, Shape2, p2, 4);
  line->SetName(Name);
  line->Number = NextShapeNumber;
  line->ListIndex = GetShapeCount();
  line->LayerId = CurrentLayerId;
  line->SetStartShapeIndex(Shape1->ListIndex);
  line->SetStartLinkPointIndex(Index1);
  line->SetEndShapeIndex(Shape2->ListIndex);
  line->SetEndLinkPointIndex(Index2);

  int result = -1;
  if (AddShape(owned, false, false)) {
    // Recorded only once the line is in the list: a refused line leaves no listing.
    Shape1->AddLinkLine(static_cast<uint32_t>(line->ListIndex));
    Shape2->AddLinkLine(static_cast<uint32_t>(line->ListIndex));
    if (OnShapeAdded) OnShapeAdded(ActiveShape, GetShapeCount());
    SaveUndoStep(TArrMyShape{line}, "ACT_ADD");
    result = line->Number;
    ClearSelection();
    SelectShape(line);
  }
  // The list knows of the new line already; only a handler may have changed others.
  if (OnShapeAdded)
    RequestRepaint();
  else
    RepaintView();
  ActiveShape = nullptr;
  return result;
}
