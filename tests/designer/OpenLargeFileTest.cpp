// The designer's Open checks a file on the side before it replaces the drawing, in
// memory for the drawing, not for the file: a file may store one picture many times.
#include <gtest/gtest.h>

#include <cstdio>

#include "AllocatedBytes.h"
#include "DesignerFixture.h"
#include "HostilePictures.h"
#include "LargeDrawing.h"

namespace {

class DesignerOpen : public DesignerTest {};

TEST_F(DesignerOpen, AFileManyTimesLargerThanItsDrawingOpensWithoutBeingHeldWhole) {
  const std::string file = TempFile("large.qirn");
  const int copies = 32;
  const int64_t fileBytes = SaveOnePictureManyTimes(file, copies, 1000);
  ASSERT_GT(fileBytes, int64_t(copies) * 3000000);
  const int64_t grown = hostile::PeakResidentGrowth([&] { frm->FileOpenAccept(file); });
  std::remove(file.c_str());
  ASSERT_EQ(cad->GetShapeCount(), copies);
  EXPECT_EQ(frm->CurrentFileName, file);
  // (Under the sanitizers freed memory is held back, so the peak says little.)
  if (AllocatorCountsBytes() && grown >= 0) {
    EXPECT_LT(grown, fileBytes / 4);
  }
}

}  // namespace
