/*
 * Resolves small viewport descriptions and compares the layout size and scales that come back. The
 * first test runs a table of cases built by the helpers below, with a fallback width of 980. The
 * second uses calculated lengths, and also compares the number of live calculations before and
 * after.
 */
#include "engine/dom/names/viewport_description.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using runtime_base::Length;
using runtime_base::LengthType;

constexpr float kAuto = kViewportAuto;

struct ResolveCase {
  const char* name;
  ViewportDescription description;
  ViewportSize initial;
  PageScaleConstraints expected;
};

// Kind 2 is a legacy kind, and the maximum width stays unset, so the fallback-width rule applies.
ViewportDescription Legacy(float zoom) {
  ViewportDescription d;
  d.kind = 2;
  d.zoom = zoom;
  return d;
}

ViewportDescription WithZooms(float zoom, float min_zoom, float max_zoom) {
  ViewportDescription d;
  d.zoom = zoom;
  d.min_zoom = min_zoom;
  d.max_zoom = max_zoom;
  return d;
}

ViewportDescription WithWidths(Length max_width, Length max_height = Length::Auto()) {
  ViewportDescription d;
  d.max_width = max_width;
  d.max_height = max_height;
  return d;
}

// With user zoom off, both limits become the fitted zoom, here 400 / 400 = 1, while the initial
// scale stays unset.
ViewportDescription NoUserZoom() {
  ViewportDescription d;
  d.user_zoom = 0;
  return d;
}

TEST(ViewportDescriptionTest, ResolvesAgainstTheInitialViewport) {
  const float fallback_zoom = 400.0f / 980.0f;
  // Expected values are width, height, then initial, minimum and maximum scale. For zoom 1 with
  // limits 3 and 2, the maximum rises to 3 and the zoom is then clamped up to 3.
  const ResolveCase cases[] = {
      {"all auto", {}, {400, 300}, {400, 300, kAuto, kAuto, kAuto}},
      {"all auto, no user zoom", NoUserZoom(), {400, 300}, {400, 300, kAuto, 1, 1}},
      {"legacy, no zoom: fallback width",
       Legacy(kAuto),
       {400, 300},
       {980, 735, kAuto, kAuto, kAuto}},
      {"legacy with a zoom extends to it", Legacy(2), {400, 300}, {200, 150, 2, kAuto, kAuto}},
      {"minimum zoom above maximum raises it", WithZooms(1, 3, 2), {400, 300}, {400, 300, 3, 3, 3}},
      {"zoom clamped below the maximum", WithZooms(5, 0.5f, 2), {400, 300}, {400, 300, 2, 0.5f, 2}},
      {"percentage width",
       WithWidths(Length::Percent(50)),
       {400, 300},
       {200, 150, kAuto, kAuto, kAuto}},
      {"device width",
       WithWidths(Length(100.0f, LengthType::kDeviceWidth)),
       {400, 300},
       {400, 300, kAuto, kAuto, kAuto}},
      {"zero height keeps the width",
       WithWidths(Length::Auto(), Length::Fixed(100)),
       {400, 0},
       {400, 0, kAuto, kAuto, kAuto}},
      {"zero width keeps the height",
       WithWidths(Length::Fixed(100)),
       {0, 300},
       {0, 300, kAuto, kAuto, kAuto}},
  };
  for (const ResolveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The fallback reaches only the legacy case without a zoom: the width becomes 980 and the
    // height keeps the viewport's ratio, 980 * 300 / 400 = 735.
    PageScaleConstraints got = c.description.Resolve(c.initial, Length::Fixed(980));
    EXPECT_FLOAT_EQ(got.layout_width, c.expected.layout_width);
    EXPECT_FLOAT_EQ(got.layout_height, c.expected.layout_height);
    EXPECT_FLOAT_EQ(got.initial_scale, c.expected.initial_scale);
    EXPECT_FLOAT_EQ(got.minimum_scale, c.expected.minimum_scale);
    EXPECT_FLOAT_EQ(got.maximum_scale, c.expected.maximum_scale);
  }
  // The fallback layout width fits into the viewport at 400/980.
  ViewportDescription legacy = Legacy(kAuto);
  // Turning user zoom off copies the fitted zoom into the minimum scale, the only way to see it
  // here because the initial scale is reported as unset.
  legacy.user_zoom = 0;
  EXPECT_FLOAT_EQ(legacy.Resolve({400, 300}, Length::Fixed(980)).minimum_scale, fallback_zoom);
}

TEST(ViewportDescriptionTest, CalculatedLengthsResolveToAutoAndAreReleased) {
  // Read before the block, whose end destroys the description and its calculated lengths.
  const uint32_t live_before = runtime_base::LiveStyleCalculationCount();
  {
    ViewportDescription d;
    d.kind = 1;
    d.zoom = 2;
    d.min_width = Length::Calculated(10, 50, false);
    d.max_height = Length::Calculated(10, 50, false);
    // max height is not auto, so the legacy rule leaves the widths alone: min width and max
    // height are calculated and count as unset.
    PageScaleConstraints got = d.Resolve({400, 300}, Length::Calculated(5, 5, false));
    // With no usable limit the width is the viewport's 400, and the height follows as 400 * 300 /
    // 400 = 300.
    EXPECT_FLOAT_EQ(got.layout_width, 400);
    EXPECT_FLOAT_EQ(got.layout_height, 300);
    EXPECT_FLOAT_EQ(got.initial_scale, 2);
  }
  EXPECT_EQ(runtime_base::LiveStyleCalculationCount(), live_before);
}

}  // namespace
}  // namespace engine
