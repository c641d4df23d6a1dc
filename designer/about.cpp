/*
 * Builds the about box as a fixed-size dialog with a large title label, a credit line and a
 * default OK button that accepts it. ShowModal centres it on the primary screen and then runs it
 * through the platform's modal service.
 */
#include "about.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "components/Services.h"

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* Parent) : QDialog(Parent) {
  setObjectName("AboutBox");
  setWindowTitle(QString::fromUtf8("关于"));
  // A fixed single border: the box cannot be resized.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // Children are placed by absolute geometry within this size, for example the labels span x 16 to
  // 267 of 283.
  setFixedSize(283, 147);
  setFont(QFont(QStringLiteral("Trebuchet MS")));

  ProductName = new QLabel(QStringLiteral("Orde Lyn"), this);
  ProductName->setObjectName("ProductName");
  QFont title(QStringLiteral("Trebuchet MS"));
  title.setPixelSize(27);
  ProductName->setFont(title);
  ProductName->setGeometry(16, 14, 251, 40);

  Comments = new QLabel(QStringLiteral("This demo created by QIRN"), this);
  Comments->setObjectName("Comments");
  Comments->setGeometry(16, 64, 251, 24);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName("OKButton");
  OKButton->setDefault(true);
  OKButton->setGeometry(104, 108, 75, 27);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

int TAboutBox::ShowModal() {
  // Centred on the screen.
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
  return ExecuteModal(*this);
}
