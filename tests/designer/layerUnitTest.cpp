/*
 * Drives the layer window against a live drawing control and reads the results back from the
 * window's tree. Each test changes layers either through the control or through the window's
 * buttons and in-place edits. It then checks the top-level nodes' texts, the selected node and the
 * node images, which are compared by icon cache key. When layers are added through the control,
 * RefreshLayers runs before the tree is read, so the tree shows them. Renames are driven by
 * setting a node's text, which is what an in-place edit commits.
 */
#include "layerUnit.h"

#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "CadHost.h"
#include "io/TextUtils.h"

namespace {

// Members are built in declaration order: Host, then CAD bound to Host's control, then Frm built
// from CAD's address. Reordering these fields would hand Frm a reference to an object not yet
// built.
class LayerFrmTest : public ::testing::Test {
 protected:
  TCadHost Host;
  TMyCAD& CAD = Host.CAD();
  TLayerFrm Frm{&CAD};

  QTreeWidget& Tree() { return *Frm.LayerTreeView; }
  // Texts of the top-level nodes in tree order. The tests expect them in the order the layers were
  // added.
  std::vector<std::string> NodeTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < Tree().topLevelItemCount(); ++i) texts.push_back(FromQString(Tree().topLevelItem(i)->text(0)));
    return texts;
  }
  // Returns -1 both when there is no current node and when the current node is not selected, so a
  // node that merely has focus does not count as chosen.
  int SelectedNode() {
    QTreeWidgetItem* item = Tree().currentItem();
    return item && item->isSelected() ? Tree().indexOfTopLevelItem(item) : -1;
  }
  // Picks a node as a click would.
  void ChooseNode(int index) { Tree().setCurrentItem(Tree().topLevelItem(index)); }
  // Layers "Layer0", "Layer1", "Layer2" with the first current again.
  void ThreeLayers() {
    // Both layers are added first and layer 0 is made current again afterwards. The tree is
    // refilled last, so it shows all three layers and the current one.
    CAD.AddLayer("Layer1", true);
    CAD.AddLayer("Layer2", true);
    CAD.SetCurrentLayer(0);
    Frm.RefreshLayers();
  }
};

TEST_F(LayerFrmTest, WindowIsAToolWindowWithItsCaptionAndButtons) {
  EXPECT_EQ(FromQString(Frm.windowTitle()), "图层管理");
  EXPECT_TRUE(Frm.windowFlags() & Qt::Tool);
  EXPECT_EQ(FromQString(Frm.DeleteLayerBtn->toolTip()), "删除");
  EXPECT_EQ(FromQString(Frm.NewLayerBtn->toolTip()), "新建");
  EXPECT_EQ(FromQString(Frm.SpeedButton3->toolTip()), "显示/隐藏图层");
  EXPECT_EQ(FromQString(Frm.SpeedButton1->toolTip()), "关闭");
  EXPECT_EQ(Tree().indentation(), 19);
  EXPECT_FALSE(Tree().rootIsDecorated());
}

TEST_F(LayerFrmTest, RefreshShowsEveryLayerWithItsImageAndSelectsTheCurrentOne) {
  CAD.AddLayer("Walls", true);
  CAD.AddLayer("Notes", false);
  CAD.SetCurrentLayer(CAD.GetLayerIdByName("Walls"));
  // Notes is added with false where Walls gets true. Only its node image differs from the others:
  // the first two nodes share one icon cache key.
  Frm.RefreshLayers();
  EXPECT_EQ(NodeTexts(), (std::vector<std::string>{"Layer0", "Walls", "Notes"}));
  EXPECT_EQ(SelectedNode(), 1);
  const auto key = [&](int i) { return Tree().topLevelItem(i)->icon(0).cacheKey(); };
  EXPECT_EQ(key(0), key(1));
  EXPECT_NE(key(0), key(2));
}

TEST_F(LayerFrmTest, ShowingTheWindowFillsTheTree) {
  CAD.AddLayer("Layer1", true);
  Frm.show();
  EXPECT_EQ(NodeTexts(), (std::vector<std::string>{"Layer0", "Layer1"}));
  Frm.close();
}

