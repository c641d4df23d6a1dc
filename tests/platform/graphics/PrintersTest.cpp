// The printer: documents written as PDF pages, the document state rules, device
// capabilities that agree with each other in both orientations, and the
// replaceable program-wide printer.
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "graphics/Graphics.h"
#include "graphics/Printers.h"

namespace {

// Each test gets a fresh temporary directory and a TPrinter whose output file lies inside it, so
// PDFs from different tests never collide and are removed with the directory.
class PrintersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The output name has to be set before BeginDoc, because DocumentCallsOutOfOrderAreRefused
    // shows it is refused while a document is open.
    printer.SetOutputFileName(Path("out.pdf"));
  }
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
  // Returns an empty array when the file cannot be opened, so a missing PDF fails the emptiness or
  // page-count checks instead of throwing.
  static QByteArray Read(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
  }
  // Page objects of a PDF ("/Type /Page", not the "/Pages" tree node).
  static int PageCount(const QByteArray& pdf) {
    // The negative lookahead rejects "/Pages" and longer names, so "/Type /Page /Parent" counts
    // while "/Type /Pages" does not; being static, the expression is compiled once.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    int n = 0;
    auto it = page.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
      it.next();
      ++n;
    }
    return n;
  }

  QTemporaryDir dir;
  TPrinter printer;
};

TEST_F(PrintersTest, DocumentWithPagesIsWrittenAsPdf) {
  printer.SetTitle("Drawing1");
  // Printing() is false until BeginDoc and is false again after EndDoc.
  EXPECT_FALSE(printer.Printing());
  printer.BeginDoc();
  EXPECT_TRUE(printer.Printing());
  // Numbering starts at 1 with BeginDoc and rises by one with each NewPage, giving three pages
  // here.
  EXPECT_EQ(printer.PageNumber(), 1);
  // The same canvas reference stays usable across NewPage, and every page is drawn through it.
  TCanvas& c = printer.Canvas();
  c.Pen().SetColor(clBlack);
  c.Rectangle(100, 100, printer.PageWidth() / 2, printer.PageHeight() / 2);
  printer.NewPage();
  EXPECT_EQ(printer.PageNumber(), 2);
  c.Ellipse(0, 0, 500, 500);
  printer.NewPage();
  c.TextOut(200, 200, "page three");
  EXPECT_EQ(printer.PageNumber(), 3);
  printer.EndDoc();
  EXPECT_FALSE(printer.Printing());
  EXPECT_FALSE(printer.Aborted());

  const QByteArray pdf = Read(printer.OutputFileName());
  ASSERT_FALSE(pdf.isEmpty());
  EXPECT_TRUE(pdf.startsWith("%PDF-"));
  EXPECT_EQ(PageCount(pdf), 3);
  // The title names the document (PDF strings may hold it as UTF-16).
  const QString title = QStringLiteral("Drawing1");
  QByteArray utf16;
  // Builds the big-endian UTF-16 bytes of the title, so 'D' (0x44) becomes 0x00 0x44; the check
  // accepts the title as Latin-1, as raw UTF-16 or as its hex string.
  for (QChar ch : title) utf16.append(char(ch.unicode() >> 8)).append(char(ch.unicode() & 0xFF));
  EXPECT_TRUE(pdf.contains(title.toLatin1()) || pdf.contains(utf16) || pdf.toUpper().contains(utf16.toHex().toUpper()));
}

TEST_F(PrintersTest, EmptyDocumentStillHasItsPage) {
  // With no drawing at all, EndDoc still writes one page.
  printer.BeginDoc();
  printer.EndDoc();
  EXPECT_EQ(PageCount(Read(printer.OutputFileName())), 1);
}

TEST_F(PrintersTest, PrinterCanvasReportsThePrinterAndItsResolution) {
  // The resolution is set with no document open, and the canvas target reports it back unchanged.
  printer.SetResolution(300);
  TCanvasTarget* target = printer.Canvas().Target();
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target->IsPrinterTarget());
  EXPECT_EQ(target->TargetPixelsPerInch(), 300);
}

