// The file commands: new drawing, open, save as, the save question that guards
// them and closing, libraries, block import, exports, DXF import and printing.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <memory>

#include "MainUnit.h"
#include "graphics/Printers.h"
#include "components/Services.h"
#include "document/SafeFile.h"
#include "io/Streams.h"
#include "routines/BitmapRoutines.h"
#include "shapes/Shape.h"

#if __has_include("DXFExportImport.h")
#include "DXFExportImport.h"
#define ORDELYN_HAS_DXF_IMPORT 1
#endif

namespace {

const char* const kNoName = "NoName.QIRN";

bool FileExists(const std::string& name) {
  const QFileInfo info(QString::fromUtf8(name.data(), qsizetype(name.size())));
  return info.exists() && info.isFile();
}

std::string FolderOf(const std::string& name) {
  const QString dir = QFileInfo(QString::fromUtf8(name.data(), qsizetype(name.size()))).absolutePath();
  return (dir + QDir::separator()).toStdString();
}

}  // namespace

std::string TMainFrm::ProgramFolder() {
  const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
  return (dir + QDir::separator()).toStdString();
}

TFileDialogOptions& TMainFrm::DialogOf(QAction* Action) {
  auto it = FDialogs.find(Action);
  if (it != FDialogs.end()) return it->second;
  struct Setting {
    QAction* Action;
    const char* DefaultExt;
    const char* Filter;
    const char* Title;
    const char* FileName;
  };
  const Setting settings[] = {
      {FileOpen, "qirn", "QIRN drawing file (*.qirn)|*.qirn", "", ""},
      {FileSaveAs, "qirn", "QIRN drawing file(*.qirn)|*.qirn", "", ""},
      {FileOpenlib, "lib", "QIRN library file(s)|*.lib", "", ""},
      // A description without a pattern: the proposed name "*.qirn" filters.
      {FileLoadblock, "qirn", "QIRN drawing file|*.qirn", "Please select a QIRN drawing file  to insert", "*.qirn"},
      {ImportDxf, "dxf", "AutoCAD DXF R12 file (*.dxf)|*.dxf", "", ""},
      {ExptBitmapFile, "bmp", "Windows Bitmap (*.bmp)|*.bmp", "Export to bitmap file", ""},
      {ExptWMFFile, "wmf", "Windows meta file (*.wmf)|*.wmf", "Export to WMF file", ""},
      {ExptJPGFile, "jpg", "Jpeg file(*.jpg)|*.jpg", "Export to JPEG file", ""},
      {ExptDxfFile, "dxf", "AutoCAD DXF file(*.dxf)|*.dxf", "Export to DXF file", ""},
  };
  TFileDialogOptions options;
  for (const Setting& s : settings) {
    if (s.Action != Action) continue;
    options.DefaultExt = s.DefaultExt;
    options.Filter = s.Filter;
    options.Title = s.Title;
    options.FileName = s.FileName;
  }
  return FDialogs.emplace(Action, options).first->second;
}

bool TMainFrm::RunFileDialog(QAction* Action, bool Save, std::string& FileName) {
  TFileDialogOptions& options = DialogOf(Action);
  const bool ok = Save ? PromptForSaveFile(options) : PromptForOpenFile(options);
  if (ok) FileName = options.FileName;
  return ok;
}

// ---- the save question ----

bool TMainFrm::AskToSave() {
  if (!MyCAD1->Modified) return true;
  const TModalResult answer = MessageDlg("文件 [" + CurrentFileName + "] 已经修改过，你是否要保存？", mtConfirmation,
                                         {mbYes, mbNo, mbCancel});
  if (answer == mrNo) return true;
  if (answer != mrYes) return false;
  // Proceeding is only safe when the drawing was really saved: a cancelled dialog
  // or a failed save keeps the changes and stops New, Open or closing.
  if (CurrentFileName == kNoName) return SaveAsDialog();
  if (!SaveDrawing(CurrentFileName)) return false;
  ShowMessage("文件已经保存到：" + CurrentFileName);
  return true;
}

