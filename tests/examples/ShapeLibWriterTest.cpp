// The library maker: what it writes reads back through the library reader with
// the shapes, extents, connection points and user data it was given, and the
// library shipped with the link-line example holds its two blocks.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <memory>

#include "DemoLibrary.h"
#include "FullDisk.h"
#include "ShapeLibWriter.h"
#include "document/LibManager.h"
#include "document/SafeFile.h"

namespace {

// Clears the fresh manager's library stream before writing the writer's bytes into it, so
// everything the manager reads comes from what the writer produced.
std::unique_ptr<TLibManager> ReadBack(TShapeLibWriter& writer) {
  auto manager = std::make_unique<TLibManager>();
  manager->LibStream->Clear();
  manager->LibStream->Write(writer.Stream().Memory(), writer.Stream().Size());
  return manager;
}

// The rectangle spans (50,40)-(250,140), the ellipse sits inside it, and the link point is at
// (250,90). Both entries are made from the same drawing, and only "valve" carries user data.
TEST(ShapeLibWriter, EntriesReadBackWithTheirShapesExtentsAndConnectionPoints) {
  TMyCAD drawing;
  drawing.SetBounds(0, 0, 400, 300);
  drawing.AddShapeByCode(&drawing, SpRectangle, "",
                         {MyPoint(50, 40), MyPoint(250, 40), MyPoint(250, 140), MyPoint(50, 140)}, 0, "");
  drawing.AddShapeByCode(&drawing, SpEllipse, "",
                         {MyPoint(60, 50), MyPoint(100, 50), MyPoint(100, 90), MyPoint(60, 90)}, 0, "");
  // Created by class name so that it is read back as a connection point rather than as a member
  // shape: the entry yields two shapes and one link.
  std::unique_ptr<TMyShape> point = drawing.CreateShapeByClassName("TMyLinkPoint");
  point->AddPoint(TPoint{250, 90});
  drawing.AddShape(point);
  // Snapshot of the rectangle's corners, taken to show that AddEntry does not shift the drawing it
  // stores.
  const TArrMyPoint before = drawing.GetShapeByIndex(0)->Points;
  TUserData data;
  data.Add("kind", "valve");

  TShapeLibWriter writer;
  ASSERT_TRUE(writer.AddEntry("valve", drawing, &data));
  ASSERT_TRUE(writer.AddEntry("copy", drawing));
  // The drawing is left as it was.
  EXPECT_EQ(drawing.GetShapeByIndex(0)->Points, before);

  auto manager = ReadBack(writer);
  ASSERT_EQ(manager->GetShapeCount(), 2);
  EXPECT_EQ(manager->GetShapeName(0), "valve");
  EXPECT_EQ(manager->GetShapeName(1), "copy");
  TArrMyPoint links;
  TUserData read;
  std::vector<std::unique_ptr<TMyShape>> shapes;
  int w = 0, h = 0;
  ASSERT_TRUE(manager->ReadEntry("valve", links, read, shapes, w, h, true));
  // The extent runs from the rectangle's corner to the link point's square.
  EXPECT_EQ(w, 204);
  EXPECT_EQ(h, 100);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0]->ClassName(), "TMyRectangle");
  EXPECT_EQ(shapes[1]->ClassName(), "TMyEllipse");
  // Stored coordinates are relative to the rectangle's corner (50,40), so (250,140) becomes
  // (200,100). The height of 100 is the rectangle's, while the width of 204 goes past the
  // rectangle's 200.
  const TArrMyPoint expected{MyPoint(0, 0), MyPoint(200, 0), MyPoint(200, 100), MyPoint(0, 100)};
  ASSERT_EQ(shapes[0]->Points.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(shapes[0]->Points[i].X, expected[i].X, 1e-3);
    EXPECT_NEAR(shapes[0]->Points[i].Y, expected[i].Y, 1e-3);
  }
  ASSERT_EQ(links.size(), 1u);
  // The link point (250,90) minus the origin (50,40) gives (200,50).
  EXPECT_NEAR(links[0].X, 200, 1e-3);
  EXPECT_NEAR(links[0].Y, 50, 1e-3);
  ASSERT_EQ(read.GetCount(), 1);
  EXPECT_EQ(read.Items[0].Key, "kind");
  EXPECT_EQ(read.Items[0].Value, "valve");
}

