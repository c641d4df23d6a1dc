#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ByteWriter.h"
#include "CadHost.h"
#include "DrawingFixtures.h"
#include "FullDisk.h"
#include "document/SafeFile.h"
#include "document/StreamHelpers.h"

using namespace fixtures;

namespace {

// Saves the whole control into a fresh memory stream. A failed save is recorded as a test failure,
// but whatever bytes were written are still returned so the caller can go on.
std::vector<uint8_t> Saved(TMyCAD& cad) {
  TMemoryStream s;
  EXPECT_TRUE(cad.SaveToStream(s));
  return s.Bytes();
}

// Wraps the bytes in a memory stream and returns the reader's own result, so callers can assert
// either success or refusal.
bool Load(TMyCAD& cad, const std::vector<uint8_t>& bytes) {
  TMemoryStream s(bytes);
  return cad.LoadFromStream(s);
}

// Reads a whole file in binary mode. A missing file yields an empty vector, because the stream
// simply reads nothing.
std::vector<uint8_t> FileBytes(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Writes exactly these bytes, truncating any existing file. Tests use it to plant old contents
// that a save must or must not replace.
void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream f(name, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A shape whose record cannot be written: the writer fails part-way.
class TUnwritable : public TMyShape {
 public:
  using TMyShape::TMyShape;
  // The base record is written first, so bytes have already reached the stream when the throw
  // comes; a save that fails part-way must still leave the target untouched.
  void WriteToStream(TStream& Stream) override {
    TMyShape::WriteToStream(Stream);
    throw EWriteError("Stream write error");
  }
};

// Every list position inside the drawing points at a shape of it, and the member
// tree has no loop.
void ExpectReferencesInside(TMyCAD& cad) {
  // Run after failed loads to show that whatever the reader kept can be walked without leaving the
  // list.
  const int n = cad.GetShapeCount();
  for (int i = 0; i < n; ++i) {
    TMyShape* s = cad.GetShapeByIndex(i);
    ASSERT_NE(s, nullptr);
    // The stored list position must equal the shape's real index.
    EXPECT_EQ(s->ListIndex, i);
    // -1 means no parent; any other value must name a different shape inside the list.
    EXPECT_GE(s->ParentIndex, -1);
    EXPECT_LT(s->ParentIndex, n);
    EXPECT_NE(s->ParentIndex, i);
    // Members and link lines are unsigned, so this single upper bound also catches negative values
    // that were stored as large numbers.
    for (uint32_t c : s->Children) EXPECT_LT(c, uint32_t(n));
    for (uint32_t l : s->LinkLines) EXPECT_LT(l, uint32_t(n));
    // A chain through distinct shapes takes at most n-1 steps to a root, and the loop stops once
    // depth passes n. A depth above n can therefore only come from a cycle.
    int depth = 0;
    for (TMyShape* p = s; p && p->ParentIndex >= 0 && depth <= n; ++depth) p = cad.GetShapeByIndex(p->ParentIndex);
    EXPECT_LE(depth, n) << "parent loop at " << i;
  }
}

class DrawingFile : public ::testing::Test {
 protected:
  TCadHost host;
  TStandInRegistration registration;
  TMyCAD& cad = host.CAD();

  // The host places the shape on the drawing with these points and returns the shape as added.
  TMyShape* AddStandIn(std::initializer_list<TMyPoint> points) {
    return host.AddShape(points, MakeStandInShape(&cad));
  }
};

// ---- the frame ----

TEST_F(DrawingFile, NewControlIsWrittenByteForByte) {
  // Compared against the bytes the fixture writes for the values of a new control.
  const std::vector<uint8_t> bytes = Saved(cad);
  TDrawingValues d;  // a new 400 x 300 control
  const std::vector<uint8_t> expected = WriteDrawing(d);
  ASSERT_EQ(bytes.size(), expected.size());
  // The description text is ours to choose; everything else is fixed.
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 64, expected.begin()));
  // Everything from byte 128 to the end must match exactly, so any change to a new control's
  // defaults shows up here.
  EXPECT_TRUE(std::equal(bytes.begin() + 128, bytes.end(), expected.begin() + 128));
  // The header is 64 bytes of signature, 64 of description, a 16-byte tag, a 10-byte field and 64
  // closing bytes: 64 + 64 + 16 + 10 + 64 = 218. That is why the body starts at byte 218.
  const std::string header(bytes.begin(), bytes.begin() + kDrawingHeaderSize);
  EXPECT_EQ(header.substr(0, 64), "Vindrel Component" + std::string(47, ' '));
  EXPECT_EQ(header.substr(128, 16), "QV.j" + std::string(12, ' '));
  EXPECT_EQ(header.substr(144, 10), "20091209  ");
  EXPECT_EQ(header.substr(154, 64), std::string(63, ' ') + '\0');
  const std::string description = header.substr(64, 64);
  EXPECT_EQ(description.find_last_not_of(' '), 36u);  // 37 characters, then spaces
  EXPECT_EQ(bytes[218], 0xFF);  // clWhite starts the body
}

// A new control read elsewhere gets one visible default layer, and its counters start after what
// was read: next layer id 1, next shape number 1.
TEST_F(DrawingFile, NewControlReadsBackWithItsCounters) {
  const std::vector<uint8_t> bytes = Saved(cad);
  TCadHost other;
  ASSERT_TRUE(Load(other.CAD(), bytes));
  TMyCAD& c = other.CAD();
  ASSERT_EQ(c.Layers.size(), 1u);
  EXPECT_EQ(c.Layers[0].Name, "Layer0");
  EXPECT_EQ(c.Layers[0].Id, 0);
  EXPECT_TRUE(c.Layers[0].Visible);
  EXPECT_EQ(c.CurrentLayerId, 0);
  EXPECT_EQ(c.GetShapeCount(), 0);
  EXPECT_EQ(c.NextShapeNumber, 1);
  EXPECT_EQ(c.NextLayerId, 1);
  EXPECT_EQ(c.FormatTag, "QV.j");
  // After a completed read the Loading flag must not be left set.
  EXPECT_FALSE(c.Loading);
  EXPECT_EQ(Saved(c), bytes);
}

TEST_F(DrawingFile, SizeIsStoredInLogicalUnitsAndReadAtZoomOne) {
  cad.SetZoom(2.0);
  cad.SetBounds(0, 0, 840, 1188);
  const std::vector<uint8_t> bytes = Saved(cad);
  TMemoryStream s(bytes);
  // 222 is the 218-byte header plus the four bytes that start the body. The next two 32-bit values
  // are the stored size: bounds of 840 x 1188 at zoom 2 are stored as 420 x 594.
  s.SetPosition(222);
  EXPECT_EQ(s.ReadInt32(), 420);
  EXPECT_EQ(s.ReadInt32(), 594);

  TCadHost other;
  // The reader's own zoom of 3 is discarded. A load comes back at zoom 1, so the control's pixel
  // size equals the stored size.
  other.CAD().SetZoom(3.0);
  ASSERT_TRUE(Load(other.CAD(), bytes));
  EXPECT_EQ(other.CAD().Zoom(), 1.0);
  EXPECT_EQ(other.CAD().Width(), 420);
  EXPECT_EQ(other.CAD().Height(), 594);
}

// Whatever page the control takes, a file stores and loads back unchanged, with
// the shapes at its far corner still on it.
TEST_F(DrawingFile, EveryPageTheControlTakesSavesAndLoadsUnchanged) {
  const struct {
    // The cases include the largest side in each direction, and pages far wider than they are
    // high.
    int Width, Height;
  } cases[] = {{16020, 8020}, {123144, 48}, {20000, 20000}, {kMaxDrawingSide, 48}, {48, kMaxDrawingSide}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
    cad.SetBounds(0, 0, c.Width, c.Height);
    cad.ClearShapes();
    // A shape 2 to 10 pixels from the far corner must come back at the same coordinates, neither
    // clipped nor rescaled.
    AddStandIn({{float(c.Width - 10), float(c.Height - 10)}, {float(c.Width - 2), float(c.Height - 2)}});
    TCadHost other;
    ASSERT_TRUE(Load(other.CAD(), Saved(cad)));
    EXPECT_EQ(other.CAD().Width(), c.Width);
    EXPECT_EQ(other.CAD().Height(), c.Height);
    ASSERT_EQ(other.CAD().GetShapeCount(), 1);
    EXPECT_EQ(other.CAD().GetShapeByIndex(0)->Points[1].Y, float(c.Height - 2));
  }
}

// A control at a zoom above 1 stops at the largest side and shows part of its
// page: the page is stored, not the part shown.
TEST_F(DrawingFile, APageZoomedPastTheLargestControlStoresThePage) {
  // A page 12 million pixels wide at zoom 1.
  cad.SetBounds(0, 0, 12000000, 300);
  const uint32_t pageMM = cad.PageWidth();
  // At zoom 4 the control would need 48 million pixels, so its width stops at kMaxDrawingSide
  // while the page keeps its size.
  cad.SetZoom(4.0);
  ASSERT_EQ(cad.Width(), kMaxDrawingSide);
  TCadHost other;
  ASSERT_TRUE(Load(other.CAD(), Saved(cad)));
  // Read back at zoom 1, the width is the page again, within a few pixels of rounding.
  EXPECT_NEAR(other.CAD().Width(), 12000000, 4);
  EXPECT_EQ(other.CAD().PageWidth(), pageMM);
}

// A page no drawing can hold is refused when it is set, with the page and the
// control as they were.
TEST_F(DrawingFile, APageBeyondWhatDrawingsHoldIsRefusedWhenSet) {
  cad.SetBounds(0, 0, 400, 300);
  const uint32_t width = cad.PageWidth(), height = cad.PageHeight();
  // Both the width one past the maximum and the largest unsigned height throw. The checks below
  // show that nothing was changed on the way.
  EXPECT_THROW(cad.SetPageWidth(TMyCAD::MaxPageMM() + 1), EInvalidOperation);
  EXPECT_THROW(cad.SetPageHeight(0xFFFFFFFFu), EInvalidOperation);
  EXPECT_EQ(cad.PageWidth(), width);
  EXPECT_EQ(cad.PageHeight(), height);
  EXPECT_EQ(cad.Width(), 400);
  cad.SetPageWidth(TMyCAD::MaxPageMM());  // the largest page is taken
  EXPECT_EQ(cad.PageWidth(), TMyCAD::MaxPageMM());

  // At zoom 0.5 a control of 9 million pixels would show a page of 18 million.
  cad.SetPageWidth(width);
  // At zoom 0.5 the control's pixel width is half the page.
  cad.SetZoom(0.5);
  const int shownWidth = cad.Width();
  try {
    cad.SetBounds(0, 0, 9000000, 300);
    ADD_FAILURE() << "taken";
  } catch (const EInvalidOperation& e) {
    // The refusal message must name the limit in pixels, 16777215. Nine million shown pixels make
    // 18 million page pixels, which is above it.
    EXPECT_NE(std::string(e.what()).find("16777215"), std::string::npos) << e.what();
  }
  EXPECT_EQ(cad.Width(), shownWidth);
  // Eight million shown pixels make 16 million page pixels, which is below the limit.
  cad.SetBounds(0, 0, 8000000, 300);  // a page of 16 million pixels is taken
  EXPECT_EQ(cad.Width(), 8000000);
  TCadHost other;
  ASSERT_TRUE(Load(other.CAD(), Saved(cad)));
  // Read at zoom 1, the control is as wide as the page: 16 million pixels.
  EXPECT_EQ(other.CAD().Width(), 16000000);
}

TEST_F(DrawingFile, SettingsRoundTrip) {
  cad.SetColorOfBackGround(clNavy);
  cad.SetTheUNIT(inch);
  cad.SetBkBitmapMode(Tiled);
  cad.SetRatio(2.5);
  cad.SetTag(-42);
  cad.UserData()->Add("owner", "me");
  cad.UserData()->Add("rev", "3");
  TBitmap bk(5, 4, pf24bit);
  bk.SetPixel(2, 2, clRed);
  cad.SetBkBitmap(&bk);
  // Adding a layer makes it current, so the file must carry current layer 1 and next layer id 2.
  cad.AddLayer("Walls", false);
  const std::vector<uint8_t> bytes = Saved(cad);

  TCadHost other;
  TMyCAD& c = other.CAD();
  ASSERT_TRUE(Load(c, bytes));
  EXPECT_EQ(c.ColorOfBackGround(), clNavy);
  EXPECT_EQ(c.TheUNIT(), inch);
  EXPECT_EQ(c.BkBitmapMode(), Tiled);
  EXPECT_EQ(c.Ratio(), 2.5);
  EXPECT_EQ(c.Tag(), -42);
  EXPECT_EQ(c.UserData()->Items, cad.UserData()->Items);
  ASSERT_FALSE(c.BkBitmap()->Empty());
  EXPECT_EQ(c.BkBitmap()->Pixel(2, 2), clRed);
  ASSERT_EQ(c.Layers.size(), 2u);
  EXPECT_EQ(c.Layers[1].Name, "Walls");
  EXPECT_FALSE(c.Layers[1].Visible);
  EXPECT_EQ(c.CurrentLayerId, 1);
  EXPECT_EQ(c.NextLayerId, 2);
  // Saving the control just read must give exactly the bytes it was read from.
  EXPECT_EQ(Saved(c), bytes);
}

TEST_F(DrawingFile, ReadingReplacesUserDataLayersAndShapesAndClearsUndoAndClipboard) {
  TDrawingValues d;
  d.UserData = {{"k", "2"}, {"x", "first"}, {"x", "second"}};
  d.Layers = {{"A", 4, 1}, {"B", 9, 2}};  // any value but 1 is hidden
  d.CurrentLayer = 77;                    // taken even without such a layer
  TRecordValues r3, r7;
  r3.Name = "Shape3";
  r3.Number = 3;
  r7.Name = "Shape7";
  r7.Number = 7;
  r7.ListIndex = 1;
  d.Shapes = {{kStandInClass, r3}, {kStandInClass, r7}};

  // State from before the read that the loaded drawing must replace completely.
  cad.UserData()->Add("k", "1");
  cad.UserData()->Add("gone", "yes");
  AddStandIn({{0, 0}, {10, 10}});
  cad.UndoStore.push_back(TSavedShape{1, "Shape0", MakeStandInShape(&cad), "ACT_ADD"});
  cad.ClipboardShapes.push_back(MakeStandInShape(&cad));
  cad.Modified = true;

  ASSERT_TRUE(Load(cad, WriteDrawing(d)));
  // "gone" is dropped, and of the two "x" entries only the first survives.
  EXPECT_EQ(cad.UserData()->Items, (TArrUserDataRecord{{"k", "2"}, {"x", "first"}}));
  ASSERT_EQ(cad.Layers.size(), 2u);
  EXPECT_TRUE(cad.Layers[0].Visible);
  EXPECT_FALSE(cad.Layers[1].Visible);
  EXPECT_EQ(cad.CurrentLayerId, 77);
  // Each counter is one past the largest value read: layer id 9 gives 10, shape number 7 gives 8.
  EXPECT_EQ(cad.NextLayerId, 10);
  ASSERT_EQ(cad.GetShapeCount(), 2);
  EXPECT_EQ(cad.GetShapeByIndex(1)->Name(), "Shape7");
  EXPECT_EQ(cad.NextShapeNumber, 8);
  EXPECT_TRUE(cad.UndoStore.empty());
  EXPECT_TRUE(cad.ClipboardShapes.empty());
  // The selection is emptied as well, so nothing keeps pointing at shapes from before.
  EXPECT_TRUE(cad.Selection.empty());
  EXPECT_TRUE(cad.Modified);  // reading does not touch it
}

TEST_F(DrawingFile, ShapesGetTheirCentreFromTheirPoints) {
  TDrawingValues d;
  TRecordValues r;
  r.Points = {{10, 20}, {30, 60}};
  d.Shapes = {{kStandInClass, r}};
  ASSERT_TRUE(Load(cad, WriteDrawing(d)));
  // With two points the centre is their midpoint: (10 + 30) / 2 = 20 and (20 + 60) / 2 = 40.
  EXPECT_EQ(cad.GetShapeByIndex(0)->Centre, (TMyPoint{20, 40}));
}

TEST_F(DrawingFile, EveryTagReadsItsFrameAndRecords) {
  std::vector<std::string> tags = KnownTags();
  // "QV.g" is added to the known tags so it is read as well.
  tags.push_back("QV.g");
  for (const std::string& tag : tags) {
    SCOPED_TRACE(tag);
    TDrawingValues d;
    d.Tag = tag;
    d.ControlTag = 31;
    d.UserData = {{"u", "v"}};
    d.Background = clTeal;
    d.BackgroundBmp = SmallBmp();
    // The rich record with its references cleared, so the one shape has no parent, no members and
    // no links.
    TRecordValues r = RichRecord();
    r.ListIndex = 0;
    r.ParentIndex = -1;
    r.Children.clear();
    r.LinkLines.clear();
    d.Shapes = {{kStandInClass, r}};
    // A fresh host and registration for each tag, so no tag's result depends on another.
    TCadHost h;
    TStandInRegistration reg;
    ASSERT_TRUE(Load(h.CAD(), WriteDrawing(d)));
    TMyCAD& c = h.CAD();
    // Only these three tags carry the control tag and user data in their frame; drawings with
    // other tags read 0 and an empty list.
    const bool frameTag = tag == "QV.h" || tag == "QV.i" || tag == "QV.j";
    EXPECT_EQ(c.FormatTag, tag);
    EXPECT_EQ(c.ColorOfBackGround(), clTeal);
    EXPECT_EQ(c.Tag(), frameTag ? 31 : 0);
    EXPECT_EQ(c.UserData()->GetCount(), frameTag ? 1 : 0);
    EXPECT_EQ(c.BkBitmap()->Width(), 3);
    ASSERT_EQ(c.GetShapeCount(), 1);
    TMyShape* s = c.GetShapeByIndex(0);
    EXPECT_EQ(s->Name(), "Door1");
    EXPECT_EQ(s->Pen()->Width(), 3);  // read from the right place after every gap
    EXPECT_EQ(s->Info(), "note");
    EXPECT_EQ(s->Points.size(), 3u);
    EXPECT_EQ(c.NextShapeNumber, 6);
  }
}

TEST_F(DrawingFile, CoordinatesBeyondTheDrawingRangeAreRefused) {
  // Finite but far beyond any drawing: painted at any zoom they would leave the
  // integer range of the screen.
  struct Case {
    const char* what;
    void (*set)(TRecordValues&);
    bool loads;
  } cases[] = {
      {"points at the limit", [](TRecordValues& r) { r.Points = {{kMaxCoordinate, -kMaxCoordinate}, {0, 0}}; }, true},
      {"point x beyond", [](TRecordValues& r) { r.Points = {{3e9f, 0}, {0, 0}}; }, false},
      {"point y beyond", [](TRecordValues& r) { r.Points = {{0, 0}, {0, -2.1e9f}}; }, false},
      {"just beyond", [](TRecordValues& r) { r.Points = {{0, 0}, {kMaxCoordinate * 1.01f, 0}}; }, false},
      {"link point beyond", [](TRecordValues& r) { r.LinkPoints = {{0, 5e8f}}; }, false},
      {"Info position beyond", [](TRecordValues& r) { r.InfoPos = {-2.1e9f, 0}; }, false},
  };
  for (const std::string& tag : KnownTags()) {
    const TRecordLayout layout = LayoutOf(tag);
    // Layouts that store no points cannot carry an out-of-range coordinate, so they are skipped.
    if (layout.Points == TRecordLayout::kNone) continue;
    for (const Case& c : cases) {
      // The Info position case runs only where the layout stores that position.
      if (std::string(c.what) == "Info position beyond" && layout.InfoPos == TRecordLayout::kNone) continue;
      SCOPED_TRACE(testing::Message() << tag << ": " << c.what);
      TDrawingValues d;
      d.Tag = tag;
      TRecordValues r;
      // Each case starts from two valid points and then changes a single field, so the refusal
      // comes from that field alone.
      r.Points = {{1, 2}, {3, 4}};
      c.set(r);
      d.Shapes = {{kStandInClass, r}};
      // The first case loads, so the limit itself is allowed; even 1% beyond it is refused.
      EXPECT_EQ(Load(cad, WriteDrawing(d)), c.loads);
    }
  }
}

// ---- round trips ----

TEST_F(DrawingFile, DrawingWithEveryShapeClassSavesLoadsAndSavesTheSameBytes) {
  // Every class the factory can make today, plus a group tree of stand-ins.
  int made = 0;
  for (const std::string& name : ShapeClassNames()) {
    std::unique_ptr<TMyShape> shape = cad.CreateShapeByClassName(name);
    // Names the factory cannot make are skipped; made counts the ones it can.
    if (!shape) continue;
    ++made;
    // The offset grows by 10 for each class, so each shape differs in its points.
    const float o = float(10 * made);
    TMyShape* s = host.AddShape({{o, o}, {o + 40, o}, {o + 40, o + 30}, {o, o + 30}}, std::move(shape));
    ASSERT_NE(s, nullptr) << name;
    // The class name goes into the shape's user data, where it is saved with it.
    s->UserData()->Add("class", name);
  }
  TMyShape* group = AddStandIn({{0, 0}, {100, 100}});
  TMyShape* a = AddStandIn({{0, 0}, {50, 50}});
  TMyShape* b = AddStandIn({{50, 50}, {100, 100}});
  TMyShape* inner = AddStandIn({{60, 60}, {70, 70}});
  // group holds a and b, and b holds inner: two levels of nesting.
  TCadHost::MakeGroup(group, {a, b});
  TCadHost::MakeGroup(b, {inner});
  // A link line refers to its shape by list position.
  a->LinkLines = {uint32_t(b->ListIndex)};
  cad.AddLayer("Second", false);
  AddStandIn({{5, 5}, {6, 6}})->MultiInfo()->Add("on the second layer");
  cad.UserData()->Add("drawing", "all classes");
  TBitmap bk(6, 3, pf24bit);
  cad.SetBkBitmap(&bk);

  const std::vector<uint8_t> first = Saved(cad);
  TCadHost other;
  ASSERT_TRUE(Load(other.CAD(), first));
  EXPECT_EQ(other.CAD().GetShapeCount(), cad.GetShapeCount());
  const std::vector<uint8_t> second = Saved(other.CAD());
  // The second save must equal the first: reading neither lost nor added anything.
  EXPECT_EQ(second, first);
  TMyShape* readGroup = other.CAD().GetShapeByIndex(group->ListIndex);
  EXPECT_EQ(readGroup->Children, group->Children);
  EXPECT_EQ(other.CAD().GetShapeByIndex(inner->ListIndex)->ParentIndex, b->ListIndex);
}

TEST_F(DrawingFile, SeedDrawingsOfTheFuzzCorpusStillLoadAndSaveUnchanged) {
  const std::filesystem::path dir = std::filesystem::path(FIXTURES_DIR) / ".." / ".." / "fuzz" / "seeds" / "fuzz_drawing";
  // The test is skipped rather than failed where the corpus folder is absent.
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no seed corpus";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::vector<uint8_t> bytes = FileBytes(entry.path().string());
    TCadHost h;
    TPlainShapeRegistration plain;
    ASSERT_TRUE(Load(h.CAD(), bytes));
    // Every seed file must come out byte for byte as it went in.
    EXPECT_EQ(Saved(h.CAD()), bytes);
    ++files;
  }
  // An existing but empty folder must not pass unnoticed.
  EXPECT_GT(files, 0);
}

