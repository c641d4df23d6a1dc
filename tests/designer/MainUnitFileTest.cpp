// The designer's file commands: new, open, save as, the save question, library
// and block import, exports, DXF import and printing, with every dialog answered
// by the platform's scripted services.
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <fstream>
#include <iterator>

#include <QTreeWidget>

#include "DesignerFixture.h"
#include "FullDisk.h"
#include "LibShowUnit.h"
#include "LibraryFixtures.h"
#include "layerUnit.h"

namespace {

using Strings = std::vector<std::string>;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& name, const std::string& bytes) {
  // Truncates, so the file holds exactly these bytes afterwards.
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class DesignerFiles : public DesignerTest {
 protected:
  // A drawing file holding n rectangles, written by another control.
  std::string DrawingWith(const char* name, int n) {
    // A separate control at zoom 1 with 30 x 30 rectangles spaced 50 apart; for n = 2 they span x
    // 10 to 40 and 60 to 90. The save result is checked, and the file's full path is returned.
    TMyCAD other;
    other.SetZoom(1.0);
    for (int i = 0; i < n; ++i)
      other.AddShapeByCode(&other, SpRectangle, "", {MyPoint(10 + 50 * i, 10), MyPoint(40 + 50 * i, 10),
                                                     MyPoint(40 + 50 * i, 40), MyPoint(10 + 50 * i, 40)},
                           0, "");
    const std::string file = TempFile(name);
    EXPECT_TRUE(other.SaveToFile(file));
    return file;
  }
  // The drawing modified by the mouse, as a user leaves it.
  void MakeModified() {
    // The rectangle tool and a drag from (100, 100) to (180, 150) change the drawing through the
    // user's path, so it counts as modified.
    frm->SpRectangleBtn->click();
    DrawBox({100, 100}, {180, 150});
    // An ASSERT inside a void helper ends only this helper, not the calling test.
    ASSERT_TRUE(cad->Modified);
  }
};

}  // namespace

// ---- New and the save question ----

TEST_F(DesignerFiles, NewOnAnUnmodifiedDrawingAsksOnceAndClears) {
  AddRect(10, 10, 50, 50);
  // Cleared so that the new-drawing question is the only one asked.
  cad->Modified = false;
  messages.Answers = {mrYes};
  frm->FileNew->trigger();
  EXPECT_EQ(messages.Texts(), (Strings{"开始画新图？"}));
  EXPECT_EQ(cad->GetShapeCount(), 0);
  EXPECT_FALSE(cad->Modified);
  EXPECT_EQ(frm->CurrentFileName, "NoName.QIRN");
}

TEST_F(DesignerFiles, NewAnsweredNoKeepsTheDrawing) {
  AddRect(10, 10, 50, 50);
  // No answer is queued for a save question, and the drawing keeps its one shape.
  messages.Answers = {mrNo};
  frm->FileNew->trigger();
  EXPECT_EQ(cad->GetShapeCount(), 1);
}

TEST_F(DesignerFiles, SaveQuestionPaths) {
  struct Case {
    const char* what;
    std::vector<int> answers;  // the new-drawing question, then the save question
    Strings dialog;            // Save As answers
    bool cleared;
    bool saved;
  } cases[] = {
      {"No discards", {mrYes, mrNo}, {}, true, false},
      {"Cancel keeps", {mrYes, mrCancel}, {}, false, false},
      // A cancelled Save As keeps the changes the user meant to save.
      {"Yes, Save As cancelled keeps", {mrYes, mrYes}, {""}, false, false},
      {"Yes, Save As saves and clears", {mrYes, mrYes}, {"saved.qirn"}, true, true},
  };
  for (const Case& c : cases) {
    MakeModified();
    // The first answer goes to the new-drawing question and the second to the save question, so
    // the save question is always the second message.
    messages.Answers.assign(c.answers.begin(), c.answers.end());
    messages.Calls.clear();
    files.Answers.clear();
    // An empty name is queued as given, which is how the script cancels the Save As dialog. Other
    // names become paths in the temporary folder.
    for (const std::string& name : c.dialog) files.Answers.push_back(name.empty() ? name : TempFile(name.c_str()));
    frm->FileNew->trigger();
    EXPECT_EQ(cad->GetShapeCount() == 0, c.cleared) << c.what;
    ASSERT_GE(messages.Calls.size(), 2u) << c.what;
    EXPECT_EQ(messages.Calls[1].Text, "文件 [NoName.QIRN] 已经修改过，你是否要保存？") << c.what;
    EXPECT_EQ(messages.Calls[1].Buttons, (TMsgDlgButtons{mbYes, mbNo, mbCancel})) << c.what;
    if (c.saved) {
      // Saved under that name, and the new drawing that follows has none yet.
      EXPECT_EQ(frm->CurrentFileName, "NoName.QIRN") << c.what;
      EXPECT_EQ(messages.Calls.back().Text, "文件已经保存到： " + TempFile("saved.qirn")) << c.what;
      EXPECT_TRUE(TMyCAD::IsDrawingFile(TempFile("saved.qirn")));
    } else {
      EXPECT_EQ(frm->CurrentFileName, "NoName.QIRN") << c.what;
    }
    // Resets name, shapes and the modified flag so that the next case starts from a clean, unnamed
    // drawing.
    frm->CurrentFileName = "NoName.QIRN";
    cad->ClearShapes();
    cad->Modified = false;
  }
}

