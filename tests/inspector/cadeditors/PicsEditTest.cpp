/*
 * Tests the picture editor dialog, the rule that fits a picture into its paint box, loading and
 * saving TPicture files, and the entry points that edit picture, bitmap and image-shape
 * properties. Scripted helpers stand in for user interaction. TFileDialogScript returns its
 * Answers in order and records each request. TMessageRecorder records message boxes. TModalScript
 * runs a lambda in place of the modal loop and returns the lambda's result. TFullDisk caps the
 * space available while it is alive. Each helper must be in scope before the click that should
 * reach it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImageWriter>
#include <QPushButton>
#include <QTemporaryDir>

#include "CadHost.h"
#include "FullDisk.h"
#include "MetafileSamples.h"
#include "CadPropEdit.h"
#include "PicsEdit.h"
#include "PropList.h"
#include "components/Services.h"
#include "io/SysUtils.h"
#include "shapes/Image.h"

namespace {

std::string BmpSuite(const char* name) { return std::string(FIXTURES_DIR) + "/bmpsuite/" + name; }

// Clicking OK or Cancel sets the dialog's result, which a modal script returns as if the dialog
// had closed.
int Press(QDialog& dialog, QPushButton* button) {
  button->click();
  return dialog.result();
}

// The TColor is split into its red, green and blue parts to fill a QImage, which is then converted
// into the bitmap at the requested pixel format.
std::unique_ptr<TBitmap> Filled(int w, int h, TColor color, TPixelFormat format = pf24bit) {
  auto bitmap = std::make_unique<TBitmap>(w, h, format);
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
  bitmap->FromImage(image, format);
  return bitmap;
}

TEST(PictureEditor, HasTheCaptionSizeAndControlsOfTheForm) {
  TfrmPicture form;
  EXPECT_EQ(form.windowTitle().toStdString(), "Picture Editor");
  EXPECT_EQ(form.size(), QSize(339, 253));
  EXPECT_EQ(form.pnlImage->size(), QSize(237, 237));
  EXPECT_EQ(form.pntImage->size(), QSize(223, 223));
  EXPECT_EQ(form.pntImage->parentWidget(), form.pnlImage);
  const std::pair<QPushButton*, const char*> buttons[] = {{form.btnLoad, "&Load..."}, {form.btnSave, "&Save..."},
                                                          {form.btnClear, "&Clear"},  {form.btnOK, "OK"},
                                                          {form.btnCancel, "Cancel"}};
  for (const auto& [button, caption] : buttons) EXPECT_EQ(button->text().toStdString(), caption);
  EXPECT_TRUE(form.btnOK->isDefault());
  EXPECT_EQ(form.OpenFilter,
            "All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
            "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");
  EXPECT_EQ(form.SaveFilter, form.OpenFilter);
}

// Worked case: 1000x500 in a 223 box keeps the width, so the height is 500*223/1000 = 111 in
// integer division, the top is (223-111)/2 = 56 and the bottom is 167. A 100x50 picture is not
// scaled: the left is (223-100)/2 = 61 and the top is (223-50)/2 = 86.
TEST(PictureEditor, DrawRectangleScalesDownKeepingTheAspectAndCentres) {
  struct Case {
    int W, H;
    TRect Expected;
  };
  const Case cases[] = {
      {1000, 500, {0, 56, 223, 167}},   // wider: the box's width
      {500, 1000, {56, 0, 167, 223}},   // taller: the box's height
      {300, 300, {0, 0, 223, 223}},     // square counts as "not less tall"
      {100, 50, {61, 86, 161, 136}},    // small pictures keep their size
      {223, 223, {0, 0, 223, 223}},
      {224, 1, {0, 111, 223, 111}},   // 1 * 223 div 224 rows
  };
  for (const Case& c : cases) {
    const TRect r = PictureDrawRect(c.W, c.H, 223, 223);
    EXPECT_EQ(std::make_tuple(r.Left, r.Top, r.Right, r.Bottom),
              std::make_tuple(c.Expected.Left, c.Expected.Top, c.Expected.Right, c.Expected.Bottom))
        << c.W << "x" << c.H;
  }
}

// The picture covers rows 56..166 of the box, so rows 55 and 167 show the white panel. After Clear
// the centre is white again.
TEST(PictureEditor, PaintBoxShowsAWidePictureCentredInTheBox) {
  TfrmPicture form;
  form.Picture().Assign(*Filled(1000, 500, clRed));
  const QImage shot = form.grab().toImage();
  ASSERT_EQ(shot.size(), QSize(339, 253));
  const QPoint box = form.pntImage->mapTo(&form, QPoint(0, 0));
  auto at = [&](int x, int y) { return QColor(shot.pixel(box.x() + x, box.y() + y)); };
  EXPECT_EQ(at(111, 111), QColor(Qt::red));
  EXPECT_EQ(at(0, 56), QColor(Qt::red));
  EXPECT_EQ(at(222, 166), QColor(Qt::red));
  EXPECT_EQ(at(111, 55), QColor(Qt::white)) << "the white panel above";
  EXPECT_EQ(at(111, 167), QColor(Qt::white)) << "and below";

  form.btnClear->click();
  const QImage cleared = form.grab().toImage();
  EXPECT_EQ(QColor(cleared.pixel(box.x() + 111, box.y() + 111)), QColor(Qt::white));
}

// The temporary directory gives each test its own empty folder, which is removed when the fixture
// is destroyed.
class PictureFiles : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  std::string Path(const char* name) const { return QDir(Dir.path()).filePath(name).toStdString(); }
  // A 20 x 10 icon written with Qt's icon writer.
  std::string MakeIcon() const {
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    const std::string name = Path("blue.ico");
    QImageWriter writer(QString::fromStdString(name), "ico");
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return name;
  }
  // The write result goes unchecked; the path comes back whether or not the bytes reached the
  // disk.
  std::string Write(const char* name, const std::vector<uint8_t>& bytes) const {
    QFile file(QString::fromStdString(Path(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return Path(name);
  }
  std::string Write(const char* name, const std::string& text) const {
    return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
};

TEST_F(PictureFiles, LoadsEachKnownKindByItsExtension) {
  struct Case {
    std::string File;
    TGraphicKind Kind;
  };
  const Case cases[] = {
      {BmpSuite("g/pal8.bmp"), gkBitmap},
      {Write("small.emf", SmallEmf()), gkEnhMetafile},
      {Write("small.WMF", SmallWmf()), gkMetafile},
      {MakeIcon(), gkIcon},
  };
  for (const Case& c : cases) {
    TPicture picture;
    picture.LoadFromFile(c.File);
    EXPECT_EQ(picture.Kind(), c.Kind) << c.File;
    EXPECT_FALSE(picture.Empty()) << c.File;
  }
  TPicture bmp;
  bmp.LoadFromFile(BmpSuite("g/pal8.bmp"));
  // Loading does not convert: the 8-bit source stays pf8bit.
  EXPECT_EQ(bmp.Bitmap().PixelFormat(), pf8bit) << "a bitmap keeps its own format";
  TPicture icon;
  icon.LoadFromFile(MakeIcon());
  EXPECT_EQ(icon.Width(), 20);
  EXPECT_EQ(icon.Height(), 10);
}

// Each case first loads a good 24-bit bitmap, then expects the bad load to throw and leave the
// kind and every pixel as they were. The EMF is cut to its first 60 bytes.
TEST_F(PictureFiles, BadFilesRaiseAndLeaveThePictureAsItWas) {
  std::vector<uint8_t> cutEmf = SmallEmf();
  cutEmf.resize(60);
  const std::string cases[] = {BmpSuite("b/badheadersize.bmp"), BmpSuite("b/shortfile.bmp"),
                               BmpSuite("b/badbitcount.bmp"),    BmpSuite("b/reallybig.bmp"),
                               Write("junk.ico", "not an icon at all"),
                               Write("junk.wmf", std::string(64, '\x01')),
                               Write("cut.emf", cutEmf),
                               Write("junk.jpg", "\xff\xd8 no jpeg"),
                               Path("missing.bmp"),
                               Write("picture.png", "png")};
  for (const std::string& file : cases) {
    TPicture picture;
    picture.LoadFromFile(BmpSuite("g/rgb24.bmp"));
    const QImage before = picture.Bitmap().ToImage();
    EXPECT_THROW(picture.LoadFromFile(file), Exception) << file;
    EXPECT_EQ(picture.Kind(), gkBitmap) << file;
    EXPECT_EQ(picture.Bitmap().ToImage(), before) << file;
  }
}

// Three clicks: a bad bitmap gives a message, the empty answer acts as a cancel with no message,
// and an unknown extension gives the second message. The 4x4 lime picture survives all three.
TEST_F(PictureFiles, TheLoadButtonReportsAFailureThroughTheDefaultHandler) {
  TfrmPicture form;
  form.Picture().Assign(*Filled(4, 4, clLime));
  TFileDialogScript files;
  files.Answers = {BmpSuite("b/badrle.bmp"), "", Path("nothing.xyz")};
  TMessageRecorder messages;
  form.btnLoad->click();
  form.btnLoad->click();  // cancelled: nothing
  form.btnLoad->click();
  ASSERT_EQ(files.Requests.size(), 3u);
  EXPECT_FALSE(files.Requests[0].Save);
  EXPECT_EQ(files.Requests[0].Options.Filter, form.OpenFilter);
  ASSERT_EQ(messages.Calls.size(), 2u);
  EXPECT_EQ(messages.Calls[0].Kind, TMessageRecorder::kMessageBox);
  EXPECT_FALSE(messages.Calls[0].Text.empty());
  EXPECT_EQ(form.Picture().Width(), 4);
  EXPECT_EQ(form.Picture().Bitmap().Pixel(1, 1), clLime);
}

// The saved icon must be byte-for-byte the loaded file, and the save dialog asks before
// overwriting. After Clear, Save opens no dialog, so the third answer is never used.
TEST_F(PictureFiles, SaveWritesTheGraphicInItsOwnFormatAndNothingAfterClear) {
  TfrmPicture form;
  TFileDialogScript files;
  const std::string icon = MakeIcon();
  files.Answers = {icon, Path("copy.ico"), Path("never.bmp")};
  form.btnLoad->click();
  form.btnSave->click();
  QFile original(QString::fromStdString(icon));
  QFile copy(QString::fromStdString(Path("copy.ico")));
  ASSERT_TRUE(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), original.readAll());
  EXPECT_TRUE(files.Requests[1].Options.OverwritePrompt);

  form.btnClear->click();
  form.btnSave->click();  // no graphic: no dialog, no file
  EXPECT_EQ(files.Requests.size(), 2u);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("never.bmp"))));
}

TEST_F(PictureFiles, ABitmapRoundTripsThroughSave) {
  TPicture picture;
  picture.Assign(*Filled(7, 5, clBlue));
  picture.SaveToFile(Path("b.bmp"));
  TPicture back;
  back.LoadFromFile(Path("b.bmp"));
  EXPECT_EQ(back.Bitmap().ToImage(), picture.Bitmap().ToImage());
}

// The limit equals the pixel bytes alone (300 * 200 * 3 = 180000; each row of 900 bytes needs no
// padding), so the header makes the write fail. The old file keeps its contents, no extra file is
// left in the folder and one message is shown.
TEST_F(PictureFiles, TheSaveButtonOnADiskThatFillsKeepsTheOldFile) {
  TfrmPicture form;
  form.Picture().Assign(*Filled(300, 200, clBlue));
  const std::string old = Write("old.bmp", "old contents");
  TFileDialogScript files;
  files.Answers = {old};
  TMessageRecorder messages;
  {
    TFullDisk disk(300 * 200 * 3);  // all but the header and the last rows
    form.btnSave->click();
  }
  ASSERT_EQ(messages.Calls.size(), 1u);
  QFile file(QString::fromStdString(old));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("old contents"));
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"old.bmp"});
}

TEST(PictureProperty, OkCopiesTheEditedPictureAndCancelKeepsTheOld) {
  // Runs once with OK and once with Cancel. The dialog starts with a copy of the 3x3 picture, and
  // only OK brings the 6x2 edit back, which is also the value the call returns.
  for (bool confirm : {true, false}) {
    TPicture property;
    property.Assign(*Filled(3, 3, clRed));
    TModalScript script{[confirm](QDialog& d) {
      auto& form = dynamic_cast<TfrmPicture&>(d);
      EXPECT_EQ(form.Picture().Width(), 3);
      form.Picture().Assign(*Filled(6, 2, clBlue));
      return Press(form, confirm ? form.btnOK : form.btnCancel);
    }};
    EXPECT_EQ(EditPictureProperty(property), confirm);
    EXPECT_EQ(property.Width(), confirm ? 6 : 3);
  }
}

// Both filters are narrowed to bitmaps. The load is recorded as a single request with that filter,
// and Clear followed by OK leaves the bitmap empty.
TEST(PictureProperty, ABitmapPropertyOffersBitmapsOnlyAndEmptiesAfterClear) {
  auto bitmap = Filled(5, 5, clRed);
  TFileDialogScript files;
  TModalScript script{[](QDialog& d) {
    auto& form = dynamic_cast<TfrmPicture&>(d);
    EXPECT_EQ(form.OpenFilter, "Bitmaps (*.bmp)|*.bmp");
    EXPECT_EQ(form.SaveFilter, "Bitmaps (*.bmp)|*.bmp");
    form.btnLoad->click();
    form.btnClear->click();
    return Press(form, form.btnOK);
  }};
  EXPECT_TRUE(EditBitmapProperty(*bitmap));
  ASSERT_EQ(files.Requests.size(), 1u);
  EXPECT_EQ(files.Requests[0].Options.Filter, "Bitmaps (*.bmp)|*.bmp");
  EXPECT_TRUE(bitmap->Empty());
}

// A 4-bit file is loaded, but the shape's setter stores it as pf24bit. The box is resized from its
// first corner, (10, 20), to the 127x64 picture, so the opposite corner lands at (137, 84).
TEST(PictureProperty, AnImageShapeTakesThePictureThroughItsSetter) {
  TCadHost host;
  auto* image = static_cast<TMyImage*>(
      host.AddShape({{10, 20}, {50, 20}, {50, 60}, {10, 60}}, std::make_unique<TMyImage>(&host.CAD())));
  ASSERT_NE(image, nullptr);
  TFileDialogScript files;
  files.Answers = {BmpSuite("g/pal4.bmp")};
  TModalScript script{[](QDialog& d) {
    auto& form = dynamic_cast<TfrmPicture&>(d);
    form.btnLoad->click();
    EXPECT_EQ(form.Picture().Bitmap().PixelFormat(), pf4bit);
    return Press(form, form.btnOK);
  }};
  EXPECT_TRUE(EditImageBitmap(*image));
  ASSERT_NE(image->Bitmap(), nullptr);
  EXPECT_EQ(image->Bitmap()->PixelFormat(), pf24bit) << "the setter converts";
  EXPECT_EQ(image->Bitmap()->Width(), 127);
  // The box now has the picture's size from its first corner.
  EXPECT_FLOAT_EQ(image->Points[0].X, 10);
  EXPECT_FLOAT_EQ(image->Points[2].X, 10 + 127);
  EXPECT_FLOAT_EQ(image->Points[2].Y, 20 + 64);

  // The script returns mrCancel without touching the dialog, so the edit reports false and the
  // bitmap keeps its width.
  TModalScript cancel{[](QDialog& d) { return mrCancel; }};
  EXPECT_FALSE(EditImageBitmap(*image));
  EXPECT_EQ(image->Bitmap()->Width(), 127);
}

}  // namespace

namespace {

// A class with a picture property, as a host's own would have.
class TPictureHolder : public TComponent {
 public:
  // Takes no owner and publishes a single read-only class property; the TPicture it returns lives
  // and dies with the holder.
  TPictureHolder() : TComponent(nullptr) {}
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Derive<TPictureHolder>("TPictureHolder", TComponent::StaticClassInfo())
                                       .Property("Picture", &TPictureHolder::Picture);
    return info;
  }
  TPicture* Picture() const { return FPicture.get(); }

 private:
  std::unique_ptr<TPicture> FPicture = std::make_unique<TPicture>();
};

}  // namespace

// The same row is read again after each change, so its display text follows the live picture:
// "(None)" while it is empty, the class name once it is loaded, and "(None)" after Clear.
TEST(PictureEditor, AnEmptyPictureShowsNone) {
  TPictureHolder holder;
  TPropertyList list;
  list.SetInstance(&holder);
  TProperty* p = list.FindProperty("Picture");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetDisplayValue(), "(None)");
  holder.Picture()->LoadFromFile(BmpSuite("g/pal8.bmp"));
  EXPECT_EQ(p->GetDisplayValue(), "(TPicture)");
  holder.Picture()->Clear();
  EXPECT_EQ(p->GetDisplayValue(), "(None)");
}
