/*
 * Implements TPicture and the modal picture dialog that loads, saves and clears it. TPicture holds
 * one decoded bitmap for painting, plus the original file bytes for non-bitmap formats so that
 * those can be saved back unchanged. RunPictureForm copies a source into the form's picture, runs
 * the form, and passes the form's picture to an apply callback only on OK; the two entry points
 * wrap it. The paint box reads the form's picture on every repaint and places it with
 * PictureDrawRect. A static initializer registers the test that makes an empty picture read
 * "(None)".
 */
#include "PicsEdit.h"

#include <QFrame>
#include <QPainter>
#include <QPushButton>

#include "CadPropEdit.h"
#include "components/Services.h"
#include "document/SafeFile.h"
#include "io/Streams.h"
#include "io/SysUtils.h"
#include "io/TextUtils.h"
#include "types/TypInfo.h"
#include "PropEdit.h"
#include "PropList.h"
#include "routines/BitmapRoutines.h"
#include "shapes/Image.h"

namespace {

std::string ExtensionOf(const std::string& fileName) {
  const size_t dot = fileName.find_last_of('.');
  const size_t slash = fileName.find_last_of("/\\");
  // A dot before the last path separator belongs to a directory, so "dir.v2/file" has no
  // extension. The result is lower-cased, so "PHOTO.JPG" gives "jpg".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return LowerCase(fileName.substr(dot + 1));
}

TGraphicKind KindOfExtension(const std::string& ext) {
  if (ext == "bmp") return gkBitmap;
  if (ext == "ico") return gkIcon;
  if (ext == "wmf") return gkMetafile;
  if (ext == "emf") return gkEnhMetafile;
  if (ext == "jpg" || ext == "jpeg") return gkJpeg;
  // Any other extension, including an empty one, gives gkNone, which LoadFromFile refuses.
  return gkNone;
}

std::vector<uint8_t> ReadFileBytes(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead);
  // A negative size from the stream is clamped to zero, which gives an empty vector and skips the
  // read.
  std::vector<uint8_t> bytes(size_t(std::max<int64_t>(file.Size(), 0)));
  if (!bytes.empty()) file.ReadBuffer(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

// The paint box: the picture scaled into the box, centred.
class TPicturePaintBox : public QWidget {
 public:
  TPicturePaintBox(TfrmPicture& form, QWidget* parent) : QWidget(parent), FForm(form) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const TPicture& picture = FForm.Picture();
    if (picture.Empty()) return;
    // A picture larger than the box is shrunk. A smaller one keeps its size and is only centred.
    const TRect r = PictureDrawRect(picture.Width(), picture.Height(), width(), height());
    QPainter painter(this);
    painter.drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), picture.Bitmap().ToImage());
  }

 private:
  TfrmPicture& FForm;
};

// Runs the form on a copy of Source's graphic; on OK the result goes to Apply.
bool RunPictureForm(const TPicture& Source, const char* Filter, const std::function<void(TPicture&)>& Apply) {
  TfrmPicture form;
  form.Picture().Assign(Source);
  // Open and save share the caller's filter, so a bitmap edit offers only bitmap files.
  form.OpenFilter = form.SaveFilter = Filter;
  // On cancel, Apply never runs and the caller's object is untouched.
  if (ExecuteModal(form) != mrOk) return false;
  Apply(form.Picture());
  return true;
}

// A picture without a graphic (or with an empty one) shows as "(None)".
[[maybe_unused]] const bool kPictureEmptyTest = [] {
  // Runs once, when kPictureEmptyTest is initialized. Any object that is not a picture makes the
  // test return false.
  RegisterEmptyGraphicTest([](const TObject* o) {
    const auto* picture = dynamic_cast<const TPicture*>(o);
    return picture && picture->Empty();
  });
  return true;
}();

}  // namespace

// ------------------------------------------------------------ picture

TPicture::TPicture() : FBitmap(std::make_unique<TBitmap>()) {}

TPicture::~TPicture() = default;

const TClassInfo& TPicture::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TPicture>("TPicture", TPersistent::StaticClassInfo());
  return info;
}

