// The designer's main window: start-up, the action list with its menus, tool bar
// and keys, the tool buttons, the arrow keys, the enable rules and the inspector
// link.
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <map>
#include <set>

#include "DesignerFixture.h"
#include "graphics/FontNames.h"
#include "MainUnitIcons.h"
#include "shapes/Image.h"
#include "shapes/Shape.h"

// Qt's own entry for a key press that may be a shortcut (what its test library
// uses): true when a shortcut took the key.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false,
                                               ushort count = 1);

namespace {

// Converts to a UTF-8 std::string so that gtest compares and prints Qt text readably, including
// the Chinese captions.
std::string Text(const QString& s) { return s.toStdString(); }

// Flattens a list of actions into comparable strings. A separator becomes "-", an action that
// opens a submenu becomes its text in brackets, and any other action becomes its object name. For
// example, the File menu reads "FileSaveAs", "-", "[导出(&V)]", and so on.
std::vector<std::string> ItemsOf(const QList<QAction*>& actions) {
  std::vector<std::string> names;
  for (QAction* a : actions) {
    if (a->isSeparator())
      names.push_back("-");
    else if (a->menu())
      names.push_back("[" + Text(a->text()) + "]");
    else
      names.push_back(Text(a->objectName()));
  }
  return names;
}

using Strings = std::vector<std::string>;

}  // namespace

// ---- start-up ----

TEST_F(DesignerTest, StartsWithTheStoredSettingsOfItsControl) {
  // The window caption and the application title differ by the space before the version, so each
  // one is checked on its own.
  EXPECT_EQ(Text(frm->windowTitle()), "Ordelyn 1.0");
  EXPECT_EQ(Application->Title(), "Ordelyn1.0");
  EXPECT_EQ(frm->CurrentFileName, "NoName.QIRN");
  EXPECT_EQ(frm->Panel5->width(), 73);
  EXPECT_EQ(frm->ZoomCmbBox->width(), 69);  // the panel's width: 57 pixels cut "1600%"
  // Index 2 of the zoom list is the 100% entry, which matches the control's zoom of 1.0 checked
  // below.
  EXPECT_EQ(frm->ZoomCmbBox->currentIndex(), 2);
  EXPECT_EQ(Text(frm->ZoomCmbBox->currentText()), "100%");
  // The control sits inside ScrollBox1, the box whose size CentreDrawing measures in the next
  // test.
  EXPECT_EQ(cad->Parent(), frm->ScrollBox1);
  EXPECT_EQ(cad->Cursor(), crCross);
  // The show handler's snap size and the create handler's font.
  EXPECT_EQ(cad->SnapPixels(), 8);
  EXPECT_EQ(cad->Font()->Name(), "Arial");
  EXPECT_EQ(cad->Brush()->Style(), bsClear);
  EXPECT_EQ(cad->Zoom(), 1.0);
  // 172 x 138 mm at 96 pixels per inch.
  EXPECT_EQ(cad->Width(), 650);
  // Worked numbers: 172 / 25.4 * 96 is about 650.1 and 138 / 25.4 * 96 is about 521.6, so the
  // expected sizes match rounding to the nearest pixel.
  EXPECT_EQ(cad->Height(), 522);
  EXPECT_EQ(cad->ArrowLength(), 20);
  EXPECT_EQ(cad->BkBitmapMode(), LeftTop);
  EXPECT_EQ(cad->ColorOfBackGround(), TColor(0xD0FFFF));
  EXPECT_EQ(cad->ColorOfHot(), clLime);
  EXPECT_EQ(cad->GridOperation()->GridWidth(), 40);
  EXPECT_EQ(cad->GridOperation()->GridHeight(), 40);
  EXPECT_EQ(cad->GridOperation()->GridType(), gLine);
  EXPECT_EQ(cad->GridOperation()->GridColor(), clSilver);
  EXPECT_EQ(cad->LabelValue(), frm->Label1);
  EXPECT_EQ(cad->LabelXY(), frm->LabelXY);
  EXPECT_EQ(cad->PageHead(), "QIRN drawing sample");
  EXPECT_EQ(cad->PageHeadToTop(), 0);
  EXPECT_EQ(cad->PageFootToBottom(), 0);
  EXPECT_EQ(cad->PageFootAlignment(), taLeftJustify);
  EXPECT_EQ(cad->PageStyle(), CustomerPage);
  EXPECT_EQ(cad->PrintABordertoTop(), 30);
  EXPECT_FALSE(cad->PrintBackground());
  EXPECT_FALSE(cad->ShowHotLink());
  EXPECT_TRUE(cad->Snap());
  EXPECT_TRUE(cad->SnapShape());
  EXPECT_EQ(cad->TheUNIT(), inch);
  EXPECT_EQ(cad->ShapeTool(), SpSelecting);
  // Header and footer fonts are checked in one loop because both are expected to start out
  // identical.
  for (TFont* f : {cad->PageHeadFont(), cad->PageFootFont()}) {
    EXPECT_EQ(f->Name(), "Book Antiqua");
    EXPECT_EQ(f->Height(), -11);
  }
}

TEST_F(DesignerTest, DrawingIsCentredInTheScrollBox) {
  // Only the box's size enters the centring. The left offset of 73 just leaves room for Panel5,
  // whose width is 73.
  frm->ScrollBox1->setGeometry(73, 0, 800, 600);
  frm->CentreDrawing();
  // Worked numbers: (800 - 650) / 2 = 75 and (600 - 522) / 2 = 39.
  EXPECT_EQ(cad->Left(), (800 - 650) / 2);
  EXPECT_EQ(cad->Top(), (600 - 522) / 2);
  // A control larger than the box overhangs both sides equally (truncating).
  frm->ScrollBox1->setGeometry(73, 0, 301, 200);
  frm->CentreDrawing();
  EXPECT_EQ(cad->Left(), (301 - 650) / 2);
  // Integer division truncates toward zero: (301 - 650) / 2 = -349 / 2 = -174, and for the top
  // (200 - 522) / 2 = -161.
  EXPECT_EQ(cad->Left(), -174);
  EXPECT_EQ(cad->Top(), -161);
}

// ---- the action list ----

