/*
 * Tests for TDXFRead, which reads the group-code/value pairs of a text DXF from memory or from a
 * file read in chunks. Constructing a reader already places it on the first pair inside the first
 * section. From there, ReadPair steps one pair, CollectEntity fills a TDxfEntityTable up to the
 * next pair of a given code, FindSection moves on to the next section, and Restart begins again
 * from the top. The tests cover value typing, section names, the end of file, damaged input, the
 * binary form, values longer than a line may hold, and bounded memory.
 */
#include "DXFRead.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AllocatedBytes.h"
#include "DxfTestFiles.h"
#include "io/Streams.h"

using namespace dxftest;

namespace {

// One code line and value line with the result expected. Number is compared as a double, or cast
// to int32 for integer kinds, and Text is checked only for the string kind.
struct TValueCase {
  const char* CodeLine;
  const char* ValueLine;
  uint16_t Code;
  TDxfValue::TKind Kind;
  double Number;     // for doubles and integers
  const char* Text;  // for strings
};

class ReaderValue : public ::testing::TestWithParam<TValueCase> {};

// Each case runs with both LF and CRLF line ends, so the two spellings must yield the same pair.
TEST_P(ReaderValue, IsTypedByItsGroupCode) {
  const TValueCase& c = GetParam();
  for (const char* eol : {"\n", "\r\n"}) {
    // The pair under test follows a SECTION pair and its name, so it is the pair
    // the reader stands on once it has found the section.
    const std::string text = std::string("0") + eol + "SECTION" + eol + "2" + eol + "ENTITIES" + eol + c.CodeLine + eol +
                             c.ValueLine + eol + "0" + eol + "EOF" + eol;
    TDXFRead r(TDxfBytes{text});
    SCOPED_TRACE(std::string("code line '") + c.CodeLine + "' value line '" + c.ValueLine + "'");
    ASSERT_EQ(r.Section, dsEntities);
    EXPECT_EQ(r.GroupCode, c.Code);
    // Asserted so that only the field matching the kind is read below.
    ASSERT_EQ(r.Value.Kind, c.Kind);
    if (c.Kind == TDxfValue::vkString) {
      EXPECT_EQ(r.Value.String, c.Text);
    } else if (c.Kind == TDxfValue::vkDouble) {
      EXPECT_DOUBLE_EQ(r.Value.Double, c.Number);
    } else {
      EXPECT_EQ(r.Value.Integer, static_cast<int32_t>(c.Number));
    }
  }
}

// Worked cases: "1,000.5" mixes both separators and "1e999" overflows, so each falls back to
// integer 0. For integer codes, "1.0" and 99999999999 (beyond int32) give 0. Codes 1, 9, 999 and
// 1009 trim their text, while 100 and 330 keep their blanks. Code -1 wraps to 65535, and 65546
// becomes 65546 - 65536 = 10, a double code.
INSTANTIATE_TEST_SUITE_P(
    Codes, ReaderValue,
    ::testing::Values(
        // Floating-point codes: '.' or ',' as separator, 0 (an integer) for letters.
        TValueCase{"   10", "1.5", 10, TDxfValue::vkDouble, 1.5, ""},
        TValueCase{"10", "1,5", 10, TDxfValue::vkDouble, 1.5, ""},
        TValueCase{"10", "  -2.25E2 ", 10, TDxfValue::vkDouble, -225, ""},
        TValueCase{"10", "+.5", 10, TDxfValue::vkDouble, 0.5, ""},
        TValueCase{"10", "abc", 10, TDxfValue::vkInteger, 0, ""},
        TValueCase{"10", "1,000.5", 10, TDxfValue::vkInteger, 0, ""},
        TValueCase{"10", "1e999", 10, TDxfValue::vkInteger, 0, ""},
        TValueCase{"10", "nan", 10, TDxfValue::vkInteger, 0, ""},
        TValueCase{"10", "inf", 10, TDxfValue::vkInteger, 0, ""},
        TValueCase{"10", "", 10, TDxfValue::vkInteger, 0, ""},
        TValueCase{"59", "3", 59, TDxfValue::vkDouble, 3, ""},
        TValueCase{"140", "7.5", 140, TDxfValue::vkDouble, 7.5, ""},
        TValueCase{"147", "7.5", 147, TDxfValue::vkDouble, 7.5, ""},
        TValueCase{"210", "1", 210, TDxfValue::vkDouble, 1, ""},
        TValueCase{"239", "1", 239, TDxfValue::vkDouble, 1, ""},
        TValueCase{"1010", "4.5", 1010, TDxfValue::vkDouble, 4.5, ""},
        TValueCase{"1059", "4,5", 1059, TDxfValue::vkDouble, 4.5, ""},
        // Integer codes: blanks and tabs around the number, 0 when it is none.
        TValueCase{"70", "\t256", 70, TDxfValue::vkInteger, 256, ""},
        TValueCase{"62", "-7", 62, TDxfValue::vkInteger, -7, ""},
        TValueCase{"79", "1.0", 79, TDxfValue::vkInteger, 0, ""},
        TValueCase{"170", "x", 170, TDxfValue::vkInteger, 0, ""},
        TValueCase{"175", "12", 175, TDxfValue::vkInteger, 12, ""},
        TValueCase{"1071", "99999", 1071, TDxfValue::vkInteger, 99999, ""},
        TValueCase{"70", "99999999999", 70, TDxfValue::vkInteger, 0, ""},
        // Text codes are trimmed; every other code keeps its line as read.
        TValueCase{"1", "  two words  ", 1, TDxfValue::vkString, 0, "two words"},
        TValueCase{"9", "$EXTMIN", 9, TDxfValue::vkString, 0, "$EXTMIN"},
        TValueCase{"999", " note ", 999, TDxfValue::vkString, 0, "note"},
        TValueCase{"1009", " x ", 1009, TDxfValue::vkString, 0, "x"},
        TValueCase{"100", "  AcDbLine  ", 100, TDxfValue::vkString, 0, "  AcDbLine  "},
        TValueCase{"60", "1", 60, TDxfValue::vkInteger, 1, ""},
        TValueCase{"330", " 1F ", 330, TDxfValue::vkString, 0, " 1F "},
        TValueCase{"1080", "5", 1080, TDxfValue::vkString, 0, "5"},
        // Codes are 16-bit: larger and negative numbers keep their low bits.
        TValueCase{"-1", "x", 65535, TDxfValue::vkString, 0, "x"},
        TValueCase{"65546", "2.5", 10, TDxfValue::vkDouble, 2.5, ""}));

// Codes 0 to 255 keep their own slot, and codes 1000 to 1256 go to slot code - 744, so 1040 lands
// in slot 296. Every other code has no slot (-1).
TEST(DxfEntityTable, KeepsCodesUpTo255AndFrom1000To1256) {
  EXPECT_EQ(TDxfEntityTable::SlotOf(0), 0);
  EXPECT_EQ(TDxfEntityTable::SlotOf(255), 255);
  EXPECT_EQ(TDxfEntityTable::SlotOf(256), -1);
  EXPECT_EQ(TDxfEntityTable::SlotOf(330), -1);
  EXPECT_EQ(TDxfEntityTable::SlotOf(999), -1);
  EXPECT_EQ(TDxfEntityTable::SlotOf(1000), 256);
  EXPECT_EQ(TDxfEntityTable::SlotOf(1040), 296);
  EXPECT_EQ(TDxfEntityTable::SlotOf(1256), 512);
  EXPECT_EQ(TDxfEntityTable::SlotOf(1257), -1);
  EXPECT_EQ(TDxfEntityTable::SlotOf(65535), -1);
}

TEST(DxfEntityTable, CollectionOverwritesAndClearEmpties) {
  const std::string text = Section("ENTITIES", Pairs({{0, "LINE"},
                                                      {8, "A"},
                                                      {10, "1"},
                                                      {330, "1F"},
                                                      {1040, "2.5"},
                                                      {1300, "x"},
                                                      {0, "POINT"},
                                                      {10, "7"},
                                                      {0, "ENDSEC"}}));
  TDXFRead r(TDxfBytes{text + Pairs({{0, "EOF"}})});
  TDxfEntityTable t;
  // Codes without a slot (330, 1300) are dropped: Has reports false and indexing gives an empty
  // value.
  EXPECT_EQ(r.CollectEntity(0, t), 0);
  EXPECT_TRUE(t[0].Is("LINE"));
  EXPECT_DOUBLE_EQ(t[1040].AsDouble(), 2.5);
  EXPECT_FALSE(t.Has(330));
  EXPECT_TRUE(t[330].IsEmpty());
  EXPECT_FALSE(t.Has(1300));
  // The collection stopped on the next entity's code-0 pair.
  EXPECT_TRUE(r.At("POINT"));

  // A second collection overwrites only the codes it meets. Has stays true for the LINE's layer,
  // while Collected tells apart the codes of the latest collection, so callers must Clear or check
  // Collected.
  r.CollectEntity(0, t);
  EXPECT_TRUE(t[0].Is("POINT"));
  EXPECT_DOUBLE_EQ(t[10].AsDouble(), 7);
  // Not overwritten: still the LINE's layer, but not met by this collection.
  EXPECT_TRUE(t[8].Is("A"));
  EXPECT_TRUE(t.Has(8));
  EXPECT_FALSE(t.Collected(8));
  EXPECT_TRUE(t.Collected(10));

  // Clear empties every slot, and the reader stays where it was.
  t.Clear();
  EXPECT_FALSE(t.Has(0));
  EXPECT_FALSE(t.Has(8));
  EXPECT_TRUE(t[8].IsEmpty());
  EXPECT_TRUE(r.At("ENDSEC"));
}

// Each code 10 starts a vertex, and 20 and 42 fill in that vertex. A bulge met before any vertex
// belongs to none, and a vertex without 42 keeps bulge 0.
TEST(DxfEntityTable, RepeatedVertexGroupsAreCollectedInOrder) {
  const std::string text = Section("ENTITIES", Pairs({{0, "LWPOLYLINE"},
                                                      {90, "3"},
                                                      {42, "9"},  // before any vertex: no vertex of its own
                                                      {10, "1"},
                                                      {20, "2"},
                                                      {10, "3"},
                                                      {20, "4"},
                                                      {42, "0.5"},
                                                      {10, "5"},
                                                      {20, "6"},
                                                      {0, "ENDSEC"}}));
  TDXFRead r(TDxfBytes{text});
  TDxfEntityTable t;
  r.CollectEntity(0, t);
  ASSERT_EQ(t.Vertices.size(), 3u);
  EXPECT_DOUBLE_EQ(t.Vertices[0].X, 1);
  EXPECT_DOUBLE_EQ(t.Vertices[0].Y, 2);
  EXPECT_DOUBLE_EQ(t.Vertices[0].Bulge, 0);
  EXPECT_DOUBLE_EQ(t.Vertices[1].Bulge, 0.5);
  EXPECT_DOUBLE_EQ(t.Vertices[2].X, 5);
  EXPECT_DOUBLE_EQ(t.Vertices[2].Y, 6);
  // The table itself keeps the last value of each code.
  EXPECT_DOUBLE_EQ(t[10].AsDouble(), 5);
}

// Names match case-sensitively, and unknown names give dsNone. Even then the reader stands inside
// the section, and the 999 comment ahead of SECTION is passed over.
TEST(DxfReader, FindsSectionsByExactName) {
  struct {
    const char* Name;
    uint8_t Section;
  } cases[] = {{"HEADER", dsHeader},     {"TABLES", dsTables}, {"BLOCKS", dsBlocks}, {"ENTITIES", dsEntities},
               {"CLASSES", dsClasses},   {"OBJECTS", dsNone},  {"entities", dsNone}, {"THUMBNAILIMAGE", dsNone}};
  for (const auto& c : cases) {
    TDXFRead r(TDxfBytes{Pairs({{999, "comment"}, {0, "SECTION"}, {2, c.Name}, {9, "$FIRST"}, {0, "ENDSEC"}})});
    EXPECT_EQ(r.Section, c.Section) << c.Name;
    // The reader stands on the first pair inside the section.
    EXPECT_EQ(r.GroupCode, 9) << c.Name;
    EXPECT_TRUE(r.Value.Is("$FIRST")) << c.Name;
  }
}

TEST(DxfReader, HeaderVariablesAreCollectedOneByOne) {
  TDXFRead r(TDxfBytes{File({Extents("1", "2", "3", "4"), Entities({})})});
  ASSERT_EQ(r.Section, dsHeader);
  TDxfEntityTable t;
  std::vector<std::string> names;
  // Collecting with start code 9 gives one header variable per call. The loop ends once the return
  // differs from 9, here at the ENDSEC pair.
  while (r.CollectEntity(9, t) == 9) {
    names.push_back(t[9].String);
    if (t[9].Is("$EXTMAX")) {
      EXPECT_DOUBLE_EQ(t[20].AsDouble(), 4);
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"$ACADVER", "$EXTMIN", "$EXTMAX"}));
  EXPECT_TRUE(r.At("ENDSEC"));
  // The first FindSection reaches ENTITIES. The second finds none and leaves the reader at its
  // end.
  r.FindSection();
  EXPECT_EQ(r.Section, dsEntities);
  r.FindSection();
  EXPECT_EQ(r.Section, dsNone);
  EXPECT_TRUE(r.AtEnd());
}