TEST_F(DesignerFiles, NewForgetsTheOpenedFileSoItIsNeverWrittenOver) {
  const std::string first = DrawingWith("first.qirn", 2);
  const std::string bytes = ReadAll(first);
  files.Answers = {first};
  frm->FileOpen->trigger();
  ASSERT_EQ(frm->CurrentFileName, first);
  messages.Answers = {mrYes};
  frm->FileNew->trigger();
  // New drops the opened file's name.
  EXPECT_EQ(frm->CurrentFileName, "NoName.QIRN");
  MakeModified();
  // The next save question asks for a name; cancelling it keeps the new drawing.
  messages.Calls.clear();
  messages.Answers = {mrYes, mrYes};
  // Yes to both questions, but Save As is cancelled. The new drawing stays, and first.qirn keeps
  // its original bytes.
  files.Answers = {""};
  frm->FileNew->trigger();
  ASSERT_GE(messages.Calls.size(), 2u);
  EXPECT_EQ(messages.Calls[1].Text, "文件 [NoName.QIRN] 已经修改过，你是否要保存？");
  EXPECT_EQ(cad->GetShapeCount(), 1);
  EXPECT_EQ(ReadAll(first), bytes);
}

TEST_F(DesignerFiles, SaveQuestionSavesANamedDrawingInPlace) {
  const std::string file = DrawingWith("named.qirn", 1);
  files.Answers = {file};
  frm->FileOpen->trigger();
  ASSERT_EQ(frm->CurrentFileName, file);
  MakeModified();
  messages.Calls.clear();
  messages.Answers = {mrYes};
  // A named drawing is saved under its own name without a dialog. The message has no space after
  // the colon, unlike the Save As message.
  EXPECT_TRUE(frm->AskToSave());
  EXPECT_EQ(messages.Texts().back(), "文件已经保存到：" + file);
  EXPECT_FALSE(cad->Modified);
  TMyCAD reread;
  ASSERT_TRUE(reread.LoadFromFile(file));
  // One shape from the file and one drawn afterwards.
  EXPECT_EQ(reread.GetShapeCount(), 2);
}

TEST_F(DesignerFiles, SaveQuestionFailingToSaveStopsTheCommand) {
  // A name in a folder that does not exist makes the save fail, so New stops, keeping both the
  // shape and the modified flag.
  frm->CurrentFileName = TempFile("no/such/folder/x.qirn");
  MakeModified();
  messages.Answers = {mrYes, mrYes};
  frm->FileNew->trigger();
  EXPECT_EQ(cad->GetShapeCount(), 1);
  EXPECT_TRUE(cad->Modified);
}

TEST_F(DesignerFiles, ASaveOnAFullDiskSaysSoAndKeepsTheFileAndTheChanges) {
  const std::string file = DrawingWith("full.qirn", 1);
  const std::string before = ReadAll(file);
  files.Answers = {file};
  frm->FileOpen->trigger();
  MakeModified();
  messages.Calls.clear();
  messages.Answers = {mrYes};
  {
    // Limits the disk to the old file's size, which the new drawing, one shape larger, exceeds.
    TFullDisk disk(before.size());  // the new drawing, one shape more, does not fit
    EXPECT_FALSE(frm->AskToSave());
  }
  ASSERT_EQ(messages.Texts().size(), 2u);  // the question, then why nothing was saved
  // rfind at position 0 tests that the second message begins with the error text followed by the
  // file's path.
  EXPECT_EQ(messages.Texts()[1].rfind("写文件错误，原文件没有改变：" + file, 0), 0u) << messages.Texts()[1];
  EXPECT_TRUE(cad->Modified);
  // The failed write left the file's bytes as they were.
  EXPECT_EQ(ReadAll(file), before);
}