// ---- the stream operations ----

TEST_F(DrawingFile, AFontSetByItsHeightKeepsItAcrossSaveAndLoad) {
  struct Case {
    int ppi;
    int height;  // none of these comes from a whole point size at that density
  } cases[] = {{96, 10}, {96, 50}, {96, -10}, {96, -50}, {120, -7}, {144, -15}, {96, -13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ppi) + " " + std::to_string(c.height));
    cad.ClearShapes();
    TMyShape* shape = AddStandIn({{1, 1}, {20, 20}});
    shape->Font()->SetPixelsPerInch(c.ppi);
    shape->Font()->SetHeight(c.height);
    const std::vector<uint8_t> saved = Saved(cad);
    ASSERT_TRUE(Load(cad, saved));
    ASSERT_EQ(cad.GetShapeCount(), 1);
    // The height must come back exactly, not be recomputed from a rounded point size.
    EXPECT_EQ(cad.Shapes[0]->Font()->Height(), c.height);
    EXPECT_EQ(Saved(cad), saved);
  }
}

TEST_F(DrawingFile, AFontRecordWhoseSizeDisagreesWithItsHeightTakesTheSize) {
  TDrawingValues d;
  TRecordValues r;
  r.Points = {{0, 0}, {5, 5}};
  r.FontHeight = -40;
  r.FontSize = 8;  // at 96 pixels per inch, 11 pixels
  d.Shapes = {{kStandInClass, r}};
  ASSERT_TRUE(Load(cad, WriteDrawing(d)));
  EXPECT_EQ(cad.Shapes[0]->Font()->Size(), 8);
  // The size wins, and the height follows from it: 8 points at 96 pixels per inch is 8 * 96 / 72 =
  // 10.67 pixels, stored as -11.
  EXPECT_EQ(cad.Shapes[0]->Font()->Height(), -11);
}

