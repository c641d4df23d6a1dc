// The shape base: construction from the control's defaults, the published setters
// with their change handlers and group propagation, the gradient rebuild and the
// accessors of points and lists.
#include "shapes/Shape.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "graphics/Bitmap.h"
#include "routines/BitmapRoutines.h"
#include "control/CAD.h"
#include "shapes/Gradient.h"

namespace {

TGradientPattern GPatterns[gsNone + 1] = {};

// Keeps a group tree that refers to itself (a damaged file) from recursing forever.
class TReentryGuard {
 public:
  explicit TReentryGuard(bool& flag) : FFlag(flag), FEntered(!flag) { FFlag = true; }
  ~TReentryGuard() {
    if (FEntered) FFlag = false;
  }
  bool Entered() const { return FEntered; }

 private:
  bool& FFlag;
  bool FEntered;
};

}  // namespace

void RegisterGradientPattern(TGradientStyle Style, TGradientPattern Pattern) {
  if (Style <= gsNone) GPatterns[Style] = Pattern;
}

// A routine registered for a style (tests install counting ones) replaces the
// built-in pattern of that style.
TGradientPattern GetGradientPattern(TGradientStyle Style) {
  if (Style > gsNone) return nullptr;
  return GPatterns[Style] ? GPatterns[Style] : GradientPatterns[Style];
}

TGradientRamp MakeGradientRamp(TColor ColorBegin, TColor ColorEnd) {
  const TColor b = ColorToRGB(ColorBegin);
  const TColor e = ColorToRGB(ColorEnd);
  const int bc[3] = {GetBValue(b), GetGValue(b), GetRValue(b)};
  const int ec[3] = {GetBValue(e), GetGValue(e), GetRValue(e)};
  TGradientRamp ramp{};
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) ramp[i][c] = static_cast<uint8_t>(bc[c] + (i * (ec[c] - bc[c])) / 255);
  return ramp;
}

TMyShape::TMyShape(TMyCAD* ACAD) : TComponent(nullptr), FCAD(ACAD) {
  FPen = std::make_unique<TPen>();
  if (FCAD) {
    SetPenStyleJoinType(FCAD->PenStyleJoinType());
    FPenStyleEndCapType = FCAD->PenStyleEndCapType();
  }
  FBrush = std::make_unique<TBrush>();
  FFont = std::make_unique<TFont>();
  if (FCAD) {
    FPen->Assign(*FCAD->Pen());
    CopyBrush(*FCAD->Brush());
    FFont->Assign(*FCAD->Font());
  }
  FPen->OnChange = [this](TObject* Sender) {
    KeepBoxStyle();
    StyleChanged(Sender);
  };
  FBrush->OnChange = [this](TObject* Sender) { StyleChanged(Sender); };
  FFont->OnChange = [this](TObject* Sender) {
    KeepBoxStyle();
    FontChanged(Sender);
  };
  KeepBoxStyle();
  if (FCAD) {
    FResizeEnable = FCAD->ResizeEnable();
    FRotateEnable = FCAD->RotateEnable();
    FHotShow = FCAD->HotShow();
  }
  FUserData = std::make_unique<TUserData>();
}

TMyShape::~TMyShape() {
  // The handlers point back at this shape; nothing may fire into it while it goes.
  FPen->OnChange = nullptr;
  FBrush->OnChange = nullptr;
  FFont->OnChange = nullptr;
  FBrush->SetBitmap(nullptr);
}

void TMyShape::SetName(const std::string& Value) {
  TComponent::SetName(Value);
  if (FCaption.empty()) FCaption = Name();
  // The control's table by name may be stale (not for a copy outside its list).
  if (FCAD && FCAD->GetShapeByIndex(ListIndex) == this) FCAD->ShapesChanged();
}

double TMyShape::Zoom() const {
  // A zoom of 0 (a control still being built) would turn every division into
  // infinity; treat it as 1 so coordinates stay finite.
  const double z = FCAD ? FCAD->Zoom() : 1.0;
  return (z > 0 && std::isfinite(z)) ? z : 1.0;
}

void TMyShape::RepaintHost() const {
  if (FCAD) FCAD->Invalidate();
}

