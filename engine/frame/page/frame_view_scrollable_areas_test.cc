// A running page's scroll areas, scrolling reasons and geometry: which area scrolls a view, the
// reasons its scrolling needs the main thread and how they reach the scrolling layers, the
// parent clip, and rectangles mapped into the root frame's visible part.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/frame_view_layer_hooks.h"
#include "engine/frame/frame_view_layout_support.h"
#include "engine/frame/frame_view_services.h"
#include "engine/frame/frame_view_services_stand_in.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/frame/root_viewport.h"
#include "engine/frame/scrolling/scrolling_layer.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

using runtime_base::SubpixelRect;

// Counts the scroll area's geometry notices and answers whether boxes have composited layers.
class RecordingScrollServices final : public FrameViewServicesStandIn {
 public:
  // Counts notices instead of acting on them, so a test compares the count before and after a call
  // and learns whether the view reported a change.
  void ScrollAreaResized(FrameView&) override { ++scroll_area_geometry_changes; }
  // One answer stands for every box. It starts as false, so a box with an inner scroll area counts
  // as having no composited layer until a test turns it on.
  bool HasCompositedLayer(const LayoutNode&) override { return composited_layers; }
  int scroll_area_geometry_changes = 0;
  bool composited_layers = false;
};

// An inner scroll area of a box.
class BoxScrollArea final : public ViewScrollArea {
 public:
  // `box` may be null when a test needs only the area's address to compare. The area does not own
  // the box.
  explicit BoxScrollArea(LayoutNode* box) : box_(box) {}
  bool NeedsScrollService() const override { return false; }
  void ServiceScroll() override {}
  LayoutNode* ScrollingBox() const override { return box_; }

 private:
  LayoutNode* box_;
};

// Logs release and destruction as separate entries, so a test can tell an override that was
// released first from one that was only destroyed. The log is borrowed and must outlive the
// override.
class LoggingOverride final : public ViewLayerOverride {
 public:
  LoggingOverride(std::string name, std::vector<std::string>* log) : name_(name), log_(log) {}
  ~LoggingOverride() override { log_->push_back(name_ + " destroyed"); }
  void ReleaseContents() override { log_->push_back(name_ + " released"); }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

class FrameViewScrollableAreasTest : public EnginePageTest {
 protected:
  void SetUp() override {
    EnginePageTest::SetUp();
    // Keeps a copy of the shared switches, because a test may change them in place. TearDown
    // writes the copy back even when a failed assertion ends the test before its own reset.
    saved_switches_ = FrameRuntimeSwitches::Current();
    FrameViewServices::Install(&services_);
  }
  void TearDown() override {
    // `services_` is a member of this fixture, so the installed pointer is taken away before the
    // fixture goes and while the page is still there to be torn down by the base class.
    FrameViewServices::Install(nullptr);
    FrameRuntimeSwitches::Current() = saved_switches_;
    EnginePageTest::TearDown();
  }
  FrameView* MainView() { return MainInProcessFrame()->view(); }
  // Commits `markup` and lays the page out, each child view shown inside its parent's.
  void CommitAndLayOut(const std::string& markup) {
    Commit(markup);
    MainView()->RunFullLifecycle();
    // Runs after the commit, since the walk needs the child frames and their views to exist
    // already.
    ShowChildViewsInParents(MainInProcessFrame());
  }
  // Walks the frame tree depth first. A child without a view is not linked, but its own children
  // are still visited, and each link goes to the view of the direct parent frame.
  static void ShowChildViewsInParents(InProcessFrame* frame) {
    for (InProcessFrame* child = frame->first_child(); child != nullptr;
         child = child->next_sibling()) {
      if (child->view() != nullptr) child->view()->SetParentView(frame->view());
      ShowChildViewsInParents(child);
    }
  }
  // Null when the page has no child frame or that frame has no view, so callers assert on the
  // result before using it.
  FrameView* FirstChildView() {
    InProcessFrame* child = MainInProcessFrame()->first_child();
    return child != nullptr ? child->view() : nullptr;
  }
  // Looks only in the main frame's document; an id inside an iframe is not found here. The result
  // is null both for an unknown id and for an element that has no layout node.
  LayoutNode* LayoutNodeOf(const char* id) {
    Element* element = MainInProcessFrame()->document()->GetElementById(InternedString(id));
    return element != nullptr ? element->GetLayoutNode() : nullptr;
  }

