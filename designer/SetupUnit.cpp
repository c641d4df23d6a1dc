/*
 * A tool window that edits the drawing control's page settings: grid size and visibility,
 * snapping, paper size and colour, background picture and its placement, scale ratio and unit. The
 * constructor builds every field with small factory helpers and connects each field's change
 * signal to a handler that writes straight into FCAD. Each time the window is shown,
 * ReadFromControl copies the control's page and grid sizes into the spin boxes. A background
 * bitmap is loaded through a file prompt, opened from the load button or by a left click on the
 * preview.
 */
#include "SetupUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "graphics/Bitmap.h"
#include "components/Services.h"
#include "io/TextUtils.h"
#include "control/CAD.h"
#include "control/Grid.h"

TSetupFrm* SetupFrm = nullptr;

namespace {

// Pairs a colour's display name with its value. The value is also stored as item data in
// ColorBox1, so the colour handler reads it back by index.
struct TNamedColor {
  const char* Name;
  TColor Color;
};

// The colour box's standard colours.
const TNamedColor kColors[] = {
    {"Black", clBlack},   {"Maroon", clMaroon}, {"Green", clGreen}, {"Olive", clOlive},
    {"Navy", clNavy},     {"Purple", clPurple}, {"Teal", clTeal},   {"Gray", clGray},
    {"Silver", clSilver}, {"Red", clRed},       {"Lime", clLime},   {"Yellow", clYellow},
    {"Blue", clBlue},     {"Fuchsia", clFuchsia}, {"Aqua", clAqua}, {"White", clWhite},
};

// TColor keeps red in the low byte, green in the next and blue in the third, so the bytes are
// taken apart in that order. The temporary painter outlines the 14 x 14 pixmap with its default
// black pen and is gone before the pixmap becomes an icon.
QIcon Swatch(TColor c) {
  QPixmap pm(14, 14);
  pm.fill(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  QPainter(&pm).drawRect(0, 0, 13, 13);
  return QIcon(pm);
}

// With keyboard tracking off, typing 24 into a grid field does not first set a grid of 2.
QSpinBox* Spin(QWidget* parent, const char* name, int min, int max, int value) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(min, max);
  s->setValue(value);
  s->setKeyboardTracking(false);  // a typed number applies when complete
  return s;
}

QLabel* Label(const char* text, QWidget* parent) { return new QLabel(QString::fromUtf8(text), parent); }

// The index is set before any connection exists, so the initial choice never reaches the control.
QComboBox* Combo(QWidget* parent, const char* name, std::initializer_list<const char*> items, int index) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  for (const char* i : items) c->addItem(QString::fromUtf8(i));
  c->setCurrentIndex(index);
  return c;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// Puts one row of a group: each widget with its column span, left to right.
void AddRow(QGridLayout* layout, int row, std::initializer_list<std::pair<QWidget*, int>> cells) {
  // For example, {label, 1} followed by {ComboBox1, 3} puts the combo in columns 1 to 3.
  int column = 0;
  for (const auto& [widget, span] : cells) {
    layout->addWidget(widget, row, column, 1, span);
    column += span;
  }
}

}  // namespace

