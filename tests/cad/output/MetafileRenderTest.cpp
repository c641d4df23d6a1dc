#include <gtest/gtest.h>

#include <QBuffer>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "output/MetafileRender.h"
#include "HostilePictures.h"
#include "MetafileSamples.h"
#include "graphics/BmpCodec.h"
#include "io/SysUtils.h"

namespace {

// Pixels darker than mid grey.
int DarkPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) ++n;
  return n;
}

// A stretched-bits record drawing a picture over the whole inch: a PNG or JPEG
// (Compression 5 or 4) or uncompressed bits, under a header declaring Width x Height.
std::vector<uint8_t> StretchDibits(int32_t Width, int32_t Height, uint32_t Compression, uint16_t BitCount,
                                   const std::vector<uint8_t>& bits) {
  MetafileBytes r;
  const uint32_t fixed = 80, bmi = 40;
  const uint32_t size = uint32_t((fixed + bmi + bits.size() + 3) / 4 * 4);
  r.u32(81);
  r.u32(size);
  for (int32_t v : {0, 0, 95, 95}) r.i32(v);                // bounds
  for (int32_t v : {0, 0, 0, 0, Width, Height}) r.i32(v);   // destination, source origin and size
  r.u32(fixed);                                             // header offset and size
  r.u32(bmi);
  r.u32(fixed + bmi);                                       // bits offset and size
  r.u32(uint32_t(bits.size()));
  r.u32(0);                                                 // colours as RGB
  r.u32(0x00CC0020u);                                       // copy
  r.i32(96);
  r.i32(96);
  r.u32(bmi);
  r.i32(Width);
  r.i32(Height);
  r.u16(1);
  r.u16(BitCount);
  r.u32(Compression);
  r.u32(uint32_t(bits.size()));
  for (int i = 0; i < 4; ++i) r.u32(0);
  r.b.insert(r.b.end(), bits.begin(), bits.end());
  r.b.resize(size, 0);
  return r.b;
}

// A placeable metafile of one inch with one stretched-DIB record: an 8-bit picture
// declaring Width x Height whose run-length data ends at once (a few hundred bytes
// that a converter would expand to Width x Height bytes).
std::vector<uint8_t> WmfWithRunLengthDib(int32_t Width, int32_t Height) {
  MetafileBytes w;
  PlaceableHeaderOfOneInch(w);
  MetafileBytes dib;
  dib.u32(40);
  dib.i32(Width);
  dib.i32(Height);
  dib.u16(1);
  dib.u16(8);
  dib.u32(1);  // run-length 8 bits
  dib.u32(2);
  for (int i = 0; i < 4; ++i) dib.u32(0);
  for (int i = 0; i < 256; ++i) dib.u32(uint32_t(i * 0x010101));
  dib.u16(0x0100);  // end of picture
  const uint32_t recordWords = uint32_t(14 + dib.b.size() / 2), eofWords = 3;
  w.u16(1);
  w.u16(9);
  w.u16(0x0300);
  w.u32(9 + recordWords + eofWords);
  w.u16(1);
  w.u32(recordWords);
  w.u16(0);
  w.u32(recordWords);
  w.u16(0x0F43);
  w.u32(0x00CC0020u);
  w.u16(0);  // colours as RGB
  for (int v : {Height, Width, 0, 0, 1440, 1440, 0, 0}) w.u16(uint16_t(v));
  w.b.insert(w.b.end(), dib.b.begin(), dib.b.end());
  w.u32(eofWords);
  w.u16(0);
  return w.b;
}

}  // namespace

TEST(MetafileRender, EnhancedMetafileRendersAtItsFrameSize) {
  TMetafileInfo info;
  const QImage image = RenderMetafile(SmallEmf(), &info);
  EXPECT_EQ(info.Kind, mkEmf);
  EXPECT_EQ(image.width(), 96);
  EXPECT_EQ(image.height(), 96);
  EXPECT_GT(DarkPixels(image), 50);
}

