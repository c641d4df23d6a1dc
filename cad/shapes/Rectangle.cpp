// The box: creation by two presses, the eight handles, the resize in the box's own
// rotated frame, painting, and the size and area texts.
#include "shapes/Rectangle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "control/CAD.h"
#include "components/Services.h"
#include "io/TextUtils.h"

namespace {

// Grabbed corner a and the two corners b and c that follow it, by handle. For a
// side handle b is a itself, so both ends of the dragged side move together.
struct THandleCorners {
  // Indices into the four corners: A is the grabbed corner, B and C are the corners moved with it.
  int A, B, C;
};
// Rows 0 to 3 are corner handles, where B shares A's row and C shares A's column. Rows 4 to 7 are
// the top, right, bottom and left sides. For example, handle 5 moves corners 1 and 2 sideways.
constexpr THandleCorners kHandleCorners[8] = {
    {0, 1, 3}, {1, 0, 2}, {2, 3, 1}, {3, 2, 0}, {0, 0, 1}, {1, 1, 2}, {2, 2, 3}, {3, 3, 0},
};

// Falls back to 96 when there is no screen object or it reports a non-positive density, so the
// unit conversions never divide by zero.
int ScreenPixelsPerInch() {
  const int ppi = Screen ? Screen->PixelsPerInch() : 96;
  return ppi > 0 ? ppi : 96;
}

TPoint RoundPoint(TMyPoint P) { return TPoint{Round(P.X), Round(P.Y)}; }

// Returns P turned about C by Angle, as a value rather than through an out-parameter.
TMyPoint Turned(TMyPoint P, TMyPoint C, float Angle) {
  TMyPoint r;
  RotateMyPoint(P, C, r, Angle);
  return r;
}

}  // namespace

TMyRectangle::TMyRectangle(TMyCAD* ACAD) : TMyShape(ACAD) {}
TMyRectangle::~TMyRectangle() = default;

const TClassInfo& TMyRectangle::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TMyRectangle::StaticClassInfo() {
  // Registers the four side-handle flags by name with their getters and setters.
  static const TClassInfo info =
      TClassInfo::Derive<TMyRectangle>("TMyRectangle", TMyShape::StaticClassInfo())
          .Property("AssociateSideResizing", &TMyRectangle::AssociateSideResizing,
                    &TMyRectangle::SetAssociateSideResizing, false)
          .Property("ShowSideHot", &TMyRectangle::ShowSideHot, &TMyRectangle::SetShowSideHot, true)
          .Property("ShowHorizontalSideHot", &TMyRectangle::ShowHorizontalSideHot,
                    &TMyRectangle::SetShowHorizontalSideHot, true)
          .Property("ShowVerticalSideHot", &TMyRectangle::ShowVerticalSideHot,
                    &TMyRectangle::SetShowVerticalSideHot, true);
  return info;
}

// ---- handles ----

bool TMyRectangle::SideHandlesApply() const {
  // With FShowSideHot off, no side handle applies. Without a control the mode is taken as idle, so
  // the side handles do apply.
  if (!FShowSideHot) return false;
  const uint8_t mode = CAD() ? CAD()->InteractionMode : uint8_t(imIdle);
  // While rotating, only the corners are handles: the rotation tool grabs corners.
  return mode != imRotateSelect && mode != imRotate;
}

bool TMyRectangle::IsHandleShown(int Index) const {
  if (Index >= 0 && Index <= 3) return true;
  if (Index < 4 || Index > 7 || !SideHandlesApply()) return false;
  // Handles 4 and 6 move their sides vertically, so they follow the vertical flag. Handles 5 and 7
  // follow the horizontal flag. Any index outside 0 to 7 is never shown.
  return (Index == 4 || Index == 6) ? FShowVerticalSideHot : FShowHorizontalSideHot;
}

