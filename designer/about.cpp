#include "about.h"

#include <QLabel>
#include <QPushButton>

#include "Services.h"

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* Parent) : QDialog(Parent) {
  setObjectName("AboutBox");
  setWindowTitle(QString::fromUtf8("关于"));
  ProductName = new QLabel(QStringLiteral("Orde Lyn"), this);
  Comments = new QLabel(QStringLiteral("This demo created by QIRN"), this);
  OKButton = new QPushButton(QStringLiteral("OK"), this);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

int TAboutBox::ShowModal() { return ExecuteModal(*this); }
