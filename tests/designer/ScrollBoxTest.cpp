// The scroll box: its bars follow where the child stands and move the child.
#include <gtest/gtest.h>

#include <QScrollBar>

#include "ScrollBox.h"

TEST(ScrollBoxTest, BarsShowOverhangAndMoveTheChild) {
  TScrollBox box;
  box.resize(300, 200);
  QWidget child(&box);
  box.show();
  struct Case {
    QRect geometry;
    bool horz, vert;
    int hMax, hValue, vMax, vValue;
  } cases[] = {
      {{10, 10, 100, 100}, false, false, 0, 0, 0, 0},
      // Centred and larger: the overhang on both sides is the range.
      {{-175, -161, 650, 522}, true, true, 350, 175, 322, 161},
      // Overhanging on the right only: the box starts at the extent's left.
      {{20, 0, 400, 100}, true, false, 120, 0, 0, 0},
  };
  for (const Case& c : cases) {
    child.setGeometry(c.geometry);
    EXPECT_EQ(box.HorzScrollBar()->isVisibleTo(&box), c.horz);
    EXPECT_EQ(box.VertScrollBar()->isVisibleTo(&box), c.vert);
    EXPECT_EQ(box.HorzScrollBar()->maximum(), c.hMax);
    EXPECT_EQ(box.HorzScrollBar()->value(), c.hValue);
    EXPECT_EQ(box.VertScrollBar()->maximum(), c.vMax);
    EXPECT_EQ(box.VertScrollBar()->value(), c.vValue);
  }
  EXPECT_EQ(box.HorzScrollBar()->singleStep(), 59);
  EXPECT_EQ(box.VertScrollBar()->singleStep(), 39);
  child.setGeometry(-175, -161, 650, 522);
  box.HorzScrollBar()->setValue(0);
  EXPECT_EQ(child.x(), 0);
  box.VertScrollBar()->setValue(322);
  EXPECT_EQ(child.y(), 200 - 522);
  EXPECT_EQ(box.HorzScrollBar()->value(), 0);
}
