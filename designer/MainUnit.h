// The designer's main window: the drawing control in a scroll box, the menu bar
// and tool bar fed by one action list, the tool buttons on the left panel, zoom
// and panning, and the file commands. Split over MainUnit*.cpp by concern.
#pragma once

#include <QMainWindow>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ScrollBox.h"
#include "components/Services.h"
#include "control/CAD.h"

class QAction;
class QButtonGroup;
class QComboBox;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;
class TMainFrm;

// Tells the main window when the object it handed to the inspector is freed.
class TInspectedWatch : public TComponent {
 public:
  explicit TInspectedWatch(TMainFrm* Frm) : FFrm(Frm) {}
  ~TInspectedWatch() override { Watch(nullptr); }
  void Watch(TComponent* Object);
  TComponent* Watched() const { return FWatched; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TMainFrm* FFrm;
  TComponent* FWatched = nullptr;
};

// The coordinate and size read-outs of the narrow left panel: a line break in the
// text starts a new line, runs of blanks show as one, and a text still too wide
// is drawn in a smaller size, so the whole read-out is always seen.
class TPanelLabel : public TLabel {
 public:
  using TLabel::TLabel;
  // The lines as they are drawn and the font size that lets each fit the width.
  std::vector<std::string> Lines() const;
  int FittingSize();

 protected:
  void Paint() override;
};

// What the window refreshes after an action has run.
enum TActionRefresh : uint8_t { arNone = 0, arUpdate = 1, arSync = 2 };

class TMainFrm : public QMainWindow {
 public:
  explicit TMainFrm(QWidget* parent = nullptr);
  ~TMainFrm() override;

  // ---- components ----
  TMyCAD* MyCAD1 = nullptr;
  QMenuBar* ActionMainMenuBar1 = nullptr;
  QToolBar* ActionToolBar2 = nullptr;
  QWidget* Panel5 = nullptr;
  TScrollBox* ScrollBox1 = nullptr;
  QComboBox* ZoomCmbBox = nullptr;
  TLabel* LabelXY = nullptr;
  TLabel* Label1 = nullptr;
  QButtonGroup* ToolGroup = nullptr;  // the radio group of the tool buttons
  QToolButton *SelectBtn = nullptr, *RotateSelectBtn = nullptr, *SpLineBtn = nullptr, *SpRulelineBtn = nullptr,
              *SpEllipseBtn = nullptr, *SpRectangleBtn = nullptr, *SpPolyLineBtn = nullptr,
              *SpPolygonBtn = nullptr, *SpArcBtn = nullptr, *SpeedButton1 = nullptr, *SpTextBtn = nullptr,
              *SpImageBtn = nullptr, *SpeedButton4 = nullptr, *SpeedButton6 = nullptr, *ZoomIn = nullptr,
              *ZoomOut = nullptr, *DragBtn = nullptr, *SpeedButton3 = nullptr;

  // ---- the action list (MainActionManager), in its order ----
  QAction *FileNew = nullptr, *FileOpen = nullptr, *FileOpenlib = nullptr, *FileSaveAs = nullptr,
          *ExptWMFFile = nullptr, *ExptDxfFile = nullptr, *ExptBitmapFile = nullptr, *ExptJPGFile = nullptr,
          *FileLoadblock = nullptr, *ImportDxf = nullptr, *FilePageSetup = nullptr, *FilePrintSetup = nullptr,
          *FilePrint = nullptr, *FileExit = nullptr, *EditCopy1 = nullptr, *EditCut1 = nullptr,
          *EditPaste1 = nullptr, *EditUndo1 = nullptr, *EditDelete1 = nullptr, *EditGroupShape = nullptr,
          *EditunGroupShape = nullptr, *EditSendToBack = nullptr, *EditBringtoFront = nullptr,
          *EditSendBackByStep = nullptr, *EditBringtoFrontByStep = nullptr, *EditLock = nullptr,
          *EditUnlock = nullptr, *IsFlipVert = nullptr, *IsFlipHorz = nullptr, *AlignAlignLeft = nullptr,
          *AlignAlignRight = nullptr, *AlignAlignTop = nullptr, *AlignAlignBottom = nullptr,
          *AlignAlignHorCenter = nullptr, *AlignAlignVertCenter = nullptr, *opToggleGrid = nullptr,
          *opLineGrid = nullptr, *opPixelGrid = nullptr, *opSnaptoGrid = nullptr, *opSnaptoShape = nullptr,
          *zmZoomin = nullptr, *zmZoomout = nullptr, *Nicefit = nullptr, *wndInspector = nullptr,
          *wndLayer = nullptr, *wndLib = nullptr, *AboutAbout = nullptr;
  // Every action in list order; each carries the properties "category", "caption"
  // and "hint" (the whole hint, short and long part).
  const std::vector<QAction*>& Actions() const { return FActions; }

  // ---- state ----
  std::string CurrentFileName;
  TPoint BandStart, BandEnd;
  bool BandActive = false;

  // ---- window handlers ----
  void FormCreate();
  void FormShow();
  void FormActivate();
  void FormResize();
  bool FormCloseQuery();
  void FormKeyDown(int Key);

  void UpdateActions();
  void SyncInspector();
  void CentreDrawing();

  // ---- the drawing control's events ----
  void MyCAD1ShapeAdded(TMyShape*& AShape, int ShapeCount);
  void MyCAD1ShapeSelected(TMyShape* LastSelectedShape, TMyShape* SelectedShape);
  void MyCAD1ChildShapeSelected(TMyShape* SelectedChildShape, bool& AcceptSelect);
  void MyCAD1ActionToolToSelecting();
  void MyCAD1DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
  void MyCAD1DragDrop(TObject* Source, int X, int Y);
  void MyCAD1MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void MyCAD1MouseMove(TShiftState Shift, int X, int Y);
  void MyCAD1MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);

