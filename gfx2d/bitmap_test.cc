/*
 * Checks Bitmap through its public methods: pixels written by one call must come back from another
 * with the right layout, ownership and rounding. The tests share no state. Ownership is checked by
 * counting storage users or releases, while limits and conversions walk a table of cases, with
 * SCOPED_TRACE naming the row that fails.
 */
#include "gfx2d/bitmap.h"

#include <gtest/gtest.h>

namespace gfx2d {
namespace {

TEST(BitmapTest, UsageExample) {
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.Allocate(ImageInfo::MakeN32Premul(64, 32)));
  bitmap.EraseColor(0xff2040a0);
  EXPECT_EQ(bitmap.GetRow32(0)[0], 0xff2040a0u);
  // 64 pixels of 4 bytes, with no padding because Allocate was given no row bytes.
  EXPECT_EQ(bitmap.row_bytes(), 256u);
  EXPECT_EQ(bitmap.ComputeByteSize(), 256u * 32);
  Bitmap copy;
  ASSERT_TRUE(bitmap.CopyTo(ColorType::kRgba8888, &copy));
  EXPECT_FALSE(copy.SharesPixelsWith(bitmap));
  EXPECT_EQ(copy.pixels()[0], 0x20);  // R first in memory
  EXPECT_EQ(copy.GetColor(63, 31), 0xff2040a0u);
}

TEST(BitmapTest, CopiesSharePixels) {
  Bitmap a;
  ASSERT_TRUE(a.Allocate(ImageInfo::MakeN32Premul(2, 2)));
  Bitmap b = a;
  EXPECT_TRUE(b.SharesPixelsWith(a));
  EXPECT_EQ(a.StorageUseCount(), 2);
  b.EraseColor(0xffffffff);
  // The fill went through b, so reading it from a shows that both use one storage.
  EXPECT_EQ(a.GetColor(1, 1), 0xffffffffu);
  Bitmap deep;
  ASSERT_TRUE(a.DeepCopy(&deep));
  EXPECT_FALSE(deep.SharesPixelsWith(a));
}

// context points at the test's int counter, which has to outlive the handles to the installed
// pixels.
void CountRelease(void* pixels, void* context) {
  EXPECT_NE(pixels, nullptr);
  ++*static_cast<int*>(context);
}

TEST(BitmapTest, InstalledPixelsAreSharedAndReleasedOnce) {
  uint32_t words[2 * 3] = {};
  int releases = 0;
  {
    Bitmap bitmap;
    ASSERT_TRUE(
        bitmap.InstallPixels(ImageInfo::MakeN32Premul(2, 3), words, 8, &CountRelease, &releases));
    bitmap.EraseColor(0xff102030);
    // Rows are 8 bytes, or two words, so word 5 is the pixel at x = 1, y = 2, the last one.
    EXPECT_EQ(words[5], 0xff102030u);
    Bitmap copy = bitmap;
    EXPECT_TRUE(copy.SharesPixelsWith(bitmap));
    bitmap.Reset();
    // copy still holds the pixels; the release waits for the closing brace, where the last handle
    // goes.
    EXPECT_EQ(releases, 0);
  }
  EXPECT_EQ(releases, 1);

  // A refused install releases at once, so the caller cleans up nothing.
  Bitmap refused;
  // Two 4-byte pixels need 8 bytes a row, so 4 is refused.
  EXPECT_FALSE(
      refused.InstallPixels(ImageInfo::MakeN32Premul(2, 3), words, 4, &CountRelease, &releases));
  EXPECT_TRUE(refused.IsNull());
  EXPECT_EQ(releases, 2);
  EXPECT_FALSE(refused.InstallPixels(ImageInfo::MakeN32Premul(2, 3), nullptr, 8, nullptr, nullptr));
}

TEST(BitmapTest, AllocationLimits) {
  // The last case passes the side limit but needs 32768 × 32768 × 4 = 2^32 bytes, past the
  // kMaxByteSize of 2^30.
  struct Case {
    ImageInfo info;
    uint64_t row_bytes;
    bool allocates;
  } cases[] = {
      {ImageInfo::MakeN32Premul(0, 0), 0, true},
      {ImageInfo::MakeN32Premul(-1, 4), 0, false},
      {ImageInfo::MakeN32Premul(4, -1), 0, false},
      {ImageInfo::Make(4, 4, ColorType::kUnknown, AlphaType::kPremul), 0, false},
      {ImageInfo::MakeN32Premul(4, 4), 8, false},  // rows shorter than the pixels
      {ImageInfo::MakeN32Premul(4, 4), 64, true},
      {ImageInfo::MakeN32Premul(Bitmap::kMaxDimension + 1, 1), 0, false},
      {ImageInfo::MakeN32Premul(Bitmap::kMaxDimension, Bitmap::kMaxDimension), 0, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.info.width << "x" << test.info.height);
    Bitmap bitmap;
    EXPECT_EQ(bitmap.Allocate(test.info, test.row_bytes), test.allocates);
    EXPECT_EQ(bitmap.IsNull(), !test.allocates);
  }
}

// The expected words show what a type loses. In kRgb565 blue 0x80 becomes 16 of 31 and reads back
// as 132, or 0x84; kArgb4444 returns its colour intact because each channel repeats one hex digit;
// kAlpha8 keeps alpha alone.
TEST(BitmapTest, ColorTypeConversions) {
  struct Case {
    ColorType type;
    int32_t bytes;
    uint32_t color;     // written, unpremultiplied
    uint32_t expected;  // read back after a trip through the type
  } cases[] = {
      {ColorType::kAlpha8, 1, 0x80ff0000, 0x80000000},
      {ColorType::kRgb565, 2, 0xff10ff80, 0xff10ff84},
      {ColorType::kArgb4444, 2, 0xff11ee77, 0xff11ee77},
      {ColorType::kRgba8888, 4, 0xff123456, 0xff123456},
      {ColorType::kRgb888x, 4, 0xff123456, 0xff123456},
      {ColorType::kBgra8888, 4, 0xff123456, 0xff123456},
      {ColorType::kRgba1010102, 4, 0xff123456, 0xff123456},
      {ColorType::kBgra1010102, 4, 0xff123456, 0xff123456},
      {ColorType::kRgb101010x, 4, 0xff123456, 0xff123456},
      {ColorType::kBgr101010x, 4, 0xff123456, 0xff123456},
      {ColorType::kGray8, 1, 0xff808080, 0xff808080},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(static_cast<int>(test.type));
    EXPECT_EQ(BytesPerPixel(test.type), test.bytes);
    Bitmap source;
    ASSERT_TRUE(source.Allocate(ImageInfo::Make(3, 2, kN32ColorType, AlphaType::kUnpremul)));
    source.EraseColor(test.color);
    Bitmap converted;
    ASSERT_TRUE(source.CopyTo(test.type, &converted));
    EXPECT_EQ(converted.color_type(), test.type);
    Bitmap back;
    ASSERT_TRUE(converted.CopyTo(kN32ColorType, &back));
    EXPECT_EQ(back.GetColor(2, 1), test.expected);
  }
  Bitmap null_bitmap, out;
  EXPECT_FALSE(null_bitmap.CopyTo(ColorType::kRgba8888, &out));
}

TEST(BitmapTest, Premultiplication) {
  // 128 × 128 / 255 = 64.25 rounds to 0x40; going back, 64 × 255 / 128 = 127.5 rounds up to 0x80.
  EXPECT_EQ(PremultiplyColor(0x80ff8000), 0x80804000u);
  EXPECT_EQ(UnpremultiplyColor(0x80804000), 0x80ff8000u);
  EXPECT_EQ(UnpremultiplyColor(0x00123456), 0u);
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.Allocate(ImageInfo::MakeN32Premul(1, 1)));
  bitmap.EraseColor(0x80ff8000);
  EXPECT_EQ(bitmap.GetRow32(0)[0], 0x80804000u);  // stored premultiplied
  EXPECT_EQ(bitmap.GetColor(0, 0), 0x80ff8000u);  // read back straight
  EXPECT_EQ(bitmap.GetColor(1, 0), 0u);           // outside
}

}  // namespace
}  // namespace gfx2d
