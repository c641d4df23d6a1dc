/*
 * Provides a tool window with one tab per opened library file, each showing the library's shapes
 * as a grid of thumbnails with captions. OpenLibrary uses the canonical path to refuse opening the
 * same file twice. It loads a TLibManager and fills a TLibListView through FillListView, then
 * places both in a TLibSheet that owns them. FCurrentManager and FCurrentListView follow the shown
 * tab and are updated by tab changes (LibTabShow), SetCurrentListView and CloseLib. The list view
 * lays entries out in fixed cells, as many columns as its width holds. A press selects an entry
 * and may start a drag, and painting covers only the rows asked for.
 */
#include "LibShowUnit.h"

#include <algorithm>
#include <cstdint>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "components/Services.h"
#include "io/TextUtils.h"
#include "document/LibManager.h"

TLibShowFrm* LibShowFrm = nullptr;

namespace {

// Cell geometry: each entry takes a 76 by 70 cell (a 32-pixel thumbnail plus 38 for its caption)
// inside a 4-pixel margin.
constexpr int kThumb = 32;
constexpr int kCellWidth = 76;
constexpr int kCellHeight = kThumb + 38;
constexpr int kMargin = 4;

QColor QColorOf(TColor c) {
  const TColor rgb = ColorToRGB(c);
  // Takes red from the lowest byte of the RGB value, green from the next byte and blue from the
  // third.
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The same file reached through different names (relative, with "..", through a
// link) is one library.
std::string CanonicalPath(const std::string& FileName) {
  const QFileInfo info(ToQString(FileName));
  // The canonical path is empty for a file that does not exist; the absolute path is used then.
  const QString canonical = info.canonicalFilePath();
  return FromQString(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

}  // namespace

// ---------------------------------------------------------------------------
// TLibListView

TLibListView::TLibListView(TLibManager* Manager, TComponent* AOwner) : TControl(AOwner), FManager(Manager) {
  // The same gray the thumbnails are drawn on, so the pictures blend into the view.
  SetColor(clGray);
}

TLibListView::~TLibListView() = default;

void TLibListView::SetItemIndex(int Value) {
  // Any index outside the items becomes -1 (no selection); a repaint happens only when the
  // selection changes.
  if (Value < -1 || Value >= int(Items.size())) Value = -1;
  if (Value == FItemIndex) return;
  FItemIndex = Value;
  update();
}

std::string TLibListView::SelectedCaption() const {
  return FItemIndex >= 0 && FItemIndex < int(Items.size()) ? Items[FItemIndex].Caption : std::string();
}

// Example: a width of 240 gives (240 - 4) / 76 = 3 columns; any width under 80 still gives 1.
int TLibListView::ColumnCount() const { return std::max(1, (Width() - kMargin) / kCellWidth); }

QRect TLibListView::ItemRect(int Index) const {
  if (Index < 0 || Index >= int(Items.size())) return {};
  const int columns = ColumnCount();
  // Example with 3 columns: index 4 is column 1 of row 1, so its cell starts at x 80, y 74.
  return QRect(kMargin + (Index % columns) * kCellWidth, kMargin + (Index / columns) * kCellHeight, kCellWidth,
               kCellHeight);
}

int TLibListView::ItemAt(int X, int Y) const {
  // Points in the margin, right of the last column, or past the last entry give -1, so a click
  // there clears the selection.
  if (X < kMargin || Y < kMargin) return -1;
  const int column = (X - kMargin) / kCellWidth;
  if (column >= ColumnCount()) return -1;
  const int index = ((Y - kMargin) / kCellHeight) * ColumnCount() + column;
  return index < int(Items.size()) ? index : -1;
}

int TLibListView::NeededHeight(int ForWidth) const {
  const int columns = std::max(1, (ForWidth - kMargin) / kCellWidth);
  // Example: 7 entries at width 240 make 3 columns and 3 rows, so 8 + 3 * 70 = 218 pixels.
  const int rows = (int(Items.size()) + columns - 1) / columns;
  return 2 * kMargin + rows * kCellHeight;
}

void TLibListView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  SetItemIndex(ItemAt(X, Y));
  // Automatic drag mode: a left press on an entry may become a drag of it.
  if (Button == mbLeft && FItemIndex >= 0) BeginDrag(false);
  TControl::MouseDown(Button, Shift, X, Y);
}

void TLibListView::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  const QRect asked = e->rect();
  p.fillRect(asked, QColorOf(Color()));
  const QFontMetrics fm(font());
  // Only the rows the paint asks for: a library of many entries is a tall view
  // of which a window's height is seen.
  const int columns = ColumnCount();
  // Example: a paint of y 100 to 200 covers rows 1 and 2; with 3 columns that is entries 3 to 8,
  // cut to the item count. 64-bit products keep a tall view's row times column count from
  // overflowing.
  const int firstRow = std::max(0, (asked.top() - kMargin) / kCellHeight);
  const int lastRow = std::max(0, (asked.bottom() - kMargin) / kCellHeight);
  const int first = int(std::min<int64_t>(int64_t(firstRow) * columns, int64_t(Items.size())));
  const int end = int(std::min<int64_t>((int64_t(lastRow) + 1) * columns, int64_t(Items.size())));
  for (int i = first; i < end; ++i) {
    const QRect cell = ItemRect(i);
    const TItem& item = Items[i];
    const QRect icon(cell.x() + (cell.width() - kThumb) / 2, cell.y() + 2, kThumb, kThumb);
    if (item.ImageIndex >= 0 && item.ImageIndex < int(Images.size())) p.drawImage(icon, Images[item.ImageIndex]);
    const QRect text(cell.x() + 2, icon.bottom() + 3, cell.width() - 4, cell.bottom() - icon.bottom() - 4);
    // A caption is cut to about two lines' width before it is wrapped at any character.
    const QString caption = fm.elidedText(ToQString(item.Caption), Qt::ElideRight, text.width() * 2);
    // The wrapped text is measured so that the highlight covers only the caption, widened by one
    // pixel on each side.
    const QRect used = fm.boundingRect(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, caption);
    if (i == FItemIndex) {
      p.fillRect(used.adjusted(-1, 0, 1, 0), palette().color(QPalette::Highlight));
      p.setPen(palette().color(QPalette::HighlightedText));
    } else {
      p.setPen(Qt::white);
    }
    p.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, caption);
  }
}

// ---------------------------------------------------------------------------
// One tab: a scroll area that keeps its view as wide as itself and as high as
// the items need.

class TLibShowFrm::TLibSheet : public QScrollArea {
 public:
  TLibSheet(std::unique_ptr<TLibManager> manager, std::string path)
      : Manager(std::move(manager)), Path(std::move(path)) {
    // Fit sets the view's size itself; the view is always as wide as the viewport, so no
    // horizontal bar is needed.
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View = new TLibListView(Manager.get());
    setWidget(View);
  }
  void Fit() {
    const int w = viewport()->width();
    // The height is at least the viewport's, so the gray background fills the tab even for few
    // entries.
    View->SetBounds(0, 0, w, std::max(viewport()->height(), View->NeededHeight(w)));
  }

