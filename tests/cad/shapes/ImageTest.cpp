// The image shape: its picture setter and the box it reshapes, the filter and
// transparency settings, painting (placeholder, filters, flips, transparency,
// turning, clipping, border, any zoom), copies and the record tail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <vector>

#include "AllocatedBytes.h"
#include "ByteWriter.h"
#include "CadHost.h"
#include "CadMouse.h"
#include "DrawingFixtures.h"
#include "HostilePictures.h"
#include "shapes/Image.h"
#include "RenderHelper.h"
#include "document/StreamHelpers.h"
#include "io/SysUtils.h"
#include "types/TypInfo.h"
#include "control/Undo.h"

namespace {

constexpr float kPiF = std::numbers::pi_v<float>;

// A w x h bitmap whose pixels come from the function.
std::unique_ptr<TBitmap> MakeBitmap(int w, int h, const std::function<TColor(int, int)>& color,
                                    TPixelFormat format = pf24bit) {
  auto b = std::make_unique<TBitmap>(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, color(x, y));
  return b;
}

std::unique_ptr<TBitmap> Solid(int w, int h, TColor c, TPixelFormat format = pf24bit) {
  return MakeBitmap(w, h, [c](int, int) { return c; }, format);
}

// Quarters: red top-left, lime top-right, blue bottom-left, yellow bottom-right.
TColor Quarter(int x, int y, int w, int h) {
  const bool right = x >= w / 2, bottom = y >= h / 2;
  return bottom ? (right ? clYellow : clBlue) : (right ? clLime : clRed);
}

// An image shape in the drawing over the box (l, t)-(r, b), with a clear brush and
// no handles, so that a paint shows the picture alone.
TMyImage* AddImage(TCadHost& host, float l, float t, float r, float b) {
  auto* image = static_cast<TMyImage*>(
      host.AddShape({{l, t}, {r, t}, {r, b}, {l, b}}, std::make_unique<TMyImage>(&host.CAD())));
  image->SetHotShow(false);
  image->Brush()->SetStyle(bsClear);
  image->Pen()->SetColor(clBlack);
  return image;
}

// A zoom of any size without the control growing to the zoomed page: its surface
// is capped, as a host's window would be.
void SetLargeZoom(TCadHost& host, double zoom) {
  host.CAD().setMaximumSize(400, 300);
  host.CAD().SetZoom(zoom);
}

std::string Bytes(TMemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

// ---------------------------------------------------------------- model

TEST(Image, StartsEmptyWithTheDocumentedValuesPublishedInOrder) {
  TCadHost host;
  std::unique_ptr<TMyShape> shape = host.CAD().CreateShapeByClassName("TMyImage");
  auto* image = dynamic_cast<TMyImage*>(shape.get());
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->Bitmap(), nullptr);
  EXPECT_TRUE(image->Bitmap()->Empty());
  EXPECT_FALSE(image->Border());
  EXPECT_EQ(image->Brightness(), 0);
  EXPECT_EQ(image->Contrast(), 0);
  EXPECT_FALSE(image->GrayScale());
  EXPECT_FALSE(image->Transparent());
  EXPECT_EQ(image->StoredTransparentColor(), clDefault);
  EXPECT_EQ(image->TransparentMode(), tmAuto);
  EXPECT_NE(dynamic_cast<TMyImage*>(host.CAD().CreateShapeByTool(SpImage).get()), nullptr);

  std::vector<std::string> own;
  for (const TPropInfo* p : image->ClassInfo().GetPropList())
    if (p->Name() == "Bitmap" || own.size() > 0) own.push_back(p->Name());
  EXPECT_EQ(own, (std::vector<std::string>{"Bitmap", "Border", "Brightness", "Contrast", "GrayScale", "Transparent",
                                           "TransparentColor", "TransparentMode"}));
}

TEST(Image, FilterSettersKeepOnlyValuesFromMinus255To255) {
  struct Case {
    int32_t Value;
    bool Kept;
  };
  const Case cases[] = {{50, true}, {255, true}, {-255, true}, {0, true}, {256, false}, {300, false},
                        {-256, false}, {INT32_MIN, false}, {INT32_MAX, false}};
  for (const Case& c : cases) {
    TCadHost host;
    TMyImage image(&host.CAD());
    image.SetBrightness(7);
    image.SetContrast(-7);
    image.SetBrightness(c.Value);
    image.SetContrast(c.Value);
    EXPECT_EQ(image.Brightness(), c.Kept ? c.Value : 7) << c.Value;
    EXPECT_EQ(image.Contrast(), c.Kept ? c.Value : -7) << c.Value;
  }
}

TEST(Image, TransparentColourAndModeStayConsistent) {
  TCadHost host;
  TMyImage image(&host.CAD());
  // Automatic on an empty picture: no colour to show.
  EXPECT_EQ(image.TransparentColor(), clNone);
  TBitmap picture(4, 3, pf24bit);
  picture.SetPixel(0, 2, clTeal);  // bottom-left
  image.SetBitmap(&picture);
  EXPECT_EQ(image.TransparentColor(), clTeal);

  image.SetTransparentColor(clRed);
  EXPECT_EQ(image.TransparentMode(), tmFixed);
  EXPECT_EQ(image.TransparentColor(), clRed);
  image.SetTransparentMode(tmAuto);
  EXPECT_EQ(image.StoredTransparentColor(), clDefault);
  EXPECT_EQ(image.TransparentColor(), clTeal);

  // Fixing the mode pins the bottom-left colour in effect now.
  image.SetTransparentMode(tmFixed);
  EXPECT_EQ(image.StoredTransparentColor(), clTeal);
  picture.SetPixel(0, 2, clNavy);
  image.SetBitmap(&picture);
  EXPECT_EQ(image.TransparentColor(), clTeal);
  image.SetTransparentColor(clDefault);
  EXPECT_EQ(image.TransparentMode(), tmAuto);
  EXPECT_EQ(image.TransparentColor(), clNavy);

  // A system colour is stored as given and reported as RGB.
  image.SetTransparentColor(clBtnFace);
  EXPECT_EQ(image.StoredTransparentColor(), clBtnFace);
  EXPECT_EQ(image.TransparentColor(), ColorToRGB(clBtnFace));
}

// ---------------------------------------------------------------- the picture setter

TEST(Image, SetBitmapCopiesA24BitPictureAndFitsTheBoxFromCornerZero) {
  TCadHost host;
  host.CAD().SetZoom(2);
  // Whatever box the user drew, the picture decides its size on screen.
  TMyImage* image = AddImage(host, 10, 10, 40, 90);
  const float angle = image->Angle();
  std::unique_ptr<TBitmap> picture = Solid(200, 100, clRed);
  picture->SetPixelFormat(pf8bit);
  image->SetBitmap(picture.get());
  EXPECT_EQ(picture->PixelFormat(), pf24bit);  // the caller's bitmap is converted in place
  EXPECT_EQ(image->Bitmap()->PixelFormat(), pf24bit);
  EXPECT_EQ(image->Bitmap()->Width(), 200);
  EXPECT_EQ(image->Points, (TArrMyPoint{{10, 10}, {110, 10}, {110, 60}, {10, 60}}));
  EXPECT_EQ(image->Angle(), angle);
  TMyPoint c;
  image->GetCentre(c);
  EXPECT_EQ(image->Centre, c);
  // A copy: the caller keeps and may change or free its own.
  picture->SetPixel(0, 0, clBlue);
  picture.reset();
  EXPECT_EQ(image->Bitmap()->Pixel(0, 0), clRed);
  // Its own bitmap given back is kept as it is.
  image->SetBitmap(image->Bitmap());
  EXPECT_EQ(image->Bitmap()->Width(), 200);
}

TEST(Image, SetBitmapWithoutAPictureOrCornersFailsSafely) {
  TCadHost host;
  TMyImage* image = AddImage(host, 10, 10, 60, 40);
  std::unique_ptr<TBitmap> picture = Solid(8, 6, clRed);
  image->SetBitmap(picture.get());
  // No bitmap: the stored one is emptied and the caller learns of the failure.
  EXPECT_THROW(image->SetBitmap(nullptr), EInvalidOperation);
  EXPECT_TRUE(image->Bitmap()->Empty());
  // A picture that could not be loaded leaves the box the user drew.
  const TArrMyPoint before = image->Points;
  TBitmap empty;
  image->SetBitmap(&empty);
  EXPECT_TRUE(image->Bitmap()->Empty());
  EXPECT_EQ(image->Points, before);
  // A shape still without its corners takes the picture and gains no points.
  TMyImage loose(&host.CAD());
  loose.SetBitmap(picture.get());
  EXPECT_EQ(loose.Bitmap()->Width(), 8);
  EXPECT_EQ(loose.GetPointCount(), 0);
}

// The one picture bound holds for pictures handed over by a host: a drawing must
// load again whatever it accepted, and every loader refuses more than the bound.
TEST(Image, PicturesBeyondThePictureBoundAreRefusedAndNeverSaved) {
  TCadHost host;
  TMyImage* image = AddImage(host, 10, 10, 60, 40);
  std::unique_ptr<TBitmap> small = Solid(8, 6, clRed);
  image->SetBitmap(small.get());
  const TArrMyPoint box = image->Points;
  // One bit a pixel keeps the test small; the setter would convert it to 24 bits.
  TBitmap huge(8192, 4097, pf1bit);
  try {
    image->SetBitmap(&huge);
    ADD_FAILURE() << "accepted";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(std::string(e.what()), TooLargeMessage(8192, 4097));
  }
  EXPECT_EQ(huge.PixelFormat(), pf1bit);  // the caller's picture is left as it was
  EXPECT_EQ(image->Bitmap()->Width(), 8);
  EXPECT_EQ(image->Points, box);
  // A picture grown in place past the bound is refused when saved, not written into a
  // record that would not load again.
  image->Bitmap()->SetPixelFormat(pf1bit);
  image->Bitmap()->SetSize(8192, 4097);
  TMemoryStream out;
  EXPECT_THROW(image->WriteToStream(out), EWriteError);
  EXPECT_EQ(out.Size(), 0);
}

TEST(Image, TheControlHandsThePictureToTheImageItNumbers) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  host.AddShape({{0, 0}, {5, 5}});
  TMyImage* image = AddImage(host, 20, 20, 30, 30);
  std::unique_ptr<TBitmap> picture = Solid(16, 12, clRed);
  EXPECT_FALSE(cad.SetImageBitmapByNumber(0, picture.get()));  // not an image
  EXPECT_FALSE(cad.SetImageBitmapByNumber(7, picture.get()));  // no such shape
  EXPECT_TRUE(cad.SetImageBitmapByNumber(image->Number, picture.get()));
  EXPECT_EQ(image->Bitmap()->Width(), 16);
  EXPECT_EQ(image->Points[2], (TMyPoint{36, 32}));
  EXPECT_FALSE(cad.SetImageBitmapByNumber(image->Number, nullptr));
  EXPECT_TRUE(image->Bitmap()->Empty());
}