void TMyRectangle::GetPoint(int Index, TMyPoint& P) const {
  if (Index >= 0 && Index <= 3) {
    TMyShape::GetPoint(Index, P);
    return;
  }
  TMyPoint c;
  GetCentre(c);
  // Any other index, or fewer than four corners, gives the origin turned about the centre.
  if (Index >= 4 && Index <= 7 && GetPointCount() >= 4) {
    // Side midpoints are taken in the own frame so that they stay on the sides of
    // a box whose corners have drifted off a true rectangle.
    const float a = Angle();
    TMyPoint q[4];
    for (int i = 0; i < 4; ++i) q[i] = Turned(Points[i], c, -a);
    TMyPoint s;
    switch (Index) {
      // The midpoint of the unturned top side. For example, q0 (0,0) and q1 (10,0) give (5,0),
      // which is then turned back by the angle.
      case 4: s = TMyPoint{static_cast<float>(q[0].X + ((long double)q[1].X - q[0].X) / 2), q[0].Y}; break;
      case 5: s = TMyPoint{q[1].X, static_cast<float>(q[1].Y + ((long double)q[2].Y - q[1].Y) / 2)}; break;
      case 6: s = TMyPoint{static_cast<float>(q[3].X + ((long double)q[2].X - q[3].X) / 2), q[2].Y}; break;
      default: s = TMyPoint{q[0].X, static_cast<float>(q[1].Y + ((long double)q[2].Y - q[1].Y) / 2)}; break;
    }
    P = Turned(s, c, a);
    return;
  }
  P = Turned(TMyPoint{0, 0}, c, Angle());
}

int TMyRectangle::FindHandleAt(TPoint P) {
  HandleIndex = -1;
  const int h = CAD() ? CAD()->HotSize() : 4;
  const long double z = Zoom();
  for (int i = 0; i < 8; ++i) {
    if (!IsHandleShown(i)) continue;
    // During creation, corner handles that do not exist yet are skipped.
    if (i < 4 && i >= GetPointCount()) continue;
    TMyPoint p;
    GetPoint(i, p);
    // The handle's model point is scaled to screen by the zoom. The hit box is half-open. For
    // example, with h = 4, a handle at (50,50) catches 46 to 53 on each axis.
    const int x = Round(p.X * z), y = Round(p.Y * z);
    // Later handles win, so a side handle beats a corner in a tiny box.
    if (x - h <= P.X && P.X < x + h && y - h <= P.Y && P.Y < y + h) HandleIndex = i;
  }
  return HandleIndex;
}

TCursor TMyRectangle::GetCursorAt(int X, int Y) {
  const int handle = FindHandleAt(TPoint{X, Y});
  if (handle < 0) return crCross;
  // Side handles get the straight resize cursors that match the axis their side moves along.
  if (handle == 4 || handle == 6) return crSizeNS;
  if (handle == 5 || handle == 7) return crSizeWE;
  const long double z = Zoom();
  // A corner picks its diagonal by the mouse's quadrant around Centre in model coordinates. On a
  // line through the centre the later test wins. For example, x == cx with y < cy gives NESW.
  const long double x = X / z, y = Y / z, cx = Centre.X, cy = Centre.Y;
  TCursor cursor = crCross;
  if (x <= cx && y <= cy) cursor = crSizeNWSE;
  if (x <= cx && y >= cy) cursor = crSizeNESW;
  if (x >= cx && y <= cy) cursor = crSizeNESW;
  if (x >= cx && y >= cy) cursor = crSizeNWSE;
  return cursor;
}

void TMyRectangle::DrawHotPoints(TCanvas& Canvas) {
  const long double z = Zoom();
  auto screen = [&](int i) {
    TMyPoint p;
    GetPoint(i, p);
    return TMyPoint{static_cast<float>(p.X * z), static_cast<float>(p.Y * z)};
  };
  if (CAD() && CAD()->HotShow()) {
    for (int i = 0; i < 4 && i < GetPointCount(); ++i) DrawHandle(Canvas, screen(i));
    if (SideHandlesApply() && GetPointCount() >= 4) {
      if (FShowVerticalSideHot) {
        DrawHandle(Canvas, screen(4));
        DrawHandle(Canvas, screen(6));
      }
      if (FShowHorizontalSideHot) {
        DrawHandle(Canvas, screen(5));
        DrawHandle(Canvas, screen(7));
      }
    }
  }
  // The Info handle is drawn even when the hot points are hidden.
  DrawInfoHandle(Canvas);
}

// ---- creation ----

void TMyRectangle::AddPoint(TPoint P) {
  // The first press is stored as it is. After the second corner set, further presses are ignored.
  if (Points.empty()) {
    AddMyPoint(PointToMyPoint(P));
    return;
  }
  if (Points.size() != 1) return;
  const long double z = Zoom();
  // The first corner is taken back to screen scale to compare it with the press.
  const float x0 = static_cast<float>(Points[0].X * z), y0 = static_cast<float>(Points[0].Y * z);
  const float X = static_cast<float>(P.X), Y = static_cast<float>(P.Y);
  // A press on the same row or column would make a box of no area: wait for another.
  if (X == x0 || Y == y0) return;
  AddMyPoint(TMyPoint{X, y0});
  AddMyPoint(TMyPoint{X, Y});
  // The other three corners follow in order, so corner 2 is always the press itself, opposite
  // corner 0, and corners 1 and 3 share its row and its column.
  AddMyPoint(TMyPoint{x0, Y});
}