// Reading stops on the EOF pair, so the second section and the junk after it are never read.
TEST(DxfReader, StopsAtTheEofPairAndReadsNothingBeyond) {
  const std::string text = Entities({Line(0, 0, 1, 1)}) + Pairs({{0, "EOF"}}) +
                           Section("ENTITIES", Line(5, 5, 6, 6)) + "junk\nbeyond\n";
  TDXFRead r(TDxfBytes{text});
  ASSERT_EQ(r.Section, dsEntities);
  int pairs = 0;
  while (r.ReadPair()) ++pairs;
  EXPECT_GT(pairs, 5);
  EXPECT_TRUE(r.AtEnd());
  EXPECT_FALSE(r.Malformed());
  EXPECT_FALSE(r.ReadPair());
  r.FindSection();
  EXPECT_EQ(r.Section, dsNone);
  // Restart reads the file again from its start.
  r.Restart();
  EXPECT_EQ(r.Section, dsEntities);
  EXPECT_FALSE(r.AtEnd());
}

// The trailing "20\n" is a code with no value line: the file simply ends and is not counted as
// damaged.
TEST(DxfReader, EveryLoopEndsAtTheEndOfTheFile) {
  // A file cut inside an entity, without ENDSEC and EOF.
  TDXFRead r(TDxfBytes{Pairs({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {10, "1"}}) + "20\n"});
  TDxfEntityTable t;
  EXPECT_EQ(r.CollectEntity(0, t), 0);
  EXPECT_TRUE(t[0].Is("LINE"));
  EXPECT_TRUE(r.AtEnd());
  EXPECT_FALSE(r.Malformed());
  // Nothing more is collected and no search runs on.
  t.Clear();
  // At the end, each later call returns 0 and collects nothing.
  EXPECT_EQ(r.CollectEntity(0, t), 0);
  EXPECT_FALSE(t.Has(0));
  EXPECT_EQ(r.CollectEntity(9, t), 0);
  r.FindSection();
  EXPECT_EQ(r.Section, dsNone);
}

