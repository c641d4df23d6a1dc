// The action list of the main window, the menu bar and tool bar it feeds, and the
// handlers of the edit, align, option and window actions.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <set>

#include "graphics/FontNames.h"
#include "MainUnit.h"
#include "MainUnitIcons.h"
#include "components/Services.h"
#include "shapes/Shape.h"

// One row of the action table: CreateActions turns each row into a QAction, stores it through
// Member, takes its text, tips, keys and icon from the strings, and connects it to Run, with
// Refresh telling RunAction what to bring up to date afterwards.
struct TMainFrm::TActionSpec {
  // A pointer to a TMainFrm member: CreateActions writes the new QAction into that field, so the
  // menus, the tool bar and the handlers can reach the action by name, for example EditUndo1.
  QAction* TMainFrm::*Member;
  const char* Name;
  const char* Category;
  const char* Caption;
  const char* Hint;
  const char* Key;          // the action's own key
  const char* MenuCaption;  // empty: the action is on the tool bar only
  // Tried before Key, so a MenuKey keeps its place when two rows want the same key.
  const char* MenuKey;      // the key the menu item shows when it differs
  const char* Icon;
  void (TMainFrm::*Run)();
  // A mask of arUpdate and arSync, or arNone. EditGroupShape has arUpdate | arSync, so RunAction
  // calls UpdateActions and then SyncInspector after grouping.
  uint8_t Refresh;
};

