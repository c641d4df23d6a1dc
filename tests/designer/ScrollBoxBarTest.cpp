// The scroll box's bars paint in bands of rows: what they show must be what a plain
// QScrollBar shows in every state the pointer puts it in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHoverEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <functional>
#include <memory>

#include "ScrollBoxBar.h"

namespace {

// A plain bar and ours, set up alike.
struct TBarPair {
  QScrollBar Plain;
  TScrollBoxBar Ours;
  TBarPair(Qt::Orientation orientation, QSize size, QStyle* style)
      : Plain(orientation), Ours(orientation) {
    for (QScrollBar* bar : {&Plain, static_cast<QScrollBar*>(&Ours)}) {
      bar->setStyle(style);
      bar->setRange(0, 10000);
      bar->setPageStep(1500);
      bar->setValue(3700);
      bar->resize(size);
    }
  }
  // Sends the same event to both, made anew for each.
  template <class E, class... A>
  void Send(A... args) {
    for (QScrollBar* bar : {&Plain, static_cast<QScrollBar*>(&Ours)}) {
      E e(args...);
      QApplication::sendEvent(bar, &e);
    }
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    Send<QMouseEvent>(type, QPointF(at), QPointF(at), button, buttons, Qt::KeyboardModifiers());
  }
  void Press(QPoint at) { Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
  void Move(QPoint at) { Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
  void Release(QPoint at) { Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
  void Hover(QEvent::Type type, QPoint at) { Send<QHoverEvent>(type, QPointF(at), QPointF(at), QPointF(-1, -1)); }
  // Where a part of the bar lies, by the style.
  QPoint Centre(QStyle::SubControl part) const {
    QStyleOptionSlider option;
    option.initFrom(&Plain);
    option.orientation = Plain.orientation();
    option.minimum = Plain.minimum();
    option.maximum = Plain.maximum();
    option.sliderPosition = Plain.sliderPosition();
    option.sliderValue = Plain.value();
    option.singleStep = Plain.singleStep();
    option.pageStep = Plain.pageStep();
    option.upsideDown = false;
    if (Plain.orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    return Plain.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &Plain).center();
  }
};

}  // namespace

TEST(ScrollBoxBarTest, PaintsWhatAPlainBarPaintsInEveryState) {
  struct TStep {
    const char* What;
    std::function<void(TBarPair&)> Do;
  };
  const TStep steps[] = {
      {"at rest", [](TBarPair&) {}},
      {"hovered on the slider", [](TBarPair& b) { b.Hover(QEvent::HoverEnter, b.Centre(QStyle::SC_ScrollBarSlider)); }},
      {"hovered on the lower arrow",
       [](TBarPair& b) { b.Hover(QEvent::HoverMove, b.Centre(QStyle::SC_ScrollBarAddLine)); }},
      {"slider pressed", [](TBarPair& b) { b.Press(b.Centre(QStyle::SC_ScrollBarSlider)); }},
      {"slider dragged", [](TBarPair& b) { b.Move(b.Centre(QStyle::SC_ScrollBarSlider) + QPoint(3, 3)); }},
      {"slider released", [](TBarPair& b) { b.Release(b.Centre(QStyle::SC_ScrollBarSlider)); }},
      {"arrow pressed", [](TBarPair& b) { b.Press(b.Centre(QStyle::SC_ScrollBarAddLine)); }},
      {"pointer off the pressed arrow", [](TBarPair& b) { b.Move(b.Centre(QStyle::SC_ScrollBarSlider)); }},
      {"back on it", [](TBarPair& b) { b.Move(b.Centre(QStyle::SC_ScrollBarAddLine)); }},
      {"arrow released", [](TBarPair& b) { b.Release(b.Centre(QStyle::SC_ScrollBarAddLine)); }},
      {"page pressed", [](TBarPair& b) { b.Press(b.Centre(QStyle::SC_ScrollBarAddPage)); }},
      {"page released", [](TBarPair& b) { b.Release(b.Centre(QStyle::SC_ScrollBarAddPage)); }},
      {"left", [](TBarPair& b) { b.Hover(QEvent::HoverLeave, QPoint(-1, -1)); }},
  };
  struct TShape {
    Qt::Orientation Orientation;
    QSize Size;
  };
  // A tall bar painted in many bands, one whose end falls within a band, one short
  // enough for a single piece, and a long horizontal one.
  const TShape shapes[] = {{Qt::Vertical, {16, 1064}},
                           {Qt::Vertical, {16, 3 * TScrollBoxBar::BandRows + 17}},
                           {Qt::Vertical, {16, TScrollBoxBar::BandRows - 10}},
                           {Qt::Horizontal, {1904, 16}}};
  for (const QString& name : {QStringLiteral("Fusion"), QStringLiteral("Windows")}) {
    std::unique_ptr<QStyle> style(QStyleFactory::create(name));
    ASSERT_TRUE(style) << name.toStdString();
    for (const TShape& shape : shapes) {
      TBarPair bars(shape.Orientation, shape.Size, style.get());
      QImage before;
      int changes = 0;
      for (const TStep& step : steps) {
        step.Do(bars);
        const QImage plain = bars.Plain.grab().toImage();
        const QImage ours = bars.Ours.grab().toImage();
        EXPECT_EQ(ours, plain) << name.toStdString() << ", " << shape.Size.width() << " x " << shape.Size.height()
                               << ", " << step.What;
        if (!before.isNull() && plain != before) ++changes;
        before = plain;
      }
      // The steps show the bar in states that look different.
      EXPECT_GE(changes, 4) << name.toStdString() << ", " << shape.Size.width() << " x " << shape.Size.height();
    }
  }
}

// The slider's ends and the groove's lines fall on every row of a band as the value
// goes through its range, at the sizes of the designer's window and its odd ones.
TEST(ScrollBoxBarTest, PaintsWhatAPlainBarPaintsWhereverTheSliderStands) {
  std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("Fusion")));
  ASSERT_TRUE(style);
  for (const int height : {1064, 777, 2 * TScrollBoxBar::BandRows + 1}) {
    TBarPair bars(Qt::Vertical, QSize(16, height), style.get());
    for (const int page : {40, 1500, 9000}) {
      int differing = 0, values = 0;
      for (QScrollBar* bar : {&bars.Plain, static_cast<QScrollBar*>(&bars.Ours)}) bar->setPageStep(page);
      for (int value = 0; value <= 10000; value += 53, ++values) {
        for (QScrollBar* bar : {&bars.Plain, static_cast<QScrollBar*>(&bars.Ours)}) bar->setValue(value);
        if (bars.Ours.grab().toImage() != bars.Plain.grab().toImage()) ++differing;
      }
      EXPECT_EQ(differing, 0) << "height " << height << ", page " << page << ": of " << values << " values";
    }
  }
}
