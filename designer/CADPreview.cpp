#include "CADPreview.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "Bitmap.h"
#include "Services.h"
#include "control/CAD.h"

TPreviewFrm* PreviewFrm = nullptr;

TPreviewFrm::TPreviewFrm(TMyCAD* CAD, QWidget* Parent)
    : QDialog(Parent), FCAD(CAD), FBitmap(std::make_unique<TBitmap>()) {
  setObjectName("PreviewFrm");
  setWindowTitle(QString::fromUtf8("打印预览"));
  resize(654, 484);
  ComboBox1 = new QComboBox(this);
  BitBtn3 = new QPushButton(this);
  BitBtn2 = new QPushButton(this);
  ScrollBox1 = new QScrollArea(this);
  Image1 = new QLabel(this);
}
TPreviewFrm::~TPreviewFrm() = default;
TBitmap& TPreviewFrm::PreviewBitmap() { return *FBitmap; }
void TPreviewFrm::LayoutPreview() {}
void TPreviewFrm::ComboBox1Change() {}
void TPreviewFrm::PrintAll() {}
void TPreviewFrm::PrintCurrentLayer() {}
int TPreviewFrm::ShowPageAtActualSize() { return ShowModal(); }
int TPreviewFrm::ShowModal() { return ExecuteModal(*this); }
void TPreviewFrm::resizeEvent(QResizeEvent* e) { QDialog::resizeEvent(e); }
