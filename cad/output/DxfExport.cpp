// The DXF export: an ASCII file with only an ENTITIES section, in millimetres at
// 96 pixels per inch with the y axis turned upwards. Each shape class has its own
// entity form; classes without one write nothing.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "control/CAD.h"
#include "shapes/ElliArc.h"
#include "shapes/Ellipse.h"
#include "links/LinkLine.h"
#include "links/LinkPoint.h"
#include "shapes/PolyBezier.h"
#include "shapes/PolyLine.h"
#include "shapes/Rectangle.h"
#include "shapes/TextShape.h"
#include "io/TextUtils.h"

namespace {

constexpr long double kPixelsPerMM = 3.779527559055118L;  // 96 / 25.4
constexpr long double kPi = 3.141592653589793L;
// Sampling steps of an elliptic arc grow with the square root of its size; a
// damaged file with huge coordinates must not turn into billions of vertices.
constexpr long double kMaxArcSteps = 20000;
constexpr int kBezierSteps = 16;

// Half to even, in floating point: coordinates of any size stay finite numbers.
long double Rnd(long double v) { return std::nearbyint(v); }

class TDxfWriter {
 public:
  explicit TDxfWriter(long double height) : H(height) {}

  void Add(const std::string& s) { Lines.push_back(s); }
  void Pair(const char* code, const std::string& value) {
    Add(code);
    Add(value);
  }
  void Num(const char* code, long double v) { Pair(code, FloatToStr(v)); }
  std::string Handle() { return std::to_string(FHandle++); }
  // Entity type, handle and layer "0".
  void Prefix(const char* type) {
    Pair("0", type);
    Pair("5", Handle());
    Pair("8", "0");
  }
  // A value line must not break the file's line structure.
  static std::string OneLine(std::string s) {
    for (char& c : s)
      if (c == '\r' || c == '\n') c = ' ';
    return s;
  }
  long double X(TMyPoint p) const { return p.X / kPixelsPerMM; }
  long double Y(TMyPoint p) const { return (H - p.Y) / kPixelsPerMM; }
  void Point(const char* cx, const char* cy, const char* cz, TMyPoint p) {
    Num(cx, X(p));
    Num(cy, Y(p));
    Pair(cz, "0.0");
  }
  // Header of a POLYLINE followed by VERTEX entities (closed, 2D).
  void PolylineHead() {
    Prefix("POLYLINE");
    Pair("66", "1");
    Pair("10", "0.0");
    Pair("20", "0.0");
    Pair("30", "0.0");
    Pair("70", "1");
  }
  void Vertex(long double x, long double y) {  // millimetres
    Prefix("VERTEX");
    Num("10", x);
    Num("20", y);
    Pair("30", "0.0");
  }

  long double H;
  std::vector<std::string> Lines;

 private:
  int FHandle = 20;
};

void WriteText(TMyCAD& cad, TDxfWriter& w, TMyText& s) {
  const TMyPoint p3 = s.Points[std::min<size_t>(3, s.Points.size() - 1)];
  const long double height = std::abs(static_cast<long double>(s.Font()->Height())) / kPixelsPerMM;
  const long double angle = -static_cast<long double>(s.Angle()) * 180 / kPi;
  auto text = [&](long double y, const std::string& line) {
    w.Prefix("TEXT");
    w.Num("10", w.X(p3));
    w.Num("20", y);
    w.Pair("30", "0.0");
    w.Num("40", height);
    w.Num("50", angle);
    w.Pair("1", TDxfWriter::OneLine(line));
  };
  if (!s.Info().empty()) {
    text(w.Y(p3), s.Info());
    return;
  }
  TStrings* lines = s.Lines();
  if (!lines || lines->Count() == 0) return;
  // Lines stand one measured line height apart, each above the one before.
  TSize size{};
  s.MeasureRotatedText(cad.Canvas(), lines->Strings(0), *s.Font(), s.Angle(), cad.Zoom(), size);
  const long double t = size.cy;
  for (int j = 0; j < lines->Count(); ++j) text((w.H - p3.Y + j * t) / kPixelsPerMM, lines->Strings(j));
}

void WriteLines(TDxfWriter& w, const TArrMyPoint& pts) {
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    w.Prefix("LINE");
    w.Point("10", "20", "30", pts[i]);
    w.Point("11", "21", "31", pts[i + 1]);
  }
}

void WriteClosedPolyline(TDxfWriter& w, const TArrMyPoint& pts) {
  w.PolylineHead();
  for (const TMyPoint& p : pts) w.Vertex(w.X(p), w.Y(p));
  w.Prefix("SEQEND");
}

