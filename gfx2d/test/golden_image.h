// Golden images for rasteriser tests: a rendered bitmap is compared with a small expected PNG
// under gfx2d/testdata/, channel by channel within a tolerance.
//
//   EXPECT_TRUE(gfx2d::MatchesGolden(bitmap, "rounded_rects", 2));
//
// Rebaseline every golden in one command (writes the PNGs instead of comparing):
//   KILN_REBASELINE_GOLDENS=1 build/gfx2d_unittests --gtest_filter='RasterGolden*'

#ifndef GFX2D_TEST_GOLDEN_IMAGE_H_
#define GFX2D_TEST_GOLDEN_IMAGE_H_

#include <gtest/gtest.h>
#include <stdint.h>

#include <string>

#include "gfx2d/bitmap.h"

namespace gfx2d {

// Success when every channel of every (premultiplied) pixel is within `tolerance` of the golden;
// otherwise the failure names the first differing pixel and writes the actual image beside the
// test binary as NAME.actual.png.
testing::AssertionResult MatchesGolden(const Bitmap& bitmap, const std::string& name,
                                       int tolerance);

// The largest difference between two 32-bit pixels' corresponding 8-bit channels.
int MaxChannelDifference(uint32_t a, uint32_t b);

}  // namespace gfx2d

#endif  // GFX2D_TEST_GOLDEN_IMAGE_H_
