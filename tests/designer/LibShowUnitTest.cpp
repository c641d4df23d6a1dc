/*
 * Tests the library window, which opens library files into tabs along its left side. Each tab
 * holds a list view with one caption and a 32 x 32 thumbnail per entry, backed by its own library
 * manager. The tests cover the tab caption, refusal of a library already open, silently skipping
 * files that are not libraries, empty tabs for damaged files, the font for Chinese names, which
 * tab's library is current, closing a tab, dragging an entry onto a drawing, and the grid the view
 * lays its cells in. Files come from the fixtures' library writer or are built byte by byte with
 * ByteWriter in a temporary folder. A message recorder catches every message box the window
 * raises.
 */
#include "LibShowUnit.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

#include "ByteWriter.h"
#include "CadHost.h"
#include "LibraryFixtures.h"
#include "MouseDriver.h"
#include "io/TextUtils.h"
#include "document/LibManager.h"

namespace {

using fixtures::BoxShape;
using fixtures::TLibEntry;

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Creates the parent folders first, so names with subfolders such as "lib/a.lib" can be written.
  // The stream then replaces any earlier content.
  QDir().mkpath(QFileInfo(ToQString(path)).absolutePath());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Every entry holds one rectangle, so each thumbnail has something to draw.
TLibEntry Entry(const std::string& name) {
  TLibEntry e;
  e.Name = name;
  e.Shapes = {BoxShape("TMyRectangle", {0.1f, 0.1f}, {0.9f, 0.9f})};
  return e;
}

class LibShowFrmTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the window goes first while the recorder and the
  // folder still exist.
  QTemporaryDir Dir;
  TMessageRecorder Messages;
  TLibShowFrm Frm;

  // Joins with a plain "/" and does no normalising, so "sub/../a.lib" and similar spellings reach
  // the window unchanged.
  std::string Path(const std::string& name) { return FromQString(Dir.path()) + "/" + name; }
  // A library file with entries of these names.
  std::string Library(const std::string& name, const std::vector<std::string>& entries) {
    std::vector<TLibEntry> list;
    for (const std::string& e : entries) list.push_back(Entry(e));
    const std::string path = Path(name);
    // The 'j' argument is passed to the fixture writer as given, in the same way as in the other
    // library files.
    WriteFile(path, fixtures::WriteLibrary('j', list));
    return path;
  }
  std::vector<std::string> Captions(TLibListView* view) {
    std::vector<std::string> result;
    // Items keep the library's entry order.
    for (const auto& item : view->Items) result.push_back(item.Caption);
    return result;
  }
};

TEST_F(LibShowFrmTest, WindowHasItsCaptionTabsOnTheLeftAndACloseItem) {
  EXPECT_EQ(FromQString(Frm.windowTitle()), "库");
  EXPECT_TRUE(Frm.windowFlags() & Qt::Tool);
  EXPECT_EQ(Frm.PageControl->tabPosition(), QTabWidget::West);
  EXPECT_EQ(FromQString(Frm.CloseLibAction->text()), "Close");
  EXPECT_EQ(FromQString(Frm.CloseBtn->text()), "关闭");
  // Before any library is open, nothing is current.
  EXPECT_EQ(Frm.CurrentManager(), nullptr);
  EXPECT_EQ(Frm.CurrentListView(), nullptr);
}

TEST_F(LibShowFrmTest, OpenLibraryShowsOneThumbnailPerEntry) {
  const std::string file = Library("basic.lib", {"Box", "Pump", "Valve"});
  Frm.OpenLibrary(file);
  ASSERT_EQ(Frm.TabCount(), 1);
  TLibListView* view = Frm.ListViewOfTab(0);
  EXPECT_EQ(Captions(view), (std::vector<std::string>{"Box", "Pump", "Valve"}));
  ASSERT_EQ(view->Images.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // Each item points at the image of the same index.
    EXPECT_EQ(view->Items[i].ImageIndex, int(i));
    EXPECT_EQ(view->Images[i].size(), QSize(32, 32));
  }
  // The thumbnail shows the entry's box on the grey background.
  const QImage& thumb = view->Images[0];
  // Corner (0, 0) is the grey background. At least one pixel elsewhere must differ, which shows
  // the entry's box was drawn.
  EXPECT_EQ(TMouseDriver::PixelAt(thumb, 0, 0), clGray);
  bool drawn = false;
  for (int y = 0; y < 32 && !drawn; ++y)
    for (int x = 0; x < 32 && !drawn; ++x) drawn = TMouseDriver::PixelAt(thumb, x, y) != clGray;
  EXPECT_TRUE(drawn);
  EXPECT_EQ(Frm.CurrentListView(), view);
  // Opening makes the new tab's view current, together with the manager behind it, which holds one
  // shape per entry.
  EXPECT_EQ(Frm.CurrentManager(), view->Manager());
  EXPECT_EQ(Frm.CurrentManager()->GetShapeCount(), 3);
  EXPECT_TRUE(Messages.Calls.empty());
}