TEST(MetafileRender, PlaceableMetafileRendersAtItsInchSize) {
  TMetafileInfo info;
  const QImage image = RenderMetafile(SmallWmf(), &info);
  EXPECT_EQ(info.Kind, mkWmf);
  EXPECT_EQ(image.width(), 96);
  EXPECT_EQ(image.height(), 96);
  EXPECT_GT(DarkPixels(image), 50);
}

TEST(MetafileRender, DamagedPicturesRaiseInvalidGraphic) {
  std::vector<std::vector<uint8_t>> bad;
  bad.push_back({});
  bad.push_back({1, 2, 3});
  auto emf = SmallEmf();
  emf.resize(60);  // cut inside the header
  bad.push_back(emf);
  emf = SmallEmf();
  emf[4] = 0xFF;  // header size beyond the file
  emf[5] = 0xFF;
  bad.push_back(emf);
  auto wmf = SmallWmf();
  wmf[22] = 7;  // neither memory nor disk metafile
  bad.push_back(wmf);
  for (const auto& bytes : bad) EXPECT_THROW(RenderMetafile(bytes), EInvalidGraphic);
}

// The header's description text is never drawn. The converter reads one given
// without a length up to a zero character, which need not come before the file ends.
TEST(MetafileRender, AHeaderDescriptionWithoutLengthOrEndIsNotReadPastTheFile) {
  auto emf = SmallEmf();
  ASSERT_EQ(emf.size(), 152u);
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) emf[at + i] = uint8_t(v >> (8 * i));
  };
  put(60, 0);     // no length
  put(64, 148);   // the text starts at the last field of the end record...
  put(148, 0x00410041u);  // ...which holds no zero character
  QImage image;
  ASSERT_NO_THROW(image = RenderMetafile(emf));
  EXPECT_GT(DarkPixels(image), 50);
}

TEST(MetafileRender, GarbageRecordsNeverCrashTheCaller) {
  // Valid headers followed by noise: records whose sizes run past the file are
  // refused; well-framed records of noise may be refused or drawn, and a picture
  // drawn has the size its header gives.
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    unsigned s = seed;
    const auto noise = [&] { return (s = s * 1103515245u + 12345u) >> 16; };
    const bool framed = seed > 4;
    std::vector<uint8_t> emf;
    if (!framed) {
      emf = SmallEmf();
      emf.resize(emf.size() + 256);
      for (size_t i = 108; i < emf.size(); ++i) emf[i] = uint8_t(noise());
    } else {
      std::vector<std::vector<uint8_t>> records;
      for (int r = 0; r < 8; ++r) {
        MetafileBytes b;
        const uint32_t size = 8 + 4 * (noise() % 12);
        b.u32(2 + noise() % 120);  // any record type but the header and end of file
        b.u32(size);
        while (b.b.size() < size) b.b.push_back(uint8_t(noise()));
        records.push_back(b.b);
      }
      emf = EmfOf(records);
    }
    try {
      TMetafileInfo info;
      const QImage image = RenderMetafile(emf, &info);
      EXPECT_TRUE(framed) << "taken with records past its end";
      EXPECT_EQ(image.size(), QSize(96, 96));
      EXPECT_EQ(QSize(info.Width, info.Height), QSize(96, 96));
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(std::string(e.what()).find("etafile"), std::string::npos) << e.what();
    }
  }
}

TEST(MetafileRender, EnhancedMetafileWithClippingLoads) {
  // The clipping record makes the converter write a clipping path; the picture
  // must still parse and show its drawing.
  TMetafileInfo info;
  const QImage image = RenderMetafile(SmallEmf(true), &info);
  ASSERT_EQ(image.size(), QSize(96, 96));
  EXPECT_GT(DarkPixels(image.copy(0, 0, 48, 96)), 50);
  EXPECT_NE(MetafileToSvg(SmallEmf(true), info).find("clipPath"), std::string::npos);
}

