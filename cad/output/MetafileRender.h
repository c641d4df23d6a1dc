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

// Runs convert in a child process under the time, output and memory limits and returns
// what it produced; throws EInvalidGraphic when the child fails, crashes or overruns.
std::string RunConverterIsolated(const std::function<bool(std::string&)>& convert);
// The peak resident memory (bytes) of the last child this thread ran, counting the pages
// it shares with this process at its start; 0 before any.
int64_t LastConverterPeakBytes();

// The whole road: probe, convert, and render at the natural size onto white.
// Throws EInvalidGraphic when the picture cannot be decoded, and with the message of
// every too large picture when the pictures it carries hold more than kMaxLoadedPixels
// together: they are checked before the converter runs and again in the SVG before
// anything decodes them here.
QImage RenderMetafile(const std::vector<uint8_t>& bytes, TMetafileInfo* info = nullptr);
