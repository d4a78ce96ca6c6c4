// A running page's root viewport: the main frame's view joins its layout viewport and the page's
// scaled viewport once its document is laid out; scripts, a user's scroll and scroll-into-view
// then scroll through it. At scale 1 everything lands on the layout viewport as it did before;
// magnified, the part on screen takes its share of a user's scroll first.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/dom/nodes/document.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/input/scroll_input_handler.h"
#include "engine/frame/page.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/frame/root_frame_viewport.h"
#include "engine/frame/scaled_viewport.h"
#include "engine/html/window_object.h"
#include "engine/layout/box_layout_node.h"

namespace engine {
namespace {

// A page of 2000 x 3000 document pixels in a view of 800 x 600: the layout viewport scrolls
// 1200 x 2400 (less what the scrollbars take), a magnified visual viewport what the scale leaves.
constexpr char kTallPage[] =
    "<!doctype html><style>body { margin: 0 } #big { width: 2000px; height: 3000px }</style>"
    "<div id=big></div><div id=far style='position: absolute; left: 10px; top: 2900px; "
    "width: 10px; height: 10px'></div>";

class RootFrameViewportTest : public EnginePageTest {
 protected:
  void SetUp() override {
    EnginePageTest::SetUp();
    view_->Resize(800, 600);
  }
  FrameView* MainView() { return MainInProcessFrame()->view(); }
  // Runs the main document's animation frames until the window's smooth scroll has landed (its
  // steps follow the clock, so this takes as long as the scroll does, well under a second).
  void FinishSmoothScroll() {
    WindowObject* window = MainInProcessFrame()->window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->SmoothScrollInProgress());
    for (int frames = 0; window->SmoothScrollInProgress() && frames < 10000; ++frames) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      MainInProcessFrame()->document()->EnsureAnimationFrameQueue()->ServiceAnimationFrame();
    }
    EXPECT_FALSE(window->SmoothScrollInProgress());
  }
  Page& GetPage() { return *MainInProcessFrame()->page(); }
  ScaledViewport& Visual() { return GetPage().scaled_viewport(); }
  void CommitTallPage() {
    Commit(kTallPage);
    MainView()->RunFullLifecycle();
  }
  // Magnifies the page to `scale` with the visual viewport at the layout viewport's origin.
  void SetScale(float scale) {
    if (Visual().SetScaleAndLocation(scale, {0, 0})) Visual().AfterChange();
  }
  FloatPoint LayoutOffset() {
    return {MainView()->scroll_offset_x(), MainView()->scroll_offset_y()};
  }
  // "scrollX,scrollY" as the window reports them.
  std::string WindowScroll() { return RunInFrame(MainInProcessFrame(), "scrollX + ',' + scrollY"); }
};

TEST_F(RootFrameViewportTest, AMainFrameViewJoinsItsViewportsAndNamesThemInThePageRecord) {
  CommitTallPage();
  RootViewport* root = MainView()->RootViewportForScrolling();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->layout_viewport()->AsViewScrollArea(), MainView()->scroll_area());
  EXPECT_EQ(MainView()->ScrollAreaForScrolling(), MainView()->CombinedRootViewport());

  const RootScrollerRecord* record = GetPage().root_scroller_record();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->root_viewport, root);
  EXPECT_EQ(record->visual_viewport, &Visual());
  EXPECT_EQ(record->overscroll, &GetPage().overscroll_controller());

  // Unmagnified the visual viewport has no room: the joint range is the layout viewport's.
  const IntPoint layout_maximum = MainView()->MaximumScrollPosition();
  EXPECT_EQ(root->MaximumScrollOffsetInt().x, layout_maximum.x);
  EXPECT_EQ(root->MaximumScrollOffsetInt().y, layout_maximum.y);
}

// Where a request leaves the layout viewport and the visual viewport, at a scale.
struct DistributionCase {
  const char* name;
  float scale;
  // A script's scroll (window.scrollTo) or, when false, a user's scroll by pixels.
  bool script;
  FloatPoint request;
  FloatPoint layout;
  FloatPoint visual;
};

