/*
 * Exercises the text and drawing helpers by drawing onto a QImage through a TQImageTarget and a
 * TCanvas. It then checks the log font fields built for rotated text, the ink rotated text leaves
 * on the image, the extent of scaled text, XOR-style rubber-band drawing and the printer's
 * monochrome flag. Each test that reads pixels back calls ReleaseDevice on the canvas first.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <numbers>

#include "graphics/Canvas.h"
#include "graphics/Printers.h"
#include "routines/TextRoutines.h"

namespace {

// Returns the smallest rectangle covering every pixel darker than mid grey (gray value below 128);
// with no such pixel it stays a null QRect, which the caller checks with isNull.
QRect InkBounds(const QImage& image) {
  QRect r;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) r |= QRect(x, y, 1, 1);
  return r;
}

}  // namespace

TEST(TextRoutines, PointSizeTimesScaleIsThePixelHeight) {
  QImage image(50, 50, QImage::Format_RGB32);
  TQImageTarget target(&image);
  TCanvas canvas(&target);
  TFont font;
  font.SetPixelsPerInch(120);  // the screen resolution plays no part
  font.SetSize(10);
  font.SetStyle(TFontStyles{fsBold, fsItalic});
  // Size 10 times scale 2 gives 20 pixels, stored negated as Height -20, and bold maps to weight
  // 700.
  const TLogFont lf = RotatedLogFont(canvas, font, 0, 2, true);
  EXPECT_EQ(lf.Height, -20);
  EXPECT_EQ(lf.Weight, 700);
  EXPECT_TRUE(lf.Italic);
  EXPECT_FALSE(lf.Underline);
  EXPECT_EQ(lf.Quality, 4);
  // Angles go in as radians and come out in tenths of a degree with the sign turned: pi/2 gives
  // -900 and -pi/4 gives 450.
  EXPECT_EQ(RotatedLogFont(canvas, font, std::numbers::pi / 2, 1, false).Escapement, -900);
  EXPECT_EQ(RotatedLogFont(canvas, font, -std::numbers::pi / 4, 1, false).Orientation, 450);
}

TEST(TextRoutines, TextTurnedByAQuarterRunsDownwards) {
  QImage image(200, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  TQImageTarget target(&image);
  TCanvas canvas(&target);
  TFont font;
  font.SetName("DejaVu Sans");
  font.SetSize(12);
  // Eight letters at (100, 20) turned by pi/2 should leave a tall, narrow column of ink starting
  // near y 20.
  TextOutRotated(canvas, 100, 20, "HHHHHHHH", font, std::numbers::pi / 2, 1);
  canvas.ReleaseDevice();
  const QRect ink = InkBounds(image);
  ASSERT_FALSE(ink.isNull());
  EXPECT_GT(ink.height(), 3 * ink.width());
  EXPECT_GE(ink.top(), 18);
  EXPECT_LE(ink.right(), 101);  // the cell's top lies on the right when turned clockwise

  TSize flat, turned;
  TextExtentRotated(canvas, "HHHHHHHH", font, 0, 1, flat);
  // Scale 2 at angle 0 must give more than one and a half times the width that scale 1 gives.
  TextExtentRotated(canvas, "HHHHHHHH", font, 0, 2, turned);
  EXPECT_GT(turned.cx, flat.cx * 3 / 2);
}

TEST(TextRoutines, RubberBandOutlinesVanishWhenDrawnTwice) {
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(QColor(30, 60, 90));
  // The copy is taken before drawing, so the later comparison is against the untouched background.
  const QImage before = image.copy();
  TQImageTarget target(&image);
  TCanvas canvas(&target);
  // In the rubber-band style a second identical stroke restores what the first changed, so after
  // two equal rectangles the image equals the copy.
  SetRubberBandStyle(canvas);
  canvas.Rectangle(5, 5, 30, 30);
  canvas.ReleaseDevice();
  EXPECT_NE(image, before);
  canvas.Rectangle(5, 5, 30, 30);
  canvas.ReleaseDevice();
  EXPECT_EQ(image, before);
}

TEST(TextRoutines, MonochromePrinterIsTheTwoColourDevice) {
  // IsMonochromePrinter follows the flag set on the Printer() object; the test leaves it false.
  Printer()->SetMonochrome(true);
  EXPECT_TRUE(IsMonochromePrinter());
  Printer()->SetMonochrome(false);
  EXPECT_FALSE(IsMonochromePrinter());
}
