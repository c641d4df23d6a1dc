/*
 * Hosts a tool window that pairs a component combo box with a component inspector for a drawing
 * control and adapts the inspector's rows. Row labels come from a name-to-label dictionary. Angle
 * is shown in whole degrees while stored in radians, and string rows get a dialog editor. Every
 * edit repaints either the edited shape or the whole drawing. When activating the window re-syncs
 * the inspector and its rows change, the first quick click is checked against a snapshot of the
 * rows that were shown before, so it cannot land on a different row.
 */
#include "CADInspUnit.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

#include "graphics/Bitmap.h"
#include "CadPropEdit.h"
#include "CompInsp.h"
#include "InspEditors.h"
#include "graphics/Jpeg.h"
#include "components/Services.h"
#include "io/TextUtils.h"
#include "types/Types.h"
#include "control/CAD.h"
#include "document/UserData.h"
#include "shapes/Shape.h"

TCADInspFrm* CADInspFrm = nullptr;

TCADInspFrm::TCADInspFrm(TMyCAD* CAD, QWidget* Parent)
    : QWidget(Parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      FCAD(CAD) {
  setObjectName("CADInspFrm");
  setWindowTitle(QString::fromUtf8("QIRN属性窗口"));
  resize(192, 511);
  // Along the main window's right edge, clear of the drawing in its middle.
  if (Parent) move(Parent->geometry().right() - width() - 10, Parent->geometry().top() + 60);

  auto* top = new QWidget(this);
  top->setObjectName("Panel1");
  ComponentComboBox1 = new TComponentComboBox(top);
  ComponentComboBox1->setObjectName("ComponentComboBox1");
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(2, 2, 2, 2);
  topLayout->addWidget(ComponentComboBox1);

  ComponentInspector1 = new TComponentInspector();
  ComponentInspector1->setObjectName("ComponentInspector1");
  ComponentInspector1->SetParent(this);
  ComponentInspector1->SetColor(clBtnFace);

  auto* bottom = new QWidget(this);
  bottom->setObjectName("Panel2");
  CloseBtn = new QPushButton(QString::fromUtf8("关闭"), bottom);
  CloseBtn->setObjectName("CloseBtn");
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->setContentsMargins(4, 4, 4, 4);
  bottomLayout->addStretch();
  bottomLayout->addWidget(CloseBtn);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(top);
  // A stretch factor of 1 gives the inspector all spare height; the two panels keep their natural
  // size.
  layout->addWidget(ComponentInspector1, 1);
  layout->addWidget(bottom);

  // The combo box drives the inspector it is linked to; the destructor undoes this link.
  ComponentComboBox1->SetComponentInspector(ComponentInspector1);
  ComponentComboBox1->SetRoot(FCAD);

  // Each inspector callback ignores its sender and forwards to the member handler for that row.
  ComponentInspector1->OnGetName = [this](TObject*, int Row, std::string& Value) { GetName(Row, Value); };
  ComponentInspector1->OnGetValue = [this](TObject*, int Row, std::string& Value) { GetValue(Row, Value); };
  ComponentInspector1->OnSetValue = [this](TObject*, int Row, std::string& Value, bool& EnableDefault) {
    SetValue(Row, Value, EnableDefault);
  };
  ComponentInspector1->OnGetButtonType = [this](TObject*, int Row, TButtonType& Value) { GetButtonType(Row, Value); };
  ComponentInspector1->OnGetEnableExternalEditor = [this](TObject*, int Row, bool& Value) {
    GetEnableExternalEditor(Row, Value);
  };
  ComponentInspector1->OnCallEditor = [this](TObject*, int Row, bool& EnableDefault) {
    return CallEditor(Row, EnableDefault);
  };
  // activated fires only on a user's pick, even of the same item, so selecting a shape
  // programmatically does not loop back here.
  connect(ComponentComboBox1, &QComboBox::activated, this, [this] { ComboChange(); });
  // The edit, check box and button sit inside the inspector, so all four need the filter for
  // eventFilter to see every click aimed at a row.
  for (QWidget* w : std::initializer_list<QWidget*>{ComponentInspector1, ComponentInspector1->Edit(),
                                                    ComponentInspector1->CheckBox(), ComponentInspector1->Button()})
    w->installEventFilter(this);
  connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
}

TCADInspFrm::~TCADInspFrm() {
  // The combo box refers to the inspector: unlink them before either goes.
  ComponentComboBox1->SetComponentInspector(nullptr);
}

void TCADInspFrm::SetRoot(TComponent* Value) { ComponentInspector1->SetRoot(Value); }

void TCADInspFrm::SetInstance(TComponent* Value) { ComponentInspector1->SetInstance(Value); }

// Yields null when nothing is inspected or the inspected object is not a TComponent.
TComponent* TCADInspFrm::Instance() const { return dynamic_cast<TComponent*>(ComponentInspector1->Instance()); }

void TCADInspFrm::SetComboInstance(TComponent* Value) { ComponentComboBox1->SetInstance(Value); }

TComponent* TCADInspFrm::ComboInstance() const { return ComponentComboBox1->Instance(); }

namespace {

// Only these three kinds get the dialog button and the input box editor.
bool IsStringKind(const TProperty* p) {
  const TTypeKind k = p->Kind();
  return k == tkString || k == tkLString || k == tkWString;
}

// True for a class-typed property whose class inherits from the ancestor; missing type or class
// info gives false.
bool Descends(const TProperty* p, const TClassInfo& ancestor) {
  const TTypeInfo* t = p->PropType();
  return t && t->Kind() == tkClass && t->ClassType() && t->ClassType()->InheritsFrom(ancestor);
}

// Pictures of every kind the drawing holds.
bool IsGraphic(const TProperty* p) {
  return Descends(p, TBitmap::StaticClassInfo()) || Descends(p, TJPEGImage::StaticClassInfo());
}

}  // namespace

// Value arrives holding the property name and leaves holding its label; a name absent from the
// dictionary gets an empty label.
void TCADInspFrm::GetName(int, std::string& Value) { Value = LabelOf(Value); }

// Rows other than Angle and UserData keep the text the inspector produced.
void TCADInspFrm::GetValue(int Row, std::string& Value) {
  TProperty* p = ComponentInspector1->GetProperty(Row);
  if (!ComponentInspector1->Instance() || !p) return;
  const std::string name = p->Name();
  if (name == "Angle")
    Value = AngleShown(Value);
  else if (name == "UserData")
    Value = UserDataShown(dynamic_cast<TUserData*>(p->GetAsObject()));
}

// The degrees typed in are replaced by the radian difference from the current angle (see
// AngleTaken), and that difference is what the row receives.
void TCADInspFrm::SetValue(int Row, std::string& Value, bool&) {
  TProperty* p = ComponentInspector1->GetProperty(Row);
  if (ComponentInspector1->Instance() && p && p->Name() == "Angle")
    Value = AngleTaken(Value, double(p->GetAsFloat()));
  // The paint comes once the inspector has stored the value.
  RepaintEdited();
}

// Only the edited shape is invalidated when it is a shape; anything else, such as the drawing
// control itself, repaints the whole drawing.
void TCADInspFrm::RepaintEdited() {
  if (auto* shape = dynamic_cast<TMyShape*>(ComponentInspector1->Instance()))
    FCAD->InvalidateShape(shape);
  else
    FCAD->Invalidate();
}

// Upgrades only string rows that would otherwise have no button, so a button type already chosen
// is kept.
void TCADInspFrm::GetButtonType(int Row, TButtonType& Value) {
  TProperty* p = ComponentInspector1->GetProperty(Row);
  if (p && IsStringKind(p) && Value == btNone) Value = btDialog;
}

// Colour rows are recognised by the identity of their type info, and not by their kind.
void TCADInspFrm::GetEnableExternalEditor(int Row, bool& Value) {
  TProperty* p = ComponentInspector1->GetProperty(Row);
  Value = p && (IsStringKind(p) || p->PropType() == &TypeInfoColor() || IsGraphic(p) ||
                Descends(p, TUserData::StaticClassInfo()) || Descends(p, TStrings::StaticClassInfo()));
}

// Returns true only when the text really changed, so the inspector refreshes just then.
bool TCADInspFrm::CallEditor(int Row, bool& EnableDefault) {
  TProperty* p = ComponentInspector1->GetProperty(Row);
  if (!p || !IsStringKind(p)) return false;
  // Set before the input box, so the inspector's default editor stays off even when the user
  // cancels.
  EnableDefault = false;
  auto* inspected = dynamic_cast<TComponent*>(ComponentInspector1->Instance());
  const std::string old = p->GetAsString();
  std::string text = old;
  if (!InputQuery(inspected ? inspected->Name() : std::string(), p->Name(), text)) return false;
  // Checked before storing, with the property's full path, against the inspected object.
  CheckStoredTextLength(ComponentInspector1->Instance(), p->FullName(), text);
  p->SetAsString(text);
  // Reading the value back catches a setter that rejected or normalised the text, for example one
  // that gives back the old value.
  if (p->GetAsString() == old) return false;
  RepaintEdited();
  return true;
}

// Picking a shape in the combo box selects that same shape in the drawing by its number; other
// components select nothing.
void TCADInspFrm::ComboChange() {
  if (auto* shape = dynamic_cast<TMyShape*>(ComponentComboBox1->Instance())) FCAD->SelectShapeByNumber(shape->Number, true);
}

// Built once, on first use. Entries keep their index comments, and trailing slots the initializer
// leaves out are value-initialised.
const std::array<DictRecord, 151>& TCADInspFrm::Dictionary() {
  static const std::array<DictRecord, 151> table{{
      {},  // 0
      {"Angle", "角度"},  // 1
      {"Brush", "画刷"},  // 2
      {"Caption", "标题"},  // 3
      {"CaptionShow", "显示标题"},  // 4
      {"ColorBegin", "开始颜色"},  // 5
      {"ColorEnd", "结束颜色"},  // 6
      {"Font", "字体"},  // 7
      {"GradientStyle", "填充类型"},  // 8
      {"Info", "信息"},  // 9
      {"Locked", "锁定"},  // 10
      {"Name", "名称"},  // 11
      {"Owner", "所有者"},  // 12
      {"Pen", "画笔"},  // 13
      {"Tag", "标签"},  // 14
      {"UserData", "自定义数据"},  // 15
      {"Color", "颜色"},  // 16
      {"Style", "类型"},  // 17
      {"BkColor", "背影颜色"},  // 18
      {"Charset", "字符集"},  // 19
      {"Height", "高度"},  // 20
      {"LogHeight", "字符高度"},  // 21
      {"LogWidth", "字符宽度"},  // 22
      {"Pitch", "斜度"},  // 23
      {"Size", "大小"},  // 24
      {"fsBold", "加粗"},  // 25
      {"fsItalic", "倾斜"},  // 26
      {"fsUnderline", "下划线"},  // 27
      {"fsStrikeOut", "删除线"},  // 28
      {"Mode", "模式"},  // 29
      {"Width", "宽度"},  // 30
      {"ArrowAngle", "箭头角度"},  // 31
      {"ArrowLength", "箭头长度"},  // 32
      {"ArrowOffset", "箭头偏移"},  // 33
      {"ArrowStyle", "箭头类型"},  // 34
      {"ShowUserInfo", "显示用户信息"},  // 35
      {"TickStyle", "标记类型"},  // 36
      {"LinkLineDrawStyle", "连接线类型"},  // 37
      {"ArcMode", "圆弧模式"},  // 38
      {"ArcStyle", "圆弧类型"},  // 39
      {"IsBorder", "边框"},  // 40
      {"IsSolid", "实心"},  // 41
      {"Bitmap", "图片"},  // 42
      {"Border", "边框"},  // 43
      {"Transparent", "透明"},  // 44
      {"BkBitmap", "背景图片"},  // 45
      {"BkBitmapMode", "显示图片"},  // 46
      {"Canvas", "画布"},  // 47
      {"ColorOfBackGround", "背景颜色"},  // 48
      {"ColorOfHot", "选择点颜色"},  // 49
      {"CrossLine", "交叉跨越"},  // 50
      {"Cursor", "图标"},  // 51
      {"DragMode", "拖动模式"},  // 52
      {"Enabled", "有效"},  // 53
      {"GridColor", "网格颜色"},  // 54
      {"GridHeight", "网格高度"},  // 55
      {"GridPenSize", "网格画笔大小"},  // 56
      {"GridShow", "显示网格"},  // 57
      {"GridType", "网格类型"},  // 58
      {"GridWidth", "网格宽度"},  // 59
      {"HelpContext", "帮助内容"},  // 60
      {"HelpKeyword", "帮助关键字"},  // 61
      {"HelpType", "帮助类型"},  // 62
      {"Hint", "提示"},  // 63
      {"HotShow", "显示选择点"},  // 64
      {"HotSize", "显示大小"},  // 65
      {"LabelValue", "对象大小"},  // 66
      {"LabelXY", "对象坐标"},  // 67
      {"Left", "左边距"},  // 68
      {"OperateAllLayer", "操作所有图层"},  // 69
      {"CopyMode", "拷贝模式值"},  // 70
      {"PageFoot", "页脚"},  // 71
      {"PageFootAlignment", "页脚排列方式"},  // 72
      {"PageFootFont", "页脚字体"},  // 73
      {"PageFootToBottom", "页脚边距"},  // 74
      {"PageHead", "页眉"},  // 75
      {"PageHeadAlignment", "页眉排列方式"},  // 76
      {"PageHeadFont", "页眉字体"},  // 77
      {"PageHeadToTop", "页眉边距"},  // 78
      {"PageHeight", "页面高度"},  // 79
      {"PageOrientation", "页面方向"},  // 80
      {"PageStyle", "页面大小"},  // 81
      {"PageWidth", "页面宽度"},  // 82
      {"PrintABorder", "打印边框"},  // 83
      {"PrintABordertoBottom", "打印边框下边距"},  // 84
      {"PrintABordertoLeft", "打印边框左边距"},  // 85
      {"PrintABordertoRight", "打印边框右边距"},  // 86
      {"PrintABordertoTop", "打印边框上边距"},  // 87
      {"PrintBackground", "打印背景"},  // 88
      {"Ratio", "图片比例"},  // 89
      {"ResizeEnable", "是否可以拉伸"},  // 90
      {"ReturnToSelecting", "返回选择模式"},  // 91
      {"RotateEnable", "是否可以旋转"},  // 92
      {"ShapeTool", "画图类型"},  // 93
      {"ShowHint", "显示提示"},  // 94
      {"ShowHotLink", "显示连接点"},  // 95
      {"Snap", "对齐到网格"},  // 96
      {"SnapPixels", "对齐像素"},  // 97
      {"SnapShape", "对齐到图形"},  // 98
      {"TheUNIT", "单位"},  // 99
      {"Top", "上边距"},  // 100
      {"UndoRedoSize", "撤消步聚大小"},  // 101
      {"Visible", "可见性"},  // 102
      {"XYMode", "坐标系"},  // 103
      {"Zoom", "缩放比例"},  // 104
      {"GridOperation", "网格"},  // 105
      {"IsFlipVert", "垂直翻转"},  // 106
      {"IsFlipHorz", "水平翻转"},  // 107
      {"HAlignment", "水平对齐"},  // 108
      {"VAlignment", "垂直对齐"},  // 109
      {"Lines", "多行文本"},  // 110
      {"WordWrap", "自动换行"},  // 111
      {"LinklineAroundShape", "连接环绕"},  // 112
      {"RotateConstraintDegree", "旋转步长"},  // 113
      {"MouseEffect", "自定义鼠标"},  // 114
      {"MultiInfo", "多行信息"},  // 115
      {"MultiInfoAlignment", "多行信息水平对齐"},  // 116
      {"LockBound", "图形锁定在边框内"},  // 117
      {"AssociateSideResizing", "关联边框缩放"},  // 118
      {"LogUse", "字符自定义高宽"},  // 119
      {"DragTrace", "拖动路径"},  // 120
      {"DragTrace", "拖动路径"},  // 121
      {"ShowSideHot", "显示矩形类边框热点"},  // 122
      {"NestingColor", "文本套色"},  // 123
      {"NestingText", "使用文本套色"},  // 124
      {"PenWidthRelateZoom", "关联画笔宽度到Zoom"},  // 125
      {"ShowHorizontalSideHot", "显示水平边热点"},  // 126
      {"ShowVerticalSideHot", "显示垂直边热点"},  // 127
      {"CharacterSpace", "字符间距"},  // 128
      {"UserInfo", "用户信息"},  // 129
      {"TransparentColor", "透明颜色"},  // 130
      {"TransparentMode", "透明模式"},  // 131
      {"GrayScale", "GrayScale"},  // 132
      {"Contrast", "Contrast"},  // 133
      {"Brightness", "Brightness"},  // 134
      {"DisableTextInput", "禁止文档输入框"},  // 135
      {"GridInZoom", "网格缩放"},  // 136
      {"PenStyleEndCapType", "画笔结尾点类型"},  // 137
      {"PenStyleJoinType", "画笔连接点类型"},  // 138
  }};
  return table;
}

// Linear search where the first match wins, so the repeated DragTrace entry never changes the
// result.
std::string TCADInspFrm::LabelOf(const std::string& PropertyName) {
  for (const DictRecord& r : Dictionary())
    if (r.EnglishName == PropertyName) return r.ChineseLabel;
  return {};
}

// For example, "1.5708" gives 90.0002 degrees, shown as "90". Empty text counts as zero, and
// unparsable or infinite text shows "0".
std::string TCADInspFrm::AngleShown(const std::string& RadiansText) {
  long double radians = 0;
  if (!TryStrToFloat(RadiansText.empty() ? std::string("0") : RadiansText, radians) || !std::isfinite(radians))
    return "0";
  // The multiplication is done in long double so that whole-degree angles round back to their
  // integer.
  const long double degrees = radians * 180.0L / std::numbers::pi_v<long double>;
  // Beyond the integer range the text is no angle anyone typed; show it as unreadable.
  if (!(std::fabs(degrees) < 2e9L)) return "0";
  return IntToStr(Round(degrees));
}

// Typing "90" while the shape is at 0.5 rad gives 1.5708 - 0.5, so the text returned is about
// 1.0708.
std::string TCADInspFrm::AngleTaken(const std::string& DegreesText, double CurrentRadians) {
  const int degrees = StrToInt(DegreesText);
  const long double wanted = degrees * std::numbers::pi_v<long double> / 180.0L;
  return FloatToStr(wanted - CurrentRadians);
}

// Shows only whether any user data exists, never its content.
std::string TCADInspFrm::UserDataShown(const TUserData* Data) {
  return Data && Data->GetCount() > 0 ? "(Text)" : "(Empty)";
}
// Syncing after the base class handles the show means the rows reflect the current selection as
// soon as the window appears.
void TCADInspFrm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (OnSyncInspector) OnSyncInspector();
}
// The snapshot is kept only when syncing changed the rows; the timer then bounds how long an
// activating click is still compared against it.
bool TCADInspFrm::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && OnSyncInspector) {
    TShownRows before = ShownRows();
    OnSyncInspector();
    // Cleared before the comparison, so a snapshot left from an earlier activation is never
    // reused.
    FRowsBeforeActivation.reset();
    if (!(ShownRows() == before)) {
      FRowsBeforeActivation = std::move(before);
      FActivatedAt.start();
    }
  }
  return QWidget::event(e);
}

