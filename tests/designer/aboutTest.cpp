/*
 * Checks the about box: its Chinese title, product name at pixel size 27, credit line and a fixed
 * 283 by 147 size. Also checks that ShowModal opens it centred on the primary screen and returns
 * Accepted once OK is clicked.
 */
#include "about.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include "components/Services.h"
#include "io/TextUtils.h"

TEST(AboutBox, ShowsNameAndCreditInAFixedBox) {
  TAboutBox box;
  EXPECT_EQ(FromQString(box.windowTitle()), "关于");
  EXPECT_EQ(FromQString(box.ProductName->text()), "Orde Lyn");
  EXPECT_EQ(box.ProductName->font().pixelSize(), 27);
  EXPECT_EQ(FromQString(box.Comments->text()), "This demo created by QIRN");
  EXPECT_EQ(box.size(), QSize(283, 147));
  EXPECT_EQ(box.minimumSize(), box.maximumSize());
}

TEST(AboutBox, RunsModallyCentredAndClosesWithItsButton) {
  TAboutBox box;
  QPoint centre;
  // The lambda runs while the box is modal. Clicking OKButton there is what lets ShowModal return,
  // and Titles must then hold only this box's title.
  TModalScript script{[&](QDialog& d) {
    centre = d.geometry().center();
    static_cast<TAboutBox&>(d).OKButton->click();
    return d.result();
  }};
  EXPECT_EQ(box.ShowModal(), QDialog::Accepted);
  const QPoint screen = QGuiApplication::primaryScreen()->geometry().center();
  EXPECT_LE((centre - screen).manhattanLength(), 2);
  EXPECT_EQ(script.Titles, (std::vector<std::string>{"关于"}));
}