TEST_F(DesignerTest, EveryActionCarriesItsCategoryCaptionHintAndMenuCaption) {
  // There is one row per action, in the order of frm->Actions(). Both are indexed by the same
  // position, so a new action needs its row inserted at the same place.
  struct Row {
    const char* name;
    const char* category;
    const char* caption;
    const char* hint;
    const char* menu;  // the text the action shows (menu caption, or caption when tool bar only)
  };
  // The four export actions share one hint, whose part after '|' is the long text.
  const char* exportHint = "Save As|Saves the active file with a new name";
  const Row rows[] = {
      {"FileNew", "File", "&New", "新建", "新建(&Z)"},
      {"FileOpen", "File", "&Open...", "打开", "打开(&Y)..."},
      {"FileOpenlib", "File", "&Open Lib", "打开库", "打开库(&X)"},
      {"FileSaveAs", "File", "Save &As...", "另存为", "另存为(&W)..."},
      {"ExptWMFFile", "Export", "WMF file", exportHint, "&WMF 文件"},
      {"ExptDxfFile", "Export", "DXF file", exportHint, "&DXF 文件"},
      {"ExptBitmapFile", "Export", "Bitmap file", exportHint, "&Bitmap 文件"},
      {"ExptJPGFile", "Export", "JPEG file", exportHint, "&JPEG 文件"},
      {"FileLoadblock", "File", "Import QIRN file", "Import|Import QIRN file", "导入QIRN文件(&T)"},
      {"ImportDxf", "File", "Import from AUTOCAD R12 DXF", "Open|Opens an existing file",
       "导入AUTOCAD R12 DXF格式文件(&A)"},
      {"FilePageSetup", "File", "Pa&ge Setup", "页面设置", "页面设置(&U)"},
      {"FilePrintSetup", "File", "Print Set&up...", "打印机设置", "打印机设置(&S)"},
      {"FilePrint", "File", "&Print", "打印预览", "打印(&R)"},
      {"FileExit", "File", "E&xit", "Exit|Quits the application", "退出(&Q)"},
      {"EditCopy1", "Edit", "&Copy", "复制", "拷贝(&Z)"},
      {"EditCut1", "Edit", "Cu&t", "剪切", "剪切(&Y)"},
      {"EditPaste1", "Edit", "&Paste", "粘帖", "粘贴(&X)"},
      {"EditUndo1", "Edit", "&Undo", "撤消", "撤消(&W)"},
      {"EditDelete1", "Edit", "&Delete", "删除", "删除(&V)"},
      {"EditGroupShape", "Edit", "GroupShape", "组合图形", "组合图形(&U)"},
      {"EditunGroupShape", "Edit", "unGroupShape", "取消组合", "取消组合(&T)"},
      {"EditSendToBack", "Edit", "SendToBack", "移到最后", "移到最后(&S)"},
      {"EditBringtoFront", "Edit", "BringtoFront", "移到最前", "移到最前(&R)"},
      {"EditSendBackByStep", "Edit", "SendBackbyStep", "向后移一层", "SendBackbyStep"},
      {"EditBringtoFrontByStep", "Edit", "BringtoFrontByStep", "向前移一层", "BringtoFrontByStep"},
      {"EditLock", "Edit", "Lock", "锁定", "锁定图形(&Q)"},
      {"EditUnlock", "Edit", "Unlock", "解锁", "解除锁定(&P)"},
      {"IsFlipVert", "Edit", "垂直翻转", "垂直翻转", "垂直翻转(&O)"},
      {"IsFlipHorz", "Edit", "水平翻转", "水平翻转", "水平翻转(&N)"},
      {"AlignAlignLeft", "Align", "AlignLeft", "左对齐", "左对齐(&Z)"},
      {"AlignAlignRight", "Align", "AlignRight", "右对齐", "右对齐(&Y)"},
      {"AlignAlignTop", "Align", "AlignTop", "顶端对齐", "顶端对齐(&X)"},
      {"AlignAlignBottom", "Align", "AlignBottom", "底端对齐", "底顶对齐(&W)"},
      {"AlignAlignHorCenter", "Align", "Align Horizontal Center", "垂直居中", "水平居中(&V)"},
      {"AlignAlignVertCenter", "Align", "Align Vertical Center", "水平居中", "垂直居中(&U)"},
      {"opToggleGrid", "Option", "ToggleGrid", "显示网格", "显示网格(&Z)"},
      {"opLineGrid", "Option", "LineGrid", "线型网格", "线型网格(&Y)"},
      {"opPixelGrid", "Option", "PixelGrid", "点形网格", "点型网格(&X)"},
      {"opSnaptoGrid", "Option", "SnaptoGrid", "对齐对网格", "对齐到网格(&W)"},
      {"opSnaptoShape", "Option", "SnaptoShape", "对齐到图形", "对齐到图形(&V)"},
      {"zmZoomin", "Zoom", "Zoomin", "放大", "放大(&Z)"},
      {"zmZoomout", "Zoom", "Zoomout", "缩小", "缩小(&Y)"},
      {"Nicefit", "Zoom", "Nicefit", "", "自动适应(&X)"},
      {"wndInspector", "Window", "Inspector", "", "属性窗口(&Z)"},
      {"wndLayer", "Window", "Layer Manager", "", "图层管理窗口(&Y)"},
      {"wndLib", "Window", "Library", "", "库管理窗口(&X)"},
      {"AboutAbout", "About", "About", "", "关于(&Z)"},
  };
  // The sizes must match before the loop, or indexing Actions() by row could run past its end.
  ASSERT_EQ(frm->Actions().size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    QAction* a = frm->Actions()[i];
    EXPECT_EQ(Text(a->objectName()), r.name);
    // Category, caption and hint are dynamic properties on each QAction, while text() holds the
    // menu caption. Actions shown only on the tool bar, such as EditSendBackByStep, show their
    // caption as text.
    EXPECT_EQ(Text(a->property("category").toString()), r.category) << r.name;
    EXPECT_EQ(Text(a->property("caption").toString()), r.caption) << r.name;
    EXPECT_EQ(Text(a->property("hint").toString()), r.hint) << r.name;
    EXPECT_EQ(Text(a->text()), r.menu) << r.name;
    // The short hint is the tool tip.
    EXPECT_EQ(Text(a->toolTip()), Text(QString::fromUtf8(r.hint).section('|', 0, 0).isEmpty()
                                            ? a->toolTip()
                                            : QString::fromUtf8(r.hint).section('|', 0, 0)))
        << r.name;
    // Every action must carry an icon, including actions that appear only in menus.
    EXPECT_FALSE(a->icon().isNull()) << r.name;
  }
}

