// TDXFRead: reads an ASCII DXF file as a stream of group-code/value pairs. Each
// value is typed by the class of its group code, the reader keeps track of the
// section it stands in, and CollectEntity gathers the pairs of one entity (or one
// header variable) into a table indexed by group code.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TFileStream;

// The value of one pair: a string, a double or an integer; empty until written.
struct TDxfValue {
  enum TKind : uint8_t { vkEmpty, vkString, vkDouble, vkInteger };
  TKind Kind = vkEmpty;
  double Double = 0;
  int32_t Integer = 0;
  std::string String;

  bool IsEmpty() const { return Kind == vkEmpty; }
  // Numbers as numbers; empty and text give 0.
  double AsDouble() const;
  // Doubles round half to even; empty and text give 0.
  int32_t AsInteger() const;
  // Text as it is; numbers in the platform's number format; empty gives "".
  std::string AsString() const;
  // Text equal to S exactly (numbers never are).
  bool Is(std::string_view S) const { return Kind == vkString && String == S; }
};

// One vertex of the repeated 10/20/42 groups of an entity (LWPOLYLINE keeps its
// vertex list that way): a code 10 starts a vertex, 20 and 42 fill the last one.
struct TDxfVertex {
  double X = 0;
  double Y = 0;
  double Bulge = 0;
};

// The pairs of one entity by group code: codes 0-255 at their own index, codes
// 1000-1256 at code - 744; the other codes are not kept. A collection overwrites
// the slots of the codes it meets and leaves the others as they were; Clear
// empties every slot at once.
class TDxfEntityTable {
 public:
  static constexpr int kSlotCount = 513;
  // The slot of a group code, or -1 when the code has none.
  static int SlotOf(uint16_t Code);

  TDxfEntityTable();
  // The value of a group code; an empty value for a code without a slot.
  const TDxfValue& operator[](uint16_t Code) const;
  // The code's slot holds a value (from this collection or an earlier one).
  bool Has(uint16_t Code) const;
  // The code was met by the latest collection.
  bool Collected(uint16_t Code) const;
  void Clear();

  // Called by the reader: a new collection starts, and one pair of it.
  void BeginCollection();
  void Store(uint16_t Code, const TDxfValue& Value);

  // The vertices of the latest collection, in file order.
  std::vector<TDxfVertex> Vertices;

 private:
  std::array<TDxfValue, kSlotCount> FSlots;
  // A slot holds a value when its stamp is newer than FClearedAt; it was written
  // by the current collection when its stamp equals FGeneration.
  std::array<uint32_t, kSlotCount> FStamps{};
  uint32_t FGeneration = 1;
  uint32_t FClearedAt = 0;
};

// The sections the reader tells apart; dsNone stands for the end of the file and
// for a section of any other name.
enum TDxfSection : uint8_t { dsHeader = 0, dsTables = 1, dsBlocks = 2, dsEntities = 3, dsNone = 4, dsClasses = 5 };

// The bytes of a DXF file handed over in memory (tests, fuzzing).
struct TDxfBytes {
  std::string Data;
};

class TDXFRead {
 public:
  // No value of a DXF file comes near this many bytes (the format's strings end at
  // 2049); a longer line keeps only its first bytes, so that a hostile file cannot
  // make one value cost its whole size.
  static constexpr size_t kMaxLineBytes = size_t(1) << 16;

  // Opens the file (EFOpenError when it cannot be opened), reads the first pair
  // and finds the first section. The file is read in chunks, so the memory taken
  // stays the same whatever its size.
  explicit TDXFRead(const std::string& FileName);
  explicit TDXFRead(TDxfBytes Bytes);
  ~TDXFRead();
  TDXFRead(const TDXFRead&) = delete;
  TDXFRead& operator=(const TDXFRead&) = delete;

  uint16_t GroupCode = 0;
  TDxfValue Value;
  uint8_t Section = dsNone;

  // The next pair into GroupCode and Value. False at the end of the file, at the
  // closing EOF pair (whatever follows it is not read) and at a code line that is
  // no number; once false it stays false until Restart.
  bool ReadPair();
  // Advances to the next section's first pair and sets Section.
  void FindSection();
  // Collects pairs into Table from the current pair on, see the source; answers
  // Stop when it collected, 0 when it did not.
  uint16_t CollectEntity(uint16_t Stop, TDxfEntityTable& Table);
  // Back to the start of the file, then ReadPair and FindSection.
  void Restart();

  // No pair is current any more: every loop over the file ends here.
  bool AtEnd() const { return FEnded; }
  // Reading stopped at a code line that is no number (a damaged or foreign file).
  bool Malformed() const { return FMalformed; }
  // The file starts with the sentinel of the binary form of DXF, which is not read.
  bool IsBinary() const;
  // Value lines cut at kMaxLineBytes since the last Restart.
  int LinesCut() const { return FLinesCut; }
  // The current pair is code 0 with the text Name.
  bool At(std::string_view Name) const { return GroupCode == 0 && Value.Is(Name); }

 private:
  // The next line without its line end, at most kMaxLineBytes of it; the view
  // holds until the next call. False at the end of the file.
  bool NextLine(std::string_view& Line);
  // A line of Length bytes at Begin without its carriage return, at most
  // kMaxLineBytes of it.
  std::string_view KeptLine(const char* Begin, size_t Length);
  // Appends the next chunk of the file to FData; false at its end.
  bool ReadChunk();
  // Passes over the rest of a line too long to keep, up to its line break.
  void SkipRestOfLine();
  // Nothing but blanks and control characters from FPos to the end of the file.
  bool RestIsBlank();
  void SetValue(std::string_view Line);

  // The file, or nothing when the bytes were handed over in memory.
  std::unique_ptr<TFileStream> FFile;
  // The bytes in memory, or the part of the file read and not yet passed over.
  std::string FData;
  size_t FPos = 0;
  // FData holds everything up to the end of the file.
  bool FAllRead = false;
  // The first bytes of the file, for the binary test.
  std::string FHead;
  // The kept head of a line longer than kMaxLineBytes, read from the file.
  std::string FLongLine;
  int FLinesCut = 0;
  bool FEnded = false;
  bool FMalformed = false;
};

// Number parsing of the reader, exposed for tests: the decimal separator is '.'
// when the text holds a '.', else ','. Blanks around the text are allowed; the
// result is finite or the parse fails.
bool ParseDxfDouble(std::string_view Text, double& Value);
bool ParseDxfInteger(std::string_view Text, int32_t& Value);