// The table is a function-local static, built on the first call and shared after that. The order
// of its rows is the order in which actions are created, and it decides which action keeps a key
// that two rows name.
const std::vector<TMainFrm::TActionSpec>& TMainFrm::ActionSpecs() {
  using M = TMainFrm;
  // Shared by the four export rows. The '|' splits it into the tool tip "Save As" and the status
  // tip after it.
  static const char* const kExportHint = "Save As|Saves the active file with a new name";
  static const std::vector<TActionSpec> specs = {
      {&M::FileNew, "FileNew", "File", "&New", "新建", "", "新建(&Z)", "", "new", &M::FileNewExecute, arNone},
      {&M::FileOpen, "FileOpen", "File", "&Open...", "打开", "Ctrl+O", "打开(&Y)...", "", "open",
       &M::FileOpenExecute, arNone},
      {&M::FileOpenlib, "FileOpenlib", "File", "&Open Lib", "打开库", "Ctrl+L", "打开库(&X)", "", "openlib",
       &M::FileOpenlibExecute, arNone},
      {&M::FileSaveAs, "FileSaveAs", "File", "Save &As...", "另存为", "", "另存为(&W)...", "", "saveas",
       &M::FileSaveAsExecute, arNone},
      {&M::ExptWMFFile, "ExptWMFFile", "Export", "WMF file", kExportHint, "", "&WMF 文件", "", "export_wmf",
       &M::ExptWMFFileExecute, arNone},
      {&M::ExptDxfFile, "ExptDxfFile", "Export", "DXF file", kExportHint, "", "&DXF 文件", "", "export_dxf",
       &M::ExptDxfFileExecute, arNone},
      {&M::ExptBitmapFile, "ExptBitmapFile", "Export", "Bitmap file", kExportHint, "", "&Bitmap 文件", "",
       "export_bmp", &M::ExptBitmapFileExecute, arNone},
      {&M::ExptJPGFile, "ExptJPGFile", "Export", "JPEG file", kExportHint, "", "&JPEG 文件", "", "export_jpg",
       &M::ExptJPGFileExecute, arNone},
      {&M::FileLoadblock, "FileLoadblock", "File", "Import QIRN file", "Import|Import QIRN file", "Ctrl+B",
       "导入QIRN文件(&T)", "Ctrl+T", "importblock", &M::FileLoadblockExecute, arNone},
      {&M::ImportDxf, "ImportDxf", "File", "Import from AUTOCAD R12 DXF", "Open|Opens an existing file", "Ctrl+O",
       "导入AUTOCAD R12 DXF格式文件(&A)", "Ctrl+D", "importdxf", &M::ImportDxfExecute, arNone},
      {&M::FilePageSetup, "FilePageSetup", "File", "Pa&ge Setup", "页面设置", "", "页面设置(&U)", "", "pagesetup",
       &M::FilePageSetupExecute, arNone},
      {&M::FilePrintSetup, "FilePrintSetup", "File", "Print Set&up...", "打印机设置", "", "打印机设置(&S)", "",
       "printsetup", &M::FilePrintSetupExecute, arNone},
      {&M::FilePrint, "FilePrint", "File", "&Print", "打印预览", "", "打印(&R)", "", "print", &M::FilePrintExecute,
       arNone},
      {&M::FileExit, "FileExit", "File", "E&xit", "Exit|Quits the application", "", "退出(&Q)", "Ctrl+E", "exit",
       &M::FileExitExecute, arNone},
      {&M::EditCopy1, "EditCopy1", "Edit", "&Copy", "复制", "Ctrl+C", "拷贝(&Z)", "", "copy", &M::EditCopy1Execute,
       arUpdate},
      {&M::EditCut1, "EditCut1", "Edit", "Cu&t", "剪切", "Ctrl+X", "剪切(&Y)", "", "cut", &M::EditCut1Execute,
       arUpdate},
      {&M::EditPaste1, "EditPaste1", "Edit", "&Paste", "粘帖", "Ctrl+V", "粘贴(&X)", "", "paste",
       &M::EditPaste1Execute, arUpdate},
      {&M::EditUndo1, "EditUndo1", "Edit", "&Undo", "撤消", "Ctrl+Z", "撤消(&W)", "", "undo", &M::EditUndo1Execute,
       arNone},
      {&M::EditDelete1, "EditDelete1", "Edit", "&Delete", "删除", "Del", "删除(&V)", "", "delete",
       &M::EditDelete1Execute, arSync},
      {&M::EditGroupShape, "EditGroupShape", "Edit", "GroupShape", "组合图形", "", "组合图形(&U)", "", "group",
       &M::EditGroupShapeExecute, arUpdate | arSync},
      {&M::EditunGroupShape, "EditunGroupShape", "Edit", "unGroupShape", "取消组合", "", "取消组合(&T)", "",
       "ungroup", &M::EditunGroupShapeExecute, arUpdate | arSync},
      {&M::EditSendToBack, "EditSendToBack", "Edit", "SendToBack", "移到最后", "", "移到最后(&S)", "", "sendtoback",
       &M::EditSendToBackExecute, arUpdate},
      {&M::EditBringtoFront, "EditBringtoFront", "Edit", "BringtoFront", "移到最前", "", "移到最前(&R)", "",
       "bringtofront", &M::EditBringtoFrontExecute, arUpdate},
      {&M::EditSendBackByStep, "EditSendBackByStep", "Edit", "SendBackbyStep", "向后移一层", "", "", "",
       "sendbackbystep", &M::EditSendBackByStepExecute, arNone},
      {&M::EditBringtoFrontByStep, "EditBringtoFrontByStep", "Edit", "BringtoFrontByStep", "向前移一层", "", "", "",
       "bringfrontbystep", &M::EditBringtoFrontByStepExecute, arNone},
      {&M::EditLock, "EditLock", "Edit", "Lock", "锁定", "", "锁定图形(&Q)", "", "lock", &M::EditLockExecute,
       arNone},
      {&M::EditUnlock, "EditUnlock", "Edit", "Unlock", "解锁", "", "解除锁定(&P)", "", "unlock",
       &M::EditUnlockExecute, arNone},
      {&M::IsFlipVert, "IsFlipVert", "Edit", "垂直翻转", "垂直翻转", "", "垂直翻转(&O)", "", "flipvert",
       &M::IsFlipVertExecute, arNone},
      {&M::IsFlipHorz, "IsFlipHorz", "Edit", "水平翻转", "水平翻转", "", "水平翻转(&N)", "", "fliphorz",
       &M::IsFlipHorzExecute, arNone},
      {&M::AlignAlignLeft, "AlignAlignLeft", "Align", "AlignLeft", "左对齐", "", "左对齐(&Z)", "", "alignleft",
       &M::AlignAlignLeftExecute, arNone},
      {&M::AlignAlignRight, "AlignAlignRight", "Align", "AlignRight", "右对齐", "", "右对齐(&Y)", "", "alignright",
       &M::AlignAlignRightExecute, arNone},
      {&M::AlignAlignTop, "AlignAlignTop", "Align", "AlignTop", "顶端对齐", "", "顶端对齐(&X)", "", "aligntop",
       &M::AlignAlignTopExecute, arNone},
      {&M::AlignAlignBottom, "AlignAlignBottom", "Align", "AlignBottom", "底端对齐", "", "底顶对齐(&W)", "",
       "alignbottom", &M::AlignAlignBottomExecute, arNone},
      {&M::AlignAlignHorCenter, "AlignAlignHorCenter", "Align", "Align Horizontal Center", "垂直居中", "",
       "水平居中(&V)", "", "alignhcenter", &M::AlignAlignHorCenterExecute, arNone},
      {&M::AlignAlignVertCenter, "AlignAlignVertCenter", "Align", "Align Vertical Center", "水平居中", "",
       "垂直居中(&U)", "", "alignvcenter", &M::AlignAlignVertCenterExecute, arNone},
      {&M::opToggleGrid, "opToggleGrid", "Option", "ToggleGrid", "显示网格", "", "显示网格(&Z)", "", "grid",
       &M::opToggleGridExecute, arNone},
      {&M::opLineGrid, "opLineGrid", "Option", "LineGrid", "线型网格", "", "线型网格(&Y)", "", "linegrid",
       &M::opLineGridExecute, arNone},
      {&M::opPixelGrid, "opPixelGrid", "Option", "PixelGrid", "点形网格", "", "点型网格(&X)", "", "pixelgrid",
       &M::opPixelGridExecute, arNone},
      {&M::opSnaptoGrid, "opSnaptoGrid", "Option", "SnaptoGrid", "对齐对网格", "", "对齐到网格(&W)", "",
       "snapgrid", &M::opSnaptoGridExecute, arNone},
      {&M::opSnaptoShape, "opSnaptoShape", "Option", "SnaptoShape", "对齐到图形", "", "对齐到图形(&V)", "",
       "snapshape", &M::opSnaptoShapeExecute, arNone},
      {&M::zmZoomin, "zmZoomin", "Zoom", "Zoomin", "放大", "", "放大(&Z)", "", "zoomin", &M::zmZoominExecute,
       arNone},
      {&M::zmZoomout, "zmZoomout", "Zoom", "Zoomout", "缩小", "", "缩小(&Y)", "", "zoomout", &M::zmZoomoutExecute,
       arNone},
      {&M::Nicefit, "Nicefit", "Zoom", "Nicefit", "", "", "自动适应(&X)", "", "nicefit", &M::NicefitExecute,
       arNone},
      {&M::wndInspector, "wndInspector", "Window", "Inspector", "", "F11", "属性窗口(&Z)", "", "inspector",
       &M::wndInspectorExecute, arNone},
      {&M::wndLayer, "wndLayer", "Window", "Layer Manager", "", "", "图层管理窗口(&Y)", "", "layer",
       &M::wndLayerExecute, arNone},
      {&M::wndLib, "wndLib", "Window", "Library", "", "", "库管理窗口(&X)", "", "library", &M::wndLibExecute,
       arNone},
      {&M::AboutAbout, "AboutAbout", "About", "About", "", "", "关于(&Z)", "", "about", &M::AboutAboutExecute,
       arNone},
  };
  // A reference to the static table, so callers never copy it.
  return specs;
}