TEST_F(DrawingFile, SavingAppendsAtThePositionAndReadingStartsAtZero) {
  TMemoryStream s;
  // The stream already holds 100 bytes and is positioned after them, so the save must append.
  s.WriteBytes(std::string(100, 'p'));
  ASSERT_TRUE(cad.SaveToStream(s));
  EXPECT_EQ(s.Size(), 100 + int64_t(Saved(cad).size()));
  // Reading starts at position zero, meets the 100 'p' bytes instead of a header, and fails.
  EXPECT_FALSE(cad.LoadFromStream(s));

  TMemoryStream good(Saved(cad));
  // Even with the position at the end, the load succeeds, so reading does not start from the
  // current position.
  good.SetPosition(good.Size());
  EXPECT_TRUE(cad.LoadFromStream(good));
}

TEST_F(DrawingFile, EveryWriteFailureMakesTheWriterReturnFalse) {
  // A 300-character Info and a user data entry make the drawing long enough to need many write
  // calls.
  AddStandIn({{1, 2}, {3, 4}})->SetInfo(std::string(300, 'i'));
  cad.UserData()->Add("k", "v");
  const std::vector<uint8_t> full = Saved(cad);
  struct TLimited : TMemoryStream {
    int64_t budget;
    int64_t Write(const void* b, int64_t n) override {
      // Accepts bytes only until the total reaches the budget. For example, with budget 10, size 8
      // and n = 4, it writes 2 and reports 2.
      const int64_t take = std::max<int64_t>(0, std::min(n, budget - Size()));
      return take > 0 ? TMemoryStream::Write(b, take) : 0;
    }
  };
  // Every budget from 0 to one byte short of the full size, so each write along the way is the
  // first to come up short.
  for (size_t budget = 0; budget < full.size(); ++budget) {
    TLimited s;
    s.budget = int64_t(budget);
    EXPECT_FALSE(cad.SaveToStream(s)) << "budget " << budget;
  }
}