bool TMainFrm::SaveDrawing(const std::string& FileName) {
  try {
    if (MyCAD1->SaveToFile(FileName)) return true;
    // The file on disk is still the one before (a full disk, a failed write).
    const std::string why = LastSafeFileError();
    ShowMessage("写文件错误，原文件没有改变：" + FileName + (why.empty() ? "" : "\n" + why));
    return false;
  } catch (const std::exception& ex) {
    Application->HandleException(ex);
    return false;
  }
}

// ---- the file actions ----

void TMainFrm::FileNewExecute() {
  if (MessageDlg("开始画新图？", mtConfirmation, {mbYes, mbNo}) != mrYes) return;
  if (!AskToSave()) return;
  MyCAD1->ClearUndo();
  MyCAD1->ClearShapes();
  MyCAD1->Modified = false;
  // The new drawing has no file yet: a later save question must ask for a name
  // rather than write over the file that was open before.
  CurrentFileName = kNoName;
}

void TMainFrm::FileOpenExecute() {
  TFileDialogOptions& options = DialogOf(FileOpen);
  options.InitialDir = CurrentFileName == kNoName ? ProgramFolder() + "samples/" : FolderOf(CurrentFileName);
  std::string name;
  if (RunFileDialog(FileOpen, false, name)) FileOpenAccept(name);
}

void TMainFrm::FileOpenAccept(const std::string& FileName) {
  if (!AskToSave()) return;
  InspectObject(MyCAD1);
  if (!FileExists(FileName)) return;
  // An unreadable file's error reaches the default handler; the drawing stays.
  if (!TMyCAD::IsDrawingFile(FileName)) {
    ShowMessage(FileName + "不是QIRN格式文件");
    return;
  }
  // The file is read on the side first: one that does not read whole leaves the
  // drawing that is open, with its name, as a file that is no drawing at all does.
  // Both reads go through the file as they go, since a file may be many times
  // larger than the drawing it holds.
  std::unique_ptr<TBufferedFileReader> file;
  bool readable = false;
  try {
    file = std::make_unique<TBufferedFileReader>(FileName);
    TMyCAD trial(nullptr);
    readable = trial.LoadFromStream(*file);
  } catch (...) {
    readable = false;
  }
  if (!readable) {
    ShowMessage("读文件错误");
    return;
  }
  MyCAD1->ClearShapes();
  if (!MyCAD1->LoadFromStream(*file)) {
    // Read well on the side, yet not here (no memory left): never keep a half-read
    // drawing under any name a later save would write over.
    MyCAD1->ClearShapes();
    MyCAD1->ClearUndo();
    if (MyCAD1->GetLayerCount() == 0) MyCAD1->AddLayer("Layer0", true);
    MyCAD1->Modified = false;
    CurrentFileName = kNoName;
    // The half-read file may have changed the zoom, page and layers: the zoom box,
    // the page's place and the layer window follow what is left.
    ShowZoomText();
    CentreDrawing();
    RefreshLayerWindow();
    ShowMessage("读文件错误");
    RepointInspector();
    return;
  }
  // What shows now equals the file: only a later change asks to be saved.
  MyCAD1->Modified = false;
  ZoomCmbBox->setCurrentIndex(2);
  CentreDrawing();
  RefreshLayerWindow();
  CurrentFileName = FileName;
  RepointInspector();
}

void TMainFrm::FileSaveAsExecute() { SaveAsDialog(); }

bool TMainFrm::SaveAsDialog() {
  std::string name;
  return RunFileDialog(FileSaveAs, true, name) && FileSaveAsAccept(name);
}

bool TMainFrm::FileSaveAsAccept(const std::string& FileName) {
  if (!SaveDrawing(FileName)) return false;
  ShowMessage("文件已经保存到： " + FileName);
  // The drawing now lives in that file; the next save question saves there.
  CurrentFileName = FileName;
  return true;
}

