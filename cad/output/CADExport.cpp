// Picture exports of the drawing at the control's size and zoom: BMP, JPEG and an
// enhanced metafile. They paint the shapes as the screen does, without grid and
// handles. Every export goes through SaveFileSafely, so a failure never costs the
// user the file that was there before.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "control/CAD.h"
#include "Jpeg.h"
#include "Metafile.h"
#include "SysUtils.h"

namespace {

std::string TemporaryExportName(const std::string& FileName) {
  static std::atomic<unsigned> counter{0};
  return FileName + ".~" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
}

}  // namespace

void TMyCAD::SaveFileSafely(const std::string& FileName,
                            const std::function<void(const std::string&)>& Write) {
  // Renaming would replace a file the user may not write; refuse as creating it would.
  if (access(FileName.c_str(), F_OK) == 0 && access(FileName.c_str(), W_OK) != 0)
    throw EFCreateError("Cannot create file \"" + FileName + "\"");
  const std::string temporary = TemporaryExportName(FileName);
  try {
    Write(temporary);
  } catch (...) {
    std::remove(temporary.c_str());
    throw;
  }
  std::error_code ec;
  // The replacement keeps the permissions of the file it replaces.
  const auto status = std::filesystem::status(FileName, ec);
  if (!ec && std::filesystem::exists(status)) std::filesystem::permissions(temporary, status.permissions(), ec);
  if (std::rename(temporary.c_str(), FileName.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw EFCreateError("Cannot create file \"" + FileName + "\"");
  }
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