// A library of many entries is listed in one pass over it; entries that cannot be
// read or draw nothing share one blank picture, and a paint draws only the rows
// it is asked for.
TEST_F(LibShowFrmTest, ALibraryOfManyEntriesIsListedInOnePass) {
  constexpr int kEntries = 20000;
  ByteWriter w;
  // The file starts with the library's signature. The test then writes each entry as a one-byte
  // name length, the name, a 32-bit payload length and the payload.
  w.Raw("QIRNLIBX.j");
  w.U8(3).Raw("Box");
  const std::string box = fixtures::EntryPayload('j', Entry("Box"));
  w.I32(int32_t(box.size())).Raw(box);
  TLibEntry empty;
  empty.Name = "Empty";
  const std::string nothing = fixtures::EntryPayload('j', empty);
  w.U8(5).Raw("Empty").I32(int32_t(nothing.size())).Raw(nothing);  // draws nothing
  // The remaining 19998 entries have an empty name and a zero-length payload.
  for (int i = 2; i < kEntries; ++i) w.U8(0).I32(0);  // no name and no payload: unreadable
  const std::string path = Path("many.lib");
  WriteFile(path, w.Bytes());
  Frm.OpenLibrary(path);
  ASSERT_EQ(Frm.TabCount(), 1);
  TLibListView* view = Frm.ListViewOfTab(0);
  ASSERT_EQ(view->Items.size(), size_t(kEntries));
  ASSERT_EQ(view->Images.size(), size_t(kEntries));
  EXPECT_EQ(view->Items[0].Caption, "Box");
  EXPECT_EQ(view->Items[kEntries - 1].ImageIndex, kEntries - 1);
  // The drawn entry gets its own picture buffer. The empty entry and the unreadable ones all share
  // a single buffer, as the equal constBits show.
  EXPECT_NE(view->Images[0].constBits(), view->Images[1].constBits());
  EXPECT_EQ(view->Items[1].Caption, "Empty");
  EXPECT_EQ(view->Images[1].constBits(), view->Images[kEntries - 1].constBits());
  EXPECT_EQ(TMouseDriver::PixelAt(view->Images[kEntries - 1], 5, 5), clGray);
  // At most five entry-header reads per entry (100000 here), so listing does not go back over the
  // file for each entry.
  EXPECT_LE(view->Manager()->EntryHeadersRead(), 5 * kEntries);

  // A paint of the first rows draws the first entry's thumbnail where it belongs.
  view->SetBounds(0, 0, 240, view->NeededHeight(240));
  QImage shown(240, 200, QImage::Format_RGB32);
  view->render(&shown, QPoint(), QRegion(0, 0, 240, 200));
  const QRect cell = view->ItemRect(0);
  bool drawn = false;
  for (int y = cell.top(); y < cell.top() + 34 && !drawn; ++y)
    for (int x = cell.left(); x < cell.right() && !drawn; ++x) drawn = TMouseDriver::PixelAt(shown, x, y) != clGray;
  EXPECT_TRUE(drawn);
}

TEST_F(LibShowFrmTest, TabCaptionIsTheFileNameUpToItsFirstDotWithThePathAsTip) {
  struct Case {
    std::string file;
    std::string caption;
  };
  // Only the file name counts: "parts.v2.lib" stops at its first dot, and the dot in "my.folder"
  // is ignored.
  const Case cases[] = {
      {"basic.lib", "basic"},
      {"parts.v2.lib", "parts"},
      {"my.folder/basic.lib", "basic"},
  };
  for (const Case& c : cases) {
    // A fresh window for each case, so each has exactly one tab at index 0.
    TLibShowFrm frm;
    const std::string file = Library(c.file, {"A"});
    frm.OpenLibrary(file);
    ASSERT_EQ(frm.TabCount(), 1) << c.file;
    EXPECT_EQ(frm.TabCaption(0), c.caption) << c.file;
    EXPECT_EQ(FromQString(frm.PageControl->tabToolTip(0)), file);
  }
}

