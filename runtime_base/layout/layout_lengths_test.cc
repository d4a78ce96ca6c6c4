#include "runtime_base/layout/layout_lengths.h"

#include <gtest/gtest.h>

namespace runtime_base {
namespace {

// The same lengths resolved in 1/64 px and in floating point: the float keeps the fraction the
// subpixel answer truncates.
TEST(LayoutLengthsTest, LengthsResolveInSubpixelsAndInFloats) {
  struct Case {
    const char* name;
    Length length;
    int32_t minimum_raw;  // LengthMinimumValue against 33 px
    int32_t resolved_raw;  // ResolveLength against 33 px
    float as_float;        // LengthToFloat against 33 px
  } cases[] = {
      {"fixed", Length::Fixed(12.5f), 800, 800, 12.5f},
      {"percent", Length::Percent(10), 211, 211, 3.3f},
      {"calc", Length::Calculated(1, 50, false), 1120, 1120, 17.5f},
      {"auto", Length::Auto(), 0, 33 * 64, 0.0f},
      {"none", Length::None(), 0, 33 * 64, 0.0f},
  };
  const SubpixelLength base = SubpixelLength::FromInt(33);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LengthMinimumValue(c.length, base).Raw(), c.minimum_raw);
    EXPECT_EQ(ResolveLength(c.length, base).Raw(), c.resolved_raw);
    EXPECT_FLOAT_EQ(LengthToFloat(c.length, 33.0f), c.as_float);
  }
}

}  // namespace
}  // namespace runtime_base
