/*
 * The record editor dialog: a banner, a row of fourteen checkable tool buttons, a drawing control,
 * a name field and Load, OK and Cancel. Each tool button sets the control's shape tool. The
 * control's tool returning to selecting checks the Selecting button again. OK runs SaveRecord,
 * which writes the name, the time and the drawing into the main window's table and then refreshes
 * that window. Load reads a drawing file into the control. Adding an image shape asks for its
 * picture. The main window sets CADEdit's Tag and contents before calling ShowModal.
 */
#include "EditFrm.h"

#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QPainterPath>

#include "ExampleForms.h"
#include "MainFrm.h"
#include "routines/BitmapRoutines.h"

namespace qirndb {

TEditForm* EditForm = nullptr;

namespace {

constexpr int kWidth = 500, kHeight = 380;

// A pencil over a sheet: the banner of the editor.
QPixmap DrawBanner(int width, int height) {
  // A new QPixmap holds undefined pixels, so the first fill must cover the whole banner.
  QPixmap banner(width, height);
  QPainter p(&banner);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(banner.rect(), QColor(232, 240, 232));
  p.setPen(QPen(QColor(40, 90, 40), 1.5));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(14, 6, 34, 34));
  p.setBrush(QColor(250, 200, 60));
  p.drawPolygon(QPolygonF({{22, 34}, {44, 12}, {48, 16}, {26, 38}}));
  p.setPen(QColor(30, 80, 30));
  p.setFont(QFont("Arial", 14, QFont::Bold));
  p.drawText(QRect(62, 0, width - 62, height), Qt::AlignVCenter | Qt::AlignLeft, "Draw and store a record");
  return banner;
}

// The small picture of each tool on its button.
QIcon ToolGlyph(TDrawTool Tool) {
  // The glyph starts transparent so that only the strokes show on the button.
  QPixmap glyph(18, 18);
  glyph.fill(Qt::transparent);
  QPainter p(&glyph);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 20, 20), 1.4));
  switch (Tool) {
    case SpLine:
      p.drawLine(3, 15, 15, 3);
      break;
    case SpRuleLine:
      p.drawLine(3, 9, 15, 9);
      p.drawLine(3, 5, 3, 13);
      p.drawLine(15, 5, 15, 13);
      break;
    case SpSelecting:
      p.setBrush(Qt::black);
      p.drawPolygon(QPolygonF({{5, 2}, {5, 15}, {8, 12}, {12, 16}, {13, 14}, {10, 11}, {14, 10}}));
      break;
    case SpRotateSelecting:
      // Qt arc angles are in sixteenths of a degree: the arc starts at 30 degrees and spans 280,
      // leaving a gap for the arrow head.
      p.drawArc(QRectF(3, 3, 12, 12), 30 * 16, 280 * 16);
      p.setBrush(Qt::black);
      p.drawPolygon(QPolygonF({{12, 1}, {16, 5}, {11, 6}}));
      break;
    case SpLineLinkLine:
      p.drawLine(2, 9, 16, 9);
      p.setBrush(QColor(0, 160, 0));
      p.drawEllipse(QPointF(9, 9), 3.5, 3.5);
      break;
    case SpLinkLine:
      p.drawPolyline(QPolygonF({{3, 4}, {9, 4}, {9, 14}, {15, 14}}));
      p.drawRect(1, 2, 3, 4);
      p.drawRect(14, 12, 3, 4);
      break;
    case SpPolyLine:
      p.drawPolyline(QPolygonF({{2, 14}, {6, 4}, {11, 12}, {16, 3}}));
      break;
    case SpPolygon:
      p.drawPolygon(QPolygonF({{9, 2}, {16, 8}, {13, 16}, {4, 16}, {2, 8}}));
      break;
    case SpRectangle:
      p.drawRect(3, 4, 12, 10);
      break;
    case SpEllipse:
      p.drawEllipse(2, 4, 14, 10);
      break;
    case SpText:
      p.setFont(QFont("Arial", 11, QFont::Bold));
      p.drawText(QRect(0, 0, 18, 18), Qt::AlignCenter, "A");
      break;
    case SpImage:
      p.drawRect(2, 3, 14, 12);
      p.drawPolyline(QPolygonF({{3, 14}, {8, 8}, {11, 11}, {13, 9}, {16, 13}}));
      break;
    case SpElliArc:
      p.drawArc(QRectF(3, 3, 12, 12), 0, 200 * 16);
      break;
    case SpPolyBezier: {
      QPainterPath path(QPointF(2, 14));
      path.cubicTo(QPointF(5, 0), QPointF(12, 18), QPointF(16, 4));
      p.drawPath(path);
      break;
    }
    // A tool without a picture gets a blank icon.
    default:
      break;
  }
  return QIcon(glyph);
}

}  // namespace

