/*
 * Checks the sets of raw pointers a frame view keeps: widget updates, fixed backgrounds,
 * orthogonal roots, child scroll areas and registered objects. Each test fills a set through the
 * view's public calls, changes it and reads back its contents, order or table size. The fixture
 * makes a new frame and view for every test, and the logging targets write to its shared log, so
 * the order of updates can be compared. Targets, nodes and objects belong to the tests, which take
 * them out of the sets before they die.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frame/frame_view.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/layout/layout_block_flow.h"

namespace engine {

class FrameViewTestPeer {
 public:
  // Writes the depth directly, so a test can pose as a nested layout without running one.
  static void SetNestedLayoutDepth(FrameView& view, int32_t depth) {
    view.nested_layout_depth_ = depth;
  }
};

namespace {

// A target that logs its updates and may ask again for itself or for the next target.
class LoggingTarget : public WidgetUpdateTarget {
 public:
  LoggingTarget(std::string name, std::vector<std::string>* log) : name_(name), log_(log) {}
  void UpdateWidget(FrameView& view) override {
    log_->push_back(name_);
    // This runs while the view is still working through its updates, so the request arrives in the
    // middle of a pass.
    if (again_self) view.AddWidgetUpdate(this);
    if (next != nullptr) view.AddWidgetUpdate(next);
  }
  bool again_self = false;
  WidgetUpdateTarget* next = nullptr;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

class FrameViewRegistriesTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    view_ = FrameView::Create(frame_);
  }
  void TearDown() override {
    // The view holds a plain pointer to its frame, so it goes before the base fixture is torn
    // down.
    view_.reset();
    FrameTest::TearDown();
  }
  InProcessFrame* frame_ = nullptr;
  std::unique_ptr<FrameView> view_;
  std::vector<std::string> log_;
};

TEST_F(FrameViewRegistriesTest, WidgetUpdatesRunAtMostTwoPassesAndNeverInANestedLayout) {
  LoggingTarget a("a", &log_), b("b", &log_), c("c", &log_);
  // The chain is one link longer than two passes can serve: a asks for b, and b asks for c.
  a.next = &b;
  b.next = &c;
  view_->ProcessPendingUpdateSets();  // nothing pending: nothing runs
  EXPECT_TRUE(log_.empty());

  view_->AddWidgetUpdate(&a);
  FrameViewTestPeer::SetNestedLayoutDepth(*view_, 2);
  // At depth 2 the run must leave a pending, not discard it; the run at depth 0 below still finds
  // it.
  view_->RunWidgetUpdates();
  EXPECT_TRUE(log_.empty());
  FrameViewTestPeer::SetNestedLayoutDepth(*view_, 0);

  // The first pass runs a, which adds b; the second runs b, which adds c; no third pass follows.
  view_->ProcessPendingUpdateSets();
  EXPECT_EQ(log_, std::vector<std::string>({"a", "b"}));
  // c waits for the next run.
  EXPECT_TRUE(view_->widget_updates_pending());
  log_.clear();
  view_->ProcessPendingUpdateSets();
  EXPECT_EQ(log_, std::vector<std::string>({"c"}));
}

TEST_F(FrameViewRegistriesTest, ATargetAddedAgainDuringItsOwnUpdateIsDropped) {
  LoggingTarget a("a", &log_);
  a.again_self = true;
  view_->AddWidgetUpdate(&a);
  view_->RunWidgetUpdates();
  // The second run tells dropped from postponed: a request merely put off would log a second "a"
  // here.
  view_->RunWidgetUpdates();
  EXPECT_EQ(log_, std::vector<std::string>({"a"}));
}

TEST_F(FrameViewRegistriesTest, RegistriesHalveAsTheyEmptyButNeverBelowEight) {
  // Stand-in addresses: the set only keeps and compares them.
  static char storage[8];
  auto node = [](int i) { return reinterpret_cast<LayoutNode*>(&storage[i]); };
  // Five entries are already too many for a table of eight, so it has grown to 16.
  for (int i = 0; i < 5; ++i) view_->AddFixedBackgroundObject(node(i));
  ASSERT_EQ(view_->fixed_background_table_size(), 16u);
  for (int i = 0; i < 4; ++i) view_->RemoveFixedBackgroundObject(node(i));
  EXPECT_EQ(view_->fixed_background_table_size(), 8u);
  // The one survivor must still be found after the move to the smaller table.
  EXPECT_TRUE(view_->HasFixedBackgroundObject(node(4)));
  // Removing the last entry also leaves no made-up address in the view when it is torn down.
  view_->RemoveFixedBackgroundObject(node(4));
  EXPECT_EQ(view_->fixed_background_table_size(), 8u);
  EXPECT_FALSE(view_->HasFixedBackgroundObject(node(4)));
}

TEST_F(FrameViewRegistriesTest, OrthogonalRootsComeInTreeOrderAfterEveryChange) {
  // root > (a > a1), b
  BlockFlowBox* root = new BlockFlowBox(nullptr);
  BlockFlowBox* a = new BlockFlowBox(nullptr);
  BlockFlowBox* a1 = new BlockFlowBox(nullptr);
  BlockFlowBox* b = new BlockFlowBox(nullptr);
  root->ChildListInsert(a, nullptr);
  root->ChildListInsert(b, nullptr);
  a->ChildListInsert(a1, nullptr);

  // Added out of tree order and with b twice: the result must be sorted and list b once.
  view_->TrackOrthogonalRoot(b);
  view_->TrackOrthogonalRoot(a1);
  view_->TrackOrthogonalRoot(b);
  EXPECT_EQ(view_->OrthogonalRootsInTreeOrder(), (std::vector<LayoutNode*>{a1, b}));
  // The cached list is made again once the set changes.
  view_->TrackOrthogonalRoot(a);
  EXPECT_EQ(view_->OrthogonalRootsInTreeOrder(), (std::vector<LayoutNode*>{a, a1, b}));
  view_->UntrackOrthogonalRoot(a1);
  // The root was never tracked, so removing it must leave a and b untouched.
  view_->UntrackOrthogonalRoot(root);
  EXPECT_EQ(view_->OrthogonalRootsInTreeOrder(), (std::vector<LayoutNode*>{a, b}));
  EXPECT_FALSE(view_->HasOrthogonalRoot(a1));
  // Both are untracked before the tree is destroyed, so the view keeps no pointer to a dead node.
  view_->UntrackOrthogonalRoot(a);
  view_->UntrackOrthogonalRoot(b);
  EXPECT_TRUE(view_->OrthogonalRootsInTreeOrder().empty());
  LayoutNode::Destroy(root);
}

// Sets the root-layer scrolling switch for a scope.
class RootLayerScrollingScope {
 public:
  explicit RootLayerScrollingScope(bool on)
      : saved_(FrameRuntimeSwitches::Current().root_layer_scrolling) {
    FrameRuntimeSwitches::Current().root_layer_scrolling = on;
  }
  // Restoring in the destructor keeps the switch from leaking into later tests, even when a test
  // returns early.
  ~RootLayerScrollingScope() { FrameRuntimeSwitches::Current().root_layer_scrolling = saved_; }

 private:
  bool saved_;
};

TEST_F(FrameViewRegistriesTest, ARemovedChildViewTakesItsScrollAreaUnlessTheLayoutRootScrolls) {
  for (bool root_layer_scrolling : {false, true}) {
    SCOPED_TRACE(root_layer_scrolling);
    RootLayerScrollingScope scope(root_layer_scrolling);
    // Declared after the scope, the child is destroyed first, while the switch still has this
    // round's value.
    std::unique_ptr<FrameView> child = FrameView::Create(NewFrame("https", "b.example"));
    child->SetParentView(view_.get());
    view_->AddScrollArea(child->scroll_area());
    view_->RemoveChildView(child.get());
    EXPECT_EQ(child->ParentView(), nullptr);
    EXPECT_TRUE(view_->child_views().empty());
    // The expected value is the switch itself: off, the area left with the child; on, it is still
    // registered.
    EXPECT_EQ(view_->HasScrollArea(child->scroll_area()), root_layer_scrolling);
    // With the switch on, the area is still in the set and must leave it before the child goes at
    // the end of this round.
    view_->RemoveScrollArea(child->scroll_area());
  }
}

class RegisteredObject final : public ViewRegisteredObject {};

TEST_F(FrameViewRegistriesTest, RegisteredObjectsAreLinkedToTheirViewUntilLetGo) {
  RegisteredObject a, b;
  view_->RegisterObject(&a);
  view_->RegisterObject(&b);
  EXPECT_EQ(a.registered_view(), view_.get());
  view_->UnregisterObject(&a);
  EXPECT_EQ(a.registered_view(), nullptr);
  EXPECT_FALSE(view_->HasRegisteredObject(&a));
  EXPECT_TRUE(view_->HasRegisteredObject(&b));

  // Another view cannot let go of an object it does not hold; registering there moves it.
  std::unique_ptr<FrameView> other = FrameView::Create(NewFrame("https", "b.example"));
  other->UnregisterObject(&b);
  EXPECT_EQ(b.registered_view(), view_.get());
  // No unregistering comes first: the new view must take over the link and the old view's set must
  // lose the object.
  other->RegisterObject(&b);
  EXPECT_EQ(b.registered_view(), other.get());
  EXPECT_FALSE(view_->HasRegisteredObject(&b));

  // A view that goes clears the links of the objects it still holds.
  other.reset();
  // The object outlives the view, so its link has to become null and not dangle.
  EXPECT_EQ(b.registered_view(), nullptr);
}

}  // namespace
}  // namespace engine