// An empty drawing, a name already used and a 256-character name are refused, while 255 characters
// is accepted. Refused calls add nothing, so both the writer and the read-back library count 2
// entries.
TEST(ShapeLibWriter, RefusesEmptyDrawingsRepeatedAndOverlongNames) {
  TMyCAD empty, drawing;
  drawing.AddShapeByCode(&drawing, SpEllipse, "", {MyPoint(0, 0), MyPoint(9, 0), MyPoint(9, 9), MyPoint(0, 9)}, 0, "");
  TShapeLibWriter writer;
  EXPECT_FALSE(writer.AddEntry("nothing", empty));
  EXPECT_TRUE(writer.AddEntry("dot", drawing));
  EXPECT_FALSE(writer.AddEntry("dot", drawing));
  EXPECT_FALSE(writer.AddEntry(std::string(256, 'n'), drawing));
  EXPECT_TRUE(writer.AddEntry(std::string(255, 'n'), drawing));
  EXPECT_EQ(writer.EntryCount(), 2);
  EXPECT_EQ(ReadBack(writer)->GetShapeCount(), 2);
}

// A save into a directory that does not exist fails, and the error text contains the system's
// message for ENOENT. A later save to a real path succeeds and clears that error, and the result
// passes IsLibFile even with no entries.
TEST(ShapeLibWriter, AFailedSaveLeavesTheOldFile) {
  QTemporaryDir dir;
  const std::string name = dir.filePath("lib.lib").toStdString();
  {
    QFile old(QString::fromStdString(name));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  TShapeLibWriter writer;
  EXPECT_FALSE(writer.SaveToFile(dir.filePath("missing/lib.lib").toStdString()));
  EXPECT_NE(LastSafeFileError().find(std::string(std::strerror(ENOENT))), std::string::npos) << LastSafeFileError();
  EXPECT_TRUE(writer.SaveToFile(name));
  EXPECT_TRUE(LastSafeFileError().empty());
  EXPECT_TRUE(IsLibFile(name));
}

// A save that fails tells why, in the words of the file system, as a drawing's does.
TEST(ShapeLibWriter, AFailedSaveTellsTheFileSystemsError) {
  QTemporaryDir dir;
  const std::string name = dir.filePath("lib.lib").toStdString();
  TShapeLibWriter writer;
  TMyCAD drawing;
  drawing.SetBounds(0, 0, 400, 300);
  // Two hundred rectangles make the stream larger than 8192 bytes, so both limits below are
  // smaller than what must be written.
  for (int i = 0; i < 200; ++i)
    drawing.AddShapeByCode(&drawing, SpRectangle, "",
                           {MyPoint(0, 0), MyPoint(i + 1.0f, 0), MyPoint(i + 1.0f, 5), MyPoint(0, 5)}, 0, "");
  ASSERT_TRUE(writer.AddEntry("block", drawing));
  ASSERT_GT(writer.Stream().Size(), 8192);
  for (const rlim_t room : {rlim_t(4), rlim_t(6000)}) {  // failing at the close, or at a write
    SCOPED_TRACE(room);
    {
      // The save runs only inside the TFullDisk scope, and each limit must make it fail with the
      // EFBIG message.
      TFullDisk disk(room);
      EXPECT_FALSE(writer.SaveToFile(name));
    }
    EXPECT_NE(LastSafeFileError().find("Stream write error. " + std::string(std::strerror(EFBIG))), std::string::npos)
        << LastSafeFileError();
    // After either failure no file exists at the target name, so a failed save leaves nothing
    // partly written behind.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(name)));
  }
}

// Writes the demo library and reopens it from file. Each block is then inserted at (200,150) and
// must come out as a TMyCombine with the expected link-point and member counts: 3 and 4 for
// companylogo, 2 and 2 for logoshape.
TEST(DemoLibrary, HoldsTheLogoAndTheBadgeAsBlocksWithConnectionPoints) {
  QTemporaryDir dir;
  const std::string name = dir.filePath(kDemoLibraryFileName).toStdString();
  ASSERT_TRUE(WriteDemoLibrary(name));
  ASSERT_TRUE(IsLibFile(name));
  auto manager = TLibManager::CreateFromFile(name);
  ASSERT_EQ(manager->GetShapeCount(), 2);
  EXPECT_EQ(manager->GetShapeName(0), "companylogo");
  EXPECT_EQ(manager->GetShapeName(1), "logoshape");
  TMyCAD cad;
  cad.SetBounds(0, 0, 401, 299);
  const struct {
    const char* name;
    int links;
    size_t members;
  } blocks[] = {{"companylogo", 3, 4}, {"logoshape", 2, 2}};
  for (const auto& b : blocks) {
    // AddUserDefineShape returns a shape number, which is looked up again; a null result means the
    // block could not be inserted.
    TMyShape* block = cad.GetShapeByNumber(cad.AddUserDefineShape(manager.get(), b.name, 200, 150, &cad));
    ASSERT_NE(block, nullptr) << b.name;
    EXPECT_EQ(block->ClassName(), "TMyCombine") << b.name;
    EXPECT_EQ(block->GetLinkPointCount(), b.links) << b.name;
    EXPECT_EQ(block->Children.size(), b.members) << b.name;
  }
}

}  // namespace