  FrameRuntimeSwitches saved_switches_;
  RecordingScrollServices services_;
};

TEST(SaturateToIntTest, ClampsIntoThe32BitRange) {
  // The limits are widened to 64 bits before one is added or taken away in the cases below, as the
  // sum would overflow in 32 bits. So 2147483648 must come back as 2147483647, while both limits
  // themselves pass unchanged.
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const struct {
    int64_t value;
    int32_t expected;
  } kCases[] = {
      {int64_t{1} << 40, kMax},
      {-(int64_t{1} << 40), kMin},
      {int64_t{kMax} + 1, kMax},
      {kMax, kMax},
      {kMin, kMin},
      {int64_t{kMin} - 1, kMin},
      {-7, -7},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(SaturateToInt(c.value), c.expected);
  }
}

TEST_F(FrameViewScrollableAreasTest, ReasonsReachTheLayersAndClearingKeepsTheScrollInputsReason) {
  CommitAndLayOut("<body style='height:3000px'><iframe sandbox srcdoc='<p>inside'></iframe>");
  FrameView* main = MainView();
  FrameView* child = FirstChildView();
  ASSERT_NE(child, nullptr);
  ScrollingLayer main_layer;
  ScrollingLayer child_layer;
  main->set_layer_for_scrolling(&main_layer);
  child->set_layer_for_scrolling(&child_layer);
  // Both layers start with reasons left from before. The pass must drop the fixed background from
  // each, as no view has one now, yet keep the scroll input's bit, which the views do not compute.
  main_layer.AddMainThreadScrollingReasons(kScrollingReasonHandlingScrollOnMainThread |
                                           kScrollingReasonFixedBackground);
  child_layer.AddMainThreadScrollingReasons(kScrollingReasonFixedBackground);

  // Nothing needs the main thread: each layer keeps only the scroll input's reason.
  FrameView::PropagateScrollingReasons(main, MainInProcessFrame(), 0);
  EXPECT_EQ(main_layer.main_thread_scrolling_reasons(), kScrollingReasonHandlingScrollOnMainThread);
  EXPECT_EQ(child_layer.main_thread_scrolling_reasons(), 0u);
  // The view's own record leaves out the scroll input's bit that its layer still carries, so the
  // two values are not interchangeable.
  EXPECT_EQ(main->main_thread_scrolling_reasons(), 0u);

  // A background fixed to the main view's viewport reaches the child's layer too.
  LayoutNode* body = MainInProcessFrame()->document()->Body()->GetLayoutNode();
  ASSERT_NE(body, nullptr);
  main->AddFixedBackgroundObject(body);
  // This getter works the reasons out when asked, before any pass has run. The lower-case getter
  // is read after a pass, for the value that the pass recorded.
  EXPECT_EQ(main->MainThreadScrollingReasons(), kScrollingReasonFixedBackground);
  FrameView::PropagateScrollingReasons(main, MainInProcessFrame(), 0);
  EXPECT_EQ(main_layer.main_thread_scrolling_reasons(),
            kScrollingReasonHandlingScrollOnMainThread | kScrollingReasonFixedBackground);
  EXPECT_EQ(child_layer.main_thread_scrolling_reasons(), kScrollingReasonFixedBackground);
  EXPECT_EQ(main->main_thread_scrolling_reasons(), kScrollingReasonFixedBackground);
  // Taken out again so that the following passes start without a fixed background and show the
  // threaded scrolling reason alone.
  main->RemoveFixedBackgroundObject(body);

  // Threaded scrolling turned off: every view reports it, and so does the subtree's collection.
  MainInProcessFrame()->GetSettings()->SetThreadedScrollingEnabled(false);
  // This clears every bit, the scroll input's included, so what the layers hold afterwards comes
  // from the next pass alone.
  main_layer.ClearMainThreadScrollingReasons();
  child_layer.ClearMainThreadScrollingReasons();
  FrameView::PropagateScrollingReasons(main, MainInProcessFrame(), 0);
  EXPECT_EQ(child_layer.main_thread_scrolling_reasons(), kScrollingReasonThreadedScrollingOff);
  EXPECT_EQ(child->CollectScrollingReasonsForSubtree(), kScrollingReasonThreadedScrollingOff);
  MainInProcessFrame()->GetSettings()->SetThreadedScrollingEnabled(true);
  // The collection follows the setting at once. No pass has run since it was turned on, so the
  // child's layer still holds the old reason, and the throttling check below relies on that.
  EXPECT_EQ(child->CollectScrollingReasonsForSubtree(), 0u);

  // A throttled view reports nothing, and its layer is left as it was.
  child->AddFixedBackgroundObject(body);
  // Gives the child a reason of its own first, so that the zero expected below can only come from
  // throttling and not from a view with nothing to report.
  EXPECT_EQ(child->MainThreadScrollingReasons(), kScrollingReasonFixedBackground);
  child->SetFrameRect({0, 0, 300, 150});
  child->OnOwnerVisibilityChanged(false);
  ASSERT_TRUE(child->ShouldThrottleRendering());
  EXPECT_EQ(child->MainThreadScrollingReasons(), 0u);
  FrameView::PropagateScrollingReasons(main, MainInProcessFrame(), 0);
  // The value is the one left by the pass made while threaded scrolling was off. Had this pass
  // rewritten the layer, the reason would be gone, since the setting is on again.
  EXPECT_EQ(child_layer.main_thread_scrolling_reasons(), kScrollingReasonThreadedScrollingOff);
  child->RemoveFixedBackgroundObject(body);
  // The layers are locals of this test while the views live until tear-down, so the views must let
  // go of them here.
  main->set_layer_for_scrolling(nullptr);
  child->set_layer_for_scrolling(nullptr);
}

TEST_F(FrameViewScrollableAreasTest, AnInnerScrollerWithoutACompositedLayerScrollsOnTheMainThread) {
  CommitAndLayOut("<body style='height:3000px'><div id=box style='height:100px'></div>");
  FrameView* main = MainView();
  ASSERT_EQ(main->ScrollableState(), 0);
  LayoutNode* box = LayoutNodeOf("box");
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(main->HasMainThreadScrollingArea());
  BoxScrollArea area(box);
  main->AddScrollArea(&area);
  EXPECT_TRUE(main->HasMainThreadScrollingArea());
  EXPECT_EQ(main->MainThreadScrollingReasons(), kScrollingReasonInnerScrollableArea);
  // Only the service's answer changes; the area stays registered and the view gets no notice. The
  // reason still goes away, so the view must ask about the layer on each query.
  services_.composited_layers = true;
  EXPECT_EQ(main->MainThreadScrollingReasons(), 0u);
  // The view holds a plain pointer to a local object, so the area has to leave before the test
  // returns.
  main->RemoveScrollArea(&area);
}

TEST_F(FrameViewScrollableAreasTest, TheParentClipClipsAndMovesRectanglesOfChildFramesOnly) {
  CommitAndLayOut("<iframe srcdoc='<p>inside'></iframe>");
  FrameView* main = MainView();
  FrameView* child = FirstChildView();
  ASSERT_NE(child, nullptr);

  // An equal rectangle tells the scroll area nothing.
  const int changes_before = services_.scroll_area_geometry_changes;
  child->SetParentClipRect({10, 20, 100, 50});
  EXPECT_EQ(services_.scroll_area_geometry_changes, changes_before + 1);
  child->SetParentClipRect({10, 20, 100, 50});
  EXPECT_EQ(services_.scroll_area_geometry_changes, changes_before + 1);

  struct Case {
    const char* name;
    SubpixelRect rect;
    bool left;
    SubpixelRect clipped;
  };
  // The clip covers x from 10 to 110 and y from 20 to 70. The overlapping case keeps x 10 to 50
  // and y 20 to 50, which is 40 by 30. A rectangle starting at x 110 shares only the edge, which
  // counts as outside and leaves an empty rectangle.
  const Case kCases[] = {
      {"overlapping", SubpixelRect::FromInt(0, 0, 50, 50), true,
       SubpixelRect::FromInt(10, 20, 40, 30)},
      {"inside", SubpixelRect::FromInt(20, 30, 5, 5), true, SubpixelRect::FromInt(20, 30, 5, 5)},
      {"beside", SubpixelRect::FromInt(200, 0, 10, 10), false, SubpixelRect{}},
      {"touching the edge", SubpixelRect::FromInt(110, 20, 10, 10), false, SubpixelRect{}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Clipping writes into its argument, so each call works on a fresh copy of the case.
    SubpixelRect rect = c.rect;
    EXPECT_EQ(child->ClipToParentClipRect(&rect), c.left);
    EXPECT_EQ(rect, c.clipped);
    // A frame without a parent takes any rectangle whole.
    rect = c.rect;
    EXPECT_TRUE(main->ClipToParentClipRect(&rect));
    EXPECT_EQ(rect, c.rect);
  }

  SubpixelRect moved = SubpixelRect::FromInt(15, 25, 5, 5);
  // Only the position moves, by the clip's origin: 15 - 10 and 25 - 20 give 5 and 5, and the size
  // stays 5 by 5.
  child->MapByParentClipOrigin(&moved);
  EXPECT_EQ(moved, SubpixelRect::FromInt(5, 5, 5, 5));
  SubpixelRect kept = SubpixelRect::FromInt(15, 25, 5, 5);
  main->MapByParentClipOrigin(&kept);
  EXPECT_EQ(kept, SubpixelRect::FromInt(15, 25, 5, 5));

  // A clip far beyond the layout range saturates instead of wrapping round.
  child->SetParentClipRect({std::numeric_limits<int32_t>::max(), 0, 100, 100});
  // With the clip's origin held at the largest length, a rectangle near zero lies wholly to its
  // left, so nothing of it is left.
  SubpixelRect near = SubpixelRect::FromInt(0, 0, 10, 10);
  EXPECT_FALSE(child->ClipToParentClipRect(&near));
  SubpixelRect far = SubpixelRect::FromInt(0, 0, 10, 10);
  child->MapByParentClipOrigin(&far);
  // The origin saturated at the largest length, whose negation is one above the smallest.
  EXPECT_EQ(far.x(), -runtime_base::SubpixelLength::Max());
}

TEST_F(FrameViewScrollableAreasTest, RectanglesMapIntoTheRootFramesVisiblePart) {
  CommitAndLayOut(
      "<body style='margin:0; height:3000px'><div style='height:1000px'></div>"
      "<div id=target style='height:10px; width:10px'></div>"
      "<iframe srcdoc='<body style=\"margin:0\"><div style=\"height:5px\"></div>"
      "<div id=inner style=\"height:4px\"></div>'></iframe>");
  FrameView* main = MainView();
  main->SetScrollOffset(0, 300);
  LayoutNode* target = LayoutNodeOf("target");
  ASSERT_NE(target, nullptr);
  SubpixelRect rect = SubpixelRect::FromInt(1, 2, 10, 10);
  main->MapRectToRootFrameViewport(&rect, *target, nullptr);
  // The rectangle is in the target's own space. The target starts at y 1000, below the tall div,
  // so y becomes 1000 + 2 - 300 = 702; x stays 1, as the body has no margin.
  EXPECT_EQ(rect, SubpixelRect::FromInt(1, 702, 10, 10));

  // From inside the child frame: through the frame's place in its parent.
  FrameView* child = FirstChildView();
  ASSERT_NE(child, nullptr);
  Element* inner = child->document()->GetElementById(InternedString("inner"));
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(inner->GetLayoutNode(), nullptr);
  // Read from the view rather than written as numbers, because the place depends on how the iframe
  // itself is laid out.
  const gfx2d::IntRect place = child->frame_rect();
  rect = SubpixelRect::FromInt(0, 0, 3, 3);
  child->MapRectToRootFrameViewport(&rect, *inner->GetLayoutNode(), nullptr);
  // The inner box starts 5 below the top of the child's document, and the main view's scroll of
  // 300 comes off once. A frame placed at y 1012, for example, would give 1012 + 5 - 300 = 717.
  EXPECT_EQ(rect, SubpixelRect::FromInt(place.x, place.y + 5 - 300, 3, 3));

  // To an ancestor in the same document: its own space, less the scroll of its view.
  LayoutNode* root = MainInProcessFrame()->document()->layout_view();
  rect = SubpixelRect::FromInt(0, 0, 10, 10);
  main->MapRectToRootFrameViewport(&rect, *target, root);
  // The null ancestor above meant the root frame; here the document's layout view is named, and
  // the scroll is still taken off: 1000 - 300 = 700.
  EXPECT_EQ(rect, SubpixelRect::FromInt(0, 700, 10, 10));
}

// A scroller of fixed range that stands for `view_area` when it is given one.
class StandingScroller final : public ScrollingAreaBase {
 public:
  explicit StandingScroller(const ViewScrollArea* view_area) : view_area_(view_area) {}
  FloatPoint GetScrollOffset() const override { return offset_; }
  IntPoint MaximumScrollOffsetInt() const override { return {0, 1000}; }
  ViewSize VisibleContentSize(bool) const override { return {800, 600}; }
  // The only place that changes `offset_`, so an offset set through the base class shows in
  // GetScrollOffset only once it has come through here.
  void UpdateScrollOffset(FloatPoint offset, ViewScrollType) override { offset_ = offset; }
  bool UserInputScrollable(ScrollbarOrientation) const override { return true; }
  // The two layout scrollers in the next test have the same offset and differ only in this answer,
  // so it alone decides whether rectangles are moved.
  const ViewScrollArea* AsViewScrollArea() const override { return view_area_; }

 private:
  const ViewScrollArea* view_area_;
  FloatPoint offset_;
};

TEST_F(FrameViewScrollableAreasTest, RootContentsMapIntoAnotherLayoutViewportByItsOffset) {
  CommitAndLayOut("<body><p>text</p>");
  FrameView* main = MainView();
  StandingScroller visual(nullptr);
  const SubpixelRect rect = SubpixelRect::FromInt(5, 10, 20, 30);

  // The view's own scroller: the root's contents are its contents.
  StandingScroller own(main->LayoutViewportScrollableArea());
  // A non-zero offset is set on purpose: the rectangle must come back unmoved although this
  // scroller stands at 40.
  own.SetScrollOffset({0, 40}, ViewScrollType::kProgrammatic, ScrollBehavior::kInstant);
  RootViewport with_own(&visual, &own);
  EXPECT_EQ(with_own.RootContentsToLayoutViewportContents(*main, rect), rect);

  // Another scroller standing for the layout viewport: moved by its offset.
  StandingScroller other(nullptr);
  // The same offset as before, now applied: y goes from 10 to 10 + 40 = 50, while x and the size
  // stay.
  other.SetScrollOffset({0, 40}, ViewScrollType::kProgrammatic, ScrollBehavior::kInstant);
  RootViewport with_other(&visual, &other);
  EXPECT_EQ(with_other.RootContentsToLayoutViewportContents(*main, rect),
            SubpixelRect::FromInt(5, 50, 20, 30));
}

TEST_F(FrameViewScrollableAreasTest, TheAreaThatScrollsAndTheViewportDefiningObject) {
  CommitAndLayOut("<body id=body><p>text</p>");
  FrameView* main = MainView();
  EXPECT_EQ(main->LayoutViewportScrollableArea(), main->scroll_area());
  // A main frame's view scrolls through the root frame viewport it made for its document.
  ViewScrollArea* own_root = main->CombinedRootViewport();
  ASSERT_NE(own_root, nullptr);
  EXPECT_EQ(main->ScrollAreaForScrolling(), own_root);
  BoxScrollArea viewport(nullptr);
  // The view takes a plain pointer to a local, so it must be replaced before the test ends;
  // `own_root` is kept to be put back for that.
  main->set_root_frame_viewport(&viewport);
  EXPECT_EQ(main->ScrollAreaForScrolling(), &viewport);
  EXPECT_EQ(main->CombinedRootViewport(), &viewport);
  // Without one, the layout viewport's area scrolls.
  main->set_root_frame_viewport(nullptr);
  EXPECT_EQ(main->ScrollAreaForScrolling(), main->scroll_area());
  main->set_root_frame_viewport(own_root);
  FrameRuntimeSwitches::Current().root_layer_scrolling = true;
  // With root layer scrolling on, the view has no layout viewport area, so callers of this getter
  // must be ready for null.
  EXPECT_EQ(main->LayoutViewportScrollableArea(), nullptr);
  // Turned off at once, so that the lifecycle run further down works under the same switches as
  // the page's first layout.
  FrameRuntimeSwitches::Current().root_layer_scrolling = false;

  // A root with visible overflow hands the viewport to the body; one that clips keeps it.
  Document* document = MainInProcessFrame()->document();
  EXPECT_EQ(main->ViewportDefiningLayoutObject(), document->Body()->GetLayoutNode());
  RunInFrame(MainInProcessFrame(), "document.documentElement.style.overflow = 'hidden'");
  // The script only changes the style. The lifecycle has to run before the check, so that the new
  // overflow has reached the layout objects.
  main->RunFullLifecycle();
  EXPECT_EQ(main->ViewportDefiningLayoutObject(), document->documentElement()->GetLayoutNode());
}

TEST_F(FrameViewScrollableAreasTest, AtTheNeutralZoomTheLayoutWidthIsKept) {
  CommitAndLayOut("<p>text</p>");
  FrameView* main = MainView();
  EXPECT_EQ(main->ZoomAdjustedLayoutWidth(), main->layout_size().width);
}

TEST_F(FrameViewScrollableAreasTest, SubtreeOperationsLeaveTextOutAndOverridesAreReplaced) {
  CommitAndLayOut("<div id=a><span>text</span></div>");
  LayoutNode* root = MainInProcessFrame()->document()->layout_view();
  int boxes = 0;
  FrameView::ApplyToLayoutSubtree(root, [&](LayoutNode& node) {
    EXPECT_FALSE(node.IsTextNode());
    ++boxes;
  });
  // The html, body, div and span elements all make boxes here, so the bound is loose and does not
  // fix the exact count.
  EXPECT_GT(boxes, 2);

  std::vector<std::string> log;
  FrameView* main = MainView();
  main->SetLayerOverride(PageLayerRole::kRoot, std::make_unique<LoggingOverride>("root 1", &log));
  // Setting a role that is already filled releases the old override and then destroys it, in that
  // order; the new one is then owned by the view.
  main->SetLayerOverride(PageLayerRole::kRoot, std::make_unique<LoggingOverride>("root 2", &log));
  main->SetLayerOverride(PageLayerRole::kContainer,
                         std::make_unique<LoggingOverride>("container 1", &log));
  main->SetLayerOverride(PageLayerRole::kContainer, nullptr);
  // The container's override was cleared with null and logged no release, only its destruction.
  // "root 2" is still in place and has logged nothing yet.
  EXPECT_EQ(log, (std::vector<std::string>{"root 1 released", "root 1 destroyed",
                                           "container 1 destroyed"}));
  // The override left in the view writes to `log` when it is destroyed. It has to go now, while
  // that local still exists, and not at tear-down.
  main->SetLayerOverride(PageLayerRole::kRoot, nullptr);
}

}  // namespace
}  // namespace engine