  // The tab's library lives as long as the tab: a drop from the view always finds it.
  std::unique_ptr<TLibManager> Manager;
  std::string Path;  // canonical
  TLibListView* View;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QScrollArea::resizeEvent(e);
    // Each resize fits the view again, so the columns reflow to the new width.
    Fit();
  }
};

// ---------------------------------------------------------------------------
// TLibShowFrm

TLibShowFrm::TLibShowFrm(QWidget* Parent) : QWidget(Parent, Qt::Tool) {
  setObjectName("LibShowFrm");
  setWindowTitle(QString::fromUtf8("库"));
  resize(240, 360);
  // Below the layer window, left of the inspector window.
  if (Parent) move(Parent->geometry().right() - 192 - 20 - width(), Parent->geometry().top() + 260);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  PageControl->setTabPosition(QTabWidget::West);
  PageControl->setUsesScrollButtons(true);
  // A tab shows its library's whole caption; too many tabs scroll.
  PageControl->setElideMode(Qt::ElideNone);
  PopupMenu1 = new QMenu(this);
  CloseLibAction = PopupMenu1->addAction(QStringLiteral("Close"));
  CloseLibAction->setObjectName("CloseLib");
  connect(CloseLibAction, &QAction::triggered, this, [this] { CloseLib(); });
  PageControl->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(PageControl->tabBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    const int tab = PageControl->tabBar()->tabAt(pos);
    if (tab < 0) return;
    // The tab under the pointer is made current first, because CloseLib closes the current tab.
    PageControl->setCurrentIndex(tab);
    PopupMenu1->popup(PageControl->tabBar()->mapToGlobal(pos));
  });
  // Keeps the current library and view pointing at the shown tab.
  connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) { LibTabShow(index); });

  auto* bottom = new QWidget(this);
  bottom->setObjectName("Panel1");
  CloseBtn = new QPushButton(QString::fromUtf8("关闭"), bottom);
  CloseBtn->setObjectName("CloseBtn");
  connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
  auto* buttons = new QHBoxLayout(bottom);
  buttons->setContentsMargins(4, 4, 4, 4);
  buttons->addStretch();
  buttons->addWidget(CloseBtn);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(PageControl, 1);
  layout->addWidget(bottom);
}