// A refused second press leaves one point, so creation goes on.
bool TMyRectangle::IsCreationComplete(TMouseButton, TPoint) { return GetPointCount() == 4; }

// ---- centre ----

void TMyRectangle::GetCentre(TMyPoint& P) const { GetBoundsPoint(4, P); }

void TMyRectangle::GetScreenCentre(TMyPoint& P) const {
  TMyPoint c;
  GetCentre(c);
  ToScreen(c, P);
}

// ---- resize ----

void TMyRectangle::GetOwnFrameBounds(TMyPoint& LT, TMyPoint& RB) {
  const float a = Angle();
  // Turned through the setter, as the rotation tool turns the shape (members too).
  if (a != 0) SetAngle(-a);
  // LT and RB are the box's extent in its own unrotated frame, in model units. The outline caller
  // scales them by the zoom itself.
  const TMyRect r = MyPointsBounds(Points);
  if (a != 0) SetAngle(a);
  LT = TMyPoint{r.Left, r.Top};
  RB = TMyPoint{r.Right, r.Bottom};
}

// Works in the box's own frame. It returns false and leaves Corners untouched for a bad handle or
// a refused move. It is shared by the model-scale resize and the screen-scale outline, so the
// outline shows exactly what the resize will do.
bool TMyRectangle::ComputeResize(std::array<TMyPoint, 4>& Corners, TMyPoint C, TMyPoint T, TMyPoint LT,
                                 TMyPoint RB) const {
  if (HandleIndex < 0 || HandleIndex > 7) return false;
  const THandleCorners hc = kHandleCorners[HandleIndex];
  const float a = Angle();
  const TMyPoint A = Turned(Corners[hc.A], C, -a);
  const TMyPoint t = Turned(T, C, -a);
  const TMyPoint RT{RB.X, LT.Y}, LB{LT.X, RB.Y};
  // The grabbed corner stays on its own side of the opposite corner in both axes.
  const bool accepted = (A.X <= C.X && A.Y <= C.Y && t.X <= RB.X && t.Y <= RB.Y) ||
                        (A.X >= C.X && A.Y >= C.Y && t.X >= LT.X && t.Y >= LT.Y) ||
                        (A.X >= C.X && A.Y <= C.Y && t.X >= LB.X && t.Y <= LB.Y) ||
                        (A.X <= C.X && A.Y >= C.Y && t.X <= RT.X && t.Y >= RT.Y);
  if (!accepted) return false;
  const bool side = HandleIndex >= 4;
  // For a side handle, the delta runs from its corner to the target, with the axis that the side
  // does not move along zeroed.
  long double dx = (long double)t.X - A.X, dy = (long double)t.Y - A.Y;
  if (HandleIndex == 4 || HandleIndex == 6) dx = 0;
  if (HandleIndex == 5 || HandleIndex == 7) dy = 0;
  // A corner goes straight to the target. A side leaves A to be moved as B.
  if (!side) Corners[hc.A] = Turned(t, C, a);
  TMyPoint b = Turned(Corners[hc.B], C, -a);
  // B shares A's row, so it takes dy; for a side it also takes dx, as it is A itself. C takes dx
  // and, for a side, dy. This keeps right angles in the own frame.
  b.Y = static_cast<float>(b.Y + dy);
  if (side) b.X = static_cast<float>(b.X + dx);
  Corners[hc.B] = Turned(b, C, a);
  TMyPoint c = Turned(Corners[hc.C], C, -a);
  c.X = static_cast<float>(c.X + dx);
  if (side) c.Y = static_cast<float>(c.Y + dy);
  Corners[hc.C] = Turned(c, C, a);
  return true;
}

void TMyRectangle::ResizeByHandle(TMyPoint, TMyPoint ToPoint) {
  if (GetPointCount() == 4 && HandleIndex >= 0 && HandleIndex <= 7) {
    const long double z = Zoom();
    // The target is brought to model units by dividing by the zoom. FromPoint is not needed
    // because the grabbed corner goes to the target directly.
    const TMyPoint T{static_cast<float>(ToPoint.X / z), static_cast<float>(ToPoint.Y / z)};
    TMyPoint C;
    GetCentre(C);
    TMyPoint LT, RB;
    GetOwnFrameBounds(LT, RB);
    std::array<TMyPoint, 4> corners{Points[0], Points[1], Points[2], Points[3]};
    if (ComputeResize(corners, C, T, LT, RB))
      for (int i = 0; i < 4; ++i) Points[i] = corners[i];
  }
  // The centre is refreshed even when nothing moved.
  GetBoundsPoint(4, Centre);
}