// A code line that is no number, or has a blank inside, marks the file damaged. A lone CR is not a
// line end, so those cases never find a proper code line. Trailing blank lines and empty input are
// not damage, and every case ends AtEnd.
TEST(DxfReader, ACodeLineThatIsNoNumberEndsReadingAsDamage) {
  struct {
    const char* Text;
    bool Malformed;
  } cases[] = {
      {"0\nSECTION\n2\nENTITIES\nLINE\n8\n", true},
      {"0\nSECTION\n2\nENTITIES\n1 0\nx\n", true},
      {"0\nSECTION\n2\nENTITIES\n10\r1.0\r", true},  // old Mac line ends are not read
      {"0\nSECTION\n2\nENTITIES\n0\nENDSEC\n\n\n  \n", false},  // blank lines at the end
      {"", false},
  };
  for (const auto& c : cases) {
    TDXFRead r(TDxfBytes{c.Text});
    while (r.ReadPair()) {
    }
    EXPECT_EQ(r.Malformed(), c.Malformed) << c.Text;
    EXPECT_TRUE(r.AtEnd());
  }
}

// The 22-byte binary header is recognised: no section is searched for and the reader is at its end
// at once.
TEST(DxfReader, TellsTheBinaryFormApart) {
  TDXFRead binary(TDxfBytes{std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "\x00\x00SECTION"});
  EXPECT_TRUE(binary.IsBinary());
  EXPECT_EQ(binary.Section, dsNone);
  EXPECT_TRUE(binary.AtEnd());
  TDXFRead ascii(TDxfBytes{File({Entities({})})});
  EXPECT_FALSE(ascii.IsBinary());
  EXPECT_EQ(ascii.Section, dsEntities);
}

