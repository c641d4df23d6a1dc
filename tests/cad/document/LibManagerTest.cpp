/*
 * Tests a library manager that keeps a library's bytes in its own stream, walks the entries after
 * a 10-byte signature in file order, finds them by exact name, reads an entry's shapes into a
 * hidden drawing control and draws entries as square thumbnails. Each entry is a one-byte name
 * length, the name, a 4-byte payload size and the payload. The fixture gives each test a fresh
 * manager and its own temporary directory. Use puts bytes straight into the stream, while File
 * writes them to disk for LoadFromFile and IsLibFile. The tests check that the manager's knowledge
 * of entries follows the stream's bytes, that damaged data raises EReadError, and how versions,
 * scaling and thumbnail geometry come out.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "CadHost.h"
#include "document/LibManager.h"
#include "LibraryFixtures.h"

using namespace fixtures;

namespace {

class LibManager : public testing::Test {
 protected:
  // Declared before manager, so these are constructed before it and destroyed after it.
  TMessageRecorder messages;
  TLinkPointRegistration linkPoints;
  TLibManager manager;
  // The process id and the test name keep parallel runs and separate tests out of each other's
  // files. SetUp creates the directory and TearDown removes it with everything written there.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("libmanager-" + std::to_string(getpid()) + "-" +
                               testing::UnitTest::GetInstance()->current_test_info()->name());

  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Every call that keeps the default name writes to the same file, so it replaces the previous
  // one.
  std::string File(const std::vector<uint8_t>& bytes, const std::string& name = "shapes.lib") {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  // Clears and rewrites the whole stream, signature included, so the manager sees a different
  // library without any load call.
  void Use(const std::vector<uint8_t>& bytes) {
    manager.LibStream->Clear();
    manager.LibStream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }

  // W and H start at -1, so a read that never sets them is visible in the result.
  struct TRead {
    bool Found = false;
    TArrMyPoint LinkPoints;
    TUserData UserData;
    std::vector<std::unique_ptr<TMyShape>> Shapes;
    int W = -1, H = -1;
  };
  TRead Read(const std::string& name, bool linkPointFlag) {
    TRead r;
    r.Found = manager.ReadEntry(name, r.LinkPoints, r.UserData, r.Shapes, r.W, r.H, linkPointFlag);
    return r;
  }
};

TEST_F(LibManager, ANewLibraryHoldsOnlyItsSignature) {
  // A new manager already holds the ten signature bytes of version 'j' and no entries, so every
  // lookup, even of the empty name, fails.
  EXPECT_EQ(manager.LibStream->Bytes(), (std::vector<uint8_t>{'Q', 'I', 'R', 'N', 'L', 'I', 'B', 'X', '.', 'j'}));
  EXPECT_EQ(manager.GetShapeCount(), 0);
  EXPECT_EQ(manager.GetShapeName(0), "");
  EXPECT_TRUE(manager.FileName.empty());
  int offset = -1, size = -1;
  EXPECT_FALSE(manager.FindEntry("", offset, size));
}

TEST_F(LibManager, EntriesAreWalkedInFileOrderAndFoundByExactName) {
  const TLibEntry valve = Entry("Valve", 10, 10, {BoxShape("TMyRectangle", {0, 0}, {1, 1})});
  const TLibEntry pump = Entry("Pump", 10, 10, {});
  Use(WriteLibrary('a', {valve, pump}));
  EXPECT_EQ(manager.GetShapeCount(), 2);
  EXPECT_EQ(manager.GetShapeName(0), "Valve");
  EXPECT_EQ(manager.GetShapeName(1), "Pump");
  EXPECT_EQ(manager.GetShapeName(2), "");
  EXPECT_EQ(manager.GetShapeName(-1), "");
  int offset = -1, size = -1;
  EXPECT_FALSE(manager.FindEntry("pump", offset, size));
  ASSERT_TRUE(manager.FindEntry("Pump", offset, size));
  // Valve's header is 1 length byte, 5 name bytes and 4 size bytes. Pump therefore starts at 10 +
  // valveSize, and its size of 1 + 4 + 4 + payload takes it exactly to the end of the stream.
  const int valveSize = 1 + 5 + 4 + static_cast<int>(EntryPayload('a', valve).size());
  EXPECT_EQ(offset, 10 + valveSize);
  EXPECT_EQ(size, 1 + 4 + 4 + static_cast<int>(EntryPayload('a', pump).size()));
  EXPECT_EQ(offset + size, manager.LibStream->Size());
  // The hidden control's format tag follows the version character 'a' of the signature.
  EXPECT_EQ(manager.HiddenCAD->FormatTag, "QV.a");
}

// A host lists a library by asking for each entry's name and then for the entry by
// that name: each question goes to its entry, never walks from the start again.
TEST_F(LibManager, ListingEveryEntryReadsEachHeaderAFewTimes) {
  constexpr int kEntries = 20000;
  std::vector<TLibEntry> entries;
  for (int i = 0; i < kEntries; ++i) entries.push_back(Entry("e" + std::to_string(i), 1, 1, {}));
  // The duplicate e7 at the end must never be the one found; the search returns the first match in
  // file order.
  entries.push_back(Entry("e7", 2, 2, {}));  // a later namesake is never the one found
  Use(WriteLibrary('j', entries));
  const int64_t before = manager.EntryHeadersRead();
  ASSERT_EQ(manager.GetShapeCount(), kEntries + 1);
  int wrong = 0;
  int previousEnd = 10;
  for (int i = 0; i < kEntries; ++i) {
    const std::string name = manager.GetShapeName(i);
    int offset = -1, size = -1;
    // Each entry must start where the previous one ended, so a lookup that returned a stale or
    // wrong offset is counted as wrong.
    if (name != "e" + std::to_string(i) || !manager.FindEntry(name, offset, size) || offset != previousEnd) ++wrong;
    previousEnd = offset + size;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(manager.GetShapeName(kEntries), "e7");
  int offset = -1, size = -1;
  ASSERT_TRUE(manager.FindEntry("e7", offset, size));
  EXPECT_LT(offset, previousEnd);
  // Walking from the start for each of the 20000 names would read about 200 million headers. The
  // bound of four reads per entry shows that lookups go straight to their entry.
  EXPECT_LE(manager.EntryHeadersRead() - before, 4 * kEntries);
}

// The manager's knowledge of the entries belongs to the bytes it was taken from:
// new bytes of the same length, or a library loaded from a file, are walked anew.
TEST_F(LibManager, NewBytesInTheStreamAreWalkedAnew) {
  Use(WriteLibrary('a', {Entry("Valve", 10, 10, {}), Entry("Pump", 10, 10, {})}));
  EXPECT_EQ(manager.GetShapeName(1), "Pump");
  // The names have the same lengths as before (Tank!/Valve, Fan!/Pump), so the stream has the same
  // size. Only a change in content can tell the manager to walk the entries again.
  Use(WriteLibrary('a', {Entry("Tank!", 10, 10, {}), Entry("Fan!", 10, 10, {})}));
  EXPECT_EQ(manager.GetShapeCount(), 2);
  EXPECT_EQ(manager.GetShapeName(0), "Tank!");
  int offset = -1, size = -1;
  EXPECT_FALSE(manager.FindEntry("Pump", offset, size));
  EXPECT_TRUE(manager.FindEntry("Fan!", offset, size));

  ASSERT_TRUE(manager.LoadFromFile(File(WriteLibrary('a', {Entry("Pump", 10, 10, {})}))));
  EXPECT_EQ(manager.GetShapeCount(), 1);
  EXPECT_EQ(manager.GetShapeName(1), "");
  EXPECT_TRUE(manager.FindEntry("Pump", offset, size));
  EXPECT_EQ(offset, 10);

  // Bytes written over in place, through the stream's own writer.
  manager.LibStream->SetPosition(12);
  // Position 12 is the second byte of the first name, which starts at 11, so "Pump" becomes "Pool"
  // in place.
  manager.LibStream->WriteBuffer("ool", 3);
  EXPECT_EQ(manager.GetShapeName(0), "Pool");
}

// Entries before a damaged one answer; every question that has to pass it fails,
// each time it is asked.
TEST_F(LibManager, ADamagedHeaderStopsEveryQuestionThatPassesIt) {
  ByteWriter w;
  w.Raw("QIRNLIBX.a");
  WriteEntry(w, 'a', Entry("Valve", 10, 10, {}));
  WriteEntry(w, 'a', Entry("Pump", 10, 10, {}));
  // A header naming Ghost with a 1000-byte payload that the stream does not hold.
  w.U8(5).Raw("Ghost").I32(1000);
  Use(w.Bytes());
  // A second round shows that the failure is raised again and never kept as an answer.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(manager.GetShapeName(1), "Pump");
    int offset = -1, size = -1;
    EXPECT_TRUE(manager.FindEntry("Valve", offset, size));
    EXPECT_THROW(manager.GetShapeName(2), EReadError);
    // A negative index throws here, although it returns an empty name in an intact library.
    EXPECT_THROW(manager.GetShapeName(-1), EReadError);
    EXPECT_THROW(manager.GetShapeCount(), EReadError);
    EXPECT_THROW(manager.FindEntry("Ghost", offset, size), EReadError);
  }
}

// Thumbnails draw on their own picture at their own zoom. The hidden control
// never takes its page's size at that zoom, which for a 1 x 1 entry at 32 pixels
// (zoom 30) would be a control of hundreds of millions of pixels.
TEST_F(LibManager, ThumbnailsLeaveTheHiddenControlWithoutSize) {
  std::vector<TLibEntry> entries;
  for (int i = 0; i < 50; ++i) {
    TEntryShape box = BoxShape("TMyRectangle", {0, 0}, {1, 1});
    box.Record.PenColor = clRed;
    entries.push_back(Entry("Box" + std::to_string(i), 1, 1, {box}));
  }
  Use(WriteLibrary('j', entries));
  int drawn = 0;
  for (int i = 0; i < 50; ++i) {
    TBitmap b;
    manager.DrawThumbnail(manager.GetShapeName(i), b, 32, clWhite);
    // A red pixel at column 1 with white at column 0 means the box was drawn at the one-pixel
    // margin.
    if (b.Pixel(1, 16) == clRed && b.Pixel(0, 16) == clWhite) ++drawn;
  }
  EXPECT_EQ(drawn, 50);
  // With a 32-pixel square the zoom is (32 - 2) / 1 = 30 for a 1 x 1 entry.
  EXPECT_DOUBLE_EQ(manager.HiddenCAD->Zoom(), 30);
  // The product is taken in 64 bits so that a huge page size could not overflow the comparison.
  EXPECT_EQ(int64_t(manager.HiddenCAD->Width()) * manager.HiddenCAD->Height(), 0);
  // Reading an entry for a block still reads it at zoom 1.
  EXPECT_TRUE(Read("Box3", false).Found);
  EXPECT_DOUBLE_EQ(manager.HiddenCAD->Zoom(), 1);
}

TEST_F(LibManager, IsLibFileAcceptsTheVersionsAHostMayOpen) {
  const struct {
    std::string Bytes;
    bool Accepted;
  } cases[] = {{"QIRNLIBX.j", true},  {"QIRNLIBX.h", true},   {"QIRNLIBX.a", true},  {"QIRNLIBX.9", true},
               {"QIRNLIBX.8", true},  {"QIRNLIBX.7", true},   {"QIRNLIBX.6", true},  {"QIRNLIBX.3", true},
               {"QIRNLIBX.2", true},  {"QIRNLIBX.i", false},  {"QIRNLIBX.e", false}, {"QIRNLIBX.J", false},
               {"QIRNLIBX.", false},  {"qirnlibx.j", false},  {"QIRNLIBXXj", false}, {"QIRNLIBX.j\x05Valve", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    // The version character and the letter case both matter, and bytes after the signature do not
    // affect acceptance.
    EXPECT_EQ(IsLibFile(File(std::vector<uint8_t>(c.Bytes.begin(), c.Bytes.end()))), c.Accepted);
  }
  // A missing file raises EFOpenError instead of returning false.
  EXPECT_THROW(IsLibFile((dir / "missing.lib").string()), EFOpenError);
}

TEST_F(LibManager, ADamagedLibraryRaisesTheReadErrorInsteadOfLoopingOrReadingOn) {
  const TLibEntry pump = Entry("Pump", 10, 10, {BoxShape("TMyEllipse", {0, 0}, {1, 1})});
  const std::vector<uint8_t> good = WriteLibrary('j', {pump});
  auto withPayloadSize = [&](int32_t size) {
    std::vector<uint8_t> b = good;
    // Writes the size little-endian over bytes 15 to 18, which follow the signature, Pump's length
    // byte and its four name bytes.
    for (int i = 0; i < 4; ++i) b[10 + 1 + 4 + i] = static_cast<uint8_t>(uint32_t(size) >> (8 * i));
    return b;
  };
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
  } cases[] = {
      {"one byte", {'Q'}},
      {"nine bytes", std::vector<uint8_t>(good.begin(), good.begin() + 9)},
      {"name cut short", std::vector<uint8_t>(good.begin(), good.begin() + 13)},
      {"size cut short", std::vector<uint8_t>(good.begin(), good.begin() + 17)},
      {"payload cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"negative payload size", withPayloadSize(-19)},
      {"payload size beyond the end", withPayloadSize(0x7FFFFFFF)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Use(c.Bytes);
    EXPECT_THROW(manager.GetShapeCount(), EReadError);
    EXPECT_THROW(manager.GetShapeName(3), EReadError);
    int offset, size;
    EXPECT_THROW(manager.FindEntry("Valve", offset, size), EReadError);
    EXPECT_THROW(Read("Valve", true), EReadError);
    TBitmap b;
    // Even a thumbnail throws here, while an unknown name in an intact library only draws the
    // background.
    EXPECT_THROW(manager.DrawThumbnail("Valve", b, 16, clWhite), EReadError);
  }
}

TEST_F(LibManager, ADamagedEntryRaisesTheReadErrorWhenItIsRead) {
  // A width of 0x7FFFFFFF times an x of 3e38 goes beyond the float range. The Wide entry goes
  // beyond what a drawing holds with an x of only 1.
  TLibEntry overflow = Entry("Overflow", 0x7FFFFFFF, 1, {BoxShape("TMyRectangle", {0, 0}, {3e38f, 1})});
  TLibEntry wide = Entry("Wide", 0x7FFFFFFF, 1, {BoxShape("TMyRectangle", {0, 0}, {1, 1})});
  TLibEntry unknown = Entry("Unknown", 1, 1, {BoxShape("TMyTeapot", {0, 0}, {1, 1})});
  TLibEntry badName = Entry("BadName", 1, 1, {BoxShape("TMyRectangle", {0, 0}, {1, 1})});
  badName.Shapes[0].Record.Name = "no identifier";
  ByteWriter manyShapes;
  // A 16-byte payload made of exactly four 32-bit values, the last of them 0x7FFFFFFF.
  manyShapes.Raw("QIRNLIBX.j").U8(4).Raw("Many").I32(16).I32(1).I32(1).I32(0).I32(0x7FFFFFFF);
  // The first entry's payload claims fewer bytes than its record takes: the
  // record must not run on into the next entry.
  ByteWriter shortPayload;
  const TLibEntry box = Entry("Box", 1, 1, {BoxShape("TMyRectangle", {0, 0}, {1, 1})});
  const std::string payload = EntryPayload('j', box);
  // The size field claims 20 bytes fewer than the record needs, and the Next entry follows
  // directly. A read that does not stop at the claimed size would take Next's header as record
  // data.
  shortPayload.Raw("QIRNLIBX.j").U8(3).Raw("Box").I32(static_cast<int32_t>(payload.size() - 20));
  shortPayload.Raw(payload.substr(0, payload.size() - 20));
  WriteEntry(shortPayload, 'j', Entry("Next", 1, 1, {}));

  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Entry;
  } cases[] = {{"coordinates beyond the single range", WriteLibrary('j', {overflow}), "Overflow"},
               {"coordinates beyond what a drawing holds", WriteLibrary('j', {wide}), "Wide"},
               {"unknown class", WriteLibrary('j', {unknown}), "Unknown"},
               {"a record the shape refuses", WriteLibrary('j', {badName}), "BadName"},
               {"shape count beyond the payload", manyShapes.Bytes(), "Many"},
               {"record longer than its payload", shortPayload.Bytes(), "Box"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Use(c.Bytes);
    // Each damage here lies inside a payload, so the header walk still succeeds and only reading
    // the entry fails.
    EXPECT_NO_THROW(manager.GetShapeCount());
    TRead r;
    EXPECT_THROW(r.Found = manager.ReadEntry(c.Entry, r.LinkPoints, r.UserData, r.Shapes, r.W, r.H, true), EReadError);
    // A failed read must give back no shapes at all, not the shapes it read before the error.
    EXPECT_TRUE(r.Shapes.empty());
  }
}

TEST_F(LibManager, EntryShapesAreScaledByTheExtentWhileTheirOwnLinkPointsAreNot) {
  TEntryShape rect = BoxShape("TMyRectangle", {0, 0}, {0.5f, 1});
  rect.Record.InfoPos = {0.25f, 0.5f};
  rect.Record.LinkPoints = {{3, 4}};
  rect.Record.Name = "Door";
  Use(WriteLibrary('j', {Entry("Valve", 200, 100, {rect})}));
  TRead r = Read("Valve", true);
  ASSERT_TRUE(r.Found);
  EXPECT_EQ(r.W, 200);
  EXPECT_EQ(r.H, 100);
  ASSERT_EQ(r.Shapes.size(), 1u);
  const TMyShape& s = *r.Shapes[0];
  EXPECT_EQ(s.ClassName(), "TMyRectangle");
  // Points are scaled by the 200 x 100 extent: x 0.5 becomes 100 and y 1 becomes 100. InfoPos
  // (0.25, 0.5) becomes (50, 50), while the shape's own link point (3, 4) stays unscaled.
  EXPECT_EQ(s.Points, (TArrMyPoint{{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
  EXPECT_EQ(s.InfoPos, (TMyPoint{50, 50}));
  EXPECT_EQ(s.LinkPoints, (TArrMyPoint{{3, 4}}));
  EXPECT_EQ(s.Name(), "");
  // The shapes read belong to the hidden control, which reads at zoom 1, and their names are
  // cleared.
  EXPECT_EQ(s.CAD(), manager.HiddenCAD.get());
  EXPECT_EQ(manager.HiddenCAD->Zoom(), 1.0);
  EXPECT_FALSE(Read("Pump", true).Found);
}

TEST_F(LibManager, LinkPointShapesBecomeConnectionPointsOnlyWhenAskedFor) {
  Use(WriteLibrary('j', {Entry("Valve", 200, 100,
                               {BoxShape("TMyRectangle", {0, 0}, {1, 1}), LinkPointShape({0, 0.5f}),
                                LinkPointShape({1, 0.25f})})}));
  TRead with = Read("Valve", true);
  ASSERT_EQ(with.Shapes.size(), 1u);
  ASSERT_EQ(with.LinkPoints.size(), 2u);
  // The link-point shapes at (0, 0.5) and (1, 0.25) scale to (0, 50) and (200, 25) and are removed
  // from the list of shapes.
  EXPECT_NEAR(with.LinkPoints[0].X, 0, 1e-3);
  EXPECT_NEAR(with.LinkPoints[0].Y, 50, 1e-3);
  EXPECT_NEAR(with.LinkPoints[1].X, 200, 1e-3);
  EXPECT_NEAR(with.LinkPoints[1].Y, 25, 1e-3);
  TRead without = Read("Valve", false);
  // Without the flag they stay ordinary shapes, and no connection points are produced.
  EXPECT_EQ(without.Shapes.size(), 3u);
  EXPECT_TRUE(without.LinkPoints.empty());
}

TEST_F(LibManager, EveryVersionReadsItsOwnRecordLayout) {
  // The "z" adds a version that no layout knows.
  for (char version : LibraryVersions() + "z") {
    SCOPED_TRACE(version);
    const std::string tag = RecordTagOfVersion(version);
    TEntryShape rect = BoxShape("TMyRectangle", {0.25f, 0}, {0.5f, 1});
    rect.Record.Info = "valve body";
    TLibEntry e = Entry("Valve", 40, 20, {rect, LinkPointShape({1, 1})});
    e.UserData = {{"k", "v"}};
    Use(WriteLibrary(version, {e, Entry("After", 1, 1, {})}));
    ASSERT_EQ(manager.GetShapeCount(), 2);
    TRead r = Read("Valve", true);
    ASSERT_TRUE(r.Found);
    EXPECT_EQ(manager.HiddenCAD->FormatTag, tag);
    ASSERT_EQ(r.Shapes.size(), 1u);
    EXPECT_EQ(r.Shapes[0]->Info(), "valve body");
    ASSERT_EQ(r.LinkPoints.size(), 1u);
    // The oldest layouts and unknown versions keep no coordinates.
    if (LayoutOf(tag).Points != TRecordLayout::kNone) {
      // x 0.25 times width 40 gives 10, and the link point (1, 1) scales to the full extent (40,
      // 20).
      EXPECT_EQ(r.Shapes[0]->Points[0], (TMyPoint{10, 0}));
      EXPECT_EQ(r.LinkPoints[0], (TMyPoint{40, 20}));
    }
  }
}

TEST_F(LibManager, UserDataOfAnEntryIsReadForTheNewestVersionOnly) {
  for (char version : std::string("jh")) {
    SCOPED_TRACE(version);
    TLibEntry e = Entry("Valve", 1, 1, {});
    e.UserData = {{"kind", "valve"}, {"dn", "50"}, {"kind", "again"}};
    Use(WriteLibrary(version, {e}));
    TRead r;
    r.UserData.Add("old", "1");
    // The data added beforehand shows whether a read replaces the user data or leaves it alone.
    r.Found = manager.ReadEntry("Valve", r.LinkPoints, r.UserData, r.Shapes, r.W, r.H, true);
    ASSERT_TRUE(r.Found);
    if (version == 'j') {
      // Version 'j' replaces the old item, and of the repeated key "kind" only the first value
      // remains. Version 'h' leaves the data unchanged.
      EXPECT_EQ(r.UserData.Items, (TArrUserDataRecord{{"kind", "valve"}, {"dn", "50"}}));
    } else {
      EXPECT_EQ(r.UserData.Items, (TArrUserDataRecord{{"old", "1"}}));
    }
  }
}

TEST_F(LibManager, LoadingReplacesTheLibraryOrLeavesItAsItWas) {
  const std::string path = File(WriteLibrary('j', {Entry("Pump", 1, 1, {})}));
  ASSERT_TRUE(manager.LoadFromFile(path));
  EXPECT_EQ(manager.FileName, path);
  EXPECT_EQ(manager.GetShapeName(0), "Pump");

  EXPECT_FALSE(manager.LoadFromFile((dir / "missing.lib").string()));
  // A failed load clears FileName but keeps the library that was already loaded.
  EXPECT_EQ(manager.FileName, "");
  EXPECT_EQ(manager.GetShapeName(0), "Pump");

  std::unique_ptr<TLibManager> loaded = TLibManager::CreateFromFile(path);
  EXPECT_EQ(loaded->FileName, path);
  EXPECT_EQ(loaded->GetShapeCount(), 1);
  // CreateFromFile returns a manager even when loading fails, with an empty stream, not even a
  // signature, and no entries.
  std::unique_ptr<TLibManager> failed = TLibManager::CreateFromFile((dir / "missing.lib").string());
  EXPECT_EQ(failed->FileName, "");
  EXPECT_EQ(failed->LibStream->Size(), 0);
  EXPECT_EQ(failed->GetShapeCount(), 0);
}

TEST_F(LibManager, ThumbnailCentresTheEntryInTheSquare) {
  TEntryShape rect = BoxShape("TMyRectangle", {0, 0}, {1, 1});
  rect.Record.BrushColor = clRed;
  rect.Record.PenColor = clRed;
  TEntryShape mark = LinkPointShape({0.5f, 0.1f}, 0.05f);
  mark.Record.PenColor = clBlue;
  mark.Record.BrushColor = clBlue;
  Use(WriteLibrary('j', {Entry("Valve", 200, 100, {rect, mark})}));
  TBitmap b;
  manager.DrawThumbnail("Valve", b, 32, clWhite);
  // The zoom is (32 - 2) / 200 = 0.15, so the 200 x 100 entry fills 30 x 15 pixels. It is centred
  // at ((32 - 30) / 2, (32 - 15) / 2) = (1, 8.5), and the 8.5 rounds to 8.
  EXPECT_DOUBLE_EQ(manager.HiddenCAD->Zoom(), 0.15);
  ASSERT_EQ(b.Width(), 32);
  ASSERT_EQ(b.Height(), 32);
  // 30 x 15 pixels from (1, 8).
  EXPECT_EQ(b.Pixel(16, 15), clRed);
  EXPECT_EQ(b.Pixel(2, 9), clRed);
  EXPECT_EQ(b.Pixel(16, 6), clWhite);
  EXPECT_EQ(b.Pixel(16, 25), clWhite);
  EXPECT_EQ(b.Pixel(0, 15), clWhite);
  // The link point is no part of the picture.
  EXPECT_EQ(b.Pixel(16, 9), clRed);
}

TEST_F(LibManager, ThumbnailOffsetsRoundHalvesToEven) {
  // Offsets that are exact halves of a pixel go to the even neighbour, however the
  // stored zoom (0.15, 0.1) falls in binary.
  const struct {
    double Size;
    int W, H;
    int Dx, Dy;
  } cases[] = {{32, 200, 100, 1, 8}, {32, 100, 200, 8, 1}, {12, 100, 10, 1, 6}, {52, 500, 10, 1, 26}, {52, 10, 500, 26, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Size << " " << c.W << "x" << c.H);
    TEntryShape rect = BoxShape("TMyRectangle", {0, 0}, {1, 1});
    rect.Record.BrushColor = clRed;
    rect.Record.PenColor = clRed;
    Use(WriteLibrary('j', {Entry("Box", c.W, c.H, {rect})}));
    TBitmap b;
    manager.DrawThumbnail("Box", b, c.Size, clWhite);
    int top = -1, left = -1;
    // The first row and then the first column holding any red pixel give the top-left corner where
    // the box was drawn.
    for (int y = 0; y < b.Height() && top < 0; ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (b.Pixel(x, y) == clRed) top = y;
    for (int x = 0; x < b.Width() && left < 0; ++x)
      for (int y = 0; y < b.Height(); ++y)
        if (b.Pixel(x, y) == clRed) left = x;
    EXPECT_EQ(left, c.Dx);
    EXPECT_EQ(top, c.Dy);
  }
}

TEST_F(LibManager, ThumbnailOfAnUnknownEntryOrAnUnusableSizeIsOnlyTheBackground) {
  // Valve has a zero extent, so it has nothing to scale.
  Use(WriteLibrary('j', {Entry("Valve", 0, 0, {BoxShape("TMyRectangle", {0, 0}, {1, 1})})}));
  const struct {
    const char* Name;
    double Size;
    int Side;
  } cases[] = {{"Pump", 20, 20}, {"Valve", 2, 2}, {"Valve", -5, 0}, {"Valve", std::nan(""), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Name << " " << c.Size);
    TBitmap b;
    manager.DrawThumbnail(c.Name, b, c.Size, clYellow);
    ASSERT_EQ(b.Width(), c.Side);
    ASSERT_EQ(b.Height(), c.Side);
    for (int y = 0; y < c.Side; ++y)
      for (int x = 0; x < c.Side; ++x) ASSERT_EQ(b.Pixel(x, y), clYellow);
  }
}

TEST_F(LibManager, SeedLibrariesOfTheFuzzCorpusAreThoseTheFixturesWrite) {
  const std::filesystem::path seeds =
      std::filesystem::path(FIXTURES_DIR) / ".." / ".." / "fuzz" / "seeds" / "fuzz_library";
  // CAD_WRITE_LIBRARY_SEEDS=1 writes them afresh after a change of the fixtures.
  const bool write = std::getenv("CAD_WRITE_LIBRARY_SEEDS") != nullptr;
  for (const auto& [name, bytes] : LibrarySeeds()) {
    SCOPED_TRACE(name);
    const std::string path = (seeds / name).string();
    // Only with the variable set are the seed files overwritten. Otherwise each seed must already
    // load, equal the fixture's bytes byte for byte, and have every entry readable.
    if (write) std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    TLibManager seed;
    ASSERT_TRUE(seed.LoadFromFile(path));
    EXPECT_EQ(seed.LibStream->Bytes(), bytes);
    for (int i = 0; i < seed.GetShapeCount(); ++i) {
      TRead r;
      EXPECT_TRUE(seed.ReadEntry(seed.GetShapeName(i), r.LinkPoints, r.UserData, r.Shapes, r.W, r.H, true));
    }
  }
}

}  // namespace
