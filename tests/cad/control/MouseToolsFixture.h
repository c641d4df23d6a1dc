// The control under scripted mouse sessions: a host with the select tool and no
// snap, the mouse recording what the control reports, and a host of its own for
// each row of a table of cases.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CadHost.h"
#include "CadMouse.h"
#include "shapes/Rectangle.h"

namespace mousetools {

using Strings = std::vector<std::string>;

class MouseTools : public ::testing::Test {
 protected:
  MouseTools() : mouse(host.CAD()) {
    cad().SetSnap(false);
    cad().SetShapeTool(SpSelecting);
  }
  TMyCAD& cad() { return host.CAD(); }
  // A box added by code (no undo step, Modified untouched).
  TMyShape* Box(float l, float t, float r, float b) {
    TMyShape* s = host.AddShape({{l, t}, {r, t}, {r, b}, {l, b}}, std::make_unique<TMyRectangle>(&cad()));
    mouse.WatchClicks(s);
    return s;
  }
  static TPoint At(const TMyShape* s, int i) { return MyPointToPoint(s->Points[i]); }
  // The mouse events of the host are in the log too; most tests read only the
  // control's own.
  Strings ControlEvents() {
    Strings out;
    for (const std::string& e : mouse.TakeEvents())
      if (e.rfind("MouseDown", 0) != 0 && e.rfind("MouseUp", 0) != 0) out.push_back(e);
    return out;
  }
  std::string LastAction() { return cad().UndoStore.empty() ? "" : cad().UndoStore.back().ActionName; }

  TCadHost host;
  TCadMouse mouse;
};

// A control of its own for one row of a table: snap as given, the tool chosen
// before any shape is added, and the mouse recording the control's reports when
// the row reads them.
struct TToolHost {
  explicit TToolHost(bool Snap = false, TDrawTool Tool = SpSelecting, bool Record = false) : m(h.CAD(), Record) {
    cad.SetShapeTool(Tool);
    cad.SetSnap(Snap);
  }
  TMyShape* Box(float l, float t, float r, float b) {
    return h.AddShape({{l, t}, {r, t}, {r, b}, {l, b}}, std::make_unique<TMyRectangle>(&cad));
  }
  TCadHost h;
  TMyCAD& cad = h.CAD();
  TCadMouse m;
};

// A drag or resize handler moves the point 5 right and 10 up in its own axes; where
// that correction lands in control pixels under each axis orientation.
struct TModeShift {
  TXYMode mode;
  TPoint shift;
};
inline const TModeShift kHandlerShifts[] = {{Mode0, {5, 10}}, {Mode1, {5, -10}}, {Mode2, {-5, -10}}, {Mode3, {-5, 10}}};

}  // namespace mousetools