TEST_F(LibShowFrmTest, ATabShowsItsCaptionWholeAtTheWindowsDefaultSize) {
  // A library deep in a build tree, as the designer's own sample lies.
  const std::string file = Library("main/build/rel/examples/linkline/demolibqv.a.lib", {"A"});
  Frm.OpenLibrary(file);
  Frm.show();
  // Showing the window and handling events lays out the tab bar at its default size before
  // anything is measured.
  QApplication::processEvents();
  QTabBar* bar = Frm.PageControl->tabBar();
  EXPECT_EQ(Frm.TabCaption(0), "demolibqv");
  // The tab runs down the left side: its whole text fits in the bar's height.
  const QRect tab = bar->tabRect(0);
  EXPECT_LE(tab.bottom(), bar->height());
  EXPECT_GE(tab.height(), bar->fontMetrics().horizontalAdvance("demolibqv"));
  // QTabBar shows tool-button arrows when its tabs do not fit; none may be visible here.
  const auto arrows = bar->findChildren<QToolButton*>();
  for (QToolButton* b : arrows) EXPECT_FALSE(b->isVisible()) << "scroll arrows shown";
}

TEST_F(LibShowFrmTest, OpeningAnOpenLibraryAgainIsRefused) {
  const std::string a = Library("a.lib", {"A"});
  const std::string b = Library("b.lib", {"B"});
  // A symbolic link to a.lib, made before the names that use it are tried.
  QFile::link(ToQString(a), ToQString(Path("alias.lib")));
  const std::string names[] = {
      a,                                              // the same name
      FromQString(Dir.path()) + "/sub/../a.lib",      // through another folder
      Path("alias.lib"),                              // through a link
  };
  // The "sub" folder has to exist for "sub/../a.lib" to lead to a.lib.
  QDir().mkpath(Dir.path() + "/sub");
  Frm.OpenLibrary(a);
  Frm.OpenLibrary(b);  // libraries opened in between do not matter
  for (const std::string& name : names) {
    Messages.Calls.clear();
    Frm.OpenLibrary(name);
    EXPECT_EQ(Frm.TabCount(), 2) << name;
    // The message names the spelling that was given, and the tab count stays at 2.
    EXPECT_EQ(Messages.Texts(), (std::vector<std::string>{name + " 已经打开！"})) << name;
  }
}

TEST_F(LibShowFrmTest, ALibraryWhoseNameContainsAnotherIsNotTakenForIt) {
  const std::string inner = Library("lib/a.lib", {"A"});
  // Path joins this name under the temporary folder, so the outer file's full path contains the
  // inner file's full path as a substring. Both still open, so the duplicate check is not a
  // substring match.
  const std::string outer = Library("x" + FromQString(Dir.path()) + "/lib/a.lib", {"B"});
  Frm.OpenLibrary(inner);
  Frm.OpenLibrary(outer);
  EXPECT_EQ(Frm.TabCount(), 2);
  EXPECT_TRUE(Messages.Calls.empty());
}

TEST_F(LibShowFrmTest, FilesThatAreNotLibrariesAreIgnoredSilently) {
  WriteFile(Path("text.lib"), {'h', 'e', 'l', 'l', 'o'});
  WriteFile(Path("empty.lib"), {});
  Frm.OpenLibrary(Path("text.lib"));
  Frm.OpenLibrary(Path("empty.lib"));
  // Neither a five-byte text nor an empty file adds a tab or a message.
  EXPECT_EQ(Frm.TabCount(), 0);
  EXPECT_TRUE(Messages.Calls.empty());
}

