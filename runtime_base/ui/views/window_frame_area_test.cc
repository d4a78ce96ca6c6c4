/*
 * Checks the frame-component zones and the way WindowFrameArea stacks, places and queries its two
 * views. The views are built by hand with no widget, so the frame reaches its content view through
 * its parent alone.
 */
#include "runtime_base/ui/views/window_frame_area.h"

#include <gtest/gtest.h>

#include "runtime_base/ui/views/test/widget_test_support.h"

namespace runtime_base {
namespace {

// The cases sit on both sides of each zone's edge. In a width of 200 the right corner begins at
// 200 - 16 = 184, and the bottom rows begin at 100 - 5 = 95.
TEST(WindowFrameViewTest, TheFrameComponentHitTest) {
  WindowFrameView frame;
  frame.SetBoundsRect({0, 0, 200, 100});
  struct Case {
    int32_t x, y;
    bool can_resize;
    int32_t code;
  };
  // top border 5, thickness 5, corners 16 by 16.
  const Case cases[] = {
      {100, 50, true, 0},
      {100, 0, true, kHitTop},
      {100, 4, true, kHitTop},
      {100, 5, true, 0},
      {100, 99, true, kHitBottom},
      {100, 95, true, kHitBottom},
      {0, 50, true, kHitLeft},
      {199, 50, true, kHitRight},
      {0, 0, true, kHitTopLeft},
      {4, 15, true, kHitTopLeft},
      {4, 16, true, kHitLeft},
      {15, 2, true, kHitTopLeft},
      {16, 2, true, kHitTop},
      {184, 2, true, kHitTopRight},
      {199, 15, true, kHitTopRight},
      {2, 97, true, kHitBottomLeft},
      {15, 97, true, kHitBottomLeft},
      {199, 99, true, kHitBottomRight},
      {185, 97, true, kHitBottomRight},
      {-1, 50, true, 0},
      {200, 50, true, 0},
      {0, 0, false, 0},
      {100, 99, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.can_resize);
    EXPECT_EQ(frame.GetHitTestComponent({c.x, c.y}, 5, 5, 16, 16, c.can_resize), c.code);
  }
  // A border of 0 (maximized or full screen) has no resize zones.
  EXPECT_EQ(frame.GetHitTestComponent({0, 0}, 0, 0, 16, 16, true), 0);
  // A thickness of 0 moves the right zone to x >= 200 and the bottom zone to y >= 100, both
  // already outside the bounds.
  EXPECT_EQ(frame.GetHitTestComponent({199, 99}, 0, 0, 16, 16, true), 0);
}

TEST(WindowFrameAreaTest, TheFrameViewIsBelowTheWindowContentViewAndPlacesIt) {
  // A frame that keeps a 10-unit band at the top for itself.
  class BandFrame : public WindowFrameView {
   public:
    UiRect GetBoundsForWindowContentView() const override {
      return {0, 10, width(), height() - 10};
    }
    UiRect GetWindowBoundsForClientBounds(const UiRect& client) const override {
      return {client.x, client.y - 10, client.width, client.height + 10};
    }
  };
  WindowFrameArea non_client;
  auto* contents = new View;
  // With the content view added first, the frame has to be inserted beneath it; appending the
  // frame would put it at index 1 and fail the order check below.
  non_client.SetWindowContentView(new WindowContentView(nullptr, contents));
  non_client.SetFrameView(new BandFrame);
  ASSERT_EQ(non_client.children().size(), 2u);
  EXPECT_EQ(non_client.children()[0], non_client.frame_view());
  non_client.SetBoundsRect({0, 0, 100, 50});
  non_client.LayoutIfNeeded();
  EXPECT_EQ(non_client.window_content_view()->bounds(), (UiRect{0, 10, 100, 40}));
  EXPECT_EQ(contents->bounds(), (UiRect{0, 0, 100, 40}));
  EXPECT_EQ(non_client.GetWindowBoundsForClientBounds({0, 10, 100, 40}), (UiRect{0, 0, 100, 50}));
  // The base frame's hit test is the client view's: inside the client view 1, in the band 0.
  EXPECT_EQ(non_client.NonClientHitTest({50, 20}), kHitClient);
  // The point is inside the frame, so it reaches the content view, whose bounds start at y = 10
  // and do not contain it.
  EXPECT_EQ(non_client.NonClientHitTest({50, 5}), kHitNowhere);
  non_client.SetFrameView(new WindowFrameView);
  // The new frame has no bounds until this layout, and the content view still has the band's
  // offset. Afterwards both start at 0, 0, so the same point in the former band is client area.
  non_client.LayoutIfNeeded();
  EXPECT_EQ(non_client.NonClientHitTest({50, 5}), kHitClient);
  EXPECT_EQ(non_client.NonClientHitTest({150, 5}), kHitNowhere);
}

}  // namespace
}  // namespace runtime_base