TEditForm::TEditForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Edit");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kWidth, kHeight);

  Image1 = new QLabel(this);
  Image1->setGeometry(0, 0, kWidth, 46);
  Image1->setPixmap(DrawBanner(kWidth, 46));

  const std::pair<QToolButton**, TDrawTool> tools[] = {
      {&sbtnLine, SpLine},
      {&sbtnRuleLine, SpRuleLine},
      {&sbtnSelecting, SpSelecting},
      {&sbtnRotateSelecting, SpRotateSelecting},
      {&sbtnLineLinkLine, SpLineLinkLine},
      {&sbtnLinkLine, SpLinkLine},
      {&sbtnPolyLine, SpPolyLine},
      {&sbtnPolygon, SpPolygon},
      {&sbtnRectangle, SpRectangle},
      {&sbtnEllipse, SpEllipse},
      {&sbtnText, SpText},
      {&sbtnImage, SpImage},
      {&sbtnElliArc, SpElliArc},
      {&sbtnPolyBezier, SpPolyBezier},
  };
  int x = 12;
  // Buttons are 26 px wide and step by 27, leaving a 1 px gap: the fourteenth starts at 12 + 13 *
  // 27 = 363 and ends at 389.
  for (size_t i = 0; i < std::size(tools); ++i) {
    auto* button = new QToolButton(this);
    button->setIcon(ToolGlyph(tools[i].second));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setGeometry(x, 52, 26, 26);
    x += 27;
    // A QButtonGroup is exclusive by default, so checking one tool unchecks the one before.
    FToolGroup.addButton(button);
    *tools[i].first = button;
    ToolButtons[i] = {button, tools[i].second};
    // The tool is copied into each lambda, so every button keeps its own. CADEdit is only read
    // when a button is clicked, after the constructor has created it.
    const TDrawTool tool = tools[i].second;
    QObject::connect(button, &QToolButton::clicked, Guarded([this, tool] { CADEdit->SetShapeTool(tool); }));
  }
  // This matches the SpSelecting tool that ApplyStoredSettings gives the control.
  sbtnSelecting->setChecked(true);

  Panel1 = new QFrame(this);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setGeometry(12, 82, 382, 246);
  CADEdit = new TMyCAD();
  CADEdit->SetName("CADEdit");
  CADEdit->setParent(Panel1);
  ApplyStoredSettings(*CADEdit, TStoredCADSettings{});
  // With the 2 px offset, the 378 x 242 control fits inside the 382 x 246 sunken panel.
  CADEdit->SetBounds(2, 2, kCadWidth, kCadHeight);
  // The tool row follows the control when it goes back to selecting by itself.
  CADEdit->OnActionToolToSelecting = [this] { CADEditActionToolToSelecting(); };
  CADEdit->OnShapeAdded = [this](TMyShape*& AShape, int ShapeCount) { CADEditShapeAdded(AShape, ShapeCount); };

  Label1 = new QLabel("Name", this);
  Label1->setGeometry(12, 344, 40, 20);
  edtName = new QLineEdit(this);
  edtName->setGeometry(56, 340, 338, 24);
  btnLoad = new QPushButton("&Load", this);
  btnLoad->setGeometry(404, 82, 84, 26);
  bbtnOK = new QPushButton("OK", this);
  bbtnOK->setGeometry(404, 266, 84, 26);
  bbtnOK->setDefault(true);
  bbtnCancel = new QPushButton("Cancel", this);
  bbtnCancel->setGeometry(404, 300, 84, 26);

  QObject::connect(bbtnOK, &QPushButton::clicked, Guarded([this] { SaveRecord(); }));
  // Cancel only closes the dialog. RunEditor then cancels the table's pending insert or edit.
  QObject::connect(bbtnCancel, &QPushButton::clicked, [this] { reject(); });
  QObject::connect(btnLoad, &QPushButton::clicked, Guarded([this] { btnLoadClick(); }));

  // Each filter is a pair of a description and a pattern, separated by "|".
  OpenDialog1.Filter = "QIRN文件(*.qirn)|*.qirn";
  OpenPictureDialog1.Filter =
      "All pictures (*.bmp;*.emf;*.ico;*.jpg;*.jpeg;*.wmf)|*.bmp;*.emf;*.ico;*.jpg;*.jpeg;*.wmf|"
      "Bitmaps (*.bmp)|*.bmp|Enhanced metafiles (*.emf)|*.emf|Icons (*.ico)|*.ico|"
      "JPEG pictures (*.jpg;*.jpeg)|*.jpg;*.jpeg|Metafiles (*.wmf)|*.wmf";
}

