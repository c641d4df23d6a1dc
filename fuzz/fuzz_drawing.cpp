// Feeds arbitrary bytes to the drawing reader and to the block import. Whatever
// they make of them must be safe to use: the drawing is saved, painted and read
// again, and a drawing that loaded, or took the bytes in as a block, must save,
// load and save again to the same bytes.
#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "control/CAD.h"
#include "DrawingFixtures.h"
#include "components/Services.h"
#include "io/Streams.h"

namespace {

TMyCAD* GCAD = nullptr;

}  // namespace

// Painting loads the font configuration, which keeps its one-time allocations for
// the whole process; the test programs ignore the same.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libdbus\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(*argc, *argv);
  // Message boxes are recorded, never shown.
  static TMessageRecorder messages;
  // Record classes that have no implementation yet still get read, as plain shapes
  // reporting their class name, so that every record the file names is exercised.
  static fixtures::TPlainShapeRegistration plainShapes;
  GCAD = new TMyCAD(nullptr);
  GCAD->SetBounds(0, 0, 64, 48);
  return 0;
}

namespace {

// What a drawing saves reads back and saves again to the same bytes.
void ExpectSavedDrawingReloads(TMyCAD& cad, const TMemoryStream& saved) {
  TMemoryStream copy(saved.Bytes());
  if (!cad.LoadFromStream(copy)) std::abort();
  cad.SetBounds(0, 0, 64, 48);
  TMemoryStream again;
  if (!cad.SaveToStream(again)) std::abort();
  if (again.Bytes() != saved.Bytes()) std::abort();
}

// A font set by its height, not from a point size, keeps that height through a
// save and a load, and the drawing still saves to the bytes it was read from. The
// input picks the shape and the height.
void ExpectFontSetByHeightKept(TMyCAD& cad, const uint8_t* data, size_t size) {
  if (cad.Shapes.empty() || size < 2) return;
  const size_t index = data[0] % cad.Shapes.size();
  TFont& font = *cad.Shapes[index]->Font();
  const int height = int8_t(data[1]);
  // Densities far from a screen's turn small heights into sizes that round away.
  if (height == 0 || font.PixelsPerInch() < 48 || font.PixelsPerInch() > 600) return;
  font.SetHeight(height);
  TMemoryStream saved;
  if (!cad.SaveToStream(saved)) std::abort();
  ExpectSavedDrawingReloads(cad, saved);
  if (cad.Shapes.size() <= index || cad.Shapes[index]->Font()->Height() != height) std::abort();
}

// The bytes imported as a block, in the mode the last byte picks, into a drawing
// that already holds a shape: whatever the import leaves is a sound drawing.
void ImportAsBlock(const uint8_t* data, size_t size) {
  TMyCAD cad(nullptr);
  cad.SetBounds(0, 0, 64, 48);
  if (cad.Layers.empty()) cad.AddLayer("Layer0", true);
  std::unique_ptr<TMyShape> own = cad.CreateShapeByClassName("TMyRectangle", &cad);
  if (own) {
    own->Points = {{1, 1}, {9, 1}, {9, 9}, {1, 9}};
    cad.AddShape(own, false, false);
  }
  TBytesStream input(data, int64_t(size));
  const uint8_t mode = size > 0 ? data[size - 1] % 3 : 0;
  if (cad.ReadBlockFromStream(input, mode)) cad.PasteBlock();
  cad.ClipboardShapes.clear();
  if (cad.Loading) std::abort();
  try {
    cad.Repaint();
  } catch (const Exception&) {
  }
  TMemoryStream first;
  if (!cad.SaveToStream(first)) std::abort();
  TMemoryStream normalised(first.Bytes());
  if (!cad.LoadFromStream(normalised)) std::abort();
  cad.SetBounds(0, 0, 64, 48);
  TMemoryStream second;
  if (!cad.SaveToStream(second)) std::abort();
  ExpectSavedDrawingReloads(cad, second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ImportAsBlock(data, size);
  TMyCAD& cad = *GCAD;
  TBytesStream input(data, int64_t(size));
  const bool loaded = cad.LoadFromStream(input);
  if (cad.Loading) std::abort();

  // Keep painting cheap: the stored size may be large. The painters' own failures
  // (a picture too large to make) are theirs to report; memory errors still abort.
  cad.SetBounds(0, 0, 64, 48);
  try {
    cad.Repaint();
  } catch (const Exception&) {
  }

  TMemoryStream first;
  if (!cad.SaveToStream(first)) std::abort();
  if (!loaded) return 0;

  // A drawing that loaded is a drawing like any other: what it saves reads back
  // to the same bytes.
  ExpectSavedDrawingReloads(cad, first);
  ExpectFontSetByHeightKept(cad, data, size);
  return 0;
}
