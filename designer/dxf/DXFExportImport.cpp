// The DXF import: header extents and scale, layers, the first drawable block and
// the entities, each turned into one shape of the drawing library.
#include "DXFExportImport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "graphics/Graphics.h"
#include "io/TextUtils.h"
#include "control/CAD.h"
#include "document/StreamHelpers.h"
#include "shapes/ElliArc.h"
#include "shapes/Ellipse.h"
#include "shapes/Line.h"
#include "shapes/PolyLine.h"
#include "shapes/TextShape.h"

const char* const kInvalidDxfFile = "Invalid DXF file.";
const char* const kBinaryDxfFile = "Binary DXF files cannot be imported; save the drawing as ASCII DXF.";
const char* const kNoLayerForDxf = "The drawing has no layer to import into.";

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegToRad = kPi / 180.0;
// Imported points stay within half the drawing's coordinate range, so that sizes
// and centres derived from them are inside it too and the drawing saves and loads.
constexpr double kCoordinateLimit = kMaxCoordinate / 2.0;
// Writers mark a drawing without extents with +-1E20 (some with +-1E10); no real
// extent comes near, so such values count as no extents at all.
constexpr double kExtentLimit = 1e10;
// Bulge arcs get as many points as their size on the drawing needs: no chord
// strays more than a quarter pixel from the arc, and no point is closer than 5
// degrees to the next (as ellipses are drawn).
constexpr double kArcStep = 5.0 * kDegToRad;
constexpr double kArcTolerance = 0.25;
// A polyline's arcs together take at most this many points per vertex (or the
// floor below, for short polylines with large arcs): a file of many bulges costs
// about the points it holds, not tens of times as many.
constexpr size_t kArcPointsPerVertex = 4;
constexpr size_t kArcPointsFloor = 2048;

// DXF vertex flags.
constexpr int kFrameVertex = 16;  // spline frame control point: not on the curve
// DXF polyline flags.
constexpr int kPolygonMesh = 16;
constexpr int kPolyfaceMesh = 64;

