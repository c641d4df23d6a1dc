#include <gtest/gtest.h>

#include <QPushButton>
#include <memory>
#include <set>
#include <vector>

#include "CollEdit.h"
#include "MenuEdit.h"
#include "PicsEdit.h"
#include "USREdit.h"
#include "USRKeyAdd.h"

namespace {

// Each dialog renders offscreen at its size, with its controls drawn where they sit.
TEST(DialogShots, EachDialogRendersAtItsSizeWithItsControls) {
  TMenuItem menu;
  TCollection collection(TCollectionItem::StaticClassInfo());
  collection.Add();
  std::vector<std::unique_ptr<QDialog>> dialogs;
  dialogs.push_back(std::make_unique<TfrmPicture>());
  dialogs.push_back(std::make_unique<TUserKeyFrm>());
  dialogs.push_back(std::make_unique<TUserKeyAddFrm>());
  dialogs.push_back(std::make_unique<TfrmMenuEditor>(menu));
  dialogs.push_back(std::make_unique<TfrmCollectionEditor>(collection));
  for (auto& dialog : dialogs) {
    const QImage shot = dialog->grab().toImage();
    EXPECT_EQ(shot.size(), dialog->size()) << dialog->objectName().toStdString();
    // The default button is drawn: its face differs from the dialog around it.
    auto* ok = dialog->findChild<QPushButton*>("btnOK");
    if (!ok) ok = dialog->findChild<QPushButton*>("btnClose");
    ASSERT_NE(ok, nullptr);
    const QRect face = ok->geometry();
    std::set<QRgb> colours;
    for (int x = face.left(); x <= face.right(); x += 2) colours.insert(shot.pixel(x, face.center().y()));
    EXPECT_GT(colours.size(), 1u) << dialog->objectName().toStdString() << ": caption pixels on the button";
  }
}

}  // namespace
