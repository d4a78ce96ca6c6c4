/*
 * Checks that the surface follows the viewport through creation, reuse, replacement and refusal.
 */
#include "app/graphics/raster_frame_output.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(RasterFrameOutputTest, SurfaceFollowsTheViewport) {
  RasterFrameOutput output;
  EXPECT_EQ(output.BeginPaint({0, 0, 1, 1}), nullptr);
  output.Resize({40, 30});
  ASSERT_TRUE(output.surface());
  const gfx2d::RasterSurface* first = output.surface().get();
  EXPECT_EQ(first->bitmap().color_type(), gfx2d::kN32ColorType);
  EXPECT_EQ(first->bitmap().alpha_type(), gfx2d::AlphaType::kPremul);
  gfx2d::Canvas* canvas = output.BeginPaint({1, 2, 3, 4});
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(output.damage_rect(), (gfx2d::IntRect{1, 2, 3, 4}));
  canvas->Clear(0xff102030);
  // Row 29, column 39 is the far corner of the 40 by 30 surface: the clear reaches it because
  // BeginPaint records the damage without clipping to it.
  EXPECT_EQ(first->bitmap().GetRow32(29)[39], 0xff102030u);

  output.Resize({40, 30});  // the same size keeps the surface
  EXPECT_EQ(output.surface().get(), first);
  output.Resize({41, 30});
  EXPECT_NE(output.surface().get(), nullptr);
  EXPECT_EQ(output.surface()->width(), 41);

  // Each refused size must also drop the earlier surface; the last asks for 2^40 pixels, 4 TiB at
  // 4 bytes each.
  for (gfx2d::ISize size :
       {gfx2d::ISize{0, 0}, gfx2d::ISize{-5, 5}, gfx2d::ISize{1 << 20, 1 << 20}}) {
    output.Resize(size);
    EXPECT_EQ(output.surface(), nullptr);
    EXPECT_EQ(output.BeginPaint({}), nullptr);
  }
}

}  // namespace
}  // namespace app