// With layers 0 to 2 present, the new layer must be Layer3 with id 3, become current, and its node
// at index 3 must be selected.
TEST_F(LayerFrmTest, NewLayerIsNamedAfterTheLastIdAndBecomesCurrentAndSelected) {
  ThreeLayers();
  Frm.NewLayerBtn->click();
  EXPECT_EQ(NodeTexts().back(), "Layer3");
  EXPECT_EQ(CAD.CurrentLayerId, 3);
  EXPECT_EQ(SelectedNode(), 3);
}

TEST_F(LayerFrmTest, NewLayerWhoseNameExistsIsRefused) {
  CAD.AddLayer("Layer1", true);
  // RenameLayer gives layer 1 the name Layer2. The window's next proposal is Layer2, so the click
  // adds nothing and the tree keeps two nodes.
  CAD.RenameLayer("Layer2", "Layer1");  // the next proposed name is taken
  Frm.RefreshLayers();
  Frm.NewLayerBtn->click();
  EXPECT_EQ(NodeTexts(), (std::vector<std::string>{"Layer0", "Layer2"}));
}

TEST_F(LayerFrmTest, DeleteRemovesTheSelectedNodesLayerAndItsShapes) {
  ThreeLayers();
  // One shape goes on layer 1 and one on layer 2. Deleting layer 1 must remove its shape and keep
  // the other with LayerId 2, and the cursor must be back to default afterwards.
  Host.AddShape({{0, 0}, {10, 10}}, nullptr, 1);
  Host.AddShape({{0, 0}, {10, 10}}, nullptr, 2);
  ChooseNode(1);
  Frm.DeleteLayerBtn->click();
  EXPECT_EQ(NodeTexts(), (std::vector<std::string>{"Layer0", "Layer2"}));
  ASSERT_EQ(CAD.Shapes.size(), 1u);
  EXPECT_EQ(CAD.Shapes[0]->LayerId, 2);
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(LayerFrmTest, DeleteWithNoNodeSelectedDoesNothing) {
  ThreeLayers();
  Tree().setCurrentItem(nullptr);
  Tree().clearSelection();
  // The handler is called directly rather than through the button, so only the no-selection check
  // can stop it.
  Frm.DeleteLayerBtnClick();
  EXPECT_EQ(CAD.GetLayerCount(), 3);
}

TEST_F(LayerFrmTest, TheLastLayerCannotBeDeleted) {
  Frm.RefreshLayers();
  // With a single layer the button is disabled, and even a direct handler call keeps the layer.
  // One new layer enables the button, and one deletion disables it again.
  EXPECT_FALSE(Frm.DeleteLayerBtn->isEnabled());
  ChooseNode(0);
  Frm.DeleteLayerBtnClick();
  EXPECT_EQ(CAD.GetLayerCount(), 1);
  EXPECT_EQ(NodeTexts(), (std::vector<std::string>{"Layer0"}));
  // With two layers the button works until one is left.
  Frm.NewLayerBtn->click();
  EXPECT_TRUE(Frm.DeleteLayerBtn->isEnabled());
  Frm.DeleteLayerBtn->click();
  EXPECT_EQ(CAD.GetLayerCount(), 1);
  EXPECT_FALSE(Frm.DeleteLayerBtn->isEnabled());
}

TEST_F(LayerFrmTest, ShowHideTogglesTheSelectedLayerAndItsImage) {
  ThreeLayers();
  ChooseNode(2);
  // The visible image is read from node 0. Node 2 must differ from it after hiding and match it
  // again after showing. Node 2 is chosen again before the second click, so the toggle acts on
  // layer 2 both times.
  const auto visibleKey = Tree().topLevelItem(0)->icon(0).cacheKey();
  Frm.SpeedButton3->click();
  EXPECT_FALSE(CAD.IsLayerVisible(2));
  EXPECT_NE(Tree().topLevelItem(2)->icon(0).cacheKey(), visibleKey);
  ChooseNode(2);
  Frm.SpeedButton3->click();
  EXPECT_TRUE(CAD.IsLayerVisible(2));
  EXPECT_EQ(Tree().topLevelItem(2)->icon(0).cacheKey(), visibleKey);
}

TEST_F(LayerFrmTest, InPlaceRenames) {
  struct Case {
    const char* typed;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"Doors", {"Layer0", "Doors", "Layer2"}},
      {"", {"Layer0", "Layer1", "Layer2"}},  // an empty text keeps the name
  };
  for (const Case& c : cases) {
    // Each case builds its own host and window, so the first rename cannot leak into the second.
    // An empty commit must leave both the layer name and the node text as they were.
    TCadHost host;
    TLayerFrm frm(&host.CAD());
    host.CAD().AddLayer("Layer1", true);
    host.CAD().AddLayer("Layer2", true);
    frm.RefreshLayers();
    // Editing the node's text is what the in-place editor does on commit.
    frm.LayerTreeView->topLevelItem(1)->setText(0, ToQString(c.typed));
    for (int i = 0; i < 3; ++i) {
      std::string name;
      host.CAD().GetLayerNameById(i, name);
      EXPECT_EQ(name, c.names[i]) << c.typed;
      EXPECT_EQ(FromQString(frm.LayerTreeView->topLevelItem(i)->text(0)), c.names[i]) << c.typed;
    }
  }
}