TEST_F(DesignerFiles, ClosingAModifiedDrawingHonoursCancel) {
  MakeModified();
  messages.Answers = {mrCancel};
  QCloseEvent cancelled;
  QApplication::sendEvent(frm, &cancelled);
  // Cancel at the save question refuses the close, No lets it close, and an unmodified drawing
  // closes without asking.
  EXPECT_FALSE(cancelled.isAccepted());
  messages.Answers = {mrNo};
  QCloseEvent discarded;
  QApplication::sendEvent(frm, &discarded);
  EXPECT_TRUE(discarded.isAccepted());
  cad->Modified = false;
  messages.Calls.clear();
  QCloseEvent clean;
  QApplication::sendEvent(frm, &clean);
  EXPECT_TRUE(clean.isAccepted());
  EXPECT_TRUE(messages.Calls.empty());
}

// ---- Open and Save As ----

TEST_F(DesignerFiles, OpenLoadsTheDrawingAndTakesItsName) {
  const std::string file = DrawingWith("two.qirn", 2);
  // Picks combo index 5 first, so the reset to index 2 and zoom 1 after opening can be seen.
  frm->ZoomCmbBoxChange(5);
  files.Answers = {file};
  frm->FileOpen->trigger();
  ASSERT_EQ(files.Requests.size(), 1u);
  const TFileDialogOptions& o = files.Requests[0].Options;
  EXPECT_EQ(o.Filter, "QIRN drawing file (*.qirn)|*.qirn");
  EXPECT_EQ(o.DefaultExt, "qirn");
  EXPECT_EQ(o.InitialDir, TMainFrm::ProgramFolder() + "samples/");
  EXPECT_EQ(cad->GetShapeCount(), 2);
  EXPECT_EQ(frm->CurrentFileName, file);
  EXPECT_EQ(frm->ZoomCmbBox->currentIndex(), 2);
  EXPECT_EQ(cad->Zoom(), 1.0);
  EXPECT_EQ(frm->InspectorInstance(), cad);
  // The next Open starts in the drawing's folder.
  files.Answers = {""};
  frm->FileOpen->trigger();
  EXPECT_EQ(files.Requests[1].Options.InitialDir, dir.path().toStdString() + "/");
}

TEST_F(DesignerFiles, OpenRefusesAFileThatIsNotADrawing) {
  AddRect(10, 10, 50, 50);
  const std::string file = TempFile("text.qirn");
  // 200 'x' bytes are not a drawing. The refusal names the file, and the shapes and the name stay.
  WriteAll(file, std::string(200, 'x'));
  files.Answers = {file};
  frm->FileOpen->trigger();
  EXPECT_EQ(messages.Texts(), (Strings{file + "不是QIRN格式文件"}));
  EXPECT_EQ(cad->GetShapeCount(), 1);
  EXPECT_EQ(frm->CurrentFileName, "NoName.QIRN");
}

TEST_F(DesignerFiles, OpenOfAMissingFileDoesNothing) {
  AddRect(10, 10, 50, 50);
  // A missing file is ignored without any message.
  frm->FileOpenAccept(TempFile("missing.qirn"));
  EXPECT_TRUE(messages.Calls.empty());
  EXPECT_EQ(cad->GetShapeCount(), 1);
}

