// The designer's windows created as the program creates them, with every dialog,
// message box and the clipboard answered by scripts, so a test drives the real
// main window headless.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <string>

#include "MainUnit.h"
#include "MouseDriver.h"
#include "components/Services.h"
#include "shapes/Shape.h"

class DesignerTest : public ::testing::Test {
 public:
  DesignerTest() {
    CreateDesignerForms(false);
    frm = MainFrm;
    frm->resize(900, 700);
    QApplication::processEvents();
    cad = frm->MyCAD1;
  }
  ~DesignerTest() override {
    ClipCursor(nullptr);
    DestroyDesignerForms();
  }

  // A box-family shape drawn as a user does: click at a, move to b, click at b.
  void DrawBox(QPoint a, QPoint b) {
    mouse.Click(cad, a.x(), a.y());
    mouse.Move(cad, b.x(), b.y());
    mouse.Click(cad, b.x(), b.y());
  }
  // A rectangle made by code, screen pixels; its number.
  int AddRect(int l, int t, int r, int b) {
    return cad->AddShapeByCode(cad, SpRectangle, "", {MyPoint(l, t), MyPoint(r, t), MyPoint(r, b), MyPoint(l, b)},
                               0, "");
  }
  // Groups the two shapes through the Group action; the new group, selected.
  TMyShape* GroupThroughAction(int a, int b) {
    cad->SelectShapeByNumber(a, true);
    cad->SelectShapeByNumber(b, false);
    frm->UpdateActions();
    frm->EditGroupShape->trigger();
    TMyShape* group = cad->GetShapeByIndex(cad->GetShapeCount() - 1);
    cad->SelectShapeByNumber(group->Number, true);
    return group;
  }
  std::string TempFile(const char* name) const { return QDir(dir.path()).filePath(name).toStdString(); }

  TMessageRecorder messages;
  TFileDialogScript files;
  TModalScript modals;
  TMemoryClipboard clipboard;
  TMouseDriver mouse;
  QTemporaryDir dir;
  TMainFrm* frm = nullptr;
  TMyCAD* cad = nullptr;
};
