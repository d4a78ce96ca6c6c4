/*
 * Builds image sets from flat-coloured bitmaps and checks what comes back through ImageValue. The
 * first test walks the usual path: fill a set, wrap it, read a bitmap, resize, read again. The
 * later ones cover sharing between copies, the choice of a representation by scale, sizes and
 * crops, and PNG output. Sizes are given in scale-1 units, so an expected pixel count is that size
 * times the representation's scale.
 */
#include "runtime_base/media/image_value.h"

#include <gtest/gtest.h>

#include "gfx2d/png_codec.h"

namespace runtime_base {
namespace {

// EXPECT_TRUE reports a failed allocation but does not stop the calling test.
gfx2d::Bitmap FlatBitmap(int32_t width, int32_t height, uint32_t argb) {
  gfx2d::Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height)));
  bitmap.EraseColor(argb);
  return bitmap;
}

TEST(ImageValueTest, UsageExample) {
  ImageRepresentationSet set;
  set.AddRepresentation({FlatBitmap(16, 16, 0xffff0000), 1.0f});
  set.AddRepresentation({FlatBitmap(32, 32, 0xff00ff00), 2.0f});
  ImageValue image(set);
  EXPECT_EQ(image.GetBitmap().width(), 16);
  ImageValue half(image.GetRepresentationSet().Resized(ResizeMethod::kBest, 8, 8));
  ASSERT_EQ(half.GetRepresentationSet().representations().size(), 2u);
  // The 8 by 8 asked for is the size at scale 1, so the scale-2 bitmap shrinks from 32 to 16
  // pixels.
  EXPECT_EQ(half.GetRepresentationSet().GetRepresentation(2.0f)->bitmap.width(), 16);
  EXPECT_EQ(half.GetSize(), (ImageSize{8, 8}));
}

TEST(ImageValueTest, CopiesShareTheSet) {
  ImageValue empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_FALSE(empty.HasBitmapSet());
  EXPECT_TRUE(empty.GetBitmap().IsNull());
  ImageRepresentationSet set;
  ImageValue image(set);
  EXPECT_TRUE(image.IsEmpty());  // a set without representations
  ImageValue copy = image;
  // Added after both values were made: they see it because they share the set's storage.
  set.AddRepresentation({FlatBitmap(4, 3, 0xffffffff), 1.0f});
  EXPECT_FALSE(copy.IsEmpty());
  EXPECT_TRUE(copy.GetRepresentationSet().SharesStorageWith(set));
  EXPECT_EQ(copy.GetSize(), (ImageSize{4, 3}));
  // A null bitmap adds nothing; the same scale replaces.
  set.AddRepresentation({gfx2d::Bitmap(), 3.0f});
  set.AddRepresentation({FlatBitmap(5, 5, 0xff000000), 1.0f});
  EXPECT_EQ(set.representations().size(), 1u);
  EXPECT_EQ(image.GetBitmap().width(), 5);
}

TEST(ImageValueTest, RepresentationChoice) {
  ImageRepresentationSet set;
  set.AddRepresentation({FlatBitmap(20, 20, 0), 2.0f});
  set.AddRepresentation({FlatBitmap(15, 15, 0), 1.5f});
  struct Case {
    float asked;
    // The smallest scale not below the one asked wins, so 1.75 gives 2.0; when none is large
    // enough, as for 4.0, the largest is given.
    float given;
  } cases[] = {{1.5f, 1.5f}, {1.0f, 1.5f}, {1.75f, 2.0f}, {4.0f, 2.0f}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.asked);
    EXPECT_EQ(set.GetRepresentation(test.asked)->scale, test.given);
  }
  // Both bitmaps describe the same size: 20 / 2.0 and 15 / 1.5 are 10.
  EXPECT_EQ(set.GetSize(), (ImageSize{10, 10}));
  EXPECT_EQ(ImageRepresentationSet().GetRepresentation(1.0f), nullptr);
}

TEST(ImageValueTest, SizeScalingAndCropping) {
  // 100 * 0.333 is 33.3, which becomes 33; a negative scale gives 0.
  EXPECT_EQ(ScaleSizeToWholePixels({100, 50}, 0.333, 1), (ImageSize{33, 50}));
  EXPECT_EQ(ScaleSizeToWholePixels({100, 50}, -1, 0), (ImageSize{0, 0}));
  ImageRepresentationSet set;
  set.AddRepresentation({FlatBitmap(10, 10, 0), 1.0f});
  set.AddRepresentation({FlatBitmap(20, 20, 0), 2.0f});
  ImageRepresentationSet cropped = set.Cropped(2, 3, 4, 5);
  EXPECT_EQ(cropped.GetRepresentation(1.0f)->bitmap.width(), 4);
  // The crop's height of 5 covers 10 pixel rows at scale 2.
  EXPECT_EQ(cropped.GetRepresentation(2.0f)->bitmap.height(), 10);
  EXPECT_TRUE(set.Resized(ResizeMethod::kGood, 0, 5).IsEmpty());
}

TEST(ImageValueTest, PngBytesAtScale1) {
  ImageValue image = ImageValue::FromBitmap(FlatBitmap(6, 6, 0xff102030));
  auto png = image.GetPngBytesAtScale1();
  gfx2d::Bitmap decoded;
  ASSERT_TRUE(gfx2d::DecodePng(png->data(), png->size(), &decoded));
  EXPECT_EQ(decoded.GetColor(5, 5), 0xff102030u);
  // Only a scale-1 representation has them.
  ImageRepresentationSet set;
  set.AddRepresentation({FlatBitmap(4, 4, 0), 2.0f});
  // The result is dereferenced unchecked, so a value without such bytes must still return a
  // non-null, empty object.
  EXPECT_TRUE(ImageValue(set).GetPngBytesAtScale1()->empty());
  EXPECT_TRUE(ImageValue().GetPngBytesAtScale1()->empty());
}

}  // namespace
}  // namespace runtime_base
