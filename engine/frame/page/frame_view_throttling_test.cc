// Throttling in a running page: which child views are hidden from sight, how throttling holds a
// frame subtree back from the lifecycle and from the per-view walks, forced throttling until the
// document may render, and the visibility level a cross-origin frame records.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/frame_view_layer_hooks.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"

namespace engine {
namespace {

// Records what throttling tells the compositing layer; the page has a layer record.
class RecordingLayerHooks final : public FrameViewLayerHooksStandIn {
 public:
  bool EnsurePageLayerRecord(FrameView&) override { return true; }
  void MarkLayerRecordForUpdate(FrameView&) override { ++layer_record_updates; }
  bool PageInCompositingMode(FrameView&) override { return true; }
  void FrameThrottlingChanged(FrameView& view) override { throttling_changes.push_back(&view); }
  void FrameVisibilityChanged(InProcessFrame&, bool visible, bool cross_origin) override {
    last_visible = visible;
    last_cross_origin = cross_origin;
  }
  int layer_record_updates = 0;
  std::vector<FrameView*> throttling_changes;
  bool last_visible = true;
  bool last_cross_origin = false;
};

class FrameViewThrottlingTest : public EnginePageTest {
 protected:
  void SetUp() override {
    EnginePageTest::SetUp();
    saved_switches_ = FrameRuntimeSwitches::Current();
    FrameViewLayerHooks::Install(&hooks_);
  }
  void TearDown() override {
    FrameViewLayerHooks::Install(nullptr);
    FrameRuntimeSwitches::Current() = saved_switches_;
    EnginePageTest::TearDown();
  }

  FrameView* MainView() { return MainInProcessFrame()->view(); }
  // Commits `markup` and lays the page out, each child view shown inside its parent's.
  void CommitAndLayOut(const std::string& markup) {
    Commit(markup);
    MainView()->RunFullLifecycle();
    ShowChildViewsInParents(MainInProcessFrame());
  }
  static void ShowChildViewsInParents(InProcessFrame* frame) {
    for (InProcessFrame* child = frame->first_child(); child != nullptr;
         child = child->next_sibling()) {
      if (child->view() != nullptr) child->view()->SetParentView(frame->view());
      ShowChildViewsInParents(child);
    }
  }
  // The view of the `index`th child frame of `frame` (the main frame when null).
  FrameView* ChildView(int index, InProcessFrame* frame = nullptr) {
    InProcessFrame* child = (frame != nullptr ? frame : MainInProcessFrame())->first_child();
    for (int i = 0; i < index && child != nullptr; ++i) child = child->next_sibling();
    return child != nullptr ? child->view() : nullptr;
  }
  // Views that ForEachUnthrottledView visits from the main view.
  std::vector<FrameView*> WalkedViews() {
    std::vector<FrameView*> views;
    MainView()->ForEachUnthrottledView([&](FrameView& view) { views.push_back(&view); });
    return views;
  }