TEST(MetafileRender, HugeHeaderSizesAreScaledDownToAPictureLimit) {
  // Tiny files whose headers claim enormous pictures: rendered scaled down, keeping
  // their shape, never at the claimed size.
  auto wmf = SmallWmf();
  for (size_t at : {10u, 12u}) wmf[at] = 0xFF, wmf[at + 1] = 0x7F;  // box to 32767
  wmf[14] = 1, wmf[15] = 0;  // one unit per inch
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(wmf[i] | (wmf[i + 1] << 8));
  wmf[20] = uint8_t(sum), wmf[21] = uint8_t(sum >> 8);
  auto emf = SmallEmf();
  for (size_t at : {32u, 36u}) emf[at] = 0xFF, emf[at + 1] = 0xFF, emf[at + 2] = 0xFF, emf[at + 3] = 0x3F;
  auto wide = SmallEmf();
  for (size_t at : {32u}) wide[at] = 0xFF, wide[at + 1] = 0xFF, wide[at + 2] = 0xFF, wide[at + 3] = 0x3F;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    double aspect;
  } cases[] = {{"placeable metafile", wmf, 1.0}, {"enhanced metafile", emf, 1.0}, {"wide frame", wide, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMetafileInfo info;
    const QImage image = RenderMetafile(c.bytes, &info);
    EXPECT_EQ(image.size(), QSize(info.Width, info.Height));
    EXPECT_LE(int64_t(info.Width) * info.Height, kMetafileMaxPixels);
    EXPECT_GE(info.Width, 1);
    EXPECT_GE(info.Height, 1);
    if (c.aspect > 0) {
      EXPECT_EQ(info.Width, info.Height);
    }
    if (c.aspect == 0) {
      EXPECT_GT(info.Width, 10 * info.Height);
    }
  }
}

// The real-world metafiles of tests/fixtures/pictures all render.
TEST(MetafileRender, RealWorldMetafilesRender) {
  const std::string dir = std::string(FIXTURES_DIR) + "/pictures/";
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".emf" && ext != ".wmf") continue;
    ++seen;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TMetafileInfo info;
    QImage image;
    ASSERT_NO_THROW(image = RenderMetafile(bytes, &info));
    EXPECT_EQ(info.Kind, ext == ".emf" ? mkEmf : mkWmf);
    EXPECT_GT(image.width(), 8);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) drawn += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(drawn, image.width() * image.height() / 4);
  }
  EXPECT_EQ(seen, 2);
}

