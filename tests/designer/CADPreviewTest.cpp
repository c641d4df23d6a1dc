/*
 * Tests the print preview window against a control owned by a test host. It covers the scale each
 * scale-box item yields, the picture rendered for that scale, how the picture sits in the scroll
 * box, re-rendering on resize, the report for a page too large to draw, and printing to PDF.
 * PreviewFrmTest declares the host, a reference to its control and the window in that order;
 * members are built in declaration order, so the window gets a control that already exists.
 * PreviewPrintTest adds a swapped-in PDF printer, a temporary folder and a file-dialog script
 * whose queued answers name each output file in turn.
 */
#include "CADPreview.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/Bitmap.h"
#include "CadHost.h"
#include "graphics/Printers.h"
#include "io/TextUtils.h"
#include "shapes/Rectangle.h"

namespace {

// The program's printer replaced by a fresh PDF writer for a test's lifetime.
struct TPdfPrinter {
  // SetPrinter hands back the printer it replaced, and that printer is kept here so the destructor
  // can put it back, leaving later tests with the program's own printer.
  TPdfPrinter() { previous = SetPrinter(std::make_unique<TPrinter>()); }
  // Restores the kept printer when the fixture member is destroyed, which is after the test body
  // and before the window it printed from.
  ~TPdfPrinter() { SetPrinter(std::move(previous)); }
  std::unique_ptr<TPrinter> previous;
};

class PreviewFrmTest : public ::testing::Test {
 protected:
  // Host must come first: CAD binds to the control it owns, and Frm is built from that reference.
  TCadHost Host;
  TMyCAD& CAD = Host.CAD();
  TPreviewFrm Frm{&CAD};