// Every action runs through here: the handler, then the refreshes its flags ask for, then a
// re-pointing of the inspector if the shape list differs from the one last remembered. An
// exception from any of these goes to the application's handler and does not propagate into the Qt
// signal that called this.
void TMainFrm::RunAction(QAction* Action, void (TMainFrm::*Run)(), uint8_t Refresh) {
  try {
    (this->*Run)();
    // When a row has both flags, the actions are updated before the inspector is synced.
    if (Refresh & arUpdate) UpdateActions();
    if (Refresh & arSync) SyncInspector();
    // Operations that free shapes (Cut, Undo, New, ...) must not leave the
    // inspector on one of them.
    if (ShapeListChanged()) RepointInspector();
  } catch (const std::exception& ex) {
    // The exception also skips the inspector check, since that check follows the handler inside
    // the try.
    Application->HandleException(ex);
  }
}

// This fills the action members through each row's Member. CreateMenus and CreateToolBar read
// those members, so they must run after this.
void TMainFrm::CreateActions() {
  // A key works for the first action that claims it; a later action's claim is
  // dropped, since Qt would fire neither action for a key two of them hold.
  std::set<QKeySequence> taken;
  for (const TActionSpec& entry : ActionSpecs()) {
    // A row with an empty MenuCaption shows Caption instead. EditSendBackByStep, for example,
    // shows "SendBackbyStep".
    const bool inMenu = *entry.MenuCaption != '\0';
    auto* a = new QAction(QString::fromUtf8(inMenu ? entry.MenuCaption : entry.Caption), this);
    a->setObjectName(entry.Name);
    // The raw row strings are kept as dynamic properties on the action, next to the tips split
    // from them below.
    a->setProperty("category", QString::fromUtf8(entry.Category));
    a->setProperty("caption", QString::fromUtf8(entry.Caption));
    a->setProperty("hint", QString::fromUtf8(entry.Hint));
    const QString hint = QString::fromUtf8(entry.Hint);
    // The text before the first '|' becomes the tool tip. A hint without '|', such as EditCopy1's,
    // is used whole.
    a->setToolTip(hint.section('|', 0, 0));
    // The text after the first '|' becomes the status tip, for example "Saves the active file with
    // a new name"; a hint without '|' is used whole here too.
    a->setStatusTip(hint.contains('|') ? hint.section('|', 1) : hint);
    // DesignerIcon gives an empty icon for a name with no glyph, so a missing glyph leaves the
    // action without an icon and raises no error.
    a->setIcon(DesignerIcon(entry.Icon));
    QList<QKeySequence> keys;
    // MenuKey comes before Key. ImportDxf, for example, asks for Ctrl+D and then Ctrl+O; FileOpen
    // took Ctrl+O earlier, so ImportDxf keeps only Ctrl+D. FileLoadblock keeps both Ctrl+T and
    // Ctrl+B.
    for (const char* k : {entry.MenuKey, entry.Key}) {
      // An empty string means no key in that slot.
      if (!*k) continue;
      QKeySequence seq(QString::fromLatin1(k));
      // insert's second is false when an earlier action already holds the key, and then this
      // action does not get it.
      if (taken.insert(seq).second) keys << seq;
    }
    a->setShortcuts(keys);
    // The keys fire while focus is anywhere inside the main window, including its child widgets.
    a->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the window itself keeps its keys working whether or not a menu or the
    // tool bar also holds it.
    addAction(a);
    this->*entry.Member = a;
    // FActions holds every created action in table order.
    FActions.push_back(a);
    auto run = entry.Run;
    const uint8_t refresh = entry.Refresh;
    // run and refresh are copied into the lambda, so the connection does not depend on the table
    // row. With this as the context object, the connection ends when the window is destroyed.
    connect(a, &QAction::triggered, this, [this, a, run, refresh] { RunAction(a, run, refresh); });
  }
  // These ten start disabled. All other actions, EditUndo1 among them, start enabled.
  for (QAction* a : {EditCut1, EditCopy1, EditPaste1, EditDelete1, EditGroupShape, EditunGroupShape, EditSendToBack,
                     EditBringtoFront, EditLock, EditUnlock})
    a->setEnabled(false);
}

