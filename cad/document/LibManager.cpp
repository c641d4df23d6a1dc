#include "document/LibManager.h"

#include <algorithm>
#include <cmath>

#include "graphics/Canvas.h"
#include "document/StreamHelpers.h"
#include "types/TypInfo.h"

namespace {

constexpr int kSignatureLength = 10;
constexpr const char* kSignaturePrefix = "QIRNLIBX.";
constexpr const char* kNewestSignature = "QIRNLIBX.j";
// A thumbnail is a small picture; a side beyond this is a caller's mistake, not a
// reason to ask for hundreds of megabytes.
constexpr int kMaxThumbnailSide = 4096;

[[noreturn]] void Damaged(const std::string& what) { throw EReadError("Damaged shape library: " + what); }

// The record layout of the shapes of a library version.
std::string FormatTagOfVersion(char Version) {
  switch (Version) {
    case 'j': case 'i': case 'h': case 'e': case 'a': case '9': case '8': case '7': case '6':
      return std::string("QV.") + Version;
    case '3':
      return "QV.4";
    case '2':
      return "QV.2";
    default:
      return "";
  }
}

// True for a link point and for classes derived from it (junctions), known by
// their class information so that no shape class needs to be linked in here.
bool IsLinkPointClass(const TMyShape& Shape) {
  for (const TClassInfo* c = &Shape.ClassInfo(); c; c = c->Parent())
    if (c->Name() == "TMyLinkPoint") return true;
  return false;
}

// Scales a stored coordinate by the entry's extent; the result must stay within
// the range a drawing file may hold, as the block made from it is saved in one.
float Scaled(float V, int Extent) {
  const float r = static_cast<float>((long double)V * Extent);
  if (!std::isfinite(r) || std::fabs(r) > kMaxCoordinate) Damaged("coordinate beyond range");
  return r;
}

void ScaleGeometry(TMyShape& Shape, int W, int H, bool WithInfoPos) {
  for (TMyPoint& p : Shape.Points) p = TMyPoint{Scaled(p.X, W), Scaled(p.Y, H)};
  if (WithInfoPos) Shape.InfoPos = TMyPoint{Scaled(Shape.InfoPos.X, W), Scaled(Shape.InfoPos.Y, H)};
}

// A record that does not read (a name that is no identifier, a value a setter
// refuses) is a damaged library like a short one, and is reported the same way.
std::unique_ptr<TMyShape> ReadEntryShape(TStream& Stream, TMyCAD& Host) {
  try {
    return ReadShapeWithClassName(Stream, Host);
  } catch (const EReadError&) {
    throw;
  } catch (const std::exception& e) {
    Damaged(e.what());
  }
}

}  // namespace

int64_t TLibStream::Write(const void* buffer, int64_t count) {
  ++FChanges;
  return TMemoryStream::Write(buffer, count);
}

void TLibStream::SetSize(int64_t size) {
  ++FChanges;
  TMemoryStream::SetSize(size);
}

void TLibStream::Clear() {
  ++FChanges;
  TMemoryStream::Clear();
}

void TLibStream::LoadFromStream(TStream& source) {
  ++FChanges;
  TMemoryStream::LoadFromStream(source);
}

void TLibStream::LoadFromFile(const std::string& fileName) {
  ++FChanges;
  TMemoryStream::LoadFromFile(fileName);
}

bool IsLibFile(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead);  // file errors reach the caller
  if (file.Size() < kSignatureLength) return false;
  const std::string signature = file.ReadBytes(kSignatureLength);
  // Versions i and e are read by the manager but are not offered to be opened.
  static const std::string kAccepted = "jha98763" "2";
  return signature.compare(0, 9, kSignaturePrefix) == 0 && kAccepted.find(signature[9]) != std::string::npos;
}

TLibManager::TLibManager(TCreateEmpty)
    : LibStream(std::make_unique<TLibStream>()), HiddenCAD(std::make_unique<TMyCAD>(nullptr)) {
  // The control's size is the page times the zoom: a thumbnail's zoom of 30 would
  // make an A4 page tens of thousands of pixels a side, for a control never shown.
  HiddenCAD->SetPageWidth(0);
  HiddenCAD->SetPageHeight(0);
}

TLibManager::TLibManager() : TLibManager(TCreateEmpty{}) { WriteSignature(); }