// The quarter ellipse from P0 to P2 whose tangents meet at P1, sampled one step
// past each end as the vertices of a closed polyline.
void WriteArcSamples(TDxfWriter& w, TMyPoint p0, TMyPoint p1, TMyPoint p2) {
  const long double lx = (long double)p0.X - 2.0L * p1.X + 2.0L * p2.X;
  const long double ly = (long double)p0.Y - 2.0L * p1.Y + 2.0L * p2.Y;
  const long double mx = 2.0L * p1.X - 2.0L * p0.X, my = 2.0L * p1.Y - 2.0L * p0.Y;
  long double r = Rnd(std::sqrt(100 * std::sqrt(lx * lx + ly * ly)));
  if (!(r >= 1)) r = 1;  // no step at all would divide by zero
  if (r > kMaxArcSteps) r = kMaxArcSteps;
  const long double s = 1 / r;
  for (long long i = 1; i <= (long long)r + 1; ++i) {
    const long double u = i * s;
    const long double xs = Rnd((lx * u * u + mx * u + p0.X) / (u * u + 1));
    const long double ys = Rnd((ly * u * u + my * u + p0.Y) / (u * u + 1));
    w.Vertex(xs / kPixelsPerMM, (w.H - ys) / kPixelsPerMM);
  }
}

void WriteElliArc(TMyCAD& cad, TDxfWriter& w, TMyElliArc& s) {
  if (s.Points.empty()) return;
  const TMyPoint p1 = s.Points[0];
  const TMyPoint p2 = s.Points[std::min<size_t>(1, s.Points.size() - 1)];
  const TMyPoint p3 = s.Points[std::min<size_t>(2, s.Points.size() - 1)];
  if (s.ArcMode() == amEllipse) {
    w.PolylineHead();
    WriteArcSamples(w, p1, p2, p3);
    w.Prefix("SEQEND");
    return;
  }
  TMyPoint c;
  s.GetCentre(c);
  double R = 0, start = 0, end = 0;
  cad.GetDxfArcGeometry(p1, p2, p3, TMyPoint{c.X, static_cast<float>(w.H - c.Y)}, R, start, end);
  w.Prefix("ARC");
  w.Num("10", c.X / kPixelsPerMM);
  w.Num("20", (w.H - c.Y) / kPixelsPerMM);
  w.Pair("30", "0.0");
  w.Num("40", R / kPixelsPerMM);
  w.Num("50", start);
  w.Num("51", end);
}

void WriteCircle(TDxfWriter& w, TMyPoint c, long double radius) {
  w.Prefix("CIRCLE");
  w.Num("10", c.X / kPixelsPerMM);
  w.Num("20", (w.H - c.Y) / kPixelsPerMM);
  w.Pair("30", "0.0");
  w.Num("40", radius / kPixelsPerMM);
}

void WriteEllipse(TDxfWriter& w, TMyEllipse& s) {
  if (s.Points.size() < 4) return;
  const auto& P = s.Points;
  TMyPoint c;
  s.GetCentre(c);
  const long double cx = c.X, cy = c.Y;
  long double a, b, d;
  if (P[0].Y == P[1].Y && P[0].X != P[1].X) {
    a = std::abs((long double)P[1].X - P[0].X) / 2;
    b = std::abs((long double)P[3].Y - P[0].Y) / 2;
    d = P[0].X < P[1].X ? ((long double)P[1].X - P[0].X) / 90 : ((long double)P[3].X - P[2].X) / 90;
  } else if (P[0].Y != P[1].Y) {
    a = std::abs((long double)P[3].X - P[0].X) / 2;
    b = std::abs((long double)P[1].Y - P[0].Y) / 2;
    d = P[0].Y > P[1].Y ? ((long double)P[2].X - P[1].X) / 90 : ((long double)P[0].X - P[3].X) / 90;
  } else {
    // The first two corners coincide: the box of all four gives the axes.
    const TMyRect r = MyPointsBounds(P);
    a = ((long double)r.Right - r.Left) / 2;
    b = ((long double)r.Bottom - r.Top) / 2;
    d = 2 * a / 90;
  }
  if (std::abs(a - b) < 0.5L) {
    WriteCircle(w, c, a);
    return;
  }
  // A zero width leaves the vertical axis: the curve is that segment, not NaNs.
  auto rise = [&](long double xs) {
    const long double q = a > 0 ? (xs - cx) * (xs - cx) / (a * a) : 0;
    return std::sqrt(std::abs(b * b * (1 - q)));
  };
  long double xs = cx - a;
  w.Pair("0", "POLYLINE");
  w.Pair("5", w.Handle());
  w.Pair("8", "0");
  w.Num("10", xs / kPixelsPerMM);
  w.Num("20", (w.H - cy) / kPixelsPerMM);
  w.Pair("30", "0.0");
  w.Pair("66", "1");
  w.Pair("70", "8");
  auto vertex = [&](long double ys) {
    w.Pair("0", "VERTEX");
    w.Pair("8", "0");
    w.Pair("5", w.Handle());
    w.Num("10", xs / kPixelsPerMM);
    w.Num("20", ys / kPixelsPerMM);
    w.Pair("30", "0.0");
    w.Pair("70", "32");
  };
  vertex(w.H - cy);
  for (int i = 0; i < 90; ++i) {
    xs += d;
    vertex(w.H - (cy + rise(xs)));
  }
  for (int i = 0; i < 90; ++i) {
    xs -= d;
    vertex(w.H - (cy - rise(xs)));
  }
  w.Prefix("SEQEND");
}