TEST_F(DrawingFile, ShapesWithoutLayersFailInsteadOfStopping) {
  TDrawingValues d;
  d.Layers.clear();
  d.Shapes = {{kStandInClass, TRecordValues{}}};
  // Shapes with no layer to go on must fail the load.
  EXPECT_FALSE(Load(cad, WriteDrawing(d)));
  // The failure shows no message to the user.
  EXPECT_TRUE(host.Messages().Calls.empty());
  // No shape is kept.
  EXPECT_EQ(cad.GetShapeCount(), 0);

  d.Shapes.clear();  // no layers and no shapes is a drawing
  EXPECT_TRUE(Load(cad, WriteDrawing(d)));
  EXPECT_TRUE(cad.Layers.empty());
}

TEST_F(DrawingFile, FailedReadKeepsCompleteShapesSetsCountersAndClearsUndo) {
  TDrawingValues d;
  d.Layers = {{"L", 6, 1}};
  TRecordValues r;
  r.Number = 12;
  d.Shapes = {{kStandInClass, r}, {kStandInClass, r}};
  std::vector<uint8_t> bytes = WriteDrawing(d);
  bytes.resize(bytes.size() - 3);  // the second record ends early
  cad.UndoStore.push_back(TSavedShape{1, "x", MakeStandInShape(&cad), "ACT_ADD"});

  EXPECT_FALSE(Load(cad, bytes));
  // The first, complete shape is kept.
  EXPECT_EQ(cad.GetShapeCount(), 1);
  // The counters are set from what was read: shape number 12 gives 13, layer id 6 gives 7.
  EXPECT_EQ(cad.NextShapeNumber, 13);
  EXPECT_EQ(cad.NextLayerId, 7);
  EXPECT_TRUE(cad.UndoStore.empty());
  EXPECT_FALSE(cad.Loading);
  // What is left is a drawing like any other.
  cad.Repaint();
  // The kept drawing must both paint and survive a save and load.
  EXPECT_TRUE(Load(cad, Saved(cad)));
}

