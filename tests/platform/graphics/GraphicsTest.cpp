// Pens, brushes, fonts, extended pens and regions.
#include "graphics/Graphics.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <vector>

#include "io/SysUtils.h"

// These checks pin the numeric values of the enumerators and the GB2312 charset constant, so
// renumbering any of them fails here before anything that relies on those values.
TEST(GraphicsTest, OrdinalsAreTheStoredOnes) {
  EXPECT_EQ(psInsideFrame, 6);
  EXPECT_EQ(pmCopy, 4);
  EXPECT_EQ(pmXor, 14);
  EXPECT_EQ(pmNotXor, 15);
  EXPECT_EQ(bsClear, 1);
  EXPECT_EQ(bsDiagCross, 7);
  EXPECT_EQ(fpFixed, 2);
  EXPECT_EQ(GB2312_CHARSET, 134);
}

// Each style is one bit of a byte. Bold with strike-out gives 0x09, and italic with strike-out
// gives 0x0A, so bold is 0x01, italic 0x02 and strike-out 0x08. Bold plus underline gives 0x05, so
// underline is 0x04.
TEST(GraphicsTest, FontStylesAreOneByteWithBitPerStyle) {
  TFontStyles s{fsBold, fsStrikeOut};
  EXPECT_EQ(s.Bits(), 0x09);
  EXPECT_TRUE(s.contains(fsBold));
  EXPECT_FALSE(s.contains(fsItalic));
  // include and exclude return the set itself, so calls chain. Here italic is added before bold is
  // removed.
  s.include(fsItalic).exclude(fsBold);
  EXPECT_EQ(s.Bits(), 0x0A);
  EXPECT_EQ(TFontStyles::FromBits(0x0A), s);
  EXPECT_EQ((TFontStyles{fsBold} + TFontStyles{fsUnderline}).Bits(), 0x05);
  EXPECT_EQ((TFontStyles{fsBold, fsUnderline} - TFontStyles{fsBold}).Bits(), 0x04);
  EXPECT_TRUE(TFontStyles().empty());
}

TEST(GraphicsTest, PenDefaultsAndChangeNotification) {
  TPen pen;
  EXPECT_EQ(pen.Color(), clBlack);
  EXPECT_EQ(pen.Width(), 1);
  EXPECT_EQ(pen.Style(), psSolid);
  EXPECT_EQ(pen.Mode(), pmCopy);
  int changes = 0;
  TObject* sender = nullptr;
  pen.OnChange = [&](TObject* s) {
    ++changes;
    sender = s;
  };
  uint32_t gen = pen.Generation();
  pen.SetColor(clRed);
  // Setting the colour the pen already has fires no OnChange, so the five setter calls yield
  // exactly four events, each with the pen as sender.
  pen.SetColor(clRed);  // no change, no event
  pen.SetWidth(3);
  pen.SetStyle(psDot);
  pen.SetMode(pmXor);
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(sender, &pen);
  // Only a difference in Generation is required, not any particular step size.
  EXPECT_NE(pen.Generation(), gen);

  TPen copy;
  copy.Assign(pen);
  EXPECT_EQ(copy.Color(), clRed);
  EXPECT_EQ(copy.Width(), 3);
  EXPECT_EQ(copy.Style(), psDot);
  EXPECT_EQ(copy.Mode(), pmXor);
  EXPECT_EQ(copy.ClassName(), "TPen");
}

// Assign accepts only its own kind: a pen from a brush and a brush from a pen both raise
// EConvertError.
TEST(GraphicsTest, AssignFromAnotherKindThrows) {
  TPen pen;
  TBrush brush;
  EXPECT_THROW(pen.Assign(brush), EConvertError);
  EXPECT_THROW(brush.Assign(pen), EConvertError);
}

// Setting any colour on a bsClear brush makes it bsSolid, even when the colour equals the current
// one. A hatch style such as bsCross keeps its style when recoloured.
TEST(GraphicsTest, ColouringAClearBrushMakesItSolid) {
  TBrush brush;
  EXPECT_EQ(brush.Color(), clWhite);
  EXPECT_EQ(brush.Style(), bsSolid);
  brush.SetStyle(bsClear);
  brush.SetColor(clWhite);  // same colour still turns it solid
  EXPECT_EQ(brush.Style(), bsSolid);
  brush.SetStyle(bsCross);
  brush.SetColor(clRed);
  EXPECT_EQ(brush.Style(), bsCross);
}

