/*
 * Tests the rule line shape, a line that measures its own length and writes it beside itself. Each
 * test builds a rule in a TCadHost, either standing alone or added to the drawing through AddRule,
 * and then checks one behaviour. The behaviours covered are defaults, painting into an image, the
 * text angle, handle dragging, copying, the stream record and drawing with the mouse. Painting
 * tests count non-white pixels in rectangles of the rendered image rather than comparing whole
 * images, so small font differences do not break them.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "CadHost.h"
#include "CadMouse.h"
#include "RenderHelper.h"
#include "shapes/RuleLine.h"
#include "io/Streams.h"

namespace {

constexpr float kPiF = std::numbers::pi_v<float>;

// Any pixel that is not pure white counts as ink, so anti-aliased edges count too.
bool IsInk(const QImage& image, int x, int y) { return PixelOf(image, x, y) != clWhite; }

// Counts ink in the half-open rectangle: rows Top to Bottom-1 and columns Left to Right-1.
int InkIn(const QImage& image, const TRect& r) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (IsInk(image, x, y)) ++n;
  return n;
}

std::string BytesOf(const TMemoryStream& s) { return std::string(s.Bytes().begin(), s.Bytes().end()); }

// A rule line in the drawing from A to B (logical units), in black.
TMyRuleLine* AddRule(TCadHost& host, TMyPoint A, TMyPoint B) {
  // AddShape returns the base shape type; the cast holds because the shape handed in is a
  // TMyRuleLine. Pen and font are set to black so that IsInk sees every stroke.
  auto* rule = static_cast<TMyRuleLine*>(host.AddShape({A, B}, std::make_unique<TMyRuleLine>(&host.CAD())));
  rule->Pen()->SetColor(clBlack);
  rule->Font()->SetColor(clBlack);
  return rule;
}

// The rule keeps its own ADouble heads even though the control's style is ALeft, but it takes the
// control's arrow offset of 4. The last three published properties must come in the order listed.
TEST(RuleLine, StartsWithItsOwnHeadsFontAndTicks) {
  TCadHost host;
  host.CAD().SetArrowOffset(4);
  host.CAD().SetArrowStyle(ALeft);
  TMyRuleLine rule(&host.CAD());
  EXPECT_EQ(rule.ArrowStyle(), ADouble);
  EXPECT_EQ(rule.ArrowAngle(), 10);
  EXPECT_EQ(rule.ArrowLength(), 20);
  EXPECT_EQ(rule.ArrowOffset(), 4);
  EXPECT_EQ(rule.Font()->Size(), 8);
  EXPECT_EQ(rule.TickStyle(), tsLine);
  EXPECT_FALSE(rule.ShowUserInfo());
  EXPECT_TRUE(rule.UserInfo().empty());
  std::vector<std::string> names;
  for (const TPropInfo* p : TMyRuleLine::StaticClassInfo().GetPropList()) names.push_back(p->Name());
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
            (std::vector<std::string>{"ShowUserInfo", "TickStyle", "UserInfo"}));
}

TEST(RuleLine, PaintingMeasuresAndWritesTheLengthAboveTheLine) {
  TCadHost host;
  host.CAD().SetTheUNIT(mm);
  host.CAD().SetRatio(1);
  // With millimetres and ratio 1, a span of 96 units is expected to read as 25.40 mm.
  TMyRuleLine* rule = AddRule(host, {20, 60}, {116, 60});  // one inch
  const QImage image = RenderShape(*rule, 200, 120);
  EXPECT_EQ(rule->Info(), "    25.40 mm");
  // Text centred above the line, 3 pixels clear of it; nothing of it below.
  EXPECT_GT(InkIn(image, TRect{30, 30, 106, 57}), 20);
  EXPECT_EQ(InkIn(image, TRect{42, 62, 94, 120}), 0);
  // The split at x = 68 is the midpoint of 20..116, so ink on both sides shows the text is centred
  // on the line.
  const int left = InkIn(image, TRect{30, 30, 68, 57}), right = InkIn(image, TRect{68, 30, 106, 57});
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
}

// Line angles strictly between pi/2 and 3pi/2 get pi added, so pi becomes 2pi, 0.75pi becomes
// 1.75pi and 1.25pi becomes 2.25pi. The angles pi/2, 3pi/2, 0 and 1.75pi are returned unchanged.
TEST(RuleLine, TextTurnsSoThatItNeverStandsOnItsHead) {
  struct Case {
    float Line, Text;
  } cases[] = {
      {0, 0},
      {kPiF / 2, kPiF / 2},          // drawn straight down: text runs downwards
      {kPiF, 2 * kPiF},              // right to left: upright
      {3 * kPiF / 2, 3 * kPiF / 2},  // straight up: text runs upwards
      {kPiF * 0.75f, kPiF * 1.75f},
      {kPiF * 1.25f, kPiF * 2.25f},
      {kPiF * 1.75f, kPiF * 1.75f},
  };
  for (const Case& c : cases) EXPECT_NEAR(TMyRuleLine::TextAngle(c.Line), c.Text, 1e-5) << c.Line;
}

// Angle is stored as the direction from A to B, so a right-to-left line reads pi and an upward one
// reads 3pi/2. Only the horizontal case is checked for where the text lands.
TEST(RuleLine, PaintingStoresTheLineDirectionAndKeepsTheTextUpright) {
  TCadHost host;
  struct Case {
    TMyPoint A, B;
    float Angle;
  } cases[] = {
      {{150, 60}, {30, 60}, kPiF},
      {{90, 10}, {90, 110}, kPiF / 2},
      {{90, 110}, {90, 10}, 3 * kPiF / 2},
  };
  for (const Case& c : cases) {
    TMyRuleLine* rule = AddRule(host, c.A, c.B);
    const QImage image = RenderShape(*rule, 200, 120);
    EXPECT_NEAR(rule->Angle(), c.Angle, 1e-5);
    if (c.A.Y == c.B.Y) {
      // Right to left, the text still stands above the line.
      EXPECT_GT(InkIn(image, TRect{50, 30, 130, 57}), 20);
      EXPECT_EQ(InkIn(image, TRect{53, 62, 127, 120}), 0);
    }
  }
}

// While ShowUserInfo is set, painting draws UserInfo and leaves Info as it was. Once it is
// cleared, the next paint overwrites Info with the measured length.
TEST(RuleLine, UserTextReplacesTheMeasureAndLeavesInfoAlone) {
  TCadHost host;
  TMyRuleLine* rule = AddRule(host, {20, 60}, {180, 60});
  rule->SetInfo("last");
  rule->SetUserInfo("W");
  rule->SetShowUserInfo(true);
  const QImage user = RenderShape(*rule, 200, 120);
  EXPECT_EQ(rule->Info(), "last");
  rule->SetShowUserInfo(false);
  const QImage measured = RenderShape(*rule, 200, 120);
  EXPECT_NE(rule->Info(), "last");
  // One letter takes far less ink than the measured length.
  EXPECT_LT(InkIn(user, TRect{30, 20, 170, 57}), InkIn(measured, TRect{30, 20, 170, 57}));
}

// The probes at (20,52) and (180,68) lie 8 pixels off the ends, where only the ticks are drawn.
// The probes near x = 38 and x = 162 lie inside the arrow heads.
TEST(RuleLine, TicksFollowTheTickStyleWhileTheHeadsStay) {
  TCadHost host;
  TMyRuleLine* rule = AddRule(host, {20, 60}, {180, 60});
  for (TTickStyle style : {tsLine, tsNone}) {
    rule->SetTickStyle(style);
    const QImage image = RenderShape(*rule, 200, 120);
    const bool ticks = style == tsLine;
    EXPECT_EQ(IsInk(image, 20, 52), ticks);  // 8 pixels above each end
    EXPECT_EQ(IsInk(image, 180, 68), ticks);
    EXPECT_TRUE(IsInk(image, 38, 62));   // the heads are there either way
    EXPECT_TRUE(IsInk(image, 162, 58));
  }
}

TEST(RuleLine, TicksStandAcrossATurnedLine) {
  TCadHost host;
  // Arrows are turned off, so any ink at the ends comes from the ticks alone. On a vertical line
  // the ticks run horizontally, to x = 32 and x = 48.
  TMyRuleLine* rule = AddRule(host, {40, 20}, {40, 100});  // straight down
  rule->SetArrowStyle(ANone);
  const QImage image = RenderShape(*rule, 200, 120);
  EXPECT_TRUE(IsInk(image, 32, 20));
  EXPECT_TRUE(IsInk(image, 48, 100));
  EXPECT_FALSE(IsInk(image, 40, 10));  // not along the line
}

TEST(RuleLine, DraggingAnEndReMeasuresAtOnce) {
  TCadHost host;
  host.CAD().SetTheUNIT(mm);
  TMyRuleLine* rule = AddRule(host, {0, 0}, {100, 0});
  // HandleIndex picks the second point as the one that ResizeByHandle moves.
  rule->HandleIndex = 1;
  rule->ResizeByHandle(TMyPoint{100, 0}, TMyPoint{-100, -100});
  // Angle from the arc tangent of the slope: not yet the line's direction.
  EXPECT_NEAR(rule->Angle(), kPiF / 4, 1e-6);
  EXPECT_EQ(rule->Info(), "37.42 mm");  // trimmed
  // The handle moves to {0,50} while the first point stays at {0,0}. That makes the line vertical,
  // so the angle is pi/2 and the centre is the midpoint {0,25}.
  rule->ResizeByHandle(TMyPoint{-100, -100}, TMyPoint{0, 50});
  EXPECT_NEAR(rule->Angle(), kPiF / 2, 1e-6);
  EXPECT_EQ(rule->Centre, (TMyPoint{0, 25}));
  // A plain line does no such thing.
  TMyLine line(&host.CAD());
  line.Points = {{0, 0}, {100, 0}};
  line.HandleIndex = 1;
  line.ResizeByHandle(TMyPoint{100, 0}, TMyPoint{-100, -100});
  EXPECT_TRUE(line.Info().empty());
  EXPECT_EQ(line.Angle(), 0);
}

// CopyFrom takes UserInfo and the arrow style but resets ShowUserInfo and TickStyle to their
// defaults. RestoreFrom keeps both the target's user text and its flag.
TEST(RuleLine, CopyKeepsTheUserTextButNotTheFlags) {
  TCadHost host;
  TMyRuleLine source(&host.CAD());
  source.SetUserInfo("span");
  source.SetShowUserInfo(true);
  source.SetTickStyle(tsNone);
  source.SetArrowStyle(ALeft);
  TMyRuleLine copy(&host.CAD());
  copy.CopyFrom(source);
  EXPECT_EQ(copy.UserInfo(), "span");
  EXPECT_FALSE(copy.ShowUserInfo());
  EXPECT_EQ(copy.TickStyle(), tsLine);
  EXPECT_EQ(copy.ArrowStyle(), ALeft);

  TMyRuleLine restored(&host.CAD());
  restored.SetUserInfo("mine");
  restored.SetShowUserInfo(true);
  restored.RestoreFrom(source);
  EXPECT_EQ(restored.UserInfo(), "mine");
  EXPECT_TRUE(restored.ShowUserInfo());
}

TEST(RuleLine, RecordTailRoundTrips) {
  TCadHost host;
  TMyRuleLine rule(&host.CAD());
  rule.SetName("Rule1");
  rule.Points = {{0, 0}, {50, 0}};
  rule.SetShowUserInfo(true);
  rule.SetTickStyle(tsNone);
  rule.SetUserInfo("abc");
  TMemoryStream stream;
  rule.WriteToStream(stream);
  const std::string bytes = BytesOf(stream);
  // Only the last nine bytes of the record are compared. The explicit length keeps the embedded
  // zero bytes in the expected string.
  EXPECT_EQ(bytes.substr(bytes.size() - 9), std::string("\x01\x01\x03\x00\x00\x00" "abc", 9));
  stream.SetPosition(0);
  TMyRuleLine back(&host.CAD());
  back.ReadFromStream(stream);
  // Reading must use up exactly what WriteToStream wrote. The arrow style comes back as the
  // default because it was never changed.
  EXPECT_EQ(stream.Remaining(), 0);
  EXPECT_TRUE(back.ShowUserInfo());
  EXPECT_EQ(back.TickStyle(), tsNone);
  EXPECT_EQ(back.UserInfo(), "abc");
  EXPECT_EQ(back.ArrowStyle(), ADouble);
}

TEST(RuleLine, LongUserTextIsStoredSoThatTheRecordStaysReadable) {
  TCadHost host;
  TMyRuleLine rule(&host.CAD());
  rule.SetName("Rule1");
  // Text of 300 characters is written as at most 255. The marker read after the record proves the
  // reader stops where the writer did.
  rule.SetUserInfo(std::string(300, 'u'));
  TMemoryStream stream;
  rule.WriteToStream(stream);
  stream.WriteInt32(0x5A5A5A5A);  // whatever follows the record
  stream.SetPosition(0);
  TMyRuleLine back(&host.CAD());
  back.ReadFromStream(stream);
  EXPECT_EQ(back.UserInfo(), std::string(255, 'u'));
  EXPECT_EQ(stream.ReadInt32(), 0x5A5A5A5A);

  // Records written with the full length and only (length and 255) characters
  // still read back.
  rule.SetUserInfo(std::string(44, 'v'));
  TMemoryStream legacy;
  rule.WriteToStream(legacy);
  std::string bytes = BytesOf(legacy);
  // The four bytes before the 44 characters hold the count, and here they are set to 300. Since
  // 300 and 255 is 44, the reader still takes exactly the 44 characters that follow.
  bytes.replace(bytes.size() - 48, 4, std::string("\x2C\x01\x00\x00", 4));  // 300
  TMemoryStream old(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  TMyRuleLine fromOld(&host.CAD());
  fromOld.ReadFromStream(old);
  EXPECT_EQ(fromOld.UserInfo(), std::string(44, 'v'));
  EXPECT_EQ(old.Remaining(), 0);
}

TEST(RuleLine, RecordWithAnUnknownTickStyleIsRefused) {
  TCadHost host;
  TMyRuleLine rule(&host.CAD());
  rule.SetName("Rule1");
  TMemoryStream stream;
  rule.WriteToStream(stream);
  std::string bytes = BytesOf(stream);
  // With a tick style the reader does not accept, ReadFromStream throws EReadError instead of
  // loading the rule.
  bytes[bytes.size() - 5] = '\x02';  // the tick style, before the empty counted string
  TMemoryStream bad(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  TMyRuleLine back(&host.CAD());
  EXPECT_THROW(back.ReadFromStream(bad), EReadError);
}

// Snap is off so the clicked points are stored unchanged. The first click fixes A, and the second
// click, after the move, fixes B and adds the shape.
TEST(RuleLine, TwoClicksDrawARuleLine) {
  TCadHost host;
  TCadMouse mouse(host.CAD());
  host.CAD().SetSnap(false);
  mouse.Tool(SpRuleLine);
  mouse.Click({20, 60});
  mouse.Move({150, 60});
  mouse.Click({150, 60});
  ASSERT_EQ(host.CAD().GetShapeCount(), 1);
  auto* rule = dynamic_cast<TMyRuleLine*>(host.CAD().GetShapeByIndex(0));
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->Points, (TArrMyPoint{{20, 60}, {150, 60}}));
}

}  // namespace