std::unique_ptr<TLibManager> TLibManager::CreateFromFile(const std::string& FileName) {
  std::unique_ptr<TLibManager> manager(new TLibManager(TCreateEmpty{}));
  try {
    manager->LibStream->LoadFromFile(FileName);
    manager->FileName = FileName;
  } catch (...) {
    manager->LibStream->Clear();
    manager->FileName.clear();
  }
  return manager;
}

TLibManager::~TLibManager() = default;

bool TLibManager::LoadFromFile(const std::string& Name) {
  try {
    LibStream->LoadFromFile(Name);  // replaces the contents only once the file is read
    FileName = Name;
    return true;
  } catch (...) {
    FileName.clear();
    return false;
  }
}

void TLibManager::WriteSignature() {
  LibStream->SetPosition(0);
  LibStream->WriteBytes(kNewestSignature);
}

bool TLibManager::StartWalk() {
  if (LibStream->Size() == 0) return false;
  LibStream->SetPosition(0);
  const std::string signature = LibStream->ReadBytes(kSignatureLength);
  HiddenCAD->SetFormatTag(FormatTagOfVersion(signature[9]));
  return true;
}

void TLibManager::ReadEntryHeader(std::string& Name, int32_t& PayloadSize) {
  ++FEntryHeadersRead;
  const uint8_t length = LibStream->ReadUInt8();
  Name = LibStream->ReadBytes(length);
  PayloadSize = LibStream->ReadInt32();
  // A negative size would walk backwards for ever; one beyond the end is a cut entry.
  if (PayloadSize < 0 || PayloadSize > LibStream->Remaining()) Damaged("entry size beyond the data");
}

TLibManager::TEntryIndex& TLibManager::EntryIndex() {
  if (FIndex.Changes != LibStream->Changes()) {
    FIndex = TEntryIndex{};
    FIndex.Changes = LibStream->Changes();
    FIndex.Next = kSignatureLength;
  }
  return FIndex;
}

bool TLibManager::WalkNext(TEntryIndex& Idx) {
  if (Idx.Complete) return false;
  if (Idx.Next >= LibStream->Size()) {
    Idx.Complete = true;
    return false;
  }
  LibStream->SetPosition(Idx.Next);
  std::string name;
  int32_t size = 0;
  ReadEntryHeader(name, size);  // a damaged entry leaves the index as it was
  const int64_t next = LibStream->Position() + size;
  Idx.FirstByName.emplace(std::move(name), static_cast<int>(Idx.Offsets.size()));
  Idx.Offsets.push_back(Idx.Next);
  Idx.Next = next;
  return true;
}

int TLibManager::GetShapeCount() {
  if (!StartWalk()) return 0;
  TEntryIndex& idx = EntryIndex();
  while (WalkNext(idx)) {
  }
  return static_cast<int>(idx.Offsets.size());
}

std::string TLibManager::GetShapeName(int Index) {
  if (!StartWalk()) return "";
  TEntryIndex& idx = EntryIndex();
  // An index before the first entry is found nowhere, after a walk to the end.
  while ((Index < 0 || int64_t(Index) >= int64_t(idx.Offsets.size())) && WalkNext(idx)) {
  }
  if (Index < 0 || int64_t(Index) >= int64_t(idx.Offsets.size())) return "";
  LibStream->SetPosition(idx.Offsets[Index]);
  std::string name;
  int32_t size = 0;
  ReadEntryHeader(name, size);
  return name;
}

bool TLibManager::FindEntry(const std::string& Name, int& Offset, int& Size) {
  if (!StartWalk()) return false;
  TEntryIndex& idx = EntryIndex();
  auto found = idx.FirstByName.find(Name);
  while (found == idx.FirstByName.end() && WalkNext(idx)) found = idx.FirstByName.find(Name);
  if (found == idx.FirstByName.end()) return false;
  const int64_t start = idx.Offsets[found->second];
  LibStream->SetPosition(start);
  std::string name;
  int32_t size = 0;
  ReadEntryHeader(name, size);
  // Positions stay below the stream size, which a library held in memory keeps
  // within an int as the interface has it.
  Offset = static_cast<int>(start);
  Size = static_cast<int>(1 + int64_t(name.size()) + 4 + size);
  return true;
}

bool TLibManager::ReadEntry(const std::string& ShapeName, TArrMyPoint& LinkPoints, TUserData& UserData,
                            std::vector<std::unique_ptr<TMyShape>>& Shapes, int& Width, int& Height,
                            bool LinkPointFlag) {
  return ReadEntryAt(ShapeName, LinkPoints, UserData, Shapes, Width, Height, LinkPointFlag, true);
}

