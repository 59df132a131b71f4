#include "platform/base/component.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gLog;

class Probe : public TComponent {
public:
  Probe(TComponent* owner, const std::string& name) : TComponent(owner) { SetName(name); }
  ~Probe() override {
    gLog.push_back("free " + Name() + (HasState(csDestroying) ? " destroying" : ""));
  }
  TComponent* ref = nullptr;
  void Refer(TComponent* other) {
    ref = other;
    if (other) other->FreeNotification(this);
  }

protected:
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == TOperation::opRemove && c == ref) {
      gLog.push_back(Name() + " lost " + c->Name());
      ref = nullptr;
    }
  }
};

}  // namespace

TEST(Component, OwnerFreesOwnedComponentsLastFirst) {
  gLog.clear();
  auto* owner = new Probe(nullptr, "Form");
  auto* a = new Probe(owner, "LbHeader1");
  new Probe(owner, "LbHeader2");
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->Components(0), a);
  EXPECT_EQ(owner->FindComponent("lbheader1"), a);
  EXPECT_EQ(owner->FindComponent("LbHeader3"), nullptr);
  EXPECT_THROW(owner->Components(2), EComponentError);
  EXPECT_THROW(new Probe(owner, "LBHEADER2"), EComponentError);
  // The component whose name was refused is gone from the owner again.
  gLog.clear();
  EXPECT_EQ(owner->ComponentCount(), 2);
  delete owner;
  // The owner's own destructor body runs first (C++ order); the owned ones follow, last first,
  // and see that their owner is being destroyed.
  const std::vector<std::string> expected = {"free Form", "free LbHeader2 destroying", "free LbHeader1 destroying"};
  EXPECT_EQ(gLog, expected);
}

TEST(Component, FreedComponentIsRemovedFromItsOwner) {
  TComponent owner;
  auto* a = new Probe(&owner, "A");
  delete a;
  EXPECT_EQ(owner.ComponentCount(), 0);
  // Changing the owner moves the component.
  TComponent other;
  auto* b = new Probe(&owner, "B");
  other.InsertComponent(b);
  EXPECT_EQ(owner.ComponentCount(), 0);
  EXPECT_EQ(b->Owner(), &other);
}

TEST(Component, FreeNotificationTellsTheReferringComponent) {
  gLog.clear();
  auto* camera = new Probe(nullptr, "VsCamera1");
  auto* view = new Probe(nullptr, "VsCamView1");
  view->Refer(camera);
  delete camera;
  EXPECT_EQ(view->ref, nullptr);
  EXPECT_NE(std::find(gLog.begin(), gLog.end(), "VsCamView1 lost VsCamera1"), gLog.end());
  // The link is mutual: freeing the referring side first leaves nothing dangling.
  auto* camera2 = new Probe(nullptr, "VsCamera2");
  auto* view2 = new Probe(nullptr, "VsCamView2");
  view2->Refer(camera2);
  delete view2;
  delete camera2;  // must not notify the freed view
  delete view;
}

TEST(Component, LoadingStateAndTag) {
  TComponent c;
  c.SetTag(13);
  EXPECT_EQ(c.Tag(), 13);
  c.BeginLoading();
  EXPECT_TRUE(c.HasState(csLoading));
  c.Loaded();
  EXPECT_FALSE(c.HasState(csLoading));
  EXPECT_FALSE(c.HasState(csDestroying));
}
