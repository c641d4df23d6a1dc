#include "output/MetafileRender.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "graphics/BmpCodec.h"
#include "io/SysUtils.h"

extern "C" {
#include <emf2svg.h>
}
#include <libwmf/api.h>
#include <libwmf/svg.h>

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr uint32_t kEmfSignature = 0x464D4520u;  // " EMF"
constexpr size_t kMaxOutputBytes = 64u << 20;  // of the SVG text, and of what a child hands back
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

thread_local TConverterRun LastRun;
std::atomic<int64_t> ChildrenStarted{0};

// The bytes this process has mapped now, from the kernel's own count.
int64_t MappedBytes() {
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[64] = {};
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return -1;
  int64_t pages = 0;
  for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) pages = pages * 10 + (text[i] - '0');
  return pages * int64_t(sysconf(_SC_PAGESIZE));
}

// Bounds the child's address space to what it holds now plus the converter's budget.
// Counting from the current size rather than from zero keeps the limit meaningful
// when the parent is large, and leaves room for the sanitizers' reserved shadow,
// which is mapped before the fork. Without the kernel's count the declared sizes,
// checked before the fork, are the only bound.
void LimitChildMemory() {
  const int64_t now = MappedBytes();
  if (now < 0) return;
  const rlim_t limit = rlim_t(now + kConverterMemoryBytes);
  rlimit r{limit, limit};
  if (setrlimit(RLIMIT_AS, &r) != 0) _exit(4);
}

// Bounds the child's processor time to the wall time it is given (rounded up to whole
// seconds, as the kernel counts): a converter spinning while its parent waits for the
// pipe is stopped by the kernel too, even if nobody is left to stop it.
void LimitChildTime(int boundMs) {
  const rlim_t seconds = rlim_t((std::max(boundMs, 1) + 999) / 1000);
  rlimit r{seconds, seconds + 1};  // the soft limit raises SIGXCPU, the hard one kills
  if (setrlimit(RLIMIT_CPU, &r) != 0) _exit(4);
}

// The child dies with the process that started it: a program that ends or is killed
// while a picture converts leaves no converter behind.
void DieWithParent(pid_t parent) {
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) _exit(4);
  // The parent may have gone between the fork and the line above.
  if (getppid() != parent) _exit(6);
}

}  // namespace

int ConverterTimeBoundMs(uint64_t Bytes) {
  const uint64_t perMs = (uint64_t(4) << 20) / 1000;  // bytes per millisecond at 1 s per 4 MB
  return int(std::min<uint64_t>(kConverterMaxTimeMs, 1000 + Bytes / perMs));
}

int64_t MetafileRecordBound(uint64_t Bytes) {
  return int64_t(ConverterTimeBoundMs(Bytes)) * kConverterRecordsPerSecond / 1000;
}

