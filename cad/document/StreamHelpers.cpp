#include "document/StreamHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "components/Services.h"
#include "control/CAD.h"
#include "shapes/RuleLine.h"
#include "shapes/Shape.h"
#include "shapes/TextShape.h"
#include "io/TextUtils.h"

namespace {

[[noreturn]] void Damaged(const std::string& what) { throw EReadError("Damaged drawing data: " + what); }

void WriteFixedField(TStream& Stream, const std::string& Text, int Width) {
  if (!WriteStringChars(Stream, PadWithSpaces(Text, Width), Width)) throw EWriteError("Stream write error");
}

// Fixed text of the header's description field; readers ignore it.
constexpr const char* kProductDescription = "Drawing document of the CAD component";
constexpr const char* kFormatDate = "20091209";

constexpr std::array<const char*, 13> kKnownTags = {"QV.2", "QV.3", "QV.4", "QV.5", "QV.6", "QV.7", "QV.8",
                                                    "QV.9", "QV.a", "QV.e", "QV.h", "QV.i", "QV.j"};

}  // namespace

// ---- text fields ----

std::string PadWithSpaces(const std::string& S, int Width) {
  const int64_t length = static_cast<int64_t>(S.size());
  if (length > Width) return S;
  return S + std::string(static_cast<size_t>(Width - length + 1), ' ');
}

void ReadChars(TStream& Stream, uint8_t Len, std::string& S) { S = Stream.ReadBytes(Len); }

bool WriteChars(TStream& Stream, const std::string& S, uint8_t Len) {
  std::string bytes = S.substr(0, Len);
  bytes.resize(Len, '\0');
  return Stream.Write(bytes.data(), Len) == Len;
}

bool WriteStringChars(TStream& Stream, const std::string& S, int Len) {
  return WriteChars(Stream, S, static_cast<uint8_t>(Len & 255));
}

std::string CutToCharBoundary(const std::string& S, size_t MaxBytes) {
  if (S.size() <= MaxBytes) return S;
  size_t end = MaxBytes;
  // Step back over at most three continuation bytes: a UTF-8 character is at most
  // four bytes long, and text that is not UTF-8 is simply cut at MaxBytes.
  for (int i = 0; i < 3 && end > 0 && (static_cast<uint8_t>(S[end]) & 0xC0) == 0x80; ++i) --end;
  if ((static_cast<uint8_t>(S[end]) & 0xC0) == 0x80) end = MaxBytes;
  return S.substr(0, end);
}

void WriteCountedString(TStream& Stream, const std::string& S, const char* Field) {
  const bool cut = S.size() > kCountedStringMaxBytes;
  const std::string shortened = cut ? CutToCharBoundary(S, kCountedStringMaxBytes) : std::string();
  const std::string& text = cut ? shortened : S;
  const int32_t length = static_cast<int32_t>(text.size());
  Stream.WriteInt32(length);
  if (!WriteStringChars(Stream, text, length)) throw EWriteError("Stream write error");
  if (cut) TShortenedTexts::Note(Field);
}

// ---- shortened texts ----

namespace {

thread_local TShortenedTexts* gShortenedTexts = nullptr;

// Owners and fields name texts the user knows; a long name is cut for the message.
std::string Label(const std::string& S) {
  constexpr size_t kLabelBytes = 40;
  return S.size() <= kLabelBytes ? S : CutToCharBoundary(S, kLabelBytes) + "...";
}

// A message lists this many owners at most; the rest are counted.
constexpr size_t kListedOwners = 20;

}  // namespace

TShortenedTexts::TShortenedTexts() : FOuter(gShortenedTexts) {
  if (!gShortenedTexts) gShortenedTexts = this;
}

TShortenedTexts::~TShortenedTexts() {
  if (gShortenedTexts == this) gShortenedTexts = nullptr;
}

void TShortenedTexts::SetOwner(const std::string& Owner) {
  if (gShortenedTexts) gShortenedTexts->FOwner = Label(Owner);
}

