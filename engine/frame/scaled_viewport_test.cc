// The page's scaled viewport over a main frame whose 800 x 600 view shows a document: scale and
// location changes with what they tell, the clamp into the frame, magnifying around an anchor,
// conversions, layers, script values and pinch statistics.

#include "engine/frame/scaled_viewport.h"

#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "engine/dom/nodes/document.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/page.h"
#include "engine/frame/page_client.h"
#include "engine/frame/test/frame_test_fixture.h"

namespace engine {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Counts what the viewport tells the page's client; scales are kept within [0.5, 4].
class RecordingPageClient : public PageClient {
 public:
  void PageScaleFactorChanged() override { ++scale_changes; }
  float ClampPageScaleFactor(float scale) override { return std::min(std::max(scale, 0.5f), 4.0f); }
  void MainFrameScrolled() override { ++scrolls; }

  int32_t scale_changes = 0;
  int32_t scrolls = 0;
};

class ScaledViewportTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    page_ = frame_->page();
    page_->set_client(&client_);
    view_ = FrameView::Create(frame_, {800, 600});
    viewport().SetSize(800, 600);
  }
  void TearDown() override {
    page_->set_client(nullptr);
    view_.reset();
    FrameTest::TearDown();
  }

  ScaledViewport& viewport() { return page_->scaled_viewport(); }
  // The scroll events waiting for the main document's next animation frame.
  size_t QueuedEvents() const {
    AnimationFrameQueue* queue = frame_->document()->animation_frame_queue();
    return queue == nullptr ? 0 : queue->event_count();
  }
  void ExpectAt(float scale, float x, float y) {
    EXPECT_FLOAT_EQ(viewport().scale(), scale);
    EXPECT_FLOAT_EQ(viewport().location().x, x);
    EXPECT_FLOAT_EQ(viewport().location().y, y);
  }

  RecordingPageClient client_;
  InProcessFrame* frame_ = nullptr;
  Page* page_ = nullptr;
  std::unique_ptr<FrameView> view_;
};

TEST_F(ScaledViewportTest, StartsUnscaledAtTheOrigin) {
  ExpectAt(1, 0, 0);
  EXPECT_EQ(viewport().VisibleWidth(), 800);
  EXPECT_EQ(viewport().VisibleHeight(), 600);
  // The frame is as large as the viewport: nothing to scroll.
  EXPECT_FLOAT_EQ(viewport().MaximumScrollOffset().x, 0);
  EXPECT_FLOAT_EQ(viewport().MaximumScrollOffset().y, 0);
}

TEST_F(ScaledViewportTest, TheSameScaleAndLocationChangeNothing) {
  ASSERT_TRUE(viewport().SetScaleAndLocation(2, {100, 50}));
  const int32_t scale_changes = client_.scale_changes;
  const int32_t scrolls = client_.scrolls;
  const size_t events = QueuedEvents();
  EXPECT_FALSE(viewport().SetScaleAndLocation(2, {100, 50}));
  EXPECT_EQ(client_.scale_changes, scale_changes);
  EXPECT_EQ(client_.scrolls, scrolls);
  EXPECT_EQ(QueuedEvents(), events);
}

TEST_F(ScaledViewportTest, ARefusedScaleStillMovesTheLocation) {
  const float refused[] = {kNaN, kInfinity, -kInfinity, 0, -2};
  for (float scale : refused) {
    SCOPED_TRACE(scale);
    viewport().Reset();
    ASSERT_TRUE(viewport().SetScaleAndLocation(2, {0, 0}));
    const int32_t scale_changes = client_.scale_changes;
    EXPECT_TRUE(viewport().SetScaleAndLocation(scale, {100, 50}));
    ExpectAt(2, 100, 50);
    EXPECT_EQ(client_.scale_changes, scale_changes);
  }
}

TEST_F(ScaledViewportTest, ALocationThatIsNotFiniteIsRefused) {
  ASSERT_TRUE(viewport().SetScaleAndLocation(2, {100, 50}));
  const FloatPoint refused[] = {{kNaN, 10}, {10, kNaN}};
  for (FloatPoint location : refused) {
    EXPECT_FALSE(viewport().SetScaleAndLocation(2, location));
    ExpectAt(2, 100, 50);
  }
  // Infinities are clamped into the frame like any other far point.
  EXPECT_TRUE(viewport().SetScaleAndLocation(2, {kInfinity, -kInfinity}));
  ExpectAt(2, 400, 0);
}

TEST_F(ScaledViewportTest, AScaleChangeAloneTellsTheClientButQueuesNoScrollEvent) {
  const size_t events = QueuedEvents();
  EXPECT_TRUE(viewport().SetScaleAndLocation(2, {0, 0}));
  EXPECT_EQ(client_.scale_changes, 1);
  EXPECT_EQ(client_.scrolls, 0);
  EXPECT_EQ(QueuedEvents(), events);

  // A move queues the main document's scroll event and tells the client the main frame scrolled.
  EXPECT_TRUE(viewport().SetScaleAndLocation(2, {10, 10}));
  EXPECT_EQ(client_.scrolls, 1);
  EXPECT_EQ(QueuedEvents(), events + 1);
}

