/*
 * Implements the print preview dialog. The constructor builds a scale box, two print buttons and a
 * scroll area whose sheet holds the picture label. Choosing a scale, or resizing the open window,
 * runs ComboBox1Change: it turns the item into a scale through ScaleOfItem, renders into the owned
 * bitmap and hands over to LayoutPreview to show and place the picture. Both print buttons go
 * through PrintLayers. The bitmap and PreviewScale are the state that rendering, layout and
 * outside callers share.
 */
#include "CADPreview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "graphics/Bitmap.h"
#include "graphics/Printers.h"
#include "components/Services.h"
#include "control/CAD.h"

TPreviewFrm* PreviewFrm = nullptr;

namespace {

// The page is drawn a little smaller than the scale, leaving a margin round it.
constexpr double kMarginFactor = 0.9;

}  // namespace

TPreviewFrm::TPreviewFrm(TMyCAD* CAD, QWidget* Parent)
    : QDialog(Parent), FCAD(CAD), FBitmap(std::make_unique<TBitmap>()) {
  setObjectName("PreviewFrm");
  setWindowTitle(QString::fromUtf8("打印预览"));
  resize(654, 484);

  auto* top = new QWidget(this);
  top->setObjectName("Panel1");
  QFont bold(QStringLiteral("Arial"));
  bold.setBold(true);
  top->setFont(bold);
  auto* label = new QLabel(QString::fromUtf8("缩放"), top);
  ComboBox1 = new QComboBox(top);
  ComboBox1->setObjectName("ComboBox1");
  for (const char* item : {"50%", "100%", "150%", "200%", "Page Width", "Whole Page", "Actual Size"})
    ComboBox1->addItem(QString::fromLatin1(item));
  // Set before the signal is connected below, so building the window renders nothing.
  ComboBox1->setCurrentIndex(6);
  BitBtn3 = new QPushButton(QString::fromUtf8("打印当前图层"), top);
  BitBtn3->setObjectName("BitBtn3");
  BitBtn2 = new QPushButton(QString::fromUtf8("打印"), top);
  BitBtn2->setObjectName("BitBtn2");
  auto* bar = new QHBoxLayout(top);
  bar->setContentsMargins(6, 4, 6, 4);
  bar->addWidget(label);
  bar->addWidget(ComboBox1);
  bar->addSpacing(12);
  bar->addWidget(BitBtn3);
  bar->addWidget(BitBtn2);
  bar->addStretch();

  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName("ScrollBox1");
  // The sheet is sized by LayoutPreview, not by the scroll area, so a picture larger than the
  // viewport scrolls.
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  FSheet = new QWidget;
  Image1 = new QLabel(FSheet);
  Image1->setObjectName("Image1");
  ScrollBox1->setWidget(FSheet);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(top);
  layout->addWidget(ScrollBox1, 1);

  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { PrintAll(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { PrintCurrentLayer(); });
}

TPreviewFrm::~TPreviewFrm() = default;

TBitmap& TPreviewFrm::PreviewBitmap() { return *FBitmap; }

double TPreviewFrm::ScaleOfItem(int Index) const {
  // The page's own size: the control's size at zoom 1.
  const double pageW = FCAD->Zoom() > 0 ? FCAD->Width() / FCAD->Zoom() : 0;
  const double pageH = FCAD->Zoom() > 0 ? FCAD->Height() / FCAD->Zoom() : 0;
  const double byWidth = pageW > 0 ? ScrollBox1->width() / pageW : PreviewScale;
  const double byHeight = pageH > 0 ? ScrollBox1->height() / pageH : PreviewScale;
  // Example: a control 800 by 600 at zoom 2 is a 400 by 300 page; in a 600 by 300 box, byWidth is
  // 1.5, byHeight is 1.0, and "Whole Page" takes 1.0 so both sides fit.
  switch (Index) {
    case 0: return 0.5;
    case 1: return 1.0;
    case 2: return 1.5;
    case 3: return 2.0;
    case 4: return byWidth;
    case 5: return std::min(byWidth, byHeight);
    case 6: return 1.0;
    default: return PreviewScale;
  }
}

void TPreviewFrm::ComboBox1Change() {
  PreviewScale = ScaleOfItem(ComboBox1->currentIndex());
  try {
    // Every item is drawn at nine tenths of its scale, so "100%" renders at 0.9.
    FCAD->DrawPageToBitmap({}, PreviewScale * kMarginFactor, *FBitmap);
  } catch (const std::exception& e) {
    // A page too large to hold as a picture: the preview stays empty.
    FBitmap->SetSize(0, 0);
    Application->HandleException(e);
  }
  LayoutPreview();
}

void TPreviewFrm::LayoutPreview() {
  // The scroll bars go back to 0 before the sheet changes size, so a new picture is seen from its
  // top left.
  ScrollBox1->horizontalScrollBar()->setValue(0);
  ScrollBox1->verticalScrollBar()->setValue(0);
  Image1->setPixmap(FBitmap->Empty() ? QPixmap() : QPixmap::fromImage(FBitmap->ToImage()));
  const int w = FBitmap->Width(), h = FBitmap->Height();
  const QSize box = ScrollBox1->maximumViewportSize();
  // Example: a picture 300 wide in a box 500 wide sits at x = 100; a picture 700 wide sits at 0
  // and scrolls.
  Image1->setGeometry(w < box.width() ? (box.width() - w) / 2 : 0, h < box.height() ? (box.height() - h) / 2 : 0, w, h);
  // The sheet is at least the box's size, so the centring offsets above fall inside it.
  FSheet->resize(std::max(w, box.width()), std::max(h, box.height()));
  ScrollBox1->ensureWidgetVisible(Image1, 0, 0);
}

void TPreviewFrm::PrintLayers(const std::vector<int>& LayerIds) {
  try {
    TPrinter* printer = Printer();
    if (printer->Device().outputFormat() == QPrinter::PdfFormat) {
      // No printing device: the page goes to a PDF file of the user's choice.
      TFileDialogOptions options;
      options.Filter = "PDF file (*.pdf)|*.pdf";
      options.DefaultExt = "pdf";
      options.FileName = printer->OutputFileName();
      // Cancelling the file dialog returns without printing.
      if (!PromptForSaveFile(options)) return;
      printer->SetOutputFileName(options.FileName);
    }
    // An empty layer list, as PrintAll passes, prints every layer.
    FCAD->Print(LayerIds, 1.0);
  } catch (const std::exception& e) {
    Application->HandleException(e);
  }
}

void TPreviewFrm::PrintAll() { PrintLayers({}); }

// The current layer is read at the time of the click, not when the window opened.
void TPreviewFrm::PrintCurrentLayer() { PrintLayers({FCAD->CurrentLayerId}); }

int TPreviewFrm::ShowPageAtActualSize() {
  // Unlike ComboBox1Change, this call has no handler, so a failed rendering leaves it before the
  // window is shown.
  FCAD->DrawPageToBitmap({}, 1.0, *FBitmap);
  PreviewScale = 1.0;
  LayoutPreview();
  return ShowModal();
}

int TPreviewFrm::ShowModal() { return ExecuteModal(*this); }

void TPreviewFrm::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // Only a resize of the open window renders again: showing it keeps the page
  // that the Print action put there.
  if (isVisible() && e->oldSize().isValid() && e->oldSize() != e->size()) ComboBox1Change();
}
