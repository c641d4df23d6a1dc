// The database example's editor: a drawing control with tool buttons where a
// record's drawing is made or changed, its name, and OK to store it.
#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <array>

#include "components/Services.h"
#include "control/CAD.h"

namespace qirndb {

class TEditForm : public QDialog {
 public:
  explicit TEditForm(QWidget* parent = nullptr);

  QLabel* Image1;  // the banner
  QFrame* Panel1;
  TMyCAD* CADEdit;  // Tag: 1 while inserting a record, 0 while editing one
  QLabel* Label1;
  QLineEdit* edtName;
  QPushButton* bbtnOK;
  QPushButton* bbtnCancel;
  QPushButton* btnLoad;
  QToolButton* sbtnLine;
  QToolButton* sbtnRuleLine;
  QToolButton* sbtnSelecting;
  QToolButton* sbtnRotateSelecting;
  QToolButton* sbtnLineLinkLine;
  QToolButton* sbtnLinkLine;
  QToolButton* sbtnPolyLine;
  QToolButton* sbtnPolygon;
  QToolButton* sbtnRectangle;
  QToolButton* sbtnEllipse;
  QToolButton* sbtnText;
  QToolButton* sbtnImage;
  QToolButton* sbtnElliArc;
  QToolButton* sbtnPolyBezier;
  // The tool each button sets, in the order of the row.
  std::array<std::pair<QToolButton*, TDrawTool>, 14> ToolButtons;
  TFileDialogOptions OpenDialog1;
  TFileDialogOptions OpenPictureDialog1;

  int ShowModal();
  // Stores the drawing and the name into the table: a new record or the current one.
  void SaveRecord();
  void btnLoadClick();
  void CADEditActionToolToSelecting();
  void CADEditShapeAdded(TMyShape*& AShape, int ShapeCount);

 private:
  QButtonGroup FToolGroup;
};

extern TEditForm* EditForm;

}  // namespace qirndb