// A UTF-8 byte order mark ahead of the first code line is skipped.
TEST(DxfReader, SkipsAByteOrderMark) {
  TDXFRead r(TDxfBytes{"\xEF\xBB\xBF" + File({Entities({})})});
  EXPECT_EQ(r.Section, dsEntities);
  EXPECT_FALSE(r.Malformed());
}

// The path constructor raises EFOpenError when the file cannot be opened.
TEST(DxfReader, AFileThatCannotBeOpenedRaisesTheFileError) {
  EXPECT_THROW(TDXFRead("/nonexistent/dir/none.dxf"), EFOpenError);
}

// An empty value converts to 0 and "". Is compares only strings, so a double 2.5 never matches
// "2.5", and AsDouble does not parse a string's text.
TEST(DxfValue, ConvertsBetweenItsKinds) {
  TDxfValue empty;
  EXPECT_EQ(empty.AsDouble(), 0);
  EXPECT_EQ(empty.AsInteger(), 0);
  EXPECT_EQ(empty.AsString(), "");
  TDxfValue d;
  d.Kind = TDxfValue::vkDouble;
  d.Double = 2.5;
  EXPECT_EQ(d.AsInteger(), 2);  // half to even
  EXPECT_EQ(d.AsString(), "2.5");
  EXPECT_FALSE(d.Is("2.5"));
  TDxfValue s;
  s.Kind = TDxfValue::vkString;
  s.String = "12";
  EXPECT_EQ(s.AsDouble(), 0);
  EXPECT_TRUE(s.Is("12"));
}

