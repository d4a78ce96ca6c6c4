/*
 * Checks paints, image filters, colour filters and images against values worked out by hand.
 * Bounds tests start from a 10 x 10 rectangle and follow how far each filter spreads it, while
 * pixel tests apply filters to tiny bitmaps and compare single pixels, origins or channel totals.
 * The tests share no state. ASSERT guards the steps whose failure would make the following lines
 * dereference null or read unallocated pixels, and EXPECT covers the rest.
 */
#include "gfx2d/paint.h"

#include <gtest/gtest.h>

#include "gfx2d/image.h"

namespace gfx2d {
namespace {

TEST(PaintTest, DefaultsAndFastBounds) {
  Paint paint;
  EXPECT_EQ(paint.color(), kColorBlack);
  EXPECT_EQ(paint.blend_mode(), BlendMode::kSrcOver);
  EXPECT_EQ(paint.style(), Paint::Style::kFill);
  EXPECT_EQ(paint.stroke_width(), 0);
  EXPECT_EQ(paint.stroke_miter(), 4);
  EXPECT_FALSE(paint.anti_alias());
  EXPECT_EQ(paint.filter_quality(), FilterQuality::kNone);
  EXPECT_TRUE(paint.IsSrcOverOpaqueFill());
  Rect shape = Rect::MakeWH(10, 10);
  EXPECT_EQ(paint.ComputeFastBounds(shape), shape);

  paint.SetStyle(Paint::Style::kStroke);
  paint.SetStrokeWidth(2);
  paint.SetStrokeJoin(Paint::Join::kRound);
  // A stroke of width 2 reaches 1 beyond the outline on each side, so 0 becomes -1 and 10 becomes
  // 11.
  EXPECT_EQ(paint.ComputeFastBounds(shape), Rect::MakeLTRB(-1, -1, 11, 11));
  paint.SetStrokeWidth(-3);  // ignored
  EXPECT_EQ(paint.stroke_width(), 2);

  Paint blurred;
  blurred.SetImageFilter(ImageFilter::MakeBlur(2, 1, nullptr));
  EXPECT_TRUE(blurred.CanComputeFastBounds());
  // The blur spreads three sigmas a side: 3 * 2 = 6 across and 3 * 1 = 3 down, giving -6 to 16 and
  // -3 to 13.
  EXPECT_EQ(blurred.ComputeFastBounds(shape), Rect::MakeLTRB(-6, -3, 16, 13));
}

// Each case pairs a filter with the bounds expected for the source rectangle. For the shadow, the
// copy moved by 4 and blurred by 3 covers 1 to 17 across and -3 to 13 down, and the union with the
// source pulls the left edge back to 0. In the merge the null input stands for the unfiltered
// source. The compose case blurs first, to -3 to 13, then shifts by 1.
TEST(ImageFilterTest, FastBoundsOfEveryNode) {
  Rect src = Rect::MakeWH(10, 10);
  // Four rows of five, one row per output channel, the fifth column being a constant. The last row
  // ignores the input alpha and yields 1, so even transparent pixels get colour and the filter has
  // no finite extent.
  float opaque_alpha[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  auto colouring = ColorFilter::MakeMatrix(opaque_alpha);  // alpha := 1 everywhere
  ASSERT_TRUE(colouring->AffectsTransparentBlack());
  struct Case {
    const char* name;
    ImageFilter::Ref filter;
    Rect bounds;
    bool bounded;
  } cases[] = {
      {"offset", ImageFilter::MakeOffset(5, -2, nullptr), Rect::MakeLTRB(5, -2, 15, 8), true},
      {"shadow", ImageFilter::MakeDropShadow(4, 0, 1, 1, 0xff000000, false, nullptr),
       Rect::MakeLTRB(0, -3, 17, 13), true},
      {"shadow only", ImageFilter::MakeDropShadow(4, 0, 0, 0, 0xff000000, true, nullptr),
       Rect::MakeLTRB(4, 0, 14, 10), true},
      {"merge", ImageFilter::MakeMerge({ImageFilter::MakeOffset(20, 0, nullptr), nullptr}),
       Rect::MakeLTRB(0, 0, 30, 10), true},
      {"compose",
       ImageFilter::MakeCompose(ImageFilter::MakeOffset(1, 0, nullptr),
                                ImageFilter::MakeBlur(1, 0, nullptr)),
       Rect::MakeLTRB(-2, 0, 14, 10), true},
      {"matrix", ImageFilter::MakeMatrix(Matrix::MakeScale(2, 3), FilterQuality::kLow, nullptr),
       Rect::MakeWH(20, 30), true},
      {"colours transparent black",
       ImageFilter::MakeBlur(1, 1, ImageFilter::MakeColorFilter(colouring, nullptr)), src, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.filter);
    EXPECT_EQ(c.filter->CanComputeFastBounds(), c.bounded);
    // An unbounded filter has no meaningful rectangle, so the bounds in its case are only a filler
    // and are not compared.
    if (c.bounded) {
      EXPECT_EQ(c.filter->ComputeFastBounds(src), c.bounds);
    }
  }
  // A negative sigma and a matrix that cannot be inverted are refused at creation with a null
  // filter.
  EXPECT_FALSE(ImageFilter::MakeBlur(-1, 0, nullptr));
  EXPECT_FALSE(ImageFilter::MakeMatrix(Matrix::MakeScale(0, 1), FilterQuality::kLow, nullptr));
}

TEST(ColorFilterTest, MatrixModeTableCompose) {
  // Red is taken from the third input and blue from the first, so 0x10 and 0x30 trade places while
  // green and alpha pass through.
  float swap_rb[20] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  auto swap = ColorFilter::MakeMatrix(swap_rb);
  EXPECT_EQ(swap->FilterColor(0xff102030), 0xff302010u);
  // Offsets are in [0, 1] units and results clamp.
  float brighten[20] = {1, 0, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  // 0xa0 is about 0.63; adding 0.5 gives 1.13, which clamps to 0xff.
  EXPECT_EQ(ColorFilter::MakeMatrix(brighten)->FilterColor(0xffa00000), 0xffff0000u);
  EXPECT_FALSE(swap->AffectsTransparentBlack());

  auto tint = ColorFilter::MakeMode(0xff00ff00, BlendMode::kSrcIn);
  // Source-in keeps the green of the filter colour and scales its alpha by that of the input,
  // hence 0x80.
  EXPECT_EQ(tint->FilterColor(0x80123456), 0x8000ff00u);

  uint8_t identity[256], invert[256];
  for (int i = 0; i < 256; ++i) {
    identity[i] = static_cast<uint8_t>(i);
    invert[i] = static_cast<uint8_t>(255 - i);
  }
  // The tables come in the order alpha, red, green, blue. Only red is inverted here: 0xff - 0x20 =
  // 0xdf.
  auto table = ColorFilter::MakeTable(identity, invert, identity, identity);
  EXPECT_EQ(table->FilterColor(0xff204060), 0xffdf4060u);

  // Compose applies the inner filter first.
  auto composed = ColorFilter::MakeCompose(table, swap);
  // The swap turns 204060 into 604020, then the table inverts red: 0xff - 0x60 = 0x9f. The
  // opposite order would give 6040df.
  EXPECT_EQ(composed->FilterColor(0xff204060), 0xff9f4020u);
  EXPECT_EQ(ColorFilter::MakeCompose(nullptr, swap), swap);

  Bitmap bitmap;
  ASSERT_TRUE(bitmap.Allocate(ImageInfo::MakeN32Premul(1, 1)));
  bitmap.GetRow32(0)[0] = 0x80402010;  // premultiplied
  swap->FilterBitmap(&bitmap);
  EXPECT_EQ(bitmap.GetRow32(0)[0], 0x80102040u);
}

TEST(ImageFilterTest, BlurKeepsTheTotal) {
  DeviceImage src;
  ASSERT_TRUE(src.bitmap.Allocate(ImageInfo::MakeN32Premul(8, 8)));
  src.origin = {10, 20};
  uint64_t before[4] = {}, after[4] = {};
  for (int y = 2; y < 6; ++y) {
    // Eight pixels are set, so the totals before the blur are 2040 for alpha, 1536 for red, 1024
    // for green and 512 for blue.
    for (int x = 3; x < 5; ++x) src.bitmap.GetRow32(y)[x] = 0xffc08040;
  }
  // Adds to `out` without clearing it, so both arrays must start at zero. Index 0 is the lowest
  // byte, blue, and index 3 is alpha.
  auto sum = [](const Bitmap& b, uint64_t* out) {
    for (int y = 0; y < b.height(); ++y) {
      for (int x = 0; x < b.width(); ++x) {
        for (int c = 0; c < 4; ++c) out[c] += (b.GetRow32(y)[x] >> (8 * c)) & 0xff;
      }
    }
  };
  sum(src.bitmap, before);
  auto blur = ImageFilter::MakeBlur(1.5f, 1.5f, nullptr);
  DeviceImage out = blur->Apply(src, Matrix());
  // Three sigmas are 4.5, taken up to 5 pixels a side: the origin goes from (10, 20) to (5, 15)
  // and the width from 8 to 18.
  EXPECT_EQ(out.origin, (IPoint{5, 15}));
  EXPECT_EQ(out.bitmap.width(), 18);
  sum(out.bitmap, after);
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    // Each of the 18 columns keeps its total to within one level.
    EXPECT_NEAR(static_cast<double>(after[c]), static_cast<double>(before[c]), 18);
  }
  // Under a 2x canvas matrix the sigma doubles: the result grows by 9 pixels a side.
  EXPECT_EQ(blur->Apply(src, Matrix::MakeScale(2, 2)).bitmap.width(), 8 + 2 * 9);
}

TEST(ImageFilterTest, ShadowOffsetAndMatrixPixels) {
  DeviceImage src;
  ASSERT_TRUE(src.bitmap.Allocate(ImageInfo::MakeN32Premul(2, 2)));
  // One pixel of four is written; the zero pixels expected below count on Allocate clearing the
  // others.
  src.bitmap.GetRow32(0)[0] = 0xffffffff;
  auto shadow = ImageFilter::MakeDropShadow(2, 0, 0, 0, 0xff0000ff, false, nullptr);
  DeviceImage out = shadow->Apply(src, Matrix());
  EXPECT_EQ(out.origin, (IPoint{0, 0}));
  ASSERT_EQ(out.bitmap.width(), 4);
  EXPECT_EQ(out.bitmap.GetRow32(0)[0], 0xffffffffu);  // the source over its shadow
  EXPECT_EQ(out.bitmap.GetRow32(0)[2], 0xff0000ffu);  // the shadow, moved by 2
  EXPECT_EQ(out.bitmap.GetRow32(0)[1], 0u);

  DeviceImage moved = ImageFilter::MakeOffset(3, 4, nullptr)->Apply(src, Matrix::MakeScale(2, 1));
  // The offset is in canvas units, so the matrix scales it: 3 * 2 = 6 across and 4 * 1 = 4 down.
  EXPECT_EQ(moved.origin, (IPoint{6, 4}));
  // A huge offset stops far outside any device instead of overflowing the origin.
  DeviceImage far = ImageFilter::MakeOffset(3e38f, -3e38f, nullptr)->Apply(src, Matrix());
  EXPECT_EQ(far.origin, (IPoint{1 << 24, -(1 << 24)}));

  DeviceImage scaled =
      ImageFilter::MakeMatrix(Matrix::MakeScale(2, 2), FilterQuality::kNone, nullptr)
          ->Apply(src, Matrix());
  ASSERT_EQ(scaled.bitmap.width(), 4);
  // The white source pixel covers output pixels 0 and 1 on both axes; pixel (2, 2) comes from the
  // transparent source pixel (1, 1).
  EXPECT_EQ(scaled.bitmap.GetRow32(1)[1], 0xffffffffu);
  EXPECT_EQ(scaled.bitmap.GetRow32(2)[2], 0u);
}

TEST(ImageTest, IdsAndLazyGeneration) {
  class Counting : public ImageGenerator {
   public:
    explicit Counting(int* calls) : calls_(calls) {}
    ImageInfo info() const override { return ImageInfo::MakeN32Premul(3, 2); }
    bool GeneratePixels(Bitmap* out) override {
      ++*calls_;
      return out->Allocate(info());
    }

   private:
    // Points at the test's own counter, because the image takes the generator over and the test
    // can no longer reach it.
    int* calls_;
  };
  int calls = 0;
  auto lazy = Image::MakeFromGenerator(std::make_unique<Counting>(&calls));
  ASSERT_TRUE(lazy);
  EXPECT_TRUE(lazy->IsLazyGenerated());
  EXPECT_EQ(calls, 0);
  EXPECT_NE(lazy->GetPixels(), nullptr);
  EXPECT_NE(lazy->GetPixels(), nullptr);
  // The second GetPixels must reuse the pixels of the first, so the generator runs once.
  EXPECT_EQ(calls, 1);
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.Allocate(ImageInfo::MakeN32Premul(1, 1)));
  auto raster = Image::MakeFromBitmap(bitmap);
  EXPECT_FALSE(raster->IsLazyGenerated());
  EXPECT_NE(raster->unique_id(), lazy->unique_id());
  EXPECT_NE(raster->unique_id(), 0u);
  // An empty bitmap and three bytes that form no encoded image both yield null.
  EXPECT_FALSE(Image::MakeFromBitmap(Bitmap()));
  EXPECT_FALSE(Image::MakeFromEncoded({1, 2, 3}));
}

}  // namespace
}  // namespace gfx2d