std::string RunConverterIsolated(const std::function<bool(std::string&)>& convert, int TimeBoundMs) {
  TimeBoundMs = std::clamp(TimeBoundMs, 1, kConverterMaxTimeMs);
  const pid_t parent = getpid();
  int fds[2];
  // Close-on-exec: a helper the child may start (a sanitizer's symbolizer) must not
  // hold the pipe open after the child is gone.
  if (pipe2(fds, O_CLOEXEC) != 0) Invalid();
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    Invalid();
  }
  if (pid == 0) {
    DieWithParent(parent);
    close(fds[0]);
    LimitChildTime(TimeBoundMs);
    LimitChildMemory();
    std::string svg;
    bool ok = false;
    try {
      ok = convert(svg);
    } catch (...) {
      _exit(5);  // out of its memory, or any other failure: the parent reports it
    }
    if (ok && !svg.empty() && svg.size() <= kMaxOutputBytes) {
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
  ChildrenStarted.fetch_add(1, std::memory_order_relaxed);
  close(fds[1]);
  std::string out;
  bool tooLarge = false, ended = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeBoundMs);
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
    if (n <= 0) {
      ended = n == 0;
      break;
    }
    if (out.size() + size_t(n) > kMaxOutputBytes) {
      tooLarge = true;
      break;
    }
    out.append(buffer, size_t(n));
  }
  close(fds[0]);
  int status = -1;  // a child that cannot be waited for counts as failed
  rusage usage{};
  // At the end of its output the child is exiting: it gets until the deadline to do
  // so. Otherwise it overran its time or output and is stopped at once.
  if (!ended || tooLarge) kill(pid, SIGKILL);
  for (;;) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (done == 0 && std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
      }
      break;
    }
    if (done == 0) usleep(500);
  }
  LastRun.PeakBytes = int64_t(usage.ru_maxrss) * 1024;
  LastRun.CpuMs = (int64_t(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000 +
                  (int64_t(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) / 1000;
  LastRun.TimeBoundMs = TimeBoundMs;
  LastRun.OverTime = !ended && !tooLarge;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) LastRun.OverTime = true;
  if (tooLarge || !WIFEXITED(status) || WEXITSTATUS(status) != 0) Invalid();
  return out;
}

TConverterRun LastConverterRun() { return LastRun; }
int64_t LastConverterPeakBytes() { return LastRun.PeakBytes; }
int64_t ConverterRuns() { return ChildrenStarted.load(std::memory_order_relaxed); }

namespace {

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
  // The converter reads the header's description text as a string ended by a zero
  // character when the header gives no length for it, past the end of the bytes if
  // none follows. The text is never drawn: one that is not whole inside the header
  // record is not passed on, and zero bytes after the copy end any other such read.
  std::vector<char> copy(bytes.begin(), bytes.end());
  constexpr size_t kNameCountAt = 60, kNameOffsetAt = 64;
  const uint32_t headerSize = LeU32(bytes, 4);
  const uint64_t nameCount = LeU32(bytes, kNameCountAt), nameOffset = LeU32(bytes, kNameOffsetAt);
  if (nameCount == 0 || nameOffset < 88 || nameOffset + 2 * nameCount > headerSize)
    std::fill_n(copy.begin() + kNameCountAt, 8, char(0));
  copy.resize(bytes.size() + 4, 0);
  const int ok = emf2svg(copy.data(), bytes.size(), &out, &outLength, &options);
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

namespace {

constexpr int64_t kSaturated = int64_t(1) << 62;

int64_t AddPixels(int64_t sum, int64_t pixels) { return std::min(kSaturated, sum + std::min(pixels, kSaturated)); }

uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
int64_t Side(int32_t v) { return v < 0 ? -int64_t(v) : int64_t(v); }

// The size a JPEG declares in its frame header, walking the marker segments before it.
int64_t JpegPixels(const uint8_t* d, size_t n) {
  size_t i = 2;
  while (i + 4 <= n) {
    if (d[i] != 0xFF) return 0;
    const uint8_t marker = d[i + 1];
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      i += 2;
      continue;
    }
    const size_t length = Be16(d + i + 2);
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) return i + 9 <= n ? int64_t(Be16(d + i + 5)) * Be16(d + i + 7) : 0;
    if (marker == 0xDA || marker == 0xD9 || length < 2) return 0;
    i += 2 + length;
  }
  return 0;
}

// Pixels of an embedded compressed picture by its own header; pictures whose size Qt
// can read but not tell are counted as beyond any bound.
int64_t EmbeddedPixels(const uint8_t* d, size_t n) {
  static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Each side of a PNG takes 32 bits: their product is counted without overflow.
  if (n >= 24 && std::memcmp(d, png, 8) == 0)
    return int64_t(std::min<uint64_t>(uint64_t(Be32(d + 16)) * Be32(d + 20), uint64_t(kSaturated)));
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8) return JpegPixels(d, n);
  if (n == 0) return 0;
  QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char*>(d), qsizetype(n));
  QBuffer buffer(&raw);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  if (!reader.canRead()) return 0;
  const QSize size = reader.size();
  return size.isValid() ? int64_t(size.width()) * size.height() : kSaturated;
}

