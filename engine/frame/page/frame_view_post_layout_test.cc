// The frame view's steps after a layout, the viewport's resize notice and the embedded parts'
// walk, over a stand-in layout tree and recording services.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/frame_view_parts.h"
#include "engine/frame/frame_view_services.h"
#include "engine/frame/frame_view_services_stand_in.h"
#include "engine/frame/page/frame_dom_hooks.h"
#include "engine/frame/test/frame_test_fixture.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// A layout tree whose root needs layout until laid out; `has_root` false makes it a document
// without a layout root.
class SmallLayoutTree final : public FrameLayoutTree {
 public:
  bool has_root = true;
  bool root_dirty = true;
  std::function<void()> during_layout;

  LayoutNode* Root() override { return has_root ? reinterpret_cast<LayoutNode*>(&root_) : nullptr; }
  bool RootNeedsLayout() override { return has_root && root_dirty; }
  bool MarkRootNeedsLayout() override {
    bool was_clear = !root_dirty;
    root_dirty = true;
    return was_clear;
  }
  bool NodeNeedsLayout(LayoutNode*) override { return false; }
  int32_t DepthOf(LayoutNode*) override { return 0; }
  void PrepareForLayout() override {}
  void LayoutRoot() override {
    root_dirty = false;
    if (during_layout) during_layout();
  }
  void LayoutSubtree(LayoutNode*) override {}
  void DidFinishLayout() override {}

 private:
  int root_ = 0;
};

// Services that log the calls of the post-layout steps.
class RecordingServices final : public FrameViewServices {
 public:
  explicit RecordingServices(Log* log) : log_(log) {}
  void SelectionDidLayout(FrameView&) override { log_->push_back("selection"); }
  void ScheduleCursorRefresh(InProcessFrame&) override { log_->push_back("cursor"); }
  void MarkLayersAfterLayout(FrameView&) override { log_->push_back("layers"); }
  void DidFinishScrolling(FrameView&) override { log_->push_back("scroll ended"); }
  bool InCompositingMode(const FrameView&) override { return false; }
  void FixedObjectsChanged(FrameView&) override {}
  void ViewportConstrainedObjectsChanged(FrameView&) override {}
  void ScrollAreasChanged(FrameView&) override { log_->push_back("scroll areas"); }
  bool HasCompositedLayer(const LayoutNode&) override { return false; }
  bool NeedsFullRepaintOnScroll(const LayoutNode&) override { return false; }
  bool UsesCompositedScrolling(const FrameView&) override { return false; }
  void ScrollCompositedContents(FrameView&) override {}
  void CompositorFrameResized(FrameView&) override {}
  void ScrollAreaResized(FrameView&) override {}
  void MainFrameSizeChanged(FrameView&) override { log_->push_back("main frame size"); }
  void ServiceViewScroll(FrameView&) override { log_->push_back("view scroll"); }

 private:
  Log* log_;
};

// A part that logs its updates and runs `during_update` in them.
class LoggingPart final : public EmbeddedPart {
 public:
  LoggingPart(std::string name, Log* log) : name_(std::move(name)), log_(log) {}
  std::function<void()> during_update;
  void UpdateGeometry() override {
    log_->push_back(name_);
    if (during_update) during_update();
  }

 private:
  std::string name_;
  Log* log_;
};

class LoggingTarget final : public WidgetUpdateTarget {
 public:
  explicit LoggingTarget(Log* log) : log_(log) {}
  void UpdateWidget(FrameView&) override { log_->push_back("widget"); }

 private:
  Log* log_;
};

class LoggingScrollArea final : public ViewScrollArea {
 public:
  LoggingScrollArea(std::string name, Log* log, bool busy)
      : name_(std::move(name)), log_(log), busy_(busy) {}
  std::function<void()> during_service;
  bool NeedsScrollService() const override { return busy_; }
  void ServiceScroll() override {
    log_->push_back(name_);
    if (during_service) during_service();
  }

 private:
  std::string name_;
  Log* log_;
  bool busy_;
};

class FrameViewPostLayoutTest : public FrameTest {
 protected:
  // The frame layer's DOM hooks: a queued resize event asks the view for a frame.
  void SetUp() override {
    FrameTest::SetUp();
    saved_ = DomServices::Current();
    InstallFrameDomHooks();
    FrameViewServices::Install(&services_);
    frame_ = NewFrame("https", "a.example");
    view_ = FrameView::Create(frame_, {800, 600});
    view_->set_layout_tree(&tree_);
    // The document is live, as a shown page's is.
    frame_->document()->SetLifecycleState(kLifecycleStyleClean);
  }
  void TearDown() override {
    view_.reset();
    FrameViewServices::Install(nullptr);
    DomServices::Current() = saved_;
    FrameTest::TearDown();
  }
  // The events the document queued for its next animation frame.
  size_t QueuedFrameEvents() {
    AnimationFrameQueue* queue = frame_->document()->animation_frame_queue();
    return queue != nullptr ? queue->event_count() : 0;
  }
  // The document's next animation frame: its queued events are dispatched.
  void ServiceFrame() {
    if (AnimationFrameQueue* queue = frame_->document()->animation_frame_queue()) {
      queue->ServiceAnimationFrame();
    }
  }

