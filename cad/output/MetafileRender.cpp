#include "output/MetafileRender.h"

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "io/SysUtils.h"

extern "C" {
#include <emf2svg.h>
}
#include <libwmf/api.h>
#include <libwmf/svg.h>

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr uint32_t kEmfSignature = 0x464D4520u;  // " EMF"
constexpr size_t kMaxSvgBytes = 64u << 20;
constexpr int kConvertTimeoutMs = 10000;
constexpr int kMaxSide = 8192;  // a picture larger than this is drawn scaled down

uint16_t LeU16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
int16_t LeI16(const std::vector<uint8_t>& b, size_t at) { return int16_t(LeU16(b, at)); }
uint32_t LeU32(const std::vector<uint8_t>& b, size_t at) { return uint32_t(LeU16(b, at)) | (uint32_t(LeU16(b, at + 2)) << 16); }
int32_t LeI32(const std::vector<uint8_t>& b, size_t at) { return int32_t(LeU32(b, at)); }

[[noreturn]] void Invalid() { throw EInvalidGraphic("Invalid metafile"); }

int ClampSide(long double v) {
  if (!(v > 0)) return 0;
  return int(std::min<long double>(v + 0.5L, kMaxSide));
}

// Runs convert() in a child process and returns what it wrote to the pipe.
template <typename Convert>
std::string RunIsolated(Convert convert) {
  int fds[2];
  if (pipe(fds) != 0) Invalid();
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    Invalid();
  }
  if (pid == 0) {
    close(fds[0]);
    std::string svg;
    const bool ok = convert(svg);
    if (ok && !svg.empty() && svg.size() <= kMaxSvgBytes) {
      const char* p = svg.data();
      size_t left = svg.size();
      while (left > 0) {
        const ssize_t n = write(fds[1], p, left);
        if (n <= 0) {
          if (n < 0 && errno == EINTR) continue;
          _exit(3);
        }
        p += n;
        left -= size_t(n);
      }
      _exit(0);
    }
    _exit(2);
  }
  close(fds[1]);
  std::string out;
  bool tooLarge = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConvertTimeoutMs);
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd pfd{fds[0], POLLIN, 0};
    const int r = poll(&pfd, 1, int(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (out.size() + size_t(n) > kMaxSvgBytes) {
      tooLarge = true;
      break;
    }
    out.append(buffer, size_t(n));
  }
  close(fds[0]);
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  if (tooLarge || !WIFEXITED(status) || WEXITSTATUS(status) != 0) Invalid();
  return out;
}

bool EmfToSvg(const std::vector<uint8_t>& bytes, const TMetafileInfo& info, std::string& svg) {
  generatorOptions options{};
  // Without a namespace prefix: with one, the converter closes some prefixed
  // elements (clipping paths) without it, and the text does not parse.
  options.nameSpace = nullptr;
  options.verbose = false;
  options.emfplus = true;
  options.svgDelimiter = true;
  options.imgWidth = info.Width;
  options.imgHeight = info.Height;
  char* out = nullptr;
  size_t outLength = 0;
  std::vector<char> copy(bytes.begin(), bytes.end());
  const int ok = emf2svg(copy.data(), copy.size(), &out, &outLength, &options);
  if (out) {
    svg.assign(out, outLength);
    std::free(out);
  }
  return ok != 0;
}

bool WmfToSvg(const std::vector<uint8_t>& bytes, const TMetafileInfo& info, std::string& svg) {
  wmfAPI* api = nullptr;
  wmfAPI_Options options{};
  options.function = wmf_svg_function;
  const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL;
  if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
    if (api) wmf_api_destroy(api);
    return false;
  }
  std::vector<unsigned char> copy(bytes.begin(), bytes.end());
  bool ok = false;
  wmfD_Rect bbox;
  if (wmf_mem_open(api, copy.data(), long(copy.size())) == wmf_E_None && wmf_scan(api, 0, &bbox) == wmf_E_None) {
    wmf_svg_t* ddata = WMF_SVG_GetData(api);
    ddata->out = wmf_stream_create(api, nullptr);
    ddata->Description = const_cast<char*>("picture");
    ddata->bbox = bbox;
    ddata->width = unsigned(std::max(1, info.Width));
    ddata->height = unsigned(std::max(1, info.Height));
    if (ddata->out && wmf_play(api, 0, &bbox) == wmf_E_None) ok = true;
    char* buffer = nullptr;
    unsigned long length = 0;
    if (ddata->out) wmf_stream_destroy(api, ddata->out, &buffer, &length);
    if (ok && buffer) svg.assign(buffer, length);
    // The library frees the buffer together with the API (it is its own allocation).
  }
  wmf_api_destroy(api);
  return ok && !svg.empty();
}

}  // namespace