void TMyRectangle::DrawResizeOutline(TCanvas& Canvas, TPoint, TPoint ToPoint) {
  if (GetPointCount() != 4 || HandleIndex < 0 || HandleIndex > 7) return;
  const long double z = Zoom();
  std::array<TMyPoint, 4> corners;
  for (int i = 0; i < 4; ++i) GetScreenPoint(i, corners[i]);
  TMyPoint C;
  GetScreenCentre(C);
  TMyPoint LT, RB;
  // The own-frame bounds come in model units and are scaled to screen to match the screen corners
  // and centre.
  GetOwnFrameBounds(LT, RB);
  LT = TMyPoint{static_cast<float>(LT.X * z), static_cast<float>(LT.Y * z)};
  RB = TMyPoint{static_cast<float>(RB.X * z), static_cast<float>(RB.Y * z)};
  const TMyPoint T{static_cast<float>(ToPoint.X), static_cast<float>(ToPoint.Y)};
  // A refused move draws nothing: the previous XOR outline is simply not renewed.
  if (!ComputeResize(corners, C, T, LT, RB)) return;
  TArrPoint pts;
  for (const TMyPoint& p : corners) pts.push_back(RoundPoint(p));
  DrawBoxOutline(Canvas, pts);
}

// ---- outlines ----

void TMyRectangle::DrawBoxOutline(TCanvas& Canvas, const TArrPoint& Pts) {
  // Joins the points in order and back to the first; an empty list draws nothing.
  if (Pts.empty()) return;
  Canvas.MoveTo(Pts[0].X, Pts[0].Y);
  for (size_t i = 1; i < Pts.size(); ++i) Canvas.LineTo(Pts[i].X, Pts[i].Y);
  Canvas.LineTo(Pts[0].X, Pts[0].Y);
}

void TMyRectangle::DrawDragOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) {
  // The corners are rounded first, then shifted by the whole-pixel drag delta.
  const int dx = ToPoint.X - FromPoint.X, dy = ToPoint.Y - FromPoint.Y;
  TArrPoint pts;
  for (int i = 0; i < GetPointCount() && i < 4; ++i) {
    TMyPoint p;
    GetScreenPoint(i, p);
    const TPoint q = RoundPoint(p);
    pts.push_back(TPoint{q.X + dx, q.Y + dy});
  }
  DrawBoxOutline(Canvas, pts);
}

void TMyRectangle::DrawRubberBand(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) {
  // During creation the box is axis-aligned, from the first press to the mouse.
  Canvas.Rectangle(FromPoint.X, FromPoint.Y, ToPoint.X, ToPoint.Y);
}

void TMyRectangle::DrawRotateOutline(TCanvas& Canvas, TMyPoint ACentre, double AAngle) {
  TArrPoint pts;
  for (int i = 0; i < GetPointCount() && i < 4; ++i) {
    TMyPoint p;
    GetScreenPoint(i, p);
    // The screen corners are turned about ACentre, with the angle narrowed to float.
    pts.push_back(RoundPoint(Turned(p, ACentre, static_cast<float>(AAngle))));
  }
  DrawBoxOutline(Canvas, pts);
}

// ---- texts ----

void TMyRectangle::GetMeasureText(TPoint P1, TPoint P2, std::string& Text) {
  // This scale brings a screen distance to the control's ratio at zoom 1. For example, 96 px at 96
  // ppi with zoom 2 and ratio 1 gives 25.4 mm times 0.5, so 12.70 mm.
  const long double s = (CAD() ? CAD()->Ratio() : 1.0) / Zoom();
  const long double w = std::abs((long double)P2.X - P1.X), h = std::abs((long double)P2.Y - P1.Y);
  const long double ppi = ScreenPixelsPerInch();
  const long double wmm = w * 25.4L / ppi, hmm = h * 25.4L / ppi;
  long double wv = 0, hv = 0;
  const char* unit = "";
  const TUnits u = CAD() ? CAD()->TheUNIT() : mm;
  switch (u) {
    case pixel: wv = w * s; hv = h * s; unit = "pixel(s)"; break;
    case mm: wv = wmm * s; hv = hmm * s; unit = "mm"; break;
    case cm: wv = wmm * s / 10; hv = hmm * s / 10; unit = "cm"; break;
    case dm: wv = wmm * s / 100; hv = hmm * s / 100; unit = "dm"; break;
    case m: wv = wmm * s / 1000; hv = hmm * s / 1000; unit = "m"; break;
    case inch: wv = wmm * s / 25.4L; hv = hmm * s / 25.4L; unit = "in"; break;
  }
  // A lone carriage return separates the two read-outs: the value label breaks there.
  Text = "m=" + FormatFixed(wv, 9, 2) + " " + unit + "\r" + "n=" + FormatFixed(hv, 9, 2) + unit;
}

