/*
 * Checks resizing and cropping on small bitmaps whose results can be worked out by hand. MakeFlat
 * builds the one-colour sources, and tests that need an edge or a marker then write single pixels
 * through GetRow32. The cases cover flat colour, averaging, overshoot, refused sizes and clipping.
 */
#include "runtime_base/media/bitmap_resize.h"

#include <gtest/gtest.h>

namespace runtime_base {
namespace {

gfx2d::Bitmap MakeFlat(int32_t width, int32_t height, uint32_t argb) {
  gfx2d::Bitmap bitmap;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height)));
  bitmap.EraseColor(argb);
  return bitmap;
}

TEST(BitmapResizeTest, EveryMethodKeepsAFlatColour) {
  for (int code : {0, 1, 2}) {
    SCOPED_TRACE(code);
    ResizeMethod method = ResizeMethodFromCode(code);
    for (auto [width, height] : {std::pair{10, 7}, std::pair{300, 200}, std::pair{1, 1}}) {
      gfx2d::Bitmap out;
      ASSERT_TRUE(ResizeBitmap(MakeFlat(64, 48, 0x80204060), method, width, height, &out));
      EXPECT_EQ(out.width(), width);
      EXPECT_EQ(out.height(), height);
      // The far corner is where the taps are cut off by the bitmap's edge. The weights still add
      // up to exactly one there, so the flat colour must come back unchanged.
      EXPECT_EQ(out.GetRow32(height - 1)[width - 1], gfx2d::PremultiplyColor(0x80204060));
    }
  }
  EXPECT_EQ(ResizeMethodFromCode(7), ResizeMethod::kBest);
}

TEST(BitmapResizeTest, ShrinkingAveragesAndBestStaysInRange) {
  // Black and white columns shrink to grey with the box filter.
  gfx2d::Bitmap stripes = MakeFlat(8, 2, 0xff000000);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 1; x < 8; x += 2) stripes.GetRow32(y)[x] = 0xffffffff;
  }
  gfx2d::Bitmap out;
  ASSERT_TRUE(ResizeBitmap(stripes, ResizeMethod::kGood, 4, 1, &out));
  // Output pixel 1 averages source columns 2 (black) and 3 (white) with equal weights: 255 / 2 =
  // 127.5, which rounds to 128, or 0x80. Alpha stays 255.
  EXPECT_EQ(out.GetRow32(0)[1], 0xff808080u);
  // A hard edge resampled by the ringing filter never leaves premultiplied range.
  gfx2d::Bitmap edge = MakeFlat(16, 16, 0x00000000);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 8; x < 16; ++x) edge.GetRow32(y)[x] = 0xffffffff;
  }
  // Width grows from 16 to 37 while height shrinks to 5, so one call runs the filter both ways.
  ASSERT_TRUE(ResizeBitmap(edge, ResizeMethod::kBest, 37, 5, &out));
  for (int32_t x = 0; x < 37; ++x) {
    uint32_t pixel = out.GetRow32(2)[x];
    uint32_t alpha = pixel >> 24;
    EXPECT_LE((pixel >> 16) & 255, alpha);
    EXPECT_LE(pixel & 255, alpha);
  }
}

TEST(BitmapResizeTest, RefusesBadRequests) {
  gfx2d::Bitmap source = MakeFlat(4, 4, 0xffffffff);
  // A 1 × 1 marker: its width at the end shows that refused calls left `out` alone.
  gfx2d::Bitmap out = MakeFlat(1, 1, 0);
  EXPECT_FALSE(ResizeBitmap(source, ResizeMethod::kBest, 0, 4, &out));
  EXPECT_FALSE(ResizeBitmap(source, ResizeMethod::kBest, 4, -1, &out));
  EXPECT_FALSE(ResizeBitmap(gfx2d::Bitmap(), ResizeMethod::kBest, 4, 4, &out));
  EXPECT_EQ(out.width(), 1);
}

TEST(BitmapResizeTest, Cropping) {
  gfx2d::Bitmap source = MakeFlat(10, 10, 0xff000000);
  source.GetRow32(5)[5] = 0xffffffff;
  // The rows cover a crop fully inside, clipping at the top left and bottom right, rectangles that
  // only touch an edge, and zero width. In the last row x + width exceeds the int32_t range, so
  // the sum has to be taken in 64 bits.
  struct Case {
    int32_t x, y, width, height;
    bool crops;
    int32_t out_width, out_height;
  } cases[] = {
      {5, 5, 2, 3, true, 2, 3},
      {-3, -3, 5, 5, true, 2, 2},
      {8, 8, 10, 10, true, 2, 2},
      {10, 0, 5, 5, false, 0, 0},
      {0, 0, 0, 5, false, 0, 0},
      {-5, 0, 5, 5, false, 0, 0},
      {2147483000, 0, 1000, 5, false, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.x << "," << test.y);
    gfx2d::Bitmap out;
    EXPECT_EQ(CropBitmap(source, test.x, test.y, test.width, test.height, &out), test.crops);
    if (!test.crops) continue;
    EXPECT_EQ(out.width(), test.out_width);
    EXPECT_EQ(out.height(), test.out_height);
  }
  gfx2d::Bitmap out;
  ASSERT_TRUE(CropBitmap(source, 5, 5, 2, 2, &out));
  // The marked source pixel (5, 5) must land at the crop's origin.
  EXPECT_EQ(out.GetRow32(0)[0], 0xffffffffu);
}

}  // namespace
}  // namespace runtime_base