// A double as a single; values beyond the single range become infinities
// rather than undefined conversions.
float ToSingle(double v) {
  if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

double Clamp(double v) {
  if (std::isnan(v)) return 0;
  return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

bool UsableExtent(float v) { return std::isfinite(v) && std::fabs(v) < kExtentLimit; }

// A scale worth keeping as a single: finite and not zero.
bool UsableScale(double s) {
  const float f = ToSingle(s);
  return std::isfinite(f) && f > 0;
}

}  // namespace

// ---- construction ----

TDXF2DImport::TDXF2DImport(const std::string& FileName, TMyCAD* ATarget)
    : FReader(std::make_unique<TDXFRead>(FileName)), FTarget(ATarget), FTextFont(std::make_unique<TFont>()) {
  FTextFont->SetSize(8);
}

TDXF2DImport::TDXF2DImport(TDxfBytes Bytes, TMyCAD* ATarget)
    : FReader(std::make_unique<TDXFRead>(std::move(Bytes))), FTarget(ATarget), FTextFont(std::make_unique<TFont>()) {
  FTextFont->SetSize(8);
}

TDXF2DImport::~TDXF2DImport() = default;

TMyPoint TDXF2DImport::TransformPoint(double X, double Y) const {
  const double x = (X + static_cast<double>(OffsetX)) * static_cast<double>(ScaleX);
  const double y = (Y + static_cast<double>(OffsetY)) * static_cast<double>(ScaleY);
  return TMyPoint{static_cast<float>(Clamp(x)), static_cast<float>(Clamp(y))};
}

void TDXF2DImport::AddPoint(TMyShape& Shape, double X, double Y) const { Shape.AddMyPoint(TransformPoint(X, Y)); }

void TDXF2DImport::AddTablePoint(TMyShape& Shape, uint16_t XCode, uint16_t YCode) const {
  AddPoint(Shape, FTable[XCode].AsDouble(), FTable[YCode].AsDouble());
}

void TDXF2DImport::AddBox(TMyShape& Shape, double CX, double CY, double HalfW, double HalfH) const {
  AddPoint(Shape, CX - HalfW, CY - HalfH);
  AddPoint(Shape, CX + HalfW, CY - HalfH);
  AddPoint(Shape, CX + HalfW, CY + HalfH);
  AddPoint(Shape, CX - HalfW, CY + HalfH);
}

// ---- the run ----

void TDXF2DImport::Import() {
  if (!FTarget) return;
  // Checked before anything is read, so that nothing of such a file is imported.
  if (FReader->IsBinary()) throw EDxfError(kBinaryDxfFile);
  FReader->Restart();
  while (FReader->Section != dsNone) {
    switch (FReader->Section) {
      case dsHeader: ReadHeader(); break;
      case dsTables: ReadTables(); break;
      case dsBlocks: ReadBlocks(); break;
      case dsEntities: ReadEntities(); break;
      default: SkipSection(); break;
    }
    FReader->FindSection();
  }
  if (FReader->Malformed()) throw EDxfError(kInvalidDxfFile);
}

bool TDXF2DImport::AtSectionEnd() const {
  // A section that runs into the next one ends there too.
  return FReader->AtEnd() || FReader->At("ENDSEC") || FReader->At("SECTION");
}

void TDXF2DImport::SkipSection() {
  while (!AtSectionEnd()) FReader->CollectEntity(0, FTable);
}

void TDXF2DImport::ReadHeader() {
  ExtMin = TMyPoint{-1000, -1000};
  ExtMax = TMyPoint{1000, 1000};
  ExtentsFound = false;
  TDxfEntityTable& v = FTable;
  v.Clear();
  while (FReader->CollectEntity(9, v) != 0) {
    const TDxfValue& name = v[9];
    if (name.Is("$EXTMIN") || name.Is("$EXTMAX")) {
      const TMyPoint p{ToSingle(v[10].AsDouble()), ToSingle(v[20].AsDouble())};
      (name.Is("$EXTMIN") ? ExtMin : ExtMax) = p;
      ExtentsFound = true;
    } else if (name.Is("$DWGCODEPAGE")) {
      FDecoder.SetCodePage(v[3].AsString());
    } else if (name.Is("$ACADVER")) {
      FDecoder.SetVersion(v[1].AsString());
    }
  }
  if (!ExtentsFound) return;
  const bool allZero = ExtMin.X == 0 && ExtMin.Y == 0 && ExtMax.X == 0 && ExtMax.Y == 0;
  if (allZero || !UsableExtent(ExtMin.X) || !UsableExtent(ExtMin.Y) || !UsableExtent(ExtMax.X) ||
      !UsableExtent(ExtMax.Y)) {
    // A "no extents" marker (+-1E20, or 0, 0 to 0, 0 as some writers put it) or a
    // damaged value: file coordinates stay pixels.
    ExtentsFound = false;
    return;
  }
  const TMyPoint lo{std::min(ExtMin.X, ExtMax.X), std::min(ExtMin.Y, ExtMax.Y)};
  const TMyPoint hi{std::max(ExtMin.X, ExtMax.X), std::max(ExtMin.Y, ExtMax.Y)};
  ExtMin = lo;
  ExtMax = hi;
  double sx = static_cast<double>(FTarget->Width()) / (static_cast<double>(hi.X) - lo.X);
  double sy = static_cast<double>(FTarget->Height()) / (static_cast<double>(hi.Y) - lo.Y);
  // A flat extent (one line, one point) takes the other axis's scale, or 1.
  const bool okX = UsableScale(sx), okY = UsableScale(sy);
  if (!okX && !okY) sx = sy = 1;
  else if (!okX) sx = sy;
  else if (!okY) sy = sx;
  ScaleX = static_cast<float>(sx);
  ScaleY = -static_cast<float>(sy);  // the y axis turns downwards
  OffsetX = -lo.X;
  OffsetY = -hi.Y;
}

void TDXF2DImport::ReadTables() {
  TDxfEntityTable& v = FTable;
  while (!AtSectionEnd()) {
    v.Clear();
    FReader->CollectEntity(0, v);
    // A name that exists is refused, and so is every layer past the drawing's
    // limit: their entities land on the layer that is current then.
    if (v[0].Is("LAYER")) FTarget->AddLayer(StoredText(v[2].AsString(), &LayerNamesShortened), true);
  }
}

void TDXF2DImport::ReadEntities() {
  while (!AtSectionEnd())
    if (std::unique_ptr<TMyShape> shape = ConvertEntity()) AddImported(std::move(shape));
}

void TDXF2DImport::ReadBlocks() {
  TDxfEntityTable& v = FTable;
  while (!AtSectionEnd()) {
    v.Clear();
    FReader->CollectEntity(0, v);
    SelectLayer(v[8]);
    if (!v[0].Is("BLOCK")) continue;
    std::vector<std::unique_ptr<TMyShape>> shapes = ReadBlockShapes();
    if (shapes.empty()) continue;
    // Only the first block that draws something; FindSection passes over the rest.
    for (std::unique_ptr<TMyShape>& s : shapes) AddImported(std::move(s));
    return;
  }
}

std::vector<std::unique_ptr<TMyShape>> TDXF2DImport::ReadBlockShapes() {
  std::vector<std::unique_ptr<TMyShape>> shapes;
  // Anonymous blocks (bit 1: hatches, dimensions) and external references (bit 4).
  if ((FTable[70].AsInteger() & (1 | 4)) != 0) return shapes;
  while (!AtSectionEnd() && !FReader->At("ENDBLK"))
    if (std::unique_ptr<TMyShape> shape = ConvertEntity()) shapes.push_back(std::move(shape));
  return shapes;
}

// ---- entities ----

void TDXF2DImport::SelectLayer(const TDxfValue& Name) {
  const std::string& raw = Name.Kind == TDxfValue::vkString ? Name.String : std::string();
  // Consecutive entities mostly share a layer: the lookup is kept while the
  // name and the drawing's layers stay the same.
  if (!FLayerKnown || raw != FLayerName || FLayerCount != FTarget->Layers.size()) {
    FLayerName = raw;
    FLayerCount = FTarget->Layers.size();
    FLayerId = FTarget->GetLayerIdByName(StoredText(Trim(raw), nullptr));
    FLayerKnown = true;
  }
  if (FLayerId >= 0 && FLayerId != FTarget->CurrentLayerId) FTarget->SetCurrentLayer(FLayerId);
}

std::unique_ptr<TMyShape> TDXF2DImport::ConvertEntity() {
  TDxfEntityTable& v = FTable;
  v.Clear();
  FReader->CollectEntity(0, v);
  SelectLayer(v[8]);
  const TDxfValue& type = v[0];
  if (type.Kind != TDxfValue::vkString) return nullptr;
  using TMaker = std::unique_ptr<TMyShape> (TDXF2DImport::*)();
  static const struct {
    const char* Type;
    TMaker Make;
  } kMakers[] = {{"LINE", &TDXF2DImport::MakeLine},         {"ARC", &TDXF2DImport::MakeArc},
                 {"CIRCLE", &TDXF2DImport::MakeCircle},     {"ELLIPSE", &TDXF2DImport::MakeEllipse},
                 {"SOLID", &TDXF2DImport::MakeSolid},       {"DIMENSION", &TDXF2DImport::MakeDimension},
                 {"POLYLINE", &TDXF2DImport::MakePolyline}, {"LWPOLYLINE", &TDXF2DImport::MakeLwPolyline},
                 {"TEXT", &TDXF2DImport::MakeText}};
  for (const auto& m : kMakers) {
    if (!type.Is(m.Type)) continue;
    std::unique_ptr<TMyShape> shape = (this->*m.Make)();
    if (shape) shape->LayerId = FTarget->CurrentLayerId;
    return shape;
  }
  return nullptr;
}

std::unique_ptr<TMyShape> TDXF2DImport::MakeLine() {
  auto line = std::make_unique<TMyLine>(FTarget);
  AddTablePoint(*line, 10, 20);
  AddTablePoint(*line, 11, 21);
  return line;
}

std::unique_ptr<TMyShape> TDXF2DImport::MakeArc() {
  const TDxfEntityTable& v = FTable;
  const double cx = v[10].AsDouble(), cy = v[20].AsDouble(), r = v[40].AsDouble();
  const double a = v[50].AsDouble() * kDegToRad, b = v[51].AsDouble() * kDegToRad;
  // The arc runs counterclockwise from a to b; its middle lies half way round.
  const double m = (a + b) / 2 + (a >= b ? kPi : 0);
  auto arc = std::make_unique<TMyElliArc>(FTarget);
  // Three points on a circle: the circle mode, whatever the control's default.
  arc->SetArcMode(amCircle);
  AddPoint(*arc, cx + r * std::cos(b), cy + r * std::sin(b));
  AddPoint(*arc, cx + r * std::cos(m), cy + r * std::sin(m));
  AddPoint(*arc, cx + r * std::cos(a), cy + r * std::sin(a));
  return arc;
}

std::unique_ptr<TMyShape> TDXF2DImport::MakeCircle() {
  const TDxfEntityTable& v = FTable;
  const double cx = v[10].AsDouble(), cy = v[20].AsDouble(), r = v[40].AsDouble();
  auto ellipse = std::make_unique<TMyEllipse>(FTarget);
  AddBox(*ellipse, cx, cy, r, r);
  return ellipse;
}

std::unique_ptr<TMyShape> TDXF2DImport::MakeEllipse() {
  const TDxfEntityTable& v = FTable;
  // Only whole ellipses: from parameter 0 to 2 pi, compared as singles.
  if (ToSingle(v[41].AsDouble()) != 0.0f || ToSingle(v[42].AsDouble()) != static_cast<float>(2 * kPi))
    return nullptr;
  const double cx = v[10].AsDouble(), cy = v[20].AsDouble();
  const double ax = v[11].AsDouble(), ay = v[21].AsDouble();
  const double A = std::hypot(ax, ay), B = v[40].AsDouble() * A;
  auto ellipse = std::make_unique<TMyEllipse>(FTarget);
  AddBox(*ellipse, cx, cy, A, B);
  // The box is built along x; it turns to the major axis as the screen shows it.
  const double angle = std::atan2(ay * static_cast<double>(ScaleY), ax * static_cast<double>(ScaleX));
  if (A > 0 && std::isfinite(angle) && angle != 0) ellipse->SetAngle(static_cast<float>(angle));
  return ellipse;
}

std::unique_ptr<TMyShape> TDXF2DImport::MakeSolid() {
  auto polygon = std::make_unique<TMyPolygon>(FTarget);
  AddTablePoint(*polygon, 10, 20);
  AddTablePoint(*polygon, 11, 21);
  // A SOLID lists its corners zig-zag: the fourth (13) comes before the third (12)
  // going round the quadrilateral.
  if (FTable.Has(13)) AddTablePoint(*polygon, 13, 23);
  AddTablePoint(*polygon, 12, 22);
  AddTablePoint(*polygon, 10, 20);
  return polygon;
}

std::unique_ptr<TMyShape> TDXF2DImport::MakeDimension() {
  auto line = std::make_unique<TMyPolyLine>(FTarget);
  AddTablePoint(*line, 13, 23);
  AddTablePoint(*line, 13, 20);
  AddTablePoint(*line, 11, 20);
  AddTablePoint(*line, 10, 20);
  AddTablePoint(*line, 14, 24);
  return line;
}

size_t TDXF2DImport::ArcSteps(double Radius, double Theta) const {
  // The radius as drawn: through the import's scale and the control's zoom.
  const double zoom = FTarget->Zoom() > 0 ? FTarget->Zoom() : 1.0;
  const double scale = std::max(std::fabs(double(ScaleX)), std::fabs(double(ScaleY)));
  const double r = Radius * scale / zoom;
  const double finest = std::ceil(std::fabs(Theta) / kArcStep);
  if (!(r > kArcTolerance) || !std::isfinite(r)) return 1;  // the chord is as good
  // A chord over the angle d strays r (1 - cos(d / 2)) from the arc.
  const double d = 2 * std::acos(1 - kArcTolerance / r);
  return static_cast<size_t>(std::clamp(std::ceil(std::fabs(Theta) / d), 1.0, std::max(finest, 1.0)));
}

void TDXF2DImport::AddPolylinePoints(TMyShape& Shape, const std::vector<TDxfVertex>& Vertices, bool Closed) const {
  struct TArc {
    double CX = 0, CY = 0, R = 0, Start = 0, Theta = 0;
    size_t Steps = 1;  // chords: Steps - 1 points between the two vertices
  };
  const size_t n = Vertices.size();
  std::vector<TArc> arcs(n);
  size_t wanted = 0;
  for (size_t i = 0; i < n; ++i) {
    const TDxfVertex& p = Vertices[i];
    const bool last = i + 1 == n;
    if (p.Bulge == 0 || (last && !Closed)) continue;
    // The bulge is the tangent of a quarter of the arc's angle, positive for a
    // counterclockwise arc to the next vertex.
    const TDxfVertex& q = Vertices[last ? 0 : i + 1];
    const double dx = q.X - p.X, dy = q.Y - p.Y, chord = std::hypot(dx, dy);
    const double theta = 4 * std::atan(p.Bulge);
    if (!(chord > 0) || !std::isfinite(chord) || std::fabs(theta) < 1e-9) continue;
    // The centre lies left of the chord for a counterclockwise arc under a half turn.
    const double h = chord / 2 / std::tan(theta / 2);
    TArc& a = arcs[i];
    a.CX = (p.X + q.X) / 2 - dy / chord * h;
    a.CY = (p.Y + q.Y) / 2 + dx / chord * h;
    a.R = std::hypot(p.X - a.CX, p.Y - a.CY);
    a.Start = std::atan2(p.Y - a.CY, p.X - a.CX);
    a.Theta = theta;
    a.Steps = ArcSteps(a.R, theta);
    wanted += a.Steps - 1;
  }
  // Over the polyline's allowance every arc gives up the same share of its points.
  const size_t allowance = std::max(kArcPointsPerVertex * n, kArcPointsFloor);
  if (wanted > allowance) {
    const double share = double(allowance) / double(wanted);
    for (TArc& a : arcs) a.Steps = 1 + static_cast<size_t>(double(a.Steps - 1) * share);
  }
  Shape.Points.reserve(Shape.Points.size() + n + 1 + std::min(wanted, allowance));
  for (size_t i = 0; i < n; ++i) {
    AddPoint(Shape, Vertices[i].X, Vertices[i].Y);
    const TArc& a = arcs[i];
    for (size_t k = 1; k < a.Steps; ++k) {
      const double t = a.Start + a.Theta * double(k) / double(a.Steps);
      AddPoint(Shape, a.CX + a.R * std::cos(t), a.CY + a.R * std::sin(t));
    }
  }
  if (Closed && n > 0) AddPoint(Shape, Vertices[0].X, Vertices[0].Y);
}

std::unique_ptr<TMyShape> TDXF2DImport::MakePolyline() {
  const int flags = FTable[70].AsInteger();
  const bool closed = (flags & 1) != 0;
  const bool fitted = (flags & (2 | 4)) != 0;
  // The vertices share one table: a group a vertex lacks keeps the value of the
  // vertex before. Flags and bulges are each vertex's own.
  TDxfEntityTable& v = FVertexTable;
  v.Clear();
  FReader->CollectEntity(0, v);
  std::vector<TDxfVertex> vertices, onCurve;
  while (v[0].Is("VERTEX")) {
    const TDxfVertex p{v[10].AsDouble(), v[20].AsDouble(), v.Collected(42) ? v[42].AsDouble() : 0};
    vertices.push_back(p);
    const int vertexFlags = v.Collected(70) ? v[70].AsInteger() : 0;
    if ((vertexFlags & kFrameVertex) == 0) onCurve.push_back(p);
    if (FReader->AtEnd()) {
      v.Clear();
      break;
    }
    FReader->CollectEntity(0, v);
  }
  if (!v[0].Is("SEQEND")) throw EDxfError(kInvalidDxfFile);
  // Meshes and polyface meshes are surfaces: their vertices are grid points and
  // face records (at 0, 0), no outline to draw.
  if ((flags & (kPolygonMesh | kPolyfaceMesh)) != 0) return nullptr;
  auto line = std::make_unique<TMyPolyLine>(FTarget);
  if (fitted) {
    // The fitted curve runs through the vertices that are not spline frame
    // points; a polyline that has only frame points keeps them. A closed one
    // keeps its closing segment.
    AddPolylinePoints(*line, onCurve.empty() ? vertices : onCurve, closed);
  } else {
    AddPolylinePoints(*line, vertices, closed);
  }
  return line;
}

std::unique_ptr<TMyShape> TDXF2DImport::MakeLwPolyline() {
  auto line = std::make_unique<TMyPolyLine>(FTarget);
  AddPolylinePoints(*line, FTable.Vertices, (FTable[70].AsInteger() & 1) != 0);
  return line;
}

std::unique_ptr<TMyShape> TDXF2DImport::MakeText() {
  const TDxfEntityTable& v = FTable;
  auto text = std::make_unique<TMyText>(FTarget);
  // The file's text height is not used: every text takes the importer's font.
  text->SetFont(FTextFont.get());
  AddTablePoint(*text, 10, 20);
  for (int i = 0; i < 3; ++i) text->AddMyPoint(TMyPoint{0, 0});
  text->SetInfo(StoredText(v[1].AsString(), &TextsShortened));
  text->SizeToText(FTarget->Canvas());
  // DXF turns counterclockwise with y up; on a drawing whose y axis the extents
  // turned downwards the same turn is a negative angle.
  double angle = v[50].AsDouble() * kDegToRad;
  if (ScaleY < 0) angle = -angle;
  if (angle != 0 && std::isfinite(angle)) text->SetAngle(static_cast<float>(std::remainder(angle, 2 * kPi)));
  return text;
}

std::string TDXF2DImport::StoredText(const std::string& Raw, int* Shortened) const {
  std::string text = FDecoder.Decode(Raw);
  if (text.size() <= kCountedStringMaxBytes) return text;
  if (Shortened) ++*Shortened;
  return CutToCharBoundary(text, kCountedStringMaxBytes);
}

std::string TDXF2DImport::Report() const {
  std::string report;
  const auto note = [&report](int count, const char* one, const char* many) {
    if (count == 0) return;
    if (!report.empty()) report += '\n';
    report += std::to_string(count) + (count == 1 ? one : many) + " longer than a drawing keeps and shortened to " +
              std::to_string(kCountedStringMaxBytes) + " bytes (" + std::to_string(kCountedStringMaxBytes / 3) +
              " Chinese characters).";
  };
  note(TextsShortened, " text of the DXF file was", " texts of the DXF file were");
  note(LayerNamesShortened, " layer name was", " layer names were");
  return report;
}

void TDXF2DImport::AddImported(std::unique_ptr<TMyShape> Shape) {
  Shape->ParentIndex = -1;
  Shape->ListIndex = FTarget->GetShapeCount();
  Shape->Number = FTarget->NextShapeNumber;
  Shape->SetName("Shape" + IntToStr(Shape->Number));
  Shape->GetBoundsPoint(4, Shape->Centre);
  float maxY = 0;
  for (size_t i = 0; i < Shape->Points.size(); ++i)
    maxY = i == 0 ? Shape->Points[i].Y : std::max(maxY, Shape->Points[i].Y);
  Shape->InfoPos = TMyPoint{Shape->Centre.X, maxY + 10};
  // The control would refuse every shape with a message box of its own.
  if (FTarget->Layers.empty()) throw EDxfError(kNoLayerForDxf);
  // The shape keeps the layer of its entity (a block's shapes are added after
  // all of them were read); no undo step, no event.
  FTarget->AddShape(Shape, true, false);
}

// ---- the entry point for hosts ----

bool ImportDxfFile(TMyCAD& CAD, const std::string& FileName, std::string& ErrorMessage, std::string* Report) {
  ErrorMessage.clear();
  if (Report) Report->clear();
  std::unique_ptr<TDXF2DImport> importer;
  bool ok = true;
  try {
    importer = std::make_unique<TDXF2DImport>(FileName, &CAD);
    importer->Import();
  } catch (const std::exception& e) {
    ErrorMessage = e.what();
    ok = false;
  }
  if (Report && importer) *Report = importer->Report();
  return ok;
}