// ---- the file read in chunks ----

// A file beside the tests, removed when the test ends.
class TTempDxf {
 public:
  // The process id and test name make the path distinct, so concurrent runs cannot write the same
  // file.
  explicit TTempDxf(const std::string& text) : FPath(::testing::TempDir() + "dxf_read_" + std::to_string(::getpid()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dxf") {
    // Binary mode writes "\r\n" as given, so the bytes on disk match the in-memory text.
    std::ofstream out(FPath, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  // The file is removed when the test ends, pass or fail.
  ~TTempDxf() { std::remove(FPath.c_str()); }
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

// A copy of one pair, so two reads can be compared; the defaulted == compares code, kind and text.
struct TPairSeen {
  uint16_t Code;
  TDxfValue::TKind Kind;
  std::string Text;
  bool operator==(const TPairSeen&) const = default;
};

// The reader already stands on a pair, so do-while records it before the first ReadPair. The
// reader is left at its end.
std::vector<TPairSeen> AllPairs(TDXFRead& r) {
  std::vector<TPairSeen> pairs;
  do pairs.push_back({r.GroupCode, r.Value.Kind, r.Value.AsString()});
  while (r.ReadPair());
  return pairs;
}

// A comment pair ("999") whose value line ends with its '\r' at offset At of the
// file, when added to Text: the line end then straddles a chunk boundary.
void AddCommentEndingAt(std::string& Text, size_t At) {
  // Example: with Text 100 bytes long and At 200, valueStart is 105, so 95 'c' fill offsets 105 to
  // 199 and the '\r' falls at 200. The ASSERT returns early when At leaves no room.
  const size_t valueStart = Text.size() + 5;  // "999\r\n"
  ASSERT_GT(At, valueStart);
  Text += "999\r\n" + std::string(At - valueStart, 'c') + "\r\n";
}

TEST(DxfReader, AFileReadInChunksGivesThePairsOfTheWholeFile) {
  // The chunk size, 1 MiB, is the boundary the comments are aimed at.
  constexpr size_t kChunk = size_t(1) << 20;
  std::string text = Pairs({{0, "SECTION"}, {2, "ENTITIES"}}, "\r\n");
  int n = 0;
  // Entities between comments of many lengths, so that lines of every kind meet
  // the chunk boundaries.
  const auto lines = [&](size_t upTo) {
    while (text.size() < upTo) {
      // n rises with each entity, so the comment length 500 + (n * 37) % 700 ranges from 500 to
      // 1199 and shifts the line ends against the boundaries.
      const double v = n++ * 0.25;
      text += Pairs({{0, "LINE"}, {8, "0"}, {10, std::to_string(v)}, {20, std::to_string(-v)}, {11, "1.5"},
                     {999, std::string(500 + (n * 37) % 700, 'c')}, {21, "2"}},
                    "\r\n");
    }
  };
  // Stopping 2000 bytes short of a boundary leaves room for the aimed comment that follows.
  lines(kChunk - 2000);
  AddCommentEndingAt(text, kChunk - 1);  // '\r' last in the first chunk, '\n' first in the next
  lines(2 * kChunk - 2000);
  AddCommentEndingAt(text, 2 * kChunk - 2);  // the whole line end just before the boundary
  lines(2 * kChunk + 1000);
  text += Pairs({{0, "ENDSEC"}, {0, "EOF"}}, "\r\n");

  TTempDxf file(text);
  TDXFRead fromFile(file.Path());
  TDXFRead inMemory(TDxfBytes{text});
  ASSERT_EQ(fromFile.Section, dsEntities);
  const std::vector<TPairSeen> seen = AllPairs(fromFile);
  EXPECT_GT(seen.size(), 10000u);
  // File and memory readers must yield the same pairs, with no line cut.
  EXPECT_TRUE(seen == AllPairs(inMemory));
  EXPECT_FALSE(fromFile.Malformed());
  EXPECT_EQ(fromFile.LinesCut(), 0);
  // Restart reads the file again from its start.
  fromFile.Restart();
  EXPECT_EQ(fromFile.Section, dsEntities);
  EXPECT_TRUE(AllPairs(fromFile) == seen);
}

TEST(DxfReader, AValueLongerThanAnyKeepsItsHeadAndTheFileReadsOn) {
  // The value is longer than kMaxLineBytes, so only its head is kept and LinesCut counts it once.
  // The rest is skipped, and the next entity reads normally from both sources.
  const size_t kLong = 3 * (size_t(1) << 20) + 7;  // across several chunks
  std::string value(kLong, 'x');
  value.replace(0, 5, "head:");
  const std::string text = Pairs({{0, "SECTION"}, {2, "ENTITIES"}}) + Entity("TEXT", "0", {{10, "1"}, {1, value}}) +
                           Line(1, 2, 3, 4) + Pairs({{0, "ENDSEC"}, {0, "EOF"}});
  TTempDxf file(text);
  for (int inMemory = 0; inMemory < 2; ++inMemory) {
    SCOPED_TRACE(inMemory);
    std::unique_ptr<TDXFRead> r =
        inMemory ? std::make_unique<TDXFRead>(TDxfBytes{text}) : std::make_unique<TDXFRead>(file.Path());
    TDxfEntityTable t;
    ASSERT_EQ(r->CollectEntity(0, t), 0);
    EXPECT_TRUE(t[0].Is("TEXT"));
    ASSERT_EQ(t[1].String.size(), TDXFRead::kMaxLineBytes);
    EXPECT_EQ(t[1].String.substr(0, 5), "head:");
    EXPECT_EQ(r->LinesCut(), 1);
    t.Clear();
    r->CollectEntity(0, t);
    EXPECT_TRUE(t[0].Is("LINE"));
    EXPECT_EQ(t[21].AsDouble(), 4);
    EXPECT_TRUE(r->At("ENDSEC"));
    EXPECT_FALSE(r->Malformed());
  }
  // A long last line without a line break ends the file the same way.
  TTempDxf unfinished(Pairs({{0, "SECTION"}, {2, "ENTITIES"}, {0, "TEXT"}}) + "  1\n" + value);
  TDXFRead r(unfinished.Path());
  TDxfEntityTable t;
  r.CollectEntity(0, t);
  EXPECT_EQ(t[1].String.size(), TDXFRead::kMaxLineBytes);
  EXPECT_TRUE(r.AtEnd());
  EXPECT_FALSE(r.Malformed());
}

TEST(DxfReader, MemoryStaysBoundedWhateverTheFileOrAValueHolds) {
  // Without byte counting the bound cannot be measured, so the test is skipped.
  if (!AllocatorCountsBytes()) GTEST_SKIP() << "the allocator does not count its bytes here";
  // 16 MB of file, 12 MB of it one value: the reader holds a chunk and a value's head.
  const std::string text = Pairs({{0, "SECTION"}, {2, "ENTITIES"}}) +
                           Entity("TEXT", "0", {{10, "1"}, {1, std::string(12 << 20, 'x')}}) +
                           [] {
                             std::string lines;
                             for (int i = 0; lines.size() < (4u << 20); ++i) lines += Line(i, i, i + 1, i + 1);
                             return lines;
                           }() +
                           Pairs({{0, "ENDSEC"}, {0, "EOF"}});
  TTempDxf file(text);
  // The baseline is taken after the text and the file exist, so only the reader's allocations
  // count.
  const auto before = static_cast<int64_t>(AllocatedBytes());
  int64_t most = 0;
  {
    TDXFRead r(file.Path());
    for (int pairs = 0; r.ReadPair(); ++pairs)
      if (pairs < 16 || pairs % 256 == 0) most = std::max(most, static_cast<int64_t>(AllocatedBytes()) - before);
    EXPECT_EQ(r.LinesCut(), 1);
    EXPECT_FALSE(r.Malformed());
  }
  // A 16 MB file with a 12 MB value must stay under 4 MiB: one chunk and a value's head.
  EXPECT_LT(most, int64_t(4) << 20);
}

}  // namespace
