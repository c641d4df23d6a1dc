// Route editing of a link line: a handle at every vertex and at the middle of
// every segment. On an orthogonal route a dragged vertex takes its neighbours
// along across the axis and a dragged segment moves across its own direction, so
// every segment stays horizontal or vertical; a dragged end re-attaches to the
// link point it is dropped on. A straight line only moves its vertices.
#include <vector>

#include "control/CAD.h"
#include "links/LinkLine.h"

namespace {

TPoint RoundPoint(TMyPoint P) { return TPoint{Round((long double)P.X), Round((long double)P.Y)}; }

TMyPoint Offset(TMyPoint P, long double DX, long double DY) {
  return TMyPoint{static_cast<float>(P.X + DX), static_cast<float>(P.Y + DY)};
}

// The handle of a segment sits halfway between its two screen points.
TMyPoint HalfWay(TMyPoint A, TMyPoint B) {
  return TMyPoint{static_cast<float>(A.X + ((long double)B.X - A.X) / 2),
                  static_cast<float>(A.Y + ((long double)B.Y - A.Y) / 2)};
}

// A handle box around the rounded point: left and top edges inside, right and
// bottom edges outside.
bool InHandleBox(TPoint P, TMyPoint At, int H) {
  const TPoint s = RoundPoint(At);
  return P.X >= s.X - H && P.X < s.X + H && P.Y >= s.Y - H && P.Y < s.Y + H;
}

void InsertTwice(TArrMyPoint& Pts, int Index, TMyPoint M) {
  Pts.insert(Pts.begin() + Index, 2, M);
}

// The handle grabbed, after the route has been given the extra points the drag
// needs: a vertex or a segment, with its index in the grown point list.
struct TGrab {
  bool Vertex = true;
  int Index = -1;
};

// Next to an attached end the route must keep leaving the shape the way it did,
// so the drag bends a new step into the route instead of tilting the stub: a
// doubled point at the middle (vertex drag) or at the quarter next to the end
// (segment drag) of the end segment becomes the corner of that step.
TGrab PrepareEdit(TArrMyPoint& Pts, int Handle, bool StartAttached, bool EndAttached) {
  const int n = static_cast<int>(Pts.size());
  TGrab grab;
  TMyPoint m;
  if (Handle < n) {
    int v = Handle;
    if (StartAttached && v == 1) {
      TMyLinkLine::SegmentMidpoint(Pts[0], Pts[1], m);
      InsertTwice(Pts, 1, m);
      v = 3;
    }
    if (EndAttached && v + 1 == static_cast<int>(Pts.size()) - 1) {
      TMyLinkLine::SegmentMidpoint(Pts[v], Pts[v + 1], m);
      InsertTwice(Pts, v + 1, m);
    }
    grab.Index = v;
    return grab;
  }
  int s = Handle - n;
  if (StartAttached && s == 0) {
    TMyLinkLine::SegmentMidpoint(Pts[0], Pts[1], m);
    TMyLinkLine::SegmentMidpoint(Pts[0], m, m);
    InsertTwice(Pts, 1, m);
    s = 2;
  }
  if (EndAttached && s + 1 == static_cast<int>(Pts.size()) - 1) {
    TMyLinkLine::SegmentMidpoint(Pts[s], Pts[s + 1], m);
    TMyLinkLine::SegmentMidpoint(Pts[s + 1], m, m);
    InsertTwice(Pts, s + 1, m);
  }
  grab.Vertex = false;
  grab.Index = s;
  return grab;
}

// A neighbour of a dragged vertex follows across the axis of their common segment.
void FollowAcross(TMyPoint Vertex, TMyPoint& Neighbour, long double DX, long double DY) {
  if (TMyLinkLine::SegmentOrientation(Vertex, Neighbour) == 1)
    Neighbour.Y = static_cast<float>(Neighbour.Y + DY);
  else
    Neighbour.X = static_cast<float>(Neighbour.X + DX);
}

void MoveVertex(TArrMyPoint& Pts, int V, long double DX, long double DY) {
  const int count = static_cast<int>(Pts.size());
  if (V + 1 < count) FollowAcross(Pts[V], Pts[V + 1], DX, DY);
  if (V >= 1) FollowAcross(Pts[V], Pts[V - 1], DX, DY);
  Pts[V] = Offset(Pts[V], DX, DY);
}

void MoveSegment(TArrMyPoint& Pts, int S, long double DX, long double DY) {
  if (TMyLinkLine::SegmentOrientation(Pts[S], Pts[S + 1]) == 1) {
    Pts[S] = Offset(Pts[S], 0, DY);
    Pts[S + 1] = Offset(Pts[S + 1], 0, DY);
  }
  // Tested again on the moved points: a horizontal segment stays horizontal.
  if (TMyLinkLine::SegmentOrientation(Pts[S], Pts[S + 1]) == 2) {
    Pts[S] = Offset(Pts[S], DX, 0);
    Pts[S + 1] = Offset(Pts[S + 1], DX, 0);
  }
}

// A polyline of the preview from the rounded points, as far as they exist.
void DrawChain(TCanvas& Canvas, const std::vector<const TMyPoint*>& Chain) {
  if (Chain.size() < 2 || !Chain[0] || !Chain[1]) return;
  TPoint p = RoundPoint(*Chain[0]);
  Canvas.MoveTo(p.X, p.Y);
  for (size_t i = 1; i < Chain.size() && Chain[i]; ++i) {
    p = RoundPoint(*Chain[i]);
    Canvas.LineTo(p.X, p.Y);
  }
}

}  // namespace