TEST_F(ScaledViewportTest, TheSettingKeepsMovesFromQueueingScrollEvents) {
  page_->settings().SetViewportMovesQueueNoScrollEvent(true);
  const size_t events = QueuedEvents();
  EXPECT_TRUE(viewport().SetScaleAndLocation(2, {10, 10}));
  EXPECT_EQ(QueuedEvents(), events);
  EXPECT_EQ(client_.scrolls, 1);
}

TEST_F(ScaledViewportTest, TheLocationStaysInsideTheFrame) {
  // At scale 2 the viewport shows 400 x 300 of the 800 x 600 frame.
  viewport().SetScale(2);
  EXPECT_FLOAT_EQ(viewport().MaximumScrollOffset().x, 400);
  EXPECT_FLOAT_EQ(viewport().MaximumScrollOffset().y, 300);
  viewport().SetLocation({1000, -5});
  ExpectAt(2, 400, 0);
  // Zooming out again pulls the location back.
  viewport().SetScale(1);
  ExpectAt(1, 0, 0);
  // An anchoring scroll moves it too.
  viewport().SetScale(4);
  viewport().SetScrollOffset({50, 60}, ViewScrollType::kAnchoring);
  ExpectAt(4, 50, 60);
}

TEST_F(ScaledViewportTest, ClampingAfterTheFrameShrinksMovesTheLocation) {
  ASSERT_TRUE(viewport().SetScaleAndLocation(2, {400, 300}));
  const int32_t scrolls = client_.scrolls;
  // The same values clamp to themselves: nothing is told.
  viewport().ClampToBoundaries();
  EXPECT_EQ(client_.scrolls, scrolls);
  // A 600 x 400 frame at scale 2 leaves (200, 100) to scroll.
  view_->Resize({600, 400});
  viewport().ClampToBoundaries();
  ExpectAt(2, 200, 100);
  EXPECT_EQ(client_.scrolls, scrolls + 1);
}

TEST_F(ScaledViewportTest, MagnifyingKeepsTheAnchorInPlace) {
  struct Case {
    float start_scale;
    FloatPoint start;
    float factor;
    FloatPoint anchor;
    float end_scale;
  };
  const Case cases[] = {
      {1, {0, 0}, 2, {400, 300}, 2},
      {2, {100, 50}, 1.5f, {120, 80}, 3},
      {2, {100, 50}, 0.5f, {200, 100}, 1},
      // The client's clamp stops at 4.
      {2, {10, 10}, 10, {40, 30}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    viewport().Reset();
    (void)viewport().SetScaleAndLocation(c.start_scale, c.start);
    const FloatPoint before = viewport().ViewportToRootFrame(c.anchor);
    EXPECT_TRUE(viewport().MagnifyAroundAnchor(c.factor, c.anchor));
    EXPECT_FLOAT_EQ(viewport().scale(), c.end_scale);
    const FloatPoint after = viewport().ViewportToRootFrame(c.anchor);
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.y, before.y);
  }
  // A factor the clamp undoes changes nothing.
  viewport().SetScale(4);
  EXPECT_FALSE(viewport().MagnifyAroundAnchor(2, {10, 10}));
  // Nor does anything without the main frame's view.
  view_.reset();
  viewport().Reset();
  EXPECT_FALSE(viewport().MagnifyAroundAnchor(0.5f, {10, 10}));
  EXPECT_FLOAT_EQ(viewport().MaximumScrollOffset().x, 0);
  EXPECT_EQ(viewport().ContentsSize(), (ViewSize{0, 0}));
  EXPECT_FLOAT_EQ(viewport().VisibleRectInDocument().width, 0);
}

TEST_F(ScaledViewportTest, ConvertsBetweenViewportAndRootFrame) {
  ASSERT_TRUE(viewport().SetScaleAndLocation(2, {100.5f, 50}));
  EXPECT_EQ(viewport().ViewportToRootFrame(IntPoint{10, 11}), (IntPoint{105, 55}));
  EXPECT_EQ(viewport().RootFrameToViewport(IntPoint{105, 55}), (IntPoint{9, 10}));
  EXPECT_EQ(viewport().ViewportToRootFrame(IntRect{10, 10, 5, 5}), (IntRect{105, 55, 3, 3}));
  EXPECT_EQ(viewport().IntegerScrollOffset(), (IntPoint{100, 50}));
  const FloatRect visible = viewport().VisibleRect();
  EXPECT_FLOAT_EQ(visible.x, 100.5f);
  EXPECT_FLOAT_EQ(visible.width, 400);
  EXPECT_FLOAT_EQ(visible.height, 300);
  EXPECT_EQ(viewport().VisibleContentRect(true), (IntRect{100, 50, 401, 300}));
}

