// Hosts for inspector tests, shown at a fixed size on a top-level window under the
// offscreen platform: an inspector control whose events answer from a property
// tree, the way a component inspector would, and a component inspector over a
// drawing.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <memory>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CadHost.h"
#include "CompInsp.h"
#include "InspCtrl.h"
#include "InspEditors.h"
#include "PropList.h"
#include "components/Services.h"
#include "shapes/Rectangle.h"

// Steps an integer row's value in the edit, as a component inspector does.
class TSteppingInspector : public TCustomInspector {
 public:
  std::function<int64_t(int)> Ordinal;
  void UpDownStep(int Row, int Step) override {
    if (Ordinal) SetEditText(std::to_string(Ordinal(Row) + Step));
  }
};

class TTreeHost {
 public:
  TTreeHost(TObject* instance, TComponent* root = nullptr, int width = 300, int height = 200) {
    window.resize(width + 20, height + 20);
    inspector = new TSteppingInspector();
    inspector->Ordinal = [this](int row) { return Prop(row)->GetAsOrdinal(); };
    inspector->SetParent(&window);
    inspector->SetBounds(0, 0, width, height);
    list.SetRoot(root);
    list.SetInstance(instance);
    inspector->OnGetName = [this](TObject*, int row, std::string& v) { v = Prop(row)->Name(); };
    inspector->OnGetValue = [this](TObject*, int row, std::string& v) {
      if (TProperty* p = Prop(row)) v = p->GetDisplayValue();
    };
    inspector->OnSetText = [this](TObject*, int row, const std::string& v) {
      ++writes;
      written.push_back(v);
      Prop(row)->SetValue(v);
    };
    inspector->OnGetLevel = [this](TObject*, int row, int& v) { v = Prop(row)->Level(); };
    inspector->OnGetExpandState = [this](TObject*, int row, TExpandState& v) {
      TProperty* p = Prop(row);
      if (p->PropertyList()->Count() == 0) return;
      v = expanded.count(p->FullName()) ? esCollapse : esExpand;
    };
    inspector->OnExpand = [this](TObject*, int row) {
      expanded.insert(Prop(row)->FullName());
      Rebuild();
    };
    inspector->OnCollapse = [this](TObject*, int row) {
      expanded.erase(Prop(row)->FullName());
      Rebuild();
    };
    inspector->OnGetValuesList = [this](TObject*, int row, TStrings* s) { Prop(row)->GetValues(s); };
    inspector->OnGetSelectedValue = [this](TObject*, int row, std::string& v) { v = Prop(row)->GetValue(); };
    inspector->OnGetButtonType = [this](TObject*, int row, TButtonType& v) {
      TProperty* p = Prop(row);
      TStringList values;
      p->GetValues(&values);
      if (values.Count() > 0) v = btDropDown;
      else if (p->Kind() == tkInteger) v = btUpDown;
      else if (p->Kind() == tkClass) v = btDialog;
    };
    inspector->OnGetInplaceEditorType = [this](TObject*, int row, TInplaceEditorType& v) {
      if (Prop(row)->PropType() == &TypeInfoBoolean() && inspector->CheckBoxes()) v = ieCheckBox;
    };
    inspector->OnGetReadOnly = [this](TObject*, int row, bool& v) {
      TProperty* p = Prop(row);
      v = !p->IsSetElement() && !p->Writable();
    };
    Rebuild();
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
  }
  ~TTreeHost() = default;

  // The rows: the top-level properties and the sub-lists of expanded ones.
  void Rebuild() {
    rows.clear();
    AddRows(list);
    inspector->SetItemCount(0);
    inspector->SetItemCount(int(rows.size()));
  }
  TProperty* Prop(int row) const { return row >= 0 && row < int(rows.size()) ? rows[size_t(row)] : nullptr; }
  int RowOf(const std::string& fullName) const {
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i]->FullName() == fullName) return int(i);
    }
    return -1;
  }
  void Select(const std::string& fullName) { inspector->SetItemIndex(RowOf(fullName)); }
  // A key pressed and released on target, by default the focused widget (the
  // inspector when none has the focus).
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString(),
           QWidget* target = nullptr) {
    if (!target) target = QApplication::focusWidget();
    if (!target) target = inspector;
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
  }
  void Type(const std::string& text) {
    for (char c : text) Key(0, Qt::NoModifier, QString(QChar(c)));
  }
  QPoint RowPoint(int row, int x) const {
    const TRect r = inspector->ItemRect(row);
    return QPoint(x, (r.Top + r.Bottom) / 2);
  }

  QWidget window;
  TSteppingInspector* inspector;
  TPropertyList list;
  std::vector<TProperty*> rows;
  std::set<std::string> expanded;
  int writes = 0;
  std::vector<std::string> written;

 private:
  void AddRows(const TPropertyList& l) {
    for (int i = 0; i < l.Count(); ++i) {
      TProperty* p = l.Items(i);
      rows.push_back(p);
      if (expanded.count(p->FullName())) AddRows(*p->PropertyList());
    }
  }
};

// A drawing with a box and a component inspector rooted at it, showing no instance
// yet. Test files add the shapes they need beside the box.
struct TInspecting {
  TInspecting() {
    window.resize(320, 420);
    insp->SetParent(&window);
    insp->SetBounds(0, 0, 300, 400);
    insp->SetRoot(&cad.CAD());
    window.show();
    QApplication::processEvents();
  }
  // The full names of the rows, top to bottom.
  std::vector<std::string> Rows() const {
    std::vector<std::string> r;
    for (int i = 0; i < insp->ItemCount(); ++i) r.push_back(insp->GetProperty(i)->FullName());
    return r;
  }
  // The row of a full name such as "Font.Name", -1 when none shows it.
  int Row(const std::string& path) const {
    for (int i = 0; i < insp->ItemCount(); ++i)
      if (insp->GetProperty(i)->FullName() == path) return i;
    return -1;
  }

  TCadHost cad;
  QWidget window;
  TComponentInspector* insp = new TComponentInspector();  // owned by the window
  TMyRectangle* rect = cad.AddShapeOf<TMyRectangle>({{10, 10}, {60, 10}, {60, 40}, {10, 40}});
};