TLibShowFrm::~TLibShowFrm() {
  // The tabs go first: their views refer to the libraries.
  FCurrentListView = nullptr;
  FCurrentManager = nullptr;
  while (PageControl->count() > 0) delete PageControl->widget(0);
}

TLibShowFrm::TLibSheet* TLibShowFrm::Sheet(int Index) const {
  // Gives null for an index with no page, such as -1.
  return dynamic_cast<TLibSheet*>(PageControl->widget(Index));
}

std::vector<TLibManager*> TLibShowFrm::Managers() const {
  std::vector<TLibManager*> result;
  for (int i = 0; i < PageControl->count(); ++i)
    if (TLibSheet* s = Sheet(i)) result.push_back(s->Manager.get());
  return result;
}

int TLibShowFrm::TabCount() const { return PageControl->count(); }

std::string TLibShowFrm::TabCaption(int Index) const { return FromQString(PageControl->tabText(Index)); }

TLibListView* TLibShowFrm::ListViewOfTab(int Index) const {
  TLibSheet* s = Sheet(Index);
  return s ? s->View : nullptr;
}

int TLibShowFrm::ActiveTab() const { return PageControl->currentIndex(); }

void TLibShowFrm::SetActiveTab(int Index) { PageControl->setCurrentIndex(Index); }

void TLibShowFrm::OpenLibrary(const std::string& FileName) {
  // A name that IsLibFile rejects is ignored without a message.
  if (!IsLibFile(FileName)) return;
  const std::string path = CanonicalPath(FileName);
  for (int i = 0; i < PageControl->count(); ++i) {
    // Paths are compared in canonical form, so "lib/a.lib" and "./lib/../lib/a.lib" count as one
    // library.
    if (Sheet(i)->Path == path) {
      ShowMessage(FileName + " 已经打开！");
      return;
    }
  }

  auto manager = std::make_unique<TLibManager>();
  manager->LoadFromFile(FileName);  // an unreadable library gives an empty tab
  // The sheet takes ownership of the manager; lib and view are only pointers into the sheet.
  auto* sheet = new TLibSheet(std::move(manager), path);
  TLibManager* lib = sheet->Manager.get();
  TLibListView* view = sheet->View;
  view->setObjectName("ListView");
  if (FillListView(*view, *lib)) {
    // Names in Chinese: the page's text in a font that has the characters.
    QFont f = sheet->font();
    f.setFamily(QString::fromUtf8("宋体"));
    sheet->setFont(f);
    view->setFont(f);
  }

  // The tab shows the file's name up to its first dot, which fits the window; the
  // whole path is the tab's tool tip.
  const size_t slash = FileName.find_last_of("/\\");
  // Example: "C:\libs\pumps.v2.lib" gives the caption "pumps"; a name without a dot is kept whole.
  const std::string name = slash == std::string::npos ? FileName : FileName.substr(slash + 1);
  const QString caption = ToQString(name.substr(0, name.find('.')));
  const int index = PageControl->addTab(sheet, caption);
  PageControl->setTabToolTip(index, ToQString(FileName));
  PageControl->setCurrentIndex(index);
  // Fitting after addTab gives the view its size inside the tab's real viewport.
  sheet->Fit();
  // The new tab becomes the current library and view, the same pointers LibTabShow sets for it.
  FCurrentManager = lib;
  FCurrentListView = view;
}