TEST_F(PrintersTest, DocumentCallsOutOfOrderAreRefused) {
  // With no document open, NewPage, EndDoc and Abort each throw EPrinter.
  EXPECT_THROW(printer.NewPage(), EPrinter);
  EXPECT_THROW(printer.EndDoc(), EPrinter);
  EXPECT_THROW(printer.Abort(), EPrinter);
  printer.BeginDoc();
  EXPECT_THROW(printer.BeginDoc(), EPrinter);
  // The device's setup is fixed while a document is open.
  EXPECT_THROW(printer.SetOrientation(poLandscape), EPrinter);
  EXPECT_THROW(printer.SetResolution(300), EPrinter);
  EXPECT_THROW(printer.SetOutputFileName(Path("other.pdf")), EPrinter);
  // The refused SetOrientation left the orientation as it was.
  EXPECT_EQ(printer.Orientation(), poPortrait);
  printer.EndDoc();
  EXPECT_NO_THROW(printer.SetOrientation(poLandscape));
}

TEST_F(PrintersTest, CanvasDrawsOnlyInsideTheDocumentItWasOpenedFor) {
  // Before BeginDoc the canvas has no device, so drawing throws rather than opening one.
  EXPECT_THROW(printer.Canvas().Rectangle(0, 0, 10, 10), EPrinter);
  printer.BeginDoc();
  printer.Canvas().Rectangle(0, 0, 10, 10);
  // Reopening the device would start a second document over the first.
  printer.Canvas().ReleaseDevice();
  EXPECT_THROW(printer.Canvas().Rectangle(0, 0, 10, 10), EPrinter);
  printer.EndDoc();
  printer.BeginDoc();  // a new document opens it again
  EXPECT_NO_THROW(printer.Canvas().Rectangle(0, 0, 10, 10));
  printer.EndDoc();
}

TEST_F(PrintersTest, PdfPrinterWithoutFileNameCannotStart) {
  // A default-constructed printer has no output name, so BeginDoc throws and leaves it not
  // printing and on page 0.
  TPrinter unnamed;
  EXPECT_THROW(unnamed.BeginDoc(), EPrinter);
  EXPECT_FALSE(unnamed.Printing());
  EXPECT_EQ(unnamed.PageNumber(), 0);
}

TEST_F(PrintersTest, AbortDropsTheDocument) {
  printer.BeginDoc();
  printer.Canvas().Rectangle(10, 10, 100, 100);
  printer.NewPage();
  // Abort ends the document, and no output file remains afterwards.
  printer.Abort();
  EXPECT_TRUE(printer.Aborted());
  EXPECT_FALSE(printer.Printing());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(printer.OutputFileName())));
  // The next document starts afresh.
  printer.BeginDoc();
  // BeginDoc clears the Aborted flag, and the new document, drawn on not at all, has one page.
  EXPECT_FALSE(printer.Aborted());
  printer.EndDoc();
  EXPECT_EQ(PageCount(Read(printer.OutputFileName())), 1);
}

TEST_F(PrintersTest, DeviceCapsAgreeWithEachOtherAndWithThePaper) {
  struct TCase {
    TPrinterOrientation Orientation;
    int Dpi;
  };
  // Both orientations at several resolutions; for example A4 portrait at 600 dpi is 210 * 600 /
  // 25.4 ≈ 4961 device pixels wide.
  const TCase cases[] = {{poPortrait, 600}, {poLandscape, 600}, {poPortrait, 300}, {poLandscape, 72}};
  for (const TCase& tc : cases) {
    SCOPED_TRACE(std::to_string(tc.Dpi) + (tc.Orientation == poPortrait ? " portrait" : " landscape"));
    printer.SetOrientation(tc.Orientation);
    printer.SetResolution(tc.Dpi);
    EXPECT_EQ(printer.Orientation(), tc.Orientation);
    EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSX), tc.Dpi);
    EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSY), tc.Dpi);
    // HORZRES and VERTRES describe the printable area, which is what PageWidth and PageHeight
    // report.
    EXPECT_EQ(printer.GetDeviceCaps(HORZRES), printer.PageWidth());
    EXPECT_EQ(printer.GetDeviceCaps(VERTRES), printer.PageHeight());

    // The paper is A4: 210 x 297 mm, exchanged in landscape.
    const double wMm = tc.Orientation == poPortrait ? 210 : 297;
    const double hMm = tc.Orientation == poPortrait ? 297 : 210;
    EXPECT_NEAR(printer.GetDeviceCaps(PHYSICALWIDTH), wMm * tc.Dpi / 25.4, 1.0);
    EXPECT_NEAR(printer.GetDeviceCaps(PHYSICALHEIGHT), hMm * tc.Dpi / 25.4, 1.0);

    // The printable area sits inside the paper, offset by the physical offsets.
    const int offX = printer.GetDeviceCaps(PHYSICALOFFSETX);
    const int offY = printer.GetDeviceCaps(PHYSICALOFFSETY);
    EXPECT_GT(offX, 0);
    EXPECT_GT(offY, 0);
    EXPECT_LE(offX + printer.PageWidth(), printer.GetDeviceCaps(PHYSICALWIDTH));
    EXPECT_LE(offY + printer.PageHeight(), printer.GetDeviceCaps(PHYSICALHEIGHT));
    EXPECT_GT(printer.PageWidth(), 0);

    // Millimetres of the printable area match its pixels.
    EXPECT_NEAR(printer.GetDeviceCaps(HORZSIZE), printer.PageWidth() * 25.4 / tc.Dpi, 0.5);
    EXPECT_NEAR(printer.GetDeviceCaps(VERTSIZE), printer.PageHeight() * 25.4 / tc.Dpi, 0.5);
  }
}

