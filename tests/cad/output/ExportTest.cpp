// Picture exports: size follows the zoom, what the background options put in,
// no grid in a picture, the JPEG quality, the metafile's contents, and that a
// failed export never destroys the file that was there.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "CadHost.h"
#include "FullDisk.h"
#include "graphics/Jpeg.h"
#include "graphics/Metafile.h"
#include "output/MetafileRender.h"
#include "document/SafeFile.h"
#include "shapes/Ellipse.h"

#include <QPolygonF>
#include <QXmlStreamReader>
#include <emf2svg.h>
#include <map>
#include "RenderHelper.h"
#include "io/SysUtils.h"

namespace {

// Each test gets its own host, CAD control and temporary directory. Every export path is built
// inside that directory, so FilesInDir counts only what the test and the exports left there, and
// nothing outlives the test.
struct TExport : ::testing::Test {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  QTemporaryDir dir;
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
  // An unopenable or missing file reads as an empty array, so a lost file fails the later
  // comparison with its expected contents instead of stopping here.
  static QByteArray Read(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // ASSERT_TRUE inside this void helper only returns from the helper; the calling test goes on
  // after a failed open.
  static void Write(const std::string& path, const QByteArray& bytes) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // A solid brush of the given colour makes the shape's inside show that exact colour, which the
  // pixel probes at points inside the outline rely on.
  TOutlineShape* AddFilled(std::initializer_list<TMyPoint> points, TColor color) {
    auto* s = static_cast<TOutlineShape*>(host.AddShape(points, std::make_unique<TOutlineShape>(&cad)));
    s->Brush()->SetColor(color);
    s->Brush()->SetStyle(bsSolid);
    return s;
  }
  // Every call writes the same out.bmp, overwriting the previous one, and reads it back through
  // TBitmap rather than Qt's reader.
  QImage ExportedBitmap(bool background) {
    cad.ExportToBitmap(Path("out.bmp"), background);
    TBitmap b;
    b.LoadFromFile(Path("out.bmp"));
    return b.ToImage();
  }
  // No temporary file of an export may stay behind.
  int FilesInDir() const { return int(QDir(dir.path()).entryList(QDir::Files).size()); }
};

}  // namespace

TEST_F(TExport, PictureSizeFollowsTheZoom) {
  cad.SetZoom(1.0);
  const QImage one = ExportedBitmap(false);
  EXPECT_EQ(one.width(), cad.Width());
  EXPECT_EQ(one.height(), cad.Height());
  cad.SetZoom(2.0);
  const QImage two = ExportedBitmap(false);
  // Twice as large, give or take the page's rounding to whole millimetres.
  EXPECT_EQ(two.width(), cad.Width());
  EXPECT_EQ(two.height(), cad.Height());
  EXPECT_NEAR(two.width(), 2 * one.width(), 8);
  EXPECT_NEAR(two.height(), 2 * one.height(), 8);
  // The JPEG at zoom 2 must have the same control-sized dimensions as the bitmap; the background
  // flag is off here, as for the bitmaps above.
  cad.ExportToJpeg(Path("out.jpg"), 80, false);
  TJPEGImage jpeg;
  jpeg.LoadFromFile(Path("out.jpg"));
  EXPECT_EQ(jpeg.Width(), cad.Width());
  EXPECT_EQ(jpeg.Height(), cad.Height());
}

TEST_F(TExport, BackgroundColourOnRequestBackgroundBitmapAlwaysNoGrid) {
  cad.SetZoom(1.0);
  cad.SetColorOfBackGround(clYellow);
  TBitmap bk(20, 20);
  bk.Canvas().Brush().SetColor(clBlue);
  bk.Canvas().FillRect(Rect(0, 0, 20, 20));
  cad.SetBkBitmap(&bk);
  cad.SetBkBitmapMode(LeftTop);
  AddFilled({{100, 100}, {140, 100}, {140, 140}, {100, 140}}, clRed);
  // Both settings must agree on the parts that ignore the flag. (5, 5) lies in the 20 by 20 tile
  // placed at the left top. (120, 120) lies inside the red square from 100 to 140. (300, 250) is
  // clear of both and turns yellow only when the background is asked for.
  for (bool background : {false, true}) {
    const QImage img = ExportedBitmap(background);
    EXPECT_EQ(PixelOf(img, 5, 5), clBlue) << background;
    EXPECT_EQ(PixelOf(img, 120, 120), clRed) << background;
    EXPECT_EQ(PixelOf(img, 300, 250) == clYellow, background);
    // The test takes any silver pixel anywhere in the picture as a drawn grid.
    EXPECT_EQ(CountColor(img, Rect(0, 0, img.width(), img.height()), clSilver), 0) << "grid in the picture";
  }
}

TEST_F(TExport, JpegQualityReachesTheEncoder) {
  cad.SetZoom(1.0);
  // Twenty overlapping triangles in different colours (0x102030 for i = 0, 0x204060 for i = 1)
  // give the encoder enough detail that the quality setting changes the file's size.
  for (int i = 0; i < 20; ++i)
    AddFilled({{float(i * 17), float(i * 11)}, {float(i * 17 + 40), float(i * 11)}, {float(i * 17 + 40), float(i * 11 + 30)}},
              TColor(0x102030 * (i + 1)));
  cad.ExportToJpeg(Path("low.jpg"), 10, true);
  cad.ExportToJpeg(Path("high.jpg"), 100, true);
  const QByteArray low = Read(Path("low.jpg")), high = Read(Path("high.jpg"));
  // FF D8 is the JPEG start-of-image marker, so the bytes are a JPEG, not some other format.
  ASSERT_TRUE(low.startsWith("\xFF\xD8"));
  EXPECT_LT(low.size(), high.size());
}

TEST_F(TExport, MetafileHoldsOnlyTheShapes) {
  cad.SetZoom(1.0);
  TBitmap bk(20, 20);
  cad.SetBkBitmap(&bk);
  AddFilled({{100, 100}, {140, 100}, {140, 140}, {100, 140}}, clRed);
  cad.ExportToMetafile(Path("out.wmf"));  // an enhanced metafile whatever the extension
  const QByteArray bytes = Read(Path("out.wmf"));
  const std::vector<uint8_t> data(bytes.begin(), bytes.end());
  TMetafileInfo info;
  const QImage img = RenderMetafile(data, &info);
  EXPECT_EQ(info.Kind, mkEmf);
  // No background bitmap: no bitmap record at all.
  bool bitmapRecord = false;
  // Each EMF record starts with a 32-bit type and a 32-bit size in bytes, so adding the size steps
  // to the next record. A size below 8 would never move past the header, so the walk stops there.
  for (size_t at = 0; at + 8 <= data.size();) {
    uint32_t type, size;
    memcpy(&type, &data[at], 4);
    memcpy(&size, &data[at + 4], 4);
    if (type == EMR_STRETCHDIBITS) bitmapRecord = true;
    if (size < 8) break;
    at += size;
  }
  EXPECT_FALSE(bitmapRecord);
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.width(), cad.Width());
  EXPECT_EQ(PixelOf(img, 120, 120), clRed);
}

