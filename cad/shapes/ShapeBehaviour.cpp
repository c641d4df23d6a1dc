// The base behaviour of the shape's virtual interface (moves, rotation, flips,
// measurement texts, copies) and the geometry that the control and the shape
// classes share, plus the registration of the published properties.
#include <cmath>
#include <numbers>

#include "graphics/Bitmap.h"
#include "control/CAD.h"
#include "components/Services.h"
#include "shapes/Shape.h"
#include "io/TextUtils.h"

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

// Returns the screen's pixels per inch, falling back to 96 when Screen reports zero or a negative
// value, so the measurement text never divides by zero.
int ScreenPixelsPerInch() {
  const int ppi = Screen->PixelsPerInch();
  return ppi > 0 ? ppi : 96;
}

}  // namespace

// The subtraction is done in double, so the screen delta cannot overflow int; for example, From
// (10,20) to (15,18) becomes MoveBy(5,-2).
void TMyShape::MoveFromTo(TPoint FromPoint, TPoint ToPoint) {
  MoveBy(static_cast<double>(ToPoint.X) - FromPoint.X, static_cast<double>(ToPoint.Y) - FromPoint.Y);
}

// DX and DY are screen pixels. They are divided by Zoom to get model units: at zoom 2, DX = 10
// moves every point by 5. Points, LinkPoints, Centre and InfoPos all shift by the same amount, and
// FAngle is left alone.
void TMyShape::MoveBy(double DX, double DY) {
  // A zero move returns before Zoom is read, so nothing is rounded through float.
  if (DX == 0 && DY == 0) return;
  const long double z = Zoom();
  const long double dx = DX / z, dy = DY / z;
  auto move = [dx, dy](TMyPoint& p) { p = TMyPoint{static_cast<float>(p.X + dx), static_cast<float>(p.Y + dy)}; };
  for (TMyPoint& p : Points) move(p);
  for (TMyPoint& p : LinkPoints) move(p);
  move(Centre);
  move(InfoPos);
}

void TMyShape::FinishCreation(TPoint DownPoint, TPoint UpPoint) {
  GetBoundsPoint(4, Centre);
  const TMyRect r = MyPointsBounds(Points);
  // The info text is placed at the centre's X, 10 model units below the bottom of the points'
  // bounds; a bottom of 100 puts InfoPos.Y at 110.
  InfoPos = TMyPoint{Centre.X, static_cast<float>((long double)r.Bottom + 10)};
}

// The screen distance between the two points is turned into inches through the pixels per inch,
// then scaled by Ratio/Zoom. For (0,0) to (96,0) at 96 ppi, zoom 1 and ratio 1, d is 1 inch, which
// gives 25.40 mm or 96 pixel(s). Without a control, the ratio is 1 and the unit is mm. A unit
// outside the switch leaves Text unchanged.
void TMyShape::GetMeasureText(TPoint P1, TPoint P2, std::string& Text) {
  const long double ratio = FCAD ? FCAD->Ratio() : 1.0;
  const long double f = ratio / Zoom();
  const long double ppi = ScreenPixelsPerInch();
  const long double dx = (long double)P2.X - P1.X, dy = (long double)P2.Y - P1.Y;
  const long double d = std::sqrt(dx * dx + dy * dy) / ppi;
  const TUnits unit = FCAD ? FCAD->TheUNIT() : mm;
  switch (unit) {
    // Multiplying back by ppi cancels the inch conversion, so pixels are the zoom-corrected screen
    // length.
    case pixel: Text = FormatFixed(f * d * ppi, 9, 0) + " pixel(s)"; break;
    case mm: Text = FormatFixed(f * d * 25.4L, 9, 2) + " mm"; break;
    case cm: Text = FormatFixed(f * d * 25.4L / 10, 9, 2) + " cm"; break;
    case dm: Text = FormatFixed(f * d * 25.4L / 100, 9, 2) + " dm"; break;
    case m: Text = FormatFixed(f * d * 25.4L / 1000, 9, 2) + " m"; break;
    case inch: Text = FormatFixed(f * d, 9, 2) + " in"; break;
  }
}

