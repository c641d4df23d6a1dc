// The DXF pair reader. The file is read in large chunks and cut into lines in
// place, so a pair costs two line scans and one number parse: import time is
// spent on shapes, not on reading, and memory does not grow with the file.
#include "DXFRead.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "io/Streams.h"
#include "io/TextUtils.h"
#include "types/Types.h"

namespace {

// How the value line of a group code is taken.
enum TCodeClass : uint8_t { ccOther, ccString, ccDouble, ccInteger };

constexpr int kLastClassedCode = 1079;

constexpr std::array<uint8_t, kLastClassedCode + 1> MakeCodeClasses() {
  std::array<uint8_t, kLastClassedCode + 1> c{};
  auto set = [&c](int from, int to, TCodeClass k) {
    for (int i = from; i <= to; ++i) c[static_cast<size_t>(i)] = k;
  };
  set(0, 9, ccString);
  set(999, 1009, ccString);
  set(10, 59, ccDouble);
  set(140, 147, ccDouble);
  set(210, 239, ccDouble);
  set(1010, 1059, ccDouble);
  set(60, 79, ccInteger);
  set(170, 175, ccInteger);
  set(1060, 1079, ccInteger);
  return c;
}

constexpr std::array<uint8_t, kLastClassedCode + 1> kCodeClasses = MakeCodeClasses();

TCodeClass ClassOf(uint16_t code) {
  return code <= kLastClassedCode ? static_cast<TCodeClass>(kCodeClasses[code]) : ccOther;
}

// Blanks and control characters around a value, as the platform's Trim sees them.
std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

const char kBinarySentinel[] = "AutoCAD Binary DXF";

}  // namespace

// ---- numbers ----

bool ParseDxfDouble(std::string_view Text, double& Value) {
  std::string_view t = TrimView(Text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.front() == '+') return false;
  // from_chars knows only '.'; a text without one is read with ',' as separator.
  char buffer[64];
  if (t.find('.') == std::string_view::npos && t.find(',') != std::string_view::npos) {
    if (t.size() > sizeof buffer) return false;
    std::memcpy(buffer, t.data(), t.size());
    for (size_t i = 0; i < t.size(); ++i)
      if (buffer[i] == ',') buffer[i] = '.';
    t = std::string_view(buffer, t.size());
  }
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return false;
  Value = v;
  return true;
}

bool ParseDxfInteger(std::string_view Text, int32_t& Value) {
  std::string_view t = TrimView(Text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.front() == '+') return false;
  int32_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 10);
  if (ec == std::errc() && end == t.data() + t.size()) {
    Value = v;
    return true;
  }
  // The platform's other integer forms ("$1F", "0x1F") are rare enough to go slowly.
  int other = 0;
  if (!TryStrToInt(std::string(t), other)) return false;
  Value = other;
  return true;
}

// ---- values ----

double TDxfValue::AsDouble() const {
  switch (Kind) {
    case vkDouble: return Double;
    case vkInteger: return Integer;
    default: return 0;
  }
}

int32_t TDxfValue::AsInteger() const {
  switch (Kind) {
    case vkDouble: return Round(Double);
    case vkInteger: return Integer;
    default: return 0;
  }
}

std::string TDxfValue::AsString() const {
  switch (Kind) {
    case vkString: return String;
    case vkDouble: return FloatToStr(Double);
    case vkInteger: return IntToStr(Integer);
    default: return std::string();
  }
}

// ---- the entity table ----

int TDxfEntityTable::SlotOf(uint16_t Code) {
  if (Code <= 255) return Code;
  if (Code >= 1000 && Code <= 1256) return Code - 744;
  return -1;
}

TDxfEntityTable::TDxfEntityTable() = default;

const TDxfValue& TDxfEntityTable::operator[](uint16_t Code) const {
  static const TDxfValue kEmpty;
  const int slot = SlotOf(Code);
  if (slot < 0 || FStamps[static_cast<size_t>(slot)] <= FClearedAt) return kEmpty;
  return FSlots[static_cast<size_t>(slot)];
}

bool TDxfEntityTable::Has(uint16_t Code) const {
  const int slot = SlotOf(Code);
  return slot >= 0 && FStamps[static_cast<size_t>(slot)] > FClearedAt;
}