const TClassInfo& TPicture::ClassInfo() const { return StaticClassInfo(); }

// Handing out the bitmap for editing makes the picture a plain bitmap. The kept file bytes would
// no longer match it, so they are dropped.
TBitmap& TPicture::EditBitmap() {
  FKind = gkBitmap;
  FSourceBytes.clear();
  return *FBitmap;
}

void TPicture::LoadFromFile(const std::string& FileName) {
  const std::string ext = ExtensionOf(FileName);
  const TGraphicKind kind = KindOfExtension(ext);
  if (kind == gkNone) throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
  // Reading first also turns a missing file into the open error rather than a
  // stand-in picture.
  std::vector<uint8_t> bytes = ReadFileBytes(FileName);
  // The file is read twice: the bytes are kept for non-bitmap kinds so that SaveToFile can write
  // the original back, and the decoded bitmap is what gets painted.
  std::unique_ptr<TBitmap> bitmap = LoadImageAsBitmap(FileName);
  // No field is changed until every read and check has succeeded, so a failed load leaves the
  // picture as it was.
  if (kind == gkIcon && bitmap->Empty()) throw EInvalidGraphic("Icon image is not valid");
  FKind = kind;
  FBitmap = std::move(bitmap);
  if (kind == gkBitmap) FSourceBytes.clear();
  else FSourceBytes = std::move(bytes);
}

void TPicture::SaveToFile(const std::string& FileName) const {
  // An empty picture writes nothing and leaves any existing file alone.
  if (FKind == gkNone) return;
  // Through a synced temporary: a failed save keeps the file that was there.
  const bool replaced = ReplaceFileSafely(FileName, [this](const std::string& path) {
    // A bitmap is re-encoded from FBitmap. Every other kind writes the bytes read at load time, so
    // a JPEG stays a JPEG.
    if (FKind == gkBitmap) {
      FBitmap->SaveToFile(path);
      return true;
    }
    TFileStream file(path, fmCreate);
    if (!FSourceBytes.empty()) file.WriteBuffer(FSourceBytes.data(), int64_t(FSourceBytes.size()));
    file.Close();
    return true;
  });
  if (!replaced) throw EFCreateError(LastSafeFileError());
}

void TPicture::Clear() {
  FKind = gkNone;
  FBitmap = std::make_unique<TBitmap>();
  FSourceBytes.clear();
}

void TPicture::Assign(const TPersistent& Source) {
  if (&Source == this) return;
  if (const auto* picture = dynamic_cast<const TPicture*>(&Source)) {
    // The copy is finished before FBitmap is replaced, so a throwing Assign leaves this picture
    // unchanged.
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(*picture->FBitmap);
    FBitmap = std::move(bitmap);
    FKind = picture->FKind;
    FSourceBytes = picture->FSourceBytes;
  } else if (const auto* bitmap = dynamic_cast<const TBitmap*>(&Source)) {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(*bitmap);
    FBitmap = std::move(copy);
    FKind = gkBitmap;
    FSourceBytes.clear();
  } else {
    TPersistent::Assign(Source);
  }
}

TRect PictureDrawRect(int W, int H, int BoxW, int BoxH) {
  int w = W;
  int h = H;
  // Only an oversized picture is scaled, to the box along its longer side. A 400×200 picture in a
  // 223×223 box gets w 223 and h 200×223/400 = 111, and is placed at left 0, top (223−111)/2 = 56.
  if (W > BoxW || H > BoxH) {
    if (H < W) {
      w = BoxW;
      // The 64-bit product keeps H×BoxW from overflowing int for large pictures.
      h = int(int64_t(H) * BoxW / W);
    } else {
      h = BoxH;
      w = int(int64_t(W) * BoxH / H);
    }
  }
  const int left = (BoxW - w) / 2;
  const int top = (BoxH - h) / 2;
  return TRect{left, top, left + w, top + h};
}

// ------------------------------------------------------------ form