TEST(Image, DrawnWithTheToolThenGivenItsPictureByTheHost) {
  TCadHost host;
  TCadMouse mouse(host.CAD());
  host.CAD().SetSnap(false);
  std::unique_ptr<TBitmap> picture = Solid(30, 20, clBlue);
  host.CAD().OnShapeAdded = [&](TMyShape*& shape, int) {
    if (shape && shape->ClassName() == "TMyImage") host.CAD().SetImageBitmapByNumber(shape->Number, picture.get());
  };
  mouse.Tool(SpImage);
  mouse.DrawBox({20, 30}, {120, 130});
  ASSERT_EQ(host.CAD().GetShapeCount(), 1);
  auto* image = dynamic_cast<TMyImage*>(host.CAD().GetShapeByIndex(0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Points, (TArrMyPoint{{20, 30}, {50, 30}, {50, 50}, {20, 50}}));
}

// ---------------------------------------------------------------- painting

TEST(ImagePaint, WithoutAPictureShowsAGreyBoxWithBothDiagonals) {
  TCadHost host;
  TMyImage* image = AddImage(host, 10, 10, 70, 50);
  image->Brush()->SetStyle(bsSolid);
  image->Brush()->SetColor(clYellow);  // the placeholder fills nothing
  image->Pen()->SetColor(clRed);
  image->Pen()->SetWidth(5);
  const QImage out = RenderShape(*image, 100, 80);
  EXPECT_EQ(PixelOf(out, 40, 10), clGray);  // top side
  EXPECT_EQ(PixelOf(out, 10, 30), clGray);  // left side
  EXPECT_EQ(PixelOf(out, 40, 30), clGray);  // where the diagonals cross
  EXPECT_EQ(PixelOf(out, 14, 20), clWhite);
  EXPECT_EQ(PixelOf(out, 12, 11), clGray);  // the diagonal, 1 pixel wide
  EXPECT_EQ(PixelOf(out, 12, 12), clWhite);
  EXPECT_EQ(PixelOf(out, 40, 20), clWhite);
  EXPECT_EQ(CountColor(out, Rect(0, 0, 100, 80), clYellow), 0);
  EXPECT_EQ(CountColor(out, Rect(0, 0, 100, 80), clRed), 0);
}

TEST(ImagePaint, FiltersApplyInOrderToACopyAndLeaveTheStoredPicture) {
  struct Case {
    const char* Name;
    TColor Pixel;
    bool Gray;
    int Contrast, Brightness;
    TColor Painted;
  };
  const Case cases[] = {
      {"none", RGB(250, 10, 128), false, 0, 0, RGB(250, 10, 128)},
      {"brightness", RGB(250, 10, 128), false, 0, 50, RGB(255, 60, 178)},
      {"darker", RGB(250, 10, 128), false, 0, -50, RGB(200, 0, 78)},
      {"contrast up", RGB(200, 50, 127), false, 255, 0, RGB(255, 0, 127)},
      {"contrast half", RGB(200, 50, 127), false, 128, 0, RGB(236, 12, 127)},
      {"contrast flat", RGB(200, 50, 0), false, -255, 0, RGB(127, 127, 127)},
      {"grey", RGB(10, 20, 31), true, 0, 0, RGB(20, 20, 20)},
      // Grey first, then contrast, then brightness.
      {"grey then brighter", RGB(10, 20, 31), true, 0, 100, RGB(120, 120, 120)},
      {"grey then contrast", RGB(200, 0, 100), true, 255, 0, RGB(73, 73, 73)},
      {"contrast then brighter", RGB(200, 50, 127), false, 255, -10, RGB(245, 0, 117)},
  };
  for (const Case& c : cases) {
    TCadHost host;
    TMyImage* image = AddImage(host, 10, 10, 50, 30);
    std::unique_ptr<TBitmap> picture = Solid(40, 20, c.Pixel);
    image->SetBitmap(picture.get());
    image->SetGrayScale(c.Gray);
    image->SetContrast(c.Contrast);
    image->SetBrightness(c.Brightness);
    const QImage out = RenderShape(*image, 60, 40);
    EXPECT_EQ(PixelOf(out, 30, 20), c.Painted) << c.Name;
    EXPECT_EQ(image->Bitmap()->Pixel(5, 5), c.Pixel) << c.Name;
  }
}

TEST(ImagePaint, FiltersTakenFromAFileOutsideTheSetterRangeStillPaint) {
  TCadHost host;
  TMyImage* image = AddImage(host, 10, 10, 50, 30);
  std::unique_ptr<TBitmap> picture = Solid(40, 20, RGB(200, 50, 127));
  image->SetBitmap(picture.get());
  image->SetTransparentColor(clDefault);
  TMemoryStream stream;
  image->WriteToStream(stream);
  // Overwrite brightness and contrast at the front of the tail's filter fields.
  const std::string bytes = Bytes(stream);
  const size_t filters = bytes.size() - 19;
  std::string damaged = bytes;
  const std::string extreme = ByteWriter().I32(INT32_MAX).I32(INT32_MIN).Str();
  damaged.replace(filters, 8, extreme);
  TMemoryStream in;
  in.WriteBuffer(damaged.data(), static_cast<int64_t>(damaged.size()));
  in.SetPosition(0);
  TMyImage back(&host.CAD());
  back.ReadFromStream(in);
  EXPECT_EQ(back.Brightness(), INT32_MAX);
  EXPECT_EQ(back.Contrast(), INT32_MIN);
  const QImage out = RenderShape(back, 60, 40);
  EXPECT_EQ(PixelOf(out, 30, 20), clWhite);  // every channel flattened, then driven to full
}

// A repaint shows the filtered copy kept from the last paint: nothing of the
// picture's size is allocated again until the picture or a filter changes.
TEST(ImagePaint, ARepaintReusesTheFilteredCopyUntilThePictureOrAFilterChanges) {
  const size_t keptBefore = TMyImage::FilteredCopiesBytes();
  {
    TCadHost host;
    TMyImage* image = AddImage(host, 10, 10, 50, 30);
    // Large enough that each copy is mapped on its own, so that a new one shows.
    const int w = 4000, h = 3000;
    auto picture = std::make_unique<TBitmap>(w, h, pf24bit);
    picture->Canvas().Brush().SetColor(RGB(250, 10, 128));
    picture->Canvas().FillRect(Rect(0, 0, w, h));
    image->SetBitmap(picture.get());
    picture.reset();
    image->Points = TArrMyPoint{{10, 10}, {50, 10}, {50, 30}, {10, 30}};  // a small box, a cheap paint
    image->SetGrayScale(true);
    EXPECT_EQ(PixelOf(RenderShape(*image, 60, 40), 30, 20), RGB(129, 129, 129));
    // The copy is kept at the size the picture is shown, not at its own.
    EXPECT_GT(TMyImage::FilteredCopiesBytes(), keptBefore);
    EXPECT_LT(TMyImage::FilteredCopiesBytes(), keptBefore + size_t(w) * 3 * h / 1000);
    const int64_t grown = hostile::PeakResidentGrowth([&] {
      EXPECT_EQ(PixelOf(RenderShape(*image, 60, 40), 30, 20), RGB(129, 129, 129));
    });
    // A new copy would take 36 MB.
    if (grown >= 0) {
      EXPECT_LT(grown, 6 << 20);
    }
    // A filter, a flip and the picture itself each make a new copy.
    image->SetBrightness(-29);
    EXPECT_EQ(PixelOf(RenderShape(*image, 60, 40), 30, 20), RGB(100, 100, 100));
    image->Bitmap()->Canvas().Brush().SetColor(RGB(10, 20, 30));
    image->Bitmap()->Canvas().FillRect(Rect(0, 0, w, h / 2));
    EXPECT_EQ(PixelOf(RenderShape(*image, 60, 40), 30, 15), RGB(0, 0, 0));
    image->SetIsFlipVert(true);
    EXPECT_EQ(PixelOf(RenderShape(*image, 60, 40), 30, 15), RGB(100, 100, 100));
    // Without filters the stored picture is shown as it is and no copy is kept.
    image->SetIsFlipVert(false);
    image->SetGrayScale(false);
    image->SetBrightness(0);
    EXPECT_EQ(PixelOf(RenderShape(*image, 60, 40), 30, 15), RGB(10, 20, 30));
    EXPECT_EQ(TMyImage::FilteredCopiesBytes(), keptBefore);
    image->SetGrayScale(true);
    (void)RenderShape(*image, 60, 40);
    EXPECT_GT(TMyImage::FilteredCopiesBytes(), keptBefore);
  }
  // A shape that is gone keeps nothing.
  EXPECT_EQ(TMyImage::FilteredCopiesBytes(), keptBefore);
}

// Filtering the picture stretched to its box gives the pixels that stretching the
// filtered picture gives: the filters act on each pixel alone.
TEST(ImagePaint, FilteringAtTheShownSizeGivesThePixelsOfFilteringFirst) {
  std::unique_ptr<TBitmap> picture =
      MakeBitmap(37, 23, [](int x, int y) { return RGB(x * 7 % 256, y * 11 % 256, (x * y * 5) % 256); });
  const struct {
    float Right, Bottom, Angle;
    bool Horz, Vert;
  } cases[] = {{50, 31, 0, false, false},   {20, 13, 0, false, false}, {50, 31, 0.3f, false, false},
               {47, 33, 0, true, false},    {47, 33, 0, false, true},  {37, 23, 0.5f, true, true},
               {111, 69, 0.2f, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Right << " x " << c.Bottom << ", angle " << c.Angle << ", flips " << c.Horz
                                    << c.Vert);
    TCadHost host;
    TMyImage* image = AddImage(host, 5, 5, 5 + c.Right, 5 + c.Bottom);
    image->SetBitmap(picture.get());
    image->Points = TArrMyPoint{{5, 5}, {5 + c.Right, 5}, {5 + c.Right, 5 + c.Bottom}, {5, 5 + c.Bottom}};
    image->SetGrayScale(true);
    image->SetContrast(90);
    image->SetBrightness(-20);
    image->SetIsFlipHorz(c.Horz);
    image->SetIsFlipVert(c.Vert);
    // The same box showing the picture filtered beforehand, as a stored picture.
    TMyImage* filteredFirst = AddImage(host, 5, 5, 5 + c.Right, 5 + c.Bottom);
    std::unique_ptr<TBitmap> filtered = image->MakeFilteredCopy();
    filteredFirst->SetBitmap(filtered.get());
    filteredFirst->Points = image->Points;
    image->SetAngle(c.Angle);
    filteredFirst->SetAngle(c.Angle);
    ASSERT_EQ(filteredFirst->Points, image->Points);
    EXPECT_EQ(RenderShape(*image, 130, 90), RenderShape(*filteredFirst, 130, 90));
  }
}

// Eight large filtered pictures: the first paint filters them at the size they are
// shown (or the part in view), within the budget of kept copies, and a repaint finds
// every copy and filters nothing again.
TEST(ImagePaint, ARepaintOfManyFilteredLargePicturesFiltersNothingAgain) {
  const int side = 4096;  // eight filtered copies of this size would pass the budget twice
  auto picture = std::make_unique<TBitmap>(side, side, pf24bit);
  picture->Canvas().Brush().SetColor(RGB(200, 100, 50));
  picture->Canvas().FillRect(Rect(0, side / 2, side, side));
  picture->Canvas().ReleaseDevice();
  for (const double zoom : {0.1, 2.0}) {  // shown whole, or beyond the work size and shown in part
    SCOPED_TRACE(zoom);
    TCadHost host;
    std::vector<TMyImage*> images;
    for (int i = 0; i < 8; ++i) {
      TMyImage* image = AddImage(host, 0, 0, side, side);
      image->SetBitmap(picture.get());
      image->SetGrayScale(true);
      image->SetBrightness(10 + i);
      images.push_back(image);
    }
    SetLargeZoom(host, zoom);
    const uint64_t start = TMyImage::FilteredPixels();
    const QImage first = RenderControl(host.CAD());
    const uint64_t filtered = TMyImage::FilteredPixels() - start;
    EXPECT_GT(filtered, 0u);
    EXPECT_LT(filtered, uint64_t(8) * 2 * 410 * 410);  // the shown pixels, not 8 x 16.7 million
    EXPECT_LE(TMyImage::FilteredCopiesBytes(), TMyImage::kFilteredCopiesBudget);
    const QImage again = RenderControl(host.CAD());
    EXPECT_EQ(TMyImage::FilteredPixels() - start, filtered);
    EXPECT_EQ(again, first);
    // The last shape is on top: its grey of brightness 17 shows.
    const TColor grey = PixelOf(first, 10, 10);
    EXPECT_EQ(GetRValue(grey), GetGValue(grey));
    // A change to one filter filters that picture again, and only it.
    images.back()->SetBrightness(40);
    (void)RenderControl(host.CAD());
    EXPECT_GT(TMyImage::FilteredPixels() - start, filtered);
    EXPECT_LE(TMyImage::FilteredPixels() - start, filtered + filtered / 8 + 1);
  }
}

TEST(ImagePaint, FlipsMirrorThePicture) {
  struct Case {
    bool Horz, Vert;
    TColor TopLeft;
  };
  const Case cases[] = {{false, false, clRed}, {true, false, clLime}, {false, true, clBlue}, {true, true, clYellow}};
  for (const Case& c : cases) {
    TCadHost host;
    TMyImage* image = AddImage(host, 10, 10, 50, 30);
    std::unique_ptr<TBitmap> picture = MakeBitmap(40, 20, [](int x, int y) { return Quarter(x, y, 40, 20); });
    image->SetBitmap(picture.get());
    image->SetIsFlipHorz(c.Horz);
    image->SetIsFlipVert(c.Vert);
    const QImage out = RenderShape(*image, 60, 40);
    EXPECT_EQ(PixelOf(out, 15, 14), c.TopLeft) << c.Horz << c.Vert;
    EXPECT_EQ(image->Bitmap()->Pixel(0, 0), clRed);
  }
}

TEST(ImagePaint, TransparentColourIsLeftUnpainted) {
  struct Case {
    const char* Name;
    bool Transparent;
    TColor Colour;  // clDefault: the bottom-left pixel's
    TColor Frame, Centre;
  };
  // A lime picture with a red middle on a yellow background.
  const Case cases[] = {
      {"opaque", false, clDefault, clLime, clRed},
      {"automatic", true, clDefault, clYellow, clRed},
      {"fixed", true, clRed, clLime, clYellow},
      {"fixed but off", false, clRed, clLime, clRed},
  };
  for (const Case& c : cases) {
    TCadHost host;
    TMyImage* image = AddImage(host, 10, 10, 50, 50);
    std::unique_ptr<TBitmap> picture =
        MakeBitmap(40, 40, [](int x, int y) { return (x >= 10 && x < 30 && y >= 10 && y < 30) ? clRed : clLime; });
    image->SetBitmap(picture.get());
    image->SetTransparent(c.Transparent);
    image->SetTransparentColor(c.Colour);
    const QImage out = RenderShape(*image, 60, 60, clYellow);
    EXPECT_EQ(PixelOf(out, 14, 14), c.Frame) << c.Name;
    EXPECT_EQ(PixelOf(out, 30, 30), c.Centre) << c.Name;
  }
}

// The picture's quarters as painted, read at the middle of each quarter of the
// view; the turned cases show where each corner of the picture went.
struct TQuarterCase {
  double Zoom;
  float Angle;
  TColor TopLeft, TopRight, BottomLeft, BottomRight;
};

void PrintTo(const TQuarterCase& c, std::ostream* os) { *os << "zoom " << c.Zoom << ", angle " << c.Angle; }

class ImageQuarters : public ::testing::TestWithParam<TQuarterCase> {};

TEST_P(ImageQuarters, ScaledAndTurnedWithTheBoxAtAnyZoom) {
  const TQuarterCase& c = GetParam();
  TCadHost host;
  SetLargeZoom(host, c.Zoom);
  // A square box whose centre lands in the middle of the 400 x 300 view, with
  // 100 screen pixels to a side at zoom 1.
  const float half = 50.0f;
  const float cx = static_cast<float>(200 / c.Zoom), cy = static_cast<float>(150 / c.Zoom);
  TMyImage* image = AddImage(host, cx - half, cy - half, cx + half, cy + half);
  std::unique_ptr<TBitmap> picture = MakeBitmap(2, 2, [](int x, int y) { return Quarter(x, y, 2, 2); });
  const TArrMyPoint box = image->Points;
  image->SetBitmap(picture.get());
  image->Points = box;  // keep the drawn box: the picture is stretched onto it
  if (c.Angle != 0) {
    TMyPoint centre;
    image->GetCentre(centre);
    image->Rotate(centre, c.Angle);
  }
  const QImage out = RenderShape(*image, 400, 300);
  // At zoom 1 the box spans 150..250 x 100..200; larger zooms fill the view.
  const int d = c.Zoom == 1 ? 25 : 100;
  EXPECT_EQ(PixelOf(out, 200 - d, 150 - d), c.TopLeft);
  EXPECT_EQ(PixelOf(out, 200 + d, 150 - d), c.TopRight);
  EXPECT_EQ(PixelOf(out, 200 - d, 150 + d), c.BottomLeft);
  EXPECT_EQ(PixelOf(out, 200 + d, 150 + d), c.BottomRight);
}

// Zoom 1 builds the whole turned picture; zoom 60 (6000 x 6000 pixels) and beyond
// render only what the view shows. Both must agree on where each part goes.
INSTANTIATE_TEST_SUITE_P(
    Table, ImageQuarters,
    ::testing::Values(TQuarterCase{1, 0, clRed, clLime, clBlue, clYellow},
                      TQuarterCase{1, kPiF / 2, clBlue, clRed, clYellow, clLime},
                      TQuarterCase{1, kPiF, clYellow, clBlue, clLime, clRed},
                      TQuarterCase{60, 0, clRed, clLime, clBlue, clYellow},
                      TQuarterCase{60, kPiF / 2, clBlue, clRed, clYellow, clLime},
                      TQuarterCase{60, -kPiF / 2, clLime, clYellow, clRed, clBlue},
                      TQuarterCase{1e6, 0, clRed, clLime, clBlue, clYellow},
                      TQuarterCase{1e6, kPiF, clYellow, clBlue, clLime, clRed}));

TEST(ImagePaint, IsClippedToTheTurnedBoxAndLeavesTheCanvasUnclipped) {
  TCadHost host;
  TMyImage* image = AddImage(host, 20, 40, 100, 60);  // centre (60, 50)
  std::unique_ptr<TBitmap> picture = Solid(80, 20, clRed);
  image->SetBitmap(picture.get());
  image->Rotate(TMyPoint{60, 50}, kPiF / 4);
  const QImage out = RenderOnCanvas(120, 100, [&](TCanvas& canvas) {
    image->Draw(canvas);
    // Drawing after the shape reaches the whole canvas again.
    canvas.Brush().SetColor(clBlue);
    canvas.FillRect(Rect(0, 0, 4, 4));
    canvas.FillRect(Rect(116, 96, 120, 100));
  });
  EXPECT_EQ(PixelOf(out, 60, 50), clRed);
  EXPECT_EQ(PixelOf(out, 80, 70), clRed);  // along the turned long side
  // Inside the bounding box but outside the turned box: nothing is painted there.
  EXPECT_EQ(PixelOf(out, 30, 80), clWhite);
  EXPECT_EQ(CountColor(out, Rect(25, 70, 35, 85), clRed), 0);
  EXPECT_EQ(PixelOf(out, 1, 1), clBlue);
  EXPECT_EQ(PixelOf(out, 118, 98), clBlue);
}

TEST(ImagePaint, BorderDrawsTheBoxOverThePicture) {
  struct Case {
    bool Border;
    TBrushStyle Brush;
    TColor Edge, Middle;
  };
  const Case cases[] = {{false, bsSolid, clRed, clRed}, {true, bsClear, clBlack, clRed}, {true, bsSolid, clBlack, clYellow}};
  for (const Case& c : cases) {
    TCadHost host;
    TMyImage* image = AddImage(host, 10, 10, 50, 30);
    std::unique_ptr<TBitmap> picture = Solid(40, 20, clRed);
    image->SetBitmap(picture.get());
    image->SetBorder(c.Border);
    image->Brush()->SetColor(clYellow);
    image->Brush()->SetStyle(c.Brush);
    const QImage out = RenderShape(*image, 60, 40);
    EXPECT_EQ(PixelOf(out, 30, 10), c.Edge) << c.Border << int(c.Brush);
    EXPECT_EQ(PixelOf(out, 30, 20), c.Middle) << c.Border << int(c.Brush);
  }
}

TEST(ImagePaint, HugeZoomsAndDegenerateBoxesNeverBuildHugeBitmaps) {
  struct Case {
    double Zoom;
    float Angle;
    TMyPoint Far;  // corner 2, corner 0 at (0, 0)
  };
  const Case cases[] = {
      {1e4, 0.3f, {100, 100}}, {1e9, 1.0f, {100, 100}}, {1e-9, 0, {100, 100}},
      {1, 0, {0, 100}},        {1, 0, {1e9f, 1e9f}},    {50, 0.0f, {1e6f, 1e6f}},
      {50, 0, {100, 100}},     // 5000 x 5000: just over the work budget
      {40, 0.5f, {100, 100}},  // 4000 x 4000 fits the budget, turned it does not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Zoom << " " << c.Angle << " " << c.Far.X);
    TCadHost host;
    SetLargeZoom(host, c.Zoom);
    TMyImage* image = AddImage(host, 0, 0, c.Far.X, c.Far.Y);
    const TArrMyPoint box = image->Points;
    std::unique_ptr<TBitmap> picture = MakeBitmap(64, 64, [](int x, int y) { return Quarter(x, y, 64, 64); });
    image->SetBitmap(picture.get());
    image->Points = box;
    if (c.Angle != 0) image->Rotate(TMyPoint{c.Far.X / 2, c.Far.Y / 2}, c.Angle);
    // Only the 400 x 300 pixels shown are built; the picture at the work budget
    // alone would take 48 MB.
    const int64_t grown = hostile::PeakResidentGrowth([&] { EXPECT_NO_THROW(RenderShape(*image, 400, 300)); });
    if (grown >= 0) {
      EXPECT_LT(grown, 16 << 20);
    }
  }
}

// ---------------------------------------------------------------- copies

void ExpectSameImage(const TMyImage& a, const TMyImage& b, const char* what) {
  EXPECT_EQ(a.Bitmap()->Width(), b.Bitmap()->Width()) << what;
  EXPECT_EQ(a.Bitmap()->Height(), b.Bitmap()->Height()) << what;
  EXPECT_EQ(a.Bitmap()->ToImage(), b.Bitmap()->ToImage()) << what;
  EXPECT_EQ(a.Border(), b.Border()) << what;
  EXPECT_EQ(a.Brightness(), b.Brightness()) << what;
  EXPECT_EQ(a.Contrast(), b.Contrast()) << what;
  EXPECT_EQ(a.GrayScale(), b.GrayScale()) << what;
  EXPECT_EQ(a.Transparent(), b.Transparent()) << what;
  EXPECT_EQ(a.StoredTransparentColor(), b.StoredTransparentColor()) << what;
  EXPECT_EQ(a.TransparentMode(), b.TransparentMode()) << what;
}

TMyImage* RichImage(TCadHost& host) {
  TMyImage* image = AddImage(host, 10, 10, 50, 30);
  std::unique_ptr<TBitmap> picture = MakeBitmap(5, 3, [](int x, int y) { return RGB(x * 40, y * 60, 200); });
  image->SetBitmap(picture.get());
  image->SetBorder(true);
  image->SetBrightness(-40);
  image->SetContrast(90);
  image->SetGrayScale(true);
  image->SetTransparent(true);
  image->SetTransparentColor(clFuchsia);
  return image;
}

TEST(ImageCopy, CopiesAndClonesKeepThePictureAndEverySetting) {
  TCadHost host;
  TMyImage* image = RichImage(host);
  TMyImage copy(&host.CAD());
  copy.CopyFrom(*image);
  ExpectSameImage(copy, *image, "CopyFrom");
  EXPECT_NE(copy.Bitmap(), image->Bitmap());
  copy.Bitmap()->SetPixel(0, 0, clBlack);
  EXPECT_NE(image->Bitmap()->Pixel(0, 0), clBlack);

  // The clones of the undo store and the clipboard go through the record.
  std::unique_ptr<TMyShape> clone = CloneShapeForStore(host.CAD(), *image);
  auto* cloned = dynamic_cast<TMyImage*>(clone.get());
  ASSERT_NE(cloned, nullptr);
  ExpectSameImage(*cloned, *image, "clone");
}

// One picture given to many image shapes is shared by them, not copied into each;
// a shape whose picture changes takes its own copy and the others keep theirs.
TEST(ImageCopy, ManyShapesGivenOnePictureShareItsPixels) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  auto picture = std::make_unique<TBitmap>(1024, 1024, pf24bit);
  std::vector<TMyImage*> images;
  for (int i = 0; i < 300; ++i) images.push_back(AddImage(host, float(i % 20), float(i / 20), i % 20 + 5.0f, i / 20 + 5.0f));
  const bool counted = AllocatorCountsBytes();
  const size_t before = AllocatedBytes();
  size_t most = before;
  const int64_t peak = hostile::PeakResidentGrowth([&] {
    for (TMyImage* image : images) {
      ASSERT_TRUE(cad.SetImageBitmapByNumber(image->Number, picture.get()));
      most = std::max(most, AllocatedBytes());
    }
  });
  for (TMyImage* image : images) ASSERT_TRUE(image->Bitmap()->SharesPixels());
  if (counted) {
    EXPECT_LT(most - before, size_t(100) << 20);  // a copy in each would be 900 MB
    if (peak >= 0) {
      EXPECT_LT(peak, int64_t(100) << 20);
    }
  }
  // Copies made for the clipboard and the pasted shapes share them too.
  cad.SelectShapes({images[0], images[1], images[2]});
  cad.CopyToClipboard();
  cad.PasteFromClipboard();
  ASSERT_EQ(cad.GetShapeCount(), 303);
  auto* pasted = dynamic_cast<TMyImage*>(cad.GetShapeByIndex(302));
  ASSERT_NE(pasted, nullptr);
  EXPECT_TRUE(pasted->Bitmap()->SharesPixels());
  EXPECT_EQ(pasted->Bitmap()->ContentStamp(), picture->ContentStamp());

  images[5]->Bitmap()->SetPixel(0, 0, clRed);
  EXPECT_EQ(images[5]->Bitmap()->Pixel(0, 0), clRed);
  EXPECT_EQ(images[6]->Bitmap()->Pixel(0, 0), clWhite);
  EXPECT_EQ(picture->Pixel(0, 0), clWhite);
  picture->Canvas().Brush().SetColor(clBlue);
  picture->Canvas().FillRect(Rect(0, 0, 4, 4));
  picture->Canvas().ReleaseDevice();
  EXPECT_EQ(images[6]->Bitmap()->Pixel(0, 0), clWhite);
  EXPECT_EQ(pasted->Bitmap()->Pixel(0, 0), clWhite);
}