void TMainFrm::CreateMenus() {
  ActionMainMenuBar1 = menuBar();
  ActionMainMenuBar1->setObjectName("ActionMainMenuBar1");
  // One font object serves the bar and every menu, and each submenu also gets it through the
  // lambda below.
  const QFont menuFont = WindowFont("宋体", 9);
  ActionMainMenuBar1->setFont(menuFont);
  // A null parent puts the menu on the menu bar, otherwise it becomes a submenu. A null item
  // becomes a separator.
  auto menu = [&](QMenu* parent, const char* title, std::initializer_list<QAction*> items) {
    QMenu* m = parent ? parent->addMenu(QString::fromUtf8(title)) : ActionMainMenuBar1->addMenu(QString::fromUtf8(title));
    m->setFont(menuFont);
    for (QAction* a : items) {
      if (a)
        m->addAction(a);
      else
        m->addSeparator();
    }
    return m;
  };
  // The File menu is built in two steps: the export submenu has to sit after the first separator,
  // and the lambda cannot place a submenu among its items. The loop below then appends the rest.
  QMenu* file = menu(nullptr, "文件(&F)", {FileNew, FileOpen, FileOpenlib, FileSaveAs, nullptr});
  menu(file, "导出(&V)", {ExptWMFFile, ExptDxfFile, ExptBitmapFile, ExptJPGFile});
  // The casts give the braced list one element type. With a bare nullptr the list could not be
  // deduced as QAction*.
  for (QAction* a : {FileLoadblock, ImportDxf, (QAction*)nullptr, FilePageSetup, FilePrintSetup, (QAction*)nullptr,
                     FilePrint, (QAction*)nullptr, FileExit}) {
    if (a)
      file->addAction(a);
    else
      file->addSeparator();
  }
  // The two by-step actions are left out here, as their rows have no MenuCaption; they appear only
  // on the tool bar.
  menu(nullptr, "编辑(&E)",
       {EditCopy1, EditCut1, EditPaste1, EditUndo1, EditDelete1, nullptr, EditGroupShape, EditunGroupShape, nullptr,
        EditSendToBack, EditBringtoFront, nullptr, EditLock, EditUnlock, IsFlipVert, IsFlipHorz});
  menu(nullptr, "排列(&L)",
       {AlignAlignLeft, AlignAlignRight, AlignAlignTop, AlignAlignBottom, AlignAlignHorCenter, AlignAlignVertCenter});
  menu(nullptr, "选项(&O)", {opToggleGrid, opLineGrid, opPixelGrid, nullptr, opSnaptoGrid, opSnaptoShape});
  menu(nullptr, "缩放(&Y)", {zmZoomin, zmZoomout, Nicefit});
  menu(nullptr, "窗口(&W)", {wndInspector, wndLayer, wndLib});
  menu(nullptr, "关于(&A)", {AboutAbout});
}