TEST_F(ScaledViewportTest, TheTopBarAdjustmentAddsVisibleHeight) {
  viewport().set_top_bar_adjustment(50);
  viewport().SetScale(2);
  EXPECT_EQ(viewport().VisibleHeight(), 325);
  // The strip's height at the page's minimum scale (1) joins the frame's: (650 * 2 - 650) / 2.
  EXPECT_FLOAT_EQ(viewport().MaximumScrollOffset().y, 325);
}

TEST_F(ScaledViewportTest, ScriptValuesAreInCssPixels) {
  ASSERT_TRUE(viewport().SetScaleAndLocation(2, {100, 60}));
  frame_->set_page_zoom_factor(2);
  EXPECT_DOUBLE_EQ(viewport().ScriptOffsetLeft(), 50);
  EXPECT_DOUBLE_EQ(viewport().ScriptOffsetTop(), 30);
  EXPECT_DOUBLE_EQ(viewport().ScriptWidth(), 200);
  EXPECT_DOUBLE_EQ(viewport().ScriptHeight(), 150);
}

TEST_F(ScaledViewportTest, LayersChainAndPlaceTheScrollbars) {
  viewport().CreateLayers();
  ViewportLayer* root = viewport().layer(ViewportLayerKind::kRootContainer);
  ViewportLayer* size = viewport().layer(ViewportLayerKind::kViewportSize);
  ViewportLayer* scroll = viewport().layer(ViewportLayerKind::kScroll);
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->parent()->parent()->parent(), size);
  EXPECT_EQ(size->parent(), root);
  EXPECT_EQ(size->bounds(), (LayerSize{800, 600}));
  EXPECT_EQ(scroll->scroll_clip_layer(), size);
  // Without the global root scroller the scrollbar layers stay detached.
  ViewportLayer* vertical = viewport().layer(ViewportLayerKind::kVerticalScrollbar);
  ViewportLayer* horizontal = viewport().layer(ViewportLayerKind::kHorizontalScrollbar);
  EXPECT_EQ(vertical->parent(), nullptr);

  page_->settings().SetGlobalRootScroller(true);
  viewport().SetSize(400, 300);
  EXPECT_EQ(vertical->parent(), size);
  EXPECT_EQ(vertical->position(), (IntPoint{385, 0}));
  EXPECT_EQ(vertical->bounds(), (LayerSize{15, 285}));
  EXPECT_EQ(horizontal->position(), (IntPoint{0, 285}));
  EXPECT_EQ(horizontal->bounds(), (LayerSize{385, 15}));
  page_->settings().SetHideScrollbars(true);
  viewport().UpdateScrollbarLayers();
  EXPECT_EQ(vertical->parent(), nullptr);

  // The content layer is the scroll layer's only child.
  ViewportLayer first("first");
  ViewportLayer second("second");
  viewport().AttachContentLayer(&first);
  viewport().AttachContentLayer(&second);
  ASSERT_EQ(scroll->children().size(), 1u);
  EXPECT_EQ(scroll->children()[0], &second);
  viewport().AttachContentLayer(nullptr);
  EXPECT_TRUE(scroll->children().empty());
  // The frame's resize reaches the scroll layer.
  view_->Resize({1000, 700});
  viewport().OnMainFrameResize();
  EXPECT_EQ(scroll->bounds(), (LayerSize{1000, 700}));
}

TEST_F(ScaledViewportTest, PinchStatisticsFollowPagesNotMadeForSmallScreens) {
  page_->settings().SetGlobalRootScroller(true);
  // A page laid out at another width than the viewport's is not mobile-optimized.
  view_->SetLayoutSize({980, 735});
  EXPECT_FALSE(viewport().IsMobileOptimized());
  viewport().StartPinchTracking();
  ASSERT_TRUE(viewport().tracking_pinch_statistics());
  viewport().SetScale(3);
  viewport().DidChangeScaleByUser();
  viewport().SetScale(2);
  viewport().DidChangeScaleByUser();
  EXPECT_FLOAT_EQ(viewport().largest_scale_seen(), 3);
  viewport().RecordPinchStatistics();
  EXPECT_FALSE(viewport().tracking_pinch_statistics());
  EXPECT_FLOAT_EQ(viewport().largest_scale_seen(), -1);

  // One laid out at the viewport's width is.
  view_->SetLayoutSize({800, 600});
  EXPECT_TRUE(viewport().IsMobileOptimized());
  viewport().StartPinchTracking();
  EXPECT_FALSE(viewport().tracking_pinch_statistics());
}

TEST(ScaledViewportWithoutMainFrameTest, ChangesNothing) {
  Page page;
  EXPECT_FALSE(page.scaled_viewport().SetScaleAndLocation(2, {10, 10}));
  EXPECT_FLOAT_EQ(page.scaled_viewport().scale(), 1);
  EXPECT_DOUBLE_EQ(page.scaled_viewport().ScriptWidth(), 0);
  EXPECT_FALSE(page.scaled_viewport().IsMobileOptimized());
}

}  // namespace
}  // namespace engine