// Each cubic segment sampled evenly from its start; points that make no whole
// segment are written as they are.
void WritePolyBezier(TDxfWriter& w, TMyPolyBezier& s) {
  const auto& P = s.Points;
  w.PolylineHead();
  if (P.size() < 4) {
    for (const TMyPoint& p : P) w.Vertex(w.X(p), w.Y(p));
  } else {
    w.Vertex(w.X(P[0]), w.Y(P[0]));
    for (size_t k = 0; k + 3 < P.size(); k += 3)
      for (int i = 1; i <= kBezierSteps; ++i) {
        const long double t = (long double)i / kBezierSteps, u = 1 - t;
        auto at = [&](float TMyPoint::*axis) {
          return u * u * u * (P[k].*axis) + 3 * u * u * t * (P[k + 1].*axis) + 3 * u * t * t * (P[k + 2].*axis) +
                 t * t * t * (P[k + 3].*axis);
        };
        w.Vertex(at(&TMyPoint::X) / kPixelsPerMM, (w.H - at(&TMyPoint::Y)) / kPixelsPerMM);
      }
  }
  w.Prefix("SEQEND");
}

// Angle of a point in degrees, counter-clockwise with y turned upwards, as the
// ARC entity measures it: (qx, qy) already turned, (cx, cy) the turned centre.
long double ArcAngle(long double qx, long double qy, long double cx, long double cy) {
  if (qx == cx) return qy > cy ? 90 : (qy < cy ? 270 : 0);
  const long double a = std::atan((qy - cy) / (qx - cx)) * 180 / kPi;
  return qx > cx ? a : a + 180;
}

}  // namespace

void TMyCAD::GetDxfArcGeometry(TMyPoint P1, TMyPoint P2, TMyPoint P3, TMyPoint C, double& R, double& Start,
                               double& End) const {
  const long double H = Height();
  const long double cx = C.X, CY = C.Y;
  const long double y1 = H - P1.Y, y2 = H - P2.Y, y3 = H - P3.Y;
  R = static_cast<double>(std::hypot((long double)P1.X - cx, y1 - CY));
  // The screen draws the arc clockwise from P1 to P3 when that run passes P2,
  // else from P3 to P1. With y turned upwards clockwise means falling angles.
  auto turn = [](long double a) {
    a = std::fmod(a, 2 * kPi);
    return a < 0 ? a + 2 * kPi : a;
  };
  const long double b1 = std::atan2(y1 - CY, (long double)P1.X - cx);
  const long double b2 = std::atan2(y2 - CY, (long double)P2.X - cx);
  const long double b3 = std::atan2(y3 - CY, (long double)P3.X - cx);
  const bool firstPass = b1 == b3 || turn(b1 - b2) <= turn(b1 - b3);
  const long double a1 = ArcAngle(P1.X, y1, cx, CY), a3 = ArcAngle(P3.X, y3, cx, CY);
  Start = static_cast<double>(firstPass ? a3 : a1);
  End = static_cast<double>(firstPass ? a1 : a3);
}

void TMyCAD::ExportToDXF(const std::string& FileName) {
  TDxfWriter w(Height());
  w.Pair("0", "SECTION");
  w.Pair("2", "ENTITIES");
  for (const auto& owned : Shapes) {
    TMyShape* s = owned.get();
    if (!s || s->Points.empty()) continue;
    const std::string cls = s->ClassName();
    if (cls == "TMyText") {
      WriteText(*this, w, static_cast<TMyText&>(*s));
    } else if (cls == "TMyLine") {
      if (s->Points.size() >= 2) WriteLines(w, TArrMyPoint{s->Points[0], s->Points[1]});
    } else if (cls == "TMyLinkLine" || cls == "TMyPolyLine") {
      WriteLines(w, s->Points);
    } else if (cls == "TMyRectangle" || cls == "TMyPolygon") {
      WriteClosedPolyline(w, s->Points);
    } else if (cls == "TMyElliArc") {
      WriteElliArc(*this, w, static_cast<TMyElliArc&>(*s));
    } else if (cls == "TMyLineLinkLine") {
      if (s->Points.size() < 2) continue;
      TMyPoint c;
      s->GetCentre(c);
      const long double half = std::abs((long double)s->Points[1].X - s->Points[0].X) / 2;
      WriteCircle(w, c, half);
      WriteCircle(w, c, half / 2);
    } else if (cls == "TMyEllipse") {
      WriteEllipse(w, static_cast<TMyEllipse&>(*s));
    } else if (cls == "TMyPolyBezier") {
      WritePolyBezier(w, static_cast<TMyPolyBezier&>(*s));
    }
  }
  w.Pair("0", "ENDSEC");
  w.Pair("0", "EOF");
  TStringList list;
  for (const std::string& line : w.Lines) list.Add(line);
  SaveFileSafely(FileName, [&](const std::string& temporary) { list.SaveToFile(temporary); });
}