  DomServices saved_;
  Log log_;
  RecordingServices services_{&log_};
  SmallLayoutTree tree_;
  InProcessFrame* frame_ = nullptr;
  std::unique_ptr<FrameView> view_;
};

TEST_F(FrameViewPostLayoutTest, TheStepsRunInTheirOrderAndPostedTasksLast) {
  LoggingPart part("part geometry", &log_);
  view_->AddEmbeddedPart(&part);
  view_->PostLayoutTask([&] { log_.push_back("posted task"); });
  view_->UpdateLayoutIfNeeded();
  EXPECT_EQ(log_, (Log{"selection", "cursor", "part geometry", "layers", "posted task"}));
  EXPECT_FALSE(view_->post_layout_tasks_pending());

  // Widget updates left waiting without their timer get it from the tasks.
  LoggingTarget target(&log_);
  view_->AddWidgetUpdate(&target);
  view_->ResetState();  // stops the timer, keeps the waiting target
  EXPECT_FALSE(view_->widget_updates_pending());
  view_->PerformPostLayoutTasks();
  EXPECT_TRUE(view_->widget_updates_pending());
  log_.clear();
  view_->ProcessPendingUpdateSets();
  EXPECT_EQ(log_, (Log{"widget"}));

  // Without a layout root only the steps that need none run; the parts are not visited.
  log_.clear();
  tree_.has_root = false;
  view_->PerformPostLayoutTasks();
  EXPECT_EQ(log_, (Log{"selection", "cursor"}));
}

TEST_F(FrameViewPostLayoutTest, ALayoutAskedForByTheTasksRunsNowAndItsTasksWaitForTheTimer) {
  int runs = 0;
  auto ask_for_layout = [&] {
    ++runs;
    view_->SetNeedsLayoutOnLayoutRoot();
  };
  view_->PostLayoutTask(ask_for_layout);
  view_->UpdateLayoutIfNeeded();
  EXPECT_EQ(view_->layout_count(), 2);
  EXPECT_EQ(runs, 1);
  // The second layout's tasks were not nested in the first's: they wait for the timer.
  EXPECT_TRUE(view_->post_layout_tasks_pending());

  // Tasks still waiting when the next layout begins run before it, and the layout has its own.
  log_.clear();
  view_->PostLayoutTask([&] { log_.push_back("early task"); });
  tree_.during_layout = [&] { log_.push_back("layout"); };
  view_->SetNeedsLayoutOnLayoutRoot();
  view_->UpdateLayoutIfNeeded();
  EXPECT_EQ(log_, (Log{"selection", "cursor", "layers", "early task", "layout", "selection",
                       "cursor", "layers"}));
  EXPECT_FALSE(view_->post_layout_tasks_pending());

  // ProcessPendingUpdateSets runs waiting tasks now and stops the timer; then nothing is left.
  tree_.during_layout = nullptr;
  view_->PostLayoutTask(ask_for_layout);
  view_->SetNeedsLayoutOnLayoutRoot();
  view_->UpdateLayoutIfNeeded();
  ASSERT_TRUE(view_->post_layout_tasks_pending());
  log_.clear();
  view_->PostLayoutTask([&] { log_.push_back("posted task"); });
  view_->ProcessPendingUpdateSets();
  EXPECT_EQ(log_, (Log{"selection", "cursor", "layers", "posted task"}));
  EXPECT_FALSE(view_->post_layout_tasks_pending());
  log_.clear();
  view_->ProcessPendingUpdateSets();
  EXPECT_TRUE(log_.empty());
}

