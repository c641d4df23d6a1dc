// TMyText: a text box of the box family. It shows its Lines laid out from corner 0
// in the box's own frame (aligned, optionally wrapped by characters), or, with no
// lines, its Info text centred in the box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shapes/Rectangle.h"

class TStringList;

// Breaks Line into pieces no wider than BoxW by characters (never inside a UTF-8
// character; spaces are not sought). A prefix grows from the current start; when
// a prefix of k characters is too wide, the first k - 1 become a piece and the
// rest goes on; after a rejected single character the next try takes two, so a
// character wider than the box stands alone after an empty piece. Whatever
// Measure answers, every step consumes input or grows the prefix, so it ends.
// Rendered glyphs of texts are kept for repaints within this many bytes as the
// allocator counts them; for tests, their own count and a budget of their own (which
// also lets them go).
constexpr size_t kKeptGlyphBudget = size_t(96) << 20;
size_t KeptGlyphBytes();
// How many texts have been rendered into glyph images (laid out and drawn) so far.
size_t GlyphRenders();
// Draws Text with its cell's top-left corner at (X, Y), turned by Angle about that
// corner and, when asked, mirrored (left-right or top-bottom) within its own W x H
// Cell, in the text's own frame. On an image canvas, at quarter turns, the glyphs
// are rendered once upright, kept, and their pixels mirrored and turned, so a text
// shows exactly the same glyph pixels at every quarter turn, in its mirrored forms
// and at every repaint. Elsewhere (printers, metafiles, paths, other angles) the
// canvas draws the turned text under a world transform that mirrors it within the
// same cell.
void DrawGlyphs(TCanvas& Canvas, int X, int Y, const std::string& Text, const TFont& Font, double Angle,
                double Scale, bool MirrorLeftRight = false, bool MirrorTopBottom = false, TSize Cell = {});
void SetKeptGlyphBudget(size_t Bytes);

std::vector<std::string> WrapTextLine(const std::string& Line, int BoxW,
                                      const std::function<int(const std::string&)>& Measure);

class TMyText : public TMyRectangle {
 public:
  explicit TMyText(TMyCAD* ACAD);
  ~TMyText() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // ---- published properties (setters only store) ----
  int16_t CharacterSpace() const { return FCharacterSpace; }
  void SetCharacterSpace(int16_t Value) { FCharacterSpace = Value; }
  TAlignment HAlignment() const { return FHAlignment; }
  void SetHAlignment(TAlignment Value) { FHAlignment = Value; }
  bool IsBorder() const { return FIsBorder; }
  void SetIsBorder(bool Value) { FIsBorder = Value; }
  bool IsSolid() const { return FIsSolid; }
  void SetIsSolid(bool Value) { FIsSolid = Value; }
  TStrings* Lines() const;
  // Copies the lines: the shape never adopts (and later frees) a caller's list.
  void SetLines(const TStrings* Value);
  TVAlignment VAlignment() const { return FVAlignment; }
  void SetVAlignment(TVAlignment Value) { FVAlignment = Value; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value) { FWordWrap = Value; }

  // ---- overrides ----
  void CopyFrom(const TMyShape& Source) override;
  void Draw(TCanvas& Canvas) override;
  TPaintReach PaintReach() const override;
  void FlipHorizontal() override;
  void FlipVertical() override;
  void UpdateInfo(std::string& Text) override;
  void ReadFromStream(TStream& Stream) override;
  void WriteToStream(TStream& Stream) override;

  // Fits the box to its Info text in its own frame, from corner 0.
  void SizeToText(TCanvas& Canvas);
  // The lines Draw lays out: Lines, or their wrapped pieces when WordWrap is set.
  std::vector<std::string> GetLayoutLines(TCanvas& Canvas);

 private:
  void DrawInfoLine(TCanvas& Canvas, TMyPoint P0, TMyPoint C, int BoxW, int BoxH);

  int16_t FCharacterSpace = 0;
  TAlignment FHAlignment = taCenter;
  bool FIsBorder = false;
  bool FIsSolid = true;
  std::unique_ptr<TStringList> FLines;
  TVAlignment FVAlignment = vaMiddle;
  bool FWordWrap = false;
};
