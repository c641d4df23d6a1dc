#include "routines/TextRoutines.h"

#include <cmath>
#include <numbers>

#include "graphics/Printers.h"

TLogFont RotatedLogFont(TCanvas& Canvas, const TFont& Font, double Angle, double Scale, bool ForDrawing) {
  TLogFont lf = Canvas.Font().GetLogFont();
  const TFontStyles style = Font.Style();
  lf.Italic = style.contains(fsItalic);
  lf.Weight = style.contains(fsBold) ? 700 : 400;
  lf.Underline = style.contains(fsUnderline);
  lf.StrikeOut = style.contains(fsStrikeOut);
  lf.CharSet = Font.Charset();
  // Tenths of a degree; the minus turns a positive angle clockwise like the shapes.
  const int escapement = Round(-(long double)Angle * 180.0L / std::numbers::pi_v<long double> * 10.0L);
  lf.Escapement = escapement;
  lf.Orientation = escapement;
  if (ForDrawing) lf.Quality = 4;
  // The point size is used as a pixel height on purpose: text scales with the zoom,
  // not with the screen resolution.
  lf.Height = -Round((long double)Font.Size() * Scale);
  lf.FaceName = Font.Name();
  return lf;
}

void TextOutRotated(TCanvas& Canvas, int X, int Y, const std::string& Text, const TFont& Font, double Angle, double Scale) {
  Canvas.Font().SetColor(Font.Color());
  Canvas.Font().SetLogFont(RotatedLogFont(Canvas, Font, Angle, Scale, true));
  Canvas.SetBkMode(TRANSPARENT);
  Canvas.TextOut(X, Y, Text);
}

void TextExtentRotated(TCanvas& Canvas, const std::string& Text, const TFont& Font, double Angle, double Scale, TSize& Size) {
  Canvas.Font().SetLogFont(RotatedLogFont(Canvas, Font, Angle, Scale, false));
  Size = Canvas.TextExtent(Text);
}

void SetRubberBandStyle(TCanvas& Canvas) {
  Canvas.Brush().SetStyle(bsClear);
  Canvas.Pen().SetColor(clWhite);
  Canvas.Pen().SetStyle(psDot);
  Canvas.Pen().SetWidth(1);
  Canvas.Pen().SetMode(pmXor);
}

bool IsMonochromePrinter() { return Printer()->GetDeviceCaps(NUMCOLORS) == 2; }
