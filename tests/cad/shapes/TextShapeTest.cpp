/*
 * Tests for the text shape TMyText and the routines behind it. They cover its defaults and
 * published properties, line wrapping by WrapTextLine, where painted lines and the Info text land,
 * and what happens when the text is turned, flipped, cropped or repainted. They also cover hollow
 * and bordered painting, SizeToText, and the record tail it writes and reads. Helpers build a
 * monospaced box in a host, render it to images and compare pixels with the background. A
 * reference wrap that measures every prefix checks the faster WrapTextLine. The last test changes
 * the global kept-glyph budget and puts it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <random>

#include "AllocatedBytes.h"
#include "ByteWriter.h"
#include "CadHost.h"
#include "DrawingFixtures.h"
#include "RenderHelper.h"
#include "document/StreamHelpers.h"
#include "routines/TextRoutines.h"
#include "shapes/TextShape.h"
#include "types/TypInfo.h"

namespace {

// A quarter turn is kPiF / 2, the angle passed to Rotate in the turning tests.
constexpr float kPiF = std::numbers::pi_v<float>;

// A text box in the drawing from (X0, Y0) to (X1, Y1), black 20-pixel monospaced
// text, no border, no handles.
TMyText* AddText(TCadHost& host, float x0, float y0, float x1, float y1) {
  // The four corners go in order from (x0, y0), so corner zero, where reading starts, is the first
  // point given.
  auto* text = static_cast<TMyText*>(host.AddShape(
      {TMyPoint{x0, y0}, TMyPoint{x1, y0}, TMyPoint{x1, y1}, TMyPoint{x0, y1}}, std::make_unique<TMyText>(&host.CAD())));
  // The layout tests depend on this face giving 12 pixels per character at size 20, which
  // LayoutWrapsOnlyLinesWiderThanTheBox asserts before relying on it.
  text->Font()->SetName("DejaVu Sans Mono");
  text->Font()->SetSize(20);
  text->Font()->SetColor(clBlack);
  // A red pen keeps glyph outlines and the border apart from the black glyph fill, which the
  // hollow-text test counts by colour.
  text->Pen()->SetColor(clRed);
  // Hot handles are hidden so that only the text itself paints into the rendered images.
  text->SetHotShow(false);
  return text;
}

// Bounds of the pixels that are not the background (right and bottom outside).
TRect InkBounds(const QImage& image, TColor background = clWhite) {
  // Starts inverted, with Left and Top at the image size and Right and Bottom at -1, so an image
  // with no ink keeps Left greater than Right. Each ink pixel widens the rect, with Right and
  // Bottom one past the pixel: a single ink pixel at (5, 7) gives {5, 7, 6, 8}.
  TRect r{image.width(), image.height(), -1, -1};
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (PixelOf(image, x, y) == background) continue;
      r.Left = std::min(r.Left, x);
      r.Top = std::min(r.Top, y);
      r.Right = std::max(r.Right, x + 1);
      r.Bottom = std::max(r.Bottom, y + 1);
    }
  return r;
}

// Counts every pixel that differs from the background, so renders can be compared by how much ink
// they hold as well as pixel by pixel.
int InkCount(const QImage& image, TColor background = clWhite) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += PixelOf(image, x, y) != background;
  return n;
}

// Copies the list into a std::vector so that EXPECT_EQ can compare whole lists and print them on
// failure.
std::vector<std::string> LinesOf(const TStrings& s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.Count(); ++i) out.push_back(s.Strings(i));
  return out;
}

// ---------------------------------------------------------------- model

TEST(Text, StartsWithTheDocumentedValuesAndPublishesThemInOrder) {
  TCadHost host;
  // The shape is made from the registered class name, the way a loader or inspector would make it;
  // the dynamic_cast proves it really is a TMyText.
  std::unique_ptr<TMyShape> shape = host.CAD().CreateShapeByClassName("TMyText");
  auto* text = dynamic_cast<TMyText*>(shape.get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->CharacterSpace(), 0);
  EXPECT_EQ(text->HAlignment(), taCenter);
  EXPECT_FALSE(text->IsBorder());
  EXPECT_TRUE(text->IsSolid());
  ASSERT_NE(text->Lines(), nullptr);
  EXPECT_EQ(text->Lines()->Count(), 0);
  EXPECT_EQ(text->VAlignment(), vaMiddle);
  EXPECT_FALSE(text->WordWrap());
  // Inherited from the box.
  EXPECT_TRUE(text->ShowSideHot());
  const TClassInfo& info = text->ClassInfo();
  // Each name must resolve through the class info. ShowSideHot and Angle come from the box the
  // text extends.
  for (const char* name : {"CharacterSpace", "HAlignment", "IsBorder", "IsSolid", "Lines", "VAlignment", "WordWrap",
                           "ShowSideHot", "Angle"})
    EXPECT_NE(info.GetPropInfo(name), nullptr) << name;
}

// SetLines copies strings into the shape's own list. The Lines() pointer never changes, later
// edits to the caller's list are not seen, and the caller's list may be destroyed afterwards.
TEST(Text, LinesSetterCopiesAndNeverAdoptsTheCallersList) {
  TCadHost host;
  TMyText text(&host.CAD());
  TStrings* own = text.Lines();
  {
    TStringList given;
    given.Add("one");
    given.Add("two");
    text.SetLines(&given);
    given.Add("three");  // the caller's list stays the caller's
  }                      // ... and is gone now: the shape must not refer to it
  EXPECT_EQ(text.Lines(), own);
  EXPECT_EQ(LinesOf(*text.Lines()), (std::vector<std::string>{"one", "two"}));
  // Passing its own list or nullptr must leave the two lines in place, so neither is taken to mean
  // clear.
  text.SetLines(text.Lines());  // itself: unchanged
  EXPECT_EQ(text.Lines()->Count(), 2);
  text.SetLines(nullptr);
  EXPECT_EQ(text.Lines()->Count(), 2);
  // Through the published property as the inspector writes it.
  TStringList other;
  other.Add("x");
  // SetObjectProp is the inspector's path; it must reach the same copying setter, so the pointer
  // stays `own` and only the contents change.
  const TPropInfo* prop = GetPropInfo(&text, "Lines");
  ASSERT_NE(prop, nullptr);
  SetObjectProp(&text, prop, &other);
  EXPECT_EQ(text.Lines(), own);
  EXPECT_EQ(LinesOf(*text.Lines()), (std::vector<std::string>{"x"}));
}

// CopyFrom takes every visible setting and a separate copy of the lines, but CharacterSpace stays
// at the copy's default of 0.
TEST(Text, CopyTakesWordWrapButNotTheCharacterSpace) {
  TCadHost host;
  TMyText* source = AddText(host, 10, 10, 110, 60);
  source->Lines()->Add("a");
  source->Lines()->Add("b");
  source->SetIsBorder(true);
  source->SetIsSolid(false);
  source->SetHAlignment(taRightJustify);
  source->SetVAlignment(vaBottom);
  source->SetWordWrap(true);
  source->SetCharacterSpace(7);
  source->SetShowSideHot(false);
  TMyText copy(&host.CAD());
  copy.CopyFrom(*source);
  EXPECT_TRUE(copy.IsBorder());
  EXPECT_FALSE(copy.IsSolid());
  EXPECT_EQ(copy.HAlignment(), taRightJustify);
  EXPECT_EQ(copy.VAlignment(), vaBottom);
  EXPECT_TRUE(copy.WordWrap());
  EXPECT_EQ(copy.CharacterSpace(), 0);
  EXPECT_FALSE(copy.ShowSideHot());
  EXPECT_EQ(LinesOf(*copy.Lines()), (std::vector<std::string>{"a", "b"}));
  EXPECT_NE(copy.Lines(), source->Lines());
  // Onto itself: nothing changes, the lines are not lost.
  source->CopyFrom(*source);
  EXPECT_EQ(source->Lines()->Count(), 2);
  EXPECT_EQ(source->CharacterSpace(), 7);
}

TEST(Text, UpdateInfoGivesTheInfoTextUnchanged) {
  TCadHost host;
  TMyText* text = AddText(host, 0, 0, 100, 50);
  text->SetInfo("label");
  std::string s = "old";
  // UpdateInfo overwrites the string it is given with Info and leaves Info itself alone.
  text->UpdateInfo(s);
  EXPECT_EQ(s, "label");
  EXPECT_EQ(text->Info(), "label");
}

// ---------------------------------------------------------------- wrapping

int TwelvePerChar(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;  // characters, not bytes
  return 12 * n;
}

TEST(TextWrap, BreaksByCharactersWithTheRestartRule) {
  struct Case {
    const char* Line;
    int BoxW;
    std::vector<std::string> Pieces;
  };
  // A piece grows while its width fits the box and ends before the first character that does not.
  // With box 50, "ABCD" is 48 and fits, while "ABCDE" is 60 and does not. If even a single
  // character is too wide, an empty piece is emitted and the next piece then takes that character
  // alone, so "AB" in a box of 10 gives "", "A", "", "B".
  const Case cases[] = {
      {"ABCDEFGH", 50, {"ABCD", "EFGH"}},
      {"ABCDEFGHI", 50, {"ABCD", "EFGH", "I"}},
      {"AB CD EF", 50, {"AB C", "D EF"}},  // no space is sought
      {"AB", 10, {"", "A", "", "B"}},      // narrower than one character
      {"A", 10, {"", "A"}},
      {"ABC", 0, {"", "A", "", "B", "", "C"}},
      // Two-byte characters are never split.
      {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9", 50,
       {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", "\xC3\xA9"}},
  };
  // WrapTextLine(line, box width, measure) returns the pieces in order. Every case here uses the
  // 12-pixel-per-character measure.
  for (const Case& c : cases) EXPECT_EQ(WrapTextLine(c.Line, c.BoxW, TwelvePerChar), c.Pieces) << c.Line;
}

TEST(TextWrap, EndsAndLosesNothingWhateverTheFontMeasures) {
  const std::string line = "The quick brown fox \xE2\x82\xAC jumps";
  // A fixed seed makes the random, non-monotonic measure repeat the same widths on every run.
  std::mt19937 random(7);
  const std::vector<std::function<int(const std::string&)>> measures = {
      [](const std::string&) { return 1000; },  // everything too wide
      [](const std::string&) { return 0; },
      [](const std::string&) { return -5; },
      [&](const std::string&) { return static_cast<int>(random() % 100); },  // not even monotonic
      [](const std::string& s) { return s.size() % 2 ? 500 : 1; },
  };
  // Negative and zero boxes are included: no piece ever fits, so only the restart rule can move
  // the wrap forward.
  for (int boxW : {-10, 0, 1, 30, 1000}) {
    for (const auto& measure : measures) {
      int calls = 0;
      const std::vector<std::string> pieces = WrapTextLine(line, boxW, [&](const std::string& s) {
        EXPECT_LT(++calls, 10000) << "the wrap does not progress";
        // EXPECT_LT alone would not stop an endless loop. The throw aborts the wrap once 10 000
        // measures show it is stuck.
        if (calls >= 10000) throw std::runtime_error("stuck");
        return measure(s);
      });
      std::string joined;
      for (const std::string& p : pieces) joined += p;
      // Whatever the breaks, joining the pieces must give back the exact input bytes, so no
      // character is dropped, repeated or split.
      EXPECT_EQ(joined, line) << "box " << boxW;
    }
  }
}

// The wrap as first written: every prefix measured, one character at a time.
std::vector<std::string> WrapByEveryPrefix(const std::string& Line, int BoxW,
                                           const std::function<int(const std::string&)>& Measure) {
  std::vector<std::string> chars;
  for (size_t i = 0; i < Line.size();) {
    size_t n = 1;
    while (i + n < Line.size() && (static_cast<unsigned char>(Line[i + n]) & 0xC0) == 0x80) ++n;
    chars.push_back(Line.substr(i, n));
    i += n;
  }
  auto join = [&](size_t k) {
    std::string s;
    for (size_t i = 0; i < k; ++i) s += chars[i];
    return s;
  };
  std::vector<std::string> out;
  size_t k = 1;
  for (;;) {
    // Once k passes the remaining count, all that remains is the last piece. For an empty line
    // that piece is "", so one piece always comes out.
    if (k > chars.size()) {
      out.push_back(join(chars.size()));
      return out;
    }
    if (Measure(join(k)) > BoxW) {
      // The prefix of k - 1 characters is the piece. These characters are dropped, and the next
      // piece is measured from the start of the rest.
      out.push_back(join(k - 1));
      chars.erase(chars.begin(), chars.begin() + long(k - 1));
      // After a normal piece, measuring restarts at one character. After an empty piece (k was 1),
      // it restarts at two, so a too-wide pair yields a one-character piece and the wrap always
      // moves on.
      k = k >= 2 ? 1 : 2;
    } else {
      ++k;
    }
  }
}

TEST(TextWrap, BreaksWhereMeasuringEveryPrefixBreaks) {
  std::mt19937 random(11);
  // Characters of 1 to 3 bytes, each with a width of its own (0 to 30 pixels).
  const char* const alphabet[] = {"a", "W", "i", " ", "\xC3\xA4", "\xE2\x82\xAC", "\xE4\xB8\xAD", "."};
  std::map<std::string, int> width;
  for (const char* c : alphabet) width[c] = int(random() % 31);
  auto measure = [&](const std::string& s) {
    int w = 0;
    for (size_t i = 0; i < s.size();) {
      size_t n = 1;
      while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
      w += width[s.substr(i, n)];
      i += n;
    }
    return w;
  };
  for (int round = 0; round < 300; ++round) {
    std::string line;
    // Lengths run from 0 to 199, so the empty line is covered as well.
    const int length = int(random() % 200);
    for (int i = 0; i < length; ++i) line += alphabet[random() % std::size(alphabet)];
    // These boxes span the cases where nothing fits, where a few characters fit, and where the
    // whole line fits.
    for (int boxW : {-1, 0, 7, 30, 31, 95, 400, 100000}) {
      SCOPED_TRACE(line + " in " + std::to_string(boxW));
      EXPECT_EQ(WrapTextLine(line, boxW, measure), WrapByEveryPrefix(line, boxW, measure));
    }
  }
}

TEST(TextWrap, ALongLineCostsAFewMeasuresPerPiece) {
  // 50 000 characters of 12 pixels in a box of 50: a thousand pieces. Measuring
  // every prefix would take 51 000 measures of 1 275 000 characters in all.
  const std::string line(50000, 'x');
  size_t calls = 0, measured = 0;
  const std::vector<std::string> pieces = WrapTextLine(line, 600, [&](const std::string& s) {
    ++calls;
    measured += s.size();
    return TwelvePerChar(s);
  });
  ASSERT_EQ(pieces.size(), 1000u);
  EXPECT_EQ(pieces.front(), std::string(50, 'x'));
  // These bounds allow a few measures per piece and about five passes over the bytes, which rules
  // out measuring every prefix.
  EXPECT_LE(calls, 4 * pieces.size());
  EXPECT_LE(measured, 5 * line.size());
}

TEST(TextWrap, LayoutWrapsOnlyLinesWiderThanTheBox) {
  TCadHost host;
  TMyText* text = AddText(host, 10, 10, 60, 100);  // 50 pixels wide
  text->Lines()->Add("ABCDEFGH");
  text->Lines()->Add("AB");
  TQImageTarget target(10, 10);
  TCanvas canvas(&target);
  // Without WordWrap, lines come back as written even when they are wider than the box.
  EXPECT_EQ(text->GetLayoutLines(canvas), (std::vector<std::string>{"ABCDEFGH", "AB"}));
  text->SetWordWrap(true);
  TSize one;
  TextExtentRotated(canvas, "A", *text->Font(), 0, 1, one);
  ASSERT_EQ(one.cx, 12) << "the monospaced test font is expected 12 pixels per character";
  // "ABCDEFGH" is 96 pixels, so it breaks into two 48-pixel pieces. "AB" is 24 pixels and stays
  // whole.
  EXPECT_EQ(text->GetLayoutLines(canvas), (std::vector<std::string>{"ABCD", "EFGH", "AB"}));
  // At zoom 2 the text is twice as wide but so is the box.
  host.CAD().SetZoom(2);
  // At zoom 2, both the measured text and the box width double, so the pieces stay the same.
  EXPECT_EQ(text->GetLayoutLines(canvas), (std::vector<std::string>{"ABCD", "EFGH", "AB"}));
}

// ---------------------------------------------------------------- layout

// Draws Lines where the layout puts them for a box from (X0, Y0), BoxW x BoxH.
QImage ExpectedLayout(TMyText& text, const std::vector<std::string>& lines, int x0, int y0, int boxW, int boxH) {
  return RenderOnCanvas(300, 200, [&](TCanvas& canvas) {
    const int n = static_cast<int>(lines.size());
    for (int i = 0; i < n; ++i) {
      TSize size;
      TextExtentRotated(canvas, lines[i], *text.Font(), 0, 1, size);
      double x = x0, y = y0;
      if (text.HAlignment() == taRightJustify) x += boxW - size.cx;
      if (text.HAlignment() == taCenter) x += (boxW - size.cx) / 2.0;
      if (text.VAlignment() == vaTop) y += i * size.cy;
      if (text.VAlignment() == vaMiddle) y += (boxH - n * size.cy) / 2.0 + i * size.cy;
      if (text.VAlignment() == vaBottom) y += boxH - (n - i) * size.cy;
      TextOutRotated(canvas, Round(x), Round(y), lines[i], *text.Font(), 0, 1);
    }
  });
}

TEST(TextLayout, PlacesTheLinesByBothAlignmentsFromCornerZero) {
  for (TAlignment h : {taLeftJustify, taCenter, taRightJustify}) {
    for (TVAlignment v : {vaTop, vaMiddle, vaBottom}) {
      TCadHost host;
      // The box spans 201 by 120. With an odd width, centring gives half pixels, so the shape must
      // round the same way ExpectedLayout does.
      TMyText* text = AddText(host, 20, 30, 221, 150);  // odd width: halves round to even
      text->Lines()->Add("Ab");
      text->Lines()->Add("Cdefg");
      text->SetHAlignment(h);
      text->SetVAlignment(v);
      const QImage actual = RenderShape(*text, 300, 200);
      const QImage expected = ExpectedLayout(*text, {"Ab", "Cdefg"}, 20, 30, 201, 120);
      // The comparison is pixel for pixel across all nine pairs of alignments.
      EXPECT_EQ(actual, expected) << "alignment " << int(h) << "/" << int(v);
      EXPECT_GT(InkCount(actual), 0);
    }
  }
}

TEST(TextLayout, TwoCentredLinesSitInTheMiddleOfTheBox) {
  TCadHost host;
  // The box's centre is (150, 100), which the ink's centre is checked against.
  TMyText* text = AddText(host, 50, 40, 250, 160);
  text->Lines()->Add("A");
  text->Lines()->Add("B");
  const TRect ink = InkBounds(RenderShape(*text, 300, 200));
  // Centred within the glyphs' own bearings: a pixel or two of slack.
  EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 150, 2);
  EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, 100, 4);
  EXPECT_GT(ink.Bottom - ink.Top, 25);  // two lines, one above the other
}

TEST(TextLayout, CornerZeroAtTheBottomRightPlacesTheLinesOutsideTheBox) {
  TCadHost host;
  // Corner zero is the bottom-right point (150, 100). Left and top alignment place the text from
  // there in its reading direction, so the ink lies at or beyond that corner.
  auto* text = static_cast<TMyText*>(host.AddShape(
      {TMyPoint{150, 100}, TMyPoint{50, 100}, TMyPoint{50, 60}, TMyPoint{150, 60}}, std::make_unique<TMyText>(&host.CAD())));
  text->Font()->SetName("DejaVu Sans Mono");
  text->Font()->SetSize(20);
  text->Lines()->Add("X");
  text->SetHAlignment(taLeftJustify);
  text->SetVAlignment(vaTop);
  const TRect ink = InkBounds(RenderShape(*text, 300, 200));
  EXPECT_GE(ink.Left, 150);
  EXPECT_GE(ink.Top, 100);
}

TEST(TextLayout, RendersTheSameGlyphPixelsAtEachQuarterTurn) {
  TCadHost host;
  TMyText* text = AddText(host, 100, 110, 200, 150);  // centre (150, 130)
  text->Lines()->Add("Fg");
  text->Lines()->Add("Lk");
  const QImage upright = RenderShape(*text, 300, 260);
  ASSERT_GT(InkCount(upright), 50);
  for (int quarter = 1; quarter <= 3; ++quarter) {
    text->Rotate(TMyPoint{150, 130}, kPiF / 2);
    // The rotations add up across iterations, so the image here is turned `quarter` quarters from
    // upright.
    const QImage turned = RenderShape(*text, 300, 260);
    // Turning (x, y) clockwise by a quarter about (150, 130) maps the pixel
    // (x, y) to (280 - 1 - y, x + 20) ... applied `quarter` times.
    int mismatches = 0, ink = 0;
    for (int y = 0; y < upright.height(); ++y)
      for (int x = 0; x < upright.width(); ++x) {
        if (PixelOf(upright, x, y) == clWhite) continue;
        ++ink;
        int px = x, py = y;
        for (int k = 0; k < quarter; ++k) {
          // This maps to (279 - y, x - 20). The -1 turns a pixel's corner back into the index of
          // the pixel it covers: the pixel (160, 130) goes to (149, 140).
          const int nx = 150 + 130 - py - 1, ny = 130 - 150 + px;
          px = nx;
          py = ny;
        }
        mismatches += PixelOf(turned, px, py) != PixelOf(upright, x, y);
      }
    // Equal ink counts together with no mismatches mean the turned glyphs are the upright pixels
    // moved, not drawn again differently.
    EXPECT_EQ(InkCount(turned), ink) << "quarter " << quarter;
    EXPECT_EQ(mismatches, 0) << "quarter " << quarter;
  }
}

TEST(TextLayout, LargeTextCutByThePictureShowsTheSamePixelsAsWhenWhole) {
  // A cell of ordinary size is rendered whole and a huge one only where it lands
  // on the picture; either way, what shows must be what the whole text gives
  // there, at every quarter turn and when flipped.
  for (int size : {150, 300}) {
    // Quarters 0 to 3 are turns about the box centre. Quarter 4 is a vertical flip instead.
    for (int quarter = 0; quarter <= 4; ++quarter) {
      SCOPED_TRACE(quarter);
      SCOPED_TRACE(size);
      TCadHost host;
      TMyText* text = AddText(host, 40, 30, 440, 330);  // centre (240, 180)
      text->Font()->SetSize(size);
      text->Lines()->Add("Wg");
      text->SetInfo("Rq");
      if (quarter < 4)
        for (int k = 0; k < quarter; ++k) text->Rotate(TMyPoint{240, 180}, kPiF / 2);
      else
        text->FlipVertical();
      const QImage whole = RenderShape(*text, 700, 600);
      ASSERT_GT(InkCount(whole), 1000);
      for (const TRect& cut : {TRect{0, 0, 200, 150}, TRect{0, 0, 260, 230}}) {
        // Pictures of 200 by 150 and 260 by 230 cut the text. Their pixels must equal the same
        // corner of the 700 by 600 render.
        const QImage part = RenderShape(*text, cut.Right, cut.Bottom);
        EXPECT_EQ(part, whole.copy(0, 0, cut.Right, cut.Bottom)) << cut.Right;
      }
    }
  }
}

// Painted glyphs are kept between paints: every change of the text's look must
// show at the next paint, whether at a right angle or turned.
TEST(TextLayout, RepaintsShowEveryChangeOfTheText) {
  struct TChange {
    const char* What;
    std::function<void(TMyText&)> Apply;
  };
  const TChange changes[] = {
      {"colour", [](TMyText& t) { t.Font()->SetColor(clBlue); }},
      {"size", [](TMyText& t) { t.Font()->SetSize(26); }},
      {"bold", [](TMyText& t) { t.Font()->SetStyle(TFontStyles{fsBold}); }},
      {"face", [](TMyText& t) { t.Font()->SetName("DejaVu Serif"); }},
      {"words", [](TMyText& t) { t.Lines()->SetStrings(0, "Fh"); }},
      {"info", [](TMyText& t) { t.SetInfo("Rq"); }},
  };
  for (int quarter : {0, 1}) {
    for (const TChange& change : changes) {
      SCOPED_TRACE(std::string(change.What) + (quarter ? " turned" : ""));
      TCadHost host;
      TMyText* text = AddText(host, 100, 110, 200, 150);
      text->Lines()->Add("Fg");
      text->SetInfo("Wk");
      // Lines hide the Info text, so the info change is tested on a text whose lines are cleared.
      if (std::string(change.What) == "info") text->Lines()->Clear();
      if (quarter) text->Rotate(TMyPoint{150, 130}, kPiF / 2);
      const QImage before = RenderShape(*text, 300, 260);
      // A second paint with nothing changed must match the first, so any difference after the
      // change comes from the change.
      ASSERT_EQ(RenderShape(*text, 300, 260), before);
      change.Apply(*text);
      const QImage after = RenderShape(*text, 300, 260);
      EXPECT_NE(after, before);
      // Every exact-black pixel must be gone after the colour change, so no glyphs painted in the
      // old colour survive.
      if (std::string(change.What) == "colour") {
        int blue = 0, black = 0;
        for (int y = 0; y < after.height(); ++y)
          for (int x = 0; x < after.width(); ++x) {
            blue += PixelOf(after, x, y) == clBlue;
            black += PixelOf(after, x, y) == clBlack;
          }
        EXPECT_GT(blue, 20);
        EXPECT_EQ(black, 0);
      }
    }
  }
}

// ---------------------------------------------------------------- Info text

TEST(TextInfo, IsCentredWhateverTheAlignmentsAndSpacedByCharacterSpace) {
  TCadHost host;
  TMyText* text = AddText(host, 50, 40, 250, 160);
  text->SetInfo("MMMM");
  text->SetHAlignment(taLeftJustify);
  text->SetVAlignment(vaTop);
  const TRect plain = InkBounds(RenderShape(*text, 300, 200));
  EXPECT_NEAR((plain.Left + plain.Right) / 2.0, 150, 2);
  EXPECT_NEAR((plain.Top + plain.Bottom) / 2.0, 100, 5);
  text->SetCharacterSpace(5);
  const TRect spaced = InkBounds(RenderShape(*text, 300, 200));
  // Three gaps between four characters grow by 5 pixels each.
  EXPECT_NEAR((spaced.Right - spaced.Left) - (plain.Right - plain.Left), 15, 1);
  EXPECT_NEAR((spaced.Left + spaced.Right) / 2.0, 150, 3);
}

// Once Lines has an entry, neither the Info text nor CharacterSpace changes a pixel.
TEST(TextInfo, LinesHideTheInfoAndItsSpacing) {
  TCadHost host;
  TMyText* text = AddText(host, 50, 40, 250, 160);
  text->Lines()->Add("X");
  const QImage lineOnly = RenderShape(*text, 300, 200);
  text->SetInfo("Hello");
  text->SetCharacterSpace(5);
  EXPECT_EQ(RenderShape(*text, 300, 200), lineOnly);
}

// The part of an image inside r, mirrored left-right or top-bottom within r.
QImage MirrorWithin(const QImage& image, const TRect& r, bool leftRight) {
  QImage out = image.copy();
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const int sx = leftRight ? r.Left + r.Right - 1 - x : x;
      const int sy = leftRight ? y : r.Top + r.Bottom - 1 - y;
      out.setPixel(x, y, image.pixel(sx, sy));
    }
  return out;
}

TEST(TextInfo, FlippedInfoIsMirroredInPixelsWithinItsCellAndTheCanvasIsRestored) {
  struct Case {
    bool Horz;
    bool LeftRight;  // which way the glyphs are mirrored
  };
  // A vertical flip mirrors the glyphs left-right and a horizontal flip top-bottom.
  for (const Case& c : {Case{false, true}, Case{true, false}}) {
    for (double zoom : {1.0, 2.0}) {
      TCadHost host;
      host.CAD().SetZoom(zoom);
      TMyText* text = AddText(host, 20, 20, 120, 80);
      text->SetInfo("Rq");
      const QImage upright = RenderShape(*text, 300, 200);
      // The text's cell as the layout places it.
      TQImageTarget scratch(10, 10);
      TCanvas measure(&scratch);
      TSize size;
      // The Info text's extent at this zoom, used to find the cell that ExpectedLayout's centring
      // would give.
      TextExtentRotated(measure, "Rq", *text->Font(), 0, zoom, size);
      const int boxW = Round(100 * zoom), boxH = Round(60 * zoom);
      // The box scales with the zoom: at zoom 2 it is 200 by 120 from (40, 40), and the cell is
      // centred in it and rounded with Round.
      const int x = Round(20 * zoom + (boxW - size.cx) / 2.0), y = Round(20 * zoom + (boxH - size.cy) / 2.0);
      const TRect cell{x, y, x + size.cx, y + size.cy};
      if (c.Horz)
        text->FlipHorizontal();
      else
        text->FlipVertical();
      ASSERT_TRUE(c.Horz ? text->IsFlipHorz() : text->IsFlipVert());
      QImage flipped;
      TQImageTarget target(300, 200);
      target.Image().fill(Qt::white);
      {
        TCanvas canvas(&target);
        text->Draw(canvas);
        XFORM world;
        canvas.GetWorldTransform(world);
        // After Draw, the canvas must be back to the identity transform, compatible graphics mode,
        // MM_TEXT and no character spacing, or later drawing on it would be distorted.
        EXPECT_EQ(world, XFORM{});
        EXPECT_EQ(canvas.GetGraphicsMode(), GM_COMPATIBLE);
        EXPECT_EQ(canvas.GetMapMode(), MM_TEXT);
        EXPECT_EQ(canvas.GetTextCharacterExtra(), 0);
        // The device is released inside the block, before the canvas ends and before the target
        // image is read.
        canvas.ReleaseDevice();
      }
      flipped = target.Image().convertToFormat(QImage::Format_RGB32);
      EXPECT_EQ(InkCount(flipped), InkCount(upright));
      // The flipped ink must stay inside the cell's right edge, not spill past it.
      EXPECT_EQ(InkBounds(flipped).Right <= cell.Right, true);
      // Both images are brought to RGB32 so that MirrorWithin's result and the drawn image compare
      // pixel for pixel.
      EXPECT_EQ(flipped, MirrorWithin(upright.convertToFormat(QImage::Format_RGB32), cell, c.LeftRight))
          << (c.Horz ? "horizontal" : "vertical") << " flip at zoom " << zoom;
    }
  }
}

TEST(TextInfo, MirroredOutlinesAndTurnedTextsStayInTheirCellAndRestoreTheCanvas) {
  // Hollow glyphs and angles between quarter turns are drawn by the canvas itself
  // under a mirroring world transform. The text reads the same mirrored, so its ink
  // must stay where the unmirrored text's is.
  struct Case {
    bool Hollow;
    float Angle;
  };
  for (const Case& c : {Case{true, 0}, Case{false, 0.3f}}) {
    TCadHost host;
    TMyText* text = AddText(host, 20, 20, 220, 120);
    text->SetInfo("HIH");
    text->SetIsSolid(!c.Hollow);
    if (c.Angle != 0) text->Rotate(TMyPoint{120, 70}, c.Angle);
    text->FlipVertical();
    // The same box without the flag: the mirrored text keeps its cell.
    TMyText twin(&host.CAD());
    twin.SetAngle(text->Angle());
    twin.Points = text->Points;
    // Centre is set from the copied points as bounds point 4, the same relation that SizeToText is
    // checked to leave behind.
    twin.GetBoundsPoint(4, twin.Centre);
    twin.SetInfo("HIH");
    twin.SetIsSolid(!c.Hollow);
    twin.Font()->Assign(*text->Font());
    twin.Pen()->Assign(*text->Pen());
    const TRect upright = InkBounds(RenderShape(twin, 300, 200));
    TQImageTarget target(300, 200);
    target.Image().fill(Qt::white);
    {
      TCanvas canvas(&target);
      // A caller in advanced mode with its own transform must get both back unchanged after Draw.
      canvas.SetGraphicsMode(GM_ADVANCED);  // a caller's own transform is kept, too
      const XFORM shift{1, 0, 0, 1, 0, 0};
      canvas.SetWorldTransform(shift);
      text->Draw(canvas);
      XFORM world;
      canvas.GetWorldTransform(world);
      EXPECT_EQ(world, shift);
      EXPECT_EQ(canvas.GetGraphicsMode(), GM_ADVANCED);
      canvas.SetGraphicsMode(GM_COMPATIBLE);
      text->Draw(canvas);
      EXPECT_EQ(canvas.GetGraphicsMode(), GM_COMPATIBLE);
      EXPECT_EQ(canvas.GetMapMode(), MM_TEXT);
      canvas.ReleaseDevice();
    }
    const TRect flipped = InkBounds(target.Image().convertToFormat(QImage::Format_RGB32));
    // Same place and size, at the canvas's own scale (nothing shrinks or moves).
    EXPECT_NEAR(flipped.Left, upright.Left, 3) << c.Angle;
    EXPECT_NEAR(flipped.Right, upright.Right, 3) << c.Angle;
    EXPECT_NEAR(flipped.Top, upright.Top, 3) << c.Angle;
    EXPECT_NEAR(flipped.Bottom, upright.Bottom, 3) << c.Angle;
  }
}

// ---------------------------------------------------------------- hollow text and border

TEST(TextPaint, HollowGlyphsAreStrokedWithThePenOverANormallyFilledBox) {
  TCadHost host;
  TMyText* text = AddText(host, 20, 20, 220, 120);
  text->Font()->SetSize(60);
  text->Lines()->Add("HO");
  text->Pen()->SetColor(clRed);
  text->Brush()->SetColor(clYellow);
  text->Brush()->SetStyle(bsSolid);
  const QImage solid = RenderShape(*text, 300, 200);
  // The brush is yellow and solid, but with no border there is no box fill, so solid glyphs show
  // only black.
  EXPECT_GT(CountColor(solid, TRect{0, 0, 300, 200}, clBlack), 0);
  EXPECT_EQ(CountColor(solid, TRect{0, 0, 300, 200}, clYellow), 0);  // no border box
  text->SetIsSolid(false);
  const QImage hollow = RenderShape(*text, 300, 200);
  // Hollow glyphs have no black fill. Their outlines are stroked in the pen's red.
  EXPECT_EQ(CountColor(hollow, TRect{0, 0, 300, 200}, clBlack), 0);
  const int outline = CountColor(hollow, TRect{0, 0, 300, 200}, clRed);
  EXPECT_GT(outline, 0);
  text->SetIsBorder(true);
  const QImage boxed = RenderShape(*text, 300, 200);
  // The yellow box fill must cover more than 150 by 80 of the 200 by 100 box, and (120, 25), above
  // the glyphs, must be filled.
  EXPECT_GT(CountColor(boxed, TRect{0, 0, 300, 200}, clYellow), 150 * 80);
  EXPECT_EQ(PixelOf(boxed, 120, 25), clYellow);
  EXPECT_GT(CountColor(boxed, TRect{0, 0, 300, 200}, clRed), outline);  // glyph outlines plus the border
}

// ---------------------------------------------------------------- flips and fitting

TEST(TextFlip, KeepsCornerZeroWhereReadingStartsAndTurnsTheAngleByHalfATurn) {
  TCadHost host;
  TMyText* text = AddText(host, 20, 20, 120, 80);
  text->Lines()->Add("Rq");
  const QImage before = RenderShape(*text, 300, 200);
  text->FlipHorizontal();
  EXPECT_EQ(text->Points[0], (TMyPoint{20, 20}));
  EXPECT_EQ(text->Points[2], (TMyPoint{120, 80}));
  EXPECT_EQ(text->Angle(), 0);  // no angle, no half turn
  // Without an angle, a flip keeps the corners and the angle, and the lines render the same: they
  // are placed again, not mirrored.
  EXPECT_EQ(RenderShape(*text, 300, 200), before);  // lines move, they are not mirrored
  text->FlipVertical();
  EXPECT_EQ(text->Points[0], (TMyPoint{20, 20}));
  EXPECT_EQ(RenderShape(*text, 300, 200), before);

  TCadHost turned;
  TMyText* t = AddText(turned, 20, 20, 120, 80);
  t->Rotate(TMyPoint{70, 50}, 0.5f);
  t->FlipHorizontal();
  // Both flips of the angle 0.5 expect 2π - 0.5, about 5.783, although the two expected values are
  // written differently.
  EXPECT_NEAR(t->Angle(), (kPiF - 0.5f) + kPiF, 1e-5);
  TCadHost vert;
  TMyText* v = AddText(vert, 20, 20, 120, 80);
  v->Rotate(TMyPoint{70, 50}, 0.5f);
  v->FlipVertical();
  EXPECT_NEAR(v->Angle(), -0.5f + 2 * kPiF, 1e-5);
}

TEST(TextFit, SizeToTextFitsTheOwnFrameFromCornerZeroAndKeepsTheAngle) {
  for (float angle : {0.0f, 0.3f}) {
    TCadHost host;
    TMyText* text = AddText(host, 20, 20, 220, 120);
    text->SetInfo("Hello");
    if (angle != 0) text->Rotate(TMyPoint{120, 70}, angle);
    const TMyPoint corner0 = text->Points[0];
    TQImageTarget target(10, 10);
    TCanvas canvas(&target);
    TSize size;
    TextExtentRotated(canvas, "Hello", *text->Font(), 0, 1, size);
    // SizeToText must make the unrotated frame exactly the Info extent, keep corner zero and the
    // angle, and reset Centre to bounds point 4.
    text->SizeToText(canvas);
    EXPECT_NEAR(text->Angle(), angle, 1e-5);
    EXPECT_NEAR(text->GetUnrotatedWidth(), size.cx, 1e-3);
    EXPECT_NEAR(text->GetUnrotatedHeight(), size.cy, 1e-3);
    EXPECT_NEAR(text->Points[0].X, corner0.X, 1e-3);
    EXPECT_NEAR(text->Points[0].Y, corner0.Y, 1e-3);
    TMyPoint mid;
    text->GetBoundsPoint(4, mid);
    EXPECT_EQ(text->Centre, mid);
  }
}

// ---------------------------------------------------------------- record tail

// The bytes a text adds after its box's record.
std::string TailOf(TMyText& text) {
  TMyRectangle box(text.CAD());
  box.CopyFrom(text);
  TMemoryStream base, full;
  box.WriteToStream(base);
  text.WriteToStream(full);
  const std::string all(reinterpret_cast<const char*>(full.Memory()), static_cast<size_t>(full.Size()));
  return all.substr(static_cast<size_t>(base.Size()));
}

TEST(TextRecord, WritesTheNewestTail) {
  TCadHost host;
  TMyText* text = AddText(host, 0, 0, 100, 50);
  text->SetIsBorder(true);
  text->Lines()->Add("first");
  text->Lines()->Add(std::string("cut\0here", 8));  // stored up to its NUL
  text->Lines()->Add("");
  text->SetVAlignment(vaBottom);
  text->SetHAlignment(taLeftJustify);
  text->SetWordWrap(true);
  // The tail order is IsBorder, IsSolid, a 32-bit line count, the counted lines, VAlignment and
  // HAlignment as bytes, and WordWrap. CharacterSpace is not written. The line with a NUL is
  // stored as "cut".
  const std::string expected = ByteWriter()
                                   .Bool(true)
                                   .Bool(true)
                                   .I32(3)
                                   .Counted("first")
                                   .Counted("cut")
                                   .Counted("")
                                   .U8(vaBottom)
                                   .U8(taLeftJustify)
                                   .Bool(true)
                                   .Str();
  EXPECT_EQ(TailOf(*text), expected);
}

TEST(TextRecord, RoundTripsEverythingButTheCharacterSpace) {
  TCadHost host;
  TMyText* text = AddText(host, 0, 0, 100, 50);
  text->SetIsSolid(false);
  text->Lines()->Add("alpha");
  text->Lines()->Add("\xE2\x82\xAC uro");
  text->SetVAlignment(vaTop);
  text->SetHAlignment(taRightJustify);
  text->SetWordWrap(true);
  text->SetCharacterSpace(4);
  TMemoryStream stream;
  text->WriteToStream(stream);
  stream.SetPosition(0);
  TMyText back(&host.CAD());
  back.ReadFromStream(stream);
  // The read must consume exactly the written record. CharacterSpace comes back as 0 because it is
  // not stored.
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_FALSE(back.IsSolid());
  EXPECT_FALSE(back.IsBorder());
  EXPECT_EQ(LinesOf(*back.Lines()), LinesOf(*text->Lines()));
  EXPECT_EQ(back.VAlignment(), vaTop);
  EXPECT_EQ(back.HAlignment(), taRightJustify);
  EXPECT_TRUE(back.WordWrap());
  EXPECT_EQ(back.CharacterSpace(), 0);
}

TEST(TextRecord, ReadsTheLinesOnlyUnderTheTagsThatHaveThem) {
  struct Case {
    const char* Tag;
    bool HasLines;
  };
  // The tags are used as they stand. Those marked true carry the full tail. The others carry only
  // the two flags, so their lines stay empty and WordWrap stays false.
  const Case cases[] = {{"QV.2", false}, {"QV.8", false}, {"QV.9", false}, {"QV.a", true}, {"QV.e", true},
                        {"QV.h", true},  {"QV.i", true},  {"QV.j", true},  {"QV.z", false}};
  for (const Case& c : cases) {
    TCadHost host;
    TMyText* text = AddText(host, 0, 0, 100, 50);
    text->SetIsBorder(true);
    text->SetIsSolid(false);
    text->Lines()->Add("kept");
    text->SetWordWrap(true);
    const std::string tail = TailOf(*text);
    // A box record in the tag's own layout, followed by the tail of that layout.
    fixtures::TRecordValues values;
    values.Points = {TMyPoint{0, 0}, TMyPoint{100, 0}, TMyPoint{100, 50}, TMyPoint{0, 50}};
    ByteWriter w;
    fixtures::WriteBaseRecord(w, values, c.Tag);
    // The shorter tail holds only IsBorder true and IsSolid false.
    const std::string older = ByteWriter().Bool(true).Bool(false).Str();
    const std::string bytes = w.Str() + (c.HasLines ? tail : older);
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
    // The format tag set on the CAD selects which record layout ReadFromStream expects.
    host.CAD().SetFormatTag(c.Tag);
    TMyText back(&host.CAD());
    back.ReadFromStream(stream);
    EXPECT_EQ(stream.Position(), stream.Size()) << c.Tag;
    EXPECT_TRUE(back.IsBorder()) << c.Tag;
    EXPECT_FALSE(back.IsSolid()) << c.Tag;
    EXPECT_EQ(back.Lines()->Count(), c.HasLines ? 1 : 0) << c.Tag;
    EXPECT_EQ(back.WordWrap(), c.HasLines) << c.Tag;
  }
}

TEST(TextRecord, RefusesDamagedTails) {
  TCadHost host;
  TMyText text(&host.CAD());
  TMemoryStream base;
  // The head is a default rectangle's record. Each damaged tail after it must make ReadFromStream
  // throw EReadError rather than read past the data or keep an out-of-range value.
  TMyRectangle(&host.CAD()).WriteToStream(base);
  const std::string head(reinterpret_cast<const char*>(base.Memory()), static_cast<size_t>(base.Size()));
  const std::string damaged[] = {
      ByteWriter().Bool(false).Bool(true).I32(-1).Str(),                               // negative count
      ByteWriter().Bool(false).Bool(true).I32(0x7FFFFFFF).Str(),                       // count beyond the data
      ByteWriter().Bool(false).Bool(true).I32(1).CountedRaw(40, "short").Str(),        // line beyond the data
      ByteWriter().Bool(false).Bool(true).I32(0).U8(3).U8(0).Bool(false).Str(),        // no such vertical place
      ByteWriter().Bool(false).Bool(true).I32(0).U8(0).U8(9).Bool(false).Str(),        // no such alignment
      ByteWriter().Bool(false).Bool(true).I32(0).U8(0).U8(0).Str(),                    // truncated
  };
  for (const std::string& tail : damaged) {
    const std::string bytes = head + tail;
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
    TMyText back(&host.CAD());
    EXPECT_THROW(back.ReadFromStream(stream), EReadError);
  }
}

}  // namespace

// Texts painted one after another, each new, fill the kept glyphs far past their
// budget; what they keep stays within it by the allocator's count.
TEST(TextLayout, KeptGlyphsStayWithinTheirBudgetByAllocation) {
  // Byte counts need an allocator that reports them; without one the test is skipped, not failed.
  if (!AllocatorCountsBytes()) GTEST_SKIP() << "the allocator does not count its bytes here";
  // The budget is 2 << 20, that is 2 097 152 bytes.
  const size_t budget = size_t(2) << 20;
  SetKeptGlyphBudget(budget);
  TCadHost host;
  TMyText* text = AddText(host, 0, 0, 400, 40);
  TBitmap picture(420, 60, pf32bit);
  auto paint = [&](int i) {
    // Short and long texts, each one new.
    text->Lines()->Clear();
    // Between 1 and 40 x's followed by the index, so each painted text is new and cannot reuse
    // earlier glyphs.
    text->Lines()->Add(std::string(size_t(1 + i % 40), 'x') + std::to_string(i));
    text->Draw(picture.Canvas());
  };
  // Fifty warm-up paints let the painter's and the font's own caches settle, so they are not
  // counted in `before`.
  for (int i = 0; i < 50; ++i) paint(i);  // the painter and the font's own caches
  picture.Canvas().ReleaseDevice();
  const size_t before = AllocatedBytes();
  // The cache lets go of everything when full: what it keeps at the end depends
  // on where the last round started, so the most it kept shows that it filled.
  size_t most = 0;
  for (int i = 50; i < 6000; ++i) {
    paint(i);
    most = std::max(most, KeptGlyphBytes());
  }
  picture.Canvas().ReleaseDevice();
  // The std::min keeps the unsigned difference from wrapping when memory in use has fallen below
  // `before`.
  const size_t grown = AllocatedBytes() - std::min(AllocatedBytes(), before);
  // The default budget is restored before the checks, so a failing assertion does not leave other
  // tests with the smaller one.
  SetKeptGlyphBudget(kKeptGlyphBudget);
  EXPECT_LE(most, budget);
  EXPECT_GT(most, budget / 2) << "the test did not fill the cache";
  EXPECT_LE(grown, budget + budget / 10);
}