bool TDxfEntityTable::Collected(uint16_t Code) const {
  const int slot = SlotOf(Code);
  return slot >= 0 && FStamps[static_cast<size_t>(slot)] == FGeneration && FGeneration > FClearedAt;
}

void TDxfEntityTable::Clear() {
  // Stamps only grow; a wrap after four billion collections restarts them all.
  if (++FGeneration == 0) {
    FStamps.fill(0);
    FGeneration = 1;
  }
  FClearedAt = FGeneration;
  Vertices.clear();
}

void TDxfEntityTable::BeginCollection() {
  if (++FGeneration == 0) {
    FStamps.fill(0);
    FGeneration = 1;
    FClearedAt = 0;
  }
  Vertices.clear();
}

void TDxfEntityTable::Store(uint16_t Code, const TDxfValue& Value) {
  const int slot = SlotOf(Code);
  if (slot < 0) return;
  TDxfValue& v = FSlots[static_cast<size_t>(slot)];
  v.Kind = Value.Kind;
  v.Double = Value.Double;
  v.Integer = Value.Integer;
  if (Value.Kind == TDxfValue::vkString) v.String.assign(Value.String);
  FStamps[static_cast<size_t>(slot)] = FGeneration;
  switch (Code) {
    case 10: Vertices.push_back(TDxfVertex{Value.AsDouble(), 0, 0}); break;
    case 20:
      if (!Vertices.empty()) Vertices.back().Y = Value.AsDouble();
      break;
    case 42:
      if (!Vertices.empty()) Vertices.back().Bulge = Value.AsDouble();
      break;
    default: break;
  }
}

// ---- the reader ----

namespace {

// The file is read in chunks of this size; a chunk holds many lines, so a line
// break is mostly found in the bytes already read.
constexpr size_t kChunkBytes = size_t(1) << 20;

}  // namespace

TDXFRead::TDXFRead(const std::string& FileName) : FFile(std::make_unique<TFileStream>(FileName, fmOpenRead)) {
  Restart();
}

TDXFRead::TDXFRead(TDxfBytes Bytes) : FData(std::move(Bytes.Data)), FAllRead(true) { Restart(); }

TDXFRead::~TDXFRead() = default;

bool TDXFRead::IsBinary() const { return FHead.compare(0, sizeof kBinarySentinel - 1, kBinarySentinel) == 0; }

void TDXFRead::Restart() {
  FPos = 0;
  if (FFile) {
    FFile->Seek(0, soBeginning);
    FData.clear();
    FAllRead = false;
    ReadChunk();
  }
  FHead = FData.substr(0, 32);
  // A byte-order mark before the first code line is no part of it.
  if (FData.compare(0, 3, "\xEF\xBB\xBF") == 0) FPos = 3;
  FEnded = false;
  FMalformed = false;
  FLinesCut = 0;
  GroupCode = 0;
  Value = TDxfValue();
  Section = dsNone;
  if (IsBinary()) {
    FEnded = true;
    return;
  }
  ReadPair();
  FindSection();
}

bool TDXFRead::ReadChunk() {
  if (FAllRead || !FFile) return false;
  const size_t old = FData.size();
  FData.resize(old + kChunkBytes);
  const int64_t n = FFile->Read(FData.data() + old, static_cast<int64_t>(kChunkBytes));
  FData.resize(old + static_cast<size_t>(n > 0 ? n : 0));
  if (n <= 0) FAllRead = true;
  return n > 0;
}

void TDXFRead::SkipRestOfLine() {
  for (;;) {
    if (const void* nl = std::memchr(FData.data() + FPos, '\n', FData.size() - FPos)) {
      FPos = static_cast<size_t>(static_cast<const char*>(nl) - FData.data()) + 1;
      return;
    }
    FData.clear();
    FPos = 0;
    if (!ReadChunk()) return;
  }
}

std::string_view TDXFRead::KeptLine(const char* Begin, size_t Length) {
  if (Length > 0 && Begin[Length - 1] == '\r') --Length;
  if (Length > kMaxLineBytes) {
    Length = kMaxLineBytes;
    ++FLinesCut;
  }
  return std::string_view(Begin, Length);
}