TEST_F(TExport, PicturesWithoutBackgroundAreWhiteWhereNothingIsDrawnAndOpaque) {
  cad.SetZoom(1.0);
  AddFilled({{100, 100}, {140, 100}, {140, 140}, {100, 140}}, clBlack);
  cad.ExportToBitmap(Path("out.bmp"), false);
  cad.ExportToJpeg(Path("out.jpg"), 80, false);
  // Read by Qt's own readers, not the codec that wrote them.
  for (const char* name : {"out.bmp", "out.jpg"}) {
    SCOPED_TRACE(name);
    QImage img;
    ASSERT_TRUE(img.load(QString::fromStdString(Path(name))));
    const QColor blank = img.pixelColor(300, 250), drawn = img.pixelColor(120, 120);
    // A floor of 250 and a ceiling of 5 leave room for JPEG's lossy colours while still telling
    // white from black.
    EXPECT_GE(std::min({blank.red(), blank.green(), blank.blue()}), 250);
    EXPECT_EQ(blank.alpha(), 255);
    EXPECT_LE(std::max({drawn.red(), drawn.green(), drawn.blue()}), 5);
  }
  // Every 32-bit pixel of the file says opaque, drawn or not.
  const QByteArray bmp = Read(Path("out.bmp"));
  // 54 bytes is the 14-byte BMP file header plus the 40-byte info header; the pixel data offset
  // sits at byte 10 and the bits per pixel at byte 28.
  ASSERT_GT(bmp.size(), 54);
  uint32_t offset;
  uint16_t bits;
  memcpy(&offset, bmp.constData() + 10, 4);
  memcpy(&bits, bmp.constData() + 28, 2);
  ASSERT_EQ(bits, 32);
  int transparent = 0;
  // Starting at offset + 3 and stepping by 4 visits the fourth byte of each 32-bit pixel, the
  // alpha byte in BGRA order.
  for (qsizetype at = offset + 3; at < bmp.size(); at += 4) transparent += uchar(bmp[at]) != 0xFF;
  EXPECT_EQ(transparent, 0);
}

