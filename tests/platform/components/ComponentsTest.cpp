// Component ownership, names and free notification, with an eye on lifetime:
// every path must free each component exactly once.
#include <gtest/gtest.h>

#include <memory>

#include "components/Components.h"
#include "types/TypInfo.h"

namespace {

// Logs its destruction and every notification it receives.
class TTracked : public TComponent {
 public:
  TTracked(TComponent* owner, std::string id, std::vector<std::string>* log)
      : TComponent(owner), FId(std::move(id)), FLog(log) {}
  ~TTracked() override { FLog->push_back("~" + FId); }

  void Notification(TComponent* c, TOperation op) override {
    FLog->push_back(FId + (op == opInsert ? " +" : " -") + IdOf(c));
    if (op == opRemove && c == Watched) Watched = nullptr;
    TComponent::Notification(c, op);
  }
  void Loaded() override {
    FLog->push_back(FId + " loaded");
    TComponent::Loaded();
  }
  // Identifies components by the id they were made with, even while they are
  // being destroyed (when only the TComponent part is left, the name is kept).
  static std::string IdOf(TComponent* c) { return c ? c->Name() : std::string("nil"); }

  TComponent* Watched = nullptr;

 private:
  std::string FId;
  std::vector<std::string>* FLog;
};

// Builds a tracked component named after its id.
TTracked* Make(TComponent* owner, const std::string& id, std::vector<std::string>& log) {
  auto* c = new TTracked(owner, id, &log);
  c->SetName(id);
  return c;
}

std::vector<std::string> Only(const std::vector<std::string>& log, char first) {
  std::vector<std::string> r;
  for (const auto& s : log) {
    if (!s.empty() && s[0] == first) r.push_back(s);
  }
  return r;
}

}  // namespace

TEST(Components, OwnerListsChildrenInCreationOrderAndFreesThemLastFirst) {
  std::vector<std::string> log;
  {
    TTracked owner(nullptr, "owner", &log);
    owner.SetName("owner");
    TTracked* a = Make(&owner, "a", log);
    TTracked* b = Make(&owner, "b", log);
    TTracked* c = Make(b, "c", log);  // grandchild
    TTracked* d = Make(&owner, "d", log);
    ASSERT_EQ(owner.ComponentCount(), 3);
    EXPECT_EQ(owner.Components(0), a);
    EXPECT_EQ(owner.Components(1), b);
    EXPECT_EQ(owner.Components(2), d);
    EXPECT_EQ(b->Components(0), c);
    EXPECT_EQ(c->Owner(), b);
    EXPECT_EQ(a->ComponentIndex(), 0);
    EXPECT_EQ(d->ComponentIndex(), 2);
    EXPECT_EQ(owner.ComponentIndex(), -1);
    EXPECT_THROW(owner.Components(3), EListError);
    EXPECT_THROW(owner.Components(-1), EListError);
    log.clear();
  }
  // The owner goes first (its derived part), then its children from the last
  // created, each with its own children.
  EXPECT_EQ(Only(log, '~'), (std::vector<std::string>{"~owner", "~d", "~b", "~c", "~a"}));
}

TEST(Components, InsertionNotifiesTheOwnerAndEverythingItOwns) {
  std::vector<std::string> log;
  TTracked owner(nullptr, "owner", &log);
  TTracked* a = Make(&owner, "a", log);
  (void)a;
  log.clear();
  auto* b = new TTracked(&owner, "b", &log);
  // The name is still empty when the constructor inserts. The new component is
  // only a TComponent at that moment, so its own override does not hear it.
  EXPECT_EQ(log, (std::vector<std::string>{"owner +", "a +"}));
  b->SetName("b");
}

TEST(Components, DeletingAChildFirstLeavesTheOwnersList) {
  std::vector<std::string> log;
  {
    TTracked owner(nullptr, "owner", &log);
    TTracked* a = Make(&owner, "a", log);
    TTracked* b = Make(&owner, "b", log);
    TTracked* c = Make(&owner, "c", log);
    log.clear();
    delete b;
    EXPECT_EQ(owner.ComponentCount(), 2);
    EXPECT_EQ(owner.Components(0), a);
    EXPECT_EQ(owner.Components(1), c);
    EXPECT_EQ(owner.FindComponent("b"), nullptr);
    // The owner and, through it, the siblings hear of the removal.
    EXPECT_EQ(log, (std::vector<std::string>{"~b", "owner -b", "c -b", "a -b"}));
    log.clear();
  }
  EXPECT_EQ(Only(log, '~'), (std::vector<std::string>{"~owner", "~c", "~a"}));
}