  FrameRuntimeSwitches saved_switches_;
  RecordingLayerHooks hooks_;
};

TEST_F(FrameViewThrottlingTest, OnlyASizedFrameWithABoxIsHiddenAndOnlyACrossOriginOneThrottles) {
  CommitAndLayOut(
      "<iframe id=x sandbox srcdoc='<p>elsewhere'></iframe>"
      "<iframe id=s srcdoc='<p>same origin'></iframe>");
  FrameView* cross = ChildView(0);
  FrameView* same = ChildView(1);
  ASSERT_NE(cross, nullptr);
  ASSERT_NE(same, nullptr);
  ASSERT_TRUE(cross->frame()->IsCrossOriginToTop());
  ASSERT_FALSE(same->frame()->IsCrossOriginToTop());

  struct Case {
    const char* name;
    bool cross_origin;
    gfx2d::IntRect rect;
    bool hidden_frame_throttling;
    bool render_throttling;
    bool hidden;
    bool throttled;
  };
  const Case kCases[] = {
      {"sized cross-origin frame", true, {0, 0, 300, 150}, true, true, true, true},
      {"zero width", true, {0, 0, 0, 150}, true, true, false, false},
      {"zero height", true, {0, 0, 300, 0}, true, true, false, false},
      {"negative width", true, {0, 0, -5, 150}, true, true, false, false},
      {"same origin", false, {0, 0, 300, 150}, true, true, true, false},
      {"hidden-frame throttling off", true, {0, 0, 300, 150}, false, true, true, false},
      // Throttling off at all: the view could throttle, but does not.
      {"throttling off", true, {0, 0, 300, 150}, true, false, true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FrameRuntimeSwitches::Current().hidden_frame_throttling = c.hidden_frame_throttling;
    FrameRuntimeSwitches::Current().render_throttling = c.render_throttling;
    FrameView* view = c.cross_origin ? cross : same;
    view->SetFrameRect(c.rect);
    view->RefreshThrottling(true, false, false, true);
    EXPECT_EQ(view->hidden_for_throttling(), c.hidden);
    EXPECT_EQ(view->ShouldThrottleRendering(), c.throttled);
    EXPECT_EQ(hooks_.last_visible, !c.hidden);
    // In sight again: nothing holds the view back.
    view->RefreshThrottling(false, false, false, true);
    EXPECT_FALSE(view->hidden_for_throttling());
    EXPECT_FALSE(view->ShouldThrottleRendering());
  }
}

TEST_F(FrameViewThrottlingTest, AHiddenFrameHoldsItsSubtreeBackFromTheWalksAndTheLifecycle) {
  CommitAndLayOut(
      "<iframe id=x sandbox srcdoc=\"<iframe srcdoc='<p>inner'></iframe>\"></iframe>"
      "<iframe id=s srcdoc='<p>beside'></iframe>");
  FrameView* hidden = ChildView(0);
  FrameView* beside = ChildView(1);
  ASSERT_NE(hidden, nullptr);
  ASSERT_NE(beside, nullptr);
  FrameView* inner = ChildView(0, hidden->frame());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(WalkedViews(), (std::vector<FrameView*>{MainView(), hidden, inner, beside}));

  hidden->SetFrameRect({0, 0, 300, 150});
  hidden->OnOwnerVisibilityChanged(false);
  ASSERT_TRUE(hidden->ShouldThrottleRendering());
  // The view inside is throttled with it, though it is not hidden itself.
  EXPECT_TRUE(inner->subtree_throttled());
  EXPECT_FALSE(inner->hidden_for_throttling());
  EXPECT_TRUE(inner->ShouldThrottleRendering());
  EXPECT_EQ(hooks_.throttling_changes, (std::vector<FrameView*>{inner, hidden}));
  EXPECT_EQ(WalkedViews(), (std::vector<FrameView*>{MainView(), beside}));

  // A change in each document: the update reaches only the documents not held back.
  for (FrameView* view : {MainView(), hidden, inner, beside}) {
    view->document()->SetLifecycleState(kLifecycleUpdatePending);
  }
  MainView()->RunFullLifecycle();
  EXPECT_EQ(MainView()->document()->lifecycle_state(), kLifecyclePaintClean);
  EXPECT_EQ(beside->document()->lifecycle_state(), kLifecyclePaintClean);
  EXPECT_EQ(hidden->document()->lifecycle_state(), kLifecycleUpdatePending);
  EXPECT_EQ(inner->document()->lifecycle_state(), kLifecycleUpdatePending);

  // Back in sight: the subtree is released, asks for the layers and paint it missed, and the
  // next update reaches it.
  const int updates_before = hooks_.layer_record_updates;
  hidden->OnOwnerVisibilityChanged(true);
  EXPECT_FALSE(hidden->ShouldThrottleRendering());
  EXPECT_FALSE(inner->ShouldThrottleRendering());
  EXPECT_GT(hooks_.layer_record_updates, updates_before);
  EXPECT_TRUE(hidden->needs_paint_property_update());
  EXPECT_EQ(WalkedViews(), (std::vector<FrameView*>{MainView(), hidden, inner, beside}));
  MainView()->RunFullLifecycle();
  EXPECT_EQ(hidden->document()->lifecycle_state(), kLifecyclePaintClean);
  EXPECT_EQ(inner->document()->lifecycle_state(), kLifecyclePaintClean);
}

TEST_F(FrameViewThrottlingTest, AFrameWhoseOwnerLostItsBoxStopsBeingHiddenAtTheNextUpdate) {
  CommitAndLayOut("<iframe id=x sandbox srcdoc='<p>elsewhere'></iframe>");
  FrameView* view = ChildView(0);
  ASSERT_NE(view, nullptr);
  view->SetFrameRect({0, 0, 300, 150});
  view->OnOwnerVisibilityChanged(false);
  ASSERT_TRUE(view->ShouldThrottleRendering());
  RunInFrame(MainInProcessFrame(), "document.getElementById('x').style.display = 'none'");
  MainView()->RunFullLifecycle();
  ASSERT_EQ(view->frame()->OwnerElement()->GetLayoutNode(), nullptr);
  EXPECT_FALSE(view->hidden_for_throttling());
  EXPECT_FALSE(view->ShouldThrottleRendering());
}

TEST_F(FrameViewThrottlingTest, ForcedThrottlingHoldsUntilTheFrameCommittedARealLoad) {
  CommitAndLayOut("<iframe id=f srcdoc='<p>inside'></iframe>");
  FrameView* view = ChildView(0);
  ASSERT_NE(view, nullptr);
  InProcessFrame* frame = view->frame();
  FrameRuntimeSwitches::Current().subframe_throttling = true;
  view->ResetState();
  ASSERT_TRUE(view->forced_throttling());
  EXPECT_TRUE(view->ShouldThrottleRendering());
  // A main frame is never forced.
  MainView()->ResetState();
  EXPECT_FALSE(MainView()->forced_throttling());

  // Still on its first document (loader state 1): the view stays held back.
  frame->loader().showing_initial_empty_document = true;
  view->EndForcedThrottling();
  view->BeginLifecycleUpdates();
  EXPECT_TRUE(view->forced_throttling());
  EXPECT_EQ(WalkedViews(), (std::vector<FrameView*>{MainView()}));

  // State 2: the view renders from now on.
  frame->loader().showing_initial_empty_document = false;
  view->EndForcedThrottling();
  EXPECT_FALSE(view->forced_throttling());
  EXPECT_FALSE(view->ShouldThrottleRendering());
  EXPECT_EQ(WalkedViews(), (std::vector<FrameView*>{MainView(), view}));
}

// A frame whose first document is its own markup or address committed a real load, as the page
// itself did; only a frame that took the blank page first still shows its initial empty document.
// With child frames throttled until then, a srcdoc frame renders once its document came.
TEST_F(FrameViewThrottlingTest, AFramesFirstDocumentIsARealLoadUnlessItIsTheBlankPage) {
  resources_["https://a.example/inner.html"] = "<p>inner";
  CommitAndLayOut("<iframe srcdoc='<p>inside'></iframe><iframe src='inner.html'></iframe>");
  runner_->RunUntilIdle();
  EXPECT_FALSE(MainInProcessFrame()->loader().showing_initial_empty_document);
  struct Case {
    const char* what;
    bool initial_empty;
  };
  const Case cases[] = {{"srcdoc", false}, {"an address", false}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    FrameView* view = ChildView(static_cast<int>(i));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->frame()->loader().showing_initial_empty_document, cases[i].initial_empty);
  }

  FrameRuntimeSwitches::Current().subframe_throttling = true;
  FrameView* srcdoc = ChildView(0);
  srcdoc->ResetState();
  ASSERT_TRUE(srcdoc->forced_throttling());
  srcdoc->EndForcedThrottling();
  EXPECT_FALSE(srcdoc->forced_throttling());
  EXPECT_FALSE(srcdoc->ShouldThrottleRendering());

  // A frame given the blank page first still shows its initial empty document, and stays held
  // back; the blank page once more is a real load.
  main_.children.push_back(std::make_unique<RecordingFrameClient>(&log_, "blank", &resources_));
  RecordingFrameClient* client = main_.children.back().get();
  client->frame = main_.frame->AppendChild(client);
  auto* blank = static_cast<EnginePageFrame*>(client->frame);
  blank->CommitDocument({"about:blank", "text/html", "", "", {}, {}});
  InProcessFrame* blank_frame = blank->in_process_frame();
  EXPECT_TRUE(blank_frame->loader().showing_initial_empty_document);
  ASSERT_NE(blank_frame->view(), nullptr);
  blank_frame->view()->ResetState();
  blank_frame->view()->EndForcedThrottling();
  EXPECT_TRUE(blank_frame->view()->forced_throttling());
  blank->CommitDocument({"about:blank", "text/html", "", "", {}, {}});
  EXPECT_FALSE(blank_frame->loader().showing_initial_empty_document);
}

TEST_F(FrameViewThrottlingTest, TheVisibilityLevelFollowsTheScreensBelowSightAndNeverFalls) {
  // The frames' places are the cases' own: their owners' boxes start right of the page, where
  // no level is recorded.
  CommitAndLayOut(
      "<style>iframe { position: absolute; left: 200% }</style><body style='margin:0; "
      "height:5000px'>"
      "<iframe sandbox srcdoc='a'></iframe><iframe sandbox srcdoc='b'></iframe>"
      "<iframe sandbox srcdoc='c'></iframe><iframe sandbox srcdoc='d'></iframe>"
      "<iframe sandbox srcdoc='e'></iframe><iframe sandbox srcdoc='f'></iframe>"
      "<iframe sandbox srcdoc='g'></iframe><iframe sandbox srcdoc='h'></iframe>");
  const ViewSize parent = MainView()->size();
  ASSERT_GT(parent.height, 0);
  const int32_t h = parent.height;
  struct Case {
    const char* name;
    gfx2d::IntRect rect;
    int32_t level;
  };
  const Case kCases[] = {
      {"in sight", {10, 10, 100, 50}, 5},
      {"one screen below", {10, h + 10, 100, 50}, 4},
      {"three screens below", {10, 3 * h + 10, 100, 50}, 2},
      {"four screens below: not recorded", {10, 4 * h + 10, 100, 50}, 0},
      {"empty: as near as the parent", {10, 4 * h, 0, 50}, 5},
      {"left of the page", {-200, 10, 100, 50}, 5},
      {"right of the page: never scrolled to", {parent.width, 10, 100, 50}, 0},
      // Above the parent's scroll offset (set below) counts as in sight.
      {"above the scroll offset", {10, 10, 100, 50}, 5},
  };
  MainView()->SetScrollOffset(0, 0);
  for (int i = 0; i < 8; ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(c.name);
    FrameView* view = ChildView(i);
    ASSERT_NE(view, nullptr);
    // The levels are recorded once the frame committed a real load.
    view->frame()->loader().showing_initial_empty_document = false;
    if (i == 7) MainView()->SetScrollOffset(0, 2 * static_cast<float>(h));
    view->SetFrameRect(c.rect);
    view->RaiseDocumentVisibilityLevel();
    EXPECT_EQ(view->document()->deferred_load_reason(), c.level);
  }

  // Moving away lowers nothing; coming nearer raises the level.
  MainView()->SetScrollOffset(0, 0);
  FrameView* first = ChildView(0);
  first->SetFrameRect({10, 3 * h + 10, 100, 50});
  first->RaiseDocumentVisibilityLevel();
  EXPECT_EQ(first->document()->deferred_load_reason(), 5);
  FrameView* third = ChildView(2);
  third->SetFrameRect({10, h + 10, 100, 50});
  third->RaiseDocumentVisibilityLevel();
  EXPECT_EQ(third->document()->deferred_load_reason(), 4);
}

TEST_F(FrameViewThrottlingTest, AFrameScrolledOutOfSightThrottlesAndScrolledBackRendersAgain) {
  CommitAndLayOut(
      "<body style='margin:0; height:5000px'><div style='height:3000px'></div>"
      "<iframe sandbox style='display:block; height:150px' srcdoc='<p>far below'></iframe>");
  FrameView* view = ChildView(0);
  ASSERT_NE(view, nullptr);
  // Shown in its parent, the view watches its owner element.
  ASSERT_TRUE(view->has_owner_observer());
  auto update = [&] {
    MainView()->RunFullLifecycle();
    runner_->RunUntilIdle();  // the observer's entries come in a task
  };
  update();
  EXPECT_TRUE(view->hidden_for_throttling());
  EXPECT_TRUE(view->ShouldThrottleRendering());
  view->document()->SetLifecycleState(kLifecycleUpdatePending);
  update();
  EXPECT_EQ(view->document()->lifecycle_state(), kLifecycleUpdatePending);

  MainView()->SetScrollOffset(0, 2900);
  ASSERT_EQ(MainView()->scroll_offset_y(), 2900);
  update();
  EXPECT_FALSE(view->hidden_for_throttling());
  EXPECT_FALSE(view->ShouldThrottleRendering());
  update();
  EXPECT_EQ(view->document()->lifecycle_state(), kLifecyclePaintClean);
}

TEST_F(FrameViewThrottlingTest, ShowingAndHidingTellsTheChildViewsOnlyInsideAVisibleParent) {
  CommitAndLayOut("<iframe id=f srcdoc='<p>inside'></iframe>");
  FrameView* main = MainView();
  FrameView* child = ChildView(0);
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->ParentView(), main);
  main->Hide();
  ASSERT_FALSE(main->visible());
  // Hidden itself, the view keeps the news of its parent to itself.
  main->SetParentVisible(true);
  EXPECT_TRUE(main->parent_visible());
  EXPECT_FALSE(child->parent_visible());
  main->Show();
  EXPECT_TRUE(child->parent_visible());
  main->Hide();
  EXPECT_FALSE(child->parent_visible());
  main->Show();
  main->SetParentVisible(false);
  EXPECT_FALSE(child->parent_visible());
}

}  // namespace
}  // namespace engine
