// Shapes leave the drawing's list before they are freed: a free notification that
// reads the list (an inspector refilling its combo box) must find only live shapes,
// each at its own position, whichever path empties the list and wherever the
// watched shape stands.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "CadHost.h"
#include "io/Streams.h"
#include "shapes/Rectangle.h"

namespace {

// Reads the whole list whenever a watched shape goes, as a combo box refill does.
class TListReader : public TComponent {
 public:
  explicit TListReader(TMyCAD& cad) : TComponent(nullptr), FCAD(cad) {}
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    ++Notified;
    for (int i = 0; i < FCAD.GetShapeCount(); ++i) {
      TMyShape* s = FCAD.Shapes[size_t(i)].get();
      if (!s) {
        ADD_FAILURE() << "an empty slot at " << i;
        continue;
      }
      if (s == AComponent || Freed.count(s)) {
        ADD_FAILURE() << "a going or freed shape at " << i;
        continue;
      }
      EXPECT_EQ(s->ListIndex, i);
      EXPECT_EQ(s->ClassName(), "TMyRectangle");
      EXPECT_EQ(FCAD.GetShapeByIndex(FCAD.IndexOfShapeNumber(s->Number)), s);
    }
    Freed.insert(AComponent);
  }
  int Notified = 0;
  std::set<const TComponent*> Freed;

 private:
  TMyCAD& FCAD;
};

struct Path {
  const char* name;
  std::function<void(TCadHost&, TMyShape* watched)> empty;
  int freed;  // shapes freed by the path
};

}  // namespace

TEST(ShapeListEmptying, NotificationsSeeOnlyLiveShapes) {
  const Path paths[] = {
      {"clear", [](TCadHost& h, TMyShape*) { h.CAD().ClearShapes(); }, 3},
      {"load over",
       [](TCadHost& h, TMyShape*) {
         TMemoryStream saved;
         TCadHost other;
         other.AddShapeOf<TMyRectangle>({{1, 1}, {9, 1}, {9, 9}, {1, 9}});
         ASSERT_TRUE(other.CAD().SaveToStream(saved));
         ASSERT_TRUE(h.CAD().LoadFromStream(saved));
         EXPECT_EQ(h.CAD().GetShapeCount(), 1);
       },
       3},
      {"undo of an add",
       [](TCadHost& h, TMyShape* watched) {
         h.CAD().SaveUndoStep(TArrMyShape{watched}, "ACT_ADD");
         h.CAD().Undo();
       },
       1},
      {"cut",
       [](TCadHost& h, TMyShape* watched) {
         h.CAD().SelectShape(watched);
         ASSERT_TRUE(h.CAD().CutToClipboard());
       },
       1},
      {"delete", [](TCadHost& h, TMyShape* watched) { h.CAD().DeleteShapeByNumber(watched->Number, false); }, 1},
      {"control destroyed", [](TCadHost& h, TMyShape*) { h.DestroyCAD(); }, 3},
  };
  for (const Path& path : paths) {
    for (int position = 0; position < 3; ++position) {
      SCOPED_TRACE(testing::Message() << path.name << ", watched shape at " << position);
      TCadHost host;
      TListReader reader(host.CAD());
      TMyShape* shapes[3];
      for (int i = 0; i < 3; ++i) {
        const float x = 10.0f + 50 * i;
        shapes[i] = host.AddShapeOf<TMyRectangle>({{x, 10}, {x + 40, 10}, {x + 40, 40}, {x, 40}});
        ASSERT_NE(shapes[i], nullptr);
      }
      // Every shape is watched, so that each free on the way is checked too.
      for (TMyShape* s : shapes) s->FreeNotification(&reader);
      path.empty(host, shapes[position]);
      EXPECT_EQ(reader.Notified, path.freed);
      if (path.freed == 1) {
        EXPECT_EQ(reader.Freed.count(shapes[position]), 1u);
      }
    }
  }
}
