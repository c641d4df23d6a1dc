#include "MainFrm.h"

#include <QFileInfo>
#include <QPainter>

#include "EditFrm.h"
#include "ExampleForms.h"
#include "components/Services.h"
#include "document/StreamHelpers.h"
#include "io/TextUtils.h"

namespace qirndb {

TMainForm* MainForm = nullptr;

namespace {

constexpr int kWidth = 500, kHeight = 480;

// A database drum beside a drawing sheet, the program's name over a pale strip.
QPixmap DrawBanner(int width, int height) {
  QPixmap banner(width, height);
  QPainter p(&banner);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient strip(0, 0, 0, height);
  strip.setColorAt(0, QColor(250, 246, 232));
  strip.setColorAt(1, QColor(222, 206, 160));
  p.fillRect(banner.rect(), strip);
  p.setPen(QPen(QColor(120, 80, 20), 1.5));
  p.setBrush(QColor(240, 200, 110));
  p.drawRect(QRectF(14, 14, 28, 30));
  p.drawEllipse(QRectF(14, 8, 28, 12));
  p.drawArc(QRectF(14, 38, 28, 12), 180 * 16, 180 * 16);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(52, 10, 30, 38));
  p.drawLine(QPointF(58, 40), QPointF(76, 18));
  p.drawEllipse(QRectF(58, 16, 10, 10));
  p.setPen(QColor(90, 60, 10));
  p.setFont(QFont("Arial", 15, QFont::Bold));
  p.drawText(QRect(96, 0, width - 96, height), Qt::AlignVCenter | Qt::AlignLeft, "qirndb  drawings in a database");
  return banner;
}

QLabel* MakeLabel(QWidget* parent, const char* caption, int x, int y) {
  auto* label = new QLabel(caption, parent);
  label->move(x, y);
  label->adjustSize();
  return label;
}

}  // namespace

bool HasRecordFields(const TTable& Table) {
  const TField* name = Table.FindField("Name");
  const TField* lastUpdate = Table.FindField("LastUpdate");
  return name && name->DataType() == ftString && lastUpdate && lastUpdate->DataType() == ftDateTime &&
         dynamic_cast<const TBlobField*>(Table.FindField("Draw"));
}

namespace {

// An empty drawing in place of one that cannot be shown, with the reason.
bool RefuseRecordDrawing(TMyCAD& CAD, const std::string& Message) {
  CAD.ClearShapes();
  CAD.Invalidate();
  ShowMessage(Message);
  return false;
}

}  // namespace

bool LoadRecordDrawing(TField* Draw, TMyCAD& CAD) {
  if (!Draw || Draw->IsNull()) {
    CAD.ClearShapes();
    CAD.Invalidate();
    return true;
  }
  TMemoryStream stream;
  if (auto* blob = dynamic_cast<TBlobField*>(Draw)) blob->SaveToStream(stream);
  if (stream.Size() == 0) return RefuseRecordDrawing(CAD, kEmptyDrawingMessage);
  // Only a drawing is read as one: its signature first, then its page, which
  // would resize the control (a page of 16384 x 4096 pixels costs 260 MB).
  const std::vector<uint8_t>& bytes = stream.Bytes();
  if (bytes.size() < size_t(kDrawingHeaderSize) + 12 ||
      Trim(std::string(bytes.begin(), bytes.begin() + 64)) != kDrawingSignature)
    return RefuseRecordDrawing(CAD, kUnreadableDrawingMessage);
  auto intAt = [&](size_t at) {
    return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                   uint32_t(bytes[at + 3]) << 24);
  };
  const int64_t pageW = intAt(kDrawingHeaderSize + 4), pageH = intAt(kDrawingHeaderSize + 8);
  if (pageW > 0 && pageH > 0 && pageW * pageH > kMaxRecordPagePixels)
    return RefuseRecordDrawing(CAD, "The page of this record's drawing (" + std::to_string(pageW) + " x " +
                                        std::to_string(pageH) +
                                        " pixels) is too large to show; an empty drawing is shown.");
  // The control keeps its place and size in the window, whatever page the drawing has.
  const int left = CAD.Left(), top = CAD.Top(), width = CAD.Width(), height = CAD.Height();
  stream.SetPosition(0);
  const bool loaded = CAD.LoadFromStream(stream);
  CAD.SetBounds(left, top, width, height);
  if (loaded) return true;
  // Whatever part of it was read must not pass for the record's drawing.
  return RefuseRecordDrawing(CAD, kUnreadableDrawingMessage);
}

