// Pieces shared by every reader and writer of shape records: drawing files,
// blocks and shape libraries. Counted strings, fixed-width text fields, bitmap
// blocks, the format tags and the checks that keep a damaged or hostile file from
// allocating, looping or leaving references that point nowhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Bitmap.h"
#include "CadTypes.h"
#include "io/Streams.h"
#include "document/UserData.h"

class TObject;
class TMyShape;
class TMyCAD;

// ---- text fields ----

// S followed by Width - Length(S) + 1 spaces when it fits, else S unchanged.
std::string PadWithSpaces(const std::string& S, int Width);
// Reads Len bytes into S.
void ReadChars(TStream& Stream, uint8_t Len, std::string& S);
// Writes the first Len bytes of S (zero bytes past its end); false when a write fails.
bool WriteChars(TStream& Stream, const std::string& S, uint8_t Len);
// Writes the first (Len and 255) bytes of S; false when a write fails.
bool WriteStringChars(TStream& Stream, const std::string& S, int Len);
// The longest prefix of S of at most MaxBytes bytes that ends on a UTF-8 character
// boundary.
std::string CutToCharBoundary(const std::string& S, size_t MaxBytes);

// The most bytes a counted string keeps: 85 Chinese characters in UTF-8.
constexpr size_t kCountedStringMaxBytes = 255;

// The counted string: an int length, then (length and 255) bytes. Texts longer than
// 255 bytes are cut on a character boundary so that the length written is the
// number of bytes that follow, and the cut is noted for Field (see
// TShortenedTexts); EWriteError when the stream refuses the bytes.
void WriteCountedString(TStream& Stream, const std::string& S, const char* Field = "Text");

// Notes the texts that counted strings shorten while it lives, so that a save can
// tell the user which ones it cut. Scopes nest: the outermost one collects (a
// file save around its stream save) and the inner ones only pass the notes on.
class TShortenedTexts {
 public:
  struct TEntry {
    std::string Owner;  // "Shape3", "layer Walls", "the drawing"
    std::string Field;  // "Caption", "Lines", "UserData", ...
  };
  TShortenedTexts();
  ~TShortenedTexts();
  TShortenedTexts(const TShortenedTexts&) = delete;
  TShortenedTexts& operator=(const TShortenedTexts&) = delete;

  // The owner of the texts written from now on (shortened for the message when long).
  static void SetOwner(const std::string& Owner);
  // A text of Field was shortened; called by WriteCountedString.
  static void Note(const char* Field);

  bool Collecting() const { return FOuter == nullptr; }
  const std::vector<TEntry>& Entries() const { return FEntries; }
  // The owners and their fields, one owner a line; empty when nothing was cut.
  std::string Message() const;
  // Shows Message through the message service, when this scope collects and a
  // text was cut.
  void Tell() const;

 private:
  TShortenedTexts* FOuter;
  std::string FOwner;
  std::vector<TEntry> FEntries;
};

// ---- what a drawing keeps of typed texts ----

// How a text property of a shape is stored: MaxBytes 0 when it is not a counted
// string (the control's own texts), else the most bytes a drawing keeps of the
// text or, for a list of lines (PerLine), of each of its lines.
struct TStoredTextLimit {
  size_t MaxBytes = 0;
  bool PerLine = false;
};
// Path is the property's full name below Instance: "Caption", "Font.Name", "Lines".
TStoredTextLimit StoredTextLimit(const TObject* Instance, const std::string& Path);
// The messages that refuse a text of Bytes bytes for Field, or its line Line (from 1).
std::string TextTooLongMessage(const std::string& Field, size_t Bytes, size_t MaxBytes);
std::string LineTooLongMessage(const std::string& Field, int Line, size_t Bytes, size_t MaxBytes);
// The message for the first line of Text (lines split at line breaks, or Text
// whole) longer than Limit allows, or "" when everything fits.
std::string StoredTextRefusal(const std::string& Field, const std::string& Text, TStoredTextLimit Limit);
// Keeps the old rule of reading (length and 255) bytes, so every file written so
// far reads back; EReadError when the bytes are not there.
std::string ReadCountedString(TStream& Stream);

// The class-name field in front of each record: 16 bytes, space-filled.
constexpr int kClassNameFieldWidth = 16;
void WriteClassNameField(TStream& Stream, const std::string& ClassName);
std::string ReadClassNameField(TStream& Stream);

// ---- bitmap blocks ----

// An 8-byte size, then a BMP file of that size (size 0: no bitmap). False on any
// failure, with a partial block possibly written.
bool WriteBitmapBlock(TStream& Stream, const TBitmap* Bitmap);
// Bitmap is null for a block of size <= 0. False on any failure (a size beyond the
// bytes that remain, a picture that does not decode); Bitmap is then null.
bool ReadBitmapBlock(TStream& Stream, std::unique_ptr<TBitmap>& Bitmap);