void TShortenedTexts::Note(const char* Field) {
  TShortenedTexts* log = gShortenedTexts;
  if (!log) return;
  const std::string field = Field ? Field : "Text";
  // A list of long lines is one field of its owner, named once.
  for (auto it = log->FEntries.rbegin(); it != log->FEntries.rend() && it->Owner == log->FOwner; ++it)
    if (it->Field == field) return;
  log->FEntries.push_back(TEntry{log->FOwner, field});
}

std::string TShortenedTexts::Message() const {
  if (FEntries.empty()) return std::string();
  std::string text = "The drawing was saved, but a drawing file keeps at most " +
                     std::to_string(kCountedStringMaxBytes) + " bytes of a text (" +
                     std::to_string(kCountedStringMaxBytes / 3) +
                     " Chinese characters), so these texts were shortened:";
  size_t owners = 0;
  for (size_t i = 0; i < FEntries.size();) {
    size_t j = i + 1;
    while (j < FEntries.size() && FEntries[j].Owner == FEntries[i].Owner) ++j;
    if (++owners <= kListedOwners) {
      text += "\n" + FEntries[i].Owner + ": ";
      for (size_t k = i; k < j; ++k) text += (k > i ? ", " : "") + FEntries[k].Field;
    }
    i = j;
  }
  if (owners > kListedOwners) text += "\nand " + std::to_string(owners - kListedOwners) + " more.";
  return text;
}

void TShortenedTexts::Tell() const {
  if (Collecting() && !FEntries.empty()) ShowMessage(Message());
}

// ---- what a drawing keeps of typed texts ----

TStoredTextLimit StoredTextLimit(const TObject* Instance, const std::string& Path) {
  const auto* shape = dynamic_cast<const TMyShape*>(Instance);
  if (!shape) return {};
  static const char* const kTexts[] = {"Name", "Caption", "Info", "Font.Name"};
  for (const char* p : kTexts)
    if (Path == p) return {kCountedStringMaxBytes, false};
  if (Path == "MultiInfo") return {kCountedStringMaxBytes, true};
  if (Path == "Lines" && dynamic_cast<const TMyText*>(shape)) return {kCountedStringMaxBytes, true};
  if (Path == "UserInfo" && dynamic_cast<const TMyRuleLine*>(shape)) return {kCountedStringMaxBytes, false};
  return {};
}

std::string TextTooLongMessage(const std::string& Field, size_t Bytes, size_t MaxBytes) {
  return "\"" + Label(Field) + "\" takes at most " + std::to_string(MaxBytes) + " bytes (" +
         std::to_string(MaxBytes / 3) + " Chinese characters), as a drawing file keeps no more; this text has " +
         std::to_string(Bytes) + " bytes.";
}

std::string LineTooLongMessage(const std::string& Field, int Line, size_t Bytes, size_t MaxBytes) {
  return "Line " + std::to_string(Line) + " of \"" + Label(Field) + "\" has " + std::to_string(Bytes) +
         " bytes; a drawing file keeps at most " + std::to_string(MaxBytes) + " bytes (" +
         std::to_string(MaxBytes / 3) + " Chinese characters) of each line.";
}

std::string StoredTextRefusal(const std::string& Field, const std::string& Text, TStoredTextLimit Limit) {
  if (Limit.MaxBytes == 0 || Text.size() <= Limit.MaxBytes) return std::string();
  if (!Limit.PerLine) return TextTooLongMessage(Field, Text.size(), Limit.MaxBytes);
  int line = 1;
  for (size_t start = 0;; ++line) {
    const size_t nl = Text.find('\n', start);
    const size_t end = nl == std::string::npos ? Text.size() : nl;
    const size_t length = (end > start && Text[end - 1] == '\r') ? end - 1 - start : end - start;
    if (length > Limit.MaxBytes) return LineTooLongMessage(Field, line, length, Limit.MaxBytes);
    if (nl == std::string::npos) return std::string();
    start = nl + 1;
  }
}

