// TMetafile: a picture kept as enhanced-metafile (EMF) records, and the canvas that
// records into it. The recorder is a Qt paint engine, so everything TCanvas draws
// (lines, polygons, rectangles, ellipses, text, images) becomes EMF records in
// device pixels of a 96 dpi reference screen, under the clip the painter sets
// (a clip path, or the default clip); the file is always EMF.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Canvas.h"
#include "types/Object.h"

class TStream;

// EMF record types that the recorder writes.
enum : uint32_t {
  EMR_HEADER = 1,
  EMR_POLYGON = 3,
  EMR_POLYLINE = 4,
  EMR_POLYPOLYGON = 8,
  EMR_EOF = 14,
  EMR_BEGINPATH = 59,
  EMR_ENDPATH = 60,
  EMR_SELECTCLIPPATH = 67,
  EMR_EXTSELECTCLIPRGN = 75,
  EMR_SETBKMODE = 18,
  EMR_SETPOLYFILLMODE = 19,
  EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24,
  EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40,
  EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43,
  EMR_STRETCHDIBITS = 81,
  EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTW = 84,
};

class TMetafile : public TObject {
 public:
  TMetafile() = default;
  TMetafile(const TMetafile&) = delete;
  TMetafile& operator=(const TMetafile&) = delete;

  // Size of the picture in pixels of the reference screen.
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetSize(int width, int height);
  // Always true: the picture is written as EMF whatever a file name says.
  bool Enhanced() const { return true; }
  // The complete file: header, records, end record. Empty before anything was
  // recorded; an empty picture of its size once a canvas has been closed.
  const std::vector<uint8_t>& Bytes() const { return FBytes; }
  int RecordCount() const { return FRecordCount; }
  void SaveToStream(TStream& stream) const;
  void SaveToFile(const std::string& fileName) const;

 private:
  friend class TMetafileCanvas;
  std::vector<uint8_t> FBytes;
  int FWidth = 0;
  int FHeight = 0;
  int FRecordCount = 0;
};

// Records drawing into a metafile; destroying the canvas completes the picture
// (earlier records of the metafile are replaced).
class TMetafileCanvas : public TCanvas {
 public:
  explicit TMetafileCanvas(TMetafile& metafile);
  ~TMetafileCanvas() override;
  TMetafileCanvas(const TMetafileCanvas&) = delete;
  TMetafileCanvas& operator=(const TMetafileCanvas&) = delete;

 private:
  class TRecorder;
  TMetafileCanvas(TMetafile& metafile, std::unique_ptr<TRecorder> recorder);
  TMetafile& FMetafile;
  std::unique_ptr<TRecorder> FRecorder;
};