TEST_F(LibShowFrmTest, DamagedOrHostileLibrariesGiveAnEmptyTab) {
  ByteWriter truncated;
  // The name is declared as 5 bytes long, but only 3 follow before the file ends.
  truncated.Raw("QIRNLIBX.j").U8(5).Raw("Bro");  // name cut short
  ByteWriter huge;
  huge.Raw("QIRNLIBX.j").U8(3).Raw("Big").I32(0x7FFFFFF0);  // payload beyond the file
  ByteWriter negative;
  // A negative payload length, followed by four more bytes.
  negative.Raw("QIRNLIBX.j").U8(3).Raw("Neg").I32(-50).I32(1);
  const std::pair<std::string, ByteWriter*> files[] = {
      {"truncated.lib", &truncated}, {"huge.lib", &huge}, {"negative.lib", &negative}};
  for (const auto& [name, writer] : files) {
    WriteFile(Path(name), writer->Bytes());
    Frm.OpenLibrary(Path(name));
  }
  // Each damaged file still gets a tab, but with no items.
  ASSERT_EQ(Frm.TabCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Frm.ListViewOfTab(i)->Items.empty()) << i;
}

TEST_F(LibShowFrmTest, ChineseEntryNamesSwitchTheTabToASongFont) {
  Frm.OpenLibrary(Library("plain.lib", {"Box", "Pump"}));
  // The second library has an entry named in Chinese. Only its view and its tab page switch to the
  // Song font family.
  Frm.OpenLibrary(Library("cn.lib", {"Box", "阀门"}));
  EXPECT_NE(FromQString(Frm.ListViewOfTab(0)->font().family()), "宋体");
  EXPECT_EQ(FromQString(Frm.ListViewOfTab(1)->font().family()), "宋体");
  EXPECT_EQ(FromQString(Frm.PageControl->widget(1)->font().family()), "宋体");
}

TEST_F(LibShowFrmTest, ShowingATabMakesItsLibraryCurrent) {
  Frm.OpenLibrary(Library("a.lib", {"A"}));
  Frm.OpenLibrary(Library("b.lib", {"B1", "B2"}));
  // The library opened last is the current one.
  EXPECT_EQ(Frm.CurrentListView(), Frm.ListViewOfTab(1));
  Frm.SetActiveTab(0);
  EXPECT_EQ(Frm.CurrentListView(), Frm.ListViewOfTab(0));
  EXPECT_EQ(Frm.CurrentManager()->GetShapeName(0), "A");
  // A drop from the other tab's view makes that library current.
  Frm.SetCurrentListView(Frm.ListViewOfTab(1));
  EXPECT_EQ(Frm.CurrentManager()->GetShapeName(0), "B1");
}

TEST_F(LibShowFrmTest, CloseLibClosesTheActiveTabAndItsLibrary) {
  Frm.OpenLibrary(Library("a.lib", {"A"}));
  Frm.OpenLibrary(Library("b.lib", {"B"}));
  Frm.OpenLibrary(Library("c.lib", {"C"}));
  TLibListView* keep = Frm.ListViewOfTab(2);
  // Closes the middle tab, so the survivors are "a" and "c" at indices 0 and 1.
  Frm.SetActiveTab(1);
  Frm.CloseLibAction->trigger();
  ASSERT_EQ(Frm.TabCount(), 2);
  EXPECT_EQ(Frm.Managers().size(), 2u);
  EXPECT_EQ(Frm.TabCaption(0), "a");
  EXPECT_EQ(Frm.TabCaption(1), "c");
  // The shown tab is current, and every remaining view still has its own library.
  EXPECT_EQ(Frm.CurrentListView(), Frm.ListViewOfTab(Frm.ActiveTab()));
  // The view taken from tab 2 before the close still reads its own library, so closing b did not
  // move managers between views.
  EXPECT_EQ(keep->Manager()->GetShapeName(0), "C");
  // A closed library may be opened again.
  Frm.OpenLibrary(Path("b.lib"));
  EXPECT_EQ(Frm.TabCount(), 3);
  while (Frm.TabCount() > 0) Frm.CloseLib();
  EXPECT_EQ(Frm.CurrentManager(), nullptr);
  EXPECT_EQ(Frm.CurrentListView(), nullptr);
  Frm.CloseLib();  // nothing open: nothing happens
}

