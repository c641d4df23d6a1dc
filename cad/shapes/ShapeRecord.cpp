// The base shape record: what every shape writes before its class's own tail, in
// the newest layout, and reads back in the layout of the format tag being read.
// Records come from files, so every count, enumeration and coordinate is checked
// before it is used; a record that fails a check ends the read with EReadError.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "control/CAD.h"
#include "shapes/Shape.h"
#include "document/StreamHelpers.h"

namespace {

// No real drawing comes near these; larger values would only make painting hang
// or overflow the pixel arithmetic of pens and fonts. A font is at most 4096
// pixels high (some 3000 points on the screen), in height and in size alike.
constexpr int32_t kMaxPenWidth = 32767;
constexpr int32_t kMaxFontHeight = 4096;
constexpr int32_t kMaxPixelsPerInch = 100000;

[[noreturn]] void Damaged(const char* what) { throw EReadError(std::string("Damaged shape record: ") + what); }

// A list of list positions; the positions themselves are checked once the whole
// list of shapes is known (CheckReferences).
void ReadPositions(TStream& Stream, TMyShapeNo& List) {
  const int32_t count = ReadCount(Stream, 4);
  List.resize(static_cast<size_t>(count));
  for (uint32_t& v : List) v = Stream.ReadUInt32();
}

void WritePositions(TStream& Stream, const TMyShapeNo& List) {
  Stream.WriteInt32(static_cast<int32_t>(List.size()));
  for (uint32_t v : List) Stream.WriteUInt32(v);
}

// The oldest layouts store the counts of points without their coordinates.
void ReadPointList(TStream& Stream, TArrMyPoint& List, TFormatVersion Version) {
  const bool extended = Version >= fvQV3 && Version <= fvQV5;
  const bool singles = Version >= fvQV6;
  const int32_t count = ReadCount(Stream, extended ? 20 : singles ? 8 : 0);
  List.assign(static_cast<size_t>(count), TMyPoint{0, 0});
  if (!extended && !singles) return;
  for (TMyPoint& p : List) {
    p.X = extended ? ReadFiniteExtended(Stream) : ReadFiniteSingle(Stream);
    p.Y = extended ? ReadFiniteExtended(Stream) : ReadFiniteSingle(Stream);
  }
}

void WritePointList(TStream& Stream, const TArrMyPoint& List) {
  Stream.WriteInt32(static_cast<int32_t>(List.size()));
  for (const TMyPoint& p : List) {
    WriteFiniteSingle(Stream, p.X);
    WriteFiniteSingle(Stream, p.Y);
  }
}

// Positions of List outside the ShapeCount shapes or naming the shape itself are
// noted as Kind and, with Repair, dropped. Nothing is copied when all are sound.
void WalkPositions(TMyShapeNo& List, int ShapeCount, int Self, bool Repair, TReferenceFault::TKind Kind,
                   TReferenceFault& Fault) {
  const auto bad = [&](uint32_t v) { return v >= static_cast<uint32_t>(ShapeCount) || static_cast<int64_t>(v) == Self; };
  const auto first = std::find_if(List.begin(), List.end(), bad);
  if (first == List.end()) return;
  Fault.Note(Kind, Self, static_cast<int>(*first));
  if (Repair) List.erase(std::remove_if(first, List.end(), bad), List.end());
}

// Whether a font stored with this size reads back in range: the reader turns the
// size into a height at the stored density and checks both.
bool FontSizeReadsBack(int32_t Size, int PixelsPerInch) {
  const int64_t height = -int64_t(MulDiv(Size, PixelsPerInch, 72));
  if (std::abs(height) > kMaxFontHeight) return false;
  return std::abs(int64_t(MulDiv(int(height), 72, PixelsPerInch))) <= kMaxFontHeight;
}

// The height and size written for a font. A font set larger than a drawing holds
// (by code or through the inspector) is written at the largest size that reads
// back, so that every drawing saves a file that loads.
void StoredFontSize(const TFont& Font, int32_t& Height, int32_t& Size) {
  Height = Font.Height();
  Size = Font.Size();
  const int ppi = Font.PixelsPerInch();
  if (std::abs(int64_t(Height)) <= kMaxFontHeight && std::abs(int64_t(Size)) <= kMaxFontHeight &&
      FontSizeReadsBack(Size, ppi))
    return;
  int32_t s = std::clamp<int32_t>(Size, -kMaxFontHeight, kMaxFontHeight);
  while (s != 0 && !FontSizeReadsBack(s, ppi)) s += s > 0 ? -1 : 1;
  // Written as the font reads back (the size its height gives), so that saving the
  // loaded drawing again writes the same bytes.
  for (int round = 0; round < 8; ++round) {
    const int32_t settled = -MulDiv(-MulDiv(s, ppi, 72), 72, ppi);
    if (settled == s || !FontSizeReadsBack(settled, ppi)) break;
    s = settled;
  }
  Size = s;
  Height = -MulDiv(s, ppi, 72);
}

}  // namespace

