#include <memory>

#include <gtest/gtest.h>

#include "engine/css/media/cached_media_values.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// A document shown in a stand-in frame whose page's scale factors the test sets.
class MediaValuesInFrameTest : public testing::Test {
 protected:
  MediaValuesInFrameTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        services_({.style = GetStyleDomHooks(), .frame = &frames_}) {}
  void TearDown() override {
    frames_.Clear();
    CollectGarbageNow();
  }
  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  ScopedDomServices services_;
};

// The pixel ratio media queries see is the page's device scale factor times the frame's zoom,
// and 0 for a frame without a page.
TEST_F(MediaValuesInFrameTest, ThePixelRatioIsThePagesScaleTimesTheFramesZoom) {
  TestFrame* frame = frames_.NewFrame("a");
  std::unique_ptr<MediaEnvironment> values = CreateMediaValues(frame->document);
  struct Case {
    float device_scale;
    float zoom;
    bool has_page;
    float ratio;
  } cases[] = {{1, 1, true, 1}, {2, 1, true, 2}, {2, 1.5f, true, 3}, {2, 1, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.device_scale << " x " << c.zoom << " " << c.has_page);
    frame->frame->set_device_scale_factor(c.device_scale);
    frame->frame->set_page_zoom_factor(c.zoom);
    frame->frame->set_has_page(c.has_page);
    EXPECT_FLOAT_EQ(values->DevicePixelRatio(), c.ratio);
    EXPECT_FLOAT_EQ(MediaValuesData::FillFromDocument(frame->document).device_pixel_ratio,
                    c.ratio);
  }
}

}  // namespace
}  // namespace engine