void TMainFrm::CreateToolBar() {
  // The title also names the bar in the window's tool bar context menu. It cannot be moved, per
  // the setting below.
  ActionToolBar2 = addToolBar("ActionToolBar2");
  ActionToolBar2->setObjectName("ActionToolBar2");
  ActionToolBar2->setToolButtonStyle(Qt::ToolButtonIconOnly);
  ActionToolBar2->setIconSize(QSize(20, 20));
  ActionToolBar2->setMovable(false);
  // These are the same QAction objects the menus hold, so a key, an enabled state or a check shows
  // in both places. A null entry becomes a separator.
  const std::initializer_list<QAction*> items = {
      FileNew, FileOpen, FileOpenlib, FileSaveAs, FilePageSetup, FilePrintSetup, FilePrint, nullptr,
      EditCopy1, EditCut1, EditPaste1, EditUndo1, EditDelete1, EditLock, EditUnlock, nullptr,
      EditGroupShape, EditunGroupShape, EditSendToBack, EditBringtoFront, EditSendBackByStep,
      EditBringtoFrontByStep, nullptr, AlignAlignTop, AlignAlignBottom, AlignAlignLeft, AlignAlignRight,
      AlignAlignHorCenter, AlignAlignVertCenter, nullptr, IsFlipHorz, IsFlipVert, nullptr, zmZoomin, zmZoomout,
      nullptr, opToggleGrid, opLineGrid, opPixelGrid, opSnaptoGrid, opSnaptoShape};
  for (QAction* a : items) {
    if (a)
      ActionToolBar2->addAction(a);
    else
      ActionToolBar2->addSeparator();
  }
}

// ---- edit ----

void TMainFrm::EditCopy1Execute() { MyCAD1->CopyToClipboard(); }
void TMainFrm::EditCut1Execute() { MyCAD1->CutToClipboard(); }
void TMainFrm::EditPaste1Execute() { MyCAD1->PasteFromClipboard(); }
// Undo's row has arNone, so RunAction adds no refresh of its own. This handler does the updates
// itself, in the order it needs.
void TMainFrm::EditUndo1Execute() {
  const int left = MyCAD1->Undo();
  // The step taken back may have changed the selection and the shapes: the actions
  // and the inspector follow, as after Delete, before Undo's own state is set.
  UpdateActions();
  SyncInspector();
  // A result of -1 from Undo disables the action; any other value enables it again.
  EditUndo1->setEnabled(left != -1);
}
// Delete's row asks only for arSync. If the deletion freed shapes, RunAction's list comparison
// re-points the inspector.
void TMainFrm::EditDelete1Execute() { MyCAD1->DeleteSelectedShapes(); }
void TMainFrm::EditGroupShapeExecute() { MyCAD1->GroupSelectedShapes(); }