TfrmPicture::TfrmPicture(QWidget* parent)
    : QDialog(parent), OpenFilter(cPictureFilter), SaveFilter(cPictureFilter), FPicture(std::make_unique<TPicture>()) {
  setObjectName("frmPicture");
  setWindowTitle("Picture Editor");
  setFixedSize(339, 253);

  pnlImage = new QFrame(this);
  pnlImage->setObjectName("pnlImage");
  pnlImage->setGeometry(8, 8, 237, 237);
  pnlImage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  pnlImage->setLineWidth(2);
  pnlImage->setAutoFillBackground(true);
  QPalette white = pnlImage->palette();
  white.setColor(QPalette::Window, Qt::white);
  pnlImage->setPalette(white);
  // Inside the two-pixel frame and the five-pixel border.
  pntImage = new TPicturePaintBox(*this, pnlImage);
  pntImage->setObjectName("pntImage");
  // The 223 pixels are the panel's 237 less 7 on each side.
  pntImage->setGeometry(7, 7, 223, 223);

  auto makeButton = [this](const char* name, const char* caption, int y) {
    QPushButton* button = NewFormButton(this, name, caption);
    button->setGeometry(256, y, 75, 25);
    return button;
  };
  btnLoad = makeButton("btnLoad", "&Load...", 8);
  btnSave = makeButton("btnSave", "&Save...", 40);
  btnClear = makeButton("btnClear", "&Clear", 72);
  btnOK = makeButton("btnOK", "OK", 188);
  // As the default button, OK is the one Enter presses.
  btnOK->setDefault(true);
  btnCancel = makeButton("btnCancel", "Cancel", 220);

  connect(btnLoad, &QPushButton::clicked, this, [this] { Load(); });
  connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
  connect(btnClear, &QPushButton::clicked, this, [this] { ClearPicture(); });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  CentreOnScreen(*this);
}

TfrmPicture::~TfrmPicture() = default;

void TfrmPicture::Load() {
  TFileDialogOptions options;
  options.Filter = OpenFilter;
  options.FileMustExist = true;
  if (!PromptForOpenFile(options)) return;
  try {
    // LoadFromFile changes nothing when it fails, so after an error the box repaints the old
    // picture.
    FPicture->LoadFromFile(options.FileName);
  } catch (const std::exception& e) {
    // A button handler's error goes to the default handler; the picture is unchanged.
    Application->HandleException(e);
  }
  pntImage->update();
}

void TfrmPicture::Save() {
  // With nothing to save, no file dialog opens.
  if (FPicture->Empty()) return;
  TFileDialogOptions options;
  options.Filter = SaveFilter;
  options.OverwritePrompt = true;
  if (!PromptForSaveFile(options)) return;
  try {
    FPicture->SaveToFile(options.FileName);
  } catch (const std::exception& e) {
    Application->HandleException(e);
  }
}

void TfrmPicture::ClearPicture() {
  // OK still applies after Clear, handing an empty picture to the caller.
  FPicture->Clear();
  pntImage->update();
}

// ------------------------------------------------------------ entry points

bool EditPictureProperty(TPicture& Picture) {
  // Picture takes a full copy of the edited picture, including its kind and kept file bytes.
  return RunPictureForm(Picture, cPictureFilter, [&](TPicture& edited) { Picture.Assign(edited); });
}

bool EditBitmapProperty(TBitmap& Bitmap, const std::function<void(TBitmap&)>& Assign) {
  TPicture source;
  // The bitmap is wrapped as a picture of kind gkBitmap so that the form can show and edit it.
  source.Assign(Bitmap);
  return RunPictureForm(source, cBitmapFilter, [&](TPicture& edited) {
    // A cleared picture hands over an empty bitmap, which empties the property.
    TBitmap result;
    // A loaded JPEG or icon arrives as its decoded bitmap, so the receiver always gets a bitmap.
    // Result lives only for this callback.
    result.Assign(edited.Bitmap());
    if (Assign) Assign(result);
    else Bitmap.Assign(result);
  });
}

bool EditImageBitmap(TMyImage& Image) {
  TBitmap empty;
  // An image without a bitmap is edited from a local empty one, and SetBitmap takes the result.
  return EditBitmapProperty(Image.Bitmap() ? *Image.Bitmap() : empty,
                            [&](TBitmap& result) { Image.SetBitmap(&result); });
}