void TMyRectangle::UpdateInfo(std::string& Text) {
  // The product of the unrotated width and height is passed on as the area in model pixels
  // squared.
  SetAreaInfo(GetUnrotatedWidth() * GetUnrotatedHeight(), Text);
}

void TMyRectangle::SetAreaInfo(long double Area, std::string& Text) {
  const long double R = CAD() ? CAD()->Ratio() : 1.0;
  const long double ppi = ScreenPixelsPerInch();
  // For example, an area of 18432 at 96 ppi with ratio 1 gives 2 inch2, 1290.32 mm2 or 12.90 cm2.
  const long double px = Area * R * R;
  const long double mm2 = px / (ppi * ppi) * 25.4L * 25.4L;
  long double v = 0;
  const char* unit = "";
  switch (CAD() ? CAD()->TheUNIT() : mm) {
    case pixel: v = px; unit = "pixel(s)2"; break;
    case mm: v = mm2; unit = "mm2"; break;
    case cm: v = mm2 / 100; unit = "cm2"; break;
    case dm: v = mm2 / 10000; unit = "dm2"; break;
    case m: v = mm2 / 1000000; unit = "m2"; break;
    case inch: v = px / (ppi * ppi); unit = "inch2"; break;
  }
  Text = "Area=" + FormatFixed(v, 9, 2) + unit;
  SetInfo(Text);
}

// ---- painting and hit test ----

void TMyRectangle::DrawBox(TCanvas& Canvas) {
  // The canvas is prepared before the corner check, so it is set up even for an unfinished box.
  PrepareCanvas(Canvas);
  if (GetPointCount() < 4) return;
  // Kept by the thread: the boxes of a paint are drawn one after another.
  thread_local TArrPoint pts;
  pts.clear();
  for (int i = 0; i < 4; ++i) {
    TMyPoint p;
    GetScreenPoint(i, p);
    pts.push_back(RoundPoint(p));
  }
  // The first corner is repeated so the five-point outline closes.
  pts.push_back(pts[0]);
  FillOutline(Canvas, pts, static_cast<int>(pts.size()), true);
}

TMyShape::TPaintReach TMyRectangle::PaintReach() const {
  // Only a plain box keeps to its points and its pen (PenReach, with its miters);
  // the shapes built on it (pictures, groups) paint by rules of their own.
  if (typeid(*this) != typeid(TMyRectangle)) return {};
  return {false, 0, 0};
}

void TMyRectangle::Draw(TCanvas& Canvas) {
  DrawBox(Canvas);
  DrawInfoText(Canvas);
}

bool TMyRectangle::PointInShape(TCanvas&, TPoint P) {
  // Fewer than four corners never hit. The test uses the four rounded screen corners.
  if (GetPointCount() < 4) return false;
  TArrPoint pts;
  for (int i = 0; i < 4; ++i) {
    TMyPoint p;
    GetScreenPoint(i, p);
    pts.push_back(RoundPoint(p));
  }
  const std::unique_ptr<TRegion> region = CreatePolygonRgn(pts, ALTERNATE);
  return region && PtInRegion(*region, P.X, P.Y);
}

// ---- copies ----

void TMyRectangle::CopyFrom(const TMyShape& Source) {
  // Copying onto itself does nothing. The base state is copied first. The side-handle flags are
  // copied only from a TMyRectangle or a class derived from it; from other sources the flags
  // already set are kept.
  if (&Source == this) return;
  TMyShape::CopyFrom(Source);
  // Pasted and restored boxes keep the handles their original showed.
  if (const auto* box = dynamic_cast<const TMyRectangle*>(&Source)) {
    FAssociateSideResizing = box->FAssociateSideResizing;
    FShowSideHot = box->FShowSideHot;
    FShowHorizontalSideHot = box->FShowHorizontalSideHot;
    FShowVerticalSideHot = box->FShowVerticalSideHot;
  }
}