// The window is centred only when a parent is given. All initial values are set before the
// connections at the end, so building the window changes nothing on the control.
TSetupFrm::TSetupFrm(TMyCAD* CAD, QWidget* Parent) : QWidget(Parent, Qt::Tool), FCAD(CAD) {
  setObjectName("SetupFrm");
  setWindowTitle(QString::fromUtf8("页面设置"));
  setFont(QFont(QStringLiteral("Arial")));
  resize(345, 510);
  if (Parent) move(Parent->geometry().center() - rect().center());

  // Grid.
  auto* grid = new QGroupBox(QString::fromUtf8("网格"), this);
  SpinEdit5 = Spin(grid, "SpinEdit5", 2, 40, 24);
  SpinEdit6 = Spin(grid, "SpinEdit6", 2, 40, 24);
  CheckBox3 = new QCheckBox(QString::fromUtf8("显示"), grid);
  CheckBox3->setObjectName("CheckBox3");
  CheckBox3->setChecked(true);
  auto* gridLayout = new QGridLayout(grid);
  AddRow(gridLayout, 0,
         {{Label("宽度", grid), 1}, {SpinEdit5, 1}, {Label("高度", grid), 1}, {SpinEdit6, 1}, {CheckBox3, 1}});

  // Snap.
  auto* snap = new QGroupBox(QString::fromUtf8("捕获"), this);
  CheckBox2 = new QCheckBox(QString::fromUtf8("激活"), snap);
  CheckBox2->setObjectName("CheckBox2");
  SpinEdit7 = Spin(snap, "SpinEdit7", 1, 20, 2);
  SpinEdit7->setEnabled(false);
  auto* snapLayout = new QHBoxLayout(snap);
  snapLayout->addWidget(CheckBox2);
  snapLayout->addStretch();
  snapLayout->addWidget(SpinEdit7);
  snapLayout->addWidget(Label("像素", snap));

  // Page.
  auto* page = new QGroupBox(QString::fromUtf8("页面"), this);
  // The box is editable with NoInsert, so typed text never adds an item. In PaperSizeChange, only
  // items 0 to 5 map to a page style.
  ComboBox1 = Combo(page, "ComboBox1", {"A3", "A4", "A5", "B3", "B4", "B5", "Customer"}, 1);
  ComboBox1->setEditable(true);
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  // Sizes of at least one pixel: a control of no size has no page.
  SpinEdit3 = Spin(page, "SpinEdit3", 1, QWIDGETSIZE_MAX, 1);
  SpinEdit4 = Spin(page, "SpinEdit4", 1, QWIDGETSIZE_MAX, 1);
  ColorBox1 = new QComboBox(page);
  ColorBox1->setObjectName("ColorBox1");
  // Colours are stored as qint64 data. findData then selects white as the starting colour.
  for (const TNamedColor& c : kColors) ColorBox1->addItem(Swatch(c.Color), QString::fromLatin1(c.Name), QVariant(qint64(c.Color)));
  ColorBox1->setCurrentIndex(ColorBox1->findData(QVariant(qint64(clWhite))));
  auto* pageLayout = new QGridLayout(page);
  AddRow(pageLayout, 0, {{Label("纸张大小", page), 1}, {ComboBox1, 3}});
  AddRow(pageLayout, 1, {{Label("宽度", page), 1}, {SpinEdit3, 1}, {Label("高度", page), 1}, {SpinEdit4, 1}});
  AddRow(pageLayout, 2, {{Label("纸张颜色", page), 1}, {ColorBox1, 3}});

  // Background picture.
  auto* back = new QGroupBox(QString::fromUtf8("背景图片"), this);
  // The item order matches the modes array in the ComboBox2 handler.
  ComboBox2 = Combo(back, "ComboBox2", {"LeftTop", "Center", "Tile", "Stretch"}, 0);
  BitBtn1 = Button(back, "BitBtn1", "加载");
  BitBtn2 = Button(back, "BitBtn2", "页面设置");
  auto* panel = new QFrame(back);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  Image1 = new QLabel(panel);
  Image1->setObjectName("Image1");
  Image1->setScaledContents(true);
  // The picture is shrunk into its panel; a large one must not grow the window.
  Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  Image1->setCursor(Qt::PointingHandCursor);
  // A click on the preview is caught in eventFilter.
  Image1->installEventFilter(this);
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(2, 2, 2, 2);
  panelLayout->addWidget(Image1);
  auto* backLayout = new QGridLayout(back);
  backLayout->addWidget(panel, 0, 0, 2, 1);
  backLayout->addWidget(Label("位置", back), 0, 1);
  backLayout->addWidget(ComboBox2, 0, 2, 1, 2);
  backLayout->addWidget(BitBtn1, 1, 1, 1, 2);
  backLayout->addWidget(BitBtn2, 1, 3);
  backLayout->setColumnStretch(0, 1);
  backLayout->setRowMinimumHeight(0, 30);

  // Size and unit.
  auto* size = new QGroupBox(QString::fromUtf8("尺寸大小设置"), this);
  // The value is divided by 100, giving a ratio from 0.2 to 4.0. Unlike the other fields, it
  // applies only when SetRatioBtn is clicked.
  ratioEdit = Spin(size, "ratioEdit", 20, 400, 100);
  SetRatioBtn = Button(size, "SetRatioBtn", "设置");
  // The item order matches the units array in the unitCmb handler.
  unitCmb = Combo(size, "unitCmb", {"Inch", "mm", "pixel"}, 0);
  auto* sizeLayout = new QGridLayout(size);
  AddRow(sizeLayout, 0, {{Label("比例:=", size), 1}, {ratioEdit, 1}, {Label("/100", size), 1}, {SetRatioBtn, 1}});
  AddRow(sizeLayout, 1, {{Label("单位", size), 1}, {unitCmb, 3}});

  BitBtn3 = Button(this, "BitBtn3", "关闭");
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(BitBtn3);

  // Tight spacing, so that every group fits the window's 345 x 510 pixels.
  for (QGroupBox* box : {grid, snap, page, back, size}) {
    box->layout()->setContentsMargins(8, 4, 8, 6);
    box->layout()->setSpacing(4);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(4);
  // The casts give the initializer list a single element type.
  for (QWidget* w : {static_cast<QWidget*>(grid), static_cast<QWidget*>(snap), static_cast<QWidget*>(page)})
    layout->addWidget(w);
  // Stretch 1 gives any extra height to the picture panel.
  layout->addWidget(back, 1);
  layout->addWidget(size);
  layout->addLayout(bottom);

  // Every field acts on the control as soon as it changes.
  connect(SpinEdit5, &QSpinBox::valueChanged, this, [this] { GridWidthChange(); });
  connect(SpinEdit6, &QSpinBox::valueChanged, this, [this] { GridHeightChange(); });
  connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) {
    FCAD->GridOperation()->SetGridShow(on);
    FCAD->InvalidateView();
  });
  // The snap spin box is usable only while snapping is on. It starts disabled to match the
  // unchecked box.
  connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
    FCAD->SetSnap(on);
    SpinEdit7->setEnabled(on);
  });
  connect(SpinEdit7, &QSpinBox::valueChanged, this, [this] { SnapPixelsChange(); });
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { PaperSizeChange(); });
  connect(ComboBox1, &QComboBox::editTextChanged, this, [this] {
    // Typed text that names no item: the fields still follow the control.
    if (ComboBox1->findText(ComboBox1->currentText()) < 0) PaperSizeChange();
  });
  connect(SpinEdit3, &QSpinBox::valueChanged, this, [this] { PageWidthChange(); });
  connect(SpinEdit4, &QSpinBox::valueChanged, this, [this] { PageHeightChange(); });
  // Index -1, from a cleared box, is skipped.
  connect(ColorBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) FCAD->SetColorOfBackGround(TColor(ColorBox1->itemData(index).toLongLong()));
  });
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this](int index) {
    static const TBkBitmapMode modes[] = {LeftTop, Center, Tiled, Stretch};
    if (index >= 0 && index < 4) FCAD->SetBkBitmapMode(modes[index]);
  });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { FCAD->SetBkBitmap(nullptr); });
  connect(SetRatioBtn, &QPushButton::clicked, this, [this] { FCAD->SetRatio(ratioEdit->value() / 100.0); });
  connect(unitCmb, &QComboBox::currentIndexChanged, this, [this](int index) {
    static const TUnits units[] = {inch, mm, pixel};
    if (index >= 0 && index < 3) FCAD->SetTheUNIT(units[index]);
  });
  connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
}

