#include "graphics/Printers.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinterInfo>
#include <cmath>

namespace {

constexpr int kDefaultResolution = 600;
// A typical laser printer cannot reach the paper's outer sixth of an inch; the PDF
// writer keeps that margin so that the physical offsets are not all zero.
constexpr double kMarginPoints = 12.0;
constexpr const char* kPdfPrinterName = "PDF file";

}  // namespace

// The canvas target for the current document. The painter that the canvas opens
// on the QPrinter is the document itself: opening it starts the output and
// closing it finishes the output, so the canvas holds it from BeginDoc to EndDoc.
class TPrinter::TPrinterTarget : public TCanvasTarget {
 public:
  explicit TPrinterTarget(TPrinter& owner) : FOwner(owner) {}
  QPaintDevice* BeginCanvasPaint() override {
    if (!FOwner.FPrinting) throw EPrinter("Printer is not currently printing");
    // Opening the device a second time would start a new document over the
    // pages already printed; refuse rather than lose them.
    if (FOpened) throw EPrinter("Printer canvas was released before EndDoc");
    FOpened = true;
    return FOwner.FPrinter.get();
  }
  void StartDocument() { FOpened = false; }
  bool IsPrinterTarget() const override { return true; }
  int TargetPixelsPerInch() const override { return FOwner.Resolution(); }

 private:
  TPrinter& FOwner;
  bool FOpened = false;
};

TPrinter::TPrinter() : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  FPrinter->setOutputFormat(QPrinter::PdfFormat);
  FPrinter->setResolution(kDefaultResolution);
  FPrinter->setPageSize(QPageSize(QPageSize::A4));
  FPrinter->setPageOrientation(QPageLayout::Portrait);
  FPrinter->setPageMargins(QMarginsF(kMarginPoints, kMarginPoints, kMarginPoints, kMarginPoints), QPageLayout::Point);
  FPrinter->setFullPage(false);
  FTarget = std::make_unique<TPrinterTarget>(*this);
  FCanvas = std::make_unique<TCanvas>(FTarget.get());
}

TPrinter::~TPrinter() {
  if (FPrinting) {
    try {
      Abort();
    } catch (...) {
      // A destructor cannot report; the partial output is gone either way.
    }
  }
  FCanvas.reset();
  FTarget.reset();
}

const TClassInfo& TPrinter::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TPrinter>("TPrinter", TObject::StaticClassInfo());
  return info;
}
const TClassInfo& TPrinter::ClassInfo() const { return StaticClassInfo(); }

void TPrinter::CheckPrinting(bool printing) const {
  if (FPrinting != printing) {
    throw EPrinter(printing ? "Printer is not currently printing" : "Printing in progress");
  }
}

void TPrinter::BeginDoc() {
  CheckPrinting(false);
  if (FPrinter->outputFormat() == QPrinter::PdfFormat && FOutputFileName.empty()) {
    throw EPrinter("No output file set for the PDF printer");
  }
  FPrinter->setDocName(QString::fromStdString(FTitle));
  FPrinting = true;
  FAborted = false;
  FPageNumber = 1;
  FTarget->StartDocument();
  // Open the device now: a document exists even when nothing is drawn on it, and
  // NewPage needs an active painter.
  QPainter* painter = nullptr;
  try {
    painter = FCanvas->Painter();
  } catch (...) {
    FPrinting = false;
    FPageNumber = 0;
    throw;
  }
  if (!painter) {
    FPrinting = false;
    FPageNumber = 0;
    throw EPrinter("Printer selected is not valid");
  }
}

void TPrinter::NewPage() {
  CheckPrinting(true);
  if (!FPrinter->newPage()) throw EPrinter("Printer selected is not valid");
  ++FPageNumber;
}

void TPrinter::EndDoc() {
  CheckPrinting(true);
  FCanvas->ReleaseDevice();  // closing the painter writes out the document
  FPrinting = false;
  FPageNumber = 0;
}

void TPrinter::Abort() {
  CheckPrinting(true);
  FPrinter->abort();
  FCanvas->ReleaseDevice();
  FPrinting = false;
  FAborted = true;
  FPageNumber = 0;
  if (FPrinter->outputFormat() == QPrinter::PdfFormat && !FOutputFileName.empty()) {
    QFile::remove(QString::fromStdString(FOutputFileName));
  }
}