bool TLibManager::ReadEntryAt(const std::string& ShapeName, TArrMyPoint& LinkPoints, TUserData& UserData,
                              std::vector<std::unique_ptr<TMyShape>>& Shapes, int& Width, int& Height,
                              bool LinkPointFlag, bool AtZoomOne) {
  int offset = 0, entrySize = 0;
  if (!FindEntry(ShapeName, offset, entrySize)) return false;
  LibStream->SetPosition(offset);
  std::string name;
  int32_t payloadSize = 0;
  ReadEntryHeader(name, payloadSize);
  // The entry's records are read from its own bytes, so a damaged record cannot
  // wander into the next entry.
  TMemoryStream payload;
  if (payloadSize > 0) payload.CopyFrom(*LibStream, payloadSize);  // a count of 0 would copy everything
  payload.SetPosition(0);
  const int32_t w = payload.ReadInt32();
  const int32_t h = payload.ReadInt32();

  LibStream->SetPosition(0);
  const std::string signature = LibStream->ReadBytes(kSignatureLength);
  HiddenCAD->SetFormatTag(FormatTagOfVersion(signature[9]));
  if (signature == kNewestSignature) {
    TArrUserDataRecord pairs = ReadUserDataPairs(payload);
    UserData.Clear();
    for (const TUserDataRecord& r : pairs) UserData.Add(r.Key, r.Value);
  }

  // Only complete shapes are handed over; a failure part way frees what was read.
  std::vector<std::unique_ptr<TMyShape>> shapes;
  TArrMyPoint linkPoints;
  const int32_t count = ReadCount(payload, kClassNameFieldWidth);
  // Records read alike at any zoom; a thumbnail keeps its own, set once for a run
  // of entries of one extent.
  if (AtZoomOne) HiddenCAD->SetZoom(1.0);
  HiddenCAD->ClearShapes();
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<TMyShape> shape = ReadEntryShape(payload, *HiddenCAD);
    if (LinkPointFlag && shape->ClassName() == "TMyLinkPoint") {
      ScaleGeometry(*shape, w, h, false);
      TMyPoint centre;
      shape->GetBoundsPoint(4, centre);
      linkPoints.push_back(centre);
      continue;
    }
    shape->SetName("");
    ScaleGeometry(*shape, w, h, true);
    shapes.push_back(std::move(shape));
  }
  Shapes = std::move(shapes);
  LinkPoints = std::move(linkPoints);
  Width = w;
  Height = h;
  return true;
}

void TLibManager::DrawThumbnail(const std::string& ShapeName, TBitmap& Bitmap, double Size, TColor BackColor) {
  TUserData userData;
  TArrMyPoint linkPoints;
  std::vector<std::unique_ptr<TMyShape>> shapes;
  int w = 0, h = 0;
  const bool found = ReadEntryAt(ShapeName, linkPoints, userData, shapes, w, h, false, false);
  if (w == 0) w = 1;
  if (h == 0) h = 1;
  const long double zoom = ((long double)Size - 2) / std::max(w, h);

  const int side = std::isfinite(Size) ? std::clamp(Round(Size), 0, kMaxThumbnailSide) : 0;
  Bitmap.SetSize(side, side);
  TCanvas& canvas = Bitmap.Canvas();
  canvas.Brush().SetColor(BackColor);
  canvas.Brush().SetStyle(bsSolid);
  canvas.FillRect(TRect{0, 0, side, side});
  // A zoom that is no scale (a tiny or negative size, a negative extent) draws nothing.
  if (!found || !(zoom > 0) || !std::isfinite(static_cast<double>(zoom))) return;

  HiddenCAD->SetZoom(static_cast<double>(zoom));
  const long double z = HiddenCAD->Zoom();
  // The extent on screen from the exact ratio, not from the stored zoom: 0.15 or
  // 0.1 in binary would move an offset of an exact half pixel off its even neighbour.
  const long double extent = (long double)Size - 2;
  const int longest = std::max(w, h);
  const int dx = Round(((long double)Size - w * extent / longest) / 2);
  const int dy = Round(((long double)Size - h * extent / longest) / 2);
  for (const auto& shape : shapes) {
    if (IsLinkPointClass(*shape)) continue;
    shape->ShiftPoints(static_cast<float>(dx / z), static_cast<float>(dy / z));
    shape->Draw(canvas);
    shape->ShiftPoints(static_cast<float>(-dx / z), static_cast<float>(-dy / z));
  }
}