void TMyShape::SetAngle(float Value) {
  if (Points.empty() || !FCAD) {
    FAngle = Value;
    return;
  }
  TMyPoint c;
  FCAD->GetTopGroup(this)->GetCentre(c);
  FCAD->RotateShape(this, c, Value);
}

void TMyShape::SetBrush(const TBrush* Value) {
  if (Value && Value != FBrush.get()) CopyBrush(*Value);
}

void TMyShape::CopyBrush(const TBrush& Source) {
  FBrush->Assign(Source);
  if (TBitmap* pattern = Source.Bitmap()) {
    if (pattern == FBrushBitmap.get()) return;
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(*pattern);
    FBrush->SetBitmap(copy.get());
    FBrushBitmap = std::move(copy);
  } else {
    FBrushBitmap.reset();
  }
}

void TMyShape::SetFont(const TFont* Value) {
  if (Value && Value != FFont.get()) FFont->Assign(*Value);
}

void TMyShape::SetPen(const TPen* Value) {
  if (Value && Value != FPen.get()) FPen->Assign(*Value);
}

TStrings* TMyShape::MultiInfo() const {
  if (!FMultiInfo) {
    FMultiInfo = std::make_unique<TStringList>();
    FHasMultiInfo = true;
  }
  return FMultiInfo.get();
}

void TMyShape::SetMultiInfo(const TStrings* Value) {
  if (!Value || Value == FMultiInfo.get()) return;
  if (!FMultiInfo && Value->Count() == 0) return;  // no lines, and none to clear
  MultiInfo()->Assign(*Value);
  RepaintHost();
}

void TMyShape::SetGradientColor(TColor& Field, TColor Value) {
  if (Value == Field) return;
  Field = Value;
  UpdateGradient();
  StyleChanged(this);
  RepaintHost();
}

void TMyShape::SetColorBegin(TColor Value) { SetGradientColor(FColorBegin, Value); }
void TMyShape::SetColorEnd(TColor Value) { SetGradientColor(FColorEnd, Value); }

void TMyShape::SetGradientStyle(TGradientStyle Value) {
  if (Value == FGradientStyle) return;
  FGradientStyle = Value;
  StyleChanged(this);
  UpdateGradient();
  RepaintHost();
}

void TMyShape::SetIsFlipHorz(bool Value) {
  if (Value == FIsFlipHorz || !FCAD) return;
  // The flip itself rebuilds the mirrored gradient (FlipHorizontal/FlipVertical).
  FCAD->FlipShapeHorz(this);
}

void TMyShape::SetIsFlipVert(bool Value) {
  if (Value == FIsFlipVert || !FCAD) return;
  // The flip itself rebuilds the mirrored gradient (FlipHorizontal/FlipVertical).
  FCAD->FlipShapeVert(this);
}

void TMyShape::SetLocked(bool Value) {
  if (Value == FLocked) return;
  if (FCAD) {
    FCAD->LockShape(this, Value);
    RepaintHost();
  } else {
    FLocked = Value;
  }
}

template <class F>
void TMyShape::ForEachMember(F Apply) {
  if (!FCAD || FCAD->Loading) return;
  TReentryGuard guard(FPropagating);
  if (!guard.Entered()) return;
  // The whole tree below takes the change in one walk, each member from its own
  // group, without handing it on itself: a member handing on each pen, brush and
  // font change it takes would walk its tree again for every one, twice as often at
  // each level down, and would recurse as deep as a host may nest groups.
  std::vector<TMyShape*> busy;
  struct TRelease {
    std::vector<TMyShape*>& Shapes;
    ~TRelease() {
      for (TMyShape* s : Shapes) s->FPropagating = false;
    }
  } release{busy};
  std::vector<TMyShape*> groups{this};
  while (!groups.empty()) {
    TMyShape* group = groups.back();
    groups.pop_back();
    for (uint32_t index : group->Children) {
      TMyShape* member = FCAD->GetShapeByIndex(static_cast<int>(index));
      // A busy member has taken the change already, or is handing it on itself.
      if (!member || member->FPropagating) continue;
      member->FPropagating = true;
      busy.push_back(member);
      Apply(*group, *member);
      if (!member->Children.empty()) groups.push_back(member);
    }
  }
}