TCursor TMyShape::GetCursorAt(int X, int Y) { return crCross; }

// A shape with no points returns at once, so its angle, centre and info position stay as they
// were. The vertices go through GetPoint/SetPoint, while link points, InfoPos and Centre are
// rotated in place about ACentre.
void TMyShape::Rotate(TMyPoint ACentre, double AAngle) {
  if (Points.empty()) return;
  const float a = static_cast<float>(AAngle);
  for (int i = 0; i < GetPointCount(); ++i) {
    TMyPoint p, r;
    GetPoint(i, p);
    RotateMyPoint(p, ACentre, r, a);
    SetPoint(i, r);
  }
  for (TMyPoint& p : LinkPoints) RotateMyPoint(p, ACentre, p, a);
  RotateMyPoint(InfoPos, ACentre, InfoPos, a);
  RotateMyPoint(Centre, ACentre, Centre, a);
  // The turn is added to the stored angle in long double and then brought back into range by
  // NormalizeAngle.
  FAngle = static_cast<float>((long double)FAngle + a);
  NormalizeAngle(FAngle);
}

// The screen point is converted to model coordinates before it is stored.
void TMyShape::AddPoint(TPoint P) { AddMyPoint(PointToMyPoint(P)); }

// Full copy: name, list position, children, link lines, parent and multi-line info come along.
// RestoreFrom, below, keeps this shape's own values for those. Copying onto itself does nothing.
void TMyShape::CopyFrom(const TMyShape& Source) {
  if (&Source == this) return;
  CopyModel(Source, true);
}

void TMyShape::RestoreFrom(const TMyShape& Source) {
  if (&Source == this) return;
  CopyModel(Source, false);
}

// Full chooses between a complete copy (CopyFrom) and a model-only restore (RestoreFrom) that
// keeps this shape's identity and links. Number is set before the control is told, so its rebuilt
// tables see the new number.
void TMyShape::CopyModel(const TMyShape& Source, bool Full) {
  if (Full) SetName(Source.Name());
  FTag = Source.FTag;
  FCaption = Source.FCaption;
  Number = Source.Number;
  // The control's tables by number and name (and of where shapes lie) may be stale,
  // unless this is a copy outside its list (one kept for undo).
  if (FCAD && FCAD->GetShapeByIndex(ListIndex) == this) FCAD->ShapesChanged();
  LayerId = Source.LayerId;
  // Any handle being dragged on this shape is forgotten.
  HandleIndex = -1;
  // A source without a gradient bitmap drops this one. Otherwise the existing bitmap is reused, or
  // one is created, and then filled from the source.
  if (!Source.GradientBitmap) {
    GradientBitmap.reset();
  } else {
    if (!GradientBitmap) GradientBitmap = std::make_unique<TBitmap>();
    GradientBitmap->Assign(*Source.GradientBitmap);
  }
  FColorBegin = Source.FColorBegin;
  FColorEnd = Source.FColorEnd;
  FGradientStyle = Source.FGradientStyle;
  FIsFlipHorz = Source.FIsFlipHorz;
  FIsFlipVert = Source.FIsFlipVert;
  FLocked = Source.FLocked;
  FInfo = Source.FInfo;
  KeepInfoLength();
  // The pen and brush copies fire StyleChanged, so a copied group hands its style
  // down to its members, unless the control is Loading (as Undo sets it: there
  // each member has its own record).
  FPen->Assign(*Source.FPen);
  CopyBrush(*Source.FBrush);
  FFont->Assign(*Source.FFont);
  Points = Source.Points;
  LinkPoints = Source.LinkPoints;
  if (Full) {
    ListIndex = Source.ListIndex;
    Children = Source.Children;
    LinkLines = Source.LinkLines;
    ParentIndex = Source.ParentIndex;
  }
  // Centre is rebuilt from the points just copied rather than taken from the source, so this must
  // follow the Points assignment.
  FAngle = Source.FAngle;
  GetBoundsPoint(4, Centre);
  InfoPos = Source.InfoPos;
  FUserData->Assign(*Source.FUserData);
  if (Full) {
    // A copy makes no list for a source that has none (an undo copy of every shape).
    if (Source.FMultiInfo)
      MultiInfo()->Assign(*Source.FMultiInfo);
    else if (FMultiInfo)
      FMultiInfo->Clear();
    FMultiInfoAlignment = Source.FMultiInfoAlignment;
  }
}