// ---- format tags ----

// The known layouts of shape records, oldest first; writers write the newest.
enum TFormatVersion : int8_t {
  fvUnlisted = -1,
  fvQV2, fvQV3, fvQV4, fvQV5, fvQV6, fvQV7, fvQV8, fvQV9, fvQVa, fvQVe, fvQVh, fvQVi, fvQVj
};
constexpr const char* kNewestFormatTag = "QV.j";
// Exact comparison: anything but the thirteen known tags is fvUnlisted.
TFormatVersion FormatVersionOf(const std::string& Tag);
// The drawing frame holds the control's tag and user data from "QV.h" on.
bool FrameHasTagAndUserData(const std::string& Tag);

// ---- checked reads ----

// A count of entries that each take at least BytesPerEntry bytes of what remains
// (an entry that stores nothing is budgeted one byte, so the count still cannot
// exceed the stream). EReadError for a negative or oversized count.
int32_t ReadCount(TStream& Stream, int64_t BytesPerEntry);
// No stored coordinate lies farther from the origin than this: singles hold every
// whole unit up to here, and at any usable zoom the screen positions stay far
// inside the integer range that painting works in.
constexpr float kMaxCoordinate = 16777216.0f;

// Coordinates and angles: EReadError for NaN, infinity or a value beyond kMaxCoordinate.
float ReadFiniteSingle(TStream& Stream);
float ReadFiniteExtended(TStream& Stream);
// Writes a coordinate or angle as those readers take it: NaN as 0, beyond
// kMaxCoordinate at the bound, so that whatever a drawing holds saves a file that loads.
void WriteFiniteSingle(TStream& Stream, float Value);
// An enumeration byte: EReadError when it is above Max.
uint8_t ReadEnumByte(TStream& Stream, uint8_t Max);

// ---- the drawing file frame ----

// The stored size becomes the control's size at zoom 1: a side up to what a
// control takes (its size setter stops there, and the control refuses a page
// beyond). The control keeps pixels only of what is shown, so the page's area
// has no bound of its own.
constexpr int32_t kMaxDrawingSide = 16777215;
// A layer record takes at least its name length, id and visibility.
constexpr int64_t kLayerRecordMinBytes = 12;
// The class-name field plus the smallest base record (the layout of an unknown tag).
constexpr int64_t kShapeMinBytes = 16 + 99;

// Sets a flag (the control's Loading) while a file is read, and clears it again
// also when the read throws.
class TFlagScope {
 public:
  explicit TFlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
  ~TFlagScope() { FFlag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
};

constexpr int kDrawingHeaderSize = 218;
constexpr const char* kDrawingSignature = "Vindrel Component";
// Writes the 218-byte header with the newest tag.
void WriteDrawingHeader(TStream& Stream);
// Reads the header at the stream's position; returns the format tag, trimmed.
std::string ReadDrawingHeader(TStream& Stream);
// User data pairs: a checked count, then key and value as counted strings.
void WriteUserDataPairs(TStream& Stream, const TArrUserDataRecord& Items);
TArrUserDataRecord ReadUserDataPairs(TStream& Stream);
// One layer record: name, id, visible as an int (1 visible).
LayerRec ReadLayerRecord(TStream& Stream);
// The class-name field and a new shape of that class for CAD, which has read its
// record. EReadError for a class the factory does not know.
std::unique_ptr<TMyShape> ReadShapeWithClassName(TStream& Stream, TMyCAD& CAD);

// Checks the references between the shapes of one list, the control's own (the
// drawing's, or a block's standing in for it): list positions of members, parents
// and attached link lines, the group tree (each shape member of at most one group,
// once, no cycles, bounded depth) and each class's own references. Whatever is
// wrong is reset so that the list is safe to paint, edit and save; the result is
// false when anything had to be reset.
bool CheckShapeReferences(TShapeList& Shapes);
// The same rules without repairing anything: the first reference that
// CheckShapeReferences would reset, or none when it would leave the list as it is.
// A save asks it, so that a drawing that saves also opens as it was saved.
TReferenceFault FindReferenceFault(const TShapeList& Shapes);
// Groups nest far less deeply than this in any real drawing: files load no deeper
// (deeper trees come from damaged files), so grouping, pasting and importing make
// no deeper tree and a save refuses one that a host wrote itself.
constexpr int kMaxGroupDepth = 256;
// Whether some member of the list lies deeper below its top group than drawing
// files load; members by their position in the list, each in the first group that
// lists it, as CheckShapeReferences takes them. A loop is left to those checks.
bool NestsTooDeep(const std::vector<std::unique_ptr<TMyShape>>& Shapes);
// Whether a drawing file keeps a shape of this number: the next number handed
// out must still fit.
constexpr bool ShapeNumberLoads(int32_t Number) { return Number >= 0 && Number < INT32_MAX; }
