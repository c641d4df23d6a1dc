// Feeds arbitrary text to the property model's SetValue, on every property of a
// shape and of the drawing control (sub-properties and set elements included).
// Each store either takes the text or raises the property exception, never
// anything else; afterwards the drawing still saves and reads back.
//
// Input: the first byte picks the property (modulo their number), the rest is the
// text typed into it.
#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "PropList.h"
#include "components/Services.h"
#include "io/Streams.h"
#include "control/CAD.h"

namespace {

void Collect(TPropertyList& list, std::vector<TProperty*>& out) {
  for (int i = 0; i < list.Count(); ++i) {
    TProperty* p = list.Items(i);
    out.push_back(p);
    Collect(*p->PropertyList(), out);
  }
}

}  // namespace

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libdbus\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(*argc, *argv);
  static TMessageRecorder messages;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // A fresh drawing each time, so that a failure repeats from its input alone.
  TMyCAD cad(nullptr);
  cad.SetBounds(0, 0, 64, 48);
  const int number = cad.AddShapeByCode(&cad, SpRectangle, "Box", {MyPoint(5, 5), MyPoint(40, 5), MyPoint(40, 30), MyPoint(5, 30)}, 0, "");
  if (number < 0) std::abort();
  TPropertyList shapeProps, controlProps;
  shapeProps.SetRoot(&cad);
  shapeProps.SetInstance(cad.Shapes.back().get());
  controlProps.SetRoot(&cad);
  controlProps.SetInstance(&cad);
  std::vector<TProperty*> all;
  Collect(shapeProps, all);
  Collect(controlProps, all);
  if (all.empty()) std::abort();

  TProperty* target = all[data[0] % all.size()];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    target->SetValue(text);
  } catch (const EPropertyException&) {
  }
  // Reading the value back must not fail either.
  (void)target->GetValue();
  (void)target->GetDisplayValue();

  TMemoryStream saved;
  if (!cad.SaveToStream(saved)) std::abort();
  saved.SetPosition(0);
  TMyCAD reread(nullptr);
  if (!reread.LoadFromStream(saved)) std::abort();
  return 0;
}