void TMainFrm::FileOpenlibExecute() {
  DialogOf(FileOpenlib).InitialDir = ProgramFolder();
  std::string name;
  if (!RunFileDialog(FileOpenlib, false, name)) return;
  if (FileExists(name)) OpenLibraryFile(name);
  wndLibExecute();
}

void TMainFrm::FileLoadblockExecute() {
  DialogOf(FileLoadblock).InitialDir = ProgramFolder() + "Blocks/";
  std::string name;
  if (!RunFileDialog(FileLoadblock, false, name) || !FileExists(name)) return;
  // A damaged file adds nothing; the user is told rather than left guessing.
  if (!MyCAD1->LoadBlockFromFile(name, 1)) ShowMessage("读文件错误");
}

void TMainFrm::ExportExecute(QAction* Action) {
  std::string name;
  if (!RunFileDialog(Action, true, name)) return;
  if (Action == ExptBitmapFile)
    MyCAD1->ExportToBitmap(name, false);
  else if (Action == ExptWMFFile)
    MyCAD1->ExportToMetafile(name);
  else if (Action == ExptJPGFile)
    MyCAD1->ExportToJpeg(name, 80, false);
  else if (Action == ExptDxfFile)
    MyCAD1->ExportToDXF(name);
  ShowMessage("文件已经保存到：" + name);
}

void TMainFrm::ImportDxfExecute() {
  DialogOf(ImportDxf).InitialDir = ProgramFolder();
  std::string name;
  if (RunFileDialog(ImportDxf, false, name)) ImportDxfAccept(name);
}

void TMainFrm::ImportDxfAccept(const std::string& FileName) {
#ifdef ORDELYN_HAS_DXF_IMPORT
  const int before = MyCAD1->GetShapeCount();
  std::string error;
  std::unique_ptr<TDXF2DImport> importer;
  try {
    MyCAD1->SetWidth(1500);
    MyCAD1->SetHeight(1500);
    importer = std::make_unique<TDXF2DImport>(FileName, MyCAD1);
    importer->Import();
  } catch (const std::exception& ex) {
    error = ex.what();
  } catch (...) {
    error = "Invalid DXF file.";
  }
  // Imported shapes are edits like any other: the save question must know them,
  // also when the import stopped half-way.
  if (MyCAD1->GetShapeCount() > before) MyCAD1->Modified = true;
  MyCAD1->Repaint();
  RefreshLayerWindow();  // the import may have added layers
  if (!error.empty()) ShowMessage(error);
  // Texts shortened to what a drawing keeps are told, also when shapes stay after a failure.
  if (importer && !importer->Report().empty()) ShowMessage(importer->Report());
#else
  ShowMessage("The DXF import is not available.");
#endif
}

void TMainFrm::FilePrintSetupExecute() {
  QPrintDialog dialog(&Printer()->Device(), this);
  ExecuteModal(dialog);
}

// ---- the picture of a new image shape ----

void TMainFrm::AskImagePicture(TMyShape* Shape) {
  TFileDialogOptions& options = FPictureDialog;
  if (options.Filter.empty())
    options.Filter =
        "All (*.bmp;*.emf;*.ico;*.jpg;*.jpeg;*.wmf)|*.bmp;*.emf;*.ico;*.jpg;*.jpeg;*.wmf|Bitmaps (*.bmp)|*.bmp|"
        "JPEG images (*.jpg;*.jpeg)|*.jpg;*.jpeg|Metafiles (*.emf;*.wmf)|*.emf;*.wmf|Icons (*.ico)|*.ico";
  if (!PromptForOpenFile(options)) return;
  // An unreadable picture is reported here, inside the control's creation of the
  // shape: the shape stays as a complete one without a picture (as after a
  // cancelled dialog), its undo step is recorded and the tool returns to selecting.
  try {
    std::unique_ptr<TBitmap> bitmap = LoadImageAsBitmap(options.FileName);
    if (bitmap) MyCAD1->SetImageBitmapByNumber(Shape->Number, bitmap.get());
  } catch (const std::exception& ex) {
    Application->HandleException(ex);
  }
}
