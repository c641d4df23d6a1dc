// The main window's links to the program's other windows: creating them at start,
// showing them from the actions, and keeping the inspector window on live objects.
#include <QAction>
#include <QApplication>
#include <QScreen>

#include "CADInspUnit.h"
#include "CADPreview.h"
#include "LibShowUnit.h"
#include "MainUnit.h"
#include "components/Services.h"
#include "SetupUnit.h"
#include "about.h"
#include "layerUnit.h"
#include "shapes/Shape.h"

void CreateDesignerForms(bool ShowMaximized) {
  // The program's start, after the application object exists. The main window is shown while it is created: its create and show handlers
  // run before any other window exists.
  Application->SetTitle("Ordelyn1.0");
  MainFrm = new TMainFrm();
  if (ShowMaximized) {
    // Without a window manager a maximised window keeps its size: give it the
    // screen's working area ourselves.
    if (QScreen* screen = QGuiApplication::primaryScreen()) MainFrm->setGeometry(screen->availableGeometry());
    MainFrm->showMaximized();
  } else {
    MainFrm->show();
  }
  TMyCAD* cad = MainFrm->MyCAD1;
  CADInspFrm = new TCADInspFrm(cad, MainFrm);
  CADInspFrm->OnSyncInspector = [] {
    if (MainFrm) MainFrm->SyncInspector();
  };
  AboutBox = new TAboutBox(MainFrm);
  PreviewFrm = new TPreviewFrm(cad, MainFrm);
  SetupFrm = new TSetupFrm(cad, MainFrm);
  LayerFrm = new TLayerFrm(cad, MainFrm);
  LibShowFrm = new TLibShowFrm(MainFrm);
}

void DestroyDesignerForms() {
  // The side windows use the main window's control: they go first.
  delete LibShowFrm;
  LibShowFrm = nullptr;
  delete LayerFrm;
  LayerFrm = nullptr;
  delete SetupFrm;
  SetupFrm = nullptr;
  delete PreviewFrm;
  PreviewFrm = nullptr;
  delete AboutBox;
  AboutBox = nullptr;
  delete CADInspFrm;
  CADInspFrm = nullptr;
  delete MainFrm;
  MainFrm = nullptr;
}

// ---- the inspector window ----

void TMainFrm::InspectObject(TComponent* Object) {
  if (!CADInspFrm || !Object) return;
  // The inspector takes only the drawing control or a shape.
  if (!dynamic_cast<TMyCAD*>(Object) && !dynamic_cast<TMyShape*>(Object)) return;
  CADInspFrm->SetRoot(Object);
  CADInspFrm->SetInstance(Object);
  FWatch->Watch(Object);
}

TComponent* TMainFrm::InspectorInstance() const { return CADInspFrm ? CADInspFrm->Instance() : nullptr; }
TComponent* TMainFrm::ComboInstance() const { return CADInspFrm ? CADInspFrm->ComboInstance() : nullptr; }

void TMainFrm::SetComboAndInspector(TComponent* Target) {
  if (!CADInspFrm) return;
  CADInspFrm->SetComboInstance(Target);
  CADInspFrm->SetInstance(CADInspFrm->ComboInstance());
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
  // nothing may read it here (the inspector and its combo box drop the object
  // themselves); they are pointed at the control once the operation is over.
  if (!FRepointQueued) {
    FRepointQueued = true;
    QMetaObject::invokeMethod(this, [this] { RepointInspector(); }, Qt::QueuedConnection);
  }
}

void TMainFrm::RepointInspector() {
  FRepointQueued = false;
  RememberShapeList();
  TComponent* target = FWatch->Watched() ? FWatch->Watched() : MyCAD1;
  // Setting the root again refills the combo box from the shape list as it is now.
  if (CADInspFrm) CADInspFrm->SetRoot(MyCAD1);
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
  if (CADInspFrm) CADInspFrm->show();
}

void TMainFrm::wndLayerExecute() {
  if (LayerFrm) LayerFrm->show();
}

void TMainFrm::wndLibExecute() {
  if (LibShowFrm) LibShowFrm->show();
}

void TMainFrm::FilePageSetupExecute() {
  if (SetupFrm) SetupFrm->show();
}

void TMainFrm::AboutAboutExecute() {
  if (AboutBox) AboutBox->ShowModal();
}

void TMainFrm::FilePrintExecute() {
  if (!PreviewFrm) return;
  MyCAD1->DrawPageToBitmap({}, 1.0, PreviewFrm->PreviewBitmap());
  PreviewFrm->PreviewScale = 1.0;
  PreviewFrm->LayoutPreview();
  PreviewFrm->ShowModal();
}

void TMainFrm::RefreshLayerWindow() {
  if (LayerFrm) LayerFrm->RefreshLayers();
}

void TMainFrm::OpenLibraryFile(const std::string& FileName) {
  if (LibShowFrm) LibShowFrm->OpenLibrary(FileName);
}

// ---- dragging library entries onto the drawing ----

void TMainFrm::MyCAD1DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  Accept = dynamic_cast<TLibListView*>(Source) != nullptr;
}

void TMainFrm::MyCAD1DragDrop(TObject* Source, int X, int Y) {
  auto* view = dynamic_cast<TLibListView*>(Source);
  if (!view || !LibShowFrm) return;
  LibShowFrm->SetCurrentListView(view);
  MyCAD1->AddUserDefineShape(LibShowFrm->CurrentManager(), view->SelectedCaption(), X, Y, MyCAD1);
  UpdateActions();
}