std::string ReadCountedString(TStream& Stream) {
  const int32_t length = Stream.ReadInt32();
  std::string s;
  ReadChars(Stream, static_cast<uint8_t>(length & 255), s);
  return s;
}

void WriteClassNameField(TStream& Stream, const std::string& ClassName) {
  WriteFixedField(Stream, ClassName, kClassNameFieldWidth);
}

std::string ReadClassNameField(TStream& Stream) { return Trim(Stream.ReadBytes(kClassNameFieldWidth)); }

// ---- bitmap blocks ----

bool WriteBitmapBlock(TStream& Stream, const TBitmap* Bitmap) {
  try {
    TMemoryStream bmp;
    if (Bitmap) Bitmap->SaveToStream(bmp);
    Stream.WriteInt64(bmp.Size());
    if (bmp.Size() > 0) Stream.WriteBuffer(bmp.Memory(), bmp.Size());
    return true;
  } catch (...) {
    return false;
  }
}

bool ReadBitmapBlock(TStream& Stream, std::unique_ptr<TBitmap>& Bitmap) {
  Bitmap.reset();
  try {
    const int64_t size = Stream.ReadInt64();
    if (size <= 0) return true;
    if (size > Stream.Remaining()) Damaged("bitmap block beyond the end");
    std::string bytes = Stream.ReadBytes(size);
    TBytesStream bmp(reinterpret_cast<const uint8_t*>(bytes.data()), size);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromStream(bmp);
    Bitmap = std::move(bitmap);
    return true;
  } catch (...) {
    Bitmap.reset();
    return false;
  }
}

// ---- format tags ----

TFormatVersion FormatVersionOf(const std::string& Tag) {
  for (size_t i = 0; i < kKnownTags.size(); ++i)
    if (Tag == kKnownTags[i]) return static_cast<TFormatVersion>(i);
  return fvUnlisted;
}

bool FrameHasTagAndUserData(const std::string& Tag) {
  const TFormatVersion v = FormatVersionOf(Tag);
  return v == fvQVh || v == fvQVi || v == fvQVj;
}

// ---- checked reads ----

int32_t ReadCount(TStream& Stream, int64_t BytesPerEntry) {
  const int32_t count = Stream.ReadInt32();
  if (count < 0) Damaged("negative count");
  if (static_cast<int64_t>(count) * std::max<int64_t>(1, BytesPerEntry) > Stream.Remaining())
    Damaged("count beyond the end");
  return count;
}

float ReadFiniteSingle(TStream& Stream) {
  const float v = Stream.ReadSingle();
  if (!std::isfinite(v)) Damaged("coordinate is not a number");
  if (std::fabs(v) > kMaxCoordinate) Damaged("coordinate beyond range");
  return v;
}

float ReadFiniteExtended(TStream& Stream) {
  // Converted to single as stored; a value beyond the single range is refused too.
  const float v = static_cast<float>(Stream.ReadExtended());
  if (!std::isfinite(v)) Damaged("coordinate is not a number");
  if (std::fabs(v) > kMaxCoordinate) Damaged("coordinate beyond range");
  return v;
}

void WriteFiniteSingle(TStream& Stream, float Value) {
  Stream.WriteSingle(std::isnan(Value) ? 0.0f : std::clamp(Value, -kMaxCoordinate, kMaxCoordinate));
}

uint8_t ReadEnumByte(TStream& Stream, uint8_t Max) {
  const uint8_t v = Stream.ReadUInt8();
  if (v > Max) Damaged("enumeration out of range");
  return v;
}

// ---- the drawing file frame ----

void WriteDrawingHeader(TStream& Stream) {
  WriteFixedField(Stream, kDrawingSignature, 64);
  WriteFixedField(Stream, kProductDescription, 64);
  WriteFixedField(Stream, kNewestFormatTag, 16);
  WriteFixedField(Stream, kFormatDate, 10);
  std::string reserved(63, ' ');
  reserved.push_back('\0');
  if (!WriteStringChars(Stream, reserved, 64)) throw EWriteError("Stream write error");
}

