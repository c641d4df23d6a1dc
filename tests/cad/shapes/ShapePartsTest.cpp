// What a shape holds beside its own object: a gradient pattern and a list of
// caption lines exist only for the shapes that have them, whoever made, read,
// copied, painted or saved the shape.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AllocatedBytes.h"
#include "CadMouse.h"
#include "CadHost.h"
#include "RenderHelper.h"
#include "shapes/Rectangle.h"

namespace {

TArrMyPoint BoxAt(int i) {
  const float x = float(8 + 30 * (i % 12)), y = float(8 + 24 * (i / 12));
  return {{x, y}, {x + 20, y}, {x + 20, y + 14}, {x, y + 14}};
}

// A drawing as a host builds it: rectangles with captions, ellipses, polylines.
void BuildByCode(TMyCAD& cad, int Count) {
  for (int i = 0; i < Count; ++i) {
    const TDrawTool tool = i % 3 == 0 ? SpRectangle : i % 3 == 1 ? SpEllipse : SpPolyLine;
    const int number = cad.AddShapeByCode(&cad, tool, "", BoxAt(i), 0, "");
    ASSERT_GE(number, 0);
    if (i % 2 == 0) cad.GetShapeByNumber(number)->SetInfo("caption " + std::to_string(i));
  }
}

// The shapes that hold a gradient bitmap or a list of lines.
std::vector<std::string> HoldingParts(TMyCAD& cad) {
  std::vector<std::string> found;
  for (int i = 0; i < cad.GetShapeCount(); ++i) {
    const TMyShape* s = cad.GetShapeByIndex(i);
    const std::string name = "shape " + std::to_string(s->Number);
    if (s->GradientBitmap) found.push_back(name + " holds a gradient bitmap");
    if (s->MultiInfoList()) found.push_back(name + " holds a list of lines");
  }
  return found;
}

std::string Bytes(TMemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

std::string RecordOf(TMyShape& s) {
  TMemoryStream stream;
  s.WriteToStream(stream);
  return Bytes(stream);
}

}  // namespace

TEST(ShapeParts, PlainShapesHoldNoPatternNorLinesWhateverIsDoneWithThem) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  BuildByCode(cad, 60);
  TMemoryStream saved;
  TCadHost loaded;
  TMyShape copy(&cad);
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"added by code", [] {}},
      {"painted", [&] { RenderControl(cad); }},
      {"saved", [&] { ASSERT_TRUE(cad.SaveToStream(saved)); }},
      {"copied", [&] { copy.CopyFrom(*cad.GetShapeByIndex(0)); }},
      {"selected and its caption handle sought",
       [&] {
         TArrMyShape all;
         for (int i = 0; i < cad.GetShapeCount(); ++i) all.push_back(cad.GetShapeByIndex(i));
         cad.SelectShapes(all);
         RenderControl(cad);
         cad.ClearSelection();
       }},
      {"selected and clicked beside them with the mouse",
       [&] {
         TArrMyShape all;
         for (int i = 0; i < cad.GetShapeCount(); ++i) all.push_back(cad.GetShapeByIndex(i));
         cad.SelectShapes(all);
         TCadMouse mouse(cad, false);
         mouse.Tool(SpSelecting);
         // Each selected shape is asked whether the press is on its caption's handle.
         mouse.Click({cad.Width() - 5, cad.Height() - 5});
         cad.ClearSelection();
       }},
      {"changed and the change taken back",
       [&] {
         TMyShape* s = cad.GetShapeByIndex(3);
         cad.SaveUndoStep(TArrMyShape{s}, "ACT_CHANGE");
         s->Pen()->SetColor(clRed);
         cad.Undo();
       }},
  };
  for (const auto& [name, step] : steps) {
    step();
    EXPECT_EQ(HoldingParts(cad), std::vector<std::string>{}) << name;
  }
  EXPECT_EQ(copy.GradientBitmap, nullptr);
  EXPECT_EQ(copy.MultiInfoList(), nullptr);

  saved.SetPosition(0);
  ASSERT_TRUE(loaded.CAD().LoadFromStream(saved));
  ASSERT_EQ(loaded.CAD().GetShapeCount(), 60);
  EXPECT_EQ(HoldingParts(loaded.CAD()), std::vector<std::string>{}) << "loaded";
  RenderControl(loaded.CAD());
  TMemoryStream again;
  ASSERT_TRUE(loaded.CAD().SaveToStream(again));
  EXPECT_EQ(HoldingParts(loaded.CAD()), std::vector<std::string>{}) << "loaded, painted and saved";
  EXPECT_EQ(Bytes(again), Bytes(saved));
}