TEST_F(DrawingFile, EveryTruncationFailsCleanly) {
  TDrawingValues d;
  d.BackgroundBmp = SmallBmp();
  d.UserData = {{"a", "b"}};
  d.Shapes = {{kStandInClass, RichRecord()}};
  d.Shapes[0].second.ListIndex = 0;
  d.Shapes[0].second.ParentIndex = -1;
  d.Shapes[0].second.Children.clear();
  d.Shapes[0].second.LinkLines.clear();
  const std::vector<uint8_t> bytes = WriteDrawing(d);
  // The whole drawing must load first, so each failure below comes from the cut alone.
  ASSERT_TRUE(Load(cad, bytes));
  // Every prefix is tried, starting with the empty one, and each must fail without leaving a
  // reference outside the list.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
    EXPECT_FALSE(Load(cad, cut)) << "cut at " << n;
    ExpectReferencesInside(cad);
  }
}

// 16384 x 16384 pixels of 8-bit runs in 2 MB: a picture no drawing shows, which
// would cost gigabytes to decode and keep.
std::string HugeRunLengthBmp() {
  const int32_t side = 16384;
  ByteWriter pixels;
  for (int32_t y = 0; y < side; ++y) {
    // Each row is runs of at most 255 pixels: 16384 = 64 * 255 + 64, so 65 runs of two bytes each,
    // followed by an end-of-line pair.
    for (int32_t left = side; left > 0; left -= 255) pixels.U8(uint8_t(std::min(left, 255))).U8(0);
    pixels.U8(0).U8(0);
  }
  // The end-of-bitmap marker. In all, 16384 rows of 132 bytes give 2,162,688 bytes of pixels.
  pixels.U8(0).U8(1);
  ByteWriter file;
  // 14 bytes of file header, 40 of info header, and a palette of 256 four-byte entries: 1078 bytes
  // before the pixels.
  const uint32_t off = 14 + 40 + 256 * 4;
  file.Raw(std::string("BM")).U32(uint32_t(off + pixels.Size())).U32(0).U32(off);
  // Info header: size 40, width and height 16384, one plane, 8 bits per pixel, compression 1
  // (8-bit run-length), and every other field zero.
  file.U32(40).I32(side).I32(side).U16(1).U16(8).U32(1).U32(0).I32(0).I32(0).U32(0).U32(0);
  for (int i = 0; i < 256; ++i) file.U32(0);
  file.Raw(pixels.Bytes().data(), pixels.Size());
  return std::string(file.Bytes().begin(), file.Bytes().end());
}

