// Renders Windows metafile pictures (WMF and EMF) to an image. The converters are
// C libraries fed with outside files, so they run in a child process: a picture
// that crashes or hangs them becomes an EInvalidGraphic here, never a crash.
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum TMetafileKind : uint8_t { mkWmf, mkEmf };

// The most pixels a metafile is rendered with; larger pictures are scaled down.
constexpr int64_t kMetafileMaxPixels = int64_t(1) << 22;

struct TMetafileInfo {
  TMetafileKind Kind = mkWmf;
  int Width = 0;   // size in screen pixels at 96 dots per inch, within kMetafileMaxPixels
  int Height = 0;
};

// Checks the header and returns the kind and the size the picture renders at; throws EInvalidGraphic
// for bytes that are no metafile of either kind.
TMetafileInfo ProbeMetafile(const std::vector<uint8_t>& bytes);

// Converts the picture to SVG text (in a child process, with a time, size and memory limit).
std::string MetafileToSvg(const std::vector<uint8_t>& bytes, const TMetafileInfo& info);

// The pixels of the pictures a metafile carries in its bitmap records (device-independent
// bitmaps, PNG and JPEG inside them), as their headers declare them, added up (saturating).
// The records are walked without decoding anything; damaged records end the walk.
int64_t MetafilePicturePixels(const std::vector<uint8_t>& bytes);
// The same for the pictures embedded in SVG text as data URIs, as their headers declare them.
int64_t SvgPicturePixels(const std::string& svg);

// The most memory the converter child may map beyond what it holds when it starts:
// a converter that expands a hostile bitmap fails there instead of taking the machine.
constexpr int64_t kConverterMemoryBytes = int64_t(1) << 30;

// The time the converter may take for a file of Bytes bytes, in milliseconds: a second
// and one more for every 4 MB, at most kConverterMaxTimeMs. A converter that loops on
// a small hostile file is stopped after about a second.
constexpr int kConverterMaxTimeMs = 10000;
int ConverterTimeBoundMs(uint64_t Bytes);

// Records a converter gets through in a second with room to spare; a metafile with
// more records than its time bound allows is refused before the converter starts.
constexpr int64_t kConverterRecordsPerSecond = 100000;
int64_t MetafileRecordBound(uint64_t Bytes);
// The records of a WMF or EMF file, counted by walking their sizes up to the end
// record, the end of the bytes or a record whose size cannot be; nothing is decoded.
int64_t MetafileRecordCount(const std::vector<uint8_t>& bytes);

// Runs convert in a child process under the time (TimeBoundMs of wall and of CPU time),
// output and memory limits and returns what it produced; throws EInvalidGraphic when the
// child fails, crashes or overruns. The child ends with this process: it is killed when
// its parent dies, whatever way, and does not start when the parent is already gone.
std::string RunConverterIsolated(const std::function<bool(std::string&)>& convert,
                                 int TimeBoundMs = kConverterMaxTimeMs);

// What the last converter child this thread ran took (zeros before any).
struct TConverterRun {
  int64_t PeakBytes = 0;  // peak resident memory, counting the pages shared with this process at its start
  int64_t CpuMs = 0;      // processor time, user and system
  int TimeBoundMs = 0;    // the bound it ran under
  bool OverTime = false;  // stopped at that bound
};
TConverterRun LastConverterRun();
int64_t LastConverterPeakBytes();
// Converter children started by this process so far.
int64_t ConverterRuns();

// The whole road: probe, count the records, convert, and render at the natural size onto
// white. A file with more records than MetafileRecordBound is refused without a converter.
// Converting and drawing both run in the converter's child, under its bounds: a picture
// that takes longer than its time bound to draw is refused, saying so. Throws
// EInvalidGraphic when the picture cannot be decoded, and with the message of every too
// large picture when the pictures it carries hold more than kMaxLoadedPixels together:
// they are checked before the converter runs and again in the SVG before anything
// decodes them.
QImage RenderMetafile(const std::vector<uint8_t>& bytes, TMetafileInfo* info = nullptr);
