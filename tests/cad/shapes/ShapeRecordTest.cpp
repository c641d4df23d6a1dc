/*
 * Tests the binary record a shape writes and reads under each format tag, and the counted-string,
 * fixed-width text and bitmap-block helpers beneath it. The fixture sets the control's format tag,
 * makes a new shape and reads bytes built by WriteBaseRecord for that tag. ValuesOf takes a
 * snapshot of every record field, and ExpectSameRecord compares snapshots field by field.
 * ExpectedAfterRead uses LayoutOf(tag) to say which fields come from the bytes and which keep a
 * new shape's defaults. TLimitedStream refuses bytes past a budget, so tests can check that write
 * failures reach the caller, and damaged, cut or oversized-count input must throw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/Bitmap.h"
#include "CadHost.h"
#include "DrawingFixtures.h"
#include "document/StreamHelpers.h"

using namespace fixtures;

namespace {

// A memory stream that accepts only Budget bytes, then refuses (a full disk).
class TLimitedStream : public TMemoryStream {
 public:
  // The budget caps the stream's total Size, not each write, so a series of small writes runs out
  // partway through.
  explicit TLimitedStream(int64_t budget) : FBudget(budget) {}
  int64_t Write(const void* buffer, int64_t count) override {
    // n is what still fits: budget minus current size, clamped to [0, count]. With budget 10, size
    // 8 and count 5, n is 2, a short write the caller must notice.
    const int64_t n = std::max<int64_t>(0, std::min(count, FBudget - Size()));
    // When nothing fits, the base write is skipped and 0 comes back.
    return n > 0 ? TMemoryStream::Write(buffer, n) : 0;
  }

 private:
  int64_t FBudget;
};

// Turns a bitmap into its saved file bytes so patterns compare by content, not by pointer. A null
// bitmap gives an empty string, which matches a record whose BrushBitmapBmp is empty.
std::string BmpOf(const TBitmap* b) {
  if (!b) return {};
  TMemoryStream m;
  b->SaveToStream(m);
  return std::string(m.Bytes().begin(), m.Bytes().end());
}

// The record values a shape holds now.
TRecordValues ValuesOf(const TMyShape& s) {
  // Copies each record field from the shape's accessors in the order the record lists them, so a
  // whole shape can be compared against the values a record was built from.
  TRecordValues r;
  r.Name = s.Name();
  r.Number = s.Number;
  r.ListIndex = s.ListIndex;
  r.LayerId = s.LayerId;
  r.ParentIndex = s.ParentIndex;
  r.Children = s.Children;
  r.LinkLines = s.LinkLines;
  r.Points = s.Points;
  r.LinkPoints = s.LinkPoints;
  r.InfoPos = s.InfoPos;
  r.Tag = s.Tag();
  r.Angle = s.Angle();
  r.BrushBitmapBmp = BmpOf(s.Brush()->Bitmap());
  r.BrushColor = s.Brush()->Color();
  r.BrushStyle = s.Brush()->Style();
  r.Caption = s.Caption();
  r.ColorBegin = s.ColorBegin();
  r.ColorEnd = s.ColorEnd();
  r.FontName = s.Font()->Name();
  r.FontCharset = s.Font()->Charset();
  r.FontColor = s.Font()->Color();
  r.FontHeight = s.Font()->Height();
  r.FontSize = s.Font()->Size();
  r.FontPitch = s.Font()->Pitch();
  r.FontPixelsPerInch = s.Font()->PixelsPerInch();
  r.FontStyle = s.Font()->Style().Bits();
  r.GradientStyle = s.GradientStyle();
  r.Info = s.Info();
  r.PenColor = s.Pen()->Color();
  r.PenMode = s.Pen()->Mode();
  r.PenStyle = s.Pen()->Style();
  r.PenWidth = s.Pen()->Width();
  r.UserData.clear();
  // User data is kept as ordered pairs, so a dropped, reordered or repeated key shows up in the
  // comparison.
  for (const auto& p : s.UserData()->Items) r.UserData.emplace_back(p.Key, p.Value);
  r.FlipHorz = s.IsFlipHorz();
  r.FlipVert = s.IsFlipVert();
  r.Visible = s.Visible();
  r.MultiInfo.clear();
  // Lines are read through MultiInfo(), the same accessor the parts tests call to give a shape its
  // list of lines.
  for (int i = 0; i < s.MultiInfo()->Count(); ++i) r.MultiInfo.push_back(s.MultiInfo()->Strings(i));
  r.MultiInfoAlignment = s.MultiInfoAlignment();
  r.LogHeight = s.LogHeight();
  r.LogUse = s.LogUse();
  r.LogWidth = s.LogWidth();
  r.Locked = s.Locked();
  r.EndCap = s.PenStyleEndCapType();
  r.Join = s.PenStyleJoinType();
  r.HotShow = s.HotShow();
  r.ResizeEnable = s.ResizeEnable();
  r.RotateEnable = s.RotateEnable();
  return r;
}

void ExpectSameRecord(const TRecordValues& a, const TRecordValues& e) {
// Streaming the field name with each comparison makes a failure say which field differs. The
// #undef below keeps the macro local to this function.
#define SAME(f) EXPECT_EQ(a.f, e.f) << #f
  SAME(Name); SAME(Number); SAME(ListIndex); SAME(LayerId); SAME(ParentIndex);
  SAME(Children); SAME(LinkLines); SAME(Points); SAME(LinkPoints); SAME(InfoPos);
  SAME(Tag); SAME(Angle); SAME(BrushBitmapBmp); SAME(BrushColor); SAME(BrushStyle);
  SAME(Caption); SAME(ColorBegin); SAME(ColorEnd); SAME(FontName); SAME(FontCharset);
  SAME(FontColor); SAME(FontHeight); SAME(FontSize); SAME(FontPitch); SAME(FontPixelsPerInch);
  SAME(FontStyle); SAME(GradientStyle); SAME(Info); SAME(PenColor); SAME(PenMode); SAME(PenStyle);
  SAME(PenWidth); SAME(UserData); SAME(FlipHorz); SAME(FlipVert); SAME(Visible); SAME(MultiInfo);
  SAME(MultiInfoAlignment); SAME(LogHeight); SAME(LogUse); SAME(LogWidth); SAME(Locked);
  SAME(EndCap); SAME(Join); SAME(HotShow); SAME(ResizeEnable); SAME(RotateEnable);
#undef SAME
}

// What a fresh shape holds after reading values in the layout of tag: the fields
// the layout has come from values, the others keep the constructor's.
TRecordValues ExpectedAfterRead(const TRecordValues& v, const TRecordValues& fresh, const std::string& tag) {
  // Starts from the written values and, for each part the tag's layout lacks, puts back what a new
  // shape holds.
  const TRecordLayout l = LayoutOf(tag);
  TRecordValues e = v;
  // Layouts without coordinates still carry the point counts, so the lists keep their lengths but
  // every point reads as (0, 0), as the oldest-layout test checks for QV.2.
  if (l.Points == TRecordLayout::kNone) {
    e.Points.assign(v.Points.size(), TMyPoint{0, 0});
    e.LinkPoints.assign(v.LinkPoints.size(), TMyPoint{0, 0});
  }
  if (l.InfoPos == TRecordLayout::kNone) e.InfoPos = fresh.InfoPos;
  if (!l.TagAndAngle) {
    e.Tag = fresh.Tag;
    e.Angle = fresh.Angle;
  }
  if (!l.UserData) e.UserData = fresh.UserData;
  if (!l.FlipsAndVisible) {
    e.FlipHorz = fresh.FlipHorz;
    e.FlipVert = fresh.FlipVert;
    e.Visible = fresh.Visible;
  }
  if (!l.MultiInfo) {
    e.MultiInfo = fresh.MultiInfo;
    e.MultiInfoAlignment = fresh.MultiInfoAlignment;
  }
  if (!l.LogAndLocked) {
    e.LogHeight = fresh.LogHeight;
    e.LogUse = fresh.LogUse;
    e.LogWidth = fresh.LogWidth;
    e.Locked = fresh.Locked;
  }
  if (!l.NewestTail) {
    e.EndCap = fresh.EndCap;
    e.Join = fresh.Join;
    e.HotShow = fresh.HotShow;
    e.ResizeEnable = fresh.ResizeEnable;
    e.RotateEnable = fresh.RotateEnable;
  }
  return e;
}

// Every test that reads takes its layout from the format tag of host's control, so that tag must
// be set before ReadFromStream.
class ShapeRecord : public ::testing::Test {
 protected:
  TCadHost host;
  TStandInRegistration registration;

  // Each call gives a new, unread shape tied to the host's control. Its values are the "fresh"
  // defaults that ExpectedAfterRead falls back on.
  std::unique_ptr<TMyShape> Fresh() { return MakeStandInShape(&host.CAD()); }

  // Reads one record under tag; the whole input must be taken, no more.
  std::unique_ptr<TMyShape> Read(const ByteWriter& w, const std::string& tag) {
    host.CAD().SetFormatTag(tag);
    auto shape = Fresh();
    TMemoryStream s = w.Stream();
    shape->ReadFromStream(s);
    // Ending exactly at the stream's size shows that the reader took each byte of the layout, no
    // fewer and none past it. A wrong gap or count would leave the position elsewhere.
    EXPECT_EQ(s.Position(), s.Size()) << "record of tag \"" << tag << "\" not read exactly";
    return shape;
  }

  // WriteToStream emits the newest layout; the first test below checks this against the bytes
  // WriteBaseRecord makes for QV.j.
  std::vector<uint8_t> Written(TMyShape& shape) {
    TMemoryStream s;
    shape.WriteToStream(s);
    return s.Bytes();
  }

  // Gives a shape every value of the record through the reader of the newest layout.
  std::unique_ptr<TMyShape> ShapeWith(const TRecordValues& v) {
    // Writing with QV.j and reading with QV.j sets every field from the given values, since that
    // layout carries all of them.
    ByteWriter w;
    WriteBaseRecord(w, v, "QV.j");
    return Read(w, "QV.j");
  }
};

// Reading the full record and writing it back must give the same bytes that the builder made, so
// reader and writer agree on each field's place and size.
TEST_F(ShapeRecord, NewestLayoutIsWrittenFieldByFieldAndReadsBackWhole) {
  TRecordValues v = RichRecord();
  v.BrushBitmapBmp.clear();
  auto shape = ShapeWith(v);
  ExpectSameRecord(ValuesOf(*shape), v);

  ByteWriter expected;
  WriteBaseRecord(expected, v, "QV.j");
  EXPECT_EQ(Written(*shape), expected.Bytes());
  // The centre is no part of the record.
  EXPECT_EQ(shape->Centre, (TMyPoint{0, 0}));
}

TEST_F(ShapeRecord, EveryTagReadsItsOwnLayout) {
  const TRecordValues fresh = ValuesOf(*Fresh());
  std::vector<std::string> tags = KnownTags();
  // These strings differ from known tags only by letter, case or a leading space, so each one
  // shows that tag lookup is exact and unlisted tags get their own layout.
  tags.insert(tags.end(), {"QV.g", "", "qv.j", " QV.j"});  // unlisted: exact comparison only
  for (const std::string& tag : tags) {
    SCOPED_TRACE("tag \"" + tag + "\"");
    TRecordValues v = RichRecord();
    ByteWriter w;
    WriteBaseRecord(w, v, tag);
    auto shape = Read(w, tag);
    ExpectSameRecord(ValuesOf(*shape), ExpectedAfterRead(v, fresh, tag));
  }
}

TEST_F(ShapeRecord, ReservedAndPaddingBytesFollowTheTag) {
  // Only the gaps differ between these layouts; a reader that takes or skips the
  // wrong gap ends at the wrong place and reads the pen from the wrong bytes.
  struct Case {
    const char* tag;
    size_t afterFontStyle;  // bytes between font style and gradient style
    size_t afterGradient;   // bytes between gradient style and Info
  } cases[] = {{"QV.2", 8, 2}, {"QV.5", 8, 2}, {"QV.6", 8, 0}, {"QV.7", 0, 0}, {"QV.8", 8, 0}, {"QV.j", 8, 0}, {"QV.x", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // The layout table's flags must agree with the gaps listed above, so the builder and the
    // expected values come from the same description.
    EXPECT_EQ(LayoutOf(c.tag).Reserved8, c.afterFontStyle == 8);
    EXPECT_EQ(LayoutOf(c.tag).Extra2, c.afterGradient == 2);
    TRecordValues v;
    v.PenWidth = 7;
    v.GradientStyle = 3;
    ByteWriter w;
    WriteBaseRecord(w, v, c.tag);
    auto shape = Read(w, c.tag);
    // Pen width 7 and gradient style 3 come after the gaps. They land only if the reader skipped
    // exactly the bytes the tag's layout has.
    EXPECT_EQ(shape->Pen()->Width(), 7);
    EXPECT_EQ(shape->GradientStyle(), gsRadialL);
  }
}

TEST_F(ShapeRecord, OldestLayoutsKeepPointCountsAndExtendedValuesBecomeSingles) {
  TRecordValues v;
  v.Points = {{1.1f, 2.2f}, {3.3f, 4.4f}};
  v.LinkPoints = {{5.5f, 6.6f}};
  v.InfoPos = {0.1f, 0.2f};
  v.Angle = 0.3f;
  // QV.2 has counts but no coordinates or angle; QV.5 has both. InfoPos is stored as extended
  // values in both, so it survives either way.
  for (const char* tag : {"QV.2", "QV.5"}) {
    SCOPED_TRACE(tag);
    ByteWriter w;
    WriteBaseRecord(w, v, tag);
    auto shape = Read(w, tag);
    const bool coords = std::string(tag) == "QV.5";
    ASSERT_EQ(shape->Points.size(), 2u);
    ASSERT_EQ(shape->LinkPoints.size(), 1u);
    EXPECT_EQ(shape->Points[1], coords ? v.Points[1] : (TMyPoint{0, 0}));
    EXPECT_EQ(shape->LinkPoints[0], coords ? v.LinkPoints[0] : (TMyPoint{0, 0}));
    EXPECT_EQ(shape->InfoPos, v.InfoPos);  // both hold it as extendeds
    // The angle 0.3 survives only in QV.5; in QV.2 it reads as 0.
    EXPECT_EQ(shape->Angle(), coords ? 0.3f : 0.0f);
  }
}

TEST_F(ShapeRecord, FontSizeDecidesHeightAtTheStoredDensityAndSurvivesRoundTrips) {
  struct Case {
    int32_t height, size, ppi;
    // The expected height is minus the size times the density over 72: 12 × 96 / 72 = 16, 12 × 120
    // / 72 = 20, 12 × 144 / 72 = 24. A density of 0 or below falls back to 96.
    int32_t expectedHeight, expectedPpi;
  } cases[] = {
      {-50, 12, 96, -16, 96},   // the size wins over the height
      {-50, 12, 120, -20, 120}, // at the density the drawing was made at
      {-50, 12, 144, -24, 144},
      {-50, 12, 0, -16, 96},    // no density: the font's own
      {-50, 12, -7, -16, 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ppi);
    TRecordValues v;
    v.FontHeight = c.height;
    v.FontSize = c.size;
    v.FontPixelsPerInch = c.ppi;
    auto shape = ShapeWith(v);
    EXPECT_EQ(shape->Font()->Height(), c.expectedHeight);
    EXPECT_EQ(shape->Font()->PixelsPerInch(), c.expectedPpi);
    EXPECT_EQ(shape->Font()->Size(), 12);
    // Saving and reading again changes nothing, however often.
    std::vector<uint8_t> bytes = Written(*shape);
    // Three rounds of write and read must give identical bytes, so the height worked out from the
    // size is stable and does not drift.
    for (int round = 0; round < 3; ++round) {
      host.CAD().SetFormatTag("QV.j");
      auto again = Fresh();
      TMemoryStream s(bytes);
      again->ReadFromStream(s);
      EXPECT_EQ(Written(*again), bytes) << "round " << round;
    }
  }
}

TEST_F(ShapeRecord, FontSizesBeyondWhatADrawingCanShowAreRefused) {
  struct Case {
    int32_t height, size, ppi;
    bool loads;
  } cases[] = {
      {-20, 2000, 96, true},     // a letter of some 2700 pixels
      {-4096, 0, 96, true},      // the largest height
      {-20, 3072, 96, true},     // the largest size at this density
      {-20, 8200, 96, false},    // a glyph of some eleven thousand pixels
      {-4097, 0, 96, false},
      {-20, 3073, 96, false},    // in range as a size, beyond as a height
      {-20, 2000, 600, false},   // likewise at a printer's density
      {5000, 0, 96, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " " << c.size << " " << c.ppi);
    TRecordValues v = RichRecord();
    v.FontHeight = c.height;
    v.FontSize = c.size;
    v.FontPixelsPerInch = c.ppi;
    ByteWriter w;
    WriteBaseRecord(w, v, "QV.j");
    host.CAD().SetFormatTag("QV.j");
    TMemoryStream s = w.Stream();
    if (c.loads)
      EXPECT_NO_THROW(Fresh()->ReadFromStream(s));
    else
      EXPECT_THROW(Fresh()->ReadFromStream(s), EReadError);
  }
}

// A font set larger than the reader takes (by code or typed into the inspector) is
// written at the largest size that reads back, so the drawing still loads.
TEST_F(ShapeRecord, FontsSetBeyondTheLimitSaveARecordThatLoads) {
  struct Case {
    int size, ppi;
  } cases[] = {{3455, 96}, {8200, 96}, {-100000, 96}, {2000, 600}, {4096, 1}, {3000, 100000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " pt at " << c.ppi);
    auto shape = ShapeWith(TRecordValues{});
    shape->Font()->SetPixelsPerInch(c.ppi);
    shape->Font()->SetSize(c.size);
    std::vector<uint8_t> bytes = Written(*shape);
    host.CAD().SetFormatTag("QV.j");
    auto again = Fresh();
    TMemoryStream s(bytes);
    ASSERT_NO_THROW(again->ReadFromStream(s));
    // The density and the size's sign come back unchanged, and writing again gives the same bytes.
    // A clamped value is therefore stable under later saves.
    EXPECT_EQ(again->Font()->PixelsPerInch(), c.ppi);
    EXPECT_EQ(again->Font()->Size() > 0, c.size > 0);
    EXPECT_EQ(Written(*again), bytes);
  }
}

// Values set by code or the inspector beyond what the reader takes are saved at
// its bounds, so the drawing still loads.
TEST_F(ShapeRecord, ValuesSetBeyondTheReadersRangeSaveARecordThatLoads) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto shape = ShapeWith(TRecordValues{});
  // NaN, ±1e9 and -3e38 lie outside what the reader accepts; the checks below show the values the
  // writer stores in their place.
  shape->Points = {TMyPoint{1e9f, -1e9f}, TMyPoint{nan, 5}};
  shape->LinkPoints = {TMyPoint{-3e38f, 2}};
  shape->InfoPos = TMyPoint{5e7f, 7};
  shape->SetAngle(1e12f);
  shape->Pen()->SetWidth(55222);
  std::vector<uint8_t> bytes = Written(*shape);
  host.CAD().SetFormatTag("QV.j");
  auto again = Fresh();
  TMemoryStream s(bytes);
  ASSERT_NO_THROW(again->ReadFromStream(s));
  // 16777216 is 2^24. Values past it in either direction are written at ±2^24, and a NaN point
  // coordinate is written as 0.
  const float bound = 16777216.0f;
  ASSERT_EQ(again->Points.size(), 2u);
  EXPECT_EQ(again->Points[0].X, bound);
  EXPECT_EQ(again->Points[0].Y, -bound);
  EXPECT_EQ(again->Points[1].X, 0);
  EXPECT_EQ(again->LinkPoints.at(0).X, -bound);
  EXPECT_EQ(again->InfoPos.X, bound);
  EXPECT_TRUE(std::isfinite(again->Angle()));
  // A pen width of 55222 is written as 32767, and a huge angle becomes a finite one.
  EXPECT_EQ(again->Pen()->Width(), 32767);
  EXPECT_EQ(Written(*again), bytes);
}

TEST_F(ShapeRecord, BrushPatternIsTheShapesOwnCopyAndOverridesStoredColourAndStyle) {
  auto source = Fresh();
  TBitmap pattern(8, 8, pf24bit);
  pattern.SetPixel(1, 1, clRed);
  TBrush brush;
  brush.SetColor(clBlue);
  brush.SetStyle(bsDiagCross);
  brush.SetBitmap(&pattern);
  source->SetBrush(&brush);
  const std::vector<uint8_t> bytes = Written(*source);

  host.CAD().SetFormatTag("QV.j");
  auto shape = Fresh();
  const TColor colourBefore = shape->Brush()->Color();
  const TBrushStyle styleBefore = shape->Brush()->Style();
  TMemoryStream s(bytes);
  shape->ReadFromStream(s);
  ASSERT_NE(shape->Brush()->Bitmap(), nullptr);
  // The pattern read is a new bitmap, apart from both the source brush's bitmap and the local one.
  // Its saved bytes still equal the pattern's.
  EXPECT_NE(shape->Brush()->Bitmap(), &pattern);
  EXPECT_NE(shape->Brush()->Bitmap(), source->Brush()->Bitmap());
  EXPECT_EQ(BmpOf(shape->Brush()->Bitmap()), BmpOf(&pattern));
  // When a pattern is read, the stored blue colour and diagonal-cross style are not applied. The
  // shape keeps the colour and style it had before reading.
  EXPECT_EQ(shape->Brush()->Color(), colourBefore);
  EXPECT_EQ(shape->Brush()->Style(), styleBefore);
}

TEST_F(ShapeRecord, RecordWithoutPatternClearsThePatternTheControlsBrushGave) {
  TBitmap pattern(4, 4, pf24bit);
  TBrush brush;
  brush.SetBitmap(&pattern);
  // The control's brush carries a pattern, so a new shape made after this can start with one.
  host.CAD().SetBrush(&brush);
  TRecordValues v;
  v.BrushColor = clLime;
  v.BrushStyle = bsHorizontal;
  auto shape = ShapeWith(v);
  // A record with no pattern clears that pattern, and the stored lime colour and horizontal style
  // take effect.
  EXPECT_EQ(shape->Brush()->Bitmap(), nullptr);
  EXPECT_EQ(shape->Brush()->Color(), clLime);
  EXPECT_EQ(shape->Brush()->Style(), bsHorizontal);
}

TEST_F(ShapeRecord, RepeatedUserDataKeyKeepsTheFirstValueAndMultiInfoIsAppended) {
  TRecordValues v;
  v.UserData = {{"a", "1"}, {"b", "2"}, {"a", "3"}};
  v.MultiInfo = {"new"};
  host.CAD().SetFormatTag("QV.j");
  auto shape = Fresh();
  // Values already on the shape before reading show whether the reader replaces or adds to them.
  shape->UserData()->Add("b", "old");
  shape->MultiInfo()->Add("kept");
  ByteWriter w;
  WriteBaseRecord(w, v, "QV.j");
  TMemoryStream s = w.Stream();
  shape->ReadFromStream(s);
  // The existing "b" keeps "old" over the record's "2", the first "a" wins, and the later "a"="3"
  // is dropped. Lines read are appended after "kept", not put in its place.
  EXPECT_EQ(shape->UserData()->Items, (TArrUserDataRecord{{"b", "old"}, {"a", "1"}}));
  ASSERT_EQ(shape->MultiInfo()->Count(), 2);
  EXPECT_EQ(shape->MultiInfo()->Strings(0), "kept");
  EXPECT_EQ(shape->MultiInfo()->Strings(1), "new");
}

TEST_F(ShapeRecord, EmptyNameAndCaptionStayEmptyAndAnInvalidNameFailsTheRead) {
  TRecordValues v;
  v.Name = "";
  v.Caption = "";
  auto shape = ShapeWith(v);
  EXPECT_EQ(shape->Name(), "");
  EXPECT_EQ(shape->Caption(), "");

  v.Name = "1 bad name";
  ByteWriter w;
  WriteBaseRecord(w, v, "QV.j");
  TMemoryStream s = w.Stream();
  // A name starting with a digit fails the whole read. The check is only for the broad Exception
  // type.
  EXPECT_THROW(Fresh()->ReadFromStream(s), Exception);
}

// ---- counted strings and fixed fields ----

TEST(CountedString, LongTextIsCutSoThatLengthAndBytesAgree) {
  struct Case {
    std::string text;
    // The string is stored as a 4-byte length followed by at most 255 bytes, and the cut never
    // splits a UTF-8 character.
    std::string stored;
  } cases[] = {
      {"", ""},
      {std::string(255, 'x'), std::string(255, 'x')},
      {std::string(256, 'y'), std::string(255, 'y')},
      {std::string(300, 'z'), std::string(255, 'z')},
      // 127 two-byte characters and one more: the cut may not split the last one.
      {[] { std::string s; for (int i = 0; i < 128; ++i) s += "\xC3\xA9"; return s; }(),
       [] { std::string s; for (int i = 0; i < 127; ++i) s += "\xC3\xA9"; return s; }()},
      // A four-byte character across the 255th byte.
      {std::string(253, 'a') + "\xF0\x9F\x98\x80" + "b", std::string(253, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    TMemoryStream s;
    WriteCountedString(s, c.text);
    EXPECT_EQ(s.Size(), 4 + int64_t(c.stored.size()));
    s.SetPosition(0);
    EXPECT_EQ(s.ReadInt32(), int32_t(c.stored.size()));
    s.SetPosition(0);
    EXPECT_EQ(ReadCountedString(s), c.stored);
    EXPECT_EQ(s.Position(), s.Size());
  }
}

TEST(CountedString, ReaderTakesLengthAnd255BytesSoOldFilesStayReadable) {
  struct Case {
    int32_t length;
    size_t bytesFollowing;
  } cases[] = {{300, 44}, {256, 0}, {511, 255}, {-1, 255}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    ByteWriter w;
    w.CountedRaw(c.length, std::string(c.bytesFollowing, 'q')).U8(0xEE);
    TMemoryStream s = w.Stream();
    EXPECT_EQ(ReadCountedString(s), std::string(c.bytesFollowing, 'q'));
    EXPECT_EQ(s.ReadUInt8(), 0xEE);
  }
  // A length of 10 with only 3 bytes behind it runs past the end, which must be an EReadError
  // rather than a short string.
  ByteWriter shortOne;
  shortOne.CountedRaw(10, "abc");
  TMemoryStream s = shortOne.Stream();
  EXPECT_THROW(ReadCountedString(s), EReadError);
}

TEST(TextFields, PadWithSpacesAndFixedWidthWriting) {
  // PadWithSpaces makes a text of at most n characters n + 1 long ("abc" at 3 becomes "abc "). A
  // longer text is left as it is.
  EXPECT_EQ(PadWithSpaces("TMyLine", 16), "TMyLine" + std::string(10, ' '));
  EXPECT_EQ(PadWithSpaces("", 3), "    ");
  EXPECT_EQ(PadWithSpaces("abcd", 3), "abcd");
  EXPECT_EQ(PadWithSpaces("abc", 3), "abc ");

  TMemoryStream s;
  WriteClassNameField(s, "TMyLine");
  // The class-name field is 16 bytes, one fewer than PadWithSpaces(…, 16) gives. Reading it back
  // drops the trailing spaces.
  EXPECT_EQ(s.Size(), 16);
  EXPECT_EQ(std::string(s.Bytes().begin(), s.Bytes().end()), "TMyLine" + std::string(9, ' '));
  s.SetPosition(0);
  EXPECT_EQ(ReadClassNameField(s), "TMyLine");

  TMemoryStream chars;
  // 259 AND 255 is 3, so only "abc" is written. WriteChars writes "xy" and then zero bytes up to
  // its count of 4.
  EXPECT_TRUE(WriteStringChars(chars, "abcdef", 256 + 3));  // (Len and 255) bytes
  EXPECT_TRUE(WriteChars(chars, "xy", 4));                  // past the end: zero bytes
  EXPECT_EQ(chars.Bytes(), (std::vector<uint8_t>{'a', 'b', 'c', 'x', 'y', 0, 0}));
  chars.SetPosition(0);
  std::string read;
  ReadChars(chars, 5, read);
  EXPECT_EQ(read, std::string("abcxy"));

  TLimitedStream full(2);
  // With a 2-byte budget, 3 chars cannot all be written, and the helper reports false instead of
  // throwing.
  EXPECT_FALSE(WriteStringChars(full, "abc", 3));
}

// ---- bitmap blocks ----

TEST(BitmapBlock, SizesAndContents) {
  const std::string bmp = SmallBmp();
  struct Case {
    const char* what;
    int64_t size;
    std::string bytes;
    bool ok;
    bool bitmap;
    int64_t consumed;
  } cases[] = {
      {"empty", 0, "", true, false, 8},
      {"negative size", -5, "", true, false, 8},
      {"a picture", int64_t(bmp.size()), bmp, true, true, 8 + int64_t(bmp.size())},
      {"size beyond the end", int64_t(bmp.size()) + 2, bmp, false, false, -1},  // one past the trailing byte
      {"block longer than its picture", int64_t(bmp.size()) + 1, bmp, true, true, 8 + int64_t(bmp.size()) + 1},
      {"huge size", int64_t(1) << 60, bmp, false, false, -1},
      {"not a picture", 6, "abcdef", false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ByteWriter w;
    w.I64(c.size).Raw(c.bytes).U8(0x77);
    TMemoryStream s = w.Stream();
    // out starts as a 2×2 bitmap, so each case shows whether it was replaced by the block's
    // picture or reset to null.
    auto out = std::make_unique<TBitmap>(2, 2);  // replaced, or emptied
    EXPECT_EQ(ReadBitmapBlock(s, out), c.ok);
    EXPECT_EQ(out != nullptr, c.bitmap);
    if (c.consumed >= 0) {
      EXPECT_EQ(s.Position(), c.consumed);
    }
    if (c.bitmap) {
      EXPECT_EQ(BmpOf(out.get()), bmp);
    }
  }
}

TEST(BitmapBlock, WriterWritesSizeThenFileOrZero) {
  TMemoryStream none;
  EXPECT_TRUE(WriteBitmapBlock(none, nullptr));
  TBitmap empty;
  EXPECT_TRUE(WriteBitmapBlock(none, &empty));
  // A null bitmap and an empty one each write a size of 0 as eight zero bytes, sixteen bytes in
  // all.
  EXPECT_EQ(none.Bytes(), std::vector<uint8_t>(16, 0));

  TBitmap b(3, 2, pf24bit);
  TMemoryStream one;
  EXPECT_TRUE(WriteBitmapBlock(one, &b));
  one.SetPosition(0);
  const int64_t n = one.ReadInt64();
  // The size field counts only the picture's bytes, so the total is that size plus the 8 bytes of
  // the field.
  EXPECT_EQ(n + 8, one.Size());
  EXPECT_EQ(BmpOf(&b).size(), size_t(n));

  // Ten bytes hold the size field and two more, too few for the picture, so the writer reports
  // false.
  TLimitedStream full(10);
  EXPECT_FALSE(WriteBitmapBlock(full, &b));
}

// ---- damaged and hostile records ----

TEST_F(ShapeRecord, DamagedRecordsFailWithAReadError) {
  struct Case {
    const char* what;
    const char* tag;
    void (*damage)(TRecordValues&);
  } cases[] = {
      {"NaN point", "QV.j", [](TRecordValues& r) { r.Points = {{std::numeric_limits<float>::quiet_NaN(), 0}}; }},
      {"infinite link point", "QV.j", [](TRecordValues& r) { r.LinkPoints = {{0, std::numeric_limits<float>::infinity()}}; }},
      {"NaN InfoPos", "QV.6", [](TRecordValues& r) { r.InfoPos = {std::numeric_limits<float>::quiet_NaN(), 0}; }},
      {"infinite angle", "QV.j", [](TRecordValues& r) { r.Angle = std::numeric_limits<float>::infinity(); }},
      {"infinite extended point", "QV.4", [](TRecordValues& r) { r.Points = {{std::numeric_limits<float>::infinity(), 1}}; }},
      {"brush style", "QV.j", [](TRecordValues& r) { r.BrushStyle = 8; }},
      {"font pitch", "QV.j", [](TRecordValues& r) { r.FontPitch = 3; }},
      {"gradient style", "QV.j", [](TRecordValues& r) { r.GradientStyle = 24; }},
      {"pen mode", "QV.j", [](TRecordValues& r) { r.PenMode = 16; }},
      {"pen style", "QV.j", [](TRecordValues& r) { r.PenStyle = 7; }},
      {"alignment", "QV.j", [](TRecordValues& r) { r.MultiInfoAlignment = 3; }},
      {"end cap", "QV.j", [](TRecordValues& r) { r.EndCap = 4; }},
      {"join", "QV.j", [](TRecordValues& r) { r.Join = 200; }},
      {"pen width", "QV.j", [](TRecordValues& r) { r.PenWidth = 1 << 30; }},
      {"negative pen width", "QV.j", [](TRecordValues& r) { r.PenWidth = -1; }},
      {"font height", "QV.j", [](TRecordValues& r) { r.FontHeight = std::numeric_limits<int32_t>::min(); }},
      {"font size", "QV.j", [](TRecordValues& r) { r.FontSize = 1 << 30; }},
      {"pattern not a picture", "QV.j", [](TRecordValues& r) { r.BrushBitmapBmp = "BMxx"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRecordValues v = RichRecord();
    c.damage(v);
    ByteWriter w;
    WriteBaseRecord(w, v, c.tag);
    host.CAD().SetFormatTag(c.tag);
    TMemoryStream s = w.Stream();
    EXPECT_THROW(Fresh()->ReadFromStream(s), EReadError);
  }
}

TEST_F(ShapeRecord, CountsThatTheBytesCannotHoldAreRefusedBeforeAnyAllocation) {
  // Name, number, list position, layer, parent, then a count of the caller's choice.
  auto head = [] {
    ByteWriter w;
    w.Counted("S").I32(0).I32(0).I32(0).I32(-1);
    return w;
  };
  struct Case {
    const char* what;
    const char* tag;
    int listsBefore;  // empty lists before the damaged count
    int32_t count;
  } cases[] = {
      {"negative member count", "QV.j", 0, -1},
      {"huge member count", "QV.j", 0, 0x7FFFFFFF},
      {"negative link-line count", "QV.j", 1, std::numeric_limits<int32_t>::min()},
      {"point count beyond the bytes", "QV.j", 2, 1000000},
      {"point count without coordinates (oldest layout)", "QV.2", 2, 0x7FFFFFFF},
      {"point count without coordinates (unlisted tag)", "QV.z", 3, 500000000},
      {"extended point count", "QV.3", 2, 50000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ByteWriter w = head();
    for (int i = 0; i < c.listsBefore; ++i) w.I32(0);
    // Only 64 filler bytes follow the damaged count, far fewer than any of these counts needs. The
    // read must fail by checking the count against what the stream can hold.
    w.I32(c.count).Fill(64);
    host.CAD().SetFormatTag(c.tag);
    TMemoryStream s = w.Stream();
    EXPECT_THROW(Fresh()->ReadFromStream(s), EReadError);
  }

  // User data pairs and MultiInfo lines are counted the same way.
  for (const char* what : {"user data", "multi info"}) {
    SCOPED_TRACE(what);
    TRecordValues v;
    ByteWriter w;
    WriteBaseRecord(w, v, "QV.j");
    std::vector<uint8_t> bytes = w.Bytes();
    // Each of these counts sits at a fixed distance from the end of a default record.
    const size_t fromEnd = std::string(what) == "user data" ? 4 + 3 + 4 + 1 + 10 + 5 : 4 + 1 + 10 + 5;
    const size_t at = bytes.size() - fromEnd;
    ASSERT_EQ(bytes[at], 0);
    // Setting the top byte of the little-endian count to 0x40 makes it 0x40000000, which is
    // 1073741824.
    bytes[at + 3] = 0x40;  // about a thousand million entries
    host.CAD().SetFormatTag("QV.j");
    TMemoryStream s(bytes);
    EXPECT_THROW(Fresh()->ReadFromStream(s), EReadError);
  }
}

TEST_F(ShapeRecord, EveryTruncationOfARecordFails) {
  TRecordValues v = RichRecord();
  v.BrushBitmapBmp = SmallBmp();
  for (const std::string tag : {"QV.2", "QV.5", "QV.7", "QV.j"}) {
    ByteWriter w;
    WriteBaseRecord(w, v, tag);
    host.CAD().SetFormatTag(tag);
    // Every proper prefix of the record, from zero bytes up to one byte short, must throw. This
    // covers each field and the pattern block under four different gap layouts.
    for (size_t n = 0; n < w.Size(); ++n) {
      std::vector<uint8_t> cut(w.Bytes().begin(), w.Bytes().begin() + n);
      TMemoryStream s(cut);
      EXPECT_THROW(Fresh()->ReadFromStream(s), Exception) << tag << " cut at " << n;
    }
  }
}

TEST_F(ShapeRecord, EveryWriteFailureReachesTheCaller) {
  TRecordValues v = RichRecord();
  v.BrushBitmapBmp = SmallBmp();
  auto shape = ShapeWith(v);
  const size_t full = Written(*shape).size();
  // Every budget short of the full record must throw, so every write the shape makes has its
  // result checked. The exact budget must succeed.
  for (size_t budget = 0; budget < full; ++budget) {
    TLimitedStream s{int64_t(budget)};
    EXPECT_THROW(shape->WriteToStream(s), Exception) << "budget " << budget;
  }
  TLimitedStream enough{int64_t(full)};
  EXPECT_NO_THROW(shape->WriteToStream(enough));
}

TEST_F(ShapeRecord, CheckReferencesDropsPositionsOutsideTheListAndItself) {
  auto shape = Fresh();
  shape->ListIndex = 2;
  shape->Children = {0, 2, 5, 1, 0xFFFFFFFF};
  shape->LinkLines = {3, 2, 4, 0};
  shape->ParentIndex = 4;
  // With 4 shapes and ListIndex 2, children 2 (itself), 5 and 0xFFFFFFFF are dropped, leaving {0,
  // 1}. Link lines lose 2 and 4, and parent 4 is out of range, so it becomes -1. Anything dropped
  // makes the call return false.
  EXPECT_FALSE(shape->CheckReferences(4));
  EXPECT_EQ(shape->Children, (TMyShapeNo{0, 1}));
  EXPECT_EQ(shape->LinkLines, (TMyShapeNo{3, 0}));
  EXPECT_EQ(shape->ParentIndex, -1);

  // A negative parent, the shape's own index and INT_MIN each reset the parent to -1. A parent of
  // 3 is kept, and with nothing dropped the call returns true.
  for (int parent : {-2, 2, std::numeric_limits<int>::min()}) {
    shape->ParentIndex = parent;
    EXPECT_FALSE(shape->CheckReferences(4)) << parent;
    EXPECT_EQ(shape->ParentIndex, -1);
  }
  shape->ParentIndex = 3;
  EXPECT_TRUE(shape->CheckReferences(4));
  EXPECT_EQ(shape->ParentIndex, 3);
}

TEST(FormatTags, KnownTagsInOrderAndEverythingElseUnlisted) {
  const std::vector<std::string>& tags = KnownTags();
  ASSERT_EQ(tags.size(), 13u);
  // The 13 known tags map to versions 0 to 12 in list order. Any other string, including a case or
  // trailing-space variant, is unlisted.
  for (size_t i = 0; i < tags.size(); ++i) EXPECT_EQ(FormatVersionOf(tags[i]), TFormatVersion(i)) << tags[i];
  for (const char* t : {"", "QV.g", "QV.J", "QV.j ", "QV.1", "QV.10", "QIRN"})
    EXPECT_EQ(FormatVersionOf(t), fvUnlisted) << t;
  // Only the tags QV.h, QV.i and QV.j are checked as giving a frame with tag and user data; QV.e
  // and QV.k are checked as not giving one.
  EXPECT_TRUE(FrameHasTagAndUserData("QV.h"));
  EXPECT_TRUE(FrameHasTagAndUserData("QV.i"));
  EXPECT_TRUE(FrameHasTagAndUserData("QV.j"));
  EXPECT_FALSE(FrameHasTagAndUserData("QV.e"));
  EXPECT_FALSE(FrameHasTagAndUserData("QV.k"));
}

}  // namespace