TEST_F(DrawingFile, HostileFramesAreRefused) {
  struct Case {
    const char* what;
    void (*damage)(TDrawingValues&);
  } cases[] = {
      {"negative width", [](TDrawingValues& d) { d.Width = -1; }},
      {"huge width", [](TDrawingValues& d) { d.Width = 1000000000; }},
      {"width beyond any control", [](TDrawingValues& d) { d.Width = kMaxDrawingSide + 1; }},
      {"unit", [](TDrawingValues& d) { d.Unit = 6; }},
      {"bitmap mode", [](TDrawingValues& d) { d.BitmapMode = 4; }},
      {"ratio", [](TDrawingValues& d) { d.Ratio = std::numeric_limits<double>::quiet_NaN(); }},
      {"infinite ratio", [](TDrawingValues& d) { d.Ratio = std::numeric_limits<double>::infinity(); }},
      {"background not a picture", [](TDrawingValues& d) { d.BackgroundBmp = "BM....."; }},
      {"background of 16384 x 16384 run-length pixels",
       [](TDrawingValues& d) { d.BackgroundBmp = HugeRunLengthBmp(); }},
      {"negative layer id", [](TDrawingValues& d) { d.Layers = {{"L", -3, 1}}; }},
      {"layer id without a successor", [](TDrawingValues& d) { d.Layers = {{"L", 0x7FFFFFFF, 1}}; }},
      {"unknown class", [](TDrawingValues& d) { d.Shapes = {{"TMyNothing", TRecordValues{}}}; }},
      {"class name of another case", [](TDrawingValues& d) { d.Shapes = {{"tmybline", TRecordValues{}}}; }},
      {"negative shape number", [](TDrawingValues& d) {
         TRecordValues r;
         r.Number = -1;
         d.Shapes = {{kStandInClass, r}};
       }},
      {"shape number without a successor", [](TDrawingValues& d) {
         TRecordValues r;
         r.Number = 0x7FFFFFFF;
         d.Shapes = {{kStandInClass, r}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TDrawingValues d;
    // Each case damages one value of an otherwise default drawing.
    c.damage(d);
    EXPECT_FALSE(Load(cad, WriteDrawing(d)));
    // After the refusal, the control is not left loading, its width stays within the limit, and no
    // message was shown.
    EXPECT_FALSE(cad.Loading);
    EXPECT_LE(cad.Width(), kMaxDrawingSide);
    EXPECT_TRUE(host.Messages().Calls.empty());
  }
}

TEST_F(DrawingFile, HostileCountsAreRefused) {
  struct Case {
    const char* what;
    int32_t layerCount;
    int32_t shapeCount;
  } cases[] = {
      {"negative layer count", -1, 0},
      {"layer count above a byte", 256, 0},
      {"layer count beyond the bytes", 200, 0},
      {"negative shape count", 1, -5},
      {"shape count beyond the bytes", 1, 0x7FFFFFFF},
      {"shape count just beyond the bytes", 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TDrawingValues d;
    d.Layers = {{"L", 0, 1}};
    ByteWriter w;
    WriteDrawingFrame(w, d);
    std::vector<uint8_t> bytes = w.Bytes();
    // The layer count sits before the one layer record (4 + 1 + 4 + 4) and the current layer.
    const size_t layerCountAt = bytes.size() - 4 - 13 - 4;
    // The count is written little-endian over the fixture's value, one byte for each 8 bits.
    for (int i = 0; i < 4; ++i) bytes[layerCountAt + i] = uint8_t(uint32_t(c.layerCount) >> (8 * i));
    ByteWriter tail;
    // The tail holds the shape count, a 16-byte padded class name and one base record. "just
    // beyond" therefore claims 3 shapes where the bytes hold one.
    tail.I32(c.shapeCount).Padded(kStandInClass, 16);
    WriteBaseRecord(tail, TRecordValues{}, "QV.j");
    bytes.insert(bytes.end(), tail.Bytes().begin(), tail.Bytes().end());
    EXPECT_FALSE(Load(cad, bytes));
    ExpectReferencesInside(cad);
  }
}

TEST_F(DrawingFile, BrokenReferencesAreResetAndTheLoadFails) {
  // Four shapes; each case breaks the structure in one way.
  struct Case {
    const char* what;
    void (*damage)(std::vector<TRecordValues>&);
  } cases[] = {
      {"member beyond the list", [](std::vector<TRecordValues>& r) { r[0].Children = {1, 9}; r[1].ParentIndex = 0; }},
      {"parent beyond the list", [](std::vector<TRecordValues>& r) { r[2].ParentIndex = 4; }},
      {"parent below -1", [](std::vector<TRecordValues>& r) { r[2].ParentIndex = -7; }},
      {"link line beyond the list", [](std::vector<TRecordValues>& r) { r[3].LinkLines = {0, 0x80000000}; }},
      {"member of itself", [](std::vector<TRecordValues>& r) { r[1].Children = {1}; }},
      {"own parent", [](std::vector<TRecordValues>& r) { r[1].ParentIndex = 1; }},
      {"loop of members", [](std::vector<TRecordValues>& r) {
         r[0].Children = {1};
         r[1].Children = {2};
         r[2].Children = {0};
       }},
      {"loop of parents", [](std::vector<TRecordValues>& r) {
         r[0].ParentIndex = 3;
         r[3].ParentIndex = 2;
         r[2].ParentIndex = 0;
       }},
      {"member of two groups", [](std::vector<TRecordValues>& r) {
         r[0].Children = {2};
         r[1].Children = {2};
       }},
      {"member listed twice", [](std::vector<TRecordValues>& r) { r[0].Children = {3, 3}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Four well-formed shapes, each stored at its own list position, before a case damages them.
    std::vector<TRecordValues> records(4);
    for (int i = 0; i < 4; ++i) {
      records[i].Name = "S" + std::to_string(i);
      records[i].Number = i;
      records[i].ListIndex = i;
    }
    c.damage(records);
    TDrawingValues d;
    for (const TRecordValues& r : records) d.Shapes.emplace_back(kStandInClass, r);
    EXPECT_FALSE(Load(cad, WriteDrawing(d)));
    // All four shapes are kept, even though the load fails; only the broken references are reset.
    EXPECT_EQ(cad.GetShapeCount(), 4);
    ExpectReferencesInside(cad);
    // Each shape is a member of at most one group, once.
    std::vector<int> seen(4, 0);
    for (int i = 0; i < 4; ++i)
      for (uint32_t m : cad.GetShapeByIndex(i)->Children) ++seen[m];
    for (int s : seen) EXPECT_LE(s, 1);
    // What was kept is consistent enough to save and read again.
    EXPECT_TRUE(Load(cad, Saved(cad)));
  }
}

TEST_F(DrawingFile, WrongStoredListPositionIsCorrectedNotTrusted) {
  TDrawingValues d;
  TRecordValues r;
  // A stored position far outside a one-shape list.
  r.ListIndex = 1000;
  d.Shapes = {{kStandInClass, r}};
  EXPECT_TRUE(Load(cad, WriteDrawing(d)));
  // The position is taken from where the record sits in the file, not from the stored value.
  EXPECT_EQ(cad.GetShapeByIndex(0)->ListIndex, 0);
}

TEST_F(DrawingFile, GroupsNestedTooDeeplyAreCut) {
  const int n = kMaxGroupDepth + 10;
  TDrawingValues d;
  for (int i = 0; i < n; ++i) {
    TRecordValues r;
    r.Name = "S" + std::to_string(i);
    r.Number = i;
    r.ListIndex = i;
    // Each shape holds the next one and has the previous one as its parent, making a chain n - 1
    // levels deep.
    if (i + 1 < n) r.Children = {uint32_t(i + 1)};
    r.ParentIndex = i - 1;
    d.Shapes.emplace_back(kStandInClass, r);
  }
  EXPECT_FALSE(Load(cad, WriteDrawing(d)));
  ASSERT_EQ(cad.GetShapeCount(), n);
  // The shape at depth kMaxGroupDepth loses its members, while the one above it keeps its link
  // down. The chain is cut just past the limit.
  EXPECT_TRUE(cad.GetShapeByIndex(kMaxGroupDepth)->Children.empty());
  EXPECT_EQ(cad.GetShapeByIndex(kMaxGroupDepth - 1)->Children, TMyShapeNo{uint32_t(kMaxGroupDepth)});

  // Nesting up to the limit is a drawing like any other.
  d.Shapes.resize(kMaxGroupDepth + 1);
  // With kMaxGroupDepth + 1 shapes, the last must no longer name a member that was removed.
  d.Shapes.back().second.Children.clear();
  EXPECT_TRUE(Load(cad, WriteDrawing(d)));
}

// ---- files ----

class DrawingFiles : public DrawingFile {
 protected:
  // Removed with its contents when the fixture ends.
  QTemporaryDir dir;
  std::string Path(const char* name) { return QDir(dir.path()).filePath(name).toStdString(); }
  // Names in the folder, sorted for comparison; tests use them to show that no temporary file was
  // left behind.
  std::vector<std::string> Entries() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path().toStdString()))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(DrawingFiles, SaveWritesTheStreamBytesAndClearsModified) {
  const std::string name = Path("a.qirn");
  AddStandIn({{1, 1}, {2, 2}});
  cad.Modified = true;
  ASSERT_TRUE(cad.SaveToFile(name));
  EXPECT_FALSE(cad.Modified);
  // The file holds exactly the bytes a stream save produces.
  EXPECT_EQ(FileBytes(name), Saved(cad));
  // The save left only the file itself in the folder.
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.qirn"});

  // An existing file is replaced.
  AddStandIn({{3, 3}, {4, 4}});
  ASSERT_TRUE(cad.SaveToFile(name));
  EXPECT_EQ(FileBytes(name), Saved(cad));
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.qirn"});

  TCadHost other;
  TStandInRegistration reg;
  // The saved file is recognised by its signature and can be loaded by another host.
  EXPECT_TRUE(TMyCAD::IsDrawingFile(name));
  EXPECT_TRUE(other.CAD().LoadFromFile(name));
  EXPECT_EQ(other.CAD().GetShapeCount(), 2);
}

TEST_F(DrawingFiles, FailedSaveLeavesTheOldFileAndModified) {
  const std::string name = Path("keep.qirn");
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  WriteFile(name, old);
  // This shape makes the writer throw part-way through the save.
  host.AddShape({{0, 0}, {1, 1}}, std::make_unique<TUnwritable>(&cad));
  cad.Modified = true;
  EXPECT_FALSE(cad.SaveToFile(name));
  // The old bytes must survive untouched.
  EXPECT_EQ(FileBytes(name), old);
  EXPECT_TRUE(cad.Modified);
  EXPECT_EQ(Entries(), std::vector<std::string>{"keep.qirn"});  // no temporary left behind
}

TEST_F(DrawingFiles, SaveIntoAFolderThatDoesNotExistRaisesTheCreationError) {
  // With no parent folder, the save throws the creation error rather than returning false.
  EXPECT_THROW(cad.SaveToFile(Path("missing/x.qirn")), EFCreateError);
}

TEST_F(DrawingFiles, SavingThroughALinkWritesItsTargetAndKeepsTheLink) {
  namespace fs = std::filesystem;
  const fs::path root = dir.path().toStdString();
  fs::create_directories(root / "real");
  struct Case {
    const char* what;
    const char* link;
    const char* pointsAt;  // as stored in the link
    const char* target;    // the file that must receive the drawing
  } cases[] = {
      {"absolute", "abs.qirn", "", "real/a.qirn"},
      {"relative, into a folder", "rel.qirn", "real/b.qirn", "real/b.qirn"},
      {"a link to a link", "twice.qirn", "rel.qirn", "real/b.qirn"},
      {"a link to nothing yet", "new.qirn", "real/c.qirn", "real/c.qirn"},
  };
  AddStandIn({{1, 1}, {2, 2}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = root / c.target;
    // An empty pointsAt makes the link store the target's absolute path.
    if (std::string(c.pointsAt).empty())
      fs::create_symlink(target, root / c.link);
    else
      fs::create_symlink(c.pointsAt, root / c.link);
    // The last case has no target yet, so the save must create it through the link.
    if (std::string(c.what) != "a link to nothing yet") WriteFile(target.string(), {'o', 'l', 'd'});
    cad.Modified = true;
    ASSERT_TRUE(cad.SaveToFile((root / c.link).string()));
    EXPECT_FALSE(cad.Modified);
    // The link is still a link: the save wrote through it instead of replacing it with a file.
    EXPECT_TRUE(fs::is_symlink(root / c.link));
    EXPECT_EQ(FileBytes(target.string()), Saved(cad));
  }
  // Nothing else was left in either folder.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"abs.qirn", "new.qirn", "real", "rel.qirn", "twice.qirn"}));
  std::vector<std::string> real;
  // The target folder holds only the three targets, with no temporary left there either.
  for (const auto& e : fs::directory_iterator(root / "real")) real.push_back(e.path().filename().string());
  std::sort(real.begin(), real.end());
  EXPECT_EQ(real, (std::vector<std::string>{"a.qirn", "b.qirn", "c.qirn"}));
}

TEST_F(DrawingFiles, ANameAtTheLengthLimitSaves) {
  AddStandIn({{1, 1}, {2, 2}});
  std::string accents;
  for (int i = 0; i < 125; ++i) accents += "\xc3\xa9";  // two bytes each
  // 255 bytes each: the temporary beside them must shorten its name, the second
  // between two characters.
  for (const std::string& stem : {std::string(250, 'n'), accents}) {
    const std::string name = stem + ".qirn";
    SCOPED_TRACE(name.substr(0, 4));
    ASSERT_TRUE(cad.SaveToFile(Path(name.c_str())));
    EXPECT_EQ(FileBytes(Path(name.c_str())), Saved(cad));
  }
  // Both long names were saved as themselves, and nothing else is left in the folder.
  EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(DrawingFiles, NoRoomForATemporaryNeverWritesOverTheOnlyCopy) {
  // The folder takes no new file (as a file system without a free inode), the
  // file itself could be written: the save must fail rather than overwrite it.
  // As the superuser, who may do anything, the save runs as an ordinary user.
  const std::string name = Path("locked.qirn");
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  WriteFile(name, old);
  AddStandIn({{1, 1}, {2, 2}});
  const std::string folder = dir.path().toStdString();
  // The file stays writable by anyone, while the folder allows no new entry.
  ASSERT_EQ(chmod(name.c_str(), 0666), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  // Buffered output is flushed before the fork, so it is not written twice by both processes.
  fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // When run as the superuser, the child switches to the user and group given here, and exits
    // with 3 if it cannot.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    // A new file cannot be created at all: the creation error, as always.
    bool refused = false;
    try {
      cad.SaveToFile(Path("other.qirn"));
    } catch (const EFCreateError&) {
      refused = true;
    }
    cad.Modified = true;
    const bool saved = cad.SaveToFile(name);
    // Exit codes: 4 if the other file was not refused, 5 if the save claimed success, 6 if
    // Modified was cleared, 7 if no error text was recorded, 0 if all went as required.
    _exit(!refused ? 4 : saved ? 5 : !cad.Modified ? 6 : LastSafeFileError().empty() ? 7 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Write access to the folder is restored before any assertion can return, so the temporary
  // folder can still be removed.
  chmod(folder.c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(FileBytes(name), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"locked.qirn"});
}

TEST_F(DrawingFiles, ADiskThatFillsBeforeTheLastBytesKeepsTheOldFile) {
  const std::string name = Path("full.qirn");
  const std::vector<uint8_t> old(100, 'o');
  WriteFile(name, old);
  for (int i = 0; i < 200; ++i) AddStandIn({{float(i), 1}, {2, float(i)}});
  const std::vector<uint8_t> expected = Saved(cad);
  cad.Modified = true;
  {
    // While disk is in scope, writes get 10 bytes less room than the drawing needs.
    TFullDisk disk(expected.size() - 10);
    EXPECT_FALSE(cad.SaveToFile(name));
  }
  EXPECT_TRUE(cad.Modified);
  // The failed save records its error text.
  EXPECT_FALSE(LastSafeFileError().empty());
  EXPECT_EQ(FileBytes(name), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"full.qirn"});
  // With just enough room the save succeeds.
  {
    // With exactly the room needed, the save succeeds and the error text is cleared.
    TFullDisk disk(expected.size());
    EXPECT_TRUE(cad.SaveToFile(name));
  }
  EXPECT_EQ(FileBytes(name), expected);
  EXPECT_TRUE(LastSafeFileError().empty());
}

TEST_F(DrawingFiles, TooManyLinksOrALoopOfLinksIsAnErrorAndReplacesNothing) {
  namespace fs = std::filesystem;
  const fs::path root = dir.path().toStdString();
  AddStandIn({{1, 1}, {2, 2}});
  // link0 -> link1 -> ... -> linkN -> file: N + 1 links to follow.
  auto chain = [&](const std::string& stem, int links) {
    WriteFile((root / (stem + "-file")).string(), {'o', 'l', 'd'});
    for (int i = 0; i < links; ++i) {
      const std::string next = i + 1 < links ? stem + std::to_string(i + 1) : stem + "-file";
      // Each link stores a relative name: the next link, or the file after the last one.
      fs::create_symlink(next, root / (stem + std::to_string(i)));
    }
    return (root / (stem + "0")).string();
  };
  // As many links as the system follows: saved through them all.
  ASSERT_TRUE(cad.SaveToFile(chain("ok", 40)));
  EXPECT_EQ(FileBytes((root / "ok-file").string()), Saved(cad));
  // The first link of the chain is still a link after the save.
  EXPECT_TRUE(fs::is_symlink(root / "ok39"));

  const std::string tooLong = chain("long", 41);
  // One link more than the previous chain, and the save throws the creation error.
  EXPECT_THROW(cad.SaveToFile(tooLong), EFCreateError);
  fs::create_symlink("loopB", root / "loopA");
  fs::create_symlink("loopA", root / "loopB");
  // Two links pointing at each other are refused the same way.
  EXPECT_THROW(cad.SaveToFile((root / "loopA").string()), EFCreateError);
  // The failed saves replaced neither links nor the file at the end of the chain.
  for (int i = 0; i < 41; ++i) EXPECT_TRUE(fs::is_symlink(root / ("long" + std::to_string(i)))) << i;
  EXPECT_TRUE(fs::is_symlink(root / "loopA"));
  EXPECT_TRUE(fs::is_symlink(root / "loopB"));
  EXPECT_EQ(FileBytes((root / "long-file").string()), (std::vector<uint8_t>{'o', 'l', 'd'}));
  // Nothing but the links and the two files.
  EXPECT_EQ(Entries().size(), 40u + 41u + 2u + 2u);
}

TEST_F(DrawingFiles, IsDrawingFileLooksAtTheTrimmedSignatureOnly) {
  struct Case {
    const char* what;
    std::string first64;
    bool drawing;
  } cases[] = {
      {"spaces", "Vindrel Component" + std::string(47, ' '), true},
      {"tabs, breaks and zeros", "\t Vindrel Component\r\n" + std::string(43, '\0'), true},
      {"other case", "vindrel component" + std::string(47, ' '), false},
      {"something else", std::string(64, 'x'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = Path("sig.bin");
    std::vector<uint8_t> bytes(c.first64.begin(), c.first64.end());
    // Padded to 70 bytes with 'z', so the file is longer than the 64-byte signature but holds no
    // drawing.
    bytes.resize(70, 'z');
    WriteFile(name, bytes);
    // Leading tabs and spaces, line breaks and trailing zeros are trimmed before the compare, but
    // the compare keeps case.
    EXPECT_EQ(TMyCAD::IsDrawingFile(name), c.drawing);
    // The rest is no drawing: loading fails quietly, or is refused before reading.
    EXPECT_FALSE(cad.LoadFromFile(name));
  }
  const std::string shortName = Path("short.bin");
  WriteFile(shortName, std::vector<uint8_t>(63, ' '));
  // A file shorter than 64 bytes throws a read error instead of returning false, both when checked
  // and when loaded.
  EXPECT_THROW(TMyCAD::IsDrawingFile(shortName), EReadError);
  EXPECT_THROW(cad.LoadFromFile(shortName), EReadError);
  // A file that does not exist throws the open error.
  EXPECT_THROW(TMyCAD::IsDrawingFile(Path("none.qirn")), EFOpenError);
}

}  // namespace

TEST_F(DrawingFile, WhatLoadsSavesToBytesThatLoadAgain) {
  // Found by fuzzing: a font size that is in range only at another density became
  // a height out of range once read, so the drawing saved a record it then refused.
  TMemoryStream input;
  input.LoadFromFile(FIXTURES_DIR "/fuzz-reload-mismatch.qirn");
  // When the drawing is refused, the test ends there.
  if (!cad.LoadFromStream(input)) return;  // refusing it is fine too
  TMemoryStream first;
  ASSERT_TRUE(cad.SaveToStream(first));
  // The stream is not rewound, since reading always starts at position zero.
  ASSERT_TRUE(cad.LoadFromStream(first));
  TMemoryStream second;
  ASSERT_TRUE(cad.SaveToStream(second));
  // Saves after the first must produce identical bytes.
  EXPECT_EQ(first.Bytes(), second.Bytes());
}
