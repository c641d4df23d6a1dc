// Stand-ins for the Windows face names and the glyph check of window fonts.
#include <gtest/gtest.h>

#include <QFontInfo>

#include "graphics/FontNames.h"
#include "graphics/Graphics.h"

TEST(FontNamesTest, KnownFacesGoToInstalledFamilies) {
  struct Case {
    const char* face;
    const char* family;
  } cases[] = {
      {"\xe5\xae\x8b\xe4\xbd\x93", kCjkFamily},  // SongTi
      {"SimSun", kCjkFamily},
      {"MS Sans Serif", "DejaVu Sans"},
      {"Arial", "DejaVu Sans"},
      {"Book Antiqua", "DejaVu Serif"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FontStandIn(c.face), c.family) << c.face;
    EXPECT_EQ(ResolveFontFamily(c.face).toStdString(), c.family) << c.face;
    TFont f;
    f.SetName(c.face);
    EXPECT_EQ(QFontInfo(f.ToQFont()).family().toStdString(), c.family) << c.face;
  }
  EXPECT_EQ(FontStandIn("No Such Face"), "");
}

TEST(FontNamesTest, WindowFontsCarryTheChineseGlyphs) {
  const std::string chinese = "文件(&F) 编辑 排列 选项 缩放 窗口 关于 没有选择图形或者选择了太多的图形！";
  for (const char* face : {"\xe5\xae\x8b\xe4\xbd\x93", "MS Sans Serif", "Arial", "Book Antiqua"}) {
    const QFont font = WindowFont(face, 9);
    EXPECT_TRUE(MissingGlyphs(font, chinese).empty()) << face;
    EXPECT_TRUE(MissingGlyphs(font, "Ordelyn 1.0 (x,y)").empty()) << face;
  }
  // A family without CJK glyphs alone misses them: the check is not a rubber stamp.
  QFont latin("DejaVu Sans");
  latin.setFamilies({"DejaVu Sans"});
  EXPECT_EQ(MissingGlyphs(latin, "A文B件").size(), 2u);
}