void TMainFrm::EditunGroupShapeExecute() {
  // Ungrouping needs exactly one selected shape. With none, or with two or more, only a message is
  // shown.
  if (MyCAD1->GetSelectedCount() == 1)
    MyCAD1->UngroupShape(MyCAD1->GetSelectedShape(), true);
  else
    ShowMessage("没有选择图形或者选择了太多的图形！");
}

// The stacking commands act on the one shape GetSelectedShape returns, not on the whole selection.
void TMainFrm::EditSendToBackExecute() { MyCAD1->SendShapeToBack(MyCAD1->GetSelectedShape(), true); }
void TMainFrm::EditBringtoFrontExecute() { MyCAD1->BringShapeToFront(MyCAD1->GetSelectedShape(), true); }
void TMainFrm::EditSendBackByStepExecute() { MyCAD1->SendShapeToBackByStep(MyCAD1->GetSelectedShape(), true); }
void TMainFrm::EditBringtoFrontByStepExecute() {
  MyCAD1->BringShapeToFrontByStep(MyCAD1->GetSelectedShape(), true);
}

// Shared by Lock and Unlock. It acts on every selected shape, unlike the stacking commands.
void TMainFrm::LockSelection(bool Locked) {
  TArrMyShape selection;
  MyCAD1->GetSelectedShapes(selection);
  // With nothing selected there is no repaint and no action update.
  if (selection.empty()) return;
  for (TMyShape* s : selection) MyCAD1->LockShape(s, Locked);
  // One repaint for the whole selection: one per shape costs a whole repaint each.
  MyCAD1->Repaint();
  // Called here because the Lock and Unlock rows carry arNone.
  UpdateActions();
}

void TMainFrm::EditLockExecute() { LockSelection(true); }
void TMainFrm::EditUnlockExecute() { LockSelection(false); }

// Both flips act on GetSelectedShape only, and their rows request no refresh.
void TMainFrm::IsFlipVertExecute() { MyCAD1->FlipShapeVert(MyCAD1->GetSelectedShape()); }
void TMainFrm::IsFlipHorzExecute() { MyCAD1->FlipShapeHorz(MyCAD1->GetSelectedShape()); }

// ---- align ----

void TMainFrm::AlignAlignLeftExecute() { MyCAD1->AlignLeft(); }
// Each alignment is left entirely to the control; the rows request no refresh.
void TMainFrm::AlignAlignRightExecute() { MyCAD1->AlignRight(); }
void TMainFrm::AlignAlignTopExecute() { MyCAD1->AlignTop(); }
void TMainFrm::AlignAlignBottomExecute() { MyCAD1->AlignBottom(); }
void TMainFrm::AlignAlignHorCenterExecute() { MyCAD1->AlignHorzCenter(); }
void TMainFrm::AlignAlignVertCenterExecute() { MyCAD1->AlignVertCenter(); }

// ---- options: the grid's setters only store, so the page is painted again here
// (no shape moved: the boxes are not compared); snapping shows nothing ----

void TMainFrm::opToggleGridExecute() {
  // Reads the current visibility and stores its inverse, so each trigger toggles it.
  MyCAD1->GridOperation()->SetGridShow(!MyCAD1->GridOperation()->GridShow());
  MyCAD1->InvalidateView();
}
void TMainFrm::opLineGridExecute() {
  // Switching the grid type does not change whether the grid is shown.
  MyCAD1->GridOperation()->SetGridType(gLine);
  MyCAD1->InvalidateView();
}
void TMainFrm::opPixelGridExecute() {
  MyCAD1->GridOperation()->SetGridType(gPixel);
  MyCAD1->InvalidateView();
}
// Toggles snapping by storing the inverse of the current value; nothing is repainted.
void TMainFrm::opSnaptoGridExecute() { MyCAD1->SetSnap(!MyCAD1->Snap()); }
void TMainFrm::opSnaptoShapeExecute() { MyCAD1->SetSnapShape(!MyCAD1->SnapShape()); }

// close() goes through the window's normal close handling, which is not the same as ending the
// application at once.
void TMainFrm::FileExitExecute() { close(); }