TEST_F(DesignerTest, ActionsStartEnabledExceptTheSelectionOnes) {
  const std::set<std::string> disabled = {"EditCut1",      "EditCopy1",        "EditPaste1",     "EditDelete1",
                                          "EditGroupShape", "EditunGroupShape", "EditSendToBack", "EditBringtoFront",
                                          "EditLock",      "EditUnlock"};
  // A fresh window: UpdateActions has not run (the window was never activated).
  TMainFrm fresh;
  // Equal counts show that a second window builds the same action list as the fixture's window.
  ASSERT_EQ(fresh.Actions().size(), frm->Actions().size());
  std::set<std::string> off;
  for (QAction* a : fresh.Actions()) {
    // Each action must be enabled exactly when its name is absent from the disabled set.
    EXPECT_EQ(a->isEnabled(), !disabled.count(Text(a->objectName()))) << Text(a->objectName());
    if (!a->isEnabled()) off.insert(Text(a->objectName()));
  }
  EXPECT_EQ(off, disabled);  // each of them is an action of the window
}

TEST_F(DesignerTest, MenuBarHoldsTheMenusInOrder) {
  // The menu bar's actions are the top-level menus: each one's text is the menu title, and its
  // menu() holds the items.
  const QList<QAction*> menus = frm->ActionMainMenuBar1->actions();
  Strings titles;
  for (QAction* m : menus) titles.push_back(Text(m->text()));
  EXPECT_EQ(titles, (Strings{"文件(&F)", "编辑(&E)", "排列(&L)", "选项(&O)", "缩放(&Y)", "窗口(&W)", "关于(&A)"}));
  const std::vector<Strings> items = {
      {"FileNew", "FileOpen", "FileOpenlib", "FileSaveAs", "-", "[导出(&V)]", "FileLoadblock", "ImportDxf", "-",
       "FilePageSetup", "FilePrintSetup", "-", "FilePrint", "-", "FileExit"},
      {"EditCopy1", "EditCut1", "EditPaste1", "EditUndo1", "EditDelete1", "-", "EditGroupShape", "EditunGroupShape",
       "-", "EditSendToBack", "EditBringtoFront", "-", "EditLock", "EditUnlock", "IsFlipVert", "IsFlipHorz"},
      {"AlignAlignLeft", "AlignAlignRight", "AlignAlignTop", "AlignAlignBottom", "AlignAlignHorCenter",
       "AlignAlignVertCenter"},
      {"opToggleGrid", "opLineGrid", "opPixelGrid", "-", "opSnaptoGrid", "opSnaptoShape"},
      {"zmZoomin", "zmZoomout", "Nicefit"},
      {"wndInspector", "wndLayer", "wndLib"},
      {"AboutAbout"},
  };
  ASSERT_EQ(menus.size(), qsizetype(items.size()));
  // ItemsOf turns each menu into names so that the whole order, separators included, is compared
  // at once. The streamed index names the failing menu.
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(ItemsOf(menus[i]->menu()->actions()), items[i]) << i;
  // Position 5 of the File menu is the export submenu, the bracketed entry in the first row above.
  QMenu* exports = menus[0]->menu()->actions()[5]->menu();
  ASSERT_NE(exports, nullptr);
  EXPECT_EQ(ItemsOf(exports->actions()), (Strings{"ExptWMFFile", "ExptDxfFile", "ExptBitmapFile", "ExptJPGFile"}));
}

TEST_F(DesignerTest, ToolBarShowsItsActionsWithoutCaptions) {
  // With icon-only buttons the tool bar never shows the menu captions, only the actions' icons.
  EXPECT_EQ(frm->ActionToolBar2->toolButtonStyle(), Qt::ToolButtonIconOnly);
  // The tool bar's order differs from the menus. Alignment starts with Top and Bottom, flipping
  // lists horizontal first, and the step-wise ordering actions appear here but in no menu.
  EXPECT_EQ(ItemsOf(frm->ActionToolBar2->actions()),
            (Strings{"FileNew", "FileOpen", "FileOpenlib", "FileSaveAs", "FilePageSetup", "FilePrintSetup",
                     "FilePrint", "-", "EditCopy1", "EditCut1", "EditPaste1", "EditUndo1", "EditDelete1", "EditLock",
                     "EditUnlock", "-", "EditGroupShape", "EditunGroupShape", "EditSendToBack", "EditBringtoFront",
                     "EditSendBackByStep", "EditBringtoFrontByStep", "-", "AlignAlignTop", "AlignAlignBottom",
                     "AlignAlignLeft", "AlignAlignRight", "AlignAlignHorCenter", "AlignAlignVertCenter", "-",
                     "IsFlipHorz", "IsFlipVert", "-", "zmZoomin", "zmZoomout", "-", "opToggleGrid", "opLineGrid",
                     "opPixelGrid", "opSnaptoGrid", "opSnaptoShape"}));
}

// ---- keys ----

TEST_F(DesignerTest, EachKeyBelongsToExactlyOneAction) {
  // The menu shows the first key; a key another action already holds is dropped.
  const std::map<std::string, Strings> keys = {
      {"FileOpen", {"Ctrl+O"}},       {"FileOpenlib", {"Ctrl+L"}},   {"FileLoadblock", {"Ctrl+T", "Ctrl+B"}},
      {"ImportDxf", {"Ctrl+D"}},      {"FileExit", {"Ctrl+E"}},      {"EditCopy1", {"Ctrl+C"}},
      {"EditCut1", {"Ctrl+X"}},       {"EditPaste1", {"Ctrl+V"}},    {"EditUndo1", {"Ctrl+Z"}},
      {"EditDelete1", {"Del"}},       {"wndInspector", {"F11"}},
  };
  // Counts how many actions hold each key sequence, across all actions. QKeySequence has an
  // ordering, so it can key a std::map.
  std::map<QKeySequence, int> owners;
  for (QAction* a : frm->Actions()) {
    Strings got;
    // shortcuts() lists every key of an action, the first being the one the menu shows.
    // FileLoadblock is expected to hold two.
    for (const QKeySequence& k : a->shortcuts()) {
      got.push_back(Text(k.toString()));
      ++owners[k];
    }
    auto it = keys.find(Text(a->objectName()));
    // An action absent from the table must have no key at all.
    EXPECT_EQ(got, it == keys.end() ? Strings{} : it->second) << Text(a->objectName());
  }
  // A count above 1 means two actions claim the same key.
  for (const auto& [key, count] : owners) EXPECT_EQ(count, 1) << Text(key.toString());
}