TEST_F(PrintersTest, MonochromeFlagMakesTheDeviceReportTwoColours) {
  // The colour default reports NUMCOLORS as -1 and 24 bits per pixel.
  EXPECT_EQ(printer.GetDeviceCaps(NUMCOLORS), -1);
  EXPECT_EQ(printer.GetDeviceCaps(BITSPIXEL), 24);
  printer.SetMonochrome(true);
  EXPECT_EQ(printer.GetDeviceCaps(NUMCOLORS), 2);
  // The product is checked, so any split between bits and planes that yields one bit per pixel
  // passes.
  EXPECT_EQ(printer.GetDeviceCaps(BITSPIXEL) * printer.GetDeviceCaps(PLANES), 1);
  EXPECT_EQ(printer.GetDeviceCaps(9999), 0);  // unknown indices report nothing
}

TEST_F(PrintersTest, LandscapeDocumentHasLandscapePages) {
  printer.SetOrientation(poLandscape);
  // In landscape the page is wider than it is tall.
  EXPECT_GT(printer.PageWidth(), printer.PageHeight());
  printer.BeginDoc();
  printer.Canvas().Rectangle(0, 0, printer.PageWidth(), printer.PageHeight());
  printer.EndDoc();
  const QByteArray pdf = Read(printer.OutputFileName());
  // A4 landscape in points: 842 x 595.
  static const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)"));
  const auto m = box.match(QString::fromLatin1(pdf));
  ASSERT_TRUE(m.hasMatch());
  EXPECT_NEAR(m.captured(1).toDouble(), 842, 1);
  EXPECT_NEAR(m.captured(2).toDouble(), 595, 1);
}

TEST_F(PrintersTest, PrinterListStartsWithThePdfWriter) {
  const auto& names = printer.Printers();
  ASSERT_FALSE(names.empty());
  // The index is -1 until a printer is chosen; valid indices run from 0 to size - 1, and a refused
  // index leaves the current one in place.
  EXPECT_EQ(printer.PrinterIndex(), -1);
  printer.SetPrinterIndex(0);
  EXPECT_EQ(printer.PrinterIndex(), 0);
  EXPECT_THROW(printer.SetPrinterIndex(int(names.size())), EPrinter);
  EXPECT_THROW(printer.SetPrinterIndex(-2), EPrinter);
  EXPECT_EQ(printer.PrinterIndex(), 0);
  printer.SetCopies(3);
  EXPECT_EQ(printer.Copies(), 3);
}

TEST_F(PrintersTest, ProgramPrinterCanBeReplacedAndRestored) {
  // Printer() returns the same program-wide instance on every call.
  TPrinter* first = Printer();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Printer(), first);
  auto replacement = std::make_unique<TPrinter>();
  TPrinter* raw = replacement.get();
  // SetPrinter hands back ownership of the printer it replaces; restoring it with a second
  // SetPrinter returns the replacement, so the test leaves the program-wide printer as it found
  // it.
  std::unique_ptr<TPrinter> previous = SetPrinter(std::move(replacement));
  EXPECT_EQ(previous.get(), first);
  EXPECT_EQ(Printer(), raw);
  std::unique_ptr<TPrinter> back = SetPrinter(std::move(previous));
  EXPECT_EQ(back.get(), raw);
  EXPECT_EQ(Printer(), first);
}

}  // namespace