// The base shape draws only its info text; the outline is left to derived shapes.
void TMyShape::Draw(TCanvas& Canvas) { DrawInfoText(Canvas); }

// The mirror axis is the centre of the topmost group when a control exists, so every member of a
// group flips about one line. Each X becomes 2·cx − X: with cx = 50, X = 30 becomes 70.
void TMyShape::FlipHorizontal() {
  TMyPoint c;
  if (FCAD)
    FCAD->GetTopGroup(this)->GetCentre(c);
  else
    GetCentre(c);
  const long double cx2 = 2.0L * c.X;
  for (int i = 0; i < GetPointCount(); ++i) {
    TMyPoint p;
    GetPoint(i, p);
    SetPoint(i, TMyPoint{static_cast<float>(cx2 - p.X), p.Y});
  }
  for (TMyPoint& p : LinkPoints) p.X = static_cast<float>(cx2 - p.X);
  Centre.X = static_cast<float>(cx2 - Centre.X);
  InfoPos.X = static_cast<float>(cx2 - InfoPos.X);
  // A rotated shape's angle θ becomes π − θ; an angle of zero stays zero.
  if (FAngle != 0) FAngle = static_cast<float>(kPi - FAngle);
  FIsFlipHorz = !FIsFlipHorz;
  UpdateGradient();  // the pattern follows the flip, whoever flipped the shape
  RepaintHost();
}

// Same as the horizontal flip, mirroring Y about the group's centre: Y becomes 2·cy − Y.
void TMyShape::FlipVertical() {
  TMyPoint c;
  if (FCAD)
    FCAD->GetTopGroup(this)->GetCentre(c);
  else
    GetCentre(c);
  const long double cy2 = 2.0L * c.Y;
  for (int i = 0; i < GetPointCount(); ++i) {
    TMyPoint p;
    GetPoint(i, p);
    SetPoint(i, TMyPoint{p.X, static_cast<float>(cy2 - p.Y)});
  }
  for (TMyPoint& p : LinkPoints) p.Y = static_cast<float>(cy2 - p.Y);
  Centre.Y = static_cast<float>(cy2 - Centre.Y);
  InfoPos.Y = static_cast<float>(cy2 - InfoPos.Y);
  // Mirroring top to bottom reverses the turn, so the angle is negated; zero stays zero.
  if (FAngle != 0) FAngle = -FAngle;
  FIsFlipVert = !FIsFlipVert;
  UpdateGradient();  // the pattern follows the flip, whoever flipped the shape
  RepaintHost();
}

void TMyShape::GetScreenCentre(TMyPoint& P) const { ToScreen(Centre, P); }

// An index outside Points yields (0,0) instead of failing.
void TMyShape::GetPoint(int Index, TMyPoint& P) const {
  P = IsValidPointIndex(Index, Points) ? Points[Index] : TMyPoint{0, 0};
}

namespace {

// Bounds of the shape's points in its own (unrotated) frame.
TMyRect UnrotatedBounds(const TMyShape& s) {
  // Each point is turned back by the shape's angle about Centre, so the bounds are taken as if the
  // shape were unrotated.
  TArrMyPoint pts(s.GetPointCount());
  for (int i = 0; i < s.GetPointCount(); ++i) {
    TMyPoint p;
    s.GetPoint(i, p);
    RotateMyPoint(p, s.Centre, pts[i], -s.Angle());
  }
  return MyPointsBounds(pts);
}

}  // namespace

