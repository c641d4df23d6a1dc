// Texts longer than a drawing file keeps: which fields are counted strings, the
// messages that refuse such texts at entry, and a save of texts a host set longer
// by code, which writes the file shortened and tells the user which shapes lost text.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "CadHost.h"
#include "components/Services.h"
#include "document/StreamHelpers.h"
#include "io/Streams.h"
#include "shapes/Rectangle.h"
#include "shapes/RuleLine.h"
#include "shapes/TextShape.h"

namespace {

// n Chinese characters of three bytes each.
std::string Chinese(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "中";
  return s;
}

// Every byte sequence of S is a whole UTF-8 character.
bool WholeCharacters(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---- which fields are counted strings ----

TEST(StoredTextLimit, TextsOfShapesAreCountedStringsAndListsAreLimitedPerLine) {
  TCadHost host;
  TMyShape* plain = host.AddShape({{1, 1}, {2, 2}});
  TMyText* text = host.AddShapeOf<TMyText>({{1, 1}, {9, 1}, {9, 9}, {1, 9}});
  TMyRuleLine* rule = host.AddShapeOf<TMyRuleLine>({{1, 1}, {9, 9}});
  struct Case {
    const TObject* Instance;
    const char* Path;
    size_t MaxBytes;
    bool PerLine;
  } cases[] = {
      {plain, "Name", 255, false},      {plain, "Caption", 255, false},   {plain, "Info", 255, false},
      {plain, "Font.Name", 255, false}, {plain, "MultiInfo", 255, true},  {text, "Lines", 255, true},
      {text, "Caption", 255, false},    {rule, "UserInfo", 255, false},
      // Not counted strings: a plain shape has no lines, the control's own texts
      // (page header, footer) are not stored, numbers are no texts.
      {plain, "Lines", 0, false},       {plain, "UserInfo", 0, false},    {&host.CAD(), "PageHead", 0, false},
      {&host.CAD(), "Caption", 0, false}, {plain, "Tag", 0, false},       {nullptr, "Caption", 0, false},
  };
  for (const Case& c : cases) {
    const TStoredTextLimit limit = StoredTextLimit(c.Instance, c.Path);
    EXPECT_EQ(limit.MaxBytes, c.MaxBytes) << c.Path;
    EXPECT_EQ(limit.PerLine, c.PerLine) << c.Path;
  }
}

TEST(StoredTextLimit, RefusalNamesTheFieldTheLimitAndTheLine) {
  EXPECT_EQ(StoredTextRefusal("Caption", std::string(255, 'x'), {255, false}), "");
  EXPECT_EQ(StoredTextRefusal("Caption", std::string(300, 'x'), {0, false}), "");
  EXPECT_EQ(StoredTextRefusal("Caption", std::string(300, 'x'), {255, false}),
            "\"Caption\" takes at most 255 bytes (85 Chinese characters), as a drawing file keeps no more; "
            "this text has 300 bytes.");
  // Lists: each line on its own, whatever the whole list's length; line ends of
  // either kind.
  const std::string fits = std::string(255, 'a') + "\r\n" + std::string(255, 'b') + "\n" + Chinese(85);
  EXPECT_EQ(StoredTextRefusal("Lines", fits, {255, true}), "");
  EXPECT_EQ(StoredTextRefusal("Lines", "short\n" + Chinese(100) + "\nshort", {255, true}),
            "Line 2 of \"Lines\" has 300 bytes; a drawing file keeps at most 255 bytes (85 Chinese characters) of "
            "each line.");
}

// ---- counted strings cut on a character boundary, and noted ----

TEST(ShortenedTexts, TheOutermostScopeCollectsOwnersAndFieldsOnce) {
  TShortenedTexts outer;
  EXPECT_TRUE(outer.Collecting());
  TMemoryStream s;
  {
    TShortenedTexts inner;  // a stream save inside a file save
    EXPECT_FALSE(inner.Collecting());
    TShortenedTexts::SetOwner("Shape1");
    WriteCountedString(s, std::string(300, 'x'), "Lines");
    WriteCountedString(s, std::string(300, 'y'), "Lines");  // a second long line of one list
    WriteCountedString(s, "short", "Caption");
    WriteCountedString(s, std::string(256, 'z'), "Info");
    TShortenedTexts::SetOwner("Shape2");
    WriteCountedString(s, std::string(255, 'w'), "Caption");  // fits exactly
    TShortenedTexts::SetOwner("Shape3");
    WriteCountedString(s, Chinese(86), "Caption");
    EXPECT_TRUE(inner.Entries().empty());
  }
  ASSERT_EQ(outer.Entries().size(), 3u);
  EXPECT_EQ(outer.Message(),
            "The drawing was saved, but a drawing file keeps at most 255 bytes of a text (85 Chinese characters), "
            "so these texts were shortened:\nShape1: Lines, Info\nShape3: Caption");
}

TEST(ShortenedTexts, WithoutAScopeNothingIsNotedAndLongListsOfOwnersAreCounted) {
  TMemoryStream s;
  WriteCountedString(s, std::string(300, 'x'), "Caption");  // no save around it: no one to tell
  TShortenedTexts log;
  for (int i = 0; i < 25; ++i) {
    TShortenedTexts::SetOwner("Shape" + std::to_string(i));
    WriteCountedString(s, std::string(300, 'x'), "Caption");
  }
  const std::string message = log.Message();
  EXPECT_TRUE(Contains(message, "\nShape19: Caption\nand 5 more."));
  EXPECT_FALSE(Contains(message, "Shape20"));
}

// ---- a save of texts set longer by code ----

class LongTexts : public ::testing::Test {
 protected:
  TCadHost host;
  TMyCAD& cad = host.CAD();
  QTemporaryDir dir;
  std::string Path(const char* name) { return QDir(dir.path()).filePath(name).toStdString(); }
};

TEST_F(LongTexts, ASaveWritesTheFileShortenedAndTellsWhichShapesLostText) {
  // A word-wrapped paragraph of 100 Chinese characters, as a host sets it.
  TMyText* text = host.AddShapeOf<TMyText>({{10, 10}, {110, 10}, {110, 60}, {10, 60}});
  text->SetWordWrap(true);
  text->Lines()->Add(Chinese(100));
  text->Lines()->Add("second line");
  TMyRectangle* box = host.AddShapeOf<TMyRectangle>({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
  box->SetCaption(std::string(300, 'c'));
  box->SetInfo("a" + Chinese(100));  // 301 bytes: the 85th character would straddle the limit
  box->Font()->SetName(std::string(300, 'f'));
  box->MultiInfo()->Add("fits");
  box->MultiInfo()->Add(std::string(256, 'm'));
  box->UserData()->Add("key", std::string(400, 'v'));
  TMyRuleLine* rule = host.AddShapeOf<TMyRuleLine>({{1, 1}, {50, 50}});
  rule->SetUserInfo(Chinese(90));
  TMyShape* fine = host.AddShapeOf<TMyRectangle>({{1, 1}, {2, 1}, {2, 2}, {1, 2}});
  fine->SetCaption(std::string(255, 'k'));
  cad.UserData()->Add(std::string(300, 'K'), "v");
  cad.AddLayer(std::string(256, 'L'), true);

  const std::string file = Path("long.qirn");
  ASSERT_TRUE(cad.SaveToFile(file));
  // One message for the one save, naming the shapes and their fields.
  ASSERT_EQ(host.Messages().Texts().size(), 1u);
  const std::string message = host.Messages().Texts()[0];
  EXPECT_TRUE(Contains(message, "the drawing: UserData")) << message;
  EXPECT_TRUE(Contains(message, "\nlayer LLLL")) << message;
  EXPECT_TRUE(Contains(message, "\n" + text->Name() + ": Lines\n")) << message;
  EXPECT_TRUE(Contains(message, "\n" + box->Name() + ": Caption, Font.Name, Info, UserData, MultiInfo\n")) << message;
  EXPECT_TRUE(Contains(message, "\n" + rule->Name() + ": UserInfo")) << message;
  EXPECT_FALSE(Contains(message, fine->Name())) << message;
  // A save to a stream tells as well.
  TMemoryStream stream;
  ASSERT_TRUE(cad.SaveToStream(stream));
  ASSERT_EQ(host.Messages().Texts().size(), 2u);
  EXPECT_EQ(host.Messages().Texts()[1], message);

  // The file format is as before: the texts come back cut on a character boundary.
  TCadHost other;
  ASSERT_TRUE(other.CAD().LoadFromFile(file));
  auto* t = dynamic_cast<TMyText*>(other.CAD().GetShapeByIndex(0));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Lines()->Strings(0), Chinese(85));
  EXPECT_EQ(t->Lines()->Strings(1), "second line");
  TMyShape* b = other.CAD().GetShapeByIndex(1);
  EXPECT_EQ(b->Caption(), std::string(255, 'c'));
  EXPECT_EQ(b->Info(), "a" + Chinese(84));  // 253 bytes, never half a character
  EXPECT_TRUE(WholeCharacters(b->Info()));
  EXPECT_EQ(b->UserData()->Items[0].Value.size(), 255u);
  EXPECT_EQ(b->MultiInfo()->Strings(1), std::string(255, 'm'));
  EXPECT_EQ(dynamic_cast<TMyRuleLine*>(other.CAD().GetShapeByIndex(2))->UserInfo(), Chinese(85));
  EXPECT_EQ(other.CAD().GetShapeByIndex(3)->Caption(), std::string(255, 'k'));

  // The drawing as loaded fits: its save tells nothing.
  other.Messages().Calls.clear();
  TMemoryStream again;
  ASSERT_TRUE(other.CAD().SaveToStream(again));
  EXPECT_TRUE(other.Messages().Calls.empty());
}

// A shape whose record cannot be written after its long caption.
class TUnwritableAfterCaption : public TMyShape {
 public:
  using TMyShape::TMyShape;
  void WriteToStream(TStream& Stream) override {
    TMyShape::WriteToStream(Stream);
    throw EWriteError("Stream write error");
  }
};

TEST_F(LongTexts, AFailedSaveTellsNothingOfShortenedTexts) {
  TMyShape* shape = host.AddShape({{1, 1}, {2, 2}}, std::make_unique<TUnwritableAfterCaption>(&cad));
  ASSERT_NE(shape, nullptr);
  shape->SetCaption(std::string(300, 'c'));
  TMemoryStream stream;
  EXPECT_FALSE(cad.SaveToStream(stream));
  EXPECT_FALSE(cad.SaveToFile(Path("failed.qirn")));
  EXPECT_TRUE(host.Messages().Calls.empty());
}

}  // namespace