TEST(ImageCopy, FromAnotherClassKeepsItsOwnPicture) {
  TCadHost host;
  TMyImage image(&host.CAD());
  std::unique_ptr<TBitmap> picture = Solid(3, 3, clRed);
  image.SetBitmap(picture.get());
  image.SetBrightness(20);
  TMyRectangle box(&host.CAD());
  box.Pen()->SetColor(clGreen);
  image.CopyFrom(box);
  EXPECT_EQ(image.Pen()->Color(), clGreen);
  EXPECT_EQ(image.Bitmap()->Width(), 3);
  EXPECT_EQ(image.Brightness(), 20);
}

// ---------------------------------------------------------------- record tail

std::string TailAfterBox(TMyImage& image) {
  TMyRectangle box(image.CAD());
  box.CopyFrom(image);
  TMemoryStream base, full;
  box.WriteToStream(base);
  image.WriteToStream(full);
  return Bytes(full).substr(static_cast<size_t>(base.Size()));
}

TEST(ImageRecord, WritesThePictureBlockAndEveryField) {
  TCadHost host;
  TMyImage* image = RichImage(host);
  TMemoryStream bmp;
  image->Bitmap()->SaveToStream(bmp);
  const std::string expected = ByteWriter()
                                   .I64(bmp.Size())
                                   .Raw(Bytes(bmp))
                                   .I32(-40)
                                   .I32(90)
                                   .Bool(true)
                                   .Bool(true)
                                   .Bool(true)
                                   .I32(clFuchsia)
                                   .I32(tmFixed)
                                   .Str();
  EXPECT_EQ(TailAfterBox(*image), expected);
  // No picture: an empty block; the automatic colour is stored as clDefault.
  TMyImage empty(&host.CAD());
  EXPECT_EQ(TailAfterBox(empty),
            ByteWriter().I64(0).I32(0).I32(0).Bool(false).Bool(false).Bool(false).I32(clDefault).I32(tmAuto).Str());
}