int TEditForm::ShowModal() { return ExecuteModal(*this); }

void TEditForm::SaveRecord() {
  TTable* table = MainForm->Table1;
  const std::string name = edtName->text().toStdString();
  // The field holds 50 characters: a longer name is refused, never cut.
  if (edtName->text().toUcs4().size() > kNameLength) {
    ShowMessage("The name may hold at most " + std::to_string(kNameLength) + " characters.");
    return;
  }
  // The drawing is serialised before Insert or Edit begins, so a failed save leaves the table
  // untouched.
  TMemoryStream stream;
  if (!CADEdit->SaveToStream(stream)) {
    ShowMessage("The drawing cannot be stored.");
    return;
  }
  // A Tag of 1 means the main window began an insert. Any other value edits the current record.
  if (CADEdit->Tag() == 1)
    table->Insert();
  else
    table->Edit();
  table->FieldByName("Name")->SetAsString(name);
  table->FieldByName("LastUpdate")->SetAsDateTime(QDateTime::currentDateTime());
  // The cast relies on Draw being a blob field, which HasRecordFields checked when the table
  // opened.
  static_cast<TBlobField*>(table->FieldByName("Draw"))->LoadFromStream(stream);
  try {
    table->Post();
  } catch (const EDatabaseError& e) {
    // Nothing was stored (the record was deleted meanwhile, the file refused the
    // write): the editor stays open with the drawing, the table as it was.
    table->Cancel();
    MainForm->ShowRecord();
    ShowMessage(std::string("The record was not saved. ") + e.what());
    return;
  }
  // The main window shows the record as stored, and only then does accept close the editor.
  MainForm->ShowRecord();
  ShowMessage("Save success!");
  accept();
}

void TEditForm::btnLoadClick() {
  // The open dialog starts in the program's folder each time.
  OpenDialog1.InitialDir = QApplication::applicationDirPath().toStdString();
  if (!PromptForOpenFile(OpenDialog1)) return;
  // The file brings its own Tag and page: the editor keeps its mode (insert or
  // edit) and its size.
  const int mode = CADEdit->Tag();
  const int left = CADEdit->Left(), top = CADEdit->Top(), width = CADEdit->Width(), height = CADEdit->Height();
  CADEdit->LoadFromFile(OpenDialog1.FileName);
  CADEdit->SetTag(mode);
  CADEdit->SetBounds(left, top, width, height);
}

void TEditForm::CADEditActionToolToSelecting() { sbtnSelecting->setChecked(true); }

void TEditForm::CADEditShapeAdded(TMyShape*& AShape, int) {
  // The cursor is let go before any picture dialog can open.
  CADEdit->ReleaseCursorClip();
  // Only an image shape asks for a picture. If the dialog is cancelled, the image stays without
  // one.
  if (!AShape || AShape->ClassName() != "TMyImage") return;
  if (!PromptForOpenFile(OpenPictureDialog1)) return;
  std::unique_ptr<TBitmap> picture = LoadImageAsBitmap(OpenPictureDialog1.FileName);
  CADEdit->SetImageBitmapByNumber(AShape->Number, picture.get());
}

}  // namespace qirndb
