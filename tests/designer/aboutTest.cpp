#include "about.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "Services.h"

TEST(AboutBox, ShowsNameAndCreditAndClosesWithItsButton) {
  TAboutBox box;
  EXPECT_EQ(box.windowTitle().toStdString(), "关于");
  EXPECT_EQ(box.ProductName->text().toStdString(), "Orde Lyn");
  EXPECT_EQ(box.Comments->text().toStdString(), "This demo created by QIRN");
  TModalScript script{[](QDialog& d) {
    static_cast<TAboutBox&>(d).OKButton->click();
    return d.result();
  }};
  EXPECT_EQ(box.ShowModal(), QDialog::Accepted);
}
