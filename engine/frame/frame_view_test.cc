#include "engine/frame/frame_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

std::string At(Document* document) { return " at " + std::to_string(document->lifecycle_state()); }

// A style engine with nothing to recalculate that logs, for each style update a document asks
// for, the document's state when it asked.
class StateLoggingStyle final : public DomStyleHooks {
 public:
  explicit StateLoggingStyle(Log* log) : log_(log) {}
  std::vector<std::pair<std::string, Document*>> documents;

  void RetainStyle(ComputedStyle*) override {}
  void ReleaseStyle(ComputedStyle*) override {}
  bool StylesDiffer(const ComputedStyle* a, const ComputedStyle* b) override { return a != b; }
  StyleEngineState* CreateStyleEngineState(Document&) override { return nullptr; }
  void TraceStyleEngineState(const StyleEngineState*, GcTracer*) override {}
  void DetachStyleEngineState(StyleEngineState*) override {}
  bool HasPendingStyleWork(StyleEngineState*) override { return false; }
  bool HasPendingScriptBlockingSheets(StyleEngineState*) override { return false; }
  bool IgnoresPendingSheets(StyleEngineState*) override { return false; }
  void SetIgnoresPendingSheets(StyleEngineState*, bool) override {}
  void MarkAllScopesDirty(StyleEngineState*) override {}
  uint32_t ResolvedStyleCount(StyleEngineState*) override { return 0; }
  void PrepareForStyleUpdate(Document&) override {}
  void UpdateActiveStyle(StyleEngineState*) override {}
  void InvalidateStyle(StyleEngineState*, Document&) override {}
  void ProcessPendingInvalidations(StyleEngineState*) override {}
  ComputedStyle* StyleForDocument(Document&) override { return nullptr; }
  void ClearResolverRecalcCache(StyleEngineState*) override {}
  int32_t DisplayOf(const ComputedStyle*) override { return 0; }
  // Asked once by every style update of an attached document.
  bool TimelineNeedsAnimationUpdate(Document& document) override {
    for (const auto& [name, known] : documents) {
      if (known == &document) log_->push_back(name + ": style" + At(known));
    }
    return false;
  }

 private:
  Log* log_;
};

// A layout tree of four nodes (node i at depth i, node 0 the root) that logs each call with the
// document's state.
class RecordingLayoutTree final : public FrameLayoutTree {
 public:
  RecordingLayoutTree(std::string name, Document* document, Log* log)
      : name_(std::move(name)), document_(document), log_(log) {}

  LayoutNode* Node(int index) { return reinterpret_cast<LayoutNode*>(&nodes_[index]); }
  int IndexOf(LayoutNode* node) { return static_cast<int>(reinterpret_cast<int*>(node) - nodes_); }

  bool root_dirty = true;
  std::set<LayoutNode*> dirty;
  std::function<void()> during_layout;

  LayoutNode* Root() override { return Node(0); }
  bool RootNeedsLayout() override { return root_dirty; }
  bool MarkRootNeedsLayout() override {
    bool was_clear = !root_dirty;
    root_dirty = true;
    return was_clear;
  }
  bool NodeNeedsLayout(LayoutNode* node) override { return dirty.count(node) != 0; }
  int32_t DepthOf(LayoutNode* node) override { return IndexOf(node); }
  void PrepareForLayout() override { Record("prepare"); }
  void LayoutRoot() override {
    Record("layout");
    root_dirty = false;
    dirty.clear();
    if (during_layout) during_layout();
  }
  void LayoutSubtree(LayoutNode* node) override {
    Record("layout node " + std::to_string(IndexOf(node)));
    dirty.erase(node);
  }
  void DidFinishLayout() override { Record("finished"); }

 private:
  void Record(const std::string& what) { log_->push_back(name_ + ": " + what + At(document_)); }

  std::string name_;
  Document* document_;
  Log* log_;
  int nodes_[4] = {};
};