TEST(Components, FreeNotificationWorksBothWaysAcrossOwners) {
  std::vector<std::string> log;
  TTracked formA(nullptr, "formA", &log), formB(nullptr, "formB", &log);
  TTracked* control = Make(&formA, "control", log);
  TTracked* label = Make(&formB, "label", log);

  // The control keeps a reference to the label, the label one to the control.
  control->Watched = label;
  label->FreeNotification(control);
  label->Watched = control;
  log.clear();
  delete label;
  EXPECT_EQ(control->Watched, nullptr);
  EXPECT_NE(std::find(log.begin(), log.end(), "control -label"), log.end());

  // The request was mutual: destroying the other side is heard too, and the
  // entry of the deleted label is gone (no notification to a freed object).
  TTracked* label2 = Make(&formB, "label2", log);
  control->FreeNotification(label2);
  label2->Watched = control;
  log.clear();
  delete control;
  EXPECT_EQ(label2->Watched, nullptr);
  EXPECT_NE(std::find(log.begin(), log.end(), "label2 -control"), log.end());
}

TEST(Components, RemovedFreeNotificationIsNotDelivered) {
  std::vector<std::string> log;
  TTracked x(nullptr, "x", &log);
  x.SetName("x");
  auto* y = new TTracked(nullptr, "y", &log);
  y->SetName("y");
  y->FreeNotification(&x);
  y->RemoveFreeNotification(&x);
  log.clear();
  delete y;
  EXPECT_EQ(log, (std::vector<std::string>{"~y"}));
}

TEST(Components, FreeNotificationSurvivesAnOverrideThatSkipsTheBase) {
  // A receiver that forgets to call the base Notification must still not keep a
  // dangling entry: destroying it later must not notify the freed sender.
  struct TForgetful : public TComponent {
    int Removes = 0;
    void Notification(TComponent*, TOperation op) override {
      if (op == opRemove) ++Removes;
    }
  };
  TForgetful receiver;
  auto* sender = new TComponent();
  sender->FreeNotification(&receiver);
  delete sender;
  EXPECT_EQ(receiver.Removes, 1);
  // Leaving scope destroys receiver; ASan reports a use after free if an entry stayed.
}

TEST(Components, OwnerDestroysChildrenThatWatchEachOther) {
  std::vector<std::string> log;
  {
    TTracked owner(nullptr, "owner", &log);
    TTracked* a = Make(&owner, "a", log);
    TTracked* b = Make(&owner, "b", log);
    TTracked other(nullptr, "other", &log);
    other.SetName("other");
    // Same owner: the request only flags the component; the owner forwards.
    a->FreeNotification(b);
    a->Watched = b;
    b->Watched = a;
    other.Watched = a;
    a->FreeNotification(&other);
    log.clear();
    // Leaving the scope: other first (declared last), then owner with a and b.
  }
  EXPECT_EQ(Only(log, '~'), (std::vector<std::string>{"~other", "~owner", "~b", "~a"}));
  // a flagged csFreeNotification, so its siblings heard when the owner freed it.
  EXPECT_NE(std::find(log.begin(), log.end(), "a -other"), log.end());
}

TEST(Components, NotificationHandlerMayDeleteAnotherWatcher) {
  // While a dying component tells its watchers, one of them deletes another
  // watcher; the loop must not touch the freed one.
  struct TKiller : public TComponent {
    TComponent* Victim = nullptr;
    void Notification(TComponent* c, TOperation op) override {
      if (op == opRemove && Victim) {
        TComponent* v = Victim;
        Victim = nullptr;
        delete v;
      }
      TComponent::Notification(c, op);
    }
  };
  auto* dying = new TComponent();
  auto* victim = new TComponent();
  TKiller killer;
  dying->FreeNotification(victim);
  dying->FreeNotification(&killer);  // told first (last registered)
  killer.Victim = victim;
  delete dying;
  EXPECT_EQ(killer.Victim, nullptr);
}