void TMyShape::StyleChanged(TObject* Sender) {
  ForEachMember([](const TMyShape& group, TMyShape& member) {
    member.FPen->Assign(*group.FPen);
    member.CopyBrush(*group.FBrush);
    member.FFont->Assign(*group.FFont);
    member.SetColorBegin(group.FColorBegin);
    member.SetColorEnd(group.FColorEnd);
    member.SetGradientStyle(group.FGradientStyle);
  });
}

// A value that fits the 16 bits kept, or kBoxRead.
static int16_t BoxValue(int64_t Value) {
  return Value > INT16_MIN && Value <= INT16_MAX ? int16_t(Value) : INT16_MIN;
}

void TMyShape::KeepBoxStyle() {
  static_assert(kBoxRead == INT16_MIN);
  FBoxPenWidth = BoxValue(FPen->Width());
  FBoxFontSize = BoxValue(FFont->Size());
}

void TMyShape::KeepInfoLength() {
  FBoxInfoLength = BoxValue(int64_t(std::min<size_t>(FInfo.size(), INT32_MAX)));
  FBoxInfoTabs = FInfo.find('\t') != std::string::npos;
}

void TMyShape::FontChanged(TObject* Sender) {
  ForEachMember([](const TMyShape& group, TMyShape& member) { member.FFont->Assign(*group.FFont); });
}

void TMyShape::UpdateGradient() {
  // Most shapes have no gradient: they hold no bitmap for one (no paint reads the
  // bitmap of gsNone).
  const TGradientPattern pattern = GetGradientPattern(FGradientStyle);
  if (FGradientStyle >= gsNone || !pattern) {
    GradientBitmap.reset();
    return;
  }
  if (!GradientBitmap) {
    GradientBitmap = std::make_unique<TBitmap>();
    GradientBitmap->SetPixelFormat(pf24bit);
  }
  GradientBitmap->SetSize(0, 0);
  // Drawings repeat a few colour pairs over many shapes (a file read, above all):
  // the last pair's ramp serves again.
  thread_local std::pair<TColor, TColor> lastPair{clNone, clNone};
  thread_local TGradientRamp lastRamp = MakeGradientRamp(clNone, clNone);
  if (lastPair != std::pair{FColorBegin, FColorEnd}) {
    lastRamp = MakeGradientRamp(FColorBegin, FColorEnd);
    lastPair = {FColorBegin, FColorEnd};
  }
  pattern(lastRamp, *GradientBitmap);
  // The pattern is always mirrored by the shape's flips, so it never depends on
  // which setter ran last or on the order a record is read in.
  MirrorGradient();
}

void TMyShape::MirrorGradient() {
  if (GradientBitmap) FlipBitmap(*GradientBitmap, FIsFlipHorz, FIsFlipVert);
}

// ---- accessors ----

void TMyShape::AddMyPoint(TMyPoint P) {
  const long double z = Zoom();
  Points.push_back(TMyPoint{static_cast<float>(P.X / z), static_cast<float>(P.Y / z)});
}

void TMyShape::AddLinkPoint(TMyPoint P) {
  const long double z = Zoom();
  LinkPoints.push_back(TMyPoint{static_cast<float>(P.X / z), static_cast<float>(P.Y / z)});
}

// Index checks below keep a bad index from writing outside the arrays; the
// callers pass valid indexes.
void TMyShape::SetPoint(int Index, TMyPoint P) {
  if (IsValidPointIndex(Index, Points)) Points[Index] = P;
}

void TMyShape::SetScreenPoint(int Index, TMyPoint P) {
  const long double z = Zoom();
  SetPoint(Index, TMyPoint{static_cast<float>(P.X / z), static_cast<float>(P.Y / z)});
}

void TMyShape::SetPointX(int Index, float V) {
  if (IsValidPointIndex(Index, Points)) Points[Index].X = V;
}

void TMyShape::SetPointY(int Index, float V) {
  if (IsValidPointIndex(Index, Points)) Points[Index].Y = V;
}

void TMyShape::SetLinkPoint(int Index, TMyPoint P) {
  if (IsValidPointIndex(Index, LinkPoints)) LinkPoints[Index] = P;
}

void TMyShape::SetLinkPointX(int Index, float V) {
  if (IsValidPointIndex(Index, LinkPoints)) LinkPoints[Index].X = V;
}

