// The link line: its ends, its draw style, the route tidied before every paint,
// hops over crossing link lines, mouse creation and the record tail.
#include "links/LinkLine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "routines/TextRoutines.h"
#include "control/CAD.h"
#include "links/LinkHops.h"
#include "document/StreamHelpers.h"

namespace {

// Straightening treats corners within this many logical units as one row or column.
constexpr float kStraightenTolerance = 10;

}  // namespace

TMyLinkLine::TMyLinkLine(TMyCAD* ACAD) : TMyLine(ACAD) {
  // Without a control the style keeps its lldsHV default.
  if (ACAD) FLinkLineDrawStyle = ACAD->LinkLineDrawStyle();
}

TMyLinkLine::~TMyLinkLine() {
  if (!AttachedWhilePending) return;
  TMyCAD* cad = CAD();
  // Only while the place the line was meant for is still free: then no other
  // shape's listing can be mistaken for this line's.
  if (!cad || ListIndex < cad->GetShapeCount()) return;
  // ListIndex is the position the line would have taken; each end's shape is asked to drop that
  // position from its LinkLines.
  for (int32_t index : {FStartShapeIndex, FEndShapeIndex})
    if (TMyShape* s = cad->GetShapeByIndex(index)) s->RemoveLinkLine(static_cast<uint32_t>(ListIndex));
}

const TClassInfo& TMyLinkLine::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TMyLinkLine::StaticClassInfo() {
  // The style is published through its setter, so a change made in a property editor re-routes or
  // collapses the line; lldsHV is its default.
  static const TClassInfo info =
      TClassInfo::Derive<TMyLinkLine>("TMyLinkLine", TMyLine::StaticClassInfo())
          .Property("LinkLineDrawStyle", &TMyLinkLine::LinkLineDrawStyle, &TMyLinkLine::SetLinkLineDrawStyle, lldsHV);
  return info;
}

// ---- ends ----

void TMyLinkLine::ClearStartLink() {
  FStartShapeIndex = -1;
  FStartLinkPointIndex = -1;
}

void TMyLinkLine::ClearEndLink() {
  FEndShapeIndex = -1;
  FEndLinkPointIndex = -1;
}

TMyShape* TMyLinkLine::GetStartShape() const {
  // A free end stops before the lookup, and so does a line with no control.
  return CAD() && FStartShapeIndex >= 0 ? CAD()->GetShapeByIndex(FStartShapeIndex) : nullptr;
}

TMyShape* TMyLinkLine::GetEndShape() const {
  return CAD() && FEndShapeIndex >= 0 ? CAD()->GetShapeByIndex(FEndShapeIndex) : nullptr;
}

void TMyLinkLine::GetStartPoint(TMyPoint& P) const {
  // An attached end follows its shape's link point, so the stored first vertex can differ until
  // FinishCreation or a route rewrites it.
  if (const TMyShape* s = GetStartShape())
    s->GetScreenLinkPoint(FStartLinkPointIndex, P);
  else
    GetScreenPoint(0, P);
}

void TMyLinkLine::GetEndPoint(TMyPoint& P) const {
  if (const TMyShape* s = GetEndShape())
    s->GetScreenLinkPoint(FEndLinkPointIndex, P);
  else
    GetScreenPoint(GetPointCount() - 1, P);
}

uint8_t TMyLinkLine::SegmentOrientation(TMyPoint A, TMyPoint B) {
  // Ties count as horizontal: A(0,0) to B(5,5) gives 1, A(0,0) to B(3,7) gives 2.
  return std::fabs((long double)A.X - B.X) >= std::fabs((long double)A.Y - B.Y) ? 1 : 2;
}

int32_t TMyLinkLine::LinkEndShapeIndex(bool AtStart) const { return AtStart ? FStartShapeIndex : FEndShapeIndex; }

void TMyLinkLine::SetLinkEndShapeIndex(bool AtStart, int32_t Index) {
  (AtStart ? FStartShapeIndex : FEndShapeIndex) = Index;
}

void TMyLinkLine::FreeLinkEnd(bool AtStart) {
  if (AtStart)
    ClearStartLink();
  else
    ClearEndLink();
}