void TMyLinkLine::SegmentMidpoint(TMyPoint A, TMyPoint B, TMyPoint& M) {
  if (SegmentOrientation(A, B) == 1)
    M = TMyPoint{static_cast<float>(A.X + ((long double)B.X - A.X) / 2), A.Y};
  else
    M = TMyPoint{A.X, static_cast<float>(A.Y + ((long double)B.Y - A.Y) / 2)};
}

int TMyLinkLine::FindHandleAt(TPoint P) {
  HandleIndex = -1;
  TMyCAD* cad = CAD();
  // Rotation is not offered for link lines: their route follows their ends.
  if (cad && cad->ShapeTool() == SpRotateSelecting) return -1;
  const int h = cad ? cad->HotSize() : 4;
  const int n = GetPointCount();
  for (int i = 0; i < n; ++i)
    if (InHandleBox(P, ScreenPointOf(i), h)) HandleIndex = i;
  // Segment handles are tried last and so win over a vertex under the same point.
  for (int i = 0; i + 1 < n; ++i)
    if (InHandleBox(P, HalfWay(ScreenPointOf(i), ScreenPointOf(i + 1)), h)) HandleIndex = n + i;
  return HandleIndex;
}

void TMyLinkLine::DrawHotPoints(TCanvas& Canvas) {
  TMyCAD* cad = CAD();
  const int h = cad ? cad->HotSize() : 4;
  auto style = [&](bool Outlined) {
    if (Locked())
      SetLockedHandleStyle(Canvas);
    else
      SetHandleStyle(Canvas);
    if (!Outlined) Canvas.Pen().SetStyle(psClear);
  };
  auto square = [&](TMyPoint At, bool Outlined) {
    style(Outlined);
    const TPoint p = RoundPoint(At);
    Canvas.Rectangle(p.X - h, p.Y - h, p.X + h, p.Y + h);
  };
  auto diamond = [&](TMyPoint At) {
    style(false);
    const TPoint p = RoundPoint(At);
    Canvas.Polygon(std::vector<TPoint>{{p.X - h, p.Y}, {p.X, p.Y - h}, {p.X + h, p.Y}, {p.X, p.Y + h}});
  };
  const int n = GetPointCount();
  if (LinkLineDrawStyle() == lldsFree) {
    for (int i = 0; i < n; ++i) square(ScreenPointOf(i), true);
  } else {
    for (int i = 0; i < n; ++i) {
      if (i > 0 && i < n - 1) diamond(ScreenPointOf(i));
      if (i <= n - 2) square(HalfWay(ScreenPointOf(i), ScreenPointOf(i + 1)), false);
      if (i == 0 || i == n - 1) square(ScreenPointOf(i), true);
    }
  }
  DrawInfoHandle(Canvas);
}