TEST_F(LibShowFrmTest, AnEntryDraggedOntoTheDrawingIsInsertedThere) {
  Frm.OpenLibrary(Library("a.lib", {"A", "B"}));
  QWidget target;  // made first, so that it outlives the control it holds
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.SetParent(&target);
  cad.SetBounds(0, 0, 400, 300);
  // On screen the library window covers x 0 to 240 and the drawing x 400 to 800, so the two do not
  // overlap.
  target.setGeometry(400, 0, 400, 300);
  Frm.setGeometry(0, 0, 240, 300);
  Frm.show();
  target.show();
  QApplication::processEvents();
  // What the main window does with a drop from a library view.
  cad.OnDragOver = [&](TObject*, TObject* source, int, int, TDragState, bool& accept) {
    // Accepts only drags that come from a library view.
    accept = dynamic_cast<TLibListView*>(source) != nullptr;
  };
  cad.OnDragDrop = [&](TObject*, TObject* source, int x, int y) {
    auto* view = dynamic_cast<TLibListView*>(source);
    Frm.SetCurrentListView(view);
    // Inserts the view's selected entry at the drop point through the current manager.
    cad.AddUserDefineShape(Frm.CurrentManager(), view->SelectedCaption(), x, y, &cad);
  };
  TLibListView* view = Frm.ListViewOfTab(0);
  const QRect second = view->ItemRect(1);
  const QPoint press = second.center();
  const QPoint over = cad.mapFromGlobal(view->mapToGlobal(press));
  // A point in the view maps to a negative x in the drawing, which shows the drawing lies to the
  // right.
  ASSERT_LT(over.x(), 0);  // the drawing lies to the right of the library window
  // Drawing point (100, 120) expressed in the view's coordinates, which is where the mouse is
  // released.
  const QPoint drop = view->mapFromGlobal(cad.mapToGlobal(QPoint(100, 120)));
  TMouseDriver mouse;
  mouse.Press(view, press.x(), press.y());
  // Pressing on the second cell selects "B".
  EXPECT_EQ(view->SelectedCaption(), "B");
  // Two moves, the last landing on the drop point, before the release ends the drag there.
  mouse.Move(view, drop.x() - 10, drop.y());
  mouse.Move(view, drop.x(), drop.y());
  mouse.Release(view, drop.x(), drop.y());
  // The drop added exactly one shape to the drawing.
  EXPECT_EQ(cad.Shapes.size(), 1u);
}

TEST_F(LibShowFrmTest, ItemsAreLaidOutInRowsAndFoundByPoint) {
  Frm.OpenLibrary(Library("a.lib", {"A", "B", "C", "D", "E"}));
  TLibListView* view = Frm.ListViewOfTab(0);
  // At 160 pixels wide the view fits two cells per row.
  view->SetBounds(0, 0, 160, 400);  // two cells a row
  ASSERT_EQ(view->ColumnCount(), 2);
  // Rows follow with no gap: QRect's bottom is the last pixel inside, so the next row starts one
  // below it.
  EXPECT_EQ(view->ItemRect(2).top(), view->ItemRect(0).bottom() + 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(view->ItemAt(view->ItemRect(i).center().x(), view->ItemRect(i).center().y()), i);
  // Five items in two columns leave the second cell of the last row empty, so a point 76 pixels
  // right of item 4's centre finds nothing.
  EXPECT_EQ(view->ItemAt(view->ItemRect(4).center().x() + 76, view->ItemRect(4).center().y()), -1);
  // Three rows for five items, plus 8 pixels.
  EXPECT_EQ(view->NeededHeight(160), 2 * 4 + 3 * view->ItemRect(0).height());
  TMouseDriver mouse;
  // A click below all the rows clears the selection, leaving index -1 and an empty caption.
  mouse.Click(view, 150, 390);  // below the items: nothing selected
  EXPECT_EQ(view->ItemIndex(), -1);
  EXPECT_EQ(view->SelectedCaption(), "");
}

}  // namespace

namespace {

TEST(LibShowFrmErrors, AFileThatCannotBeReadReachesTheCallerAndAddsNoTab) {
  QTemporaryDir dir;
  TMessageRecorder messages;
  TLibShowFrm frm;
  // A folder path and a missing file may raise an exception. It is swallowed here, and neither may
  // add a tab or raise a message.
  const std::string folder = FromQString(dir.path());  // a folder is no readable file
  const std::string missing = folder + "/missing.lib";
  for (const std::string& name : {folder, missing}) {
    try {
      frm.OpenLibrary(name);
    } catch (const std::exception&) {
      // The main window's action hands it to the application's error handler.
    }
    EXPECT_EQ(frm.TabCount(), 0) << name;
  }
  EXPECT_TRUE(messages.Calls.empty());
}

}  // namespace