TEST_F(DesignerFiles, FailedOpenKeepsTheOpenDrawingAndItsName) {
  const std::string good = DrawingWith("good.qirn", 1);
  files.Answers = {good};
  frm->FileOpen->trigger();
  ASSERT_EQ(frm->CurrentFileName, good);
  const std::string bytes = ReadAll(DrawingWith("six.qirn", 6));
  // Over 1200 bytes, so the 1000-byte cut ends inside the data rather than at its end.
  ASSERT_GT(bytes.size(), 1200u);
  struct Case {
    const char* what;
    std::string content;
  } cases[] = {
      {"the first 1000 bytes", bytes.substr(0, 1000)},
      {"cut in the shapes", bytes.substr(0, bytes.size() - 40)},
      {"cut after the header", bytes.substr(0, 120)},
      {"count blown up", [&] {
         std::string b = bytes;
         // Overwrites the last 60 bytes with 0xFF.
         for (size_t i = b.size() - 60; i < b.size(); ++i) b[i] = char(0xFF);
         return b;
       }()},
      {"random bytes after the signature", [&] {
         std::string b = bytes.substr(0, 64);
         // The signature part is kept, followed by 900 fixed bytes from (i·131+7) mod 251,
         // starting 7, 138, 18.
         for (int i = 0; i < 900; ++i) b += char((i * 131 + 7) % 251);
         return b;
       }()},
  };
  // The drawing as the user left it: zoomed in, scrolled aside, an extra layer, a
  // background picture, a modified shape and an undo step.
  frm->zmZoominExecute();
  cad->SetLeft(-40);
  cad->AddLayer("Old", true);
  LayerFrm->RefreshLayers();
  TBitmap picture(7, 5);
  cad->SetBkBitmap(&picture);
  MakeModified();
  const int shapes = cad->GetShapeCount();
  const size_t steps = cad->UndoStore.size();
  const double zoom = cad->Zoom();
  const int left = cad->Left(), layers = cad->GetLayerCount(), current = cad->CurrentLayerId;
  const QString zoomText = frm->ZoomCmbBox->currentText();
  TMemoryStream before;
  // The whole drawing as a stream, compared byte for byte after each failed open.
  ASSERT_TRUE(cad->SaveToStream(before));
  for (const Case& c : cases) {
    const std::string damaged = TempFile("damaged.qirn");
    WriteAll(damaged, c.content);
    messages.Calls.clear();
    // The changes are not to be saved: the user means to open the other file.
    messages.Answers = {mrNo};
    frm->FileOpenAccept(damaged);
    ASSERT_EQ(messages.Texts().size(), 2u) << c.what;
    EXPECT_EQ(messages.Texts().back(), "读文件错误") << c.what;
    EXPECT_EQ(frm->CurrentFileName, good) << c.what;
    EXPECT_EQ(cad->GetShapeCount(), shapes) << c.what;
    EXPECT_EQ(cad->UndoStore.size(), steps) << c.what;
    EXPECT_TRUE(cad->Modified) << c.what;
    EXPECT_EQ(cad->Zoom(), zoom) << c.what;
    EXPECT_EQ(cad->Left(), left) << c.what;
    EXPECT_EQ(cad->GetLayerCount(), layers) << c.what;
    EXPECT_EQ(cad->CurrentLayerId, current) << c.what;
    EXPECT_EQ(cad->BkBitmap()->Width(), 7) << c.what;
    EXPECT_EQ(frm->ZoomCmbBox->currentText(), zoomText) << c.what;
    EXPECT_EQ(LayerFrm->LayerTreeView->topLevelItemCount(), layers) << c.what;
    TMemoryStream after;
    ASSERT_TRUE(cad->SaveToStream(after));
    EXPECT_EQ(after.Bytes(), before.Bytes()) << c.what;
    // The good file was not touched.
    EXPECT_EQ(ReadAll(good).size(), ReadAll(DrawingWith("again.qirn", 1)).size()) << c.what;
  }
  // The drawing is still the one to save: the save question names the good file.
  messages.Calls.clear();
  messages.Answers = {mrCancel};
  files.Answers = {good};
  frm->FileOpen->trigger();
  // The save question names the good file, so it is still the drawing's name; Cancel stops the
  // open.
  EXPECT_NE(messages.Texts().front().find(good), std::string::npos);
}

TEST_F(DesignerFiles, SaveAsNamesTheDrawing) {
  AddRect(10, 10, 50, 50);
  const std::string file = TempFile("as.qirn");
  files.Answers = {file};
  frm->FileSaveAs->trigger();
  ASSERT_EQ(files.Requests.size(), 1u);
  EXPECT_TRUE(files.Requests[0].Save);
  // This filter has no space before the bracket, unlike Open's, and the saved message has a space
  // after the colon.
  EXPECT_EQ(files.Requests[0].Options.Filter, "QIRN drawing file(*.qirn)|*.qirn");
  EXPECT_EQ(files.Requests[0].Options.DefaultExt, "qirn");
  EXPECT_EQ(messages.Texts(), (Strings{"文件已经保存到： " + file}));
  EXPECT_EQ(frm->CurrentFileName, file);
  TMyCAD reread;
  ASSERT_TRUE(reread.LoadFromFile(file));
  EXPECT_EQ(reread.GetShapeCount(), 1);
}