// Records the full path of every item and not just the visible ones, because RowMovedUnder indexes
// these paths by row number. An item without a property records an empty path.
TCADInspFrm::TShownRows TCADInspFrm::ShownRows() const {
  TShownRows rows;
  rows.Instance = ComponentInspector1->Instance();
  rows.TopIndex = ComponentInspector1->TopIndex();
  for (int i = 0; i < ComponentInspector1->ItemCount(); ++i) {
    TProperty* p = ComponentInspector1->GetProperty(i);
    rows.Paths.push_back(p ? p->FullName() : std::string());
  }
  return rows;
}

// Y is in the inspector's client coordinates, inside its border. Inspecting a different object
// always counts as moved.
bool TCADInspFrm::RowMovedUnder(int Y) const {
  const TShownRows& before = *FRowsBeforeActivation;
  if (before.Instance != ComponentInspector1->Instance()) return true;
  // Using at least 1 avoids dividing by zero when the item height is not yet known.
  const int h = std::max(1, ComponentInspector1->ItemHeight());
  // For example, with TopIndex 3, height 16 and Y 40, the old row is 3 + 40 / 16 = 5. A negative Y
  // means no row.
  const int was = Y < 0 ? -1 : before.TopIndex + Y / h;
  const int now = ComponentInspector1->ItemAtY(Y);
  const auto path = [](const std::vector<std::string>& paths, int i) {
    return i >= 0 && i < int(paths.size()) ? paths[size_t(i)] : std::string();
  };
  // Rows out of range give empty paths, so a point past the rows both before and after counts as
  // unmoved.
  return path(before.Paths, was) != path(ShownRows().Paths, now);
}

