/*
 * Checks the module's pure conversions, from provider metric bits to flags and names and from a
 * provider display to the script record, without a script engine or a live provider.
 */
#include "app/api/modules/display_info_module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

TEST(DisplayInfoModuleTest, ProviderMetricsBecomeChangeFlagsAndNames) {
  struct Case {
    uint32_t metrics;
    uint32_t flags;
    std::vector<std::string> names;
  } cases[] = {
      {runtime_base::kDisplayMetricBounds, kDisplayChangedArea, {"area"}},
      {runtime_base::kDisplayMetricWorkArea, kDisplayChangedUsableArea, {"usableArea"}},
      {runtime_base::kDisplayMetricScaleFactor, kDisplayChangedScale, {"pixelScale"}},
      {runtime_base::kDisplayMetricRotation, kDisplayChangedRotation, {"angle"}},
      // The primary display's bit shares the value of the rotation flag but names nothing.
      {runtime_base::kDisplayMetricPrimary, 0, {}},
      {runtime_base::kDisplayMetricBounds | runtime_base::kDisplayMetricRotation,
       kDisplayChangedArea | kDisplayChangedRotation,
       {"area", "angle"}},
      {0, 0, {}},
  };
  // The names are derived from the expected flags, not from the computed ones, so a fault in one
  // function does not hide or cause a failure in the other.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.metrics);
    EXPECT_EQ(DisplayChangeFlagsFromMetrics(test.metrics), test.flags);
    EXPECT_EQ(ChangedMetricNames(test.flags), test.names);
  }
  // 0x30 sets bits 16 and 32, both above the highest flag, 8; unknown bits yield no names.
  EXPECT_TRUE(ChangedMetricNames(0x30).empty());
}

TEST(DisplayInfoModuleTest, ADisplayBecomesTheRecordScriptsSee) {
  runtime_base::Display display;
  display.id = 42;
  display.bounds = {10, 20, 300, 200};
  // The work area is 20 units shorter than the bounds, so swapping the two rectangles or their
  // sizes would fail the checks below.
  display.work_area = {10, 20, 300, 180};
  // 1.5 is exact in binary floating point, which lets the record be compared with plain equality.
  display.scale_factor = 1.5f;
  display.rotation = 270;
  display.touch = true;
  const DisplayRecord record = DisplayRecordFromDisplay(display);
  EXPECT_EQ(record.id, 42);
  EXPECT_EQ(record.area, (GeometryRect{10, 20, 300, 200}));
  EXPECT_EQ(record.area_size, (GeometrySize{300, 200}));
  EXPECT_EQ(record.usable_area, (GeometryRect{10, 20, 300, 180}));
  EXPECT_EQ(record.usable_size, (GeometrySize{300, 180}));
  EXPECT_EQ(record.scale, 1.5f);
  EXPECT_EQ(record.rotation_degrees, 270);
  EXPECT_EQ(record.touch_support, kTouchSupported);
  display.touch = false;
  EXPECT_EQ(DisplayRecordFromDisplay(display).touch_support, kTouchUnsupported);
}

}  // namespace
}  // namespace app
