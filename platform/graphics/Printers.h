// The printer as the drawing code sees it: a canvas in device pixels, pages
// started and ended by the document calls, and the device capabilities by their
// GDI indices. It prints through QPrinter; the default printer writes a PDF file
// (there is no print spooler in tests), and programs pick a real device with the
// print dialog through the dialog service.
#pragma once

#include <QPrinter>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Canvas.h"
#include "types/Object.h"
#include "io/SysUtils.h"
#include "types/TypInfo.h"

class EPrinter : public Exception {
 public:
  explicit EPrinter(const std::string& message) : Exception(message) {}
};

enum TPrinterOrientation : uint8_t { poPortrait, poLandscape };
DECLARE_ENUM_TYPEINFO(TPrinterOrientation, "poPortrait", "poLandscape")

// Device capability indices, with the values GDI gives them.
constexpr int HORZSIZE = 4;          // printable width, mm
constexpr int VERTSIZE = 6;          // printable height, mm
constexpr int HORZRES = 8;           // printable width, device pixels
constexpr int VERTRES = 10;          // printable height, device pixels
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;        // 2 for a monochrome device, -1 beyond 8 bits
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;   // paper width, device pixels
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112; // unprintable left margin, device pixels
constexpr int PHYSICALOFFSETY = 113;

class TPrinter : public TObject {
 public:
  TPrinter();
  ~TPrinter() override;
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // Starts a document on page 1; throws EPrinter while one is being printed or
  // when the device cannot be opened.
  void BeginDoc();
  // Ends the page and starts the next; throws EPrinter outside a document.
  void NewPage();
  // Finishes the document; throws EPrinter outside a document.
  void EndDoc();
  // Throws the document away (a partial output file is removed).
  void Abort();
  bool Printing() const { return FPrinting; }
  bool Aborted() const { return FAborted; }
  int PageNumber() const { return FPageNumber; }

  // Draws on the current page, in device pixels with the origin at the printable
  // area's corner. Only valid between BeginDoc and EndDoc.
  TCanvas& Canvas();

  // The printable area in device pixels.
  int PageWidth() const;
  int PageHeight() const;

  TPrinterOrientation Orientation() const;
  void SetOrientation(TPrinterOrientation Value);  // not while printing
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }
  int Copies() const;
  void SetCopies(int Value);

  // Device names: the PDF writer first, then the system's printers.
  const std::vector<std::string>& Printers() const;
  // Index into Printers; -1 selects the default device (the PDF writer).
  int PrinterIndex() const { return FPrinterIndex; }
  void SetPrinterIndex(int Value);  // throws EPrinter for an index out of range or while printing

  int GetDeviceCaps(int Index) const;

  // The file that the PDF writer produces.
  const std::string& OutputFileName() const { return FOutputFileName; }
  void SetOutputFileName(const std::string& Value);
  // Dots per inch of the device (the PDF writer's resolution; default 600).
  int Resolution() const;
  void SetResolution(int Dpi);  // not while printing
  // Makes the device report two colours, so output can be tested as on a
  // black-and-white printer. Drawing itself is not converted.
  bool Monochrome() const { return FMonochrome; }
  void SetMonochrome(bool Value) { FMonochrome = Value; }

  // The Qt device, for the print dialog. Do not paint on it directly.
  QPrinter& Device() { return *FPrinter; }

 private:
  class TPrinterTarget;
  void CheckPrinting(bool printing) const;
  QRect PageRectPx() const;
  QRect PaperRectPx() const;

  std::unique_ptr<QPrinter> FPrinter;
  std::unique_ptr<TPrinterTarget> FTarget;
  std::unique_ptr<TCanvas> FCanvas;
  bool FPrinting = false;
  bool FAborted = false;
  bool FMonochrome = false;
  int FPageNumber = 0;
  int FPrinterIndex = -1;
  std::string FTitle;
  std::string FOutputFileName;
  mutable std::vector<std::string> FPrinters;
  mutable bool FPrintersRead = false;
};

// The program's printer, created on first use.
TPrinter* Printer();
// Replaces the program's printer and hands back the previous one (may be null).
std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> NewPrinter);