TMainForm::TMainForm(const std::string& DatabaseName, QWidget* parent) : QWidget(parent) {
  setWindowTitle("QIRN database example");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kWidth, kHeight);

  Image1 = new QLabel(this);
  Image1->setGeometry(0, 0, kWidth, 58);
  Image1->setPixmap(DrawBanner(kWidth, 58));
  Label1 = MakeLabel(this, "Name", 59, 72);
  edtName = new QLineEdit(this);
  edtName->setGeometry(131, 68, 250, 22);
  Label2 = MakeLabel(this, "Last Update", 59, 100);
  edtLastUpdate = new QLineEdit(this);
  edtLastUpdate->setGeometry(131, 96, 170, 22);
  QPalette grey = edtLastUpdate->palette();
  grey.setColor(QPalette::Base, ToQColor(clSilver));
  edtLastUpdate->setPalette(grey);
  Label3 = MakeLabel(this, "Draw", 59, 126);

  Panel1 = new QFrame(this);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);
  Panel1->setGeometry(59, 144, 382, 246);
  MyCAD1 = new TMyCAD();
  MyCAD1->SetName("MyCAD1");
  MyCAD1->setParent(Panel1);
  ApplyStoredSettings(*MyCAD1, TStoredCADSettings{});
  // The control's size is its page: 100 x 64 mm at 96 pixels per inch.
  MyCAD1->SetBounds(2, 2, kCadWidth, kCadHeight);
  // It only shows the record's drawing.
  MyCAD1->SetEnabled(false);

  Table1 = new TTable(&FOwner);
  Table1->SetName("Table1");
  Table1->DatabaseName = DatabaseName;
  Table1->TableName = kTableName;
  Table1->FieldDefs = {{"Name", ftString, kNameLength}, {"LastUpdate", ftDateTime, 0}, {"Draw", ftBlob, 0}};
  Table1->AfterOpen = [this](TTable* DataSet) { Table1AfterOpen(DataSet); };
  DataSource1 = new TDataSource(&FOwner);
  DataSource1->SetName("DataSource1");
  DataSource1->SetDataSet(Table1);

  DBNavigator1 = new TDBNavigator(this);
  DBNavigator1->SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbRefresh});
  DBNavigator1->setGeometry(59, 404, 240, 26);
  DBNavigator1->SetDataSource(DataSource1);
  DBNavigator1->OnClick = [this](TObject*, TNavigateBtn Button) { DBNavigator1Click(Button); };

  FormCreate();
}

TMainForm::~TMainForm() { FormDestroy(); }

// The table is made, with its file, on the first start only: an existing file
// that lacks it, holds no database or cannot be written is reported, never changed.
void TMainForm::FormCreate() {
  try {
    if (!QFileInfo::exists(QString::fromStdString(Table1->DatabaseName))) Table1->CreateTable();
    Table1->Open();
    if (!HasRecordFields(*Table1))
      throw EDatabaseError(std::string("The table ") + kTableName +
                           " lacks the fields Name (text), LastUpdate (date and time) and Draw (blob)");
  } catch (const std::exception& e) {
    Table1->Close();
    if (Application) Application->HandleException(e);
  }
}

void TMainForm::FormDestroy() { Table1->Close(); }

void TMainForm::Table1AfterOpen(TTable*) {
  // A table without the example's fields is refused once the open is over.
  if (HasRecordFields(*Table1)) ShowRecord();
}

void TMainForm::ShowRecord() {
  edtName->setText(QString::fromStdString(Table1->FieldByName("Name")->AsString()));
  edtLastUpdate->setText(QString::fromStdString(Table1->FieldByName("LastUpdate")->AsString()));
  LoadRecordDrawing(Table1->FieldByName("Draw"), *MyCAD1);
}

void TMainForm::RunEditor() {
  EditForm->ShowModal();
  // A cancelled editor ends the insert or edit the navigator began: the table
  // stands on the record shown again, which Delete then deletes.
  if (Table1->State() == dsEdit || Table1->State() == dsInsert) {
    Table1->Cancel();
    ShowRecord();
  }
}

void TMainForm::DBNavigator1Click(TNavigateBtn Button) {
  switch (Button) {
    case nbEdit:
      EditForm->edtName->setText(QString::fromStdString(Table1->FieldByName("Name")->AsString()));
      // A record without a drawing edits an empty one, never the last one edited.
      LoadRecordDrawing(Table1->FieldByName("Draw"), *EditForm->CADEdit);
      // The mode after the drawing: a stored drawing brings the Tag it was saved
      // with (1 when it was inserted), which would make OK insert a copy.
      EditForm->CADEdit->SetTag(0);
      RunEditor();
      break;
    case nbInsert:
      EditForm->CADEdit->SetTag(1);
      EditForm->CADEdit->ClearShapes();
      EditForm->CADEdit->Invalidate();
      EditForm->edtName->setText("Please input the draw name.");
      RunEditor();
      break;
    default:
      ShowRecord();
      break;
  }
}

}  // namespace qirndb
