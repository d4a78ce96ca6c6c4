/*
 * Checks the resizer at two levels: the fixed-point filter coefficients and the finished bitmaps.
 * Test images are random but built from fixed seeds, so a failure repeats with the same pixels.
 * Bitmaps are compared byte for byte, which holds the scalar and SSE2 kernels to one result and a
 * resized subset to the matching window of the full resize. The coefficient tests build filters
 * directly, so they can show whether a wrong pixel began in the weights or in the convolution.
 */
#include "app/graphics/image_resize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace app {
namespace {

// Builds valid premultiplied pixels by drawing alpha first and then each colour from 0 to alpha.
// The sequence of draws decides the image for a seed, so reordering them changes the test data.
// Allocation is checked with EXPECT_TRUE because ASSERT_TRUE does not compile in a function that
// returns a value.
gfx2d::Bitmap RandomImage(int32_t w, int32_t h, gfx2d::AlphaType alpha, uint32_t seed) {
  gfx2d::Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::Make(w, h, gfx2d::kN32ColorType, alpha)));
  std::mt19937 random(seed);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint32_t a = alpha == gfx2d::AlphaType::kOpaque ? 255 : random() % 256;
      uint32_t px = a << 24;
      // The modulus is a + 1 so that a colour can equal alpha: a = 100 gives 0 to 100. With a = 0
      // no number is drawn and the whole pixel is 0.
      for (int shift = 0; shift < 24; shift += 8) px |= (a ? random() % (a + 1) : 0) << shift;
      bitmap.GetRow32(y)[x] = px;
    }
  }
  return bitmap;
}

// Compares width * 4 bytes of each row, so both bitmaps must hold four-byte pixels, and bytes
// beyond the width do not count.
bool SamePixels(const gfx2d::Bitmap& a, const gfx2d::Bitmap& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int32_t y = 0; y < a.height(); ++y) {
    if (std::memcmp(a.GetRow(y), b.GetRow(y), static_cast<size_t>(a.width()) * 4)) return false;
  }
  return true;
}

TEST(ImageResizeTest, OnePixelBoxUpscaleGivesCopies) {
  gfx2d::Bitmap one;
  ASSERT_TRUE(one.Allocate(gfx2d::ImageInfo::MakeN32Premul(1, 1)));
  // The four bytes all differ, so a swapped channel would show, and the colours 0x40, 0x20 and
  // 0x10 stay below the alpha 0x80 as premultiplied pixels must.
  one.GetRow32(0)[0] = 0x80402010;
  gfx2d::Bitmap out = ResizeImage(one, kResizeBox, 3, 3);
  ASSERT_EQ(out.width(), 3);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(out.GetRow32(y)[x], 0x80402010u);
  }
  ConvolutionFilter filter;
  ComputeFilters(kResizeBox, 1, 0, 3, 3.0f, &filter);
  for (const FilterInstance& f : filter.filters()) {
    EXPECT_EQ(f.offset, 0);
    EXPECT_EQ(f.trimmed_length, 1);
  }
  // One source pixel has to carry the full weight; anything less would darken the copies.
  EXPECT_EQ(filter.FilterValues(0)[0], ConvolutionFilter::kOne);
}

TEST(ImageResizeTest, QualityMapAndCoefficientSums) {
  struct {
    int32_t quality, method;
  } map[] = {{0, kResizeHamming},  {1, kResizeHamming},  {2, kResizeLanczos3},
             {3, kResizeBox},      {4, kResizeHamming},  {5, kResizeLanczos3},
             {6, kResizeLanczos3}, {-1, kResizeLanczos3}};
  for (const auto& m : map) EXPECT_EQ(ResizeMethodForQuality(m.quality), m.method) << m.quality;

  for (int32_t method : {kResizeBox, kResizeHamming, kResizeLanczos3}) {
    // The pairs cover shrinking, enlarging, a whole factor of four and an unchanged size.
    for (auto [source, dest] :
         {std::pair{100, 37}, std::pair{37, 100}, std::pair{2048, 512}, std::pair{7, 7}}) {
      SCOPED_TRACE(testing::Message() << method << ": " << source << " -> " << dest);
      ConvolutionFilter filter;
      // The cast comes before the division because 37 / 100 in integers would give a scale of 0.
      ComputeFilters(method, source, 0, dest, static_cast<float>(dest) / source, &filter);
      ASSERT_EQ(filter.num_values(), dest);
      for (int32_t i = 0; i < filter.num_values(); ++i) {
        int32_t sum = 0;
        const int16_t* c = filter.FilterValues(i);
        for (int32_t j = 0; j < filter.filter(i).trimmed_length; ++j) sum += c[j];
        // Coefficients rounded one by one need not add up to one, so the sum is checked exactly: a
        // shortfall would shift flat colours and could pull opaque alpha below 255.
        ASSERT_EQ(sum, ConvolutionFilter::kOne) << i;
        ASSERT_GE(filter.filter(i).offset, 0);
        // The sum is one past the last source pixel read, so it may equal the source size.
        ASSERT_LE(filter.filter(i).offset + filter.filter(i).trimmed_length, source);
      }
    }
  }
}

