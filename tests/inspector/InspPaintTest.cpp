/*
 * Checks the pixels the inspector paints for a fixed five-row tree in its classic, tree and magic
 * styles, along with check-box values, host-drawn names and begin/end update counting. PaintedRows
 * feeds the inspector through its OnGet callbacks from its own vectors, so a test can change a
 * value such as epsilon and render again. Each check compares one pixel from RenderRows with a
 * system colour passed through ColorToRGB.
 */
#include <gtest/gtest.h>

#include "InspCtrl.h"
#include "InspEditors.h"
#include "MouseDriver.h"

namespace {

// Four rows: Alpha (expanded) with the children Beta and Gamma, then Delta; a
// fifth Boolean row Epsilon shows a check box.
struct PaintedRows {
  TCustomInspector insp;
  // names and levels are indexed by row: Alpha is at level 0, with Beta and Gamma at level 1 below
  // it.
  std::vector<std::string> names{"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};
  std::vector<int> levels{0, 1, 1, 0, 0};
  // Value of the Epsilon row, drawn by its check box; tests change it between renders.
  std::string epsilon = "True";
  PaintedRows() {
    insp.SetBounds(0, 0, 200, 100);
    insp.OnGetName = [this](TObject*, int row, std::string& v) { v = names[size_t(row)]; };
    insp.OnGetValue = [this](TObject*, int row, std::string& v) { v = row == 4 ? epsilon : "value"; };
    insp.OnGetLevel = [this](TObject*, int row, int& v) { v = levels[size_t(row)]; };
    // Only Alpha reports esCollapse, so only it draws the glyph of an expanded row.
    insp.OnGetExpandState = [](TObject*, int row, TExpandState& v) { v = row == 0 ? esCollapse : esNone; };
    insp.OnGetInplaceEditorType = [](TObject*, int row, TInplaceEditorType& v) {
      if (row == 4) v = ieCheckBox;
    };
    insp.SetItemCount(int(names.size()));
    // Beta, row 1, is selected, so with 16-pixel rows the focus frame and highlight checks look at
    // y 16 to 31.
    insp.SetItemIndex(1);
  }
  // Renders afresh on each call, so changed fields show up.
  TColor At(int x, int y) {
    const QImage img = insp.RenderRows();
    return TMouseDriver::PixelAt(img, x, y);
  }
  int Middle(int row) {
    const TRect r = insp.ItemRect(row);
    return (r.Top + r.Bottom) / 2;
  }
};

// System colours are mapped to RGB before comparison with rendered pixels.
TColor Rgb(TColor c) { return ColorToRGB(c); }

}  // namespace

TEST(InspPaint, ClassicLook) {
  PaintedRows p;
  // Row height 16 puts Beta at y 16 to 31 and Gamma's last line at y 47, where the separator is
  // checked.
  ASSERT_EQ(p.insp.ItemHeight(), 16);
  ASSERT_EQ(p.insp.GetIndent(), 9);
  const QImage img = p.insp.RenderRows();
  const auto at = [&](int x, int y) { return TMouseDriver::PixelAt(img, x, y); };
  // The splitter is a shadow and highlight pair at x 99 and 100. Beta's focus frame runs from 2 px
  // above its row down to its last line.
  struct Case {
    const char* what;
    int x, y;
    TColor color;
  } cases[] = {
      {"splitter shadow", 99, 40, clBtnShadow},
      {"splitter highlight", 100, 40, clBtnHighlight},
      {"dotted separator, even x", 20, 47, clBtnShadow},
      {"dotted separator, odd x", 21, 47, clBtnFace},
      {"collapse glyph frame", 2, 3, clBtnShadow},
      {"collapse glyph minus", 6, 7, clBlack},
      {"collapse glyph has no vertical bar", 6, 5, clWindow},
      {"focus frame top, 2 above the row", 50, 14, clBlack},
      {"focus frame left", 0, 20, clBlack},
      {"focus frame inner left", 1, 20, clBtnShadow},
      {"focus frame inner top", 50, 15, clBtnShadow},
      {"focus frame right", 199, 20, clBtnHighlight},
      {"focus frame bottom", 50, 31, clBtnHighlight},
      {"focus frame inner bottom", 50, 30, cl3DLight},
      {"selected name keeps the face colour", 90, 20, clBtnFace},
      {"value cell under the editor", 150, 20, clWindow},
  };
  for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y), Rgb(c.color)) << c.what;
}

