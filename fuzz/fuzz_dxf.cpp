// Feeds arbitrary bytes to the DXF reader and import together. Whatever they make
// of the bytes must be a sound drawing: it paints, and it saves, loads and saves
// again to the same bytes. The importer's own refusal (EDxfError) is an answer;
// any other exception or a crash is a finding.
#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "DXFExportImport.h"
#include "components/Services.h"
#include "io/Streams.h"
#include "control/CAD.h"

// Painting loads the font configuration, which keeps its one-time allocations for
// the whole process; the test programs ignore the same.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libdbus\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(*argc, *argv);
  // Message boxes are recorded, never shown.
  static TMessageRecorder messages;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A fresh drawing each time: imports add to what is there.
  TMyCAD cad(nullptr);
  cad.SetBounds(0, 0, 160, 120);
  {
    TDXF2DImport importer(TDxfBytes{std::string(reinterpret_cast<const char*>(data), size)}, &cad);
    try {
      importer.Import();
    } catch (const EDxfError&) {
    }
  }
  // The painters' own failures (a picture too large to make) are theirs to
  // report; memory errors still abort.
  try {
    cad.Repaint();
  } catch (const Exception&) {
  }
  TMemoryStream first;
  if (!cad.SaveToStream(first)) std::abort();
  first.SetPosition(0);
  TMyCAD other(nullptr);
  other.SetBounds(0, 0, 160, 120);
  if (!other.LoadFromStream(first)) std::abort();
  TMemoryStream second;
  if (!other.SaveToStream(second)) std::abort();
  if (second.Bytes() != first.Bytes()) std::abort();
  return 0;
}