class RecordingPageClient final : public PageClient {
 public:
  explicit RecordingPageClient(Log* log) : log_(log) {}
  std::vector<FrameView*> update_requests;
  void ScheduleVisualUpdate(FrameView* view) override { update_requests.push_back(view); }
  void DidUpdateLayers(InProcessFrame* frame) override {
    log_->push_back("client: layers updated");
  }
  void SelectionCleared(InProcessFrame* frame) override {
    log_->push_back("client: selection cleared");
    cleared_for.push_back(frame);
  }
  std::vector<InProcessFrame*> cleared_for;

 private:
  Log* log_;
};

// One view of a frame with its recording layout tree.
struct ViewUnderTest {
  std::unique_ptr<RecordingLayoutTree> tree;
  std::unique_ptr<FrameView> view;
  Document* document() const { return view->document(); }
};

class FrameViewTest : public testing::Test {
 protected:
  FrameViewTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&dom_log_),
        style_(&log_),
        client_(&log_),
        services_({.style = &style_, .frame = &frames_}) {}

  void TearDown() override {
    views_.clear();
    frames_.Clear();
    CollectGarbageNow();
  }

  // A view of a new frame whose attached document, its first style recalculated, waits for an
  // update (state 2).
  ViewUnderTest& NewView(const std::string& name, ViewUnderTest* parent = nullptr) {
    TestFrame* record = frames_.NewFrame(name, parent ? RecordOf(*parent) : nullptr);
    record->document->SetLifecycleState(kLifecycleUpdatePending);
    record->document->RunStyleUpdate();
    record->document->SetLifecycleState(kLifecycleUpdatePending);
    style_.documents.emplace_back(name, record->document);
    auto unit = std::make_unique<ViewUnderTest>();
    unit->tree = std::make_unique<RecordingLayoutTree>(name, record->document, &log_);
    unit->view = std::make_unique<FrameView>(record->frame, record->document);
    unit->view->set_layout_tree(unit->tree.get());
    unit->view->set_page_client(&client_);
    records_.push_back(record);
    views_.push_back(std::move(unit));
    return *views_.back();
  }

  TestFrame* RecordOf(const ViewUnderTest& unit) {
    for (TestFrame* record : records_) {
      if (record->frame == unit.view->frame()) return record;
    }
    return nullptr;
  }

  int heap_;
  Log log_;
  DomLog dom_log_;
  TestFrameHooks frames_;
  StateLoggingStyle style_;
  RecordingPageClient client_;
  ScopedDomServices services_;
  std::vector<TestFrame*> records_;
  std::vector<std::unique_ptr<ViewUnderTest>> views_;
};

TEST_F(FrameViewTest, AFullLifecycleTakesEveryDocumentOfTheTreeToPaintCleanInOrder) {
  ViewUnderTest& main = NewView("main");
  ViewUnderTest& child = NewView("child", &main);
  child.view->RunFullLifecycle();  // asked of the child: runs on the local root
  EXPECT_EQ(log_,
            (Log{"main: style at 2", "main: style at 7", "main: prepare at 4", "main: layout at 8",
                 "main: finished at 9", "child: style at 2", "child: style at 7",
                 "child: prepare at 4", "child: layout at 8", "child: finished at 9",
                 "client: layers updated", "client: selection cleared"}));
  EXPECT_EQ(main.document()->lifecycle_state(), kLifecyclePaintClean);
  EXPECT_EQ(child.document()->lifecycle_state(), kLifecyclePaintClean);
  // Each view of the tree recorded its own document once.
  for (ViewUnderTest* unit : {&main, &child}) {
    ASSERT_NE(unit->view->paint_controller(), nullptr);
    EXPECT_EQ(unit->view->paint_controller()->paint_count(), 1);
    EXPECT_NE(unit->view->paint_controller()->display_list(), nullptr);
  }
  EXPECT_EQ(main.view->lifecycle_target(), 0);
  EXPECT_TRUE(main.view->late_invalidation_allowed());
  EXPECT_EQ(main.view->layout_count(), 1);
  EXPECT_FALSE(main.view->NeedsLayout());

  // Nothing changed: a second update lays nothing out and paints again.
  log_.clear();
  main.view->RunFullLifecycle();
  EXPECT_EQ(log_, (Log{"main: style at 18", "child: style at 18", "client: layers updated",
                       "client: selection cleared"}));
  EXPECT_EQ(main.view->layout_count(), 1);
}

