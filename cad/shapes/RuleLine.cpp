// The measuring line: heads, end ticks and the upright length text along the line.
#include "shapes/RuleLine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "control/CAD.h"
#include "document/StreamHelpers.h"
#include "io/TextUtils.h"

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

TPoint RoundPoint(TMyPoint P) { return TPoint{Round((long double)P.X), Round((long double)P.Y)}; }

TMyPoint Turned(TMyPoint P, TMyPoint C, float A) {
  TMyPoint r;
  RotateMyPoint(P, C, r, A);
  return r;
}

TMyPoint ToMyPoint(TPoint P) { return TMyPoint{static_cast<float>(P.X), static_cast<float>(P.Y)}; }

}  // namespace

TMyRuleLine::TMyRuleLine(TMyCAD* ACAD) : TMyLine(ACAD) {
  Font()->SetSize(8);
  SetArrowAngle(10);
  SetArrowLength(20);
  SetArrowStyle(ADouble);
}

TMyRuleLine::~TMyRuleLine() = default;

const TClassInfo& TMyRuleLine::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TMyRuleLine::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TMyRuleLine>("TMyRuleLine", TMyLine::StaticClassInfo())
          .Property("ShowUserInfo", &TMyRuleLine::ShowUserInfo, &TMyRuleLine::SetShowUserInfo)
          .Property("TickStyle", &TMyRuleLine::TickStyle, &TMyRuleLine::SetTickStyle)
          .Property("UserInfo", &TMyRuleLine::UserInfo, &TMyRuleLine::SetUserInfo);
  return info;
}

float TMyRuleLine::TextAngle(float LineAngle) {
  // Compared in single precision: a line drawn straight down stores pi/2 rounded
  // up to a float, and its text must still run downwards.
  constexpr float kQuarter = static_cast<float>(kPi / 2), kThreeQuarters = static_cast<float>(3 * kPi / 2);
  if (LineAngle > kQuarter && LineAngle < kThreeQuarters) return static_cast<float>(LineAngle + kPi);
  return LineAngle;
}

void TMyRuleLine::Draw(TCanvas& Canvas) {
  PrepareCanvas(Canvas);
  DrawSegments(Canvas);
  const int n = GetPointCount();
  PrepareArrowCanvas(Canvas);
  if (n >= 2) {
    const TMyPoint last = ScreenPointOf(n - 1), before = ScreenPointOf(n - 2);
    if (ArrowStyle() == ALeft || ArrowStyle() == ADouble) DrawArrowHead(Canvas, last, before);
    if (ArrowStyle() == ARight || ArrowStyle() == ADouble) DrawArrowHead(Canvas, before, last);
  }
  if (n < 2) return;

  StoreFirstSegmentAngle();
  const float a = TextAngle(Angle());
  TMyPoint c;
  GetScreenCentre(c);
  // The line turned to the horizontal about its centre: ticks and text are laid
  // out there and turned back.
  const TMyPoint p = Turned(ScreenPointOf(0), c, -a);
  const TMyPoint q = Turned(ScreenPointOf(1), c, -a);

  if (FTickStyle == tsLine) {
    for (const TMyPoint& end : {p, q}) {
      const TMyPoint top = ToMyPoint(RoundPoint(TMyPoint{end.X, end.Y - 10}));
      const TMyPoint bottom = ToMyPoint(RoundPoint(TMyPoint{end.X, end.Y + 10}));
      const TPoint t = RoundPoint(Turned(top, c, a)), b = RoundPoint(Turned(bottom, c, a));
      Canvas.MoveTo(t.X, t.Y);
      Canvas.LineTo(b.X, b.Y);
    }
  }

  std::string text;
  if (FShowUserInfo) {
    text = FUserInfo;
  } else {
    std::string measured;
    GetMeasureText(RoundPoint(p), RoundPoint(q), measured);
    SetInfo(measured);
    text = measured;
  }
  TSize size;
  MeasureRotatedText(Canvas, text, *Font(), 0, Zoom(), size);
  const TMyPoint corner{static_cast<float>(std::min(q.X, p.X) + ((long double)MyPointDistance(p, q) - size.cx) / 2),
                        static_cast<float>((long double)p.Y - size.cy - 3)};
  const TMyPoint at = Turned(corner, c, a);
  DrawRotatedText(Canvas, Round((long double)at.X), Round((long double)at.Y), text, *Font(), a, Zoom());
}

TMyShape::TPaintReach TMyRuleLine::PaintReach() const {
  // Besides the heads: the ticks, ten pixels across the ends, and the text above the
  // middle, which may run past the ends and turns with the line.
  TPaintReach reach = TMyLine::PaintReach();
  const int size = Font()->Size();
  // The measured text is made as the line is painted: room for a long one.
  const std::string measured(std::max<size_t>(Info().size(), 24), '0');
  const TTextReach width = TextWidthReach(FShowUserInfo ? FUserInfo : measured, size);
  const TTextReach line = TextLineReach(size);
  reach.Scaled += width.Scaled + line.Scaled;
  reach.Fixed += width.Fixed + line.Fixed + 3 + 10;
  return reach;
}

void TMyRuleLine::AfterVertexMoved() {
  TMyPoint A, B;
  GetPoint(0, A);
  GetPoint(1, B);
  // Refreshed right away for the read-outs; the next paint stores the normalised angle.
  StoreAngle(B.X == A.X ? static_cast<float>(kPi / 2)
                        : static_cast<float>(std::atan(((long double)B.Y - A.Y) / ((long double)B.X - A.X))));
  const long double z = Zoom();
  std::string text;
  GetMeasureText(TPoint{Round(A.X * z), Round(A.Y * z)}, TPoint{Round(B.X * z), Round(B.Y * z)}, text);
  SetInfo(Trim(text));
}

void TMyRuleLine::CopyFrom(const TMyShape& Source) {
  if (&Source == this) return;
  TMyLine::CopyFrom(Source);
  if (const auto* rule = dynamic_cast<const TMyRuleLine*>(&Source)) FUserInfo = rule->FUserInfo;
}

void TMyRuleLine::WriteToStream(TStream& Stream) {
  TMyLine::WriteToStream(Stream);
  Stream.WriteBool(FShowUserInfo);
  Stream.WriteUInt8(FTickStyle);
  WriteCountedString(Stream, FUserInfo, "UserInfo");
}

void TMyRuleLine::ReadFromStream(TStream& Stream) {
  TMyLine::ReadFromStream(Stream);
  FShowUserInfo = Stream.ReadBool();
  FTickStyle = static_cast<TTickStyle>(ReadEnumByte(Stream, tsNone));
  FUserInfo = ReadCountedString(Stream);
}
