// The picture editor: TPicture, a picture object holding one graphic (a bitmap,
// an icon or a metafile, chosen by the file it was loaded from), and TfrmPicture,
// the modal form that loads, saves, clears and previews it.
#pragma once

#include <QDialog>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Bitmap.h"
#include "types/Types.h"

class QFrame;
class QPushButton;

enum TGraphicKind : uint8_t { gkNone, gkBitmap, gkIcon, gkMetafile, gkEnhMetafile, gkJpeg };

class TPicture : public TPersistent {
 public:
  TPicture();
  ~TPicture() override;
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // The kind of graphic held; gkNone without one.
  TGraphicKind Kind() const { return FKind; }
  bool HasGraphic() const { return FKind != gkNone; }
  // No graphic, or a graphic without pixels.
  bool Empty() const { return FKind == gkNone || FBitmap->Empty(); }
  int Width() const { return FKind == gkNone ? 0 : FBitmap->Width(); }
  int Height() const { return FKind == gkNone ? 0 : FBitmap->Height(); }
  // The graphic as pixels (an empty bitmap without a graphic). Changing it makes
  // the picture a bitmap.
  const TBitmap& Bitmap() const { return *FBitmap; }
  TBitmap& EditBitmap();

  // The graphic class follows the extension: .bmp bitmaps, .ico icons, .wmf and
  // .emf metafiles, .jpg and .jpeg JPEG images. Any other extension, a missing or
  // damaged file raises the platform's error and leaves the picture as it was.
  void LoadFromFile(const std::string& FileName);
  // Writes the graphic in its own format: a bitmap as BMP, an icon, metafile or
  // JPEG image as the bytes it was loaded from. Nothing for no graphic.
  void SaveToFile(const std::string& FileName) const;
  // Drops the graphic.
  void Clear();
  // From a TPicture (its graphic) or a TBitmap (which becomes the graphic).
  void Assign(const TPersistent& Source) override;

 private:
  TGraphicKind FKind = gkNone;
  std::unique_ptr<TBitmap> FBitmap;
  std::vector<uint8_t> FSourceBytes;  // the file of an icon, metafile or JPEG image
};

// The rectangle in a BoxW x BoxH paint box that a W x H picture is drawn into:
// its own size, or scaled down keeping its aspect when it is wider or taller than
// the box, and centred.
TRect PictureDrawRect(int W, int H, int BoxW, int BoxH);

class TfrmPicture : public QDialog {
 public:
  explicit TfrmPicture(QWidget* parent = nullptr);
  ~TfrmPicture() override;

  QFrame* pnlImage = nullptr;
  QWidget* pntImage = nullptr;
  QPushButton* btnLoad = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnClear = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  // The file filter of the open (opdImage) and save (svdImage) dialogs.
  std::string OpenFilter;
  std::string SaveFilter;

  TPicture& Picture() { return *FPicture; }

  void Load();
  void Save();
  void ClearPicture();

 private:
  std::unique_ptr<TPicture> FPicture;
};

inline constexpr const char* cPictureFilter =
    "All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
    "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf";
inline constexpr const char* cBitmapFilter = "Bitmaps (*.bmp)|*.bmp";