void TMyShape::WriteToStream(TStream& Stream) {
  WriteCountedString(Stream, Name(), "Name");
  Stream.WriteInt32(Number);
  Stream.WriteInt32(ListIndex);
  Stream.WriteInt32(LayerId);
  Stream.WriteInt32(ParentIndex);
  WritePositions(Stream, Children);
  WritePositions(Stream, LinkLines);
  WritePointList(Stream, Points);
  WritePointList(Stream, LinkPoints);
  WriteFiniteSingle(Stream, InfoPos.X);
  WriteFiniteSingle(Stream, InfoPos.Y);
  Stream.WriteInt32(FTag);
  WriteFiniteSingle(Stream, FAngle);
  if (!WriteBitmapBlock(Stream, FBrush->Bitmap())) throw EWriteError("Stream write error");
  Stream.WriteInt32(FBrush->Color());
  Stream.WriteUInt8(FBrush->Style());
  WriteCountedString(Stream, FCaption, "Caption");
  Stream.WriteInt32(FColorBegin);
  Stream.WriteInt32(FColorEnd);
  WriteCountedString(Stream, FFont->Name(), "Font.Name");
  Stream.WriteUInt8(FFont->Charset());
  Stream.WriteInt32(FFont->Color());
  int32_t fontHeight, fontSize;
  StoredFontSize(*FFont, fontHeight, fontSize);
  Stream.WriteInt32(fontHeight);
  Stream.WriteInt32(fontSize);
  Stream.WriteUInt8(FFont->Pitch());
  Stream.WriteInt32(FFont->PixelsPerInch());
  Stream.WriteUInt8(FFont->Style().Bits());
  Stream.WriteInt64(0);  // reserved
  Stream.WriteUInt8(FGradientStyle);
  WriteCountedString(Stream, FInfo, "Info");
  Stream.WriteInt32(FPen->Color());
  Stream.WriteUInt8(FPen->Mode());
  Stream.WriteUInt8(FPen->Style());
  // A pen set wider than the reader takes is saved at the widest it takes.
  Stream.WriteInt32(std::clamp(FPen->Width(), 0, kMaxPenWidth));
  WriteUserDataPairs(Stream, FUserData->Items);
  Stream.WriteBool(FIsFlipHorz);
  Stream.WriteBool(FIsFlipVert);
  Stream.WriteBool(FVisible);
  // A shape that never had lines saves an empty list.
  const int lines = MultiInfoCount();
  Stream.WriteInt32(lines);
  for (int i = 0; i < lines; ++i) WriteCountedString(Stream, FMultiInfo->Strings(i), "MultiInfo");
  Stream.WriteUInt8(FMultiInfoAlignment);
  Stream.WriteInt32(FLogHeight);
  Stream.WriteBool(FLogUse);
  Stream.WriteInt32(FLogWidth);
  Stream.WriteBool(FLocked);
  Stream.WriteUInt8(FPenStyleEndCapType);
  Stream.WriteUInt8(FPenStyleJoinType);
  Stream.WriteBool(FHotShow);
  Stream.WriteBool(FResizeEnable);
  Stream.WriteBool(FRotateEnable);
}