TEST_F(DesignerTest, KeysTriggerTheirActionAlone) {
  // Window shortcuts reach only the active window, so the window is activated and pending events
  // are flushed before any key is sent.
  frm->activateWindow();
  QApplication::setActiveWindow(frm);
  QApplication::processEvents();
  std::map<std::string, int> fired;
  for (QAction* a : frm->Actions()) {
    // Count triggers without running the handlers (no dialogs, no closing).
    a->disconnect(frm);
    QObject::connect(a, &QAction::triggered, [&fired, a] { ++fired[Text(a->objectName())]; });
    // Disabled actions ignore their keys, and several actions start disabled until something is
    // selected.
    a->setEnabled(true);
  }
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    const char* action;
  } cases[] = {
      {Qt::Key_O, Qt::ControlModifier, "FileOpen"},       {Qt::Key_D, Qt::ControlModifier, "ImportDxf"},
      {Qt::Key_T, Qt::ControlModifier, "FileLoadblock"},  {Qt::Key_B, Qt::ControlModifier, "FileLoadblock"},
      {Qt::Key_E, Qt::ControlModifier, "FileExit"},       {Qt::Key_L, Qt::ControlModifier, "FileOpenlib"},
      {Qt::Key_C, Qt::ControlModifier, "EditCopy1"},      {Qt::Key_X, Qt::ControlModifier, "EditCut1"},
      {Qt::Key_V, Qt::ControlModifier, "EditPaste1"},     {Qt::Key_Z, Qt::ControlModifier, "EditUndo1"},
      {Qt::Key_Delete, Qt::NoModifier, "EditDelete1"},    {Qt::Key_F11, Qt::NoModifier, "wndInspector"},
  };
  for (const Case& c : cases) {
    fired.clear();
    // The call returns true only when the shortcut system took the key; processEvents then
    // delivers anything it posted.
    EXPECT_TRUE(qt_sendShortcutOverrideEvent(frm, 0, c.key, c.mods)) << c.action;
    QApplication::processEvents();
    // The whole map is compared, so the key must fire its own action exactly once and no other
    // action at all. Both Ctrl+T and Ctrl+B must reach FileLoadblock.
    EXPECT_EQ(fired, (std::map<std::string, int>{{c.action, 1}})) << c.action;
  }
}

TEST_F(DesignerTest, ArrowKeysMoveTheOneSelectedShapeByAPixel) {
  // The second rectangle gives the two-shape case below something to add to the selection.
  const int a = AddRect(100, 100, 200, 160);
  const int b = AddRect(300, 100, 400, 160);
  TMyShape* shapeA = cad->GetShapeByNumber(a);
  auto press = [&](int key) {
    // sendEvent delivers synchronously, so the shape has already moved when press returns.
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(frm, &e);
  };
  struct Case {
    int key;
    float dx, dy;
  } cases[] = {{Qt::Key_Left, -1, 0}, {Qt::Key_Up, 0, -1}, {Qt::Key_Right, 1, 0}, {Qt::Key_Down, 0, 1}};
  cad->SelectShapeByNumber(a, true);
  for (const Case& c : cases) {
    // Each case is measured from the position the previous case left, so the four moves need not
    // cancel out. The first point's change shows the step.
    const TMyPoint before = shapeA->Points[0];
    press(c.key);
    EXPECT_FLOAT_EQ(shapeA->Points[0].X - before.X, c.dx);
    EXPECT_FLOAT_EQ(shapeA->Points[0].Y - before.Y, c.dy);
  }
  // Nothing moves with no shape or two shapes selected.
  const TMyPoint still = shapeA->Points[0];
  cad->DeselectAll();
  press(Qt::Key_Left);
  // After DeselectAll, passing false adds to the selection, which the count of 2 confirms.
  cad->SelectShapeByNumber(b, false);
  cad->SelectShapeByNumber(a, false);
  ASSERT_EQ(cad->GetSelectedCount(), 2);
  press(Qt::Key_Right);
  // These are exact comparisons: neither the press with nothing selected nor the press with two
  // shapes selected may change the point at all.
  EXPECT_EQ(shapeA->Points[0].X, still.X);
  EXPECT_EQ(shapeA->Points[0].Y, still.Y);
}

// ---- tool buttons ----