namespace {

// A header may claim any size; the picture is drawn within kMetafileMaxPixels,
// scaled down with its shape kept, as a viewer shows a large picture.
TMetafileInfo FitPixelLimit(TMetafileInfo info) {
  const long double pixels = (long double)info.Width * info.Height;
  if (pixels <= kMetafileMaxPixels) return info;
  const long double scale = std::sqrt(kMetafileMaxPixels / pixels);
  info.Width = std::max(1, int(info.Width * scale));
  info.Height = std::max(1, int(info.Height * scale));
  return info;
}

TMetafileInfo ProbeHeader(const std::vector<uint8_t>& bytes) {
  TMetafileInfo info;
  if (bytes.size() >= 88 && LeU32(bytes, 0) == 1 && LeU32(bytes, 40) == kEmfSignature) {
    info.Kind = mkEmf;
    const uint32_t headerSize = LeU32(bytes, 4);
    if (headerSize < 88 || headerSize > bytes.size()) Invalid();
    // The frame is in hundredths of a millimetre; the size on screen follows from it.
    const long double w = (long double)LeI32(bytes, 32) - LeI32(bytes, 24);
    const long double h = (long double)LeI32(bytes, 36) - LeI32(bytes, 28);
    info.Width = ClampSide(w * 96.0L / 2540.0L);
    info.Height = ClampSide(h * 96.0L / 2540.0L);
    if (info.Width == 0 || info.Height == 0) {
      // No usable frame: take the bounds in device pixels.
      info.Width = ClampSide((long double)LeI32(bytes, 16) - LeI32(bytes, 8) + 1);
      info.Height = ClampSide((long double)LeI32(bytes, 20) - LeI32(bytes, 12) + 1);
    }
    if (info.Width == 0 || info.Height == 0) Invalid();
    return info;
  }
  size_t at = 0;
  info.Kind = mkWmf;
  if (bytes.size() >= 22 && LeU32(bytes, 0) == kPlaceableKey) {
    const long double inch = LeU16(bytes, 14);
    const long double w = (long double)LeI16(bytes, 10) - LeI16(bytes, 6);
    const long double h = (long double)LeI16(bytes, 12) - LeI16(bytes, 8);
    if (inch > 0) {
      info.Width = ClampSide(std::abs(w) * 96.0L / inch);
      info.Height = ClampSide(std::abs(h) * 96.0L / inch);
    }
    at = 22;
  }
  if (bytes.size() < at + 18) Invalid();
  const uint16_t type = LeU16(bytes, at);
  const uint16_t headerWords = LeU16(bytes, at + 2);
  if ((type != 1 && type != 2) || headerWords != 9) Invalid();
  if (info.Width == 0 || info.Height == 0) {
    // A plain metafile carries no size; the common default of the desktop is used.
    info.Width = 256;
    info.Height = 256;
  }
  return info;
}

}  // namespace

TMetafileInfo ProbeMetafile(const std::vector<uint8_t>& bytes) { return FitPixelLimit(ProbeHeader(bytes)); }

std::string MetafileToSvg(const std::vector<uint8_t>& bytes, const TMetafileInfo& info) {
  if (info.Kind == mkEmf) return RunIsolated([&](std::string& svg) { return EmfToSvg(bytes, info, svg); });
  return RunIsolated([&](std::string& svg) { return WmfToSvg(bytes, info, svg); });
}

QImage RenderMetafile(const std::vector<uint8_t>& bytes, TMetafileInfo* infoOut) {
  const TMetafileInfo info = ProbeMetafile(bytes);
  const std::string svg = MetafileToSvg(bytes, info);
  QSvgRenderer renderer(QByteArray(svg.data(), qsizetype(svg.size())));
  if (!renderer.isValid()) Invalid();
  QImage image(info.Width, info.Height, QImage::Format_RGB32);
  if (image.isNull()) Invalid();
  image.fill(Qt::white);
  QPainter painter(&image);
  renderer.render(&painter, QRectF(0, 0, info.Width, info.Height));
  painter.end();
  if (infoOut) *infoOut = info;
  return image;
}
