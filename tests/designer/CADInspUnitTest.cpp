#include "CADInspUnit.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "CadHost.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "document/UserData.h"

namespace {

TEST(CADInspDictionary, LabelsByPropertyName) {
  const std::pair<const char*, const char*> cases[] = {
      {"Angle", "角度"},           {"Caption", "标题"},        {"UserData", "自定义数据"},
      {"DragTrace", "拖动路径"},    {"CopyMode", "拷贝模式值"}, {"PenStyleJoinType", "画笔连接点类型"},
      {"GrayScale", "GrayScale"}, {"fsBold", "加粗"},          {"BkColor", "背影颜色"},
      {"angle", ""},               {"NoSuchProperty", ""},     {"", ""},  // exact, case-sensitive; empty slots never match
  };
  for (const auto& [name, label] : cases) EXPECT_EQ(TCADInspFrm::LabelOf(name), label) << name;
}

TEST(CADInspDictionary, SlotsOneTo138AreFilledAndTheRestEmpty) {
  const auto& table = TCADInspFrm::Dictionary();
  for (size_t i = 0; i < table.size(); ++i) {
    const bool filled = i >= 1 && i <= 138;
    EXPECT_EQ(!table[i].EnglishName.empty(), filled) << i;
    EXPECT_EQ(!table[i].ChineseLabel.empty(), filled) << i;
  }
  EXPECT_EQ(table[1].EnglishName, "Angle");
  EXPECT_EQ(table[70].EnglishName, "CopyMode");
  EXPECT_EQ(table[120].EnglishName, "DragTrace");
  EXPECT_EQ(table[121].EnglishName, "DragTrace");
  EXPECT_EQ(table[138].EnglishName, "PenStyleJoinType");
}

TEST(CADInspAngle, ShownInWholeDegrees) {
  const std::pair<const char*, const char*> cases[] = {
      {"0.5236", "30"}, {"", "0"},         {"0", "0"},      {"-1.5707963", "-90"}, {"3.14159265358979", "180"},
      {"abc", "0"},     {"1E300", "0"},    {"NAN", "0"},
      {"0.0436332312998582", "2"},  // 2.5 degrees: half to even
      {"0.0453785605518526", "3"},  // 2.6 degrees: rounded, not cut
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(TCADInspFrm::AngleShown(text), shown) << text;
}

TEST(CADInspAngle, TakenAsTheTurnThatEndsAtTheTypedAngle) {
  const double pi = std::numbers::pi;
  struct Case {
    const char* typed;
    double current;
    double turn;
  };
  const Case cases[] = {
      {"45", 0.5236, pi / 4 - 0.5236},
      {"0", 0.5236, -0.5236},
      {"-90", 0, -pi / 2},
      {"30", pi / 6, 0},
  };
  for (const Case& c : cases) {
    const long double turn = StrToFloat(TCADInspFrm::AngleTaken(c.typed, c.current));
    EXPECT_NEAR(double(turn), c.turn, 1e-9) << c.typed;
  }
  for (const char* bad : {"12.5", "", "forty", "1e3"})
    EXPECT_THROW(TCADInspFrm::AngleTaken(bad, 0), EConvertError) << bad;
}

TEST(CADInspUserData, SummaryShowsWhetherThereIsAnyPair) {
  TUserData data;
  EXPECT_EQ(TCADInspFrm::UserDataShown(&data), "(Empty)");
  EXPECT_EQ(TCADInspFrm::UserDataShown(nullptr), "(Empty)");
  data.Add("key", "value");
  EXPECT_EQ(TCADInspFrm::UserDataShown(&data), "(Text)");
}

}  // namespace