TReferenceFault TMyLinkLine::WalkReferences(int ShapeCount, int Self, const TShapeList* List, bool Repair) {
  TReferenceFault fault = TMyLine::WalkReferences(ShapeCount, Self, List, Repair);
  for (bool atStart : {true, false}) {
    // Without Repair the walk stops at the first fault, even one the base class found; with Repair
    // both ends are always visited.
    if (fault && !Repair) return fault;
    int32_t& shape = atStart ? FStartShapeIndex : FEndShapeIndex;
    int32_t& point = atStart ? FStartLinkPointIndex : FEndLinkPointIndex;
    // A free end needs no check; repair only resets its stale link point to -1.
    if (shape == -1) {
      if (Repair) point = -1;
      continue;
    }
    // -1 was handled above, so any other negative value, a position past the list, or the line's
    // own position counts as outside.
    const bool outside = shape < -1 || shape >= ShapeCount || shape == Self;
    // With no list only the numbers are checked: target stays null, and the link-point and listing
    // checks below are skipped.
    TMyShape* target = List && !outside ? (*List)[static_cast<size_t>(shape)].get() : nullptr;
    // For example, an end on shape 3 with point 4, where shape 3 has four link points, is
    // LinkEndPointMissing. A null entry at 3 is LinkEndOutside.
    if (outside || point < 0 || (List && (!target || point >= target->GetLinkPointCount()))) {
      fault.Note(outside || (List && !target) ? TReferenceFault::LinkEndOutside
                                              : TReferenceFault::LinkEndPointMissing,
                 Self, shape);
      if (Repair) FreeLinkEnd(atStart);
      continue;
    }
    // A valid end must be listed by its shape under the line's own position; repair adds the
    // listing rather than freeing the end.
    if (target && std::find(target->LinkLines.begin(), target->LinkLines.end(), uint32_t(Self)) ==
                      target->LinkLines.end()) {
      fault.Note(TReferenceFault::LinkLineUnlisted, Self, shape);
      if (Repair) target->AddLinkLine(static_cast<uint32_t>(Self));
    }
  }
  return fault;
}

// ---- the published style ----

void TMyLinkLine::SetLinkLineDrawStyle(TLinkLineDrawStyle Value) {
  // The current style and any value other than the two known ones are ignored.
  if (Value == FLinkLineDrawStyle || (Value != lldsHV && Value != lldsFree)) return;
  if (Value == lldsFree) {
    // The last screen point is read before the resize discards it. A one-point line ends with two
    // copies of that point.
    const int n = GetPointCount();
    if (n > 0) {
      TMyPoint last;
      GetScreenPoint(n - 1, last);
      Points.resize(1);
      AddMyPoint(last);
    }
    FLinkLineDrawStyle = lldsFree;
    return;
  }
  // FullRoute is set even when routing is skipped below, so a later re-route still rebuilds the
  // whole path.
  FullRoute = true;
  FLinkLineDrawStyle = lldsHV;
  if (GetPointCount() < 2 || !CAD()) return;
  TMyPoint s, e;
  GetStartPoint(s);
  GetEndPoint(e);
  CAD()->RouteLinkLine(CAD()->Canvas(), this, GetStartShape(), s, GetEndShape(), e, 4);
}

// ---- creation and moves ----

bool TMyLinkLine::IsCreationComplete(TMouseButton, TPoint) { return GetPointCount() >= 2; }

void TMyLinkLine::DrawRubberBand(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) {
  TMyPoint s = PointToMyPoint(FromPoint);
  // The band starts at the start shape's link point when that end is attached, else at the press
  // point.
  if (GetStartShape()) GetStartPoint(s);
  const TMyPoint e = PointToMyPoint(ToPoint);
  if (FLinkLineDrawStyle == lldsFree) {
    SetRubberBandStyle(Canvas);
    DrawSegment(Canvas, s, e);
    return;
  }
  if (CAD()) CAD()->RouteLinkLine(Canvas, this, GetStartShape(), s, GetEndShape(), e, 4);
}