  // ---- zoom and panning (MainUnitZoom.cpp) ----
  void ZoomCmbBoxChange(int ItemIndex);
  void zmZoominExecute();
  void zmZoomoutExecute();
  void NicefitExecute();
  void ShowZoomText();

  // ---- file commands (MainUnitFile.cpp) ----
  bool AskToSave();
  void FileNewExecute();
  void FileOpenExecute();
  void FileOpenAccept(const std::string& FileName);
  void FileSaveAsExecute();
  // Saves under FileName and makes it the drawing's name; false when not saved.
  bool FileSaveAsAccept(const std::string& FileName);
  void FileOpenlibExecute();
  void FileLoadblockExecute();
  void ImportDxfExecute();
  void ImportDxfAccept(const std::string& FileName);
  void ExportExecute(QAction* Action);
  void FilePrintExecute();
  void FilePrintSetupExecute();
  // The folder of the program file, with a trailing separator.
  static std::string ProgramFolder();

  // ---- the side windows (MainUnitWindows.cpp) ----
  // Hands an object to the inspector's Root and Instance setters.
  void InspectObject(TComponent* Object);
  // The object the inspector shows, and the one its combo box has selected.
  TComponent* InspectorInstance() const;
  TComponent* ComboInstance() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  friend class TInspectedWatch;
  struct TActionSpec;
  static const std::vector<TActionSpec>& ActionSpecs();

  void CreateLayout();
  void CreateToolButtons();
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void StoreControlSettings();
  void WireControlEvents();
  QToolButton* MakeToolButton(const char* Name, const char* Hint, const char* Icon, int Col, int Row,
                              bool InGroup);
  // Runs an action's handler; errors go to the application's default handler.
  void RunAction(QAction* Action, void (TMainFrm::*Run)(), uint8_t Refresh);

  // Edit, align, option and window handlers (MainUnitActions.cpp).
  void EditCopy1Execute();
  void EditCut1Execute();
  void EditPaste1Execute();
  void EditUndo1Execute();
  void EditDelete1Execute();
  void EditGroupShapeExecute();
  void EditunGroupShapeExecute();
  void EditSendToBackExecute();
  void EditBringtoFrontExecute();
  void EditSendBackByStepExecute();
  void EditBringtoFrontByStepExecute();
  void EditLockExecute();
  // Locks or unlocks each selected shape, repainting and refreshing after each.
  void LockSelection(bool Locked);
  void EditUnlockExecute();
  void IsFlipVertExecute();
  void IsFlipHorzExecute();
  void AlignAlignLeftExecute();
  void AlignAlignRightExecute();
  void AlignAlignTopExecute();
  void AlignAlignBottomExecute();
  void AlignAlignHorCenterExecute();
  void AlignAlignVertCenterExecute();
  void opToggleGridExecute();
  void opLineGridExecute();
  void opPixelGridExecute();
  void opSnaptoGridExecute();
  void opSnaptoShapeExecute();
  void FilePageSetupExecute();
  void FileExitExecute();
  void wndInspectorExecute();
  void wndLayerExecute();
  void wndLibExecute();
  void AboutAboutExecute();
  void ExptWMFFileExecute() { ExportExecute(ExptWMFFile); }
  void ExptDxfFileExecute() { ExportExecute(ExptDxfFile); }
  void ExptBitmapFileExecute() { ExportExecute(ExptBitmapFile); }
  void ExptJPGFileExecute() { ExportExecute(ExptJPGFile); }

  // Keeps the inspector and its combo box off freed shapes: the inspected shape is
  // watched for its end, and a changed shape list refills the combo box.
  void InspectedObjectFreed();
  void RepointInspector();
  // SyncInspector's last steps: the combo box and then the inspector show Target.
  void SetComboAndInspector(TComponent* Target);
  // Asks for the picture of a new image shape (MainUnitFile.cpp).
  void AskImagePicture(TMyShape* Shape);
  // The dialog settings each file action owns, made on first use.
  TFileDialogOptions& DialogOf(QAction* Action);
  bool RunFileDialog(QAction* Action, bool Save, std::string& FileName);
  // SaveToFile with its errors shown; false when nothing was saved.
  bool SaveDrawing(const std::string& FileName);
  // The Save As dialog and its save; false when cancelled or not saved.
  bool SaveAsDialog();
  // The layer and library windows' parts in the file commands.
  void RefreshLayerWindow();
  void OpenLibraryFile(const std::string& FileName);
  bool ShapeListChanged() const;
  void RememberShapeList();

  // Hand tool and zoom bands (MainUnitZoom.cpp).
  void BandZoomRelease(int X, int Y, double Factor, bool AboutBandMiddle);
  void HandMove(int X, int Y);

  std::vector<QAction*> FActions;
  std::map<const QAction*, TFileDialogOptions> FDialogs;
  TFileDialogOptions FPictureDialog;
  std::unique_ptr<TInspectedWatch> FWatch;
  std::vector<const TMyShape*> FListedShapes;
  bool FRepointQueued = false;
};

extern TMainFrm* MainFrm;

// The group member last chosen in the drawing, read by SyncInspector.
extern bool ChildChosen;
extern int ChosenChildIndex;

// Creates the program's windows in their order (the main window first, shown as
// soon as it exists) and frees them again; the program and the tests use both.
void CreateDesignerForms(bool ShowMaximized);
void DestroyDesignerForms();