TEST_F(RootFrameViewportTest, RequestsAreDistributedBetweenTheViewports) {
  CommitTallPage();
  const IntPoint layout_max = MainView()->MaximumScrollPosition();
  const float max_x = static_cast<float>(layout_max.x);
  const float max_y = static_cast<float>(layout_max.y);
  // At scale 2 the visual viewport shows 400 x 300 of the view's 800 x 600: 400 x 300 of room.
  const DistributionCase cases[] = {
      {"unscaled script scroll: the layout viewport alone", 1, true, {0, 500}, {0, 500}, {0, 0}},
      {"unscaled script scroll past the end stops there",
       1,
       true,
       {9000, 9000},
       {max_x, max_y},
       {0, 0}},
      {"unscaled user scroll: the layout viewport alone", 1, false, {0, 120}, {0, 120}, {0, 0}},
      {"magnified script scroll: the layout viewport first", 2, true, {0, 500}, {0, 500}, {0, 0}},
      {"magnified script scroll: past the layout range, the rest to the visual viewport",
       2,
       true,
       {max_x + 100, max_y + 50},
       {max_x, max_y},
       {100, 50}},
      {"magnified user scroll: the visual viewport first", 2, false, {0, 120}, {0, 0}, {0, 120}},
      {"magnified user scroll: past the visual range, the rest to the layout viewport",
       2,
       false,
       {0, 450},
       {0, 150},
       {0, 300}},
  };
  for (const DistributionCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetScale(c.scale);
    MainView()->SetScrollOffset(0, 0);
    if (c.script) {
      RunInFrame(MainInProcessFrame(), "scrollTo(" + std::to_string(c.request.x) + ", " +
                                           std::to_string(c.request.y) + ")");
    } else {
      (void)MainView()->RootViewportForScrolling()->SplitViewportScroll(ScrollGranularity::kPixel,
                                                                        c.request);
    }
    EXPECT_FLOAT_EQ(LayoutOffset().x, c.layout.x);
    EXPECT_FLOAT_EQ(LayoutOffset().y, c.layout.y);
    EXPECT_FLOAT_EQ(Visual().location().x, c.visual.x);
    EXPECT_FLOAT_EQ(Visual().location().y, c.visual.y);
  }
}

TEST_F(RootFrameViewportTest, TheWindowReadsAndMovesTheJointOffset) {
  CommitTallPage();
  // Scale 1: the window scrolls as the layout viewport does.
  RunInFrame(MainInProcessFrame(), "scrollTo(0, 700)");
  EXPECT_EQ(WindowScroll(), "0,700");
  RunInFrame(MainInProcessFrame(), "scrollBy(0, -200)");
  EXPECT_EQ(WindowScroll(), "0,500");
  EXPECT_FLOAT_EQ(LayoutOffset().y, 500);

  // Magnified: the window's offset is the layout viewport's plus the visual viewport's.
  SetScale(2);
  Visual().SetLocation({40, 60});
  EXPECT_EQ(WindowScroll(), "40,560");
  const float layout_max_y = static_cast<float>(MainView()->MaximumScrollPosition().y);
  // A script's scroll beyond what the layout viewport reaches leaves the rest to the visual one.
  RunInFrame(MainInProcessFrame(), "scrollTo(0, " + std::to_string(layout_max_y + 120) + ")");
  EXPECT_FLOAT_EQ(LayoutOffset().y, layout_max_y);
  EXPECT_FLOAT_EQ(Visual().location().y, 120);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "scrollY"),
            std::to_string(static_cast<int>(layout_max_y) + 120));

  // A smooth scroll goes the other way round: the part on screen first, the layout viewport
  // with what is left.
  // It moves over the next animation frames; where it ends is what counts here.
  RunInFrame(MainInProcessFrame(), "scrollTo(0, 0)");
  EXPECT_EQ(WindowScroll(), "0,0");
  RunInFrame(MainInProcessFrame(), "scrollTo({top: 100, behavior: 'smooth'})");
  EXPECT_FLOAT_EQ(Visual().location().y, 0);
  FinishSmoothScroll();
  EXPECT_FLOAT_EQ(Visual().location().y, 100);
  EXPECT_FLOAT_EQ(LayoutOffset().y, 0);
  RunInFrame(MainInProcessFrame(), "scrollBy({top: 250, behavior: 'smooth'})");
  FinishSmoothScroll();
  EXPECT_FLOAT_EQ(Visual().location().y, 300);
  EXPECT_FLOAT_EQ(LayoutOffset().y, 50);
  EXPECT_EQ(WindowScroll(), "0,350");
}

TEST_F(RootFrameViewportTest, AUserScrollOfTheMagnifiedPageMovesThePartOnScreenFirst) {
  CommitTallPage();
  SetScale(2);
  // A wheel notch down of the main frame's view goes through the page's root scroller.
  ASSERT_TRUE(MainInProcessFrame()->event_handler().scroll().ScrollLogically(
      kScrollDown, kScrollByLine, nullptr, nullptr));
  EXPECT_FLOAT_EQ(Visual().location().y, 40);
  EXPECT_FLOAT_EQ(LayoutOffset().y, 0);
}

TEST_F(RootFrameViewportTest, ScrollIntoViewAtTheRootBringsTheTargetOnScreen) {
  CommitTallPage();
  SetScale(2);
  RunInFrame(MainInProcessFrame(), "far.scrollIntoView()");
  // The target (2900 to 2910) shows in the visual viewport (300 document pixels high).
  const float top = LayoutOffset().y + Visual().location().y;
  EXPECT_LE(top, 2900);
  EXPECT_GE(top + 300, 2910);
}

TEST_F(RootFrameViewportTest, TheRecordGoesWithTheView) {
  CommitTallPage();
  ASSERT_NE(GetPage().root_scroller_record(), nullptr);
  // A new document makes a new root viewport; the record names the new one.
  Commit(kTallPage);
  MainView()->RunFullLifecycle();
  ASSERT_NE(GetPage().root_scroller_record(), nullptr);
  EXPECT_EQ(GetPage().root_scroller_record()->root_viewport,
            MainView()->RootViewportForScrolling());
}

}  // namespace
}  // namespace engine