void TMyLinkLine::FinishCreation(TPoint DownPoint, TPoint UpPoint) {
  TMyLine::FinishCreation(DownPoint, UpPoint);
  TMyCAD* cad = CAD();
  if (!cad) return;
  // The line has joined the list: its attachments are ordinary ones from now on.
  AttachedWhilePending = false;
  // The end under the release point is attached. Then each attached end's vertex is moved onto its
  // link point, so the drawn route meets the shapes exactly.
  cad->AttachLinkLineEnd(this, false, UpPoint);
  const int n = GetPointCount();
  TMyPoint p;
  if (GetStartShape() && n > 0) {
    GetStartPoint(p);
    SetScreenPoint(0, p);
  }
  if (GetEndShape() && n > 0) {
    GetEndPoint(p);
    SetScreenPoint(n - 1, p);
  }
  // Only a free end goes on to the branch test.
  if (FEndShapeIndex != -1) return;
  // A free end dropped on another link line branches it there.
  const long double z = Zoom();
  if (z <= 0) return;
  // UpPoint is in screen pixels; dividing by the zoom gives logical coordinates. A zoom of zero or
  // below returns above, before the division.
  TMyPoint c{static_cast<float>(UpPoint.X / z), static_cast<float>(UpPoint.Y / z)};
  TMyLinkLine* target = nullptr;
  const int k = cad->FindLinkLineSegmentAt(c, target, nullptr);
  // k is the index of the segment under the point. The line never branches onto itself.
  if (k >= 0 && target && target != this) cad->SplitLinkLineAtLineEnd(this, c, k, target);
}

void TMyLinkLine::MoveBy(double DX, double DY) {
  TMyShape::MoveBy(DX, DY);
  TMyCAD* cad = CAD();
  // Only a line of the list can be listed by the shapes it lands on.
  if (!cad || cad->CountSelected() > 1 || cad->GetShapeByIndex(ListIndex) != this) return;
  const int n = GetPointCount();
  if (n == 0) return;
  // Each end is re-attached at the rounded screen position of its vertex.
  cad->AttachLinkLineEnd(this, true, RoundedScreenPoint(0));
  cad->AttachLinkLineEnd(this, false, RoundedScreenPoint(n - 1));
}

// ---- copies and records ----

void TMyLinkLine::CopyFrom(const TMyShape& Source) {
  if (&Source == this) return;
  TMyLine::CopyFrom(Source);
  // A source that is not a link line copies only the base part; the ends and style keep their
  // values.
  if (const auto* line = dynamic_cast<const TMyLinkLine*>(&Source)) {
    FStartShapeIndex = line->FStartShapeIndex;
    FStartLinkPointIndex = line->FStartLinkPointIndex;
    FEndShapeIndex = line->FEndShapeIndex;
    FEndLinkPointIndex = line->FEndLinkPointIndex;
    // Stored, not set: the setter would re-route the copy.
    FLinkLineDrawStyle = line->FLinkLineDrawStyle;
  }
}

void TMyLinkLine::WriteToStream(TStream& Stream) {
  TMyLine::WriteToStream(Stream);
  // A free end's link point means nothing, and reads back as none: written so.
  Stream.WriteInt32(FStartShapeIndex);
  // A free start with a stale point 2 is written as -1, -1.
  Stream.WriteInt32(FStartShapeIndex == -1 ? -1 : FStartLinkPointIndex);
  Stream.WriteInt32(FEndShapeIndex);
  Stream.WriteInt32(FEndShapeIndex == -1 ? -1 : FEndLinkPointIndex);
  Stream.WriteUInt8(FLinkLineDrawStyle);
}

void TMyLinkLine::ReadFromStream(TStream& Stream) {
  TMyLine::ReadFromStream(Stream);
  FStartShapeIndex = Stream.ReadInt32();
  FStartLinkPointIndex = Stream.ReadInt32();
  FEndShapeIndex = Stream.ReadInt32();
  FEndLinkPointIndex = Stream.ReadInt32();
  // Without a control the newest format is assumed, so the style byte is read.
  const TFormatVersion v = FormatVersionOf(CAD() ? CAD()->FormatTag : std::string(kNewestFormatTag));
  // Older formats carry no style byte. Such a line takes the control's current style, or keeps its
  // default when there is no control.
  if (v >= fvQV5)
    FLinkLineDrawStyle = static_cast<TLinkLineDrawStyle>(ReadEnumByte(Stream, lldsFree));
  else if (CAD())
    FLinkLineDrawStyle = CAD()->LinkLineDrawStyle();
  // Neither field is stored, so each read line starts with a full route and hops of radius 8.
  FullRoute = true;
  HopRadius = 8;
}

// ---- the tidy pass ----

