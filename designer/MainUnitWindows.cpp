// The main window's links to the program's other windows: creating them at start,
// showing them from the actions, and keeping the inspector window on live objects.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QListView>
#include <QScreen>
#include <memory>

#include "FontNames.h"
#include "MainUnit.h"
#include "Services.h"
#include "shapes/Shape.h"

namespace {

// Stand-ins for the side windows until their own classes exist: empty windows
// with the captions the program shows, and the inspector's two instances.
struct TSideWindows {
  std::unique_ptr<QWidget> Inspector, Layer, Lib, Setup;
  std::unique_ptr<QDialog> About, Preview;
  TComponent* InspectorInstance = nullptr;
  TComponent* ComboInstance = nullptr;
};
TSideWindows* Side = nullptr;

std::unique_ptr<QWidget> MakeToolWindow(const char* caption, int w, int h) {
  auto win = std::make_unique<QWidget>(MainFrm, Qt::Tool | Qt::WindowStaysOnTopHint);
  win->setWindowTitle(QString::fromUtf8(caption));
  win->setFont(WindowFont("MS Sans Serif", 8));
  win->resize(w, h);
  return win;
}

std::unique_ptr<QDialog> MakeDialog(const char* caption, int w, int h) {
  auto dlg = std::make_unique<QDialog>(MainFrm);
  dlg->setWindowTitle(QString::fromUtf8(caption));
  dlg->setFont(WindowFont("MS Sans Serif", 8));
  dlg->resize(w, h);
  return dlg;
}

}  // namespace

void CreateDesignerForms(bool ShowMaximized) {
  // The main window is shown while it is created: its create and show handlers
  // run before any other window exists.
  MainFrm = new TMainFrm();
  if (ShowMaximized) {
    // Without a window manager a maximised window keeps its size: give it the
    // screen's working area ourselves.
    if (QScreen* screen = QGuiApplication::primaryScreen()) MainFrm->setGeometry(screen->availableGeometry());
    MainFrm->showMaximized();
  }
  else
    MainFrm->show();
  Side = new TSideWindows();
  Side->Inspector = MakeToolWindow("QIRN属性窗口", 192, 511);
  Side->About = MakeDialog("关于", 283, 147);
  Side->Preview = MakeDialog("打印预览", 654, 484);
  Side->Setup = MakeToolWindow("页面设置", 345, 510);
  Side->Layer = MakeToolWindow("图层管理", 148, 143);
  Side->Lib = MakeToolWindow("库", 200, 300);
}

void DestroyDesignerForms() {
  delete Side;
  Side = nullptr;
  delete MainFrm;
  MainFrm = nullptr;
}

// ---- the inspector window ----

void TMainFrm::InspectObject(TComponent* Object) {
  if (!Side || !Object) return;
  // The inspector takes only the drawing control or a shape.
  if (!dynamic_cast<TMyCAD*>(Object) && !dynamic_cast<TMyShape*>(Object)) return;
  Side->InspectorInstance = Object;
  Side->ComboInstance = Object;
  FWatch->Watch(Object);
}

TComponent* TMainFrm::InspectorInstance() const { return Side ? Side->InspectorInstance : nullptr; }
TComponent* TMainFrm::ComboInstance() const { return Side ? Side->ComboInstance : nullptr; }

void TMainFrm::SetComboAndInspector(TComponent* Target) {
  if (!Side) return;
  Side->ComboInstance = Target;
  Side->InspectorInstance = Side->ComboInstance;
  FWatch->Watch(Target);
}

void TInspectedWatch::Watch(TComponent* Object) {
  if (Object == FWatched) return;
  if (FWatched) RemoveFreeNotification(FWatched);
  FWatched = Object;
  if (FWatched) FreeNotification(FWatched);
}

void TInspectedWatch::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove || AComponent != FWatched) return;
  FWatched = nullptr;
  FFrm->InspectedObjectFreed();
}

void TMainFrm::InspectedObjectFreed() {
  // The shape is going right now and the shape list may be half torn down, so
  // only the instances move to the control here; the combo box is refilled once
  // the operation is over.
  if (Side) {
    Side->InspectorInstance = MyCAD1;
    Side->ComboInstance = MyCAD1;
  }
  if (!FRepointQueued) {
    FRepointQueued = true;
    QMetaObject::invokeMethod(this, [this] { RepointInspector(); }, Qt::QueuedConnection);
  }
}

void TMainFrm::RepointInspector() {
  FRepointQueued = false;
  RememberShapeList();
  TComponent* target = FWatch->Watched() ? FWatch->Watched() : MyCAD1;
  SetComboAndInspector(target);
}

bool TMainFrm::ShapeListChanged() const {
  if (FListedShapes.size() != MyCAD1->Shapes.size()) return true;
  for (size_t i = 0; i < FListedShapes.size(); ++i)
    if (FListedShapes[i] != MyCAD1->Shapes[i].get()) return true;
  return false;
}

void TMainFrm::RememberShapeList() {
  FListedShapes.clear();
  for (const auto& s : MyCAD1->Shapes) FListedShapes.push_back(s.get());
}

// ---- showing the other windows ----

void TMainFrm::wndInspectorExecute() {
  if (!Side) return;
  Side->Inspector->show();
  SyncInspector();
}

void TMainFrm::wndLayerExecute() {
  if (Side) Side->Layer->show();
}

void TMainFrm::wndLibExecute() {
  if (Side) Side->Lib->show();
}

void TMainFrm::FilePageSetupExecute() {
  if (Side) Side->Setup->show();
}

void TMainFrm::AboutAboutExecute() {
  if (Side) ExecuteModal(*Side->About);
}

void TMainFrm::FilePrintExecute() {
  if (!Side) return;
  TBitmap page;
  MyCAD1->DrawPageToBitmap({}, 1.0, page);
  ExecuteModal(*Side->Preview);
}

void TMainFrm::RefreshLayerWindow() {}

void TMainFrm::OpenLibraryFile(const std::string& FileName) {}

// ---- dragging library entries onto the drawing ----

void TMainFrm::MyCAD1DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  Accept = dynamic_cast<QListView*>(dynamic_cast<QObject*>(Source)) != nullptr;
}

void TMainFrm::MyCAD1DragDrop(TObject* Source, int X, int Y) { UpdateActions(); }