TEST_F(TExport, MetafileKeepsAGradientInsideItsShape) {
  cad.SetZoom(1.0);
  // A blue neighbour under the corner of the circle's box.
  AddFilled({{80, 80}, {125, 80}, {125, 125}, {80, 125}}, clBlue);
  // The circle's box runs from 100 to 200, so its clip outline must span that range in x (checked
  // below).
  auto* circle = host.AddShapeOf<TMyEllipse>({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
  ASSERT_NE(circle, nullptr);
  circle->SetColorBegin(clRed);
  circle->SetColorEnd(clYellow);
  circle->SetGradientStyle(gsRadialC);
  circle->Brush()->SetStyle(bsClear);
  ASSERT_EQ(PixelOf(RenderControl(cad), 104, 104), clBlue);  // the screen shows the neighbour there
  cad.ExportToMetafile(Path("gradient.emf"));
  const QByteArray bytes = Read(Path("gradient.emf"));
  // Played back by an outside reader (the EMF to SVG converter): the gradient
  // picture is clipped to the circle, and nothing after it is.
  generatorOptions options{};
  options.svgDelimiter = true;
  options.imgWidth = cad.Width();
  options.imgHeight = cad.Height();
  std::vector<char> copy(bytes.begin(), bytes.end());
  char* out = nullptr;
  size_t length = 0;
  // A nonzero return means the conversion succeeded; the converter allocates the output buffer,
  // which is released with std::free once copied.
  ASSERT_NE(emf2svg(copy.data(), copy.size(), &out, &length, &options), 0);
  const QByteArray svg(out, qsizetype(length));
  std::free(out);
  QXmlStreamReader xml(svg);
  std::map<QString, QRectF> clips;  // clip id -> bounds of its outline
  QString clipId;
  int images = 0, clippedImages = 0, pathsAfterImage = 0, clippedPathsAfterImage = 0;
  // A clipPath start element records its id, and the next path element is read as that clip's
  // outline. Any other path that comes after the first image counts as drawn after the gradient.
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes a = xml.attributes();
    const QString name = xml.name().toString();
    if (name == "clipPath") clipId = a.value("id").toString();
    if (name == "path" && !clipId.isEmpty()) {
      QPolygonF outline;
      // The "d" attribute is split on spaces and only "x,y" pairs become points, so path command
      // letters are skipped.
      const QStringList parts = a.value("d").toString().split(' ', Qt::SkipEmptyParts);
      for (const QString& part : parts) {
        const QStringList xy = part.split(',');
        if (xy.size() == 2) outline << QPointF(xy[0].toDouble(), xy[1].toDouble());
      }
      clips[clipId] = outline.boundingRect();
      // A box outline has only a few corners; more than 16 points shows the clip follows the
      // curve.
      EXPECT_GT(outline.size(), 16) << "a circle's outline, not a box";
      clipId.clear();
    } else if (name == "image") {
      ++images;
      const QString ref = a.value("clip-path").toString();
      // mid(5, size - 6) drops the five characters of "url(#" and the closing parenthesis:
      // "url(#clip3)", of size 11, gives mid(5, 5) = "clip3".
      const QString id = ref.mid(5, ref.size() - 6);  // url(#id)
      if (clips.count(id)) {
        ++clippedImages;
        const QRectF box = clips[id];
        EXPECT_NEAR(box.left(), 100, 2);
        EXPECT_NEAR(box.right(), 200, 2);
      }
    } else if (name == "path" && images > 0) {
      ++pathsAfterImage;
      clippedPathsAfterImage += a.hasAttribute("clip-path");
    }
  }
  EXPECT_EQ(images, 1);
  EXPECT_EQ(clippedImages, 1);
  // The outline drawn after the clip was dropped is not clipped.
  ASSERT_GT(pathsAfterImage, 0);
  EXPECT_LT(clippedPathsAfterImage, pathsAfterImage);
}

TEST_F(TExport, EmptyDrawingGivesAnEmptyMetafileOfTheControlSize) {
  cad.SetZoom(1.0);
  cad.ExportToMetafile(Path("empty.emf"));
  const QByteArray bytes = Read(Path("empty.emf"));
  const std::vector<uint8_t> data(bytes.begin(), bytes.end());
  // ProbeMetafile identifies the kind from the bytes alone; the render then shows the empty
  // picture still has the control's size.
  const TMetafileInfo info = ProbeMetafile(data);
  EXPECT_EQ(info.Kind, mkEmf);
  const QImage img = RenderMetafile(data);
  EXPECT_EQ(img.width(), cad.Width());
  EXPECT_EQ(img.height(), cad.Height());
}

TEST_F(TExport, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  const std::string target = Path("keep.bmp");
  Write(target, "old contents");
  // The writer callback writes part of a file to the temporary path and then throws, standing for
  // a write that fails partway.
  EXPECT_THROW(TMyCAD::SaveFileSafely(target,
                                      [](const std::string& temporary) {
                                        QFile f(QString::fromStdString(temporary));
                                        f.open(QIODevice::WriteOnly);
                                        f.write("half");
                                        throw EWriteError("Stream write error");
                                      }),
               EWriteError);
  EXPECT_EQ(Read(target), QByteArray("old contents"));
  // Only keep.bmp remains, so the temporary was removed after the failure.
  EXPECT_EQ(FilesInDir(), 1);
}

TEST_F(TExport, ExportOntoAFolderRaisesAndLeavesItAlone) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  const std::string folder = Path("sub");
  // A path naming an existing folder raises a create error for both the bitmap and the DXF export,
  // and nothing is created beside the folder.
  EXPECT_THROW(cad.ExportToBitmap(folder, true), EFCreateError);
  EXPECT_THROW(cad.ExportToDXF(folder), EFCreateError);
  EXPECT_TRUE(QDir(QString::fromStdString(folder)).exists());
  EXPECT_EQ(FilesInDir(), 0);
  // A missing parent directory surfaces as a stream error instead.
  EXPECT_THROW(cad.ExportToJpeg(Path("missing/x.jpg"), 80, true), EStreamError);
}