TEST_F(DesignerTest, ToolButtonsSetTheControlsToolAndShowTheirHints) {
  // tool is an int rather than the tool enum so that -1 can mark the zoom and drag buttons.
  struct Case {
    QToolButton* button;
    const char* hint;
    bool inGroup;
    int tool;  // -1: the button sets no tool
  } cases[] = {
      {frm->SelectBtn, "选定", true, SpSelecting},          {frm->RotateSelectBtn, "旋转", true, SpRotateSelecting},
      {frm->SpLineBtn, "线形", true, SpLine},               {frm->SpRulelineBtn, "标尺", true, SpRuleLine},
      {frm->SpEllipseBtn, "圆形", true, SpEllipse},         {frm->SpRectangleBtn, "矩形", true, SpRectangle},
      {frm->SpPolyLineBtn, "多义线", true, SpPolyLine},     {frm->SpPolygonBtn, "多边形", true, SpPolygon},
      {frm->SpArcBtn, "圆弧", true, SpElliArc},             {frm->SpeedButton1, "曲线", true, SpPolyBezier},
      {frm->SpTextBtn, "文本", true, SpText},               {frm->SpImageBtn, "图像", true, SpImage},
      {frm->SpeedButton4, "连接线", true, SpLinkLine},      {frm->SpeedButton6, "连接点", false, SpLineLinkLine},
      {frm->ZoomIn, "放大", true, -1},                      {frm->ZoomOut, "缩小", true, -1},
      {frm->DragBtn, "拖动", true, -1},
  };
  // The select button starts checked, matching the SpSelecting tool set at start-up.
  EXPECT_TRUE(frm->SelectBtn->isChecked());
  for (const Case& c : cases) {
    const char* name = c.hint;
    EXPECT_EQ(Text(c.button->toolTip()), c.hint);
    EXPECT_EQ(c.button->size(), QSize(30, 30)) << name;
    // Grouped buttons are exclusive within ToolGroup. SpeedButton6 stays outside the group yet
    // still sets a tool.
    EXPECT_EQ(frm->ToolGroup->buttons().contains(c.button), c.inGroup) << name;
    EXPECT_FALSE(c.button->icon().isNull()) << name;
    // Resetting to SpBrowse before each click makes a button that sets no tool detectable, because
    // the tool must still be SpBrowse afterwards.
    cad->SetShapeTool(SpBrowse);
    c.button->click();
    EXPECT_EQ(cad->ShapeTool(), c.tool < 0 ? SpBrowse : TDrawTool(c.tool)) << name;
    // Only grouped buttons are required to be checked after the click; ungrouped ones are not
    // checked either way.
    if (c.inGroup) {
      EXPECT_TRUE(c.button->isChecked()) << name;
    }
  }
  // The about button has a tool tip but belongs to no group.
  EXPECT_EQ(Text(frm->SpeedButton3->toolTip()), "关于");
  EXPECT_FALSE(frm->ToolGroup->buttons().contains(frm->SpeedButton3));
}

TEST_F(DesignerTest, AboutButtonShowsTheAboutBoxModally) {
  // The button and the action each open the about box once. The fixture's modals record holds both
  // titles, and the first must be the about box's caption.
  frm->SpeedButton3->click();
  frm->AboutAbout->trigger();
  ASSERT_EQ(modals.Titles.size(), 2u);
  EXPECT_EQ(modals.Titles[0], "关于");
}

TEST_F(DesignerTest, ReturnToSelectingPressesTheSelectButton) {
  // Drawing a rectangle with the rectangle tool must hand control back to selecting once the shape
  // is complete.
  frm->SpRectangleBtn->click();
  DrawBox({100, 100}, {180, 150});
  EXPECT_EQ(cad->GetShapeCount(), 1);
  EXPECT_TRUE(frm->SelectBtn->isChecked());
  EXPECT_EQ(cad->ShapeTool(), SpSelecting);
  // The mouse release ran UpdateActions: the new shape is selected.
  EXPECT_TRUE(frm->EditDelete1->isEnabled());
  // Completing a shape marks the drawing as changed.
  EXPECT_TRUE(cad->Modified);
}

// ---- enable rules ----

TEST_F(DesignerTest, UpdateActionsFollowsTheSelection) {
  const int a = AddRect(100, 100, 200, 160);
  const int b = AddRect(300, 100, 400, 160);
  // These actions need at least one selected shape, whatever its lock state.
  const std::vector<QAction*> counted = {frm->EditDelete1,      frm->EditBringtoFront,      frm->EditSendToBack,
                                         frm->EditBringtoFrontByStep, frm->EditSendBackByStep, frm->EditCopy1,
                                         frm->EditCut1};
  // Alignment needs two or more selected shapes.
  const std::vector<QAction*> aligns = {frm->AlignAlignTop,  frm->AlignAlignBottom,    frm->AlignAlignLeft,
                                        frm->AlignAlignRight, frm->AlignAlignHorCenter, frm->AlignAlignVertCenter};
  struct Case {
    const char* what;
    std::vector<int> selected;
    bool lockFirst;
    // With one shape, lock and unlock follow that shape's lock state. With two shapes, both are on
    // whether or not one is locked. Ungroup needs exactly one shape; group and align need two.
    bool counted, group, ungroup, align, lock, unlock;
  } cases[] = {
      {"none", {}, false, false, false, false, false, false, false},
      {"one", {a}, false, true, false, true, false, true, false},
      {"one locked", {a}, true, true, false, true, false, false, true},
      {"two", {a, b}, false, true, true, false, true, true, true},
      {"two, one locked", {a, b}, true, true, true, false, true, true, true},
  };
  for (const Case& c : cases) {
    // Shape a's lock state is set at every step, so a case never inherits the previous case's
    // lock.
    cad->LockShape(cad->GetShapeByNumber(a), c.lockFirst);
    cad->DeselectAll();
    for (int n : c.selected) cad->SelectShapeByNumber(n, false);
    // Disabling undo first proves that UpdateActions turns it back on for every selection, even an
    // empty one.
    frm->EditUndo1->setEnabled(false);
    frm->UpdateActions();
    for (QAction* x : counted) EXPECT_EQ(x->isEnabled(), c.counted) << c.what << " " << Text(x->objectName());
    for (QAction* x : aligns) EXPECT_EQ(x->isEnabled(), c.align) << c.what << " " << Text(x->objectName());
    EXPECT_EQ(frm->EditGroupShape->isEnabled(), c.group) << c.what;
    EXPECT_EQ(frm->EditunGroupShape->isEnabled(), c.ungroup) << c.what;
    EXPECT_EQ(frm->EditLock->isEnabled(), c.lock) << c.what;
    EXPECT_EQ(frm->EditUnlock->isEnabled(), c.unlock) << c.what;
    EXPECT_TRUE(frm->EditUndo1->isEnabled()) << c.what;
    // Paste stays off in all of these cases, since no copy has been made yet.
    EXPECT_FALSE(frm->EditPaste1->isEnabled()) << c.what;
  }
  // Clears the lock the last case left on shape a before the copy.
  cad->LockShape(cad->GetShapeByNumber(a), false);
  cad->SelectShapeByNumber(a, true);
  frm->UpdateActions();
  // Copying turns paste on by itself, with no further UpdateActions call.
  frm->EditCopy1->trigger();
  EXPECT_TRUE(frm->EditPaste1->isEnabled());
}