TEST_F(FrameViewTest, TheSelectionIsReportedClearedForTheLocalRootOfTheFrame) {
  ViewUnderTest& main = NewView("main");
  ViewUnderTest& child = NewView("child", &main);
  ViewUnderTest& grandchild = NewView("grandchild", &child);
  for (ViewUnderTest* unit : {&main, &child, &grandchild}) {
    EXPECT_EQ(unit->view->frame()->LocalRoot(), main.view->frame());
  }
  grandchild.view->NotifySelectionBounds();
  EXPECT_EQ(client_.cleared_for, (std::vector<InProcessFrame*>{main.view->frame()}));
}

TEST_F(FrameViewTest, ShorterTargetsStopAtTheirPhase) {
  struct Case {
    const char* name;
    std::function<void(FrameView&)> run;
    int32_t state;
    bool client_told;
    bool painted;
  };
  const Case cases[] = {
      {"layout", [](FrameView& v) { v.UpdateLifecycleToState(kLifecycleLayoutClean); },
       kLifecycleLayoutClean, false, false},
      {"compositing", [](FrameView& v) { v.RunLifecycleToCompositing(); }, kLifecycleLayoutClean,
       false, false},
      {"pre-paint", [](FrameView& v) { v.RunLifecycleToPrePaint(); }, kLifecyclePrePaintClean, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    ViewUnderTest& unit = NewView(c.name);
    c.run(*unit.view);
    EXPECT_EQ(unit.document()->lifecycle_state(), c.state);
    ASSERT_GE(log_.size(), 5u);
    EXPECT_EQ(log_[3], std::string(c.name) + ": layout at 8");
    EXPECT_EQ(log_.size() > 5, c.client_told);
    EXPECT_EQ(unit.view->paint_controller() != nullptr &&
                  unit.view->paint_controller()->paint_count() > 0,
              c.painted);
  }
}

int32_t SampleCount(const char* histogram_name) {
  base::HistogramRoot* histogram = base::HistogramRegistry::FindHistogram(histogram_name);
  return histogram == nullptr ? 0 : histogram->CopySamples()->TotalCount();
}

TEST_F(FrameViewTest, EachUpdateTimesTheStepsItRanOnceIntoTheirHistograms) {
  base::HistogramRegistry::Instance();  // so that the histograms are registered
  const char* const histograms[] = {kStyleAndLayoutTimeHistogram, kPaintInvalidationTimeHistogram,
                                    kPrePaintTimeHistogram, kPaintTimeHistogram};
  struct Case {
    const char* name;
    int32_t target;
    int32_t samples[4];  // in the order of `histograms`
  };
  const Case cases[] = {
      {"layout", kLifecycleLayoutClean, {1, 0, 0, 0}},
      {"pre-paint", kLifecyclePrePaintClean, {1, 1, 1, 0}},
      {"paint", kLifecyclePaintClean, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewUnderTest& main = NewView(std::string(c.name) + " main");
    NewView(std::string(c.name) + " child", &main);
    int32_t before[4];
    for (int i = 0; i < 4; ++i) before[i] = SampleCount(histograms[i]);
    main.view->UpdateLifecycleToState(c.target);
    // One sample per update of the tree, not one per view.
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(SampleCount(histograms[i]) - before[i], c.samples[i]) << histograms[i];
    }
  }
}

TEST_F(FrameViewTest, ALayoutAskedForWhileLayoutRunsReturnsLeavingEveryCounterAsItWas) {
  ViewUnderTest& unit = NewView("main");
  FrameView& view = *unit.view;
  int32_t counter = -1, depth = -1, count = -1, state = -1;
  unit.tree->during_layout = [&] {
    int32_t counter_before = FrameView::LayoutCounter();
    int32_t depth_before = view.nested_layout_depth();
    int32_t count_before = view.layout_count();
    view.UpdateLayoutIfNeeded();
    counter = FrameView::LayoutCounter() - counter_before;
    depth = view.nested_layout_depth() - depth_before;
    count = view.layout_count() - count_before;
    state = unit.document()->lifecycle_state();
  };
  view.UpdateLayoutIfNeeded();
  EXPECT_EQ(counter, 0);
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(state, kLifecycleLayoutRunning);
  EXPECT_EQ(FrameView::LayoutCounter(), 0);
  EXPECT_EQ(view.nested_layout_depth(), 0);
  EXPECT_EQ(view.layout_count(), 1);
  EXPECT_EQ(unit.document()->lifecycle_state(), kLifecycleLayoutClean);
}

TEST_F(FrameViewTest, AnUpdateAskedForFromInsideAnUpdateLeavesTheTargetAsItWas) {
  ViewUnderTest& unit = NewView("main");
  int32_t target_inside = 0;
  size_t requests = 0;
  unit.tree->during_layout = [&] {
    unit.view->RunFullLifecycle();
    target_inside = unit.view->lifecycle_target();
    // The running update reaches this document: no new one is asked for.
    unit.view->ScheduleVisualUpdate();
    requests = client_.update_requests.size();
  };
  unit.view->UpdateLifecycleToState(kLifecycleLayoutClean);
  EXPECT_EQ(target_inside, kLifecycleLayoutClean);
  EXPECT_EQ(unit.document()->lifecycle_state(), kLifecycleLayoutClean);
  EXPECT_EQ(unit.view->paint_controller(), nullptr);
  EXPECT_EQ(unit.view->lifecycle_target(), 0);
  // Target 10 is below paint invalidation, so the request went out.
  EXPECT_EQ(requests, 1u);

  // During an update to 18 a document below 16 is reached by it: the request is dropped.
  client_.update_requests.clear();
  unit.tree->root_dirty = true;
  unit.tree->during_layout = [&] { unit.view->ScheduleVisualUpdate(); };
  unit.view->RunFullLifecycle();
  EXPECT_TRUE(client_.update_requests.empty());
  EXPECT_EQ(unit.document()->lifecycle_state(), kLifecyclePaintClean);
}

TEST_F(FrameViewTest, SubtreeRootsAreLaidOutShallowestFirstWithoutTheRoot) {
  ViewUnderTest& unit = NewView("main");
  FrameView& view = *unit.view;
  RecordingLayoutTree& tree = *unit.tree;
  view.UpdateLayoutIfNeeded();  // the first, full layout
  log_.clear();

  tree.dirty = {tree.Node(3), tree.Node(1)};
  view.ScheduleSubtreeRelayout(tree.Node(3));
  view.ScheduleSubtreeRelayout(tree.Node(1));
  EXPECT_TRUE(view.full_layout_scheduled());
  EXPECT_EQ(client_.update_requests, (std::vector<FrameView*>{&view, &view}));
  view.UpdateLayoutIfNeeded();
  EXPECT_EQ(log_, (Log{"main: style at 7", "main: prepare at 4", "main: layout node 1 at 8",
                       "main: layout node 3 at 8", "main: finished at 9"}));
  EXPECT_TRUE(view.subtree_roots().IsEmpty());
  EXPECT_FALSE(view.NeedsLayout());

  // Asking for the root itself drops the subtree roots; a dirty root makes a full layout.
  view.ScheduleSubtreeRelayout(tree.Node(2));
  view.ScheduleSubtreeRelayout(tree.Root());
  EXPECT_TRUE(view.subtree_roots().IsEmpty());
  view.ScheduleSubtreeRelayout(tree.Node(2));
  tree.root_dirty = true;
  log_.clear();
  view.UpdateLayoutIfNeeded();
  EXPECT_EQ(log_, (Log{"main: style at 7", "main: prepare at 4", "main: layout at 8",
                       "main: finished at 9"}));
  EXPECT_TRUE(view.subtree_roots().IsEmpty());
}

TEST_F(FrameViewTest, PostLayoutTasksRunInOrderAndALayoutTheyAskForRunsAfterThem) {
  ViewUnderTest& unit = NewView("main");
  FrameView& view = *unit.view;
  view.PostLayoutTask([&] { log_.push_back("task 1" + At(unit.document())); });
  view.PostLayoutTask([&] {
    log_.push_back("task 2");
    view.SetNeedsLayoutOnLayoutRoot();
  });
  view.UpdateLayoutIfNeeded();
  EXPECT_EQ(log_, (Log{"main: style at 7", "main: prepare at 4", "main: layout at 8",
                       "main: finished at 9", "task 1 at 9", "task 2", "main: style at 7",
                       "main: prepare at 4", "main: layout at 8", "main: finished at 9"}));
  EXPECT_EQ(view.layout_count(), 2);
  EXPECT_EQ(view.nested_layout_depth(), 0);
  EXPECT_EQ(unit.document()->lifecycle_state(), kLifecycleLayoutClean);
}

TEST_F(FrameViewTest, RelayoutIsScheduledOnlyWhenAllowedAndNotYetPending) {
  ViewUnderTest& unit = NewView("main");
  FrameView& view = *unit.view;
  view.ScheduleRelayout();
  view.ScheduleRelayout();
  EXPECT_EQ(client_.update_requests.size(), 1u);
  EXPECT_TRUE(view.full_layout_scheduled());
  view.UpdateLayoutIfNeeded();
  EXPECT_FALSE(view.full_layout_scheduled());

  // An inactive document asks for nothing and is not laid out.
  unit.document()->SetLifecycleState(kLifecycleTornDown);
  unit.tree->root_dirty = true;
  log_.clear();
  view.ScheduleRelayout();
  view.UpdateLayoutIfNeeded();
  EXPECT_EQ(client_.update_requests.size(), 1u);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(unit.document()->lifecycle_state(), kLifecycleTornDown);
}

TEST_F(FrameViewTest, TheLastLayoutViewportSizeIsInSubpixelsSaturatedAtTheEnds) {
  ViewUnderTest& unit = NewView("main");
  FrameView& view = *unit.view;
  view.Resize({(1 << 25) - 1, 100});
  EXPECT_EQ(view.layout_size(), (ViewSize{(1 << 25) - 1, 100}));
  view.UpdateLayoutIfNeeded();
  EXPECT_EQ(view.last_layout_viewport_size(), (ViewSize{((1 << 25) - 1) * 64, 6400}));
  EXPECT_EQ(view.size_at_last_layout(), (ViewSize{(1 << 25) - 1, 100}));
  view.Resize({1 << 25, 1});
  EXPECT_TRUE(view.NeedsLayout());  // a new layout size dirties the root
  view.UpdateLayoutIfNeeded();
  EXPECT_EQ(view.last_layout_viewport_size(), (ViewSize{std::numeric_limits<int32_t>::max(), 64}));
  // The first layout records the size it saw; the notice after a later one, the new size.
  EXPECT_EQ(view.size_at_last_layout(), (ViewSize{1 << 25, 1}));
}

using FrameViewDeathTest = FrameViewTest;

TEST_F(FrameViewDeathTest, LayingOutTheTreeOutsideALayoutTraps) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ViewUnderTest& unit = NewView("main");
  EXPECT_DEATH(unit.view->LayoutSubtreeRoot(unit.tree->Node(1)), "only while layout runs");
}

TEST_F(FrameViewDeathTest, AStyleAndLayoutStepInsideALayoutTraps) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ViewUnderTest& unit = NewView("main");
  unit.tree->during_layout = [&] { unit.view->UpdateStyleAndLayoutForTree(); };
  EXPECT_DEATH(unit.view->UpdateLayoutIfNeeded(), "inside a layout");
}

}  // namespace
}  // namespace engine
