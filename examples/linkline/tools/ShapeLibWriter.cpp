/*
 * Writes shape-library files that are built in memory. The constructor puts the signature at the
 * start of FStream, and each AddEntry appends one named entry after it. SaveToFile writes the
 * whole buffer out at once, so entries must all be added before the save. TGeometryScope lets
 * AddEntry rewrite each shape's points into entry form while it is written, and puts them back
 * afterwards.
 */
#include "ShapeLibWriter.h"

#include <algorithm>
#include <cmath>

#include "document/StreamHelpers.h"

namespace {

constexpr const char* kSignature = "QIRNLIBX.j";

// Holds a shape's geometry while it is written in entry coordinates and puts it
// back afterwards, also when the write fails.
class TGeometryScope {
 public:
  explicit TGeometryScope(TMyShape& Shape)
      : FShape(Shape), FPoints(Shape.Points), FLinkPoints(Shape.LinkPoints), FInfoPos(Shape.InfoPos) {}
  // Running in the destructor, the restore also happens when WriteToStream throws.
  ~TGeometryScope() {
    FShape.Points = FPoints;
    FShape.LinkPoints = FLinkPoints;
    FShape.InfoPos = FInfoPos;
  }
  TGeometryScope(const TGeometryScope&) = delete;
  TGeometryScope& operator=(const TGeometryScope&) = delete;

 private:
  TMyShape& FShape;
  TArrMyPoint FPoints;
  TArrMyPoint FLinkPoints;
  TMyPoint FInfoPos;
};

}  // namespace

// Only the ten characters are written, with no terminator and no entry count.
TShapeLibWriter::TShapeLibWriter() { FStream.Write(kSignature, 10); }

bool TShapeLibWriter::AddEntry(const std::string& Name, TMyCAD& Drawing, const TUserData* UserData) {
  // The name's length is stored in a single byte, hence the limit of 255.
  if (Drawing.GetShapeCount() == 0 || Name.size() > 255) return false;
  if (std::find(FNames.begin(), FNames.end(), Name) != FNames.end()) return false;

  TArrMyShape all;
  for (const auto& shape : Drawing.Shapes) all.push_back(shape.get());
  const TMyRect box = Drawing.GetShapesBounds(all);
  // The extent is rounded up and kept at least 1, so a flat or one-point drawing never divides by
  // zero. For example, Left 10 and Right 150.4 give a width of 141, and x 80 becomes (80 - 10) /
  // 141, about 0.496.
  const int32_t width = std::max(1, static_cast<int32_t>(std::ceil(box.Right - box.Left)));
  const int32_t height = std::max(1, static_cast<int32_t>(std::ceil(box.Bottom - box.Top)));
  auto toEntry = [&](TMyPoint p) { return MyPoint((p.X - box.Left) / width, (p.Y - box.Top) / height); };

  TMemoryStream payload;
  payload.WriteInt32(width);
  payload.WriteInt32(height);
  WriteUserDataPairs(payload, UserData ? UserData->Items : TArrUserDataRecord{});
  // After the two extents and the user data, the shape count is followed by one record for each
  // shape: its class name, then its own data.
  payload.WriteInt32(Drawing.GetShapeCount());
  for (TMyShape* shape : all) {
    TGeometryScope restore(*shape);
    for (TMyPoint& p : shape->Points) p = toEntry(p);
    shape->InfoPos = toEntry(shape->InfoPos);
    // Readers keep a shape's own link points where they were stored, unmoved with
    // the block; connection points of a block come from its link-point shapes.
    shape->LinkPoints.clear();
    WriteClassNameField(payload, shape->ClassName());
    shape->WriteToStream(payload);
  }

  // Seeking to the end first means the entry is appended after the signature and any earlier
  // entries.
  FStream.Seek(0, soEnd);
  FStream.WriteUInt8(static_cast<uint8_t>(Name.size()));
  FStream.Write(Name.data(), static_cast<int64_t>(Name.size()));
  FStream.WriteInt32(static_cast<int32_t>(payload.Size()));
  FStream.Write(payload.Memory(), payload.Size());
  // The name is recorded only after the entry is written, so a rejected or failed call never
  // blocks the name.
  FNames.push_back(Name);
  return true;
}

bool TShapeLibWriter::SaveToFile(const std::string& FileName) {
  try {
    TMyCAD::SaveFileSafely(FileName, [this](const std::string& TempName) {
      TFileStream file(TempName, fmCreate);
      file.WriteBuffer(FStream.Memory(), FStream.Size());
      file.Close();
    });
    return true;
  } catch (...) {
    return false;
  }
}
