// Gaussian blurs of device images: the sampled kernel for small deviations and the three box
// passes for large ones keep what they spread, spread it symmetrically and as far as a Gaussian.

#include "gfx2d/image_filter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gfx2d {
namespace {

// A `size` x `size` opaque white square at the origin.
DeviceImage Square(int32_t size) {
  DeviceImage image;
  EXPECT_TRUE(image.bitmap.Allocate(ImageInfo::MakeN32Premul(size, size)));
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) image.bitmap.GetRow32(y)[x] = 0xFFFFFFFFu;
  }
  return image;
}

int64_t AlphaSum(const Bitmap& bitmap) {
  int64_t sum = 0;
  for (int32_t y = 0; y < bitmap.height(); ++y) {
    for (int32_t x = 0; x < bitmap.width(); ++x) sum += bitmap.GetRow32(y)[x] >> 24;
  }
  return sum;
}

uint32_t AlphaAt(const DeviceImage& image, int32_t x, int32_t y) {
  return image.bitmap.GetRow32(y - image.origin.y)[x - image.origin.x] >> 24;
}

TEST(GaussianBlurTest, KeepsWhatItSpreadsSymmetricallyAtEveryDeviation) {
  for (float sigma : {1.5f, 4.0f, 6.0f, 20.0f, 80.0f}) {
    SCOPED_TRACE(sigma);
    // A square as wide as four deviations, so that its middle stays well above zero.
    const int32_t size = 8 + 4 * static_cast<int32_t>(sigma);
    const DeviceImage source = Square(size);
    const DeviceImage blurred = GaussianBlur(source, sigma, sigma);
    // The output grows by about three deviations on each side, and no further.
    const int32_t grown = -blurred.origin.x;
    EXPECT_GE(grown, static_cast<int32_t>(2.5f * sigma));
    EXPECT_LE(grown, static_cast<int32_t>(3.5f * sigma) + 2);
    EXPECT_EQ(blurred.bitmap.width(), size + 2 * grown);
    // The total alpha stays within a level per column.
    EXPECT_NEAR(AlphaSum(blurred.bitmap), AlphaSum(source.bitmap), blurred.bitmap.width());
    // Mirrored about the square's centre, and falling off away from it.
    const int32_t d = size / 2 + static_cast<int32_t>(sigma);
    const int32_t lo = size / 2 - 1 - d;
    const int32_t hi = size / 2 + d;
    EXPECT_NEAR(AlphaAt(blurred, lo, size / 2), AlphaAt(blurred, hi, size / 2), 1);
    EXPECT_NEAR(AlphaAt(blurred, size / 2, lo), AlphaAt(blurred, size / 2, hi), 1);
    EXPECT_GT(AlphaAt(blurred, size / 2, size / 2), AlphaAt(blurred, lo, size / 2));
    EXPECT_GT(AlphaAt(blurred, lo, size / 2), 0u);
  }
}

TEST(GaussianBlurTest, BoxPassesFollowTheGaussianProfile) {
  // A wide edge blurred by a large deviation: across the edge the alpha follows the Gaussian's
  // integral, half at the edge and about 84% one deviation inside.
  constexpr float kSigma = 12;
  DeviceImage source;
  ASSERT_TRUE(source.bitmap.Allocate(ImageInfo::MakeN32Premul(200, 4)));
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 200; ++x) source.bitmap.GetRow32(y)[x] = x >= 100 ? 0xFF000000u : 0;
  }
  const DeviceImage blurred = GaussianBlur(source, kSigma, 0);
  const auto at = [&](int32_t x) { return static_cast<int>(AlphaAt(blurred, x, 2)); };
  EXPECT_NEAR(at(100), 128, 8);
  EXPECT_NEAR(at(100 + static_cast<int32_t>(kSigma)), 214, 10);
  EXPECT_NEAR(at(100 - static_cast<int32_t>(kSigma)), 41, 10);
}

// A graph run for only part of its output gives, inside that part, what the whole run gives
// there (up to the blur's rounding, which carries down each column), and nothing outside it.
TEST(ImageFilterTest, AGraphRunForAnAreaDrawsThereWhatTheWholeRunDraws) {
  using Ref = ImageFilter::Ref;
  const Ref blur = ImageFilter::MakeBlur(6, 6, nullptr);
  struct Case {
    const char* name;
    Ref filter;
    Matrix ctm;
  } cases[] = {
      {"blur then shadow", ImageFilter::MakeDropShadow(30, 20, 4, 4, 0xFF000000u, false, blur),
       Matrix()},
      {"offset then blur", ImageFilter::MakeBlur(3, 3, ImageFilter::MakeOffset(15, -10, nullptr)),
       Matrix()},
      {"scaled shadow alone",
       ImageFilter::MakeDropShadow(-12, 8, 2, 2, 0xFF000000u, true, nullptr),
       Matrix::MakeScale(2, 2)},
      {"matrix over blur",
       ImageFilter::MakeCompose(ImageFilter::MakeMatrix(Matrix::MakeTranslate(7, 3),
                                                        FilterQuality::kNone, nullptr),
                                blur),
       Matrix()},
  };
  DeviceImage source = Square(24);
  source.origin = {40, 40};
  const Rect need = Rect::MakeLTRB(50, 30, 90, 75);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.filter, nullptr);
    const DeviceImage whole = c.filter->Apply(source, c.ctm);
    const DeviceImage cut = c.filter->Apply(source, c.ctm, need);
    const auto alpha = [](const DeviceImage& image, int32_t x, int32_t y) -> int {
      const int32_t dx = x - image.origin.x, dy = y - image.origin.y;
      if (dx < 0 || dy < 0 || dx >= image.bitmap.width() || dy >= image.bitmap.height()) return 0;
      return static_cast<int>(image.bitmap.GetRow32(dy)[dx] >> 24);
    };
    EXPECT_GE(cut.origin.x, 50);
    EXPECT_GE(cut.origin.y, 30);
    EXPECT_LE(cut.origin.x + cut.bitmap.width(), 90);
    EXPECT_LE(cut.origin.y + cut.bitmap.height(), 75);
    int64_t drawn = 0;
    for (int32_t y = 30; y < 75; ++y) {
      for (int32_t x = 50; x < 90; ++x) {
        ASSERT_NEAR(alpha(cut, x, y), alpha(whole, x, y), 1) << x << "," << y;
        drawn += alpha(cut, x, y);
      }
    }
    EXPECT_GT(drawn, 0);
  }
}

}  // namespace
}  // namespace gfx2d