bool TLibShowFrm::FillListView(TLibListView& View, TLibManager& Lib) {
  int count = 0;
  try {
    // A library whose count fails shows an empty list.
    count = Lib.GetShapeCount();
  } catch (const std::exception&) {
    count = 0;  // a damaged library shows no entries
  }
  bool wideNames = false;
  TBitmap bitmap;
  // An entry whose shapes cannot be read, or that draws nothing, is listed with a
  // blank picture; the copies share one image's pixels.
  QImage blank(kThumb, kThumb, QImage::Format_RGB32);
  blank.fill(QColorOf(clGray));
  View.Images.reserve(size_t(count));
  View.Items.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    std::string name;
    QImage thumb;
    try {
      name = Lib.GetShapeName(i);
      bitmap.SetSize(kThumb, kThumb);
      Lib.DrawThumbnail(name, bitmap, kThumb, clGray);
      // The drawing is brought to 32 by 32 in RGB32, the size and format of the blank image, so
      // the comparison below can match.
      thumb = bitmap.ToImage().scaled(kThumb, kThumb).convertToFormat(QImage::Format_RGB32);
      // Assigning the blank image shares its pixels, so a library with many empty entries does not
      // hold one copy per entry.
      if (thumb == blank) thumb = blank;
    } catch (const std::exception&) {
      thumb = blank;
    }
    // A name whose first byte is above 0x7B makes the tab switch to the Chinese font.
    if (!name.empty() && static_cast<unsigned char>(name[0]) > 0x7B) wideNames = true;
    View.Images.push_back(thumb);
    // Each entry gets its own image, the one just added.
    View.Items.push_back({name, int(View.Images.size()) - 1});
  }
  return wideNames;
}

void TLibShowFrm::SetCurrentListView(TLibListView* View) {
  // A view that belongs to no open tab is ignored, leaving the current pointers as they were.
  for (int i = 0; i < PageControl->count(); ++i) {
    if (Sheet(i)->View == View) {
      FCurrentListView = View;
      FCurrentManager = View->Manager();
      return;
    }
  }
}

void TLibShowFrm::LibTabShow(int Index) {
  TLibSheet* s = Sheet(Index);
  // The index is -1 once the last tab is gone, and both pointers become null.
  if (!s) {
    FCurrentManager = nullptr;
    FCurrentListView = nullptr;
    return;
  }
  FCurrentManager = s->Manager.get();
  FCurrentListView = s->View;
}

void TLibShowFrm::CloseLib() {
  const int index = PageControl->currentIndex();
  TLibSheet* s = Sheet(index);
  if (!s) return;
  // The pointers are cleared before the sheet is freed, so neither is left pointing at a freed
  // library or view.
  if (FCurrentListView == s->View) FCurrentListView = nullptr;
  if (FCurrentManager == s->Manager.get()) FCurrentManager = nullptr;
  PageControl->removeTab(index);  // shows another tab, which becomes current
  // removeTab does not free the page, so the sheet, and with it the library and its view, is
  // deleted here.
  delete s;
  // The current pointers are then taken from whichever tab is now current, or cleared if none is
  // left.
  LibTabShow(PageControl->currentIndex());
}