void TMyShape::SetLinkPointY(int Index, float V) {
  if (IsValidPointIndex(Index, LinkPoints)) LinkPoints[Index].Y = V;
}

void TMyShape::GetLinkPoint(int Index, TMyPoint& P) const {
  P = IsValidPointIndex(Index, LinkPoints) ? LinkPoints[Index] : TMyPoint{0, 0};
}

void TMyShape::GetScreenLinkPoint(int Index, TMyPoint& P) const {
  TMyPoint l;
  GetLinkPoint(Index, l);
  ToScreen(l, P);
}

void TMyShape::GetScreenPoint(int Index, TMyPoint& P) const {
  TMyPoint l;
  GetPoint(Index, l);
  ToScreen(l, P);
}

void TMyShape::ToScreen(TMyPoint P, TMyPoint& Q) const {
  const long double z = Zoom();
  Q = TMyPoint{static_cast<float>(P.X * z), static_cast<float>(P.Y * z)};
}

void TMyShape::OffsetPoint(int Index, float DX, float DY) {
  if (!IsValidPointIndex(Index, Points)) return;
  const long double z = Zoom();
  Points[Index].X = static_cast<float>(Points[Index].X + DX / z);
  Points[Index].Y = static_cast<float>(Points[Index].Y + DY / z);
}

void TMyShape::OffsetLinkPoint(int Index, float DX, float DY) {
  if (!IsValidPointIndex(Index, LinkPoints)) return;
  const long double z = Zoom();
  LinkPoints[Index].X = static_cast<float>(LinkPoints[Index].X + DX / z);
  LinkPoints[Index].Y = static_cast<float>(LinkPoints[Index].Y + DY / z);
}

void TMyShape::ShiftPoints(float DX, float DY) {
  for (TMyPoint& p : Points) p = TMyPoint{p.X + DX, p.Y + DY};
  for (TMyPoint& p : LinkPoints) p = TMyPoint{p.X + DX, p.Y + DY};
  InfoPos = TMyPoint{InfoPos.X + DX, InfoPos.Y + DY};
}

void TMyShape::GetLeftTop(TMyPoint& P) const {
  const TMyRect r = MyPointsBounds(Points);
  P = TMyPoint{r.Left, r.Top};
}

void TMyShape::GetRightTop(TMyPoint& P) const {
  const TMyRect r = MyPointsBounds(Points);
  P = TMyPoint{r.Right, r.Top};
}

void TMyShape::GetRightBottom(TMyPoint& P) const {
  const TMyRect r = MyPointsBounds(Points);
  P = TMyPoint{r.Right, r.Bottom};
}

void TMyShape::GetLeftBottom(TMyPoint& P) const {
  const TMyRect r = MyPointsBounds(Points);
  P = TMyPoint{r.Left, r.Bottom};
}

void TMyShape::GetBoundsPoint(int Kind, TMyPoint& P) const {
  const TMyRect r = MyPointsBounds(Points);
  switch (Kind) {
    case 0: P = TMyPoint{r.Left, r.Top}; break;
    case 1: P = TMyPoint{r.Right, r.Top}; break;
    case 2: P = TMyPoint{r.Right, r.Bottom}; break;
    case 3: P = TMyPoint{r.Left, r.Bottom}; break;
    case 4:
      P = TMyPoint{static_cast<float>(r.Left + ((long double)r.Right - r.Left) / 2),
                   static_cast<float>(r.Top + ((long double)r.Bottom - r.Top) / 2)};
      break;
    default: break;
  }
}

float TMyShape::GetWidth() const {
  const TMyRect r = MyPointsBounds(Points);
  return static_cast<float>(std::fabs((long double)r.Right - r.Left));
}

float TMyShape::GetHeight() const {
  const TMyRect r = MyPointsBounds(Points);
  return static_cast<float>(std::fabs((long double)r.Bottom - r.Top));
}

void TMyShape::AddLinkLine(uint32_t Index) {
  if (std::find(LinkLines.begin(), LinkLines.end(), Index) == LinkLines.end()) LinkLines.push_back(Index);
}

void TMyShape::RemoveLinkLine(uint32_t Index) {
  auto it = std::find(LinkLines.rbegin(), LinkLines.rend(), Index);
  if (it != LinkLines.rend()) LinkLines.erase(std::next(it).base());
}