TEST(ImageRecord, RoundTripKeepsPictureFiltersAndTransparency) {
  TCadHost host;
  TMyImage* image = RichImage(host);
  image->Rotate(TMyPoint{30, 20}, 0.5f);
  TMemoryStream stream;
  image->WriteToStream(stream);
  stream.SetPosition(0);
  TMyImage back(&host.CAD());
  back.ReadFromStream(stream);
  EXPECT_EQ(stream.Position(), stream.Size());
  ExpectSameImage(back, *image, "read back");
  EXPECT_EQ(back.Points, image->Points);
  EXPECT_FLOAT_EQ(back.Angle(), image->Angle());
}

TEST(ImageRecord, ReadsTheFieldsEachTagHas) {
  struct Case {
    const char* Tag;
    bool Filters, Transparency;
  };
  const Case cases[] = {{"QV.2", false, false}, {"QV.8", false, false}, {"QV.9", true, false},
                        {"QV.a", true, false},  {"QV.e", true, false},  {"QV.h", true, false},
                        {"QV.i", true, true},   {"QV.j", true, true},   {"QV.z", false, false}};
  const std::string bmp = fixtures::SmallBmp(3, 2);
  for (const Case& c : cases) {
    TCadHost host;
    fixtures::TRecordValues values;
    values.Points = {TMyPoint{0, 0}, TMyPoint{30, 0}, TMyPoint{30, 20}, TMyPoint{0, 20}};
    ByteWriter w;
    fixtures::WriteBaseRecord(w, values, c.Tag);
    w.I64(static_cast<int64_t>(bmp.size())).Raw(bmp);
    if (c.Filters) w.I32(12).I32(-34).Bool(true).Bool(true).Bool(true);
    // Only the low byte holds the mode.
    if (c.Transparency) w.I32(clRed).U8(tmFixed).U8(0x55).U8(0x66).U8(0x77);
    const std::string bytes = w.Str();
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
    host.CAD().SetFormatTag(c.Tag);
    TMyImage back(&host.CAD());
    back.ReadFromStream(stream);
    EXPECT_EQ(stream.Position(), stream.Size()) << c.Tag;
    EXPECT_EQ(back.Bitmap()->Width(), 3) << c.Tag;
    EXPECT_EQ(back.Bitmap()->Height(), 2) << c.Tag;
    EXPECT_EQ(back.Brightness(), c.Filters ? 12 : 0) << c.Tag;
    EXPECT_EQ(back.Contrast(), c.Filters ? -34 : 0) << c.Tag;
    EXPECT_EQ(back.Transparent(), c.Filters) << c.Tag;
    EXPECT_EQ(back.Border(), c.Filters) << c.Tag;
    EXPECT_EQ(back.GrayScale(), c.Filters) << c.Tag;
    EXPECT_EQ(back.StoredTransparentColor(), c.Transparency ? clRed : clDefault) << c.Tag;
    EXPECT_EQ(back.TransparentMode(), c.Transparency ? tmFixed : tmAuto) << c.Tag;
  }
}

