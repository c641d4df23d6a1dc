// Picture exports of the drawing at the control's size and zoom: BMP, JPEG and an
// enhanced metafile. They paint the shapes as the screen does, without grid and
// handles. Every export goes through SaveFileSafely, so a failure never costs the
// user the file that was there before.
#include "control/CAD.h"
#include "document/SafeFile.h"
#include "graphics/Jpeg.h"
#include "graphics/Metafile.h"
#include "io/SysUtils.h"

void TMyCAD::SaveFileSafely(const std::string& FileName,
                            const std::function<void(const std::string&)>& Write) {
  const bool replaced = ReplaceFileSafely(FileName, [&](const std::string& path) {
    Write(path);
    return true;
  });
  if (!replaced) throw EFCreateError(LastSafeFileError());
}

namespace {

// Steps shared by the BMP and JPEG exports: background colour on request, the
// background bitmap always, then the shapes over the whole control.
std::unique_ptr<TBitmap> RenderPicture(TMyCAD& cad, bool DrawBackground) {
  auto bitmap = std::make_unique<TBitmap>(std::max(0, cad.Width()), std::max(0, cad.Height()));
  if (DrawBackground) cad.FillBackground(*bitmap);
  cad.DrawBkBitmap(*bitmap, 0, false, 0);
  cad.PaintShapes(bitmap->Canvas(), Rect(0, 0, cad.Width(), cad.Height()));
  return bitmap;
}

}  // namespace

void TMyCAD::ExportToBitmap(const std::string& FileName, bool DrawBackground) {
  std::unique_ptr<TBitmap> bitmap = RenderPicture(*this, DrawBackground);
  SaveFileSafely(FileName, [&](const std::string& temporary) { bitmap->SaveToFile(temporary); });
}

void TMyCAD::ExportToJpeg(const std::string& FileName, uint8_t Quality, bool DrawBackground) {
  std::unique_ptr<TBitmap> bitmap = RenderPicture(*this, DrawBackground);
  TJPEGImage jpeg;
  jpeg.Assign(*bitmap);
  jpeg.SetCompressionQuality(Quality);
  bitmap.reset();
  SaveFileSafely(FileName, [&](const std::string& temporary) { jpeg.SaveToFile(temporary); });
}

void TMyCAD::ExportToMetafile(const std::string& FileName) {
  TMetafile metafile;
  metafile.SetSize(std::max(0, Width()), std::max(0, Height()));
  {
    TMetafileCanvas canvas(metafile);
    PaintShapes(canvas, Rect(0, 0, Width(), Height()));
  }  // closing the canvas completes the picture
  SaveFileSafely(FileName, [&](const std::string& temporary) { metafile.SaveToFile(temporary); });
}
