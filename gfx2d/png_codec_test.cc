#include "gfx2d/png_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace gfx2d {
namespace {

Bitmap MakeGradient(int32_t width, int32_t height, bool opaque) {
  Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(ImageInfo::MakeN32Premul(width, height)));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint32_t alpha = opaque ? 255 : static_cast<uint32_t>((x * 255) / (width - 1));
      bitmap.GetRow32(y)[x] = PremultiplyColor(ColorArgb(alpha, x & 255, y & 255, 0x40));
    }
  }
  if (opaque) bitmap.SetAlphaType(AlphaType::kOpaque);
  return bitmap;
}

TEST(PngCodecTest, RoundTripKeepsPixels) {
  for (bool opaque : {false, true}) {
    SCOPED_TRACE(opaque);
    Bitmap bitmap = MakeGradient(37, 11, opaque);
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePng(bitmap, &png));
    EXPECT_EQ(png[1], 'P');
    Bitmap decoded;
    ASSERT_TRUE(DecodePng(png.data(), png.size(), &decoded));
    EXPECT_EQ(decoded.width(), 37);
    EXPECT_EQ(decoded.height(), 11);
    EXPECT_EQ(decoded.color_type(), kN32ColorType);
    EXPECT_TRUE(decoded.IsPremultiplied());
    for (int32_t y = 0; y < 11; ++y) {
      for (int32_t x = 0; x < 37; ++x) {
        // Straight alpha in the file: the premultiplied words survive exactly.
        ASSERT_EQ(decoded.GetRow32(y)[x], bitmap.GetRow32(y)[x]) << x << "," << y;
      }
    }
  }
}

TEST(PngCodecTest, OtherColorTypesEncode) {
  Bitmap source = MakeGradient(5, 5, true);
  Bitmap rgba;
  ASSERT_TRUE(source.CopyTo(ColorType::kRgba8888, &rgba));
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePng(rgba, &png));
  Bitmap decoded;
  ASSERT_TRUE(DecodePng(png.data(), png.size(), &decoded));
  EXPECT_EQ(decoded.GetColor(3, 4), source.GetColor(3, 4));
}

TEST(PngCodecTest, RefusesWhatIsNoImage) {
  Bitmap bitmap = MakeGradient(8, 8, false);
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePng(bitmap, &png));
  const std::string garbage = "not a png at all";
  struct Case {
    const char* name;
    const void* data;
    size_t size;
  } cases[] = {
      {"null", nullptr, 0},
      {"garbage", garbage.data(), garbage.size()},
      {"signature only", png.data(), 8},
      {"cut in the pixels", png.data(), png.size() - 20},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Bitmap out = MakeGradient(2, 2, true);
    EXPECT_FALSE(DecodePng(test.data, test.size, &out));
    EXPECT_EQ(out.width(), 2);  // untouched
  }
  std::vector<uint8_t> untouched = {1, 2, 3};
  EXPECT_FALSE(EncodePng(Bitmap(), &untouched));
  EXPECT_EQ(untouched.size(), 3u);
}

// The PNG chunk checksum (CRC-32, reflected, polynomial 0xedb88320).
uint32_t ChunkCrc(const uint8_t* data, size_t size) {
  uint32_t crc = 0xffffffffu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A header claiming far more pixels than the file's bytes could hold is refused at once, before
// a gigabyte of pixel memory is taken for it.
TEST(PngCodecTest, RefusesSizesItsBytesCannotHold) {
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePng(MakeGradient(2, 2, false), &png));
  auto claim = [&](uint32_t width, uint32_t height) {
    std::vector<uint8_t> patched = png;
    for (int i = 0; i < 4; ++i) {
      patched[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
      patched[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    uint32_t crc = ChunkCrc(patched.data() + 12, 17);
    for (int i = 0; i < 4; ++i) patched[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return patched;
  };
  std::vector<uint8_t> same = claim(2, 2);
  Bitmap bitmap;
  EXPECT_TRUE(DecodePng(same.data(), same.size(), &bitmap));  // the patching itself is sound
  std::vector<uint8_t> huge = claim(16000, 16000);
  EXPECT_FALSE(DecodePng(huge.data(), huge.size(), &bitmap));
  EXPECT_EQ(bitmap.width(), 2);
}

}  // namespace
}  // namespace gfx2d