bool TMyLinkLine::TidyRoute() {
  if (GetPointCount() < 2) return false;
  bool tidied = false;
  // After an erase, i stays put, so the next point is compared with the same predecessor; a run of
  // three equal points collapses to one.
  for (size_t i = 1; i < Points.size();) {
    if (Points[i] == Points[i - 1]) {
      Points.erase(Points.begin() + static_cast<std::ptrdiff_t>(i));
      tidied = true;
    } else {
      ++i;
    }
  }
  const bool bothAttached = FStartShapeIndex >= 0 && FEndShapeIndex >= 0;
  // A line attached at both ends with at most four points keeps its route; only duplicates were
  // removed.
  if (GetPointCount() <= 4 && bothAttached) return tidied;

  // Each pass removes one point or ends the loop.
  for (bool changed = true; changed;) {
    changed = false;
    const int n = GetPointCount();
    // A pass stops at its first straightening and the outer loop restarts with the new point
    // count.
    for (int i = 1; i <= n - 2 && !changed; ++i) {
      TMyPoint& prev = Points[i - 1];
      TMyPoint& at = Points[i];
      TMyPoint& next = Points[i + 1];
      // When next is the attached last vertex it must stay on its link point, so prev is moved to
      // it instead.
      const bool lastIsAttached = FEndShapeIndex >= 0 && i + 1 == n - 1;
      // Example: prev(100,0), at(105,50), next(98,100) differ in X by 5 and 7, both within 10. So
      // next.X becomes 100, or prev.X becomes 98 when next is attached, and at is removed.
      if (std::fabs(at.X - prev.X) <= kStraightenTolerance && std::fabs(next.X - at.X) <= kStraightenTolerance) {
        if (lastIsAttached)
          prev.X = next.X;
        else
          next.X = prev.X;
        changed = true;
      } else if (std::fabs(at.Y - prev.Y) <= kStraightenTolerance &&
                 std::fabs(next.Y - at.Y) <= kStraightenTolerance) {
        if (lastIsAttached)
          prev.Y = next.Y;
        else
          next.Y = prev.Y;
        changed = true;
      }
      // Removing the middle point leaves prev and next aligned, so one straight segment replaces
      // the near-straight corner.
      if (changed) DeleteMyPoint(i, Points);
      tidied |= changed;
    }
  }

  // The Z rebuild applies only to a line attached at both ends that was left with two points or
  // fewer.
  if (GetPointCount() > 2 || !bothAttached) return tidied;
  const TMyShape* startShape = GetStartShape();
  const TMyShape* endShape = GetEndShape();
  if (!startShape || !endShape) return tidied;
  TMyPoint a, b;
  startShape->GetLinkPoint(FStartLinkPointIndex, a);
  endShape->GetLinkPoint(FEndLinkPointIndex, b);
  // A two-point line that already runs exactly between the two link points is left as it is.
  if (GetPointCount() == 2 && Points.front() == a && Points.back() == b) return tidied;
  // A Z through the middle between the two link points.
  const long double dx = std::fabs((long double)a.X - b.X), dy = std::fabs((long double)a.Y - b.Y);
  Points.clear();
  Points.push_back(a);
  // Example: a(0,0), b(100,40). dx 100 exceeds dy 40, so xm is 50 and the route becomes
  // (0,0),(50,0),(50,40),(100,40).
  if (dx > dy) {
    const float xm = static_cast<float>(std::min(a.X, b.X) + dx / 2);
    Points.push_back(TMyPoint{xm, a.Y});
    Points.push_back(TMyPoint{xm, b.Y});
  } else {
    const float ym = static_cast<float>(std::min(a.Y, b.Y) + dy / 2);
    Points.push_back(TMyPoint{a.X, ym});
    Points.push_back(TMyPoint{b.X, ym});
  }
  Points.push_back(b);
  return true;
}

// ---- painting ----