// Pictures inside metafiles are counted by their headers, without decoding them.
TEST(MetafilePictures, DeclaredPixelsAreAddedUpFromEveryBitmapRecord) {
  const std::vector<uint8_t> png = hostile::BlankPng(5792, 5792);
  std::vector<uint8_t> pngWithHeaderAt(png.begin(), png.begin() + 33);  // signature and IHDR only
  auto cut = EmfOf({StretchDibits(4, 4, 0, 24, std::vector<uint8_t>(48))});
  cut.resize(108 + 60);  // the record runs past the end: nothing is counted
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    int64_t Pixels;
  } cases[] = {
      {"no pictures", SmallEmf(), 0},
      {"plain bits", EmfOf({StretchDibits(100, -50, 0, 24, std::vector<uint8_t>(100 * 50 * 3))}), 5000},
      {"a PNG is counted by its own header", EmfOf({StretchDibits(1, 1, 5, 0, pngWithHeaderAt)}), 5792LL * 5792},
      {"every record adds", EmfOf({StretchDibits(3, 2, 0, 24, std::vector<uint8_t>(24)),
                                   StretchDibits(10, 10, 0, 24, std::vector<uint8_t>(300))}), 106},
      {"a record cut short", cut, 0},
      {"run-length bits declaring 46000 x 30000", WmfWithRunLengthDib(46000, 30000), 46000LL * 30000},
      {"placeable metafile without pictures", SmallWmf(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MetafilePicturePixels(c.Bytes), c.Pixels) << c.Name;
}

// The SVG the converter writes for a metafile with a picture is counted as well, so
// that whatever the converter makes of a record, nothing larger reaches the renderer.
TEST(MetafilePictures, TheConvertersPicturesAreCountedBeforeRendering) {
  QImage small(5, 3, QImage::Format_RGB32);
  small.fill(Qt::black);
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(small.save(&buffer, "PNG"));
  const std::vector<uint8_t> png(encoded.begin(), encoded.end());
  const auto emf = EmfOf({StretchDibits(5, 3, 5, 0, png)});
  const TMetafileInfo info = ProbeMetafile(emf);
  EXPECT_EQ(SvgPicturePixels(MetafileToSvg(emf, info)), 15);
  // The picture is drawn over the whole inch.
  const QImage image = RenderMetafile(emf);
  EXPECT_GT(DarkPixels(image), 96 * 96 / 2);
  EXPECT_EQ(SvgPicturePixels("<image xlink:href=\"data:image/png;base64,AAAA\"/>"), 0);
}

// Twenty pictures of 5792 x 5792 in a few megabytes once took gigabytes to render;
// together they are far beyond the picture bound and are refused before any is decoded.
TEST(MetafilePictures, PicturesBeyondTheBoundTogetherAreRefusedBeforeDecoding) {
  const std::vector<uint8_t> png = hostile::BlankPng(5792, 5792);
  const auto emf = EmfOf({StretchDibits(5792, 5792, 5, 0, png), StretchDibits(5792, 5792, 5, 0, png),
                          StretchDibits(5792, 5792, 5, 0, png)});
  std::string message;
  const int64_t grown = hostile::PeakResidentGrowth([&] {
    try {
      (void)RenderMetafile(emf);
    } catch (const EInvalidGraphic& e) {
      message = e.what();
    }
  });
  EXPECT_EQ(message, TooLargeMessage(3 * 5792LL * 5792));
  // One of them decoded would take 134 MB.
  if (grown >= 0) {
    EXPECT_LT(grown, 48 << 20);
  }
}

// A run-length picture declaring 46000 x 46000 pixels in about a kilobyte is refused
// before the converter could expand it.
// A PNG's sides are 32 bits each: a header declaring the widest of them counts as
// beyond every bound, not as the wrapped product of its sides.
TEST(MetafilePictures, APngDeclaringTheWidestSidesIsRefusedBeforeTheConverter) {
  const std::vector<uint8_t> png = hostile::BlankPng(1, 1);
  std::vector<uint8_t> header(png.begin(), png.begin() + 33);  // signature and IHDR only
  std::fill(header.begin() + 16, header.begin() + 24, uint8_t(0xFF));  // width and height
  const auto emf = EmfOf({StretchDibits(1, 1, 5, 0, header)});
  EXPECT_GT(MetafilePicturePixels(emf), kMaxLoadedPixels);
  const int64_t runs = ConverterRuns();
  EXPECT_THROW((void)RenderMetafile(emf), EInvalidGraphic);
  EXPECT_EQ(ConverterRuns(), runs);
}

TEST(MetafilePictures, AHugeDeclaredBitmapNeverReachesTheConverter) {
  const auto wmf = WmfWithRunLengthDib(46000, 46000);
  EXPECT_LT(wmf.size(), 1300u);
  try {
    (void)RenderMetafile(wmf);
    ADD_FAILURE() << "rendered";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(std::string(e.what()), TooLargeMessage(46000LL * 46000));
  }
}

// The converter child lives under a memory limit: a converter that keeps allocating
// fails there, near the limit, and the caller gets the usual error.
TEST(MetafilePictures, TheConverterChildStopsAtItsMemoryLimit) {
  const int64_t parent = hostile::StatusBytes("VmRSS");
  const int64_t asked = 3 * kConverterMemoryBytes;
  EXPECT_THROW(RunConverterIsolated([&](std::string& out) {
                 std::vector<std::unique_ptr<char[]>> blocks;
                 for (int64_t got = 0; got < asked; got += 64 << 20) {
                   blocks.emplace_back(new char[64 << 20]);
                   // Some pages of each block are touched, so that it is really held.
                   for (int64_t at = 0; at < (64 << 20); at += 256 << 10) blocks.back()[at] = 1;
                 }
                 out = "done";
                 return true;
               }),
               EInvalidGraphic);
  ASSERT_GT(parent, 0);
  EXPECT_GT(LastConverterPeakBytes(), 0);
  EXPECT_LT(LastConverterPeakBytes() - parent, kConverterMemoryBytes + (128 << 20));
  // Within the limit the child's work comes back.
  EXPECT_EQ(RunConverterIsolated([](std::string& out) {
              out = std::string(1 << 20, 'x');
              return true;
            }),
            std::string(1 << 20, 'x'));
}

// ---------------------------------------------------------------- the converter's bounds

namespace {

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An enhanced metafile of one inch with Count background-mode records.
std::vector<uint8_t> EmfOfManyRecords(int Count) {
  MetafileBytes r;
  for (int i = 0; i < Count; ++i) {
    r.u32(18);  // set the background mode
    r.u32(12);
    r.u32(1);
  }
  return EmfOf({r.b});
}

// A plain metafile with Count background-mode records.
std::vector<uint8_t> WmfOfManyRecords(int Count) {
  MetafileBytes w;
  w.u16(1);
  w.u16(9);
  w.u16(0x0300);
  w.u32(9 + 4 * uint32_t(Count) + 3);
  w.u16(0);
  w.u32(4);
  w.u16(0);
  for (int i = 0; i < Count; ++i) {
    w.u32(4);
    w.u16(0x0102);
    w.u16(1);
  }
  w.u32(3);
  w.u16(0);
  return w.b;
}

// The state letter of a process from /proc ('?' when it is gone).
char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// For the time of a test this process adopts the orphans of its children, so that a
// converter child whose parent is gone can be waited for here.
class TAdoptOrphans {
 public:
  TAdoptOrphans() { EXPECT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
  ~TAdoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

// Starts a process that runs a converter child doing Work under BoundMs, and returns
// both ids once the converter has started.
std::pair<pid_t, pid_t> StartConverterInAChild(int BoundMs, void (*Work)()) {
  int report[2];
  EXPECT_EQ(pipe(report), 0);
  const pid_t parent = fork();
  if (parent == 0) {
    close(report[0]);
    try {
      (void)RunConverterIsolated(
          [&](std::string&) {
            const pid_t me = getpid();
            if (write(report[1], &me, sizeof me) != sizeof me) _exit(9);
            Work();
            return false;
          },
          BoundMs);
    } catch (...) {
    }
    _exit(0);
  }
  close(report[1]);
  pid_t converter = -1;
  EXPECT_EQ(read(report[0], &converter, sizeof converter), ssize_t(sizeof converter));
  close(report[0]);
  return {parent, converter};
}

}  // namespace

// The time bound follows the file's size: a second, and one more per 4 MB, at most ten.
TEST(MetafileConverter, TheTimeAndRecordBoundsFollowTheFileSize) {
  const struct {
    uint64_t Bytes;
    int Ms;
  } cases[] = {{0, 1000}, {164, 1000}, {4 << 20, 2000}, {12 << 20, 4000}, {36 << 20, 10000}, {1ull << 40, 10000}};
  for (const auto& c : cases) {
    EXPECT_EQ(ConverterTimeBoundMs(c.Bytes), c.Ms) << c.Bytes;
    EXPECT_EQ(MetafileRecordBound(c.Bytes), int64_t(c.Ms) * kConverterRecordsPerSecond / 1000) << c.Bytes;
  }
  EXPECT_EQ(MetafileRecordCount(SmallEmf()), 3);
  EXPECT_EQ(MetafileRecordCount(SmallWmf()), 2);
  EXPECT_EQ(MetafileRecordCount(EmfOfManyRecords(1000)), 1002);
  EXPECT_EQ(MetafileRecordCount(WmfOfManyRecords(1000)), 1001);
}

// A 164-byte metafile found by fuzzing sends the converter into a loop: it is stopped
// at the bound its size gives, a second, not the ten seconds of the largest files.
TEST(MetafileConverter, ALoopingSmallMetafileIsStoppedByTheBoundOfItsSize) {
  const std::vector<uint8_t> wmf = FileBytes(std::string(FIXTURES_DIR) + "/hostile/wmf_loops_164.wmf");
  ASSERT_EQ(wmf.size(), 164u);
  EXPECT_THROW((void)RenderMetafile(wmf), EInvalidGraphic);
  const TConverterRun run = LastConverterRun();
  EXPECT_EQ(run.TimeBoundMs, 1000);
  EXPECT_TRUE(run.OverTime);
  EXPECT_LT(run.CpuMs, 2000);  // the processor time the kernel counted for the child
}

// A million records would take the converter seconds and hundreds of megabytes: they
// are counted first, and the file is refused without starting a converter.
TEST(MetafileConverter, MoreRecordsThanTheBoundAllowsAreRefusedBeforeTheConverterStarts) {
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
  } cases[] = {{"EMF", EmfOfManyRecords(1000000)}, {"WMF", WmfOfManyRecords(1000000)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const int64_t started = ConverterRuns();
    const int64_t bound = MetafileRecordBound(c.Bytes.size());
    try {
      (void)RenderMetafile(c.Bytes);
      ADD_FAILURE() << "rendered";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(std::string(e.what()), "Metafile has too many records: " +
                                           std::to_string(MetafileRecordCount(c.Bytes)) + ", at most " +
                                           std::to_string(bound) + " for its size");
    }
    EXPECT_EQ(ConverterRuns(), started);
  }
  // Within the bound the records are converted.
  const int64_t started = ConverterRuns();
  EXPECT_NO_THROW((void)RenderMetafile(EmfOfManyRecords(20000)));
  EXPECT_EQ(ConverterRuns(), started + 1);
}

// A program that is killed while a picture converts leaves no converter behind: the
// child dies with its parent.
TEST(MetafileConverter, AConverterWhoseParentIsGoneEndsByItself) {
  const TAdoptOrphans adopt;
  // Asleep rather than busy: only the parent's death can end it before half a minute.
  const auto [parent, converter] = StartConverterInAChild(kConverterMaxTimeMs, [] {
    for (int i = 0; i < 300; ++i) usleep(100000);
  });
  ASSERT_GT(converter, 0);
  kill(parent, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(parent, &status, 0), parent);
  ASSERT_EQ(waitpid(converter, &status, 0), converter);  // adopted here once orphaned
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

// A converter that spins while its parent cannot stop it (stopped itself) is ended by
// the kernel at its processor-time limit.
TEST(MetafileConverter, ASpinningConverterEndsAtItsProcessorTimeLimit) {
  const TAdoptOrphans adopt;
  const auto [parent, converter] = StartConverterInAChild(1000, [] {
    volatile uint64_t spins = 0;
    for (;;) spins = spins + 1;
  });
  ASSERT_GT(converter, 0);
  kill(parent, SIGSTOP);
  // The converter ends (a zombie its stopped parent cannot collect) by itself.
  char state = ProcessState(converter);
  for (int i = 0; i < 6000 && state != 'Z' && state != '?'; ++i, state = ProcessState(converter)) usleep(10000);
  EXPECT_EQ(state, 'Z');
  kill(parent, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(parent, &status, 0), parent);
  ASSERT_EQ(waitpid(converter, &status, 0), converter);
  EXPECT_TRUE(WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)) << status;
}
