/*
 * Checks FindChar through a table of strings, start positions and expected indexes, then the
 * null-tolerant vector size and the conversion of integer rectangles to subpixel values.
 */
#include "engine/heap/string_search.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {
namespace {

TEST(StringSearchTest, FindCharIn8And16BitStrings) {
  RefString narrow;
  MakeRefString(&narrow, "a/b/c");
  const char16_t wide_units[] = {u'x', u'/', 0x012F, u'/'};
  RefString wide = MakeRefString16(wide_units, 4);
  struct Case {
    const RefString* string;
    uint8_t character;
    uint32_t start;
    int32_t found;
  } cases[] = {
      {&narrow, '/', 0, 1},
      {&narrow, '/', 2, 3},
      {&narrow, '/', 4, -1},
      {&narrow, 'c', 4, 4},
      {&narrow, 'c', 5, -1},  // a start at the length finds nothing
      {&narrow, 'z', 0, -1},
      {&wide, '/', 2, 3},
      {&wide, 0x2F, 0, 1},
      // Only a code unit equal to the 8-bit value matches: U+012F is not 0x2F.
      {&wide, 0x2F, 2, 3},
      {&wide, 'x', 4, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindChar(*c.string, c.character, c.start), c.found)
        << static_cast<int>(c.character) << " from " << c.start;
  }
  // A null string has length 0, so the search ends before a span is made.
  EXPECT_EQ(FindChar(RefString(), 'a', 0), -1);
}

TEST(StringSearchTest, VectorSizeOrZeroAndIntegerRectangles) {
  std::vector<int> three = {1, 2, 3};
  EXPECT_EQ(VectorSizeOrZero(&three), 3u);
  EXPECT_EQ(VectorSizeOrZero(static_cast<const std::vector<int>*>(nullptr)), 0u);

  const runtime_base::SubpixelRect rect =
      runtime_base::SubpixelRect::FromIntRect({33554431, 33554432, -33554432, -33554433});
  // Raw values are 64 times the integer: 33554431 * 64 = 2147483584 still fits in 32 bits, while
  // 33554432 * 64 = 2^31 is one too many and saturates at the maximum.
  EXPECT_EQ(rect.x().Raw(), 2147483584);
  EXPECT_EQ(rect.y().Raw(), 2147483647);
  // -33554432 * 64 is exactly the 32-bit minimum; the height, one lower, saturates to the same
  // value.
  EXPECT_EQ(rect.width().Raw(), -2147483647 - 1);
  EXPECT_EQ(rect.height().Raw(), -2147483647 - 1);
  EXPECT_EQ(runtime_base::SubpixelRect::FromIntRect({1, -2, 3, 0}),
            runtime_base::SubpixelRect::FromInt(1, -2, 3, 0));
}

}  // namespace
}  // namespace engine
