// The inspector window: a component combo box and a component inspector rooted at
// the drawing control, with Chinese row labels, shape angles shown and typed in
// whole degrees, a summary of user data, an input box for string rows, and a
// repaint of the drawing after every change. The main window keeps it pointed at
// the object the user works on through SetRoot / SetInstance / SetComboInstance,
// and it asks the main window to do so (OnSyncInspector) when it is shown or
// activated. When the object it shows is freed it falls back to the control.
// A modeless tool window that stays above its parent (the main window).
#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "InspCtrl.h"

class QPushButton;
class TComponentComboBox;
class TComponentInspector;
class TComponent;
class TMyCAD;
class TUserData;

struct DictRecord {
  std::string EnglishName;
  std::string ChineseLabel;
};

class TCADInspFrm : public QWidget {
 public:
  // CAD: the drawing control (MyCAD1) the combo box is rooted at and that is
  // repainted after every change; it must outlive the window.
  explicit TCADInspFrm(TMyCAD* CAD, QWidget* Parent = nullptr);
  ~TCADInspFrm() override;

  // The main window's SyncInspector; run when the window is shown or activated.
  std::function<void()> OnSyncInspector;

  // The component inspector's root and inspected object (a root other than a
  // drawing control, an instance other than the control or a shape, is ignored).
  void SetRoot(TComponent* Value);
  void SetInstance(TComponent* Value);
  TComponent* Instance() const;
  // The combo box's chosen object.
  void SetComboInstance(TComponent* Value);
  TComponent* ComboInstance() const;

  // The Chinese label of a property name: the first slot of the table whose
  // English name matches exactly; empty for a name not in the table.
  static std::string LabelOf(const std::string& PropertyName);
  // The label table: slots 1 to 138 filled, slot 0 and 139 to 150 empty.
  static const std::array<DictRecord, 151>& Dictionary();

  // An angle row's text: the radians text the inspector made, shown in whole
  // degrees (half to even); "0" for an empty or unreadable text.
  static std::string AngleShown(const std::string& RadiansText);
  // The radians text handed to the shape's Angle setter, which turns the shape
  // by it, so that the shape ends at the typed whole degrees: typed minus the
  // current angle. A text that is not a whole number raises EConvertError.
  static std::string AngleTaken(const std::string& DegreesText, double CurrentRadians);
  // The user data row's text: "(Text)" with at least one pair, else "(Empty)".
  static std::string UserDataShown(const TUserData* Data);

  TMyCAD* CAD() const { return FCAD; }

  TComponentComboBox* ComponentComboBox1;
  TComponentInspector* ComponentInspector1;
  QPushButton* CloseBtn;  // "关闭"

  // The inspector's event handlers (row = the inspector's row index).
  void GetName(int Row, std::string& Value);
  void GetValue(int Row, std::string& Value);
  void SetValue(int Row, std::string& Value, bool& EnableDefault);
  void GetButtonType(int Row, TButtonType& Value);
  void GetEnableExternalEditor(int Row, bool& Value);
  bool CallEditor(int Row, bool& EnableDefault);
  // The combo box's change by the user: a chosen shape is selected in the drawing.
  void ComboChange();

 protected:
  void showEvent(QShowEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* Watched, QEvent* e) override;

 private:
  // The drawing painted again once the inspector stored a value: a shape's edit
  // has only that shape measured anew; an edit of the control, everything.
  void RepaintEdited();
  // The rows as the user last saw them: the inspected object, the first row shown
  // and each row's property path.
  struct TShownRows {
    TObject* Instance = nullptr;
    int TopIndex = 0;
    std::vector<std::string> Paths;
    bool operator==(const TShownRows&) const = default;
  };
  TShownRows ShownRows() const;
  // Whether the row under a client y of the inspector is another than the one the
  // rows before the activation showed there.
  bool RowMovedUnder(int Y) const;

  TMyCAD* FCAD;
  // Set when activating the window re-pointed the inspector: the click that
  // activated the window arrives just after and was aimed at these rows.
  std::optional<TShownRows> FRowsBeforeActivation;
  QElapsedTimer FActivatedAt;
  bool FDropRelease = false;
};

// The program's one inspector window; the program start creates it.
extern TCADInspFrm* CADInspFrm;