TCursor TMyLinkLine::GetCursorAt(int X, int Y) {
  const int h = FindHandleAt(TPoint{X, Y});
  const int n = GetPointCount();
  if (h >= 0 && h < n) return crSizeAll;
  if (h >= n) return SegmentOrientation(ScreenPointOf(h - n), ScreenPointOf(h - n + 1)) == 1 ? crSizeNS : crSizeWE;
  TMyCAD* cad = CAD();
  const long double z = Zoom();
  if (cad && z > 0 && (cad->InteractionMode == imCreate || cad->InteractionMode == imResize)) {
    TMyPoint p{static_cast<float>(X / z), static_cast<float>(Y / z)};
    TMyLinkLine* line = nullptr;
    // The host's cursor 1 tells that a drop here branches that link line.
    if (cad->FindLinkLineSegmentAt(p, line, nullptr) >= 0) return 1;
  }
  return crCross;
}

void TMyLinkLine::ResizeByHandle(TMyPoint FromPoint, TMyPoint ToPoint) {
  const int n = GetPointCount();
  const int a = HandleIndex;
  // Vertices are 0..n-1 and segments n..2n-2; anything else names no handle.
  if (n == 0 || a < 0 || a > 2 * n - 2) return;
  const long double dx = (long double)ToPoint.X - FromPoint.X;
  const long double dy = (long double)ToPoint.Y - FromPoint.Y;
  if (TMyCAD* cad = CAD()) {
    if (a == 0) cad->AttachLinkLineEnd(this, true, RoundPoint(Offset(ScreenPointOf(0), dx, dy)));
    if (a == n - 1) cad->AttachLinkLineEnd(this, false, RoundPoint(Offset(ScreenPointOf(n - 1), dx, dy)));
  }
  if (LinkLineDrawStyle() == lldsFree) {
    // A straight line has no segment to move across: only its vertices follow.
    if (a < n) OffsetPoint(a, static_cast<float>(dx), static_cast<float>(dy));
    return;
  }
  // A route shaped by hand keeps its shape when its end shapes move later.
  if (a != 0 && a != n - 1 && (dx != 0 || dy != 0)) FullRoute = false;

  TArrMyPoint pts(n);
  for (int i = 0; i < n; ++i) pts[i] = ScreenPointOf(i);
  const TGrab grab = PrepareEdit(pts, a, StartShapeIndex() >= 0, EndShapeIndex() >= 0);
  if (grab.Vertex)
    MoveVertex(pts, grab.Index, dx, dy);
  else
    MoveSegment(pts, grab.Index, dx, dy);
  Points.resize(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) SetScreenPoint(static_cast<int>(i), pts[i]);
  GetBoundsPoint(4, Centre);
}

void TMyLinkLine::DrawResizeOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) {
  if (LinkLineDrawStyle() == lldsFree) {
    TMyLine::DrawResizeOutline(Canvas, FromPoint, ToPoint);
    return;
  }
  const int n = GetPointCount();
  const int a = HandleIndex;
  if (n == 0 || a < 0 || a > 2 * n - 2) return;
  const long double dx = (long double)ToPoint.X - FromPoint.X;
  const long double dy = (long double)ToPoint.Y - FromPoint.Y;
  TArrMyPoint pts(n);
  for (int i = 0; i < n; ++i) pts[i] = ScreenPointOf(i);
  const TGrab grab = PrepareEdit(pts, a, StartShapeIndex() >= 0, EndShapeIndex() >= 0);
  const int count = static_cast<int>(pts.size());
  auto at = [&](const TArrMyPoint& From, int i) -> const TMyPoint* {
    return i >= 0 && i < count ? &From[i] : nullptr;
  };
  const int k = grab.Index;
  if (grab.Vertex) {
    TArrMyPoint moved = pts;
    MoveVertex(moved, k, dx, dy);
    DrawChain(Canvas, {at(moved, k), at(moved, k + 1), at(pts, k + 2)});
    DrawChain(Canvas, {at(moved, k), at(moved, k - 1), at(pts, k - 2)});
    return;
  }
  const bool horizontal = TMyLinkLine::SegmentOrientation(pts[k], pts[k + 1]) == 1;
  TArrMyPoint moved = pts;
  moved[k] = Offset(pts[k], horizontal ? 0 : dx, horizontal ? dy : 0);
  moved[k + 1] = Offset(pts[k + 1], horizontal ? 0 : dx, horizontal ? dy : 0);
  DrawChain(Canvas, {at(moved, k), at(moved, k + 1), at(pts, k + 2)});
  DrawChain(Canvas, {at(moved, k), at(pts, k - 1), at(pts, k - 2)});
}
