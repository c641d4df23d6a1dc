// A drawing file may be many times larger than the drawing it holds: one picture
// given to many image shapes is stored once per shape. Opening such a file takes
// memory in proportion to the drawing, not to the file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "AllocatedBytes.h"
#include "CadHost.h"
#include "HostilePictures.h"
#include "LargeDrawing.h"
#include "shapes/Image.h"

namespace {

TEST(LargeDrawingFile, OneSharedPictureStoredManyTimesOpensWithoutHoldingTheFile) {
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("large-drawing-" + std::to_string(getpid()) + ".qirn"))
                               .string();
  const int copies = 32;
  const int64_t fileBytes = SaveOnePictureManyTimes(file, copies, 1000);
  // Each shape stores the 3 MB picture.
  ASSERT_GT(fileBytes, int64_t(copies) * 3000000);

  TCadHost opened;
  TMyCAD& cad = opened.CAD();
  bool loaded = false;
  const int64_t grown = hostile::PeakResidentGrowth([&] { loaded = cad.LoadFromFile(file); });
  std::remove(file.c_str());
  ASSERT_TRUE(loaded);
  ASSERT_EQ(cad.GetShapeCount(), copies);
  // The shapes share the picture again, as they did before the save.
  for (int i = 0; i < copies; ++i) {
    const auto* image = dynamic_cast<const TMyImage*>(cad.GetShapeByIndex(i));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->Bitmap()->SharesPixels());
    EXPECT_EQ(image->Bitmap()->Pixel(100, 10), RGB(200, 120, 40));
  }
  // The drawing holds one picture of 3 MB; a few more are read and compared at a
  // time. (Under the sanitizers freed memory is held back, so the peak says little.)
  if (AllocatorCountsBytes() && grown >= 0) {
    EXPECT_LT(grown, fileBytes / 4);
  }
}

}  // namespace