TEST_F(DesignerTest, UndoIsDisabledWhenNothingIsLeftToTakeBack) {
  frm->SpRectangleBtn->click();
  DrawBox({100, 100}, {180, 150});
  ASSERT_EQ(cad->GetShapeCount(), 1);
  // The undo handler turns its own action off once the only shape is taken back.
  frm->EditUndo1->trigger();
  EXPECT_EQ(cad->GetShapeCount(), 0);
  EXPECT_FALSE(frm->EditUndo1->isEnabled());
  // UpdateActions enables undo with or without shapes, so the off state lasts only until the next
  // refresh.
  frm->UpdateActions();
  EXPECT_TRUE(frm->EditUndo1->isEnabled());
}

TEST_F(DesignerTest, DeleteKeepsTheOtherActionsUntilTheNextRefresh) {
  const int a = AddRect(100, 100, 200, 160);
  cad->SelectShapeByNumber(a, true);
  frm->UpdateActions();
  // Deleting does not refresh the actions. Cut and copy keep the state from the last UpdateActions
  // call, made while a shape was selected.
  frm->EditDelete1->trigger();
  EXPECT_EQ(cad->GetShapeCount(), 0);
  EXPECT_TRUE(frm->EditCut1->isEnabled());
  EXPECT_TRUE(frm->EditCopy1->isEnabled());
  frm->UpdateActions();
  EXPECT_FALSE(frm->EditCut1->isEnabled());
}

TEST_F(DesignerTest, UngroupNeedsExactlyOneShape) {
  // GroupThroughAction is the fixture's helper; the resulting group holds its two rectangles as
  // Children.
  TMyShape* group = GroupThroughAction(AddRect(100, 100, 200, 160), AddRect(300, 100, 400, 160));
  ASSERT_EQ(group->Children.size(), 2u);
  // Two shapes selected after the last refresh: the action is still enabled.
  const int c = AddRect(500, 300, 550, 350);
  // Selecting the group alone and refreshing enables ungroup. Adding c afterwards changes the
  // selection without a refresh, so the action stays enabled and its handler must check the count
  // itself.
  cad->SelectShapeByNumber(group->Number, true);
  frm->UpdateActions();
  cad->SelectShapeByNumber(c, false);
  ASSERT_EQ(cad->GetSelectedCount(), 2);
  frm->EditunGroupShape->trigger();
  // The refused ungroup is reported through a message box, which the fixture records.
  EXPECT_EQ(messages.Texts(), (Strings{"没有选择图形或者选择了太多的图形！"}));
  // Passing true leaves only the group selected, so the second ungroup goes through.
  cad->SelectShapeByNumber(group->Number, true);
  frm->UpdateActions();
  // The control counts four shapes before ungrouping and three afterwards.
  ASSERT_EQ(cad->GetShapeCount(), 4);
  frm->EditunGroupShape->trigger();
  EXPECT_EQ(cad->GetShapeCount(), 3);
  // There is still only one message, so the successful ungroup showed none.
  EXPECT_EQ(messages.Calls.size(), 1u);
}

// Locking a selection of many shapes paints the control once, not once per shape.
TEST_F(DesignerTest, LockingASelectionRepaintsOnce) {
  std::vector<int> numbers;
  // Thirty 10-by-10 rectangles 12 pixels apart, from x = 10 up to x = 368, so none of them
  // overlap.
  for (int i = 0; i < 30; ++i) numbers.push_back(AddRect(10 + 12 * i, 100, 20 + 12 * i, 110));
  for (int number : numbers) cad->SelectShapeByNumber(number, false);
  ASSERT_EQ(cad->GetSelectedCount(), 30);
  frm->UpdateActions();
  int paints = 0;
  // OnPaint counts the control's paints. It is cleared afterwards so that the lambda, which
  // captures a local, is not called once the test returns.
  cad->OnPaint = [&](TObject*) { ++paints; };
  for (QAction* action : {frm->EditLock, frm->EditUnlock}) {
    paints = 0;
    action->trigger();
    EXPECT_EQ(paints, 1) << action->objectName().toStdString();
  }
  cad->OnPaint = nullptr;
  // Locking and then unlocking leaves every shape unlocked, and with many shapes selected lock
  // stays enabled.
  for (int number : numbers) EXPECT_FALSE(cad->GetShapeByNumber(number)->Locked());
  EXPECT_TRUE(frm->EditLock->isEnabled());
}

TEST_F(DesignerTest, LockAndOptionActionsChangeTheControl) {
  const int a = AddRect(100, 100, 200, 160);
  cad->SelectShapeByNumber(a, true);
  frm->UpdateActions();
  // The lock handler refreshes the actions itself: right after it, lock is off and unlock is on.
  frm->EditLock->trigger();
  EXPECT_TRUE(cad->GetShapeByNumber(a)->Locked());
  EXPECT_FALSE(frm->EditLock->isEnabled());
  EXPECT_TRUE(frm->EditUnlock->isEnabled());
  frm->EditUnlock->trigger();
  EXPECT_FALSE(cad->GetShapeByNumber(a)->Locked());

  // The toggle is relative to the current state, so the starting value is read first.
  const bool grid = cad->GridOperation()->GridShow();
  frm->opToggleGrid->trigger();
  EXPECT_EQ(cad->GridOperation()->GridShow(), !grid);
  frm->opPixelGrid->trigger();
  EXPECT_EQ(cad->GridOperation()->GridType(), gPixel);
  frm->opLineGrid->trigger();
  EXPECT_EQ(cad->GridOperation()->GridType(), gLine);
  // Snap and SnapShape start true, so one trigger of each option turns it off.
  frm->opSnaptoGrid->trigger();
  EXPECT_FALSE(cad->Snap());
  frm->opSnaptoShape->trigger();
  EXPECT_FALSE(cad->SnapShape());
}

// ---- the inspector link ----

