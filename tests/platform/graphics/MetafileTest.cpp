// The EMF recorder: a file whose header, record sizes and end record agree, and
// the records that lines, boxes, text and images become.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <memory>

#include "graphics/Graphics.h"
#include "graphics/Metafile.h"
#include "io/Streams.h"

namespace {

uint32_t U32(const std::vector<uint8_t>& d, size_t at) {
  uint32_t v;
  std::memcpy(&v, &d[at], 4);
  return v;
}
int32_t I32(const std::vector<uint8_t>& d, size_t at) { return int32_t(U32(d, at)); }

struct TRecord {
  uint32_t Type;
  size_t At, Size;
};

// Walks the records; fails the test when a size leaves the file or is not whole.
std::vector<TRecord> Records(const std::vector<uint8_t>& d) {
  std::vector<TRecord> out;
  size_t at = 0;
  while (at + 8 <= d.size()) {
    const uint32_t size = U32(d, at + 4);
    EXPECT_GE(size, 8u);
    EXPECT_EQ(size % 4, 0u);
    EXPECT_LE(at + size, d.size());
    if (size < 8 || at + size > d.size()) break;
    out.push_back({U32(d, at), at, size});
    at += size;
  }
  EXPECT_EQ(at, d.size());
  return out;
}

std::vector<uint8_t> Record(int w, int h, const std::function<void(TCanvas&)>& draw) {
  TMetafile mf;
  mf.SetSize(w, h);
  {
    TMetafileCanvas canvas(mf);
    draw(canvas);
  }
  return mf.Bytes();
}

const TRecord* Find(const std::vector<TRecord>& rs, uint32_t type) {
  for (const TRecord& r : rs)
    if (r.Type == type) return &r;
  return nullptr;
}

}  // namespace

TEST(Metafile, HeaderAgreesWithTheRecords) {
  const std::vector<uint8_t> d = Record(200, 100, [](TCanvas&) {});
  const std::vector<TRecord> rs = Records(d);
  ASSERT_GE(rs.size(), 2u);
  EXPECT_EQ(rs.front().Type, EMR_HEADER);
  EXPECT_EQ(rs.back().Type, EMR_EOF);
  EXPECT_EQ(U32(d, 40), 0x464D4520u);
  EXPECT_EQ(U32(d, 48), d.size());                // bytes
  EXPECT_EQ(U32(d, 52), rs.size());               // records
  EXPECT_EQ(I32(d, 16), 199);                     // bounds, inclusive
  EXPECT_EQ(I32(d, 20), 99);
  EXPECT_NEAR(I32(d, 32), 200 * 2540 / 96, 1);  // frame in hundredths of a millimetre
  EXPECT_EQ(U32(d, rs.back().At + 16), 20u);      // the end record repeats its size
}

