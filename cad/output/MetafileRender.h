// Renders Windows metafile pictures (WMF and EMF) to an image. The converters are
// C libraries fed with outside files, so they run in a child process: a picture
// that crashes or hangs them becomes an EInvalidGraphic here, never a crash.
#pragma once

#include <QImage>
#include <cstdint>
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

// Converts the picture to SVG text (in a child process, with a time and size limit).
std::string MetafileToSvg(const std::vector<uint8_t>& bytes, const TMetafileInfo& info);

// The whole road: probe, convert, and render at the natural size onto white.
// Throws EInvalidGraphic when the picture cannot be decoded.
QImage RenderMetafile(const std::vector<uint8_t>& bytes, TMetafileInfo* info = nullptr);