TEST_F(DesignerTest, InspectorFollowsTheSelectedShapeAndChosenMember) {
  frm->SpRectangleBtn->click();
  DrawBox({100, 100}, {180, 150});
  TMyShape* first = cad->GetShapeByIndex(0);
  // Completing a shape makes it the inspector's instance.
  EXPECT_EQ(frm->InspectorInstance(), first);
  frm->SpEllipseBtn->click();
  DrawBox({300, 100}, {380, 150});
  TMyShape* second = cad->GetShapeByIndex(1);
  EXPECT_EQ(frm->InspectorInstance(), second);
  // Clicking the empty page selects nothing: the control is shown.
  mouse.Click(cad, 600, 480);
  EXPECT_EQ(cad->GetSelectedCount(), 0);
  // With nothing selected, both the inspector and its combo box show the control itself.
  EXPECT_EQ(frm->InspectorInstance(), cad);
  EXPECT_EQ(frm->ComboInstance(), cad);

  // A member chosen inside a group is what the inspector shows.
  GroupThroughAction(first->Number, second->Number);
  // The point (140, 100) lies on the top edge of the first rectangle, which spans (100, 100) to
  // (180, 150), so the click picks that member inside the group. ChildChosen is the fixture's flag
  // for it.
  mouse.Click(cad, 140, 100);
  EXPECT_TRUE(ChildChosen);
  EXPECT_EQ(frm->InspectorInstance(), first);
  EXPECT_EQ(frm->ComboInstance(), first);
}

TEST_F(DesignerTest, AChosenMemberGivesWayToAShapeCompletedLater) {
  const int a = AddRect(100, 100, 200, 160);
  GroupThroughAction(a, AddRect(300, 100, 400, 160));
  mouse.Click(cad, 150, 100);
  ASSERT_TRUE(ChildChosen);
  ASSERT_EQ(frm->InspectorInstance(), cad->GetShapeByNumber(a));
  // Drawing a new shape replaces the chosen member: the inspector moves to the shape just
  // completed, the last one by index.
  frm->SpEllipseBtn->click();
  DrawBox({300, 300}, {380, 350});
  EXPECT_EQ(frm->InspectorInstance(), cad->GetShapeByIndex(cad->GetShapeCount() - 1));
}

TEST_F(DesignerTest, InspectorNeverKeepsAFreedShape) {
  // Each case removes the only shape by a different route, after which the inspector and the combo
  // must fall back to the control.
  struct Case {
    const char* what;
    std::function<void(DesignerTest&)> remove;
  } cases[] = {
      {"cut", [](DesignerTest& t) { t.frm->EditCut1->trigger(); }},
      {"undo", [](DesignerTest& t) { t.frm->EditUndo1->trigger(); }},
      {"new",
       [](DesignerTest& t) {
         // Queued answers for the two message boxes that FileNew raises, consumed in order.
         t.messages.Answers = {mrYes, mrNo};
         t.frm->FileNew->trigger();
       }},
      {"layer deletion",
       [](DesignerTest& t) {
         t.cad->DeleteLayer(t.cad->CurrentLayerId);
         // Events are flushed so that any work posted by the layer deletion runs before the
         // checks.
         QApplication::processEvents();
       }},
  };
  for (const Case& c : cases) {
    frm->SpRectangleBtn->click();
    DrawBox({100, 100}, {180, 150});
    ASSERT_EQ(frm->InspectorInstance(), cad->GetShapeByIndex(0)) << c.what;
    c.remove(*this);
    ASSERT_EQ(cad->GetShapeCount(), 0) << c.what;
    EXPECT_EQ(frm->InspectorInstance(), cad) << c.what;
    EXPECT_EQ(frm->ComboInstance(), cad) << c.what;
    // Deleting the current layer can leave none, and the next case needs a layer to draw on.
    if (cad->GetLayerCount() == 0) cad->AddLayer("Layer0", true);
  }
}

// ---- Chinese texts and glyphs ----

TEST_F(DesignerTest, EveryCaptionHasItsGlyphsInTheFontUsed) {
  // Each text is paired with the font it is drawn in, because the check is whether that font has a
  // glyph for every character.
  std::vector<std::pair<std::string, QFont>> texts;
  for (QAction* m : frm->ActionMainMenuBar1->actions()) {
    texts.emplace_back(Text(m->text()), frm->ActionMainMenuBar1->font());
    for (QAction* a : m->menu()->actions()) {
      texts.emplace_back(Text(a->text()), m->menu()->font());
      // Submenu items, such as the export entries, are drawn in the submenu's font.
      if (a->menu())
        for (QAction* s : a->menu()->actions()) texts.emplace_back(Text(s->text()), a->menu()->font());
    }
  }
  for (QAction* a : frm->Actions()) texts.emplace_back(Text(a->toolTip()), frm->font());
  // The tool tips of the tool buttons on Panel5.
  for (QAbstractButton* b : frm->Panel5->findChildren<QAbstractButton*>())
    texts.emplace_back(Text(b->toolTip()), b->font());
  // The message box texts are joined into one string, since only their characters matter to a
  // glyph check.
  texts.emplace_back("没有选择图形或者选择了太多的图形！开始画新图？文件已经修改过，你是否要保存？读文件错误不是QIRN格式文件",
                     frm->font());
  // Requiring more than 60 texts keeps the check from passing on a collection that came up short.
  ASSERT_GT(texts.size(), 60u);
  // An empty result from MissingGlyphs means every character of the text has a glyph in the font.
  for (const auto& [text, font] : texts) EXPECT_TRUE(MissingGlyphs(font, text).empty()) << text;
}

TEST(DesignerIcons, EveryGlyphRenders) {
  const QStringList names = DesignerIconNames();
  EXPECT_GE(names.size(), 60);
  for (const QString& name : names) {
    const QIcon icon = DesignerIcon(name.toLatin1().constData());
    ASSERT_FALSE(icon.isNull()) << Text(name);
    // Each icon is drawn at 24 by 24 and its pixels with any alpha are counted. More than 20 inked
    // pixels means the glyph actually rendered rather than leaving a blank square.
    const QImage image = icon.pixmap(24, 24).toImage();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(inked, 20) << Text(name);
  }
  // An unknown name yields a null icon.
  EXPECT_TRUE(DesignerIcon("no-such-glyph").isNull());
}