// ---- libraries, blocks, exports, DXF and printing ----

TEST_F(DesignerFiles, BlockImportAddsTheFilesShapes) {
  AddRect(10, 10, 50, 50);
  const std::string block = DrawingWith("block.qirn", 2);
  files.Answers = {block};
  frm->FileLoadblock->trigger();
  ASSERT_EQ(files.Requests.size(), 1u);
  const TFileDialogOptions& o = files.Requests[0].Options;
  EXPECT_EQ(o.Title, "Please select a QIRN drawing file  to insert");
  EXPECT_EQ(o.FileName, "*.qirn");
  EXPECT_EQ(o.Filter, "QIRN drawing file|*.qirn");
  EXPECT_EQ(o.InitialDir, TMainFrm::ProgramFolder() + "Blocks/");
  // The file's two shapes are added to the one already present.
  EXPECT_EQ(cad->GetShapeCount(), 3);
  // A damaged block leaves the drawing as it was.
  const std::string bytes = ReadAll(block);
  // Half of a valid block: the read-error message and no shapes added.
  WriteAll(TempFile("bad.qirn"), bytes.substr(0, bytes.size() / 2));
  files.Answers = {TempFile("bad.qirn")};
  frm->FileLoadblock->trigger();
  EXPECT_EQ(cad->GetShapeCount(), 3);
  EXPECT_EQ(messages.Texts(), (Strings{"读文件错误"}));
}

TEST_F(DesignerFiles, ExportsWriteTheirFilesAndSaySo) {
  AddRect(10, 10, 50, 50);
  struct Case {
    QAction* action;
    const char* file;
    const char* filter;
    const char* ext;
    const char* title;
    std::string magic;  // the first bytes the file starts with
  } cases[] = {
      {frm->ExptBitmapFile, "a.bmp", "Windows Bitmap (*.bmp)|*.bmp", "bmp", "Export to bitmap file", "BM"},
      {frm->ExptJPGFile, "a.jpg", "Jpeg file(*.jpg)|*.jpg", "jpg", "Export to JPEG file", "\xFF\xD8"},
      // An enhanced metafile, whatever the name's extension: its header record first.
      {frm->ExptWMFFile, "a.wmf", "Windows meta file (*.wmf)|*.wmf", "wmf", "Export to WMF file",
       std::string("\x01\0\0\0", 4)},
      {frm->ExptDxfFile, "a.dxf", "AutoCAD DXF file(*.dxf)|*.dxf", "dxf", "Export to DXF file", ""},
  };
  for (const Case& c : cases) {
    messages.Calls.clear();
    files.Requests.clear();
    files.Answers = {TempFile(c.file)};
    c.action->trigger();
    ASSERT_EQ(files.Requests.size(), 1u) << c.file;
    EXPECT_TRUE(files.Requests[0].Save) << c.file;
    EXPECT_EQ(files.Requests[0].Options.Filter, c.filter);
    EXPECT_EQ(files.Requests[0].Options.DefaultExt, c.ext);
    EXPECT_EQ(files.Requests[0].Options.Title, c.title);
    // Each export shows one saved message naming its file, with no space after the colon.
    EXPECT_EQ(messages.Texts(), (Strings{"文件已经保存到：" + TempFile(c.file)})) << c.file;
    const std::string bytes = ReadAll(TempFile(c.file));
    ASSERT_FALSE(bytes.empty()) << c.file;
    // The file starts with its format's signature: "BM" for a bitmap, FF D8 for JPEG, and a
    // little-endian record type 1 for the metafile. The empty DXF signature matches any start.
    EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic) << c.file;
  }
  // The WMF action writes exactly what the drawing library's metafile export writes.
  cad->ExportToMetafile(TempFile("direct.wmf"));
  EXPECT_EQ(ReadAll(TempFile("a.wmf")), ReadAll(TempFile("direct.wmf")));
  EXPECT_NE(ReadAll(TempFile("a.dxf")).find("ENTITIES"), std::string::npos);
}