  // The page's width in pixels at a zoom, as the drawing computes it.
  int PageWidthAt(double zoom) { return int(std::lround(CAD.PageWidth() * zoom * 96 / 25.4)); }
  // The fit items divide this box's size by the drawing's size, so each case sets it before asking
  // for a scale.
  void BoxSize(int w, int h) { Frm.ScrollBox1->resize(w, h); }
};

TEST_F(PreviewFrmTest, WindowHasItsCaptionScaleItemsAndButtons) {
  EXPECT_EQ(FromQString(Frm.windowTitle()), "打印预览");
  EXPECT_EQ(Frm.size(), QSize(654, 484));
  std::vector<std::string> items;
  for (int i = 0; i < Frm.ComboBox1->count(); ++i) items.push_back(FromQString(Frm.ComboBox1->itemText(i)));
  // The fit items sit at indices 4 to 6; the other cases pick items by these indices.
  EXPECT_EQ(items, (std::vector<std::string>{"50%", "100%", "150%", "200%", "Page Width", "Whole Page", "Actual Size"}));
  EXPECT_EQ(FromQString(Frm.ComboBox1->currentText()), "Actual Size");
  EXPECT_EQ(FromQString(Frm.BitBtn3->text()), "打印当前图层");
  EXPECT_EQ(FromQString(Frm.BitBtn2->text()), "打印");
}

TEST_F(PreviewFrmTest, ScaleOfEachItem) {
  // With a 650 x 522 drawing in a 640 x 400 box, Page Width is 640/650 ≈ 0.985 and Whole Page is
  // the height ratio 400/522 ≈ 0.766.
  CAD.SetBounds(0, 0, 650, 522);
  BoxSize(640, 400);
  struct Case {
    int item;
    double scale;
  };
  const Case cases[] = {
      {0, 0.5}, {1, 1.0}, {2, 1.5}, {3, 2.0}, {4, 640.0 / 650}, {5, 400.0 / 522}, {6, 1.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Frm.ScaleOfItem(c.item), c.scale) << c.item;
  Frm.PreviewScale = 0.7;
  EXPECT_DOUBLE_EQ(Frm.ScaleOfItem(-1), 0.7);  // no item: the previous scale
}

TEST_F(PreviewFrmTest, AZoomedDrawingPreviewsAtThePagesSize) {
  CAD.SetBounds(0, 0, 650, 522);
  // The drawing is zoomed after its bounds are set, yet the fit scales stay within 0.01 of the
  // unzoomed ratios, so the zoom does not enter them.
  CAD.SetZoom(2.0);
  BoxSize(640, 400);
  EXPECT_NEAR(Frm.ScaleOfItem(4), 640.0 / 650, 0.01);
  EXPECT_NEAR(Frm.ScaleOfItem(5), 400.0 / 522, 0.01);
}

TEST_F(PreviewFrmTest, ChoosingAnItemRendersAtNineTenthsOfItsScale) {
  CAD.SetBounds(0, 0, 650, 522);
  BoxSize(640, 400);
  Frm.ComboBox1->setCurrentIndex(5);
  // The stored scale is the item's full value, but the bitmap is drawn at 0.9 of it: 0.9 x 0.766 ≈
  // 0.690 here, and 1.8 for the 200% item.
  EXPECT_DOUBLE_EQ(Frm.PreviewScale, 400.0 / 522);
  EXPECT_EQ(Frm.PreviewBitmap().Width(), PageWidthAt(0.9 * 400.0 / 522));
  // The image widget takes exactly the bitmap's size, so the layout works from the rendered
  // picture.
  EXPECT_EQ(Frm.Image1->size(), QSize(Frm.PreviewBitmap().Width(), Frm.PreviewBitmap().Height()));
  Frm.ComboBox1->setCurrentIndex(3);
  EXPECT_EQ(Frm.PreviewBitmap().Width(), PageWidthAt(1.8));
}

TEST_F(PreviewFrmTest, ThePrintActionShowsThePageAtZoomOneWhateverTheScaleBoxShows) {
  Frm.ComboBox1->setCurrentIndex(0);  // 50%
  // The script runs while the preview is shown modally. Returning Rejected closes it, and Titles
  // records each modal window shown.
  TModalScript script{[&](QDialog&) {
    EXPECT_DOUBLE_EQ(Frm.PreviewScale, 1.0);
    // Showing at actual size draws the page at the full scale of 1, not at nine tenths, whatever
    // item the box showed before.
    EXPECT_EQ(Frm.PreviewBitmap().Width(), PageWidthAt(1.0));
    EXPECT_FALSE(Frm.Image1->pixmap().isNull());
    // Choosing an item now renders at its scale x 0.9: "Actual Size" gives 0.9.
    Frm.ComboBox1->setCurrentIndex(6);
    EXPECT_EQ(Frm.PreviewBitmap().Width(), PageWidthAt(0.9));
    return int(QDialog::Rejected);
  }};
  Frm.ShowPageAtActualSize();
  EXPECT_EQ(script.Titles.size(), 1u);
}

TEST_F(PreviewFrmTest, LayoutCentresASmallPictureAndPutsALargeOneAtTheStart) {
  Frm.ScrollBox1->resize(600, 400);
  const QSize box(600, 400);
  // A 200 x 100 picture in a 600 x 400 box lands at (200, 150), and the scrolled content keeps the
  // box's own size.
  Frm.PreviewBitmap().SetSize(200, 100);
  Frm.LayoutPreview();
  EXPECT_EQ(Frm.Image1->geometry(), QRect((box.width() - 200) / 2, (box.height() - 100) / 2, 200, 100));
  EXPECT_EQ(Frm.ScrollBox1->widget()->size(), box);

  Frm.PreviewBitmap().SetSize(900, 150);
  Frm.LayoutPreview();
  // A 900-pixel-wide picture cannot be centred across, so it starts at x 0 and is still centred
  // down at (400 - 150) / 2 = 125. The content grows to 900 x 400 and scrolls from the left.
  EXPECT_EQ(Frm.Image1->pos(), QPoint(0, (400 - 150) / 2));
  EXPECT_EQ(Frm.ScrollBox1->widget()->size(), QSize(900, 400));
  EXPECT_EQ(Frm.ScrollBox1->horizontalScrollBar()->value(), 0);
}

TEST_F(PreviewFrmTest, AResizeOfTheOpenWindowRendersAgain) {
  CAD.SetBounds(0, 0, 650, 522);
  Frm.ComboBox1->setCurrentIndex(4);  // Page Width
  // The window is shown so the resize reaches it as an open window; afterwards Page Width is
  // worked out again from the scroll box's new width.
  Frm.show();
  Frm.resize(900, 600);
  EXPECT_DOUBLE_EQ(Frm.PreviewScale, double(Frm.ScrollBox1->width()) / 650);
  Frm.hide();
}

TEST_F(PreviewFrmTest, APageTooLargeToRenderIsReportedAndLeavesAnEmptyPreview) {
  CAD.SetBounds(0, 0, 20000, 20000);
  // At 200% a 20000-unit page gives a bitmap far too large. One message is raised, and the bitmap
  // and the image are both left empty.
  Frm.ComboBox1->setCurrentIndex(3);  // 200%: far beyond what a picture may hold
  EXPECT_EQ(Host.Messages().Calls.size(), 1u);
  EXPECT_TRUE(Frm.PreviewBitmap().Empty());
  EXPECT_TRUE(Frm.Image1->pixmap().isNull());
}

class PreviewPrintTest : public PreviewFrmTest {
 protected:
  TPdfPrinter Pdf;
  QTemporaryDir Dir;
  TFileDialogScript Dialogs;
  // A full path inside the temporary folder, in the form the file-dialog script answers with.
  std::string Out(const char* name) { return FromQString(Dir.filePath(name)); }
  // QFileInfo reports 0 for a file that does not exist, so a file that was never written compares
  // as empty.
  qint64 SizeOf(const std::string& file) { return QFileInfo(ToQString(file)).size(); }
};

TEST_F(PreviewPrintTest, PrintWritesThePageToTheChosenPdf) {
  // One rectangle so that the PDF has something on its page.
  Host.AddShape({{20, 20}, {120, 20}, {120, 80}, {20, 80}}, std::make_unique<TMyRectangle>(&CAD));
  Dialogs.Answers = {Out("all.pdf")};
  Frm.BitBtn2->click();
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_TRUE(Dialogs.Requests[0].Save);
  EXPECT_EQ(Dialogs.Requests[0].Options.Filter, "PDF file (*.pdf)|*.pdf");
  QFile pdf(ToQString(Out("all.pdf")));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
  EXPECT_TRUE(Host.Messages().Calls.empty());
}

TEST_F(PreviewPrintTest, CancellingThePdfDialogPrintsNothing) {
  // No queued answer means the dialog is cancelled. Nothing is printed, the printer is not left
  // mid-job, and the folder stays empty.
  Frm.BitBtn2->click();  // no answer: cancelled
  EXPECT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_FALSE(Printer()->Printing());
  EXPECT_TRUE(QDir(Dir.path()).isEmpty());
}

TEST_F(PreviewPrintTest, CurrentLayerButtonPrintsOnlyTheCurrentLayer) {
  // With no border, a page printed from an empty layer carries nothing, so its PDF size is a
  // baseline.
  CAD.SetPrintABorder(false);
  const int other = CAD.AddLayer("Busy", true);
  // 150 rectangles of 40 x 30 on the "Busy" layer, each shifted by (i, 2i), make that layer's
  // output clearly larger.
  for (int i = 0; i < 150; ++i) {
    const float l = float(i), t = float(2 * i), r = l + 40, b = t + 30;
    Host.AddShape({{l, t}, {r, t}, {r, b}, {l, b}}, std::make_unique<TMyRectangle>(&CAD), other);
  }
  CAD.SetCurrentLayer(0);  // an empty layer
  // Answers are taken in order: the current-layer button writes current.pdf and the print button
  // writes all.pdf.
  Dialogs.Answers = {Out("current.pdf"), Out("all.pdf")};
  Frm.BitBtn3->click();
  Frm.BitBtn2->click();
  CAD.SetCurrentLayer(other);
  Dialogs.Answers = {Out("busy.pdf")};
  Frm.BitBtn3->click();
  ASSERT_GT(SizeOf(Out("current.pdf")), 0);
  // Layer 0 is empty, so printing everything matches printing only the busy layer, and both exceed
  // the empty page by over 1000 bytes.
  EXPECT_GT(SizeOf(Out("all.pdf")), SizeOf(Out("current.pdf")) + 1000);
  EXPECT_EQ(SizeOf(Out("busy.pdf")), SizeOf(Out("all.pdf")));
}

TEST_F(PreviewPrintTest, APrinterErrorIsReportedAndThePreviewStaysUsable) {
  // The first answer lies in a folder that does not exist. The failure is reported once, the
  // printer is not left printing, and the second click still writes its file.
  Dialogs.Answers = {FromQString(Dir.path()) + "/no/such/folder/out.pdf", Out("second.pdf")};
  Frm.BitBtn2->click();
  EXPECT_EQ(Host.Messages().Calls.size(), 1u);
  EXPECT_FALSE(Printer()->Printing());
  Frm.BitBtn2->click();
  EXPECT_GT(SizeOf(Out("second.pdf")), 0);
}

}  // namespace