TEST_F(DesignerTest, NewImageShapeAsksForItsPicture) {
  const std::string picture = std::string(FIXTURES_DIR) + "/bmpsuite/g/rgb24.bmp";
  // First a real picture, then an empty answer, which the dialog returns when cancelled.
  for (const std::string& answer : {picture, std::string()}) {
    files.Answers = {answer};
    // The request count is taken before drawing, so each drawing must ask for exactly one file.
    const size_t asked = files.Requests.size();
    frm->SpImageBtn->click();
    DrawBox({100, 100}, {180, 150});
    ASSERT_EQ(files.Requests.size(), asked + 1) << answer;
    auto* image = dynamic_cast<TMyImage*>(cad->GetShapeByIndex(cad->GetShapeCount() - 1));
    ASSERT_NE(image, nullptr);
    // A cancelled dialog leaves the shape without a picture.
    const bool hasPicture = image->Bitmap() && image->Bitmap()->Width() > 0;
    EXPECT_EQ(hasPicture, !answer.empty()) << answer;
    EXPECT_EQ(frm->InspectorInstance(), image);
    // The cursor must not stay clipped to the control once the dialog is done.
    EXPECT_FALSE(CursorClipped());
  }
}

TEST_F(DesignerTest, UnreadablePictureLeavesACompleteUndoableShapeAndTheSelectTool) {
  const std::string bogus = TempFile("x.bmp");
  {
    // The QFile closes at the end of this block, so the text is on disk before the loader opens
    // it.
    QFile text(QString::fromStdString(bogus));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture\n");
  }
  files.Answers = {bogus};
  frm->SpImageBtn->click();
  DrawBox({100, 100}, {180, 150});
  ASSERT_EQ(messages.Calls.size(), 1u);  // the loader's error, shown
  ASSERT_EQ(cad->GetShapeCount(), 1);
  auto* image = dynamic_cast<TMyImage*>(cad->GetShapeByIndex(0));
  ASSERT_NE(image, nullptr);
  // The failed load still finishes the shape: no shape is left in progress, the tool is back to
  // selecting, and the addition is recorded for undo.
  EXPECT_EQ(cad->ActiveShape, nullptr);
  EXPECT_EQ(cad->ShapeTool(), SpSelecting);
  EXPECT_TRUE(frm->SelectBtn->isChecked());
  EXPECT_FALSE(CursorClipped());
  ASSERT_FALSE(cad->UndoStore.empty());
  EXPECT_EQ(cad->UndoStore.back().ActionName, "ACT_ADD");
  frm->EditUndo1->trigger();
  EXPECT_EQ(cad->GetShapeCount(), 0);
}

TEST_F(DesignerTest, ZoomBoxShowsTheWholeTextAtEveryZoomTheActionsReach) {
  // lineEdit() returns a line edit only for an editable combo box.
  QLineEdit* edit = frm->ZoomCmbBox->lineEdit();
  ASSERT_NE(edit, nullptr);
  // The window is shown so that the layout gives the line edit its real width.
  frm->show();
  QApplication::processEvents();
  // These zooms give the texts 50%, 100%, 800%, 1600%, 3200% and 6400%; the widest has six
  // characters.
  for (double zoom : {0.5, 1.0, 8.0, 16.0, 32.0, 64.0}) {
    cad->SetZoom(zoom);
    frm->ShowZoomText();
    const QString text = edit->text();
    EXPECT_EQ(text, QString::number(Round(zoom * 100)) + "%");
    // The line edit shows its text from a margin of two pixels on each side and
    // scrolls the front out of view when the text and the cursor do not fit.
    const QMargins m = edit->textMargins();
    // The room is the contents width less the text margins and the two pixels on each side. The
    // text's advance plus one pixel for the cursor must fit in it.
    const int room = edit->contentsRect().width() - m.left() - m.right() - 4;
    EXPECT_LE(QFontMetrics(edit->font()).horizontalAdvance(text) + 1, room) << text.toStdString();
  }
}

TEST_F(DesignerTest, CoordinateAndSizeLabelsShowTheirWholeText) {
  // Spaces and line breaks are removed so that the shown text can be compared with the caption,
  // however the label pads and splits it.
  auto strip = [](std::string s) {
    std::erase_if(s, [](char c) { return c == ' ' || c == '\r' || c == '\n'; });
    return s;
  };
  // lines is how many rows the label must split the caption into; a '\r' in the caption starts a
  // second row.
  struct Case {
    TLabel* label;
    std::string caption;
    size_t lines;
  } cases[] = {
      {frm->LabelXY, "(2564,2050)", 1},
      {frm->LabelXY, "(-1280,-960)", 1},
      {frm->Label1, "m=     1.56 in\rn=     0.52in", 2},
      {frm->Label1, "m=   123.45 mm\rn=    67.89mm", 2},
      {frm->Label1, "  1234.57 mm", 1},
  };
  for (const Case& c : cases) {
    auto* label = dynamic_cast<TPanelLabel*>(c.label);
    ASSERT_NE(label, nullptr);
    label->SetCaption(c.caption);
    const std::vector<std::string> lines = label->Lines();
    ASSERT_EQ(lines.size(), c.lines) << c.caption;
    std::string shown;
    for (const std::string& line : lines) shown += line;
    EXPECT_EQ(strip(shown), strip(c.caption));  // every character of the read-out
    // FittingSize is the font size the label picks to fit its text, and it must not fall below 6.
    const int size = label->FittingSize();
    EXPECT_GE(size, 6) << c.caption;
    TCanvas& canvas = label->Canvas();
    // The canvas font is set to the fitting size only while measuring and is restored afterwards,
    // leaving the label's own size as it was.
    const int wanted = canvas.Font().Size();
    canvas.Font().SetSize(size);
    int height = 0;
    for (const std::string& line : lines) {
      EXPECT_LE(canvas.TextWidth(line), label->Width()) << line;
      height += canvas.TextHeight(line);
    }
    canvas.Font().SetSize(wanted);
    EXPECT_LE(height, label->Height()) << c.caption;
    // The last line is drawn on a row of its own below the others.
    const QImage shot = label->grab().toImage();
    int ink = 0;
    // Scans the rows of the last line. With two lines of total height 30 that is rows 15 to 29;
    // with one line it is every row from 0. More than 10 pixels darker than gray 100 there means
    // the last line was drawn in its own row.
    for (int y = height * int(lines.size() - 1) / int(lines.size()); y < std::min(height, shot.height()); ++y)
      for (int x = 0; x < shot.width(); ++x) ink += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(ink, 10) << c.caption;
  }
}