TEST_F(DesignerFiles, FailedExportShowsTheErrorNotTheSavedMessage) {
  AddRect(10, 10, 50, 50);
  std::vector<std::string> errors;
  // Collects exceptions that reach the application handler, and is cleared before the checks so no
  // later test inherits it.
  Application->OnException = [&errors](const std::exception& e) { errors.push_back(e.what()); };
  files.Answers = {TempFile("no/such/folder/a.bmp")};
  frm->ExptBitmapFile->trigger();
  Application->OnException = nullptr;
  EXPECT_EQ(errors.size(), 1u);
  // The failed export gives one exception and no saved message.
  EXPECT_TRUE(messages.Calls.empty());
}

TEST_F(DesignerFiles, DxfImportReportsWhatHappened) {
  const std::string file = TempFile("a.dxf");
  // One LINE on layer 0 from (1, 1) to (50, 50) in an ENTITIES section, using DXF group codes 8,
  // 10/20 and 11/21.
  WriteAll(file, "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1\n20\n1\n11\n50\n21\n50\n0\nENDSEC\n0\nEOF\n");
  files.Answers = {file};
  frm->ImportDxf->trigger();
  ASSERT_EQ(files.Requests.size(), 1u);
  EXPECT_EQ(files.Requests[0].Options.Filter, "AutoCAD DXF R12 file (*.dxf)|*.dxf");
  EXPECT_EQ(files.Requests[0].Options.DefaultExt, "dxf");
  EXPECT_EQ(files.Requests[0].Options.InitialDir, TMainFrm::ProgramFolder());
#if __has_include("DXFExportImport.h")
  EXPECT_EQ(cad->GetShapeCount(), 1);
  EXPECT_TRUE(cad->Modified);
  EXPECT_TRUE(messages.Calls.empty());
#else
  EXPECT_EQ(messages.Texts(), (Strings{"The DXF import is not available."}));
  EXPECT_EQ(cad->GetShapeCount(), 0);
#endif
}

TEST_F(DesignerFiles, OpenLibraryStartsInTheProgramFolder) {
  files.Answers = {""};
  frm->FileOpenlib->trigger();
  ASSERT_EQ(files.Requests.size(), 1u);
  EXPECT_EQ(files.Requests[0].Options.Filter, "QIRN library file(s)|*.lib");
  EXPECT_EQ(files.Requests[0].Options.DefaultExt, "lib");
  EXPECT_EQ(files.Requests[0].Options.InitialDir, TMainFrm::ProgramFolder());
}

TEST_F(DesignerFiles, PrintShowsThePreviewModally) {
  AddRect(10, 10, 50, 50);
  frm->FilePrint->trigger();
  // The modal script records one window, the preview, by its caption.
  ASSERT_EQ(modals.Titles.size(), 1u);
  EXPECT_EQ(modals.Titles[0], "打印预览");
}

TEST_F(DesignerFiles, OpenLibraryShowsTheLibraryAndItsEntriesDropOntoTheDrawing) {
  fixtures::TLibEntry entry;
  entry.Name = "Box";
  entry.Shapes = {fixtures::BoxShape("TMyRectangle", MyPoint(0.1f, 0.1f), MyPoint(0.9f, 0.9f))};
  const std::vector<uint8_t> bytes = fixtures::WriteLibrary('j', {entry});
  const std::string lib = TempFile("shapes.lib");
  WriteAll(lib, std::string(bytes.begin(), bytes.end()));
  files.Answers = {lib};
  frm->FileOpenlib->trigger();
  ASSERT_EQ(LibShowFrm->TabCount(), 1);
  EXPECT_TRUE(LibShowFrm->isVisible());
  TLibListView* view = LibShowFrm->ListViewOfTab(0);
  ASSERT_NE(view, nullptr);
  view->SetItemIndex(0);
  // A drop from a library view inserts the entry at the drop point.
  bool accept = false;
  // A library view is accepted as a drag source, and the coordinates label is not.
  frm->MyCAD1DragOver(view, 200, 150, dsDragMove, accept);
  EXPECT_TRUE(accept);
  frm->MyCAD1DragOver(frm->LabelXY, 200, 150, dsDragMove, accept);
  EXPECT_FALSE(accept);
  frm->MyCAD1DragDrop(view, 200, 150);
  EXPECT_EQ(cad->GetShapeCount(), 1);
  // The drop also makes the source view current.
  EXPECT_EQ(LibShowFrm->CurrentListView(), view);
  // A file that is no library is ignored; the window shows anyway.
  LibShowFrm->hide();
  const std::string text = TempFile("text.lib");
  WriteAll(text, "not a library");
  files.Answers = {text};
  frm->FileOpenlib->trigger();
  EXPECT_EQ(LibShowFrm->TabCount(), 1);
  EXPECT_TRUE(LibShowFrm->isVisible());
}