TEST(Components, NamesAreIdentifiersUniqueWithinTheOwner) {
  TComponent owner;
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName("Shape1");
  struct Row {
    const char* Name;
    bool Valid;
  };
  const Row rows[] = {{"", true},       {"_x", true},   {"a1_b2", true}, {"Z", true},     {"1a", false},
                      {"a b", false},   {"a-b", false}, {"ä", false},    {"a.b", false},  {" a", false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(IsValidIdent(r.Name), r.Valid && *r.Name);
    if (r.Valid) {
      EXPECT_NO_THROW(b->SetName(r.Name));
      EXPECT_EQ(b->Name(), r.Name);
    } else {
      b->SetName("Before");
      EXPECT_THROW(b->SetName(r.Name), EComponentError);
      EXPECT_EQ(b->Name(), "Before");
    }
  }
  try {
    b->SetName("SHAPE1");
    FAIL() << "duplicate name accepted";
  } catch (const EComponentError& e) {
    EXPECT_STREQ(e.what(), "A component named SHAPE1 already exists");
  }
  try {
    b->SetName("9lives");
    FAIL() << "invalid name accepted";
  } catch (const EComponentError& e) {
    EXPECT_STREQ(e.what(), "'9lives' is not a valid component name");
  }
  // Renaming to another letter case of one's own name is no clash.
  EXPECT_NO_THROW(a->SetName("SHAPE1"));
  EXPECT_EQ(owner.FindComponent("shape1"), a);
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  // Without owner any valid name goes, even one used elsewhere.
  TComponent loose;
  EXPECT_NO_THROW(loose.SetName("Shape1"));
  // Many unnamed components may share an owner.
  b->SetName("");
  auto* c = new TComponent(&owner);
  EXPECT_EQ(c->Name(), "");
  EXPECT_EQ(owner.ComponentCount(), 3);
}

TEST(Components, MovingBetweenOwners) {
  TComponent first, second;
  auto* x = new TComponent(&first);
  x->SetName("X");
  auto* clash = new TComponent(&second);
  clash->SetName("x");
  // Refused: second already has an "x"; nothing changes.
  EXPECT_THROW(second.InsertComponent(x), EComponentError);
  EXPECT_EQ(x->Owner(), &first);
  EXPECT_EQ(first.ComponentCount(), 1);
  clash->SetName("other");
  second.InsertComponent(x);
  EXPECT_EQ(x->Owner(), &second);
  EXPECT_EQ(first.ComponentCount(), 0);
  EXPECT_EQ(second.ComponentCount(), 2);
  EXPECT_EQ(second.Components(1), x);

  // Removing gives up ownership without freeing; the caller frees it.
  second.RemoveComponent(x);
  EXPECT_EQ(x->Owner(), nullptr);
  EXPECT_EQ(second.ComponentCount(), 1);
  second.RemoveComponent(x);  // not owned any more: nothing happens
  std::unique_ptr<TComponent> keep(x);

  EXPECT_THROW(first.InsertComponent(&first), EComponentError);
}

TEST(Components, ComponentIndexReorders) {
  TComponent owner;
  TComponent* c[4];
  for (int i = 0; i < 4; ++i) {
    c[i] = new TComponent(&owner);
    c[i]->SetName("C" + std::to_string(i));
  }
  c[0]->SetComponentIndex(2);
  EXPECT_EQ(owner.Components(0), c[1]);
  EXPECT_EQ(owner.Components(2), c[0]);
  c[3]->SetComponentIndex(-5);  // clamped
  EXPECT_EQ(owner.Components(0), c[3]);
  c[3]->SetComponentIndex(99);
  EXPECT_EQ(owner.Components(3), c[3]);
}

TEST(Components, StateFlagsSpreadToOwnedComponents) {
  std::vector<std::string> log;
  TTracked form(nullptr, "form", &log);
  form.SetName("form");
  TTracked* a = Make(&form, "a", log);
  TTracked* b = Make(a, "b", log);
  EXPECT_EQ(form.ComponentState(), 0);

  form.SetDesigning(true);
  EXPECT_TRUE(b->Designing());
  // A component inserted into a designing owner designs too.
  auto* late = new TComponent(&form);
  EXPECT_TRUE(late->Designing());
  form.SetDesigning(false, false);
  EXPECT_FALSE(form.Designing());
  EXPECT_TRUE(a->Designing());

  log.clear();
  form.BeginLoading();
  EXPECT_TRUE(b->Loading());
  EXPECT_TRUE(b->ComponentState() & csReading);
  form.EndLoading();
  EXPECT_FALSE(form.Loading());
  EXPECT_FALSE(b->Loading());
  EXPECT_FALSE(b->ComponentState() & csReading);
  // Owned components finish first, the owner last.
  EXPECT_EQ(log, (std::vector<std::string>{"b loaded", "a loaded", "form loaded"}));

  // While being destroyed a component and what it owns report it.
  struct TProbeDestroying : public TComponent {
    using TComponent::TComponent;
    bool* Seen = nullptr;
    ~TProbeDestroying() override { *Seen = IsDestroying(); }
  };
  bool seen = false;
  {
    TComponent parent;
    auto* child = new TProbeDestroying(&parent);
    child->Seen = &seen;
  }
  EXPECT_TRUE(seen);
}

TEST(Components, PublishedNameAndTag) {
  const TClassInfo& info = TComponent::StaticClassInfo();
  ASSERT_EQ(info.PropCount(), 2);
  TComponent c;
  SetStrProp(&c, "Name", "Box");
  SetOrdProp(&c, "Tag", 12);
  EXPECT_EQ(c.Name(), "Box");
  EXPECT_EQ(c.Tag(), 12);
  EXPECT_THROW(SetStrProp(&c, "Name", "no way"), EComponentError);
  EXPECT_TRUE(info.GetPropInfo("Tag")->HasDefault());
  EXPECT_EQ(info.GetPropInfo("Tag")->Default(), 0);
}

TEST(Components, LargeOwnerFreesQuickly) {
  // Freeing many plain children must not broadcast to the siblings (which would
  // be quadratic); this is about correctness under the sanitizer, not timing.
  auto owner = std::make_unique<TComponent>();
  for (int i = 0; i < 5000; ++i) new TComponent(owner.get());
  EXPECT_EQ(owner->ComponentCount(), 5000);
  owner->DestroyComponents();
  EXPECT_EQ(owner->ComponentCount(), 0);
}