TEST_F(FrameViewPostLayoutTest, TheViewportNoticeQueuesTheResizeEventForANewSize) {
  view_->UpdateLayoutIfNeeded();  // the first layout records the size it saw
  EXPECT_FALSE(view_->ViewportChangedSinceLayout());
  EXPECT_EQ(QueuedFrameEvents(), 0u);

  struct Case {
    const char* name;
    ViewSize size;
    bool has_root;
    bool queues;
  };
  const Case cases[] = {
      {"an unchanged size tells nothing", {800, 600}, true, false},
      {"a new size queues the resize event", {640, 480}, true, true},
      {"without a layout root nothing is told", {320, 240}, false, false},
      {"the size the root missed is told once it has one", {320, 240}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceFrame();
    tree_.has_root = c.has_root;
    view_->Resize(c.size);
    view_->NotifyViewportSizeChange();
    EXPECT_EQ(QueuedFrameEvents(), c.queues ? 1u : 0u);
    EXPECT_EQ(view_->ViewportChangedSinceLayout(), !c.has_root);
    if (c.queues) {
      EXPECT_EQ(view_->size_at_last_layout(), c.size);
    }
  }

  // Two changes before one animation frame make one event.
  ServiceFrame();
  view_->Resize({300, 200});
  view_->NotifyViewportSizeChange();
  view_->Resize({310, 200});
  view_->NotifyViewportSizeChange();
  EXPECT_EQ(QueuedFrameEvents(), 1u);
  EXPECT_EQ(view_->size_at_last_layout(), (ViewSize{310, 200}));
}

TEST_F(FrameViewPostLayoutTest, TheEmbeddedPartsWalkSeesThePartsAsTheyStoodAndOnlyThoseLeft) {
  LoggingPart a("a", &log_), b("b", &log_), c("c", &log_);
  view_->AddEmbeddedPart(&a);
  view_->AddEmbeddedPart(&b);
  // Whichever is visited first removes the other and adds c, which waits for the next walk.
  a.during_update = [&] {
    view_->RemoveEmbeddedPart(&b);
    view_->AddEmbeddedPart(&c);
  };
  b.during_update = [&] {
    view_->RemoveEmbeddedPart(&a);
    view_->AddEmbeddedPart(&c);
  };
  view_->UpdateEmbeddedGeometries();
  ASSERT_EQ(log_.size(), 1u);
  const std::string first = log_[0];
  log_.clear();
  a.during_update = nullptr;
  b.during_update = nullptr;
  view_->UpdateEmbeddedGeometries();
  EXPECT_EQ(log_.size(), 2u);
  EXPECT_NE(std::find(log_.begin(), log_.end(), "c"), log_.end());
  EXPECT_NE(std::find(log_.begin(), log_.end(), first), log_.end());

  // A part that takes the layout root away ends the walk.
  view_->RemoveEmbeddedPart(&a);
  view_->RemoveEmbeddedPart(&b);
  view_->AddEmbeddedPart(&a);
  a.during_update = [&] { tree_.has_root = false; };
  c.during_update = [&] { tree_.has_root = false; };
  log_.clear();
  view_->UpdateEmbeddedGeometries();
  EXPECT_EQ(log_.size(), 1u);
  log_.clear();
  view_->UpdateEmbeddedGeometries();
  EXPECT_TRUE(log_.empty());
}

TEST_F(FrameViewPostLayoutTest, AFrameRectangleUpdatesTheScrollbarsOnlyForANewSize) {
  log_.clear();
  view_->SetFrameRect({10, 20, 800, 600});  // moved only
  EXPECT_EQ(view_->frame_rect().x, 10);
  EXPECT_FALSE(view_->scrollbars_need_update());
  EXPECT_TRUE(log_.empty());
  view_->SetFrameRect({10, 20, 700, 600});
  // The scrollbars were brought up to the new size at once: none is waiting.
  EXPECT_FALSE(view_->scrollbars_need_update());
  EXPECT_EQ(view_->layout_size(), (ViewSize{700, 600}));
  EXPECT_EQ(log_, (Log{"main frame size"}));
  log_.clear();
  view_->Resize({700, 600});  // the same rectangle: nothing
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(view_->frame_rect().y, 20);
}

TEST_F(FrameViewPostLayoutTest, ScrollAreasWithWorkAreServedAfterTheViewsOwnScroll) {
  LoggingScrollArea idle("idle", &log_, false), busy("busy", &log_, true),
      other("other", &log_, true);
  view_->UpdateLayoutIfNeeded();  // the main view is laid out: the layer record hears of areas
  log_.clear();
  view_->AddScrollArea(&idle);
  view_->AddScrollArea(&busy);
  view_->AddScrollArea(&other);
  EXPECT_EQ(log_, (Log{"scroll areas", "scroll areas", "scroll areas"}));
  log_.clear();
  // Whichever busy area comes first removes the other.
  busy.during_service = [&] { view_->RemoveScrollArea(&other); };
  other.during_service = [&] { view_->RemoveScrollArea(&busy); };
  view_->ServiceScrollableAreas();
  ASSERT_EQ(log_.size(), 3u);  // the view, one area and the removal's notice
  EXPECT_EQ(log_[0], "view scroll");
  EXPECT_TRUE(log_[1] == "busy" || log_[1] == "other");
  EXPECT_FALSE(view_->HasScrollArea(log_[1] == "busy" ? &other : &busy));
  EXPECT_TRUE(view_->HasScrollArea(&idle));
}

TEST_F(FrameViewPostLayoutTest, TheScrollEndNoticeNeedsALayoutRoot) {
  view_->OnScrollEndTimer();
  tree_.has_root = false;
  view_->OnScrollEndTimer();
  EXPECT_EQ(log_, (Log{"scroll ended"}));
}

}  // namespace
}  // namespace engine