float TMyShape::GetUnrotatedWidth() const {
  const TMyRect r = UnrotatedBounds(*this);
  return static_cast<float>((long double)r.Right - r.Left);
}

float TMyShape::GetUnrotatedHeight() const {
  // Measured between the meeting points of the box edges; for a box of no width
  // both edges are vertical lines, whose meeting point lies halfway, so the
  // height comes out halved there.
  const TMyRect r = UnrotatedBounds(*this);
  const long double h = (long double)r.Bottom - r.Top;
  return static_cast<float>(r.Right == r.Left ? h / 2 : h);
}

double TMyShape::GetRotateAngle(TMyPoint FromPoint, TMyPoint ToPoint, TMyPoint ACentre, bool Constrain) const {
  // A drag starting on the centre has no direction to turn from: no turn.
  if (FromPoint == ACentre) return 0.0;
  const long double a1 = VectorAngle(FromPoint, ACentre);
  // An end point on the centre counts as angle 0 instead of calling VectorAngle with no direction.
  const long double a2 = (ToPoint == ACentre) ? 0.0L : VectorAngle(ToPoint, ACentre);
  long double result = a2 - a1;
  const int k = FCAD ? FCAD->RotateConstraintDegree() : 0;
  // With a constraint of k degrees, the turn snaps to the nearest multiple: at k = 15, 0.4 rad
  // (about 22.9°) gives 22.9/15 ≈ 1.53, which rounds to 2, so 30° (about 0.5236 rad).
  if (k >= 1) {
    const long double degrees = result * 180.0L / kPi;
    result = (long double)Round(degrees / k) * k * kPi / 180.0L;
  }
  return static_cast<double>(result);
}

// Each point is turned back by the angle about ACentre, scaled away from FixedPoint on the
// unrotated axes, then turned forward again. With FixedPoint.X = 0 and ScaleX 1.5, an unrotated X
// of 10 becomes 15.
void TMyShape::ScaleBy(TMyPoint FixedPoint, TMyPoint ACentre, double ScaleX, double ScaleY, TMyPoint Spare) {
  float a = FAngle;
  // A rotated member of a group uses the top group's angle, so it stretches along the group's axes
  // rather than its own.
  if (a != 0 && FCAD && HasParent()) {
    const TMyShape* top = FCAD->GetTopGroup(this);
    if (top != this && top->FAngle != a) a = top->FAngle;
  }
  auto scale = [&](TMyPoint p) {
    TMyPoint q;
    RotateMyPoint(p, ACentre, q, -a);
    q.X = static_cast<float>(FixedPoint.X + ((long double)q.X - FixedPoint.X) * ScaleX);
    q.Y = static_cast<float>(FixedPoint.Y + ((long double)q.Y - FixedPoint.Y) * ScaleY);
    TMyPoint r;
    RotateMyPoint(q, ACentre, r, a);
    return r;
  };
  for (int i = 0; i < GetLinkPointCount(); ++i) SetLinkPoint(i, scale(LinkPoints[i]));
  for (int i = 0; i < GetPointCount(); ++i) {
    TMyPoint p;
    GetPoint(i, p);
    SetPoint(i, scale(p));
  }
  InfoPos = scale(InfoPos);
  // InfoPos is scaled like a point, but Centre is recomputed from the new vertices.
  GetBoundsPoint(4, Centre);
}