std::string ReadDrawingHeader(TStream& Stream) {
  Stream.ReadBytes(64);  // signature: the file tests look at it, the reader does not
  Stream.ReadBytes(64);
  const std::string tag = Trim(Stream.ReadBytes(16));
  Stream.ReadBytes(10);
  Stream.ReadBytes(64);
  return tag;
}

void WriteUserDataPairs(TStream& Stream, const TArrUserDataRecord& Items) {
  Stream.WriteInt32(static_cast<int32_t>(Items.size()));
  for (const TUserDataRecord& r : Items) {
    WriteCountedString(Stream, r.Key, "UserData");
    WriteCountedString(Stream, r.Value, "UserData");
  }
}

TArrUserDataRecord ReadUserDataPairs(TStream& Stream) {
  const int32_t count = ReadCount(Stream, 8);  // two lengths at least
  TArrUserDataRecord items;
  items.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    TUserDataRecord r;
    r.Key = ReadCountedString(Stream);
    r.Value = ReadCountedString(Stream);
    items.push_back(std::move(r));
  }
  return items;
}

LayerRec ReadLayerRecord(TStream& Stream) {
  LayerRec layer;
  layer.Name = ReadCountedString(Stream);
  layer.Id = Stream.ReadInt32();
  layer.Visible = Stream.ReadInt32() == 1;
  return layer;
}

std::unique_ptr<TMyShape> ReadShapeWithClassName(TStream& Stream, TMyCAD& CAD) {
  const std::string className = ReadClassNameField(Stream);
  std::unique_ptr<TMyShape> shape = CAD.CreateShapeByClassName(className, nullptr);
  // A record's length depends on its class, so an unknown class cannot be skipped.
  if (!shape) Damaged("unknown shape class \"" + className + "\"");
  shape->ReadFromStream(Stream);
  return shape;
}

// ---- references between shapes ----

namespace {

void RemoveMember(TMyShape& group, uint32_t member) {
  auto& c = group.Children;
  c.erase(std::remove(c.begin(), c.end(), member), c.end());
}

}  // namespace

bool NestsTooDeep(const std::vector<std::unique_ptr<TMyShape>>& Shapes) {
  const size_t n = Shapes.size();
  std::vector<size_t> group(n, n);
  for (size_t k = 0; k < n; ++k)
    if (Shapes[k])
      for (uint32_t c : Shapes[k]->Children)
        if (c < n && c != k && group[c] == n) group[c] = k;
  // Depths from the top down, each shape once.
  std::vector<int> depth(n, -1);
  std::vector<size_t> path;
  for (size_t k = 0; k < n; ++k) {
    path.clear();
    for (size_t x = k; x != n && depth[x] == -1; x = group[x]) {
      depth[x] = -2;
      path.push_back(x);
    }
    const size_t above = group[path.empty() ? k : path.back()];
    int d = (path.empty() || above == n || depth[above] < 0) ? -1 : depth[above];
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      depth[*it] = ++d;
      if (d > kMaxGroupDepth) return true;
    }
  }
  return false;
}

