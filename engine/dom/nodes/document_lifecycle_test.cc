#include <vector>

#include <gtest/gtest.h>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// Documents shown in recording frames, with a fake style and layout engine.
class DocumentLifecycleTest : public testing::Test {
 protected:
  DocumentLifecycleTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        style_(&log_),
        layout_(&log_),
        services_({.style = &style_, .layout = &layout_, .frame = &frames_}) {}

  // Every frame and document of the test is finalised while the stand-ins are still installed.
  void TearDown() override {
    frames_.Clear();
    CollectGarbageNow();
  }

  // A frame whose document was attached (state 4); the attachment's log is dropped.
  TestFrame* AttachedFrame(const char* name, TestFrame* parent = nullptr) {
    TestFrame* record = frames_.NewFrame(name, parent);
    record->document->Initialize();
    EXPECT_EQ(record->document->lifecycle_state(), kLifecycleStyleClean);
    log_.clear();
    return record;
  }

  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  FakeStyleEngine style_;
  FakeLayoutEngine layout_;
  ScopedDomServices services_;
};

// Hears the content-loaded probe.
class ContentLoadedProbes final : public DomProbes {
 public:
  void DomContentLoadedEventFired(InProcessFrame* frame) override { frames.push_back(frame); }
  std::vector<InProcessFrame*> frames;
};

// The end of parsing brings styles up to date only for a document of a real load, not for a
// frame's first document, and tells the probes either way.
TEST_F(DocumentLifecycleTest, TheEndOfParsingUpdatesStylesOnlyAfterARealLoad) {
  ContentLoadedProbes probes;
  DomServices with_probes = DomServices::Current();
  with_probes.probes = &probes;
  ScopedDomServices scoped(with_probes);
  TestFrame* frame = AttachedFrame("a");
  Document* document = frame->document;
  style_.dirty = true;
  frame->loader_state = 1;
  document->FinishedParsing();
  EXPECT_EQ(style_.recalculations, 0);
  frame->loader_state = 2;
  document->FinishedParsing();
  EXPECT_EQ(style_.recalculations, 1);
  EXPECT_EQ(probes.frames.size(), 2u);
  EXPECT_EQ(probes.frames[0], document->frame());
}

// Layout is scheduled once an HTML document has its body (or for a document whose root is not
// the HTML root element), not while only the root element is there.
TEST_F(DocumentLifecycleTest, LayoutWaitsForTheBodyOfAnHtmlDocument) {
  BindingErrorState errors;
  Document* document = AttachedFrame("a")->document;
  EXPECT_FALSE(document->ShouldScheduleLayout());
  Element* html = document->CreateElement(InternedString("html").string(), &errors);
  document->AppendChild(html, &errors);
  EXPECT_FALSE(document->ShouldScheduleLayout());
  html->AppendChild(document->CreateElement(InternedString("head").string(), &errors), &errors);
  EXPECT_FALSE(document->ShouldScheduleLayout());
  html->AppendChild(document->CreateElement(InternedString("body").string(), &errors), &errors);
  EXPECT_TRUE(document->ShouldScheduleLayout());

  Document* other = AttachedFrame("b")->document;
  RefString svg_namespace = InternedString("http://www.w3.org/2000/svg").string();
  other->AppendChild(other->CreateElementNS(svg_namespace, InternedString("svg").string(), &errors),
                     &errors);
  EXPECT_TRUE(other->ShouldScheduleLayout());
  ASSERT_FALSE(errors.HadError());
}

TEST_F(DocumentLifecycleTest, AttachingMakesTheLayoutViewAndTellsFrameAndView) {
  TestFrame* frame = frames_.NewFrame("a");
  EXPECT_EQ(frame->document->lifecycle_state(), kLifecycleConstructed);
  frame->document->Initialize();
  EXPECT_EQ(log_, (DomLog{"layout: view made", "a: frame attached", "a: view attached"}));
  EXPECT_NE(frame->document->layout_view(), nullptr);
}