TSetupFrm::~TSetupFrm() = default;

// Signals are blocked, so setValue runs no handler. The handler then runs exactly once, even when
// the value did not change, so the control gets the spin box's clamped value. For example, a
// control width of 0 becomes 1 through SpinEdit3's minimum, and PageWidthChange writes 1 back.
void TSetupFrm::SetField(QSpinBox* Field, int Value, void (TSetupFrm::*Handler)()) {
  {
    const QSignalBlocker block(Field);
    Field->setValue(Value);
  }
  (this->*Handler)();
}

void TSetupFrm::ReadFromControl() {
  SetField(SpinEdit3, FCAD->Width(), &TSetupFrm::PageWidthChange);
  SetField(SpinEdit4, FCAD->Height(), &TSetupFrm::PageHeightChange);
  // Grid sizes are doubles: they are rounded and clamped to ±2e9 so the int conversion cannot
  // overflow. The spin box then clamps again, so a grid of 24.6 becomes 25 and a grid of 100
  // becomes 40, which is written back to the grid.
  const auto round = [](double v) { return int(std::clamp(std::nearbyint(v), -2e9, 2e9)); };
  SetField(SpinEdit5, round(FCAD->GridOperation()->GridWidth()), &TSetupFrm::GridWidthChange);
  SetField(SpinEdit6, round(FCAD->GridOperation()->GridHeight()), &TSetupFrm::GridHeightChange);
}

