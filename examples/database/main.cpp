/*
 * Starts the database example: the main window and the editor it opens, which share the globals
 * MainForm and EditForm.
 */
#include "components/GuardedApplication.h"

#include "database/EditFrm.h"
#include "database/MainFrm.h"

int main(int argc, char** argv) {
  TGuardedApplication app(argc, argv);
  app.InstallQtTranslation();
  qirndb::MainForm = new qirndb::TMainForm();
  qirndb::EditForm = new qirndb::TEditForm();
  qirndb::MainForm->show();
  const int result = app.exec();
  // The editor is deleted first because the main window's handlers use it.
  delete qirndb::EditForm;
  delete qirndb::MainForm;
  return result;
}