TEST_F(DocumentLifecycleTest, AnUpdateWithNothingDirtyGoesFromTwoToFourWithoutARecalculation) {
  Document* document = AttachedFrame("a")->document;
  document->ScheduleFrameUpdate();
  EXPECT_EQ(document->lifecycle_state(), kLifecycleUpdatePending);
  EXPECT_EQ(document->frame_update_request_count(), 1u);
  document->RunStyleUpdate();
  EXPECT_EQ(document->lifecycle_state(), kLifecycleStyleClean);
  EXPECT_EQ(style_.recalculations, 0);
  EXPECT_EQ(log_, DomLog{"a: schedule visual update"});
  // A dirty style engine gets one recalculation, with the view's step after it.
  style_.dirty = true;
  document->ScheduleFrameUpdate();
  log_.clear();
  document->RunStyleUpdate();
  EXPECT_EQ(style_.recalculations, 1);
  EXPECT_EQ(log_, (DomLog{"style: recalc", "a: did recalc style"}));
  EXPECT_EQ(document->lifecycle_state(), kLifecycleStyleClean);
}

TEST_F(DocumentLifecycleTest, AStyleUpdateDuringARecalculationDoesNothing) {
  Document* document = AttachedFrame("a")->document;
  style_.dirty = true;
  int32_t state_inside = -1;
  style_.during_recalc = [&] {
    state_inside = document->lifecycle_state();
    document->RunStyleUpdate();
  };
  document->ScheduleFrameUpdate();
  document->RunStyleUpdate();
  EXPECT_EQ(state_inside, kLifecycleStyleRecalcRunning);
  EXPECT_EQ(style_.recalculations, 1);
  // Layout is not entered again either while the view's document is in layout.
  document->SetLifecycleState(kLifecycleLayoutRunning);
  log_.clear();
  document->RunStyleAndLayoutUpdate();
  EXPECT_TRUE(log_.empty());
}

TEST_F(DocumentLifecycleTest, AChildFramesUpdateRunsItsParentsFirst) {
  TestFrame* parent = AttachedFrame("parent");
  TestFrame* child = AttachedFrame("child", parent);
  child->needs_layout = true;
  child->document->ScheduleFrameUpdate();
  log_.clear();
  child->document->RunStyleAndLayoutUpdate();
  EXPECT_EQ(log_, (DomLog{"parent: did update layout", "child: layout through 8 9 10",
                          "child: did update layout"}));
  EXPECT_GE(parent->document->lifecycle_state(), kLifecycleLayoutClean);
  EXPECT_GE(child->document->lifecycle_state(), kLifecycleLayoutClean);
  // A frame update lowers a clean state to pending again.
  child->document->ScheduleFrameUpdate();
  EXPECT_EQ(child->document->lifecycle_state(), kLifecycleUpdatePending);
}

TEST_F(DocumentLifecycleTest, ASecondTearDownDoesNothing) {
  TestFrame* frame = AttachedFrame("a");
  Document* document = frame->document;
  int32_t state_while_disposing = -1;
  // A frame update asked for while the document is torn down leaves it torn down.
  frame->on_dispose = [&] {
    document->ScheduleFrameUpdate();
    state_while_disposing = document->lifecycle_state();
  };
  document->TearDown();
  EXPECT_EQ(state_while_disposing, kLifecycleTeardownRunning);
  EXPECT_EQ(document->lifecycle_state(), kLifecycleTornDown);
  EXPECT_EQ(document->frame(), nullptr);
  EXPECT_EQ(document->layout_view(), nullptr);
  EXPECT_EQ(frame->detach_depth, 0);
  EXPECT_EQ(log_, (DomLog{"a: will be disposed", "a: schedule visual update",
                          "layout: view destroyed", "style: detach"}));
  log_.clear();
  document->TearDown();
  document->RunStyleAndLayoutUpdate();
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(document->lifecycle_state(), kLifecycleTornDown);
}

