// What a TCanvas draws on. Bitmaps, the control's front image, the printer and the
// metafile recorder each implement it, so one canvas class serves all of them.
#pragma once

class QPaintDevice;
class QRect;

class TCanvasTarget {
 public:
  virtual ~TCanvasTarget() = default;
  // The device to open a painter on. Called when the canvas starts drawing after
  // having released its painter; the device stays valid until EndCanvasPaint.
  virtual QPaintDevice* BeginCanvasPaint() = 0;
  // Called after the canvas closed its painter (before pixels are read directly,
  // or when the target goes away), so a target can convert or flush its pixels.
  virtual void EndCanvasPaint() {}
  // Printer canvases scale pen widths and fonts differently; shapes ask this.
  virtual bool IsPrinterTarget() const { return false; }
  // Dots per inch of the device, for fonts given in points.
  virtual int TargetPixelsPerInch() const { return 96; }
  // Whether the target wants to hear, after each drawing call, which pixels it may
  // have changed (a window surface shows them again; pictures need not be told).
  virtual bool FollowsDrawing() const { return false; }
  // The device pixels a drawing call may have changed, asked for by FollowsDrawing;
  // nullptr when the call cannot tell (any pixel).
  virtual void CanvasDrew(const QRect* device) { (void)device; }
};