void TMyLinkLine::DrawSegmentWithHops(TCanvas& Canvas, TMyPoint A, TMyPoint B) {
  TMyCAD* cad = CAD();
  const long double y0 = A.Y;
  const long double xLo = std::min(A.X, B.X), xHi = std::max(A.X, B.X);
  std::vector<long double> crossings;  // X of each crossing, in the order found
  // The paint's hop index gives the crossings from its buckets. Without it, every listed link line
  // is scanned with the same strict tests.
  if (TLinkHopIndex* hops = cad->PaintHops()) {
    hops->Crossings(y0, xLo, xHi, crossings);
  } else {
    for (uint32_t index : cad->PaintList) {
      const TMyLinkLine* other = Of(cad->GetShapeByIndex(static_cast<int>(index)));
      if (!other) continue;
      for (int j = 0; j + 1 < other->GetPointCount(); ++j) {
        TMyPoint q, r;
        other->GetScreenPoint(j, q);
        other->GetScreenPoint(j + 1, r);
        if (SegmentOrientation(q, r) != 2) continue;
        const long double qy = q.Y, ry = r.Y;
        if (!(y0 > std::min(qy, ry) && y0 < std::max(qy, ry))) continue;
        if (!(q.X > xLo && q.X < xHi)) continue;
        crossings.push_back(q.X);
      }
    }
  }
  if (crossings.empty()) {
    DrawSegment(Canvas, A, B);
    return;
  }
  // Sorting left to right lets the hops be placed in order from the segment's left end.
  std::stable_sort(crossings.begin(), crossings.end());
  const TMyPoint left = A.X <= B.X ? A : B;
  const TMyPoint right = A.X <= B.X ? B : A;
  TMyPoint c = left;
  // The radius scales with the zoom: HopRadius 8 at zoom 1.5 gives 12 screen pixels.
  const long double r = Round(Zoom() * HopRadius);
  for (long double kx : crossings) {
    const TMyPoint a{static_cast<float>(kx - r), c.Y};
    const TMyPoint b{static_cast<float>(kx + r), c.Y};
    // Too near the segment's right end or the previous hop: crossed straight.
    if (!(right.X > b.X && a.X > c.X)) continue;
    DrawSegment(Canvas, c, a);
    // Arcs run counter-clockwise: from the right end over the top to the left end.
    Canvas.Arc(Round(kx - r), Round(y0 - r), Round(kx + r), Round(y0 + r), Round(kx + r), Round(y0),
               Round(kx - r - 1), Round(y0 + 1));
    // The next straight piece starts at the hop's right end.
    c = b;
  }
  DrawSegment(Canvas, c, right);
}

void TMyLinkLine::Draw(TCanvas& Canvas) {
  PrepareCanvas(Canvas);
  std::optional<TExtPen> newPen;
  TExtPen* oldPen = nullptr;
  SelectGeometricPen(Canvas, Pen()->Style(), Pen()->Color(), Pen()->Width(), newPen, oldPen);
  TLinkHopIndex* index = CAD() ? CAD()->PaintHops() : nullptr;
  // The route is tidied before drawing. A changed route is entered again in the paint's hop index,
  // so lines painted later hop over its new vertical segments.
  if (TidyRoute()) {
    if (index) index->Update(*this);
    // The control's indexes of where shapes lie follow the route as it is now.
    if (CAD()) CAD()->RouteTidied(this);
  }
  const bool hops = CAD() && CAD()->CrossLine();
  // Only horizontal segments hop; vertical ones are what other lines hop over.
  for (int i = 0; i + 1 < GetPointCount(); ++i) {
    const TMyPoint a = ScreenPointOf(i), b = ScreenPointOf(i + 1);
    if (hops && SegmentOrientation(a, b) == 1)
      DrawSegmentWithHops(Canvas, a, b);
    else
      DrawSegment(Canvas, a, b);
  }
  // The heads and the text use the plain canvas pen again.
  if (newPen) Canvas.SelectExtPen(oldPen);
  PrepareArrowCanvas(Canvas);
  const int n = GetPointCount();
  if (n >= 2) {
    // ALeft puts a head at the last point, ARight at the first, and ADouble at both.
    const bool last = ArrowStyle() == ALeft || ArrowStyle() == ADouble;
    const bool first = ArrowStyle() == ARight || ArrowStyle() == ADouble;
    if (last) DrawArrowHead(Canvas, ScreenPointOf(n - 1), ScreenPointOf(n - 2));
    if (first) DrawArrowHead(Canvas, ScreenPointOf(0), ScreenPointOf(1));
  }
  // The text is drawn with the line's own canvas setup, not the arrow setup.
  PrepareCanvas(Canvas);
  DrawInfoText(Canvas);
}

// The handles and the route edit are in LinkRouteEdit.cpp.