namespace {

// The rules of the references between the shapes of a list, in one walk. With
// Repair, whatever is broken is reset (the shapes change, never the list itself);
// without, the walk stops at the first fault and changes nothing. Each rule sees
// the list as the rules before it left it, so a list without faults passes both
// alike. The first fault found is returned.
TReferenceFault WalkShapeReferences(const TShapeList& Shapes, bool Repair) {
  const int n = static_cast<int>(Shapes.size());
  TReferenceFault fault;
  // One pass over the shapes themselves; the walks below run on these arrays.
  std::vector<int> owner(static_cast<size_t>(n), -1);
  constexpr int kNoShape = std::numeric_limits<int>::min();
  std::vector<int> parent(static_cast<size_t>(n), kNoShape);
  for (int i = 0; i < n; ++i) {
    if (!Shapes[i]) continue;
    if (Repair) Shapes[i]->ListIndex = i;
    const TReferenceFault own = Shapes[i]->WalkReferences(n, i, &Shapes, Repair);
    if (!fault) fault = own;
    if (fault && !Repair) return fault;
    parent[i] = Shapes[i]->ParentIndex;

    // Each shape belongs to at most one group, once: the first listing wins.
    TMyShapeNo& children = Shapes[i]->Children;
    size_t kept = 0;
    for (const uint32_t c : children) {
      if (c >= static_cast<uint32_t>(n) || !Shapes[c]) {
        fault.Note(TReferenceFault::MemberOutside, i, static_cast<int>(c));
      } else if (owner[c] != -1) {
        fault.Note(TReferenceFault::MemberShared, i, static_cast<int>(c), owner[c]);
      } else {
        owner[c] = i;
        if (Repair) children[kept] = c;  // over an entry already read
        ++kept;
        continue;
      }
      if (!Repair) return fault;
    }
    if (Repair) children.resize(kept);
  }

  // A loop in the member tree: the link into the shape where the walk closes it is
  // cut, so that shape becomes a top-level shape.
  {
    std::vector<uint8_t> state(static_cast<size_t>(n), 0);  // 0 new, 1 on the walk, 2 done
    std::vector<int> path;
    for (int i = 0; i < n; ++i) {
      path.clear();
      int x = i;
      while (x != -1 && state[x] == 0) {
        state[x] = 1;
        path.push_back(x);
        x = owner[x];
      }
      if (x != -1 && state[x] == 1) {
        fault.Note(TReferenceFault::MemberLoop, owner[x], x);
        if (!Repair) return fault;
        RemoveMember(*Shapes[owner[x]], static_cast<uint32_t>(x));
        owner[x] = -1;
      }
      for (int s : path) state[s] = 2;
    }
  }

  // Depth of nesting, from the top of each walk down; a member too deep leaves its group.
  {
    std::vector<int> depth(static_cast<size_t>(n), -1);
    std::vector<int> path;
    for (int i = 0; i < n; ++i) {
      path.clear();
      for (int x = i; x != -1 && depth[x] == -1; x = owner[x]) path.push_back(x);
      for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const int s = *it;
        const int up = owner[s];
        int d = up == -1 ? 0 : depth[up] + 1;
        if (d > kMaxGroupDepth) {
          fault.Note(TReferenceFault::TooDeep, up, s);
          if (!Repair) return fault;
          RemoveMember(*Shapes[up], static_cast<uint32_t>(s));
          owner[s] = -1;
          d = 0;
        }
        depth[s] = d;
      }
    }
  }

  // Parent links that go round in a circle: the one closing the circle is dropped.
  std::vector<uint8_t> state(static_cast<size_t>(n), 0);  // 0 new, 1 on the walk, 2 done
  std::vector<int> path;
  for (int i = 0; i < n; ++i) {
    path.clear();
    int x = i;
    int prev = -1;
    while (x >= 0 && x < n && parent[x] != kNoShape && state[x] == 0) {
      state[x] = 1;
      path.push_back(x);
      prev = x;
      x = parent[x];
    }
    if (x >= 0 && x < n && state[x] == 1) {
      fault.Note(TReferenceFault::ParentLoop, prev, x);
      if (!Repair) return fault;
      Shapes[prev]->ParentIndex = -1;
      parent[prev] = -1;
    }
    for (int s : path) state[s] = 2;
  }
  return fault;
}

}  // namespace

bool CheckShapeReferences(TShapeList& Shapes) { return !WalkShapeReferences(Shapes, true); }

TReferenceFault FindReferenceFault(const TShapeList& Shapes) { return WalkShapeReferences(Shapes, false); }
