/*
 * Tests the table that maps shape class names to creator functions. Tests look up shapes by name
 * or by drawing tool, and can swap the creator registered under a name. TStandIn is registered
 * under real names through TRegistration, which restores the replaced creators when it is
 * destroyed. This lets a test tell by type whether a shape came through the table. Because a
 * creator can be set to null, the tests also check that a name with no creator yields no shape.
 */
#include <gtest/gtest.h>

#include <set>

#include "CadHost.h"
#include "types/TypInfo.h"

namespace {

// A shape class standing in for one that is built elsewhere: it reports the class
// name it is registered under, and publishes a link-line draw style.
class TStandIn : public TMyShape {
 public:
  using TMyShape::TMyShape;
  TLinkLineDrawStyle LinkLineDrawStyle() const { return FStyle; }
  void SetLinkLineDrawStyle(TLinkLineDrawStyle v) { FStyle = v; }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    // Built once, on first call, from TMyShape's class info, with one extra published property.
    static const TClassInfo info =
        TClassInfo::Derive<TStandIn>("TStandIn", TMyShape::StaticClassInfo())
            .Property("LinkLineDrawStyle", &TStandIn::LinkLineDrawStyle, &TStandIn::SetLinkLineDrawStyle);
    return info;
  }

 private:
  TLinkLineDrawStyle FStyle = lldsHV;
};

std::unique_ptr<TMyShape> MakeStandIn(TMyCAD* cad) { return std::make_unique<TStandIn>(cad); }

// Installs the stand-in under the given names for the test's lifetime.
class TRegistration {
 public:
  // RegisterShapeClass hands back the creator it replaces, and that creator is saved so the
  // destructor can put it back.
  explicit TRegistration(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      TShapeCreator previous = nullptr;
      EXPECT_TRUE(RegisterShapeClass(n, MakeStandIn, &previous));
      FSaved.emplace_back(n, previous);
    }
  }
  ~TRegistration() {
    for (auto& [name, creator] : FSaved) RegisterShapeClass(name, creator);
  }

 private:
  std::vector<std::pair<std::string, TShapeCreator>> FSaved;
};

TEST(ShapeFactory, KnowsExactlyTheSeventeenClassNames) {
  const std::vector<std::string> expected = {
      "TMyRectangle", "TMyLinkPoint", "TMyLineLinkLine", "TMyEllipse", "TMyLine",  "TMyFreeLine",
      "TMyRuleLine",  "TMyPolyLine",  "TMyPolygon",      "TMyPolyBezier", "TMyText", "TMyImage",
      "TMyElliArc",   "TMyLinkLine",  "TMyCombine",      "TMyGroup",   "TMyBLine"};
  // The names must come in exactly this order. Registering under a name outside the table, even
  // one differing only in case, is refused.
  EXPECT_EQ(ShapeClassNames(), expected);
  EXPECT_FALSE(RegisterShapeClass("TMyShape", MakeStandIn));
  EXPECT_FALSE(RegisterShapeClass("tmyline", MakeStandIn));
}

TEST(ShapeFactory, ByClassNameIsExactAndCaseSensitive) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TRegistration reg{"TMyLine", "TMyGroup"};
  const struct {
    const char* Name;
    bool Made;
  } cases[] = {{"TMyLine", true},   {"TMyGroup", true}, {"tmyline", false}, {"TMYLINE", false},
               {"TMyLine ", false}, {"TMyShape", false}, {"", false},        {"TMyCAD", false}};
  // Lookup is exact and case-sensitive, and even a trailing space fails. A shape that is made
  // belongs to the control but is not added to its drawing.
  for (const auto& c : cases) {
    std::unique_ptr<TMyShape> s = cad.CreateShapeByClassName(c.Name);
    EXPECT_EQ(s != nullptr, c.Made) << '"' << c.Name << '"';
    if (s) {
      EXPECT_EQ(s->CAD(), &cad);
      EXPECT_EQ(cad.GetShapeCount(), 0);  // not added anywhere
    }
  }
  // Made for another control when one is named.
  TCadHost other;
  std::unique_ptr<TMyShape> s = cad.CreateShapeByClassName("TMyLine", &other.CAD());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->CAD(), &other.CAD());
}

TEST(ShapeFactory, ByToolGoesThroughTheClassTable) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  std::vector<const char*> all;
  for (const std::string& n : ShapeClassNames()) all.push_back(n.c_str());
  std::vector<std::unique_ptr<TRegistration>> regs;
  for (const char* n : all) regs.push_back(std::make_unique<TRegistration>(std::initializer_list<const char*>{n}));

  const TDrawTool makers[] = {SpLinkLine, SpLine,    SpRuleLine,  SpPolyLine,   SpRectangle,
                              SpLinkPoint, SpLineLinkLine, SpEllipse, SpText, SpImage,
                              SpPolygon,  SpPolyBezier, SpElliArc, SpFreeLine, SpBLine};
  for (TDrawTool t : makers) EXPECT_NE(cad.CreateShapeByTool(t), nullptr) << int(t);
  const TDrawTool others[] = {SpSelecting, SpRotateSelecting, SpClose, SpPolylinePolygonPointRemoving,
                              SpPolylinePolygonPointAdding, SpDragWhole, SpBrowse};
  for (TDrawTool t : others) EXPECT_EQ(cad.CreateShapeByTool(t), nullptr) << int(t);

  // A new link line takes the control's draw style.
  cad.SetLinkLineDrawStyle(lldsFree);
  std::unique_ptr<TMyShape> link = cad.CreateShapeByTool(SpLinkLine);
  EXPECT_EQ(static_cast<TStandIn*>(link.get())->LinkLineDrawStyle(), lldsFree);
  std::unique_ptr<TMyShape> line = cad.CreateShapeByTool(SpLine);
  EXPECT_EQ(static_cast<TStandIn*>(line.get())->LinkLineDrawStyle(), lldsHV);
}

TEST(ShapeFactory, UnbuiltClassesGiveNothing) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  ASSERT_EQ(ShapeClassNames().size(), 17u);
  for (const std::string& n : ShapeClassNames()) {
    SCOPED_TRACE(n);
    std::unique_ptr<TMyShape> built = cad.CreateShapeByClassName(n);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->ClassName(), n);
    TShapeCreator previous = nullptr;
    // Registering null leaves the name known but with no creator, so lookup by that name returns
    // nothing until the saved creator is registered again.
    ASSERT_TRUE(RegisterShapeClass(n, nullptr, &previous));
    EXPECT_NE(previous, nullptr);
    EXPECT_EQ(cad.CreateShapeByClassName(n), nullptr);
    RegisterShapeClass(n, previous);
    EXPECT_NE(cad.CreateShapeByClassName(n), nullptr);  // built again once its maker is back
  }
}

}  // namespace
