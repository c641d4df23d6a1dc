/*
 * Tests the font and colour property editors, each run as a modal Qt dialog driven by
 * TModalScript. The script reads what the dialog shows on open, sets a new choice and returns OK
 * or Cancel. The test then checks the return value of EditFontProperty or EditColorProperty and
 * what was written back to the TFont or TColor. Cancel must leave the value alone, and OK with
 * nothing changed must keep every attribute and fire no change event.
 */
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QFontDialog>

#include "graphics/Graphics.h"
#include "PropEdit.h"
#include "components/Services.h"

namespace {

// Runs once with OK and once with Cancel. The dialog opens on the stored family as
// ResolveFontFamily maps it, at the stored size. On OK the family, size, bold and underline come
// back, while the colour, which a QFontDialog cannot pick, stays red.
TEST(FontEditor, OkCopiesTheChosenFontAndCancelLeavesItAlone) {
  for (bool confirm : {true, false}) {
    TFont font;
    font.SetName("Arial");
    font.SetSize(10);
    font.SetColor(clRed);
    QFont shown;
    TModalScript script{[&](QDialog& d) {
      auto& dialog = dynamic_cast<QFontDialog&>(d);
      shown = dialog.currentFont();
      QFont chosen("DejaVu Serif");
      chosen.setPointSize(14);
      chosen.setBold(true);
      chosen.setUnderline(true);
      dialog.setCurrentFont(chosen);
      return confirm ? mrOk : mrCancel;
    }};
    EXPECT_EQ(EditFontProperty(font), confirm);
    EXPECT_EQ(shown.family(), ResolveFontFamily("Arial"));
    EXPECT_EQ(shown.pointSize(), 10);
    if (confirm) {
      EXPECT_EQ(font.Name(), "DejaVu Serif");
      EXPECT_EQ(font.Size(), 14);
      EXPECT_EQ(font.Style(), (TFontStyles{fsBold, fsUnderline}));
      EXPECT_EQ(font.Color(), clRed) << "the dialog has no colour; the font keeps its own";
    } else {
      EXPECT_EQ(font.Name(), "Arial");
      EXPECT_EQ(font.Size(), 10);
      EXPECT_TRUE(font.Style().empty());
    }
  }
}

// The dialog may show an installed family instead of the stored face. When only the size changes,
// OK must keep the stored face name rather than take the family shown.
TEST(FontEditor, OkWithoutPickingAnotherFamilyKeepsTheStoredFace) {
  // Faces this system lacks are shown as their installed stand-ins.
  for (const char* face : {"Arial", "宋体", "Courier New"}) {
    SCOPED_TRACE(face);
    TFont font;
    font.SetName(face);
    font.SetSize(10);
    TModalScript script{[&](QDialog& d) {
      auto& dialog = dynamic_cast<QFontDialog&>(d);
      QFont bigger = dialog.currentFont();
      bigger.setPointSize(12);
      dialog.setCurrentFont(bigger);
      return int(mrOk);
    }};
    EXPECT_TRUE(EditFontProperty(font));
    EXPECT_EQ(font.Name(), face);
    EXPECT_EQ(font.Size(), 12);
  }
}

// Sets height, style, pitch, charset and colour, closes the dialog with OK untouched, and compares
// each attribute with a copy taken by Assign beforehand; OnChange must not fire at all.
TEST(FontEditor, OkWithoutAChangeKeepsEveryAttribute) {
  struct Case {
    const char* Face;
    int Height;
    TFontStyles Style;
    TFontPitch Pitch;
    TFontCharset Charset;
  };
  const Case cases[] = {
      {"Arial", -13, {}, fpDefault, DEFAULT_CHARSET},
      {"Arial", -16, {fsBold}, fpVariable, ANSI_CHARSET},
      {"Times New Roman", -15, {fsItalic, fsUnderline}, fpDefault, DEFAULT_CHARSET},
      {"Courier New", -12, {fsStrikeOut}, fpFixed, DEFAULT_CHARSET},
      {"宋体", -14, {}, fpDefault, GB2312_CHARSET},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Face);
    TFont font;
    font.SetName(c.Face);
    font.SetHeight(c.Height);
    font.SetStyle(c.Style);
    font.SetPitch(c.Pitch);
    font.SetCharset(c.Charset);
    font.SetColor(clNavy);
    TFont before;
    before.Assign(font);
    int changes = 0;
    // The handler is attached after the setup and the Assign, so only changes made by the editor
    // are counted.
    font.OnChange = [&](TObject*) { ++changes; };
    TModalScript script{[](QDialog&) { return int(mrOk); }};
    EXPECT_TRUE(EditFontProperty(font));
    EXPECT_EQ(font.Name(), before.Name());
    EXPECT_EQ(font.Height(), before.Height());
    EXPECT_EQ(font.Size(), before.Size());
    EXPECT_EQ(font.Style(), before.Style());
    EXPECT_EQ(font.Pitch(), before.Pitch());
    EXPECT_EQ(font.Charset(), before.Charset());
    EXPECT_EQ(font.Color(), before.Color());
    EXPECT_EQ(changes, 0);
  }
}

// The dialog opens on the start colour resolved to RGB, system colours such as clBtnFace included.
// OK stores the picked colour as plain RGB, and Cancel keeps the start value. Each run shows one
// dialog, whose object name is ColorDialog.
TEST(ColorEditor, StartsAtTheResolvedColourAndReturnsPlainRgbOnOk) {
  struct Case {
    TColor Start;
    QColor Shown;
    bool Confirm;
    TColor Expected;
  };
  const Case cases[] = {
      {clRed, QColor(255, 0, 0), true, RGB(1, 2, 3)},
      {clBtnFace, QColor(0xD4, 0xD0, 0xC8), true, RGB(1, 2, 3)},
      {clBlue, QColor(0, 0, 255), false, clBlue},
  };
  for (const Case& c : cases) {
    TColor color = c.Start;
    QColor shown;
    TModalScript script{[&](QDialog& d) {
      auto& dialog = dynamic_cast<QColorDialog&>(d);
      shown = dialog.currentColor();
      dialog.setCurrentColor(QColor(1, 2, 3));
      return c.Confirm ? mrOk : mrCancel;
    }};
    EXPECT_EQ(EditColorProperty(color), c.Confirm);
    EXPECT_EQ(shown, c.Shown);
    EXPECT_EQ(color, c.Expected);
    EXPECT_EQ(script.ObjectNames, std::vector<std::string>{"ColorDialog"});
  }
}

}  // namespace