TEST(InspPaint, TreeLook) {
  PaintedRows p;
  p.insp.SetPaintStyle(psTree);
  ASSERT_EQ(p.insp.GetIndent(), 13);
  const QImage img = p.insp.RenderRows();
  const auto at = [&](int x, int y) { return TMouseDriver::PixelAt(img, x, y); };
  // Indent 13: depth d draws its line at x = d * 15 + 6.
  EXPECT_EQ(at(31, 20), Rgb(clHighlight)) << "selected name on the highlight";
  EXPECT_EQ(at(6, 20), Rgb(clBtnShadow)) << "depth 0 goes on past Beta (Delta follows)";
  EXPECT_EQ(at(21, 28), Rgb(clBtnShadow)) << "depth 1 goes on past Beta (Gamma follows)";
  EXPECT_EQ(at(21, p.Middle(2) - 1), Rgb(clBtnShadow)) << "Gamma's line reaches its middle";
  EXPECT_EQ(at(21, p.Middle(2) + 4), Rgb(clBtnFace)) << "Gamma ends its branch";
  EXPECT_EQ(at(21, p.Middle(3) + 4), Rgb(clBtnFace)) << "the finished branch is not continued";
  EXPECT_EQ(at(10, p.Middle(3)), Rgb(clBtnShadow)) << "horizontal line to Delta's name";
  // In this style the splitter is one shadow line at x 100, with no highlight beside it and no
  // sunken frame.
  EXPECT_EQ(at(100, 40), Rgb(clBtnShadow)) << "one splitter line";
  EXPECT_EQ(at(99, 40), Rgb(clBtnFace));
  EXPECT_EQ(at(50, 14), Rgb(clBtnFace)) << "no sunken frame";
  // The last row draws its depth-0 line only to its middle.
  EXPECT_EQ(at(6, p.Middle(4) - 2), Rgb(clBtnShadow));
  EXPECT_EQ(at(6, p.Middle(4) + 3), Rgb(clBtnFace));
}

TEST(InspPaint, MagicLook) {
  PaintedRows p;
  p.insp.SetPaintStyle(psMagic);
  ASSERT_EQ(p.insp.GetIndent(), 12);
  const QImage img = p.insp.RenderRows();
  const auto at = [&](int x, int y) { return TMouseDriver::PixelAt(img, x, y); };
  // Indent 12: a level-1 row starts at x = 14 - 1.
  EXPECT_EQ(at(13, 20), Rgb(clBtnShadow)) << "indentation bar of Beta";
  EXPECT_EQ(at(30, 20), Rgb(clHighlight)) << "selected name on the highlight";
  EXPECT_EQ(at(5, 20), Rgb(clBtnFace)) << "left of the indentation";
  EXPECT_EQ(at(50, 15), Rgb(clBtnShadow)) << "Alpha's separator from the shallower level";
  EXPECT_EQ(at(5, 31), Rgb(clBtnFace)) << "Beta's separator starts at its level";
  EXPECT_EQ(at(20, 31), Rgb(clBtnShadow));
  EXPECT_EQ(at(13, 7), Rgb(clBtnShadow)) << "bar right of Alpha's glyph";
}

TEST(InspPaint, CheckBoxValuesAreDrawnAsFrames) {
  PaintedRows p;
  const TRect r = p.insp.ItemRect(4);
  // top centres a box of side kCheckSize in the row without its last pixel line.
  const int top = r.Top + (r.Bottom - 1 - r.Top - insp_detail::kCheckSize) / 2;
  EXPECT_EQ(p.At(102, top + 4), Rgb(clBtnShadow)) << "frame";
  EXPECT_EQ(p.At(105, top + 6), Rgb(clWindowText)) << "tick of a true value";
  // At renders again, so setting epsilon to False turns the tick pixel back to the window colour.
  p.epsilon = "False";
  EXPECT_EQ(p.At(105, top + 6), Rgb(clWindow));
}

TEST(InspPaint, HostDrawnNamesKeepSeparatorsAndSplitter) {
  PaintedRows p;
  // The host fills the whole name rectangle in red, which replaces the glyph, while separators and
  // the splitter are still drawn.
  p.insp.OnDrawName = [](TObject*, int, TCanvas& canvas, TRect r) {
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(r);
  };
  const QImage img = p.insp.RenderRows();
  const auto at = [&](int x, int y) { return TMouseDriver::PixelAt(img, x, y); };
  EXPECT_EQ(at(6, 7), Rgb(clRed)) << "no glyph";
  EXPECT_EQ(at(20, 47), Rgb(clBtnShadow)) << "separator still drawn";
  EXPECT_EQ(at(99, 40), Rgb(clBtnShadow)) << "splitter still drawn";
}

TEST(InspPaint, UpdateLeavesTheEditedValueCellOut) {
  PaintedRows p;
  // Update fires OnUpdate and leaves FullRepaint false. Between BeginUpdate and EndUpdate it fires
  // nothing, and the matched EndUpdate returns true while an extra one returns false.
  p.insp.FullRepaint = false;
  bool updated = false;
  p.insp.OnUpdate = [&](TObject*) { updated = true; };
  p.insp.Update();
  EXPECT_TRUE(updated);
  EXPECT_FALSE(p.insp.FullRepaint);
  p.insp.BeginUpdate();
  updated = false;
  p.insp.Update();
  EXPECT_FALSE(updated);
  EXPECT_TRUE(p.insp.EndUpdate());
  EXPECT_FALSE(p.insp.EndUpdate());
}