bool TDXFRead::NextLine(std::string_view& Line) {
  size_t searched = FPos;  // FData before this holds no line break after FPos
  for (;;) {
    const char* begin = FData.data() + FPos;
    if (const void* nl = std::memchr(FData.data() + searched, '\n', FData.size() - searched)) {
      const size_t len = static_cast<size_t>(static_cast<const char*>(nl) - begin);
      FPos += len + 1;
      Line = KeptLine(begin, len);
      return true;
    }
    const size_t rest = FData.size() - FPos;
    if (FAllRead) {
      if (rest == 0) return false;
      FPos = FData.size();
      Line = KeptLine(begin, rest);
      return true;
    }
    if (rest > kMaxLineBytes) {
      // A line longer than any value: its head is kept, the rest of it passed
      // over chunk by chunk without being held.
      FLongLine.assign(begin, kMaxLineBytes);
      ++FLinesCut;
      FPos = FData.size();
      SkipRestOfLine();
      Line = FLongLine;
      return true;
    }
    // Only the unfinished line is kept before the next chunk.
    FData.erase(0, FPos);
    FPos = 0;
    searched = FData.size();
    if (!ReadChunk() && FData.empty()) return false;
  }
}

bool TDXFRead::RestIsBlank() {
  for (;;) {
    for (size_t i = FPos; i < FData.size(); ++i)
      if (static_cast<unsigned char>(FData[i]) > ' ') return false;
    if (FAllRead) return true;
    FData.clear();
    FPos = 0;
    if (!ReadChunk()) return true;
  }
}

void TDXFRead::SetValue(std::string_view Line) {
  switch (ClassOf(GroupCode)) {
    case ccString: {
      const std::string_view t = TrimView(Line);
      Value.Kind = TDxfValue::vkString;
      Value.String.assign(t.data(), t.size());
      return;
    }
    case ccDouble: {
      double d = 0;
      if (ParseDxfDouble(Line, d)) {
        Value.Kind = TDxfValue::vkDouble;
        Value.Double = d;
      } else {
        Value.Kind = TDxfValue::vkInteger;
        Value.Integer = 0;
      }
      return;
    }
    case ccInteger: {
      int32_t i = 0;
      if (!ParseDxfInteger(Line, i)) i = 0;
      Value.Kind = TDxfValue::vkInteger;
      Value.Integer = i;
      return;
    }
    case ccOther:
      Value.Kind = TDxfValue::vkString;
      Value.String.assign(Line.data(), Line.size());
      return;
  }
}

bool TDXFRead::ReadPair() {
  if (FEnded) return false;
  std::string_view codeLine, valueLine;
  if (!NextLine(codeLine)) {
    FEnded = true;
    return false;
  }
  int32_t code = 0;
  {
    const std::string_view t = TrimView(codeLine);
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), code, 10);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
      // Blank lines closing a file end it quietly; anything else is damage.
      FMalformed = !(t.empty() && RestIsBlank());
      FEnded = true;
      return false;
    }
  }
  if (!NextLine(valueLine)) {
    FEnded = true;
    return false;
  }
  // Group codes are 16-bit; larger numbers keep their low bits.
  GroupCode = static_cast<uint16_t>(code);
  SetValue(valueLine);
  if (GroupCode == 0 && Value.Is("EOF")) {
    FEnded = true;
    return false;
  }
  return true;
}

void TDXFRead::FindSection() {
  Section = dsNone;
  while (!At("SECTION"))
    if (!ReadPair()) return;
  if (!ReadPair()) return;
  static const struct {
    const char* Name;
    TDxfSection Section;
  } kSections[] = {{"HEADER", dsHeader},
                   {"TABLES", dsTables},
                   {"BLOCKS", dsBlocks},
                   {"ENTITIES", dsEntities},
                   {"CLASSES", dsClasses}};
  for (const auto& s : kSections)
    if (Value.Is(s.Name)) Section = s.Section;
  ReadPair();
}

uint16_t TDXFRead::CollectEntity(uint16_t Stop, TDxfEntityTable& Table) {
  if (FEnded) return 0;
  // Up to the next pair with the stop code; a code 0 on the way ends the search
  // (with stop code 9 that is the end of the header).
  while (GroupCode != Stop && GroupCode != 0)
    if (!ReadPair()) return 0;
  if (GroupCode == 0 && Stop != 0) return 0;
  Table.BeginCollection();
  do {
    Table.Store(GroupCode, Value);
  } while (ReadPair() && GroupCode != Stop && GroupCode != 0);
  return Stop;
}