TEST_F(DesignerFiles, OpenRefillsTheLayerWindow) {
  TMyCAD other;
  other.SetZoom(1.0);
  other.AddLayer("Second", true);
  const std::string file = TempFile("layers.qirn");
  ASSERT_TRUE(other.SaveToFile(file));
  frm->FileOpenAccept(file);
  // The default layer plus "Second" gives two rows in the layer tree.
  EXPECT_EQ(LayerFrm->LayerTreeView->topLevelItemCount(), 2);
}

#if __has_include("DXFExportImport.h")
TEST_F(DesignerFiles, DxfImportAddsOnEachRunAndReportsAFailure) {
  const std::string line = "0\nLINE\n8\n0\n10\n1\n20\n1\n11\n50\n21\n50\n";
  const std::string good = TempFile("good.dxf");
  WriteAll(good, "0\nSECTION\n2\nENTITIES\n" + line + "0\nENDSEC\n0\nEOF\n");
  frm->ImportDxfAccept(good);
  // Every import adds shapes, and two runs of the same file give two lines.
  frm->ImportDxfAccept(good);
  EXPECT_EQ(cad->GetShapeCount(), 2);
  EXPECT_EQ(cad->Width(), 1500);
  // A layer the file brings shows in the layer window at once.
  const std::string layered = TempFile("layered.dxf");
  // A TABLES section defines the layer "Walls", and the line is placed on it.
  WriteAll(layered,
           "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nWalls\n70\n0\n0\nENDTAB\n0\nENDSEC\n"
           "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWalls\n10\n1\n20\n1\n11\n50\n21\n50\n0\nENDSEC\n0\nEOF\n");
  LayerFrm->RefreshLayers();
  const int layersBefore = cad->GetLayerCount();
  frm->ImportDxfAccept(layered);
  EXPECT_EQ(cad->GetLayerCount(), layersBefore + 1);
  EXPECT_EQ(LayerFrm->LayerTreeView->topLevelItemCount(), cad->GetLayerCount());
  ASSERT_EQ(cad->GetShapeCount(), 3);
  // Removes the line on Walls, leaving two shapes, so the count after the damaged file shows what
  // that import added.
  cad->DeleteShapeByNumber(cad->GetShapeByIndex(2)->Number, false);
  EXPECT_EQ(frm->CurrentFileName, "NoName.QIRN");
  EXPECT_TRUE(messages.Calls.empty());
  // Vertices without their SEQEND: the line before them stays, the error is shown.
  const std::string bad = TempFile("bad.dxf");
  WriteAll(bad, "0\nSECTION\n2\nENTITIES\n" + line +
                    "0\nPOLYLINE\n8\n0\n66\n1\n0\nVERTEX\n8\n0\n10\n1\n20\n2\n0\nENDSEC\n0\nEOF\n");
  // Cleared so the next check shows that even a failed import marks the drawing modified.
  cad->Modified = false;
  frm->ImportDxfAccept(bad);
  // The damaged file's LINE is kept and its unfinished POLYLINE adds nothing, bringing the count
  // back to 3, with one message.
  EXPECT_EQ(cad->GetShapeCount(), 3);
  EXPECT_TRUE(cad->Modified);
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_FALSE(messages.Calls[0].Text.empty());
}

TEST_F(DesignerFiles, DxfImportTellsOfTextsShortenedToWhatADrawingKeeps) {
  const std::string file = TempFile("long.dxf");
  WriteAll(file, "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n0\n10\n1\n20\n1\n1\n" + std::string(300, 't') +
                     "\n0\nENDSEC\n0\nEOF\n");
  frm->ImportDxfAccept(file);
  ASSERT_EQ(cad->GetShapeCount(), 1);
  // 300 characters are cut to 255 bytes, which the message also puts as 85 characters of 3 bytes
  // each.
  EXPECT_EQ(cad->GetShapeByIndex(0)->Info(), std::string(255, 't'));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"1 text of the DXF file was longer than a drawing keeps and "
                                                       "shortened to 255 bytes (85 Chinese characters)."});
}
#endif