TEST_F(TExport, ExportsWriteThroughLinksAndTakeNamesAtTheLengthLimit) {
  namespace fs = std::filesystem;
  const fs::path root = dir.path().toStdString();
  Write(Path("target.bmp"), "old contents");
  // The link's target is relative, so it resolves inside the temporary directory.
  fs::create_symlink("target.bmp", root / "link.bmp");
  // 251 + 4 = 255 bytes, the usual longest single file name on Linux file systems, so any
  // temporary name the export builds must fit within the same directory.
  const std::string longName = std::string(251, 'p') + ".bmp";  // 255 bytes
  struct Case {
    const char* what;
    std::function<void(const std::string&)> exportTo;
    QByteArray start;
  } cases[] = {
      {"bitmap", [&](const std::string& f) { cad.ExportToBitmap(f, true); }, "BM"},
      {"JPEG", [&](const std::string& f) { cad.ExportToJpeg(f, 80, true); }, "\xff\xd8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Writing through the link must replace the target's contents while the link itself stays a
    // link.
    c.exportTo(Path("link.bmp"));
    EXPECT_TRUE(fs::is_symlink(root / "link.bmp"));
    EXPECT_TRUE(Read(Path("target.bmp")).startsWith(c.start));
    c.exportTo(Path(longName.c_str()));
    EXPECT_TRUE(Read(Path(longName.c_str())).startsWith(c.start));
  }
  // Three files remain: target.bmp, link.bmp and the long name.
  EXPECT_EQ(FilesInDir(), 3);
}

TEST_F(TExport, ExportReplacesAnExistingFile) {
  Write(Path("pic.bmp"), "old contents");
  cad.ExportToBitmap(Path("pic.bmp"), true);
  EXPECT_TRUE(Read(Path("pic.bmp")).startsWith("BM"));
  EXPECT_EQ(FilesInDir(), 1);
}

TEST_F(TExport, EveryExportOnADiskThatFillsRaisesAndKeepsTheOldFile) {
  // Forty 4-wide, full-height strips five units apart, each with its own colour (0x10030 for i =
  // 1), make every format's output large enough for partial limits.
  for (int i = 0; i < 40; ++i)
    AddFilled({{float(i * 5), 0}, {float(i * 5 + 4), 0}, {float(i * 5 + 4), 200}, {float(i * 5), 200}},
              TColor(0x10000 * i + 0x30 * i));
  struct Case {
    const char* what;
    std::function<void(const std::string&)> exportTo;
  } cases[] = {
      {"bitmap", [&](const std::string& f) { cad.ExportToBitmap(f, true); }},
      {"JPEG", [&](const std::string& f) { cad.ExportToJpeg(f, 100, true); }},
      {"metafile", [&](const std::string& f) { cad.ExportToMetafile(f); }},
      {"DXF", [&](const std::string& f) { cad.ExportToDXF(f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The unlimited export gives the reference bytes and size that the limits below are cut from.
    c.exportTo(Path("whole"));
    const QByteArray whole = Read(Path("whole"));
    ASSERT_GT(whole.size(), 20);
    Write(Path("keep"), "old contents");
    // Room for all but the last few bytes, which stay in the write buffer until the
    // file is closed; or for half, so that a write itself fails. Either way the
    // message names the file system's error, as a drawing's save does.
    for (const qsizetype room : {whole.size() - 10, whole.size() / 2}) {
      SCOPED_TRACE(room);
      std::string message;
      {
        // The limit is a file size in bytes; writing past it fails with EFBIG, the error the
        // message must name. The scope lifts the limit before the checks.
        TFullDisk disk(static_cast<rlim_t>(room));
        try {
          c.exportTo(Path("keep"));
          ADD_FAILURE() << "exported";
        } catch (const EStreamError& e) {
          message = e.what();
        }
      }
      EXPECT_EQ(message, "Stream write error. " + std::string(std::strerror(EFBIG)));
      // The safe-file layer records the same message, so the export's error and the one it logs
      // agree.
      EXPECT_NE(LastSafeFileError().find(message), std::string::npos) << LastSafeFileError();
      EXPECT_EQ(Read(Path("keep")), QByteArray("old contents"));
      // Only "whole" and "keep" remain, with no temporary left by the failed export.
      EXPECT_EQ(FilesInDir(), 2);
    }
    {
      // A limit of exactly the output's size must be enough, so the export needs no byte beyond
      // its own file.
      TFullDisk disk(whole.size());
      c.exportTo(Path("keep"));
    }
    // The limited export must match the unlimited one byte for byte.
    EXPECT_EQ(Read(Path("keep")), whole);
  }
}
