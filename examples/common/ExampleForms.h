// Pieces the example windows share: the settings their drawing controls are
// stored with, a guard for button handlers, and colour conversion for Qt widgets.
#pragma once

#include <QColor>
#include <exception>
#include <utility>

#include "components/Services.h"
#include "control/CAD.h"

// The settings an example window stores for its drawing control; the values
// here are the ones every example shares, each window changes a few.
struct TStoredCADSettings {
  TColor ColorOfBackGround = clWhite;
  TColor ColorOfHot = clGray;
  bool GridShow = true;
  uint32_t PageWidth = 100;
  uint32_t PageHeight = 64;
};

// Gives the control the settings (and the shared ones: arrows, grid, page
// style, snapping, unit, axes, zoom).
void ApplyStoredSettings(TMyCAD& CAD, const TStoredCADSettings& Settings);

// Wraps a handler that Qt calls from a signal: an exception must not unwind
// through Qt, so it goes to the default handler, which shows it.
template <class F>
auto Guarded(F Handler) {
  return [Handler = std::move(Handler)]() {
    try {
      Handler();
    } catch (const std::exception& e) {
      if (Application) Application->HandleException(e);
    }
  };
}

QColor ToQColor(TColor Color);
