// The designer's small windows show their captions whole.
#include <QApplication>
#include <QFontMetrics>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <fstream>

#include <gtest/gtest.h>

#include "CadHost.h"
#include "LibShowUnit.h"
#include "LibraryFixtures.h"
#include "components/Services.h"
#include "io/TextUtils.h"
#include "layerUnit.h"

// The layer window must be at least as wide as TitleFitWidth gives for its caption, and it keeps a
// height of 143.
TEST(Captions, TheLayerWindowIsWideEnoughForItsTitle) {
  TCadHost host;
  TLayerFrm frm(&host.CAD());
  EXPECT_EQ(FromQString(frm.windowTitle()), "图层管理");
  EXPECT_GE(frm.width(), TitleFitWidth("图层管理"));
  EXPECT_EQ(frm.height(), 143);
}

TEST(Captions, ALibraryTabShowsItsWholeCaption) {
  QTemporaryDir dir;
  TMessageRecorder messages;
  const std::string path = FromQString(dir.path()) + "/a-library-with-a-rather-long-name.lib";
  {
    fixtures::TLibEntry e;
    e.Name = "Box";
    e.Shapes = {fixtures::BoxShape("TMyRectangle", {0.1f, 0.1f}, {0.9f, 0.9f})};
    // Builds a one-entry library file in memory with the fixtures' writer and stores it under a
    // long name, so the caption is long.
    const std::vector<uint8_t> bytes = fixtures::WriteLibrary('j', {e});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  TLibShowFrm frm;
  frm.show();
  frm.OpenLibrary(path);
  // Lets the tab bar lay itself out before its tab rectangle is measured.
  QApplication::processEvents();
  ASSERT_EQ(frm.TabCount(), 1);
  QTabBar* bar = frm.PageControl->tabBar();
  const QString caption = bar->tabText(0);
  // The tab shows the file name without its ".lib" ending. The check on the next lines compares
  // the tab's height with the caption's width because the text runs downward.
  EXPECT_EQ(FromQString(caption), "a-library-with-a-rather-long-name");
  EXPECT_EQ(FromQString(bar->tabToolTip(0)), path) << "the path is the tab's tip";
  // Tabs stand on the left: the caption runs along the tab's height.
  EXPECT_GE(bar->tabRect(0).height(), QFontMetrics(bar->font()).horizontalAdvance(caption));
}