bool TCADInspFrm::eventFilter(QObject* Watched, QEvent* e) {
  // A click that activated the window was aimed at the rows shown before; when the
  // activation changed them, it acts on no row that has moved under the pointer.
  const QEvent::Type type = e->type();
  // A key press means the user is working in the rows as they are now, so the activation snapshot
  // no longer applies.
  if (type == QEvent::KeyPress) FRowsBeforeActivation.reset();
  // Swallows the release that belongs to a press dropped below, so no half click reaches the
  // widget.
  if (type == QEvent::MouseButtonRelease && FDropRelease) {
    FDropRelease = false;
    return true;
  }
  if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && FRowsBeforeActivation) {
    // Only a click within the double-click interval of the activation counts as the activating
    // click; a later one passes through.
    const bool fresh = FActivatedAt.isValid() && FActivatedAt.elapsed() <= QApplication::doubleClickInterval();
    auto* widget = static_cast<QWidget*>(Watched);
    const QPoint at = ComponentInspector1->mapFrom(widget, static_cast<QMouseEvent*>(e)->position().toPoint());
    // The border is subtracted because RowMovedUnder measures rows from the inspector's client
    // area.
    const bool moved = fresh && RowMovedUnder(at.y() - ComponentInspector1->BorderWidth());
    // Only the first press after activation is checked; later clicks always pass through.
    FRowsBeforeActivation.reset();
    if (moved) {
      FDropRelease = true;
      // Nor does the keyboard stay in a row the user did not pick: what they type
      // next was meant for the row they aimed at.
      QWidget* f = QApplication::focusWidget();
      // Focus is cleared only when it sits in the inspector or one of its children, so focus
      // elsewhere is left alone.
      if (f && (f == ComponentInspector1 || ComponentInspector1->isAncestorOf(f))) f->clearFocus();
      return true;
    }
  }
  return QWidget::eventFilter(Watched, e);
}