// Pixels of a device-independent bitmap whose header lies in [hdr, hdr + n); bits,
// when given, hold its pixel data (else they follow the header and colour table).
int64_t DibPixels(const uint8_t* hdr, size_t n, const uint8_t* bits, size_t bitsSize) {
  if (n < 12) return 0;
  const uint32_t headerSize = Le32(hdr);
  if (headerSize == 12) return int64_t(Le16(hdr + 4)) * Le16(hdr + 6);
  if (headerSize < 16) return 0;
  int64_t pixels = Side(int32_t(Le32(hdr + 4))) * Side(int32_t(Le32(hdr + 8)));
  if (headerSize < 20 || n < 20) return pixels;
  const uint32_t compression = Le32(hdr + 16);
  if (compression != 4 && compression != 5) return pixels;  // JPEG, PNG
  if (!bits) {
    const uint64_t colours = headerSize >= 36 && n >= 36 ? Le32(hdr + 32) : 0;
    const uint64_t at = uint64_t(headerSize) + colours * 4;
    if (at >= n) return pixels;
    bits = hdr + at;
    bitsSize = n - size_t(at);
  }
  return std::max(pixels, EmbeddedPixels(bits, bitsSize));
}

int64_t EmfPicturePixels(const std::vector<uint8_t>& bytes) {
  int64_t sum = 0;
  size_t at = 0;
  while (at + 8 <= bytes.size()) {
    const uint8_t* r = bytes.data() + at;
    const uint32_t type = Le32(r), size = Le32(r + 4);
    if (size < 8 || size % 4 != 0 || size > bytes.size() - at) break;
    // A bitmap's header and bits, given by four fields (offsets from the record) at field.
    auto bitmapAt = [&](uint32_t field) {
      if (size < field + 16) return;
      const uint32_t offBmi = Le32(r + field), cbBmi = Le32(r + field + 4);
      const uint32_t offBits = Le32(r + field + 8), cbBits = Le32(r + field + 12);
      if (cbBmi == 0 || offBmi > size || cbBmi > size - offBmi) return;
      const bool bitsFit = offBits <= size && cbBits <= size - offBits;
      sum = AddPixels(sum, DibPixels(r + offBmi, cbBmi, bitsFit ? r + offBits : r + size, bitsFit ? cbBits : 0));
    };
    switch (type) {
      case 76: case 77: case 114: case 116: bitmapAt(84); break;  // bit, stretch, alpha, transparent blits
      case 78: bitmapAt(84); bitmapAt(112); break;                  // masked blit and its mask
      case 79: bitmapAt(96); bitmapAt(124); break;                  // parallelogram blit and its mask
      case 80: case 81: bitmapAt(48); break;                        // bits to device, stretched bits
      case 93: case 94: bitmapAt(16); break;                        // pattern brushes
      default: break;
    }
    if (type == 14) break;  // end of file
    at += size;
  }
  return sum;
}

int64_t WmfPicturePixels(const std::vector<uint8_t>& bytes) {
  size_t at = bytes.size() >= 22 && LeU32(bytes, 0) == kPlaceableKey ? 22 : 0;
  if (bytes.size() < at + 18) return 0;
  at += size_t(LeU16(bytes, at + 2)) * 2;
  int64_t sum = 0;
  while (at + 6 <= bytes.size()) {
    const uint8_t* r = bytes.data() + at;
    const uint64_t size = uint64_t(Le32(r)) * 2;
    const uint16_t function = Le16(r + 4);
    if (function == 0 || size < 6 || size > bytes.size() - at) break;
    // The record's own size without a bitmap, in words, tells whether it holds one.
    const bool holdsBitmap = size / 2 != uint64_t((function >> 8) + 3);
    auto dibAt = [&](size_t offset) {
      if (offset < size) sum = AddPixels(sum, DibPixels(r + offset, size_t(size - offset), nullptr, 0));
    };
    auto bitmap16At = [&](size_t offset) {
      if (offset + 6 <= size) sum = AddPixels(sum, Side(int16_t(Le16(r + offset + 2))) * Side(int16_t(Le16(r + offset + 4))));
    };
    switch (function) {
      case 0x0940: if (holdsBitmap) dibAt(22); break;       // DIB bit blit
      case 0x0B41: if (holdsBitmap) dibAt(26); break;       // DIB stretch blit
      case 0x0F43: dibAt(28); break;                        // stretched DIB
      case 0x0D33: dibAt(24); break;                        // DIB to device
      case 0x0142: dibAt(10); break;                        // DIB pattern brush
      case 0x0922: if (holdsBitmap) bitmap16At(22); break;  // old bit blit
      case 0x0B23: if (holdsBitmap) bitmap16At(26); break;  // old stretch blit
      case 0x01F9: bitmap16At(6); break;                    // old pattern brush
      default: break;
    }
    at += size_t(size);
  }
  return sum;
}

