/*
 * Checks the conversions against tables of scales, on a two-monitor desktop and at the 32-bit
 * limits, along with the rectangle type they return. The fixture tests install their own monitor
 * set first, since a conversion reads its scale from the desktop; a null window stands for the
 * primary monitor.
 */
#include "runtime_base/ui/views/dip_conversion.h"

#include <gtest/gtest.h>

#include <limits>

#include "runtime_base/ui/views/test/widget_test_support.h"
#include "runtime_base/ui/views/ui_geometry.h"
#include "win/desktop/monitors.h"

namespace runtime_base {
namespace {

class DipConversionTest : public test::WidgetTestBase {};

TEST_F(DipConversionTest, ConversionsFollowThePrimaryMonitorsScale) {
  struct Case {
    double scale;
    UiRect dip;
    UiRect pixels;       // rounded outward
    UiRect back;         // the pixels in DIP again
    UiSize size_pixels;  // the DIP rectangle's size, rounded
    UiPoint point_pixels;
  };
  // The negative row shows outward rounding below zero. At 1.5, x -3 with width 1 has edges -4.5
  // and -3, giving -5 and width 2; going back, the edges -3.33 and -2 give -4 and width 2, so the
  // rectangle has grown by a DIP.
  const Case cases[] = {
      {1.0, {10, 20, 300, 200}, {10, 20, 300, 200}, {10, 20, 300, 200}, {300, 200}, {10, 20}},
      {1.25, {10, 20, 300, 201}, {12, 25, 376, 252}, {9, 20, 302, 202}, {375, 251}, {13, 25}},
      {1.5, {10, 20, 300, 201}, {15, 30, 450, 302}, {10, 20, 300, 202}, {450, 302}, {15, 30}},
      {1.5, {-3, -1, 1, 1}, {-5, -2, 2, 2}, {-4, -2, 2, 2}, {2, 2}, {-5, -2}},
      {2.0, {10, 20, 300, 201}, {20, 40, 600, 402}, {10, 20, 300, 201}, {600, 402}, {20, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale << " " << c.dip.x << "," << c.dip.y);
    ASSERT_TRUE(win::SetDesktopMonitors(test::OneMonitor(c.scale)));
    EXPECT_FLOAT_EQ(ScaleFactorForWindow(nullptr), static_cast<float>(c.scale));
    EXPECT_EQ(DipToScreenRect(nullptr, c.dip), c.pixels);
    EXPECT_EQ(ScreenToDipRect(nullptr, c.pixels), c.back);
    EXPECT_EQ(DipToScreenSize(nullptr, c.dip.size()), c.size_pixels);
    EXPECT_EQ(DipToScreenPoint(nullptr, c.dip.origin()), c.point_pixels);
    // Whole multiples survive the round trip exactly.
    const UiRect whole{40, 80, 400, 320};
    // These numbers are multiples of 4, so they stay whole at every scale in the table: at 1.25
    // they become 50, 100, 500 and 400. Only float error could then disturb the round trip.
    EXPECT_EQ(ScreenToDipRect(nullptr, DipToScreenRect(nullptr, whole)), whole);
    EXPECT_EQ(ScreenToDipSize(nullptr, DipToScreenSize(nullptr, whole.size())), whole.size());
    EXPECT_EQ(ScreenToDipPoint(nullptr, DipToScreenPoint(nullptr, whole.origin())), whole.origin());
  }
}

TEST_F(DipConversionTest, AWindowUsesItsOwnMonitorsScale) {
  win::MonitorDescription left, right;
  left.bounds = {0, 0, 1000, 800};
  left.work_area = left.bounds;
  right.bounds = {1000, 0, 3000, 1600};
  right.work_area = right.bounds;
  // The right monitor covers pixels 1000 to 3000, which at scale 2 is DIP 500 to 1500. The left
  // one ends at DIP 1000, so the two overlap in DIP between 500 and 1000.
  right.scale = 2.0;
  ASSERT_TRUE(win::SetDesktopMonitors({left, right}));
  // Brings the provider's stored displays up to date with the monitor set just installed.
  DisplayProvider::Get()->Refresh();
  test::TestDelegate delegate;
  // DIP 1100, 100 lies on the right display only (its DIP bounds start at 500).
  auto widget = test::MakeWidget(&delegate, {1100, 100, 100, 100});
  EXPECT_EQ(widget->GetWindowBoundsInScreen(), (UiRect{1100, 100, 100, 100}));
  EXPECT_FLOAT_EQ(ScaleFactorForWindow(widget->GetNativeView()), 2.0f);
  // Only the scale is applied, with no offset for the monitor's origin, so 0, 0 stays where it is.
  EXPECT_EQ(DipToScreenRect(widget->GetNativeView(), {0, 0, 10, 10}), (UiRect{0, 0, 20, 20}));
  EXPECT_FLOAT_EQ(ScaleFactorForWindow(nullptr), 1.0f);
}

TEST_F(DipConversionTest, ResultsSaturateAtThirtyTwoBits) {
  ASSERT_TRUE(win::SetDesktopMonitors(test::OneMonitor(2.0)));
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // Twice kMax - 10 is past the limit, so x stops at kMax and no room is left for any width.
  const UiRect huge = DipToScreenRect(nullptr, {kMax - 10, 0, 100, kMax});
  EXPECT_EQ(huge.x, kMax);
  EXPECT_EQ(huge.width, 0);
  // The height of -4 scales to -8 and is then raised to 0.
  EXPECT_EQ(DipToScreenSize(nullptr, {kMax, -4}), (UiSize{kMax, 0}));
  EXPECT_EQ(DipToScreenPoint(nullptr, {std::numeric_limits<int32_t>::min(), kMax}),
            (UiPoint{std::numeric_limits<int32_t>::min(), kMax}));
}

TEST(UiGeometryTest, SaturatedRectsAndContainment) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // The width of 100 is cut to 5 so that the right edge stays at kMax, and the negative height
  // becomes 0.
  EXPECT_EQ(MakeSaturatedRect(kMax - 5, 0, 100, -3), (UiRect{int32_t{kMax - 5}, 0, 5, 0}));
  // Each origin is clamped first and the size is then fitted to it: at the lowest x the full width
  // of 10 still fits, while at the highest y nothing does.
  EXPECT_EQ(MakeSaturatedRect(-kMax * 4, kMax * 4, 10, 10),
            (UiRect{std::numeric_limits<int32_t>::min(), int32_t{kMax}, 10, 0}));
  const UiRect rect{10, 10, 5, 5};
  EXPECT_TRUE(rect.Contains({10, 10}));
  // The right and bottom edges are exclusive: 10 plus 5 makes 14 the last coordinate inside.
  EXPECT_TRUE(rect.Contains({14, 14}));
  EXPECT_FALSE(rect.Contains({15, 10}));
  EXPECT_FALSE(rect.Contains({9, 12}));
  // With no width, the rectangle doesn't contain even its own origin.
  EXPECT_FALSE((UiRect{0, 0, 0, 5}).Contains({0, 0}));
  EXPECT_TRUE((UiRect{0, 0, 0, 5}).IsEmpty());
  const UiRect edge{int32_t{kMax - 1}, 0, 1, 1};
  EXPECT_TRUE(edge.Contains({int32_t{kMax - 1}, 0}));
}

}  // namespace
}  // namespace runtime_base