TEST(ImageResizeTest, OpaqueStaysOpaqueAndSse2MatchesScalar) {
  for (gfx2d::AlphaType alpha : {gfx2d::AlphaType::kOpaque, gfx2d::AlphaType::kPremul}) {
    gfx2d::Bitmap source = RandomImage(67, 41, alpha, 38);
    for (int32_t quality : {kResizeBox, kResizeHamming, kResizeLanczos3}) {
      // From a 67x41 source these shrink both sides, enlarge both sides, and keep the width while
      // shrinking the height.
      for (auto [w, h] : {std::pair{23, 17}, std::pair{150, 90}, std::pair{67, 5}}) {
        SCOPED_TRACE(testing::Message() << quality << " " << w << "x" << h);
        gfx2d::Bitmap scalar = ResizeImage(source, quality, w, h, gfx2d::IRect::MakeWH(w, h),
                                           ConvolveKernels::kScalar);
        gfx2d::Bitmap sse2 =
            ResizeImage(source, quality, w, h, gfx2d::IRect::MakeWH(w, h), ConvolveKernels::kSse2);
        ASSERT_FALSE(scalar.IsNull());
        EXPECT_TRUE(SamePixels(scalar, sse2));
        for (int32_t y = 0; y < h; ++y) {
          for (int32_t x = 0; x < w; ++x) {
            uint32_t px = scalar.GetRow32(y)[x];
            uint32_t a = px >> 24;
            if (alpha == gfx2d::AlphaType::kOpaque) {
              ASSERT_EQ(a, 255u);
            }
            // Premultiplied: no colour above alpha.
            for (int shift = 0; shift < 24; shift += 8) ASSERT_LE((px >> shift) & 0xff, a);
          }
        }
      }
    }
  }
}

TEST(ImageResizeTest, SubsetsAndBadSizes) {
  gfx2d::Bitmap source = RandomImage(40, 40, gfx2d::AlphaType::kPremul, 7);
  gfx2d::Bitmap whole = ResizeImage(source, kResizeLanczos3, 80, 80);
  gfx2d::Bitmap part =
      ResizeImage(source, kResizeLanczos3, 80, 80, gfx2d::IRect::MakeXYWH(10, 20, 30, 5));
  ASSERT_EQ(part.width(), 30);
  ASSERT_EQ(part.height(), 5);
  for (int32_t y = 0; y < 5; ++y) {
    // The subset starts at column 10 and row 20, so its row y is row y + 20 of the whole image, 10
    // * 4 = 40 bytes in.
    EXPECT_EQ(std::memcmp(part.GetRow(y), whole.GetRow(y + 20) + 40, 30 * 4), 0) << y;
  }
  // A subset reaching past the destination is clipped to it.
  gfx2d::Bitmap clipped =
      ResizeImage(source, kResizeLanczos3, 80, 80, gfx2d::IRect::MakeXYWH(70, 75, 50, 50));
  // Of the 50x50 asked for, 80 - 70 = 10 columns and 80 - 75 = 5 rows lie inside the destination.
  EXPECT_EQ(clipped.width(), 10);
  EXPECT_EQ(clipped.height(), 5);
  EXPECT_EQ(std::memcmp(clipped.GetRow(0), whole.GetRow(75) + 70 * 4, 10 * 4), 0);
  // Column 90 is already past the width of 80, so clipping leaves nothing.
  EXPECT_TRUE(
      ResizeImage(source, kResizeBox, 80, 80, gfx2d::IRect::MakeXYWH(90, 0, 5, 5)).IsNull());
  EXPECT_TRUE(ResizeImage(source, kResizeBox, 0, 10).IsNull());
  EXPECT_TRUE(ResizeImage(gfx2d::Bitmap(), kResizeBox, 10, 10).IsNull());
  // A destination whose byte count is past the limits gives an empty result at once.
  EXPECT_TRUE(ResizeImage(source, kResizeBox, INT32_MAX, INT32_MAX).IsNull());
}

TEST(ImageResizeTest, FiltersWithoutCoefficients) {
  // An all-zero x filter reads no source pixel: the row-group bound has a zero divisor and
  // every row goes through the single-row kernels; the pixels are 0 (alpha 255 when opaque).
  ConvolutionFilter x, y;
  int16_t zeros[2] = {0, 0};
  x.AddFilter(0, zeros, 2);
  x.PadValues(8);
  int16_t one = ConvolutionFilter::kOne;
  y.AddFilter(0, &one, 1);
  y.PadValues(8);
  EXPECT_EQ(x.filter(0).trimmed_length, 0);
  uint8_t source[8] = {10, 20, 30, 40, 50, 60, 70, 80};
  // Starts as ones so that the zero expected below proves the pixel was written.
  uint8_t out[4] = {1, 1, 1, 1};
  ConvolveImage(source, 8, false, x, y, 4, out);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[3], 255);
  // Leading and trailing zeros are trimmed into the offset.
  ConvolutionFilter trimmed;
  int16_t values[4] = {0, 100, 200, 0};
  trimmed.AddFilter(5, values, 4);
  // One leading zero moves the offset from 5 to 6 and the weights 100 and 200 remain, while length
  // still reports the four values passed in.
  EXPECT_EQ(trimmed.filter(0).offset, 6);
  EXPECT_EQ(trimmed.filter(0).trimmed_length, 2);
  EXPECT_EQ(trimmed.filter(0).length, 4);
}

}  // namespace
}  // namespace app