// The base64 payload of one data URI starting at 'at' (after "base64,"), up to its quote.
std::string_view DataPayload(const std::string& svg, size_t at) {
  const size_t end = svg.find_first_of("\"'", at);
  return std::string_view(svg).substr(at, (end == std::string::npos ? svg.size() : end) - at);
}

}  // namespace

int64_t MetafileRecordCount(const std::vector<uint8_t>& bytes) {
  int64_t count = 0;
  if (bytes.size() >= 88 && LeU32(bytes, 0) == 1 && LeU32(bytes, 40) == kEmfSignature) {
    for (size_t at = 0; at + 8 <= bytes.size();) {
      const uint32_t type = LeU32(bytes, at), size = LeU32(bytes, at + 4);
      if (size < 8 || size % 4 != 0 || size > bytes.size() - at) break;
      ++count;
      if (type == 14) break;  // end of file
      at += size;
    }
    return count;
  }
  size_t at = bytes.size() >= 22 && LeU32(bytes, 0) == kPlaceableKey ? 22 : 0;
  if (bytes.size() < at + 18) return 0;
  at += size_t(LeU16(bytes, at + 2)) * 2;
  while (at + 6 <= bytes.size()) {
    const uint64_t size = uint64_t(LeU32(bytes, at)) * 2;
    if (size < 6 || size > bytes.size() - at) break;
    ++count;
    if (LeU16(bytes, at + 4) == 0) break;  // end of file
    at += size_t(size);
  }
  return count;
}

int64_t MetafilePicturePixels(const std::vector<uint8_t>& bytes) {
  if (bytes.size() >= 88 && LeU32(bytes, 0) == 1 && LeU32(bytes, 40) == kEmfSignature) return EmfPicturePixels(bytes);
  return WmfPicturePixels(bytes);
}

int64_t SvgPicturePixels(const std::string& svg) {
  int64_t sum = 0;
  for (size_t at = svg.find("data:"); at != std::string::npos; at = svg.find("data:", at + 5)) {
    const size_t comma = svg.find(',', at);
    if (comma == std::string::npos) break;
    const std::string_view head = std::string_view(svg).substr(at, comma - at);
    if (head.find("base64") == std::string_view::npos || head.find_first_of("\"' <>") != std::string_view::npos) continue;
    const std::string_view payload = DataPayload(svg, comma + 1);
    // A header is in the first bytes of a PNG; a JPEG's frame may follow large segments.
    const std::string_view first = payload.substr(0, 64);
    QByteArray data = QByteArray::fromBase64(QByteArray::fromRawData(first.data(), qsizetype(first.size())));
    if (data.size() < 8 || uint8_t(data[0]) != 0x89)
      data = QByteArray::fromBase64(QByteArray::fromRawData(payload.data(), qsizetype(payload.size())));
    sum = AddPixels(sum, EmbeddedPixels(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())));
  }
  return sum;
}

TMetafileInfo ProbeMetafile(const std::vector<uint8_t>& bytes) { return FitPixelLimit(ProbeHeader(bytes)); }

std::string MetafileToSvg(const std::vector<uint8_t>& bytes, const TMetafileInfo& info) {
  const int bound = ConverterTimeBoundMs(bytes.size());
  if (info.Kind == mkEmf)
    return RunConverterIsolated([&](std::string& svg) { return EmfToSvg(bytes, info, svg); }, bound);
  return RunConverterIsolated([&](std::string& svg) { return WmfToSvg(bytes, info, svg); }, bound);
}