// A rectangle added by code holds its object, pen, brush, font, points and user
// data; a bitmap and a list of lines for each would add some 370 bytes more.
TEST(ShapeParts, ARectangleAddedByCodeHoldsNoBytesForPartsItLacks) {
  if (!AllocatorCountsBytes()) GTEST_SKIP() << "the sanitizer's allocator keeps its own books";
  constexpr int kCount = 2000;
  // Bytes per shape that adding the rectangles keeps, and that a paint and a save of
  // them keep after; the lists of lines made for each beforehand when asked to.
  auto measure = [&](bool listsMade) {
    TCadHost host;
    TMyCAD& cad = host.CAD();
    cad.SetUndoRedoSize(0);
    // The control's first-use tables and its picture, made before anything is counted.
    cad.AddShapeByCode(&cad, SpRectangle, "", BoxAt(0), 0, "");
    RenderControl(cad);
    const size_t before = AllocatedBytes();
    // Stacked on a few rows so that a paint reaches every one of them.
    for (int i = 1; i <= kCount; ++i)
      if (cad.AddShapeByCode(&cad, SpRectangle, "", BoxAt(i % 48), 0, "") < 0) return std::pair<size_t, size_t>{};
    const size_t added = (AllocatedBytes() - before) / kCount;
    if (listsMade)
      for (int i = 0; i < cad.GetShapeCount(); ++i) cad.GetShapeByIndex(i)->MultiInfo();
    const size_t held = AllocatedBytes();
    cad.Invalidate();
    RenderControl(cad);
    {
      TMemoryStream stream;
      cad.SaveToStream(stream);
    }
    return std::pair{added, (AllocatedBytes() - std::min(AllocatedBytes(), held)) / kCount};
  };
  const auto [added, painted] = measure(false);
  EXPECT_LT(added, sizeof(TMyRectangle) + 520);
  // The paint's own tables per shape are kept either way; no list comes with them.
  const auto [addedToo, paintedWithLists] = measure(true);
  EXPECT_LE(painted, paintedWithLists + 16) << added << " " << addedToo;
}

TEST(ShapeParts, LinesWrittenThroughTheListArePaintedSavedReadAndCopied) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  const int with = cad.AddShapeByCode(&cad, SpRectangle, "", BoxAt(0), 0, "");
  const int without = cad.AddShapeByCode(&cad, SpRectangle, "", BoxAt(3), 0, "");
  TMyShape* s = cad.GetShapeByNumber(with);
  TMyShape* plain = cad.GetShapeByNumber(without);
  s->InfoPos = TMyPoint{60, 120};  // below both boxes, alone on its part of the page
  plain->InfoPos = TMyPoint{60, 120};
  const QImage blank = RenderControl(cad);
  s->MultiInfo()->Add("first");
  s->MultiInfo()->Add("second line");
  cad.Invalidate();
  const QImage shown = RenderControl(cad);
  const TRect captionArea = Rect(10, 100, 110, 140);
  EXPECT_LT(CountColor(shown, captionArea, clWhite), CountColor(blank, captionArea, clWhite));

  TMemoryStream stream;
  ASSERT_TRUE(cad.SaveToStream(stream));
  stream.SetPosition(0);
  TCadHost back;
  ASSERT_TRUE(back.CAD().LoadFromStream(stream));
  const TMyShape* read = back.CAD().GetShapeByNumber(with);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->MultiInfoCount(), 2);
  EXPECT_EQ(read->MultiInfoLine(0), "first");
  EXPECT_EQ(read->MultiInfoLine(1), "second line");
  EXPECT_EQ(back.CAD().GetShapeByNumber(without)->MultiInfoList(), nullptr);

  TMyShape copy(&cad);
  copy.CopyFrom(*s);
  ASSERT_EQ(copy.MultiInfoCount(), 2);
  EXPECT_EQ(copy.MultiInfoLine(1), "second line");
  copy.CopyFrom(*plain);  // a copy of a shape without lines has none left
  EXPECT_EQ(copy.MultiInfoCount(), 0);

  // A list made and emptied saves as no list at all: the file does not tell them apart.
  const std::string never = RecordOf(*plain);
  plain->MultiInfo()->Add("gone");
  plain->MultiInfo()->Clear();
  EXPECT_EQ(RecordOf(*plain), never);
}

TEST(ShapeParts, TheGradientPatternComesAndGoesWithUndo) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  auto* box = host.AddShapeOf<TMyRectangle>({{20, 20}, {120, 20}, {120, 80}, {20, 80}});
  box->SetColorBegin(clRed);
  box->SetGradientStyle(gsDiagonalLF);
  box->SetIsFlipHorz(true);
  ASSERT_NE(box->GradientBitmap, nullptr);
  TBitmap pattern;
  pattern.Assign(*box->GradientBitmap);
  const std::string record = RecordOf(*box);
  const QImage painted = RenderControl(cad);

  cad.SaveUndoStep(TArrMyShape{box}, "ACT_CHANGE");
  box->SetGradientStyle(gsNone);
  EXPECT_EQ(box->GradientBitmap, nullptr);
  cad.Undo();
  ASSERT_NE(box->GradientBitmap, nullptr);
  ASSERT_EQ(box->GradientBitmap->Width(), pattern.Width());
  ASSERT_EQ(box->GradientBitmap->Height(), pattern.Height());
  int wrong = 0;
  for (int y = 0; y < pattern.Height(); ++y)
    for (int x = 0; x < pattern.Width(); ++x)
      if (box->GradientBitmap->Pixel(x, y) != pattern.Pixel(x, y)) ++wrong;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(RecordOf(*box), record);
  cad.Invalidate();
  EXPECT_EQ(RenderControl(cad), painted);

  // And the other way: a pattern given after the step goes again with its undo.
  auto* plain = host.AddShapeOf<TMyRectangle>({{140, 20}, {200, 20}, {200, 80}, {140, 80}});
  cad.SaveUndoStep(TArrMyShape{plain}, "ACT_CHANGE");
  plain->SetGradientStyle(gsRadialC);
  ASSERT_NE(plain->GradientBitmap, nullptr);
  cad.Undo();
  EXPECT_EQ(plain->GradientStyle(), gsNone);
  EXPECT_EQ(plain->GradientBitmap, nullptr);
}