TEST_F(LayerFrmTest, RenameAppliesToEveryLayerOfTheOldNameAndTheTreeShowsIt) {
  CAD.AddLayer("Twin", true);
  CAD.AddLayer("Layer2", true);
  // Twin is renamed to Layer2, so two layers share one name. Renaming node 1 to Pair renames both
  // layers, and node 2 must then carry Pair as its old name so that the second rename finds them.
  CAD.RenameLayer("Twin", "Layer2");
  Frm.RefreshLayers();
  Tree().topLevelItem(1)->setText(0, "Pair");
  EXPECT_EQ(NodeTexts(), (std::vector<std::string>{"Layer0", "Pair", "Pair"}));
  // The other node now knows its new name, so renaming it again works.
  Tree().topLevelItem(2)->setText(0, "Solo");
  EXPECT_EQ(NodeTexts(), (std::vector<std::string>{"Layer0", "Solo", "Solo"}));
}

TEST_F(LayerFrmTest, ChoosingANodeMakesItsLayerCurrentAndEmptiesTheSelection) {
  ThreeLayers();
  TMyShape* s = Host.AddShape({{0, 0}, {10, 10}});
  // A shape is selected first, so the test can check that choosing a node clears the selection as
  // well as setting the current layer.
  CAD.SelectShapeByNumber(s->Number, true);
  ChooseNode(2);
  EXPECT_EQ(CAD.CurrentLayerId, 2);
  EXPECT_EQ(CAD.GetSelectedCount(), 0);
}

TEST_F(LayerFrmTest, PaintingOrRefillingTheTreeKeepsCurrentLayerAndSelection) {
  ThreeLayers();
  ChooseNode(1);
  TMyShape* s = Host.AddShape({{0, 0}, {10, 10}});
  CAD.SelectShapeByNumber(s->Number, true);
  // The tree still selects node 1 while the control says layer 2. Showing and repainting must not
  // write the tree's choice back into the control or clear the shape selection. The SpeedButton2
  // click refills the tree from the control and selects node 2.
  CAD.CurrentLayerId = 2;  // changed behind the window's back
  Frm.show();
  Tree().viewport()->repaint();
  EXPECT_EQ(CAD.CurrentLayerId, 2);
  EXPECT_EQ(CAD.GetSelectedCount(), 1);
  Frm.SpeedButton2->click();
  EXPECT_EQ(SelectedNode(), 2);
  EXPECT_EQ(CAD.GetSelectedCount(), 1);
  Frm.close();
}

TEST_F(LayerFrmTest, CloseButtonHidesTheWindow) {
  Frm.show();
  Frm.SpeedButton1->click();
  EXPECT_FALSE(Frm.isVisible());
}

}  // namespace