// R starts as P and stays there when no shape or control is given. Otherwise P is pushed 25·Zoom
// screen pixels beyond the nearest side of the shape's rounded screen bounds, keeping the other
// coordinate. For bounds 100..200 × 50..150, P (105,120) and zoom 1, the left gap of 5 is
// smallest, so R is (75,120).
void TMyShape::GetSideStubPoint(const TMyShape* AShape, TMyPoint P, TMyPoint& R) const {
  R = P;
  if (!AShape || !FCAD) return;
  const long double z = 25.0L * Zoom();
  const TMyRect b = FCAD->GetShapesScreenBounds(TArrMyShape{const_cast<TMyShape*>(AShape)});
  const long double L = Round(b.Left), T = Round(b.Top), Rt = Round(b.Right), B = Round(b.Bottom);
  const long double dl = P.X - L, dr = Rt - P.X, dt = P.Y - T, db = B - P.Y;
  const long double mn = std::min(std::min(dl, dr), std::min(dt, db));
  // Each later side overrides an earlier one on a tie.
  if (mn == dl) R = TMyPoint{static_cast<float>(L - z), P.Y};
  if (mn == dr) R = TMyPoint{static_cast<float>(Rt + z), P.Y};
  if (mn == dt) R = TMyPoint{P.X, static_cast<float>(T - z)};
  if (mn == db) R = TMyPoint{P.X, static_cast<float>(B + z)};
}

// ---- run-time type information ----

const TClassInfo& TMyShape::ClassInfo() const { return StaticClassInfo(); }

// The table is built once, on the first call, as a static local, and it inherits TComponent's
// entries. Properties given a trailing value register that as their default; UserData has only a
// getter.
const TClassInfo& TMyShape::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TMyShape>("TMyShape", TComponent::StaticClassInfo())
          .Property("Name", &TMyShape::Name, &TMyShape::SetName)
          .Property("Angle", &TMyShape::Angle, &TMyShape::SetAngle)
          .Property("Brush", &TMyShape::Brush, &TMyShape::SetBrush)
          .Property("Caption", &TMyShape::Caption, &TMyShape::SetCaption)
          .Property("CaptionShow", &TMyShape::CaptionShow, &TMyShape::SetCaptionShow, true)
          .Property("ColorBegin", &TMyShape::ColorBegin, &TMyShape::SetColorBegin, TypeInfoColor(), 0xFFFFFF)
          .Property("ColorEnd", &TMyShape::ColorEnd, &TMyShape::SetColorEnd, TypeInfoColor(), 0)
          .Property("Font", &TMyShape::Font, &TMyShape::SetFont)
          .Property("GradientStyle", &TMyShape::GradientStyle, &TMyShape::SetGradientStyle, gsNone)
          .Property("HotShow", &TMyShape::HotShow, &TMyShape::SetHotShow)
          .Property("Info", &TMyShape::Info, &TMyShape::SetInfo)
          .Property("IsFlipHorz", &TMyShape::IsFlipHorz, &TMyShape::SetIsFlipHorz)
          .Property("IsFlipVert", &TMyShape::IsFlipVert, &TMyShape::SetIsFlipVert)
          .Property("Locked", &TMyShape::Locked, &TMyShape::SetLocked)
          .Property("LogHeight", &TMyShape::LogHeight, &TMyShape::SetLogHeight)
          .Property("LogUse", &TMyShape::LogUse, &TMyShape::SetLogUse)
          .Property("LogWidth", &TMyShape::LogWidth, &TMyShape::SetLogWidth)
          .Property("MultiInfo", &TMyShape::MultiInfo, &TMyShape::SetMultiInfo)
          .Property("MultiInfoAlignment", &TMyShape::MultiInfoAlignment, &TMyShape::SetMultiInfoAlignment,
                    taCenter)
          .Event("OnClick", &TMyShape::OnClick)
          .Property("Pen", &TMyShape::Pen, &TMyShape::SetPen)
          .Property("PenStyleJoinType", &TMyShape::PenStyleJoinType, &TMyShape::SetPenStyleJoinType)
          .Property("PenStyleEndCapType", &TMyShape::PenStyleEndCapType, &TMyShape::SetPenStyleEndCapType)
          .Property("ResizeEnable", &TMyShape::ResizeEnable, &TMyShape::SetResizeEnable)
          .Property("RotateEnable", &TMyShape::RotateEnable, &TMyShape::SetRotateEnable)
          .Property("Tag", &TMyShape::Tag, &TMyShape::SetTag)
          .Property("UserData", &TMyShape::UserData)
          .Property("Visible", &TMyShape::Visible, &TMyShape::SetVisible);
  return info;
}