TEST(GraphicsTest, MulDivRoundsHalvesAwayFromZero) {
  EXPECT_EQ(MulDiv(8, 96, 72), 11);    // 10.67
  EXPECT_EQ(MulDiv(3, 1, 2), 2);       // 1.5
  EXPECT_EQ(MulDiv(-3, 1, 2), -2);     // -1.5
  EXPECT_EQ(MulDiv(-11, 72, 96), -8);  // -8.25
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(GraphicsTest, FontSizeAndHeightStayTogether) {
  TFont font;
  EXPECT_EQ(font.Name(), "MS Sans Serif");
  EXPECT_EQ(font.Size(), 8);
  // The default 8 pt at 96 ppi gives MulDiv(8, 96, 72) = 11, stored negative as -11.
  EXPECT_EQ(font.Height(), -11);
  EXPECT_EQ(font.Color(), clWindowText);
  EXPECT_EQ(font.Charset(), DEFAULT_CHARSET);
  EXPECT_EQ(font.Pitch(), fpDefault);
  EXPECT_EQ(font.PixelsPerInch(), 96);

  struct Case {
    int size, ppi, height;
  } cases[] = {{10, 96, -13}, {12, 96, -16}, {9, 120, -15}, {72, 72, -72}};
  for (const Case& c : cases) {
    TFont f;
    f.SetPixelsPerInch(c.ppi);
    f.SetSize(c.size);
    EXPECT_EQ(f.Height(), c.height) << c.size << "pt at " << c.ppi;
    EXPECT_EQ(f.Size(), c.size);
  }
  font.SetHeight(-20);
  // At 96 ppi a height of -20 gives a size of MulDiv(20, 72, 96) = 15.
  EXPECT_EQ(font.Size(), 15);
  // A new resolution keeps the pixels.
  font.SetPixelsPerInch(144);
  EXPECT_EQ(font.Height(), -20);
  // The height stays -20 and only the size is recomputed for the new resolution: 20*72/144 = 10.
  EXPECT_EQ(font.Size(), 10);
}

TEST(GraphicsTest, NewFontsTakeTheDefaultResolution) {
  // The default resolution is read when a font is constructed. It is shared static state, so it is
  // restored to 96 before any other font is made.
  TFont::SetDefaultPixelsPerInch(120);
  TFont font;
  TFont::SetDefaultPixelsPerInch(96);
  EXPECT_EQ(font.PixelsPerInch(), 120);
  // 8 pt at 120 ppi is 960/72 = 13.33, which gives -13.
  EXPECT_EQ(font.Height(), -13);
  EXPECT_EQ(font.Size(), 8);
}

TEST(GraphicsTest, AssignBetweenResolutionsKeepsThePointSize) {
  TFont a, b;
  a.SetPixelsPerInch(120);
  a.SetSize(12);
  a.SetName("Arial");
  a.SetStyle({fsItalic});
  a.SetColor(clRed);
  // Assign keeps the target's own 96 ppi and copies the point size, so the height becomes 12*96/72
  // = 16 rather than the source's 20 pixels.
  b.Assign(a);
  EXPECT_EQ(b.PixelsPerInch(), 96);
  EXPECT_EQ(b.Size(), 12);
  EXPECT_EQ(b.Height(), -16);
  EXPECT_EQ(b.Name(), "Arial");
  EXPECT_EQ(b.Style(), TFontStyles{fsItalic});
  EXPECT_EQ(b.Color(), clRed);
}

TEST(GraphicsTest, LogFontRulesUntilAPropertyIsSet) {
  TFont font;
  font.SetName("Arial");
  font.SetStyle({fsBold});
  // Without a stored logical font, GetLogFont is built from the properties: the default height,
  // bold mapped to FW_BOLD, and zero escapement.
  TLogFont lf = font.GetLogFont();
  EXPECT_EQ(lf.Height, -11);
  EXPECT_EQ(lf.Weight, FW_BOLD);
  EXPECT_EQ(lf.FaceName, "Arial");
  EXPECT_EQ(lf.Escapement, 0);

  lf.Escapement = lf.Orientation = -900;
  lf.Height = -20;
  lf.Weight = FW_NORMAL;
  lf.Italic = true;
  lf.Quality = ANTIALIASED_QUALITY;
  // After SetLogFont the structure is stored, escapement included. Height and style are then read
  // from it, so normal weight drops bold and italic is added.
  font.SetLogFont(lf);
  EXPECT_TRUE(font.HasLogFont());
  EXPECT_EQ(font.Height(), -20);
  EXPECT_EQ(font.Style(), TFontStyles{fsItalic});
  EXPECT_EQ(font.GetLogFont().Escapement, -900);

  font.SetColor(clBlue);  // the colour is no part of the logical font
  EXPECT_EQ(font.GetLogFont().Escapement, -900);

  TFont copy;
  // Assign carries the stored logical font along with the plain properties.
  copy.Assign(font);
  EXPECT_EQ(copy.GetLogFont().Escapement, -900);

  // Setting a property that belongs to the logical font, here the size, discards the stored one.
  // Escapement returns to 0 and the height follows the 10 pt size, while the italic style taken
  // from it stays.
  font.SetSize(10);
  EXPECT_FALSE(font.HasLogFont());
  EXPECT_EQ(font.GetLogFont().Escapement, 0);
  EXPECT_EQ(font.GetLogFont().Height, -13);
  EXPECT_TRUE(font.GetLogFont().Italic);
}

TEST(GraphicsTest, FacesFallBackToInstalledFamilies) {
  struct Case {
    const char* face;
    TFontPitch pitch;
    const char* family;
  } cases[] = {
      {"MS Sans Serif", fpDefault, "DejaVu Sans"}, {"Arial", fpDefault, "DejaVu Sans"},
      {"Times New Roman", fpDefault, "DejaVu Serif"}, {"Book Antiqua", fpDefault, "DejaVu Serif"},
      {"Courier New", fpDefault, "DejaVu Sans Mono"}, {"No Such Face", fpFixed, "DejaVu Sans Mono"},
      {"No Such Face", fpDefault, "DejaVu Sans"},     {"DejaVu Serif", fpDefault, "DejaVu Serif"},
  };
  for (const Case& c : cases) {
    // An unknown face falls back by pitch: fpFixed goes to the monospaced family, and anything
    // else goes to the sans family. A face that names an installed family is kept. ToQFont must
    // land on the same family.
    EXPECT_EQ(ResolveFontFamily(c.face, c.pitch).toStdString(), c.family) << c.face;
    TFont f;
    f.SetName(c.face);
    f.SetPitch(c.pitch);
    EXPECT_EQ(QFontInfo(f.ToQFont()).family().toStdString(), c.family) << c.face;
  }
}

// A negative height sets the em size in pixels directly. A positive height is the cell height, so
// ascent plus descent come within one pixel of 20 and the em size ends up smaller.
TEST(GraphicsTest, FontHeightSignChoosesEmOrCell) {
  TFont f;
  f.SetName("Arial");
  f.SetHeight(-20);
  EXPECT_EQ(f.ToQFont().pixelSize(), 20);
  f.SetHeight(20);
  QFontMetrics fm(f.ToQFont());
  EXPECT_NEAR(fm.ascent() + fm.descent(), 20, 1);
  EXPECT_LT(f.ToQFont().pixelSize(), 20);
}

TEST(GraphicsTest, ExtCreatePenKeepsGeometricWidthOnly) {
  // Geometric pens keep the requested width, join, end cap and dash style. A cosmetic pen is
  // always width 1. An unrecognised style value yields no pen at all.
  auto geo = ExtCreatePen(PS_GEOMETRIC | PS_JOIN_MITER | PS_ENDCAP_FLAT | PS_DASH, 7, clRed);
  ASSERT_TRUE(geo);
  EXPECT_TRUE(geo->IsGeometric());
  EXPECT_EQ(geo->Width(), 7);
  EXPECT_EQ(geo->Join(), PS_JOIN_MITER);
  EXPECT_EQ(geo->EndCap(), PS_ENDCAP_FLAT);
  EXPECT_EQ(geo->PenStyle(), PS_DASH);
  auto cosmetic = ExtCreatePen(PS_COSMETIC | PS_DOT, 7, clRed);
  ASSERT_TRUE(cosmetic);
  EXPECT_EQ(cosmetic->Width(), 1);
  EXPECT_FALSE(ExtCreatePen(PS_GEOMETRIC | 9, 3, clRed));
}

TEST(GraphicsTest, PolygonRegionsFollowTheFillMode) {
  // A five-pointed star drawn in one stroke: its centre is enclosed twice.
  std::vector<TPoint> star = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
  // ALTERNATE uses odd-even filling, so the doubly enclosed centre is outside. WINDING counts it
  // in. The points in the tips are inside under both modes.
  auto alternate = CreatePolygonRgn(star, ALTERNATE);
  auto winding = CreatePolygonRgn(star, WINDING);
  EXPECT_FALSE(PtInRegion(*alternate, 50, 45));
  EXPECT_TRUE(PtInRegion(*winding, 50, 45));
  for (const TPoint& p : std::vector<TPoint>{{50, 10}, {10, 36}, {90, 36}, {25, 85}}) {
    EXPECT_TRUE(PtInRegion(*alternate, p.X, p.Y)) << p.X << "," << p.Y;
    EXPECT_TRUE(PtInRegion(*winding, p.X, p.Y)) << p.X << "," << p.Y;
  }
  EXPECT_FALSE(PtInRegion(*winding, 5, 5));
  EXPECT_EQ(winding->Kind(), COMPLEXREGION);
}

// A polygon region keeps its points and makes its outline when first asked for: the
// outline is the one a path of the points with repeats left out gives, and a region
// moved afterwards follows the moved outline, not the points it was made of.
TEST(GraphicsTest, PolygonRegionsMakeTheOutlineOfTheirPoints) {
  // The cases cover a plain triangle, repeated and closing points, a self-crossing star, negative
  // coordinates, a single repeated point, and two points.
  const std::vector<std::vector<TPoint>> polygons = {
      {{0, 0}, {10, 0}, {0, 10}},
      {{5, 5}, {5, 5}, {30, 5}, {30, 5}, {30, 20}, {5, 20}, {5, 5}},  // repeats, closing on the first
      {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}},
      {{-20, -7}, {13, -7}, {13, 40}, {13, 40}},
      {{3, 3}, {3, 3}, {3, 3}},  // one point left
      {{1, 1}, {9, 9}},          // too few for a region
  };
  for (size_t i = 0; i < polygons.size(); ++i) {
    for (int mode : {ALTERNATE, WINDING}) {
      const std::vector<TPoint>& pts = polygons[i];
      QPainterPath expected;
      expected.setFillRule(mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
      // Only three or more points build the expected path. The two-point case leaves it empty, so
      // its region must contain nothing.
      if (pts.size() >= 3) {
        expected.moveTo(pts[0].X, pts[0].Y);
        for (size_t k = 1; k < pts.size(); ++k) expected.lineTo(pts[k].X, pts[k].Y);
        expected.closeSubpath();
      }
      auto region = CreatePolygonRgn(pts, mode);
      EXPECT_EQ(region->FillRule(), expected.fillRule());
      EXPECT_EQ(region->Path(), expected) << "polygon " << i;
      // Hit testing on a 3-unit grid spanning every polygon is compared against a region built
      // straight from the expected path. ASSERT stops at the first mismatch instead of reporting
      // thousands.
      const TRegion fromPath(expected);
      for (int y = -10; y < 95; y += 3)
        for (int x = -25; x < 100; x += 3)
          ASSERT_EQ(region->Contains(x, y), fromPath.Contains(x, y)) << "polygon " << i << " at " << x << "," << y;
      auto moved = CreatePolygonRgn(pts, mode);
      moved->Offset(7, -4);
      // Offset drops the kept points, so Polygon() becomes null and the outline is the translated
      // path.
      EXPECT_EQ(moved->Polygon(), nullptr);
      EXPECT_EQ(moved->Path(), expected.translated(7, -4)) << "polygon " << i;
    }
  }
}

// Regions include their left and top edges but exclude the right and bottom ones: (9,7) is inside,
// while (10,7) and (9,8) are not.
TEST(GraphicsTest, RegionsLeaveOutRightAndBottomEdges) {
  auto rect = CreateRectRgn(2, 3, 10, 8);
  EXPECT_TRUE(PtInRegion(*rect, 2, 3));
  EXPECT_TRUE(PtInRegion(*rect, 9, 7));
  EXPECT_FALSE(PtInRegion(*rect, 10, 7));
  EXPECT_FALSE(PtInRegion(*rect, 9, 8));
  TRect box;
  EXPECT_EQ(GetRgnBox(*rect, box), SIMPLEREGION);
  EXPECT_EQ(box, Rect(2, 3, 10, 8));

  std::vector<TPoint> tri = {{0, 0}, {10, 0}, {0, 10}};
  auto poly = CreatePolygonRgn(tri, ALTERNATE);
  EXPECT_TRUE(PtInRegion(*poly, 0, 0));
  // The triangle also excludes its right corner, yet its box still reaches 10 on both axes.
  EXPECT_FALSE(PtInRegion(*poly, 10, 0));
  EXPECT_EQ(poly->Box(), Rect(0, 0, 10, 10));

  // A zero-width rectangle gives NULLREGION.
  EXPECT_EQ(CreateRectRgn(5, 5, 5, 9)->Kind(), NULLREGION);
}

TEST(GraphicsTest, CombineRegions) {
  // a covers x 0..9 and b covers x 5..14, both over y 0..9. The shared r is overwritten by each
  // CombineRgn call. RGN_COPY takes a alone and ignores b.
  auto a = CreateRectRgn(0, 0, 10, 10);
  auto b = CreateRectRgn(5, 0, 15, 10);
  TRegion r;
  struct Case {
    int mode;
    std::vector<TPoint> in, out;
  } cases[] = {
      {RGN_AND, {{5, 5}, {9, 9}}, {{4, 5}, {10, 5}}},
      {RGN_OR, {{0, 0}, {14, 9}}, {{15, 5}}},
      {RGN_XOR, {{0, 0}, {14, 9}}, {{5, 5}, {9, 5}}},
      {RGN_DIFF, {{0, 0}, {4, 9}}, {{5, 5}, {14, 5}}},
      {RGN_COPY, {{0, 0}, {9, 9}}, {{10, 5}}},
  };
  for (const Case& c : cases) {
    CombineRgn(r, *a, *b, c.mode);
    for (const TPoint& p : c.in) EXPECT_TRUE(PtInRegion(r, p.X, p.Y)) << c.mode << " " << p.X << "," << p.Y;
    for (const TPoint& p : c.out) EXPECT_FALSE(PtInRegion(r, p.X, p.Y)) << c.mode << " " << p.X << "," << p.Y;
  }
  // This moves the last result, the copy of a, 100 units to the right.
  OffsetRgn(r, 100, 0);
  EXPECT_TRUE(PtInRegion(r, 100, 0));
  EXPECT_FALSE(PtInRegion(r, 0, 0));
}

TEST(GraphicsRegistry, PenBrushAndFontPublishTheirPropertiesInOrder) {
  auto names = [](const TClassInfo& info) {
    std::vector<std::string> out;
    for (const TPropInfo* p : info.Properties()) out.push_back(p->Name());
    return out;
  };
  // Published properties are expected in alphabetical order of their names for each class.
  EXPECT_EQ(names(TPen::StaticClassInfo()), (std::vector<std::string>{"Color", "Mode", "Style", "Width"}));
  EXPECT_EQ(names(TBrush::StaticClassInfo()), (std::vector<std::string>{"Color", "Style"}));
  EXPECT_EQ(names(TFont::StaticClassInfo()),
            (std::vector<std::string>{"Charset", "Color", "Height", "Name", "Pitch", "Size", "Style"}));

  TPen pen;
  // SetPropValue takes enumerator names as text, and GetPropValue returns them the same way.
  SetPropValue(&pen, "Color", "clRed");
  SetPropValue(&pen, "Style", "psDot");
  EXPECT_EQ(pen.Color(), clRed);
  EXPECT_EQ(pen.Style(), psDot);
  EXPECT_EQ(GetPropValue(&pen, "Mode"), "pmCopy");

  TFont font;
  // Set-valued properties take a bracketed, comma-separated list of enumerator names.
  SetPropValue(&font, "Style", "[fsBold,fsUnderline]");
  EXPECT_TRUE(font.Style().contains(fsBold));
  EXPECT_TRUE(font.Style().contains(fsUnderline));
  EXPECT_FALSE(font.Style().contains(fsItalic));
  EXPECT_EQ(GetPropValue(&font, "Charset"), "DEFAULT_CHARSET");
  // An enumerator name the property does not know raises EConvertError.
  EXPECT_THROW(SetPropValue(&pen, "Style", "psNothing"), EConvertError);
}
