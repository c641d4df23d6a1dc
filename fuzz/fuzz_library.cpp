// Feeds arbitrary bytes to the shape library reader as a library file. Whatever
// the reader makes of them must be safe: every question either answers or raises
// the platform's read error, and what an entry gives can be inserted into a
// drawing, painted and saved.
#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "control/CAD.h"
#include "DrawingFixtures.h"
#include "document/LibManager.h"
#include "LibraryFixtures.h"
#include "components/Services.h"
#include "io/Streams.h"

namespace {

TMyCAD* GCAD = nullptr;
TLibManager* GManager = nullptr;

}  // namespace

// Painting loads the font configuration, which keeps its one-time allocations for
// the whole process; the test programs ignore the same.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libdbus\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(*argc, *argv);
  static TMessageRecorder messages;
  // Link points with their own record tail first; every other class without an
  // implementation yet reads as a plain shape reporting its class name.
  static fixtures::TLinkPointRegistration linkPoints;
  static fixtures::TPlainShapeRegistration plainShapes;
  GCAD = new TMyCAD(nullptr);
  GCAD->SetBounds(0, 0, 64, 48);
  GManager = new TLibManager();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TLibManager& manager = *GManager;
  manager.LibStream->Clear();
  manager.LibStream->WriteBuffer(data, int64_t(size));

  int count = 0;
  try {
    count = manager.GetShapeCount();
  } catch (const EReadError&) {
    return 0;
  }
  TMyCAD& cad = *GCAD;
  // A few entries are enough to meet every path; the rest only repeats them.
  for (int i = 0; i < count && i < 4; ++i) {
    const std::string name = manager.GetShapeName(i);
    TBitmap thumbnail;
    try {
      manager.DrawThumbnail(name, thumbnail, 24, clWhite);
    } catch (const EReadError&) {
      continue;
    }
    if (thumbnail.Width() != 24 || thumbnail.Height() != 24) std::abort();
    try {
      cad.AddUserDefineShape(&manager, name, 30, 20, &cad);
    } catch (const EReadError&) {
    }
  }
  cad.SetBounds(0, 0, 64, 48);
  try {
    cad.Repaint();
  } catch (const Exception&) {
  }
  // Shapes taken from a library save and load; the drawing read back saves, loads
  // and saves again to the same bytes, with a font set by its height (the input
  // picks shape and height) kept as set.
  int height = 0;
  size_t index = 0;
  if (!cad.Shapes.empty() && size >= 2) {
    index = data[0] % cad.Shapes.size();
    TFont& font = *cad.Shapes[index]->Font();
    if (font.PixelsPerInch() >= 48 && font.PixelsPerInch() <= 600) height = int8_t(data[1]);
    if (height != 0) font.SetHeight(height);
  }
  TMemoryStream saved;
  if (!cad.SaveToStream(saved)) std::abort();
  if (!cad.LoadFromStream(saved)) std::abort();
  if (height != 0 && (cad.Shapes.size() <= index || cad.Shapes[index]->Font()->Height() != height)) std::abort();
  TMemoryStream second;
  if (!cad.SaveToStream(second)) std::abort();
  TMemoryStream copy(second.Bytes());
  if (!cad.LoadFromStream(copy)) std::abort();
  TMemoryStream third;
  if (!cad.SaveToStream(third)) std::abort();
  if (third.Bytes() != second.Bytes()) std::abort();
  cad.ClearShapes();
  cad.ClearUndo();
  return 0;
}