void TSetupFrm::GridWidthChange() {
  FCAD->GridOperation()->SetGridWidth(SpinEdit5->value());
  FCAD->InvalidateView();
}

void TSetupFrm::GridHeightChange() {
  FCAD->GridOperation()->SetGridHeight(SpinEdit6->value());
  FCAD->InvalidateView();
}

void TSetupFrm::SnapPixelsChange() {
  const int value = SpinEdit7->value();
  // A snap step may exceed neither grid side. With a 10 x 4 grid, a value of 5 shows the message
  // and is reset to 3, which then passes because 3 ≤ 4.
  if (value > FCAD->GridOperation()->GridWidth() || value > FCAD->GridOperation()->GridHeight()) {
    ShowMessage("Pixels is too many!");
    SpinEdit7->setValue(3);  // checked again through its own change
    return;
  }
  // The cast is in range, since SpinEdit7 allows at most 20.
  FCAD->SetSnapPixels(static_cast<uint8_t>(value));
}

void TSetupFrm::PaperSizeChange() {
  static const TPageStyle styles[] = {A3, A4, A5, B3, B4, B5};
  // findText gives -1 for typed text that names no item. That case is let through the second test,
  // so the size fields are reloaded without a style change. Item 6 changes nothing.
  const int index = ComboBox1->findText(ComboBox1->currentText());
  if (index >= 0 && index <= 5) FCAD->SetPageStyle(styles[index]);
  if (index <= 5) {
    // These calls are not blocked, so each spin box's own handler writes the size back to the
    // control.
    SpinEdit3->setValue(FCAD->Width());
    SpinEdit4->setValue(FCAD->Height());
  }
}

void TSetupFrm::PageWidthChange() { FCAD->SetWidth(SpinEdit3->value()); }

void TSetupFrm::PageHeightChange() { FCAD->SetHeight(SpinEdit4->value()); }

void TSetupFrm::LoadBackground(const std::string& FileName) {
  // The bitmap is freed when this function returns. If LoadFromFile throws, the control and the
  // preview are left as they were, and BitBtn1Click reports the exception.
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromFile(FileName);
  FCAD->SetBkBitmap(bitmap.get());
  Image1->setPixmap(QPixmap::fromImage(bitmap->ToImage()));
}

void TSetupFrm::BitBtn1Click() {
  TFileDialogOptions options;
  // The filter is in "description|pattern" form. A cancelled prompt returns before anything loads.
  options.Filter = "Bitmaps (*.bmp)|*.bmp";
  if (!PromptForOpenFile(options)) return;
  try {
    LoadBackground(options.FileName);
  } catch (const std::exception& e) {
    Application->HandleException(e);
  }
}

// The fields are reread on every show, so they follow sizes changed elsewhere while the window was
// hidden.
void TSetupFrm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  ReadFromControl();
}

bool TSetupFrm::eventFilter(QObject* watched, QEvent* e) {
  // A left-button release on the preview opens the same prompt as the load button. Returning true
  // keeps the event from the label.
  if (watched == Image1 && e->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    BitBtn1Click();
    return true;
  }
  return QWidget::eventFilter(watched, e);
}
