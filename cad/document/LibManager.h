// Shape libraries: named entries, each a small drawing (shapes, connection points
// and user data) that a host inserts as a block. A library is held wholly in
// memory. The file has no index; the manager keeps one of the entries walked so
// far, so that listing a library of many entries reads each header once.
//
// File: "QIRNLIBX." and a version character, then entries up to the end: a name
// length byte, the name, an int payload size P and P payload bytes (int width, int
// height, user data for version "j", int shape count, then class name fields and
// shape records, coordinates relative to the entry's extent).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "graphics/Bitmap.h"
#include "control/CAD.h"
#include "types/Object.h"
#include "io/Streams.h"
#include "document/UserData.h"

// True when the file starts with one of the signatures a host may offer to open
// ("QIRNLIBX." and j, h, a, 9, 8, 7, 6, 3 or 2); file errors reach the caller.
bool IsLibFile(const std::string& FileName);

// The library's bytes. Every change through it (writes, a new size, Clear, a load)
// is counted, so that what the manager knows of the entries is dropped with it.
class TLibStream : public TMemoryStream {
 public:
  int64_t Write(const void* buffer, int64_t count) override;
  void SetSize(int64_t size) override;
  void Clear();
  void LoadFromStream(TStream& source);
  void LoadFromFile(const std::string& fileName);
  uint64_t Changes() const { return FChanges; }

 private:
  uint64_t FChanges = 0;
};

class TLibManager : public TObject {
 public:
  // An empty library: the stream holds only the signature "QIRNLIBX.j".
  TLibManager();
  // The library in the file; an unreadable file leaves the manager empty (not
  // even a signature) with an empty FileName.
  static std::unique_ptr<TLibManager> CreateFromFile(const std::string& FileName);
  ~TLibManager() override;
  TLibManager(const TLibManager&) = delete;
  TLibManager& operator=(const TLibManager&) = delete;

  // Name of the file last loaded; empty after a failed load and in a new manager.
  std::string FileName;
  std::unique_ptr<TLibStream> LibStream;
  // Never shown: the host of the shapes read from entries (their zoom and format
  // tag). Its page has no size, so that a zoom never makes it a huge control.
  std::unique_ptr<TMyCAD> HiddenCAD;

  // Replaces the library by the file's; false (stream unchanged, FileName empty)
  // when it cannot be read.
  bool LoadFromFile(const std::string& Name);
  // The questions below raise EReadError for a damaged library.
  int GetShapeCount();
  // The name of the entry at Index (file order); empty out of range.
  std::string GetShapeName(int Index);
  // The first entry named exactly Name: Offset of its name-length byte and Size
  // of the whole entry (1 + name + 4 + payload).
  bool FindEntry(const std::string& Name, int& Offset, int& Size);
  // The entry's extent, user data (version "j" only), shapes in logical units
  // hosted by HiddenCAD (the caller owns them) and, with LinkPointFlag, the
  // centres of its link-point shapes instead of those shapes.
  bool ReadEntry(const std::string& ShapeName, TArrMyPoint& LinkPoints, TUserData& UserData,
                 std::vector<std::unique_ptr<TMyShape>>& Shapes, int& Width, int& Height, bool LinkPointFlag);
  // The entry drawn centred into a Size x Size bitmap filled with BackColor.
  void DrawThumbnail(const std::string& ShapeName, TBitmap& Bitmap, double Size, TColor BackColor);
  // Writes the signature "QIRNLIBX.j" at the start of the stream.
  void WriteSignature();
  // Entry headers read since the manager was made: a question about one entry
  // reads a few of them, never a walk from the start.
  int64_t EntryHeadersRead() const { return FEntryHeadersRead; }

 private:
  struct TCreateEmpty {};
  explicit TLibManager(TCreateEmpty);
  // Reads the signature and sets the hidden control's format tag from it; leaves
  // the stream at the first entry. False for an empty library.
  bool StartWalk();
  // One entry header at the stream's position; the stream is left at the payload.
  void ReadEntryHeader(std::string& Name, int32_t& PayloadSize);
  // The entries walked so far, for the stream as it was at Changes. A damaged
  // entry stops the walk there and is met again by the next question that needs
  // to pass it, as a walk from the start would.
  struct TEntryIndex {
    uint64_t Changes = ~uint64_t(0);
    std::vector<int64_t> Offsets;  // of each entry's name-length byte, in file order
    std::unordered_map<std::string, int> FirstByName;
    int64_t Next = 0;  // where the walk goes on
    bool Complete = false;
  };
  // The index for the stream as it stands, started again after any change.
  TEntryIndex& EntryIndex();
  // Walks one more entry; false at the end of the library.
  bool WalkNext(TEntryIndex& Idx);
  bool ReadEntryAt(const std::string& ShapeName, TArrMyPoint& LinkPoints, TUserData& UserData,
                   std::vector<std::unique_ptr<TMyShape>>& Shapes, int& Width, int& Height, bool LinkPointFlag,
                   bool AtZoomOne);

  TEntryIndex FIndex;
  int64_t FEntryHeadersRead = 0;
};
