#include <vector>

#include <gtest/gtest.h>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// A document in a recording frame whose layout nodes answer one style of the test's.
class DocumentGeometryTest : public testing::Test {
 protected:
  DocumentGeometryTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        style_(&log_),
        layout_(&log_),
        services_({.style = &style_, .layout = &layout_, .frame = &frames_}) {}
  void SetUp() override {
    frame_ = frames_.NewFrame("a");
    zoomed_ = runtime_base::ComputedStyle::Create();
    zoomed_->MutableInheritedExtra()->effective_zoom = 2;
  }
  void TearDown() override {
    layout_.node_style = nullptr;
    runtime_base::ComputedStyle::Release(zoomed_);
    frames_.Clear();
    CollectGarbageNow();
  }
  Document* document() { return frame_->document; }
  // Any non-null handle: the fake layout answers the same style for every node.
  LayoutNode* SomeLayoutNode() { return reinterpret_cast<LayoutNode*>(&layout_); }

  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  FakeStyleEngine style_;
  FakeLayoutEngine layout_;
  ScopedDomServices services_;
  TestFrame* frame_ = nullptr;
  ComputedStyle* zoomed_ = nullptr;
};

TEST_F(DocumentGeometryTest, RectanglesLoseTheWholePixelScrollOffsetThenTheZoom) {
  struct Case {
    float scroll_x, scroll_y;
    bool zoomed;
    FloatRect expected;
  };
  const Case cases[] = {
      {0, 0, false, {10, 20, 30, 40}},
      // The offset is floored to whole pixels before it is taken off.
      {5.75f, -2.5f, false, {5, 23, 30, 40}},
      // Zoom divides origin and size alike, after the scroll.
      {4, 0, true, {3, 10, 15, 20}},
      // An offset beyond the layout range is taken off as the range's end.
      {1e9f, 0, false, {10 - 33554432.0f, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scroll_x << "," << c.scroll_y << " zoom " << c.zoomed);
    frame_->scroll_x = c.scroll_x;
    frame_->scroll_y = c.scroll_y;
    layout_.node_style = c.zoomed ? zoomed_ : nullptr;
    FloatRect rect{10, 20, 30, 40};
    document()->AdjustRectForScrollAndZoom(&rect, SomeLayoutNode());
    EXPECT_FLOAT_EQ(rect.x, c.expected.x);
    EXPECT_FLOAT_EQ(rect.y, c.expected.y);
    EXPECT_FLOAT_EQ(rect.width, c.expected.width);
    EXPECT_FLOAT_EQ(rect.height, c.expected.height);
  }
}

TEST_F(DocumentGeometryTest, EveryPointOfEveryQuadIsAdjusted) {
  frame_->scroll_x = 2;
  frame_->scroll_y = 4;
  layout_.node_style = zoomed_;
  std::vector<FloatQuad> quads = {{{2, 4}, {12, 4}, {12, 14}, {2, 14}},
                                  {{6, 8}, {8, 8}, {8, 10}, {6, 10}}};
  document()->AdjustQuadsForScrollAndZoom(&quads, SomeLayoutNode());
  EXPECT_FLOAT_EQ(quads[0].p1.x, 0);
  EXPECT_FLOAT_EQ(quads[0].p2.x, 5);
  EXPECT_FLOAT_EQ(quads[0].p3.y, 5);
  EXPECT_FLOAT_EQ(quads[0].p4.y, 5);
  EXPECT_FLOAT_EQ(quads[1].p1.x, 2);
  EXPECT_FLOAT_EQ(quads[1].p1.y, 2);
  EXPECT_FLOAT_EQ(quads[1].p3.x, 3);
  EXPECT_FLOAT_EQ(quads[1].p3.y, 3);

  // A frameless document has no view to scroll: only the zoom applies.
  Document* frameless = Document::Create(DocumentInit::Create("about:blank", nullptr));
  std::vector<FloatQuad> one = {{{2, 4}, {4, 4}, {4, 8}, {2, 8}}};
  frameless->AdjustQuadsForScrollAndZoom(&one, SomeLayoutNode());
  EXPECT_FLOAT_EQ(one[0].p1.x, 1);
  EXPECT_FLOAT_EQ(one[0].p3.y, 4);
}

TEST_F(DocumentGeometryTest, DevicePixelRatioIsTheDeviceScaleTimesThePageZoom) {
  Document* frameless = Document::Create(DocumentInit::Create("about:blank", nullptr));
  EXPECT_FLOAT_EQ(frameless->DevicePixelRatio(), 1.0f);
  EXPECT_FLOAT_EQ(document()->DevicePixelRatio(), 1.0f);

  // The device scale is the page's, kept on the main frame; the zoom is the frame's own.
  TestFrame* child = frames_.NewFrame("child", frame_);
  frame_->frame->set_device_scale_factor(1.5f);
  child->frame->set_page_zoom_factor(2.0f);
  EXPECT_FLOAT_EQ(document()->DevicePixelRatio(), 1.5f);
  EXPECT_FLOAT_EQ(child->document->DevicePixelRatio(), 3.0f);

  child->frame->set_has_page(false);
  EXPECT_FLOAT_EQ(child->document->DevicePixelRatio(), 0.0f);
}

}  // namespace
}  // namespace engine