TEST(Metafile, ShapesBecomeTheirRecords) {
  const std::vector<uint8_t> d = Record(200, 100, [](TCanvas& c) {
    c.Brush().SetColor(clBlue);
    c.FillRect(Rect(10, 20, 50, 60));
    c.Pen().SetColor(clRed);
    c.Pen().SetWidth(3);  // wide pens are stroked as figures, not pixel runs
    const std::vector<TPoint> pts{{1, 2}, {30, 40}, {70, 5}};
    c.Polyline(pts);
  });
  const std::vector<TRecord> rs = Records(d);
  const TRecord* brush = Find(rs, EMR_CREATEBRUSHINDIRECT);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(U32(d, brush->At + 16), uint32_t(clBlue));
  // A fill without a pen: GDI then leaves out one more pixel right and below,
  // so the recorded box is one larger than the filled area.
  const TRecord* box = Find(rs, EMR_RECTANGLE);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ((std::vector<int32_t>{I32(d, box->At + 8), I32(d, box->At + 12), I32(d, box->At + 16),
                                  I32(d, box->At + 20)}),
            (std::vector<int32_t>{10, 20, 51, 61}));
  // The wide polyline becomes a figure in red (stroked, or filled as its outline)
  // that spans its points.
  bool red = false, spans = false;
  for (const TRecord& r : rs) {
    if (r.Type == EMR_CREATEPEN) red |= U32(d, r.At + 24) == uint32_t(clRed);
    if (r.Type == EMR_CREATEBRUSHINDIRECT) red |= U32(d, r.At + 16) == uint32_t(clRed);
    if (r.Type == EMR_POLYLINE || r.Type == EMR_POLYGON || r.Type == EMR_POLYPOLYGON)
      spans |= I32(d, r.At + 8) <= 1 && I32(d, r.At + 16) >= 70 && I32(d, r.At + 20) >= 40;
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(spans);
}

TEST(Metafile, TextAndImages) {
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(QColor(0, 255, 0));
  const std::vector<uint8_t> d = Record(200, 100, [&](TCanvas& c) {
    c.Font().SetColor(clMaroon);
    c.TextOut(5, 5, "Hé");
    c.Draw(20, 30, image);
  });
  const std::vector<TRecord> rs = Records(d);
  ASSERT_NE(Find(rs, EMR_EXTCREATEFONTINDIRECTW), nullptr);
  const TRecord* text = Find(rs, EMR_EXTTEXTOUTW);
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(U32(d, text->At + 44), 2u);  // characters
  const size_t off = text->At + U32(d, text->At + 48);
  EXPECT_EQ(d[off] | d[off + 1] << 8, int('H'));
  EXPECT_EQ(d[off + 2] | d[off + 3] << 8, 0xE9);
  const TRecord* color = Find(rs, EMR_SETTEXTCOLOR);
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(U32(d, color->At + 8), uint32_t(clMaroon));
  const TRecord* bits = Find(rs, EMR_STRETCHDIBITS);
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(I32(d, bits->At + 24), 20);  // destination
  EXPECT_EQ(I32(d, bits->At + 28), 30);
  EXPECT_EQ(I32(d, bits->At + 40), 4);   // source size
  EXPECT_EQ(I32(d, bits->At + 44), 3);
  const size_t px = bits->At + U32(d, bits->At + 56);
  EXPECT_EQ(U32(d, px) & 0xFFFFFF, 0x00FF00u);  // blue-green-red-x pixels
}

TEST(Metafile, ClipsAreRecordedBeforeWhatTheyClipAndDroppedAfter) {
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 0));
  const std::vector<uint8_t> d = Record(200, 100, [&](TCanvas& c) {
    std::unique_ptr<TRegion> circle = CreateEllipticRgn(10, 10, 50, 50);
    c.SelectClipRgn(circle.get());
    c.Draw(10, 10, image);
    c.SelectClipRgn(nullptr);
    c.Brush().SetColor(clBlue);
    c.FillRect(Rect(100, 10, 150, 60));
  });
  const std::vector<TRecord> rs = Records(d);
  std::vector<uint32_t> order;
  for (const TRecord& r : rs)
    if (r.Type == EMR_BEGINPATH || r.Type == EMR_ENDPATH || r.Type == EMR_SELECTCLIPPATH ||
        r.Type == EMR_EXTSELECTCLIPRGN || r.Type == EMR_STRETCHDIBITS || r.Type == EMR_RECTANGLE)
      order.push_back(r.Type);
  EXPECT_EQ(order, (std::vector<uint32_t>{EMR_BEGINPATH, EMR_ENDPATH, EMR_SELECTCLIPPATH, EMR_STRETCHDIBITS,
                                          EMR_EXTSELECTCLIPRGN, EMR_RECTANGLE}));
  // The path holds the circle's outline; selecting it replaces the clip (RGN_COPY).
  const TRecord* select = Find(rs, EMR_SELECTCLIPPATH);
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(U32(d, select->At + 8), 5u);
  bool outline = false;
  for (const TRecord& r : rs)
    if (r.Type == EMR_POLYGON || r.Type == EMR_POLYPOLYGON)
      outline |= I32(d, r.At + 8) >= 9 && I32(d, r.At + 12) >= 9 && I32(d, r.At + 16) <= 51 &&
                 I32(d, r.At + 20) <= 51 && I32(d, r.At + 16) >= 45;
  EXPECT_TRUE(outline);
  // Back to the default clip: an empty region copied.
  const TRecord* reset = Find(rs, EMR_EXTSELECTCLIPRGN);
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(U32(d, reset->At + 8), 0u);
  EXPECT_EQ(U32(d, reset->At + 12), 5u);
}

TEST(Metafile, SavesTheBytesAsTheyAre) {
  QTemporaryDir dir;
  TMetafile mf;
  mf.SetSize(10, 10);
  { TMetafileCanvas canvas(mf); }
  const std::string path = dir.filePath("p.emf").toStdString();
  mf.SaveToFile(path);
  TFileStream in(path, fmOpenRead);
  std::vector<uint8_t> back(mf.Bytes().size());
  in.ReadBuffer(back.data(), int64_t(back.size()));
  EXPECT_EQ(back, mf.Bytes());
  EXPECT_EQ(in.Size(), int64_t(mf.Bytes().size()));
}