void TMyShape::ReadFromStream(TStream& Stream) {
  const TFormatVersion v = FormatVersionOf(FCAD ? FCAD->FormatTag : std::string(kNewestFormatTag));
  const bool listed = v != fvUnlisted;

  SetName(ReadCountedString(Stream));  // an invalid component name throws here
  Number = Stream.ReadInt32();
  ListIndex = Stream.ReadInt32();
  LayerId = Stream.ReadInt32();
  ParentIndex = Stream.ReadInt32();
  ReadPositions(Stream, Children);
  ReadPositions(Stream, LinkLines);
  ReadPointList(Stream, Points, v);
  ReadPointList(Stream, LinkPoints, v);

  if (v == fvQV2) {
    InfoPos.X = ReadFiniteExtended(Stream);
    InfoPos.Y = ReadFiniteExtended(Stream);
  } else if (v >= fvQV3 && v <= fvQV5) {
    InfoPos.X = ReadFiniteExtended(Stream);
    InfoPos.Y = ReadFiniteExtended(Stream);
    SetTag(Stream.ReadInt32());
    FAngle = ReadFiniteExtended(Stream);
  } else if (v >= fvQV6) {
    InfoPos.X = ReadFiniteSingle(Stream);
    InfoPos.Y = ReadFiniteSingle(Stream);
    SetTag(Stream.ReadInt32());
    FAngle = ReadFiniteSingle(Stream);
  }

  // The brush: a stored pattern wins over the colour and style stored after it.
  std::unique_ptr<TBitmap> pattern;
  if (!ReadBitmapBlock(Stream, pattern)) Damaged("brush pattern");
  const TColor brushColor = Stream.ReadInt32();
  const auto brushStyle = static_cast<TBrushStyle>(ReadEnumByte(Stream, bsDiagCross));
  if (pattern) {
    FBrush->SetBitmap(pattern.get());
    FBrushBitmap = std::move(pattern);
  } else {
    // A record without a pattern leaves none, whatever the control's default brush had.
    FBrush->SetBitmap(nullptr);
    FBrushBitmap.reset();
    FBrush->SetColor(brushColor);
    FBrush->SetStyle(brushStyle);
  }

  FCaption = ReadCountedString(Stream);
  FColorBegin = Stream.ReadInt32();
  FColorEnd = Stream.ReadInt32();

  // The font through its setters, size after height so that the size decides. The
  // size becomes a height at the pixels per inch the record was written with: at
  // this screen's density instead, each save and load of a drawing made on another
  // screen would change the height and the size written back, and text would
  // shrink or grow a little with every round.
  FFont->SetName(ReadCountedString(Stream));
  FFont->SetCharset(Stream.ReadUInt8());
  FFont->SetColor(Stream.ReadInt32());
  const int32_t height = Stream.ReadInt32();
  const int32_t size = Stream.ReadInt32();
  if (height < -kMaxFontHeight || height > kMaxFontHeight || size < -kMaxFontHeight || size > kMaxFontHeight)
    Damaged("font size");
  const auto pitch = static_cast<TFontPitch>(ReadEnumByte(Stream, fpFixed));
  const int32_t pixelsPerInch = Stream.ReadInt32();
  if (pixelsPerInch > kMaxPixelsPerInch) Damaged("font pixels per inch");
  {
    // Stored without a change notification; values below 1 leave the font's own.
    auto onChange = std::move(FFont->OnChange);
    FFont->OnChange = nullptr;
    FFont->SetPixelsPerInch(pixelsPerInch);
    FFont->OnChange = std::move(onChange);
    KeepBoxStyle();
  }
  // The size decides, except where the record's height is the one that size
  // comes from: a font set by its height (10 pixels, 7.5 points, stored as 8)
  // keeps that height, where the size would make it 11 and every save and load
  // would change it.
  FFont->SetHeight(height);
  if (FFont->Size() != size) FFont->SetSize(size);
  // The size turns into a height at the stored density: both must stay in range, or
  // the record written back would be refused the next time it is read.
  if (std::abs(int64_t(FFont->Height())) > kMaxFontHeight || std::abs(int64_t(FFont->Size())) > kMaxFontHeight)
    Damaged("font size");
  FFont->SetPitch(pitch);
  FFont->SetStyle(TFontStyles::FromBits(Stream.ReadUInt8()));

  if (listed && v != fvQV7) Stream.ReadBytes(8);  // reserved
  FGradientStyle = static_cast<TGradientStyle>(ReadEnumByte(Stream, gsNone));
  if (v >= fvQV2 && v <= fvQV5) Stream.ReadBytes(2);  // without meaning

  FInfo = ReadCountedString(Stream);
  KeepInfoLength();
  FPen->SetColor(Stream.ReadInt32());
  FPen->SetMode(static_cast<TPenMode>(ReadEnumByte(Stream, pmNotXor)));
  FPen->SetStyle(static_cast<TPenStyle>(ReadEnumByte(Stream, psInsideFrame)));
  const int32_t penWidth = Stream.ReadInt32();
  if (penWidth < 0 || penWidth > kMaxPenWidth) Damaged("pen width");
  FPen->SetWidth(penWidth);

  if (v >= fvQV8) {
    // First value wins for a repeated key, as TUserData::Add has it; a set keeps a
    // file with many pairs from costing quadratic time.
    std::unordered_set<std::string> keys;
    for (const TUserDataRecord& r : FUserData->Items) keys.insert(r.Key);
    for (TUserDataRecord& r : ReadUserDataPairs(Stream))
      if (keys.insert(r.Key).second) FUserData->Items.push_back(std::move(r));
  }
  if (v >= fvQV9) {
    FIsFlipHorz = Stream.ReadBool();
    FIsFlipVert = Stream.ReadBool();
    FVisible = Stream.ReadBool();
  }
  if (v >= fvQVe) {
    const int32_t lines = ReadCount(Stream, 4);
    for (int32_t i = 0; i < lines; ++i) MultiInfo()->Add(ReadCountedString(Stream));
    FMultiInfoAlignment = static_cast<TAlignment>(ReadEnumByte(Stream, taCenter));
  }
  if (v >= fvQVh) {
    FLogHeight = Stream.ReadInt32();
    FLogUse = Stream.ReadBool();
    FLogWidth = Stream.ReadInt32();
    FLocked = Stream.ReadBool();
  }
  if (v == fvQVj) {
    FPenStyleEndCapType = static_cast<TPenStyleEndCapType>(ReadEnumByte(Stream, psectMASK));
    SetPenStyleJoinType(static_cast<TPenStyleJoinType>(ReadEnumByte(Stream, psjtMASK)));
    FHotShow = Stream.ReadBool();
    FResizeEnable = Stream.ReadBool();
    FRotateEnable = Stream.ReadBool();
  }
  // Built once the flips are known, so that a flipped shape's pattern comes back
  // mirrored as it was saved.
  UpdateGradient();
}

bool TMyShape::CheckReferences(int ShapeCount) {
  TMyCAD* cad = CAD();
  const bool inList = cad && cad->GetShapeCount() == ShapeCount && ListIndex >= 0 && ListIndex < ShapeCount &&
                      cad->Shapes[static_cast<size_t>(ListIndex)].get() == this;
  return !WalkReferences(ShapeCount, ListIndex, inList ? &cad->Shapes : nullptr, true);
}

TReferenceFault TMyShape::WalkReferences(int ShapeCount, int Self, const TShapeList*, bool Repair) {
  TReferenceFault fault;
  WalkPositions(Children, ShapeCount, Self, Repair, TReferenceFault::MemberOutside, fault);
  if (fault && !Repair) return fault;
  WalkPositions(LinkLines, ShapeCount, Self, Repair, TReferenceFault::LinkLineOutside, fault);
  if (fault && !Repair) return fault;
  if (ParentIndex < -1 || ParentIndex >= ShapeCount || ParentIndex == Self) {
    fault.Note(TReferenceFault::ParentOutside, Self, ParentIndex);
    if (Repair) ParentIndex = -1;
  }
  return fault;
}