TEST_F(DocumentLifecycleTest, ALayoutTreeRebuildRunsBetweenFiveAndSix) {
  Document* document = AttachedFrame("a")->document;
  FakeLayoutNode::From(document->layout_view())->needs_layout_tree_rebuild = true;
  document->ScheduleFrameUpdate();
  log_.clear();
  document->RunStyleUpdate();
  EXPECT_EQ(log_, (DomLog{"style: recalc", "a: did recalc style", "layout: rebuild in state 5"}));
  EXPECT_EQ(document->lifecycle_state(), kLifecycleLayoutTreeRebuildDone);
}

// Observers of the tree hear once that their document is gone, and are out of its set by then.
class GoneObserver final : public TreeChangeObserver {
 public:
  explicit GoneObserver(TreeChangeNotifier* notifier) : notifier_(notifier) {}
  void DocumentGone(Document* document) override {
    ++told;
    gone = document;
    // Unregistering while told is allowed: the observer is out already.
    notifier_->RemoveObserver(this);
  }
  int32_t told = 0;
  Document* gone = nullptr;

 private:
  TreeChangeNotifier* notifier_;
};

TEST_F(DocumentLifecycleTest, TeardownTellsTreeObserversTheDocumentIsGone) {
  Document* document = AttachedFrame("a")->document;
  GoneObserver first(&document->tree_change_notifier());
  GoneObserver second(&document->tree_change_notifier());
  document->tree_change_notifier().AddObserver(&first);
  document->tree_change_notifier().AddObserver(&second);
  document->TearDown();
  EXPECT_EQ(first.told, 1);
  EXPECT_EQ(second.told, 1);
  EXPECT_EQ(first.gone, document);
  EXPECT_EQ(document->tree_change_notifier().observer_count(), 0u);
}

// The transition lock nests, comes back down on every way out of its scope, and lets through
// updates that change nothing; any real transition under it traps.
TEST_F(DocumentLifecycleTest, TheTransitionLockNestsAndForbidsEveryTransitionWhileRaised) {
  Document* document = AttachedFrame("a")->document;
  EXPECT_FALSE(document->IsLifecycleTransitionLocked());
  {
    LifecycleTransitionLock outer(*document);
    {
      LifecycleTransitionLock inner(*document);
      EXPECT_EQ(document->lifecycle_transition_lock(), 2);
    }
    EXPECT_EQ(document->lifecycle_transition_lock(), 1);
    // Style is clean: the update is no transition and is allowed.
    document->RunStyleUpdate();
    EXPECT_EQ(document->lifecycle_state(), kLifecycleStyleClean);
    document->SetLifecycleState(kLifecycleStyleClean);
  }
  EXPECT_EQ(document->lifecycle_transition_lock(), 0);
  auto leave_early = [&](bool early) {
    LifecycleTransitionLock lock(*document);
    if (early) return;
  };
  leave_early(true);
  leave_early(false);
  EXPECT_FALSE(document->IsLifecycleTransitionLocked());
  // Once lowered, transitions run again.
  document->ScheduleFrameUpdate();
  EXPECT_EQ(document->lifecycle_state(), kLifecycleUpdatePending);
  document->RunStyleUpdate();
  EXPECT_EQ(document->lifecycle_state(), kLifecycleStyleClean);
}

TEST_F(DocumentLifecycleTest, ATransitionUnderTheLockTraps) {
  Document* document = AttachedFrame("a")->document;
  EXPECT_DEATH(
      {
        LifecycleTransitionLock lock(*document);
        document->ScheduleFrameUpdate();
      },
      "transition lock is raised");
  EXPECT_DEATH(
      {
        LifecycleTransitionLock lock(*document);
        document->SetLifecycleState(kLifecycleLayoutRunning);
      },
      "transition lock is raised");
  EXPECT_DEATH(document->LowerLifecycleTransitionLock(), "lowered more often than raised");
  EXPECT_EQ(document->lifecycle_state(), kLifecycleStyleClean);
}

}  // namespace
}  // namespace engine
