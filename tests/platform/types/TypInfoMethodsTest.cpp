/*
 * Checks published methods: a class record registers named member functions alongside event
 * fields. A method record is bound to an instance and stored into an event through SetMethodProp,
 * and GetMethodProp hands back the same record and object. A descendant that registers "Clicked"
 * again replaces the inherited entry in its own table, while the ancestor's record still has its
 * own Clicked.
 */
#include <gtest/gtest.h>

#include "io/Classes.h"
#include "components/Components.h"
#include "types/TypInfo.h"

namespace {

using TIntEvent = std::function<void(TObject*, int)>;

// Log records which published function ran, so the checks compare strings instead of counters.
class TPublisher : public TComponent {
 public:
  using TComponent::TComponent;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    // The record is a function-local static, so it is built once on the first call. Method takes
    // member functions, Event takes the std::function fields they can be bound into.
    static const TClassInfo info = TClassInfo::Derive<TPublisher>("TPublisher", TComponent::StaticClassInfo())
                                       .Method("Clicked", &TPublisher::Clicked)
                                       .Method("Counted", &TPublisher::Counted)
                                       .Event("OnNotify", &TPublisher::OnNotify)
                                       .Event("OnCount", &TPublisher::OnCount);
    return info;
  }
  void Clicked(TObject*) { Log += "clicked;"; }
  void Counted(TObject*, int n) { Log += "counted " + std::to_string(n) + ";"; }
  TNotifyEvent OnNotify;
  TIntEvent OnCount;
  std::string Log;
};

// Redeclares Clicked: the descendant's method hides the ancestor's.
class TDerivedPublisher : public TPublisher {
 public:
  using TPublisher::TPublisher;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info =
        TClassInfo::Derive<TDerivedPublisher>("TDerivedPublisher", TPublisher::StaticClassInfo())
            .Method("Clicked", &TDerivedPublisher::ClickedAgain);
    return info;
  }
  void ClickedAgain(TObject*) { Log += "again;"; }
};

}  // namespace

TEST(TypInfoMethods, PublishedMethodsBindAndNameThemselves) {
  TPublisher p;
  const TClassInfo& cls = p.ClassInfo();
  ASSERT_EQ(cls.Methods().size(), 2u);
  // Lookup ignores case, while Name() keeps the registered spelling.
  const TMethodInfo* clicked = cls.MethodAddress("CLICKED");
  ASSERT_NE(clicked, nullptr);
  EXPECT_EQ(clicked->Name(), "Clicked");
  EXPECT_EQ(&clicked->DeclaringClass(), &cls);
  EXPECT_EQ(cls.MethodAddress("Missing"), nullptr);

  SetMethodProp(&p, "OnNotify", clicked->Bind(&p));
  p.OnNotify(&p);
  EXPECT_EQ(p.Log, "clicked;");
  // The read-back method's code is the method record itself and its data the bound object, which
  // lets MethodName recover "Clicked".
  const TMethod back = GetMethodProp(&p, "OnNotify");
  EXPECT_EQ(back.Code(), clicked);
  EXPECT_EQ(back.Data(), &p);
  EXPECT_EQ(cls.MethodName(back.Code()), "Clicked");

  // Counted takes an int as well, matching OnCount, so calling with 3 appends "counted 3;".
  SetMethodProp(&p, "OnCount", cls.MethodAddress("Counted")->Bind(&p));
  p.OnCount(&p, 3);
  EXPECT_EQ(p.Log, "clicked;counted 3;");

  // A plain handler has no published name.
  p.OnNotify = [](TObject*) {};
  // A lambda stored straight into the field carries no method record, so Code() is null.
  EXPECT_EQ(GetMethodProp(&p, "OnNotify").Code(), nullptr);
  EXPECT_EQ(cls.MethodName(nullptr), "");
}

TEST(TypInfoMethods, MismatchesAreRefused) {
  TPublisher p;
  TComponent plain;
  const TClassInfo& cls = p.ClassInfo();
  // A handler of another signature does not fit the event.
  EXPECT_THROW(SetMethodProp(&p, "OnNotify", cls.MethodAddress("Counted")->Bind(&p)), EPropertyError);
  // A method runs only on an object of its class.
  EXPECT_THROW(cls.MethodAddress("Clicked")->Bind(&plain), EPropertyError);
}

TEST(TypInfoMethods, DescendantsInheritAndHide) {
  TDerivedPublisher d;
  const TClassInfo& cls = d.ClassInfo();
  // There are still two: the redeclared Clicked takes the inherited slot instead of adding one,
  // and Counted is inherited.
  ASSERT_EQ(cls.Methods().size(), 2u);
  const TMethodInfo* clicked = cls.MethodAddress("Clicked");
  EXPECT_EQ(&clicked->DeclaringClass(), &cls);
  EXPECT_EQ(&cls.MethodAddress("Counted")->DeclaringClass(), &TPublisher::StaticClassInfo());
  SetMethodProp(&d, "OnNotify", clicked->Bind(&d));
  d.OnNotify(&d);
  // The event runs ClickedAgain, the function the descendant registered under Clicked.
  EXPECT_EQ(d.Log, "again;");
  // The ancestor's record is no method of the descendant's name table any more.
  EXPECT_EQ(cls.MethodName(TPublisher::StaticClassInfo().MethodAddress("Clicked")), "");
}
