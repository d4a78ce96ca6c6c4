/*
 * Checks length conversion and fallback values without a document: one test asks the environment
 * made for a null document, the other calls the free conversion function with its own font size
 * and viewport.
 */
#include "engine/css/media/cached_media_values.h"

#include <gtest/gtest.h>

#include "engine/css/values/numeric_style_value.h"

namespace engine {
namespace {

TEST(MediaValuesTest, WithoutAFrameViewTheDefaultsAnswer) {
  std::unique_ptr<MediaEnvironment> values = CreateMediaValues(nullptr);
  EXPECT_EQ(values->ViewportWidth(), 0);
  EXPECT_EQ(values->ViewportHeight(), 0);
  EXPECT_EQ(values->DevicePixelRatio(), 1.0f);
  EXPECT_EQ(values->ColorBitsPerComponent(), 24);
  EXPECT_TRUE(values->MediaType().IsNull());
  double pixels = 0;
  ASSERT_TRUE(values->ComputeLength(2, kUnitEms, &pixels));
  EXPECT_EQ(pixels, 32);  // the default font size is 16
}

TEST(MediaValuesTest, LengthsConvertByUnitAndRefuseOtherUnits) {
  struct Case {
    int32_t unit;
    double expected;
  } cases[] = {
      {kUnitEms, 20},           {kUnitRems, 20},
      {kUnitExs, 10},           {kUnitChs, 10},
      {kUnitPixels, 2},         {kUnitUserUnits, 2},
      {kUnitInches, 192},       {kUnitPoints, 2 * 96.0 / 72},
      {kUnitViewportWidth, 16}, {kUnitViewportHeight, 12},
      {kUnitViewportMin, 12},   {kUnitViewportMax, 16},
  };
  for (const Case& c : cases) {
    double pixels = -1;
    // The two sides differ so that a swapped axis shows: 2 vmin must take the 600 side, 2 * 600 /
    // 100 = 12, and 2 vmax the 800 side, 16.
    ASSERT_TRUE(ComputeMediaLength(2, c.unit, 10, 800, 600, &pixels)) << c.unit;
    EXPECT_DOUBLE_EQ(pixels, c.expected) << c.unit;
  }
  // The sentinel shows that a refused unit leaves the output unwritten.
  double untouched = -1;
  EXPECT_FALSE(ComputeMediaLength(2, kUnitDegrees, 10, 800, 600, &untouched));
  EXPECT_EQ(untouched, -1);
  double huge = 0;
  // 1e300 * 96 is still finite, so the clamp to 1e9 brings it under the bound.
  ASSERT_TRUE(ComputeMediaLength(1e300, kUnitInches, 16, 0, 0, &huge));
  EXPECT_LT(huge, 1e10);
}

}  // namespace
}  // namespace engine