TCanvas& TPrinter::Canvas() { return *FCanvas; }

// The paper in device pixels from its size in millimetres (Qt's own pixel rects
// start from whole points, which misses A4 by a few pixels at 600 dpi); the
// printable area is the paper less the device's margins.
QRect TPrinter::PaperRectPx() const {
  const QPageLayout layout = FPrinter->pageLayout();
  QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
  if (layout.orientation() == QPageLayout::Landscape) mm.transpose();
  const double dpi = Resolution();
  return QRect(0, 0, int(std::lround(mm.width() * dpi / 25.4)), int(std::lround(mm.height() * dpi / 25.4)));
}

QRect TPrinter::PageRectPx() const {
  const QMargins m = FPrinter->pageLayout().marginsPixels(Resolution());
  return PaperRectPx().adjusted(m.left(), m.top(), -m.right(), -m.bottom());
}

int TPrinter::PageWidth() const { return PageRectPx().width(); }
int TPrinter::PageHeight() const { return PageRectPx().height(); }

TPrinterOrientation TPrinter::Orientation() const {
  return FPrinter->pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation Value) {
  if (Value == Orientation()) return;
  CheckPrinting(false);
  FPrinter->setPageOrientation(Value == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int TPrinter::Copies() const { return FPrinter->copyCount(); }

void TPrinter::SetCopies(int Value) {
  CheckPrinting(false);
  FPrinter->setCopyCount(std::max(1, Value));
}

const std::vector<std::string>& TPrinter::Printers() const {
  if (!FPrintersRead) {
    FPrintersRead = true;
    FPrinters.assign(1, kPdfPrinterName);
    for (const QString& name : QPrinterInfo::availablePrinterNames()) FPrinters.push_back(name.toStdString());
  }
  return FPrinters;
}

void TPrinter::SetPrinterIndex(int Value) {
  CheckPrinting(false);
  const auto& names = Printers();
  if (Value < -1 || Value >= int(names.size())) throw EPrinter("Printer index out of range");
  FPrinterIndex = Value;
  if (Value <= 0) {
    FPrinter->setOutputFormat(QPrinter::PdfFormat);
    FPrinter->setOutputFileName(QString::fromStdString(FOutputFileName));
  } else {
    FPrinter->setOutputFormat(QPrinter::NativeFormat);
    FPrinter->setPrinterName(QString::fromStdString(names[size_t(Value)]));
  }
}

void TPrinter::SetOutputFileName(const std::string& Value) {
  CheckPrinting(false);
  FOutputFileName = Value;
  if (FPrinter->outputFormat() == QPrinter::PdfFormat) FPrinter->setOutputFileName(QString::fromStdString(Value));
}

int TPrinter::Resolution() const { return FPrinter->resolution(); }

void TPrinter::SetResolution(int Dpi) {
  CheckPrinting(false);
  if (Dpi <= 0) throw EPrinter("Invalid printer resolution");
  FPrinter->setResolution(Dpi);
}

int TPrinter::GetDeviceCaps(int Index) const {
  const QRect page = PageRectPx();
  const QRect paper = PaperRectPx();
  const int dpi = Resolution();
  switch (Index) {
    case HORZRES: return page.width();
    case VERTRES: return page.height();
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    case PHYSICALWIDTH: return paper.width();
    case PHYSICALHEIGHT: return paper.height();
    case PHYSICALOFFSETX: return page.left() - paper.left();
    case PHYSICALOFFSETY: return page.top() - paper.top();
    case HORZSIZE: return int(std::lround(page.width() * 25.4 / dpi));
    case VERTSIZE: return int(std::lround(page.height() * 25.4 / dpi));
    case BITSPIXEL: return FMonochrome ? 1 : 24;
    case PLANES: return 1;
    case NUMCOLORS: return FMonochrome ? 2 : -1;
    default: return 0;
  }
}

namespace {

std::unique_ptr<TPrinter>& GlobalPrinter() {
  static std::unique_ptr<TPrinter> printer;
  return printer;
}

}  // namespace

TPrinter* Printer() {
  auto& p = GlobalPrinter();
  if (!p) p = std::make_unique<TPrinter>();
  return p.get();
}

std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> NewPrinter) {
  auto& p = GlobalPrinter();
  std::unique_ptr<TPrinter> old = std::move(p);
  p = std::move(NewPrinter);
  return old;
}
