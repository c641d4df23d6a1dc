// Text drawn and measured in a font turned by an angle, and the canvas preset for
// XOR rubber bands. Shapes draw their captions, Info texts and page headers with
// these.
#pragma once

#include <string>

#include "graphics/Canvas.h"
#include "graphics/Graphics.h"

// The logical font both routines use: Font's style, charset and face, escapement
// and orientation from Angle (radians, positive turns clockwise on the screen), and
// the point size times Scale taken directly as the character height in pixels.
TLogFont RotatedLogFont(TCanvas& Canvas, const TFont& Font, double Angle, double Scale, bool ForDrawing);

// Draws Text once, transparent, with the top-left corner of its cell at (X, Y).
void TextOutRotated(TCanvas& Canvas, int X, int Y, const std::string& Text, const TFont& Font, double Angle, double Scale);
// Width and height of Text in the same font.
void TextExtentRotated(TCanvas& Canvas, const std::string& Text, const TFont& Font, double Angle, double Scale, TSize& Size);

// Clear brush; white dotted 1-pixel pen in XOR: an outline drawn twice vanishes.
void SetRubberBandStyle(TCanvas& Canvas);

// True when the current printer reports exactly two colours.
bool IsMonochromePrinter();