namespace {

// What the child hands back: a tag, then the picture's sides and its 32-bit rows, or
// the message of a refusal.
constexpr char kPixelsTag = 'P', kRefusedTag = 'R';

void AppendInt(std::string& out, int32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }

// In the converter's child: the picture converted to SVG and drawn at its natural
// size onto white, so that the drawing too ends within the child's time and memory.
bool ConvertAndDraw(const std::vector<uint8_t>& bytes, const TMetafileInfo& info, std::string& out) {
  std::string svg;
  if (!(info.Kind == mkEmf ? EmfToSvg(bytes, info, svg) : WmfToSvg(bytes, info, svg))) return false;
  if (svg.size() > kMaxOutputBytes) return false;
  // Pictures in the converter's output are counted again before the renderer decodes them.
  if (const int64_t pixels = SvgPicturePixels(svg); pixels > kMaxLoadedPixels) {
    out = kRefusedTag + TooLargeMessage(pixels);
    return true;
  }
  QSvgRenderer renderer(QByteArray(svg.data(), qsizetype(svg.size())));
  if (!renderer.isValid()) return false;
  QImage image(info.Width, info.Height, QImage::Format_RGB32);
  if (image.isNull()) return false;
  image.fill(Qt::white);
  QPainter painter(&image);
  renderer.render(&painter, QRectF(0, 0, info.Width, info.Height));
  painter.end();
  out.reserve(1 + 2 * sizeof(int32_t) + size_t(info.Width) * size_t(info.Height) * 4);
  out = kPixelsTag;
  AppendInt(out, info.Width);
  AppendInt(out, info.Height);
  for (int y = 0; y < image.height(); ++y)
    out.append(reinterpret_cast<const char*>(image.constScanLine(y)), size_t(image.width()) * 4);
  return true;
}

// The picture the child handed back; throws EInvalidGraphic for a refusal or for
// anything that is not the picture of the size asked for.
QImage PictureFromChild(const std::string& out, const TMetafileInfo& info) {
  if (!out.empty() && out[0] == kRefusedTag) throw EInvalidGraphic(out.substr(1));
  int32_t width = 0, height = 0;
  if (out.size() < 1 + 2 * sizeof(int32_t) || out[0] != kPixelsTag) Invalid();
  std::memcpy(&width, out.data() + 1, sizeof width);
  std::memcpy(&height, out.data() + 1 + sizeof width, sizeof height);
  const size_t rowBytes = size_t(info.Width) * 4, at = 1 + 2 * sizeof(int32_t);
  if (width != info.Width || height != info.Height || out.size() - at != rowBytes * size_t(info.Height)) Invalid();
  QImage image(info.Width, info.Height, QImage::Format_RGB32);
  if (image.isNull()) Invalid();
  for (int y = 0; y < info.Height; ++y) std::memcpy(image.scanLine(y), out.data() + at + size_t(y) * rowBytes, rowBytes);
  return image;
}

}  // namespace

QImage RenderMetafile(const std::vector<uint8_t>& bytes, TMetafileInfo* infoOut) {
  const TMetafileInfo info = ProbeMetafile(bytes);
  // The converters take time per record: more records than the file's time bound
  // allows could only end at that bound, so they are refused before it starts.
  if (const int64_t records = MetafileRecordCount(bytes), bound = MetafileRecordBound(bytes.size()); records > bound)
    throw EInvalidGraphic("Metafile has too many records: " + std::to_string(records) + ", at most " +
                          std::to_string(bound) + " for its size");
  // Pictures inside are counted before the converter expands them and again in its
  // output before the SVG renderer decodes them, all at their full size.
  if (const int64_t pixels = MetafilePicturePixels(bytes); pixels > kMaxLoadedPixels)
    throw EInvalidGraphic(TooLargeMessage(pixels));
  // Converting and drawing both run in the child: a picture whose drawing costs more
  // than its bound (thousands of full-picture figures, edges crossing every row) is
  // stopped there like a converter that loops.
  const int bound = ConverterTimeBoundMs(bytes.size());
  // Qt scales and converts large images on its global thread pool. A child has none
  // of this process's threads but the pool's record of them, and would wait for ever
  // on work handed to a thread idle here: the idle ones are let go first.
  QThreadPool::globalInstance()->waitForDone(bound);
  std::string out;
  try {
    out = RunConverterIsolated([&](std::string& result) { return ConvertAndDraw(bytes, info, result); }, bound);
  } catch (const EInvalidGraphic&) {
    if (LastRun.OverTime)
      throw EInvalidGraphic("Metafile takes longer than " + std::to_string(bound) + " ms to convert and draw");
    throw;
  }
  QImage image = PictureFromChild(out, info);
  if (infoOut) *infoOut = info;
  return image;
}