TEST(ImageRecord, APictureInAnotherFormatIsReadAsStoredAndStillPaints) {
  TCadHost host;
  TMyImage* image = AddImage(host, 0, 0, 20, 10);
  std::unique_ptr<TBitmap> picture = Solid(20, 10, clRed, pf8bit);
  // Put the 8-bit bitmap in place as a file would, around the setter.
  image->Bitmap()->Assign(*picture);
  TMemoryStream stream;
  image->WriteToStream(stream);
  stream.SetPosition(0);
  TMyImage back(&host.CAD());
  back.ReadFromStream(stream);
  EXPECT_EQ(back.Bitmap()->PixelFormat(), pf8bit);
  back.SetContrast(255);
  back.SetBrightness(10);
  const QImage out = RenderShape(back, 30, 20);
  EXPECT_EQ(PixelOf(out, 10, 5), RGB(255, 10, 10));
}

// A drawing stores the picture of every image shape, shared or not (the format keeps
// one block per shape); read again, shapes that held one picture share it again.
TEST(ImageRecord, ShapesSavedWithOnePictureShareItAgainWhenRead) {
  TCadHost host;
  auto picture = std::make_unique<TBitmap>(256, 128, pf24bit);
  picture->Canvas().Brush().SetColor(clTeal);
  picture->Canvas().FillRect(Rect(0, 0, 100, 50));
  picture->Canvas().ReleaseDevice();
  auto other = std::make_unique<TBitmap>(256, 128, pf24bit);  // same size, other pixels
  for (int i = 0; i < 12; ++i) {
    TMyImage* image = AddImage(host, float(i), 0, i + 10.0f, 10);
    ASSERT_TRUE(host.CAD().SetImageBitmapByNumber(image->Number, i == 6 ? other.get() : picture.get()));
    if (i == 3)  // another kind of shape between them
      host.AddShape({{0, 0}, {5, 0}, {5, 5}, {0, 5}}, std::make_unique<TMyRectangle>(&host.CAD()));
  }
  TMemoryStream stream;
  ASSERT_TRUE(host.CAD().SaveToStream(stream));
  TCadHost back;
  ASSERT_TRUE(back.CAD().LoadFromStream(stream));
  std::vector<TMyImage*> images;
  for (int i = 0; i < back.CAD().GetShapeCount(); ++i)
    if (auto* image = dynamic_cast<TMyImage*>(back.CAD().GetShapeByIndex(i))) images.push_back(image);
  ASSERT_EQ(images.size(), 12u);
  for (size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(i);
    const TBitmap& shown = *images[i]->Bitmap();
    EXPECT_EQ(shown.Pixel(10, 10), i == 6 ? clWhite : clTeal);
    EXPECT_EQ(shown.Pixel(200, 100), clWhite);
    if (i == 6) continue;
    // The one after the other picture reads its own again, which those after it share.
    EXPECT_TRUE(shown.SharesPixels());
    EXPECT_EQ(shown.ContentStamp(), images[i < 6 ? 0 : 7]->Bitmap()->ContentStamp());
  }
  EXPECT_NE(images[6]->Bitmap()->ContentStamp(), images[5]->Bitmap()->ContentStamp());
  EXPECT_NE(images[7]->Bitmap()->ContentStamp(), images[6]->Bitmap()->ContentStamp());
  // What was shared saves the same bytes again.
  TMemoryStream again;
  ASSERT_TRUE(back.CAD().SaveToStream(again));
  EXPECT_EQ(Bytes(again), Bytes(stream));
}

TEST(ImageRecord, RefusesDamagedTails) {
  TCadHost host;
  TMemoryStream base;
  TMyRectangle(&host.CAD()).WriteToStream(base);
  const std::string head = Bytes(base);
  const std::string bmp = fixtures::SmallBmp(3, 2);
  const std::string fields = ByteWriter().I32(0).I32(0).Bool(false).Bool(false).Bool(false).I32(clDefault).Str();
  const std::string damaged[] = {
      ByteWriter().I64(1 << 20).Raw(bmp).Str(),                                     // block beyond the data
      ByteWriter().I64(12).Raw("not a bitmap").Raw(fields).I32(0).Str(),            // block that does not decode
      ByteWriter().I64(0).Raw(fields).I32(2).Str(),                                  // no such mode
      ByteWriter().I64(0).Raw(fields).Str(),                                         // truncated
      ByteWriter().I64(0).I32(5).Str(),                                              // truncated in the filters
  };
  for (const std::string& tail : damaged) {
    const std::string bytes = head + tail;
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
    TMyImage back(&host.CAD());
    EXPECT_THROW(back.ReadFromStream(stream), EReadError);
  }
}

}  // namespace
