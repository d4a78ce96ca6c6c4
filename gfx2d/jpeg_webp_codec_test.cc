/*
 * Round-trips small bitmaps through the JPEG and WebP encoders and decoders, then feeds the
 * decoders cut, damaged and foreign bytes. Lossy results are compared channel by channel within a
 * slack, lossless ones as exact pixel words. The refusal tests pass in a 2 x 2 bitmap and check
 * that it is still 2 wide, so a failed decode that resized its output would show.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "gfx2d/jpeg_codec.h"
#include "gfx2d/webp_codec.h"

namespace gfx2d {
namespace {

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros return void and cannot stand in a
// function that returns a value.
Bitmap MakeFlat(int32_t width, int32_t height, uint32_t argb) {
  Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(ImageInfo::MakeN32Premul(width, height)));
  bitmap.EraseColor(argb);
  return bitmap;
}

// Lossy codecs: each channel within `slack` of the original.
void ExpectNear(uint32_t actual, uint32_t expected, int slack) {
  for (int shift = 0; shift < 32; shift += 8) {
    // The channels become signed before the subtraction: 0x2e against 0x30 gives -2 and abs makes
    // it 2, where unsigned values would wrap.
    int a = static_cast<int>((actual >> shift) & 255);
    int e = static_cast<int>((expected >> shift) & 255);
    EXPECT_LE(abs(a - e), slack) << std::hex << actual << " vs " << expected;
  }
}

TEST(JpegCodecTest, RoundTrip) {
  Bitmap bitmap = MakeFlat(40, 24, 0xff3080c0);
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(EncodeJpeg(bitmap, 95, &jpeg));
  // 0xff 0xd8 is the start-of-image marker that opens a JPEG file.
  EXPECT_EQ(jpeg[0], 0xff);
  EXPECT_EQ(jpeg[1], 0xd8);
  Bitmap decoded;
  ASSERT_TRUE(DecodeJpeg(jpeg.data(), jpeg.size(), &decoded));
  EXPECT_EQ(decoded.width(), 40);
  EXPECT_EQ(decoded.height(), 24);
  EXPECT_TRUE(decoded.IsOpaque());
  ExpectNear(decoded.GetColor(20, 12), 0xff3080c0, 3);
  // Quality outside 0..100 is clamped, not refused.
  std::vector<uint8_t> low;
  EXPECT_TRUE(EncodeJpeg(bitmap, -5, &low));
  EXPECT_TRUE(EncodeJpeg(bitmap, 500, &low));
}

// Where the coded data of the first scan starts: just after the start-of-scan segment.
size_t ScanDataStart(const std::vector<uint8_t>& jpeg) {
  // The two bytes after the 0xff 0xda marker are a big-endian length that counts itself but not
  // the marker. With the marker at 600 and length bytes 0x00 0x0c, the data starts at 600 + 2 + 12
  // = 614. A result of 0 means no scan was found.
  for (size_t i = 2; i + 3 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xff && jpeg[i + 1] == 0xda) return i + 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
  }
  return 0;
}

// A file cut anywhere, or with corrupt coded data, is refused rather than read with made-up
// pixels for what is missing.
TEST(JpegCodecTest, CutAndCorruptFilesAreRefused) {
  Bitmap noisy;
  ASSERT_TRUE(noisy.Allocate(ImageInfo::MakeN32Premul(64, 48)));
  uint32_t seed = 12345;
  for (int32_t y = 0; y < 48; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      // Unsigned arithmetic wraps, so this gives the same noise on every run; noise compresses
      // badly, which yields the long coded data asserted below.
      seed = seed * 1103515245u + 12345u;
      // The shift leaves 24 bits, so alpha stays 0xff and any colour is valid as a premultiplied
      // pixel.
      noisy.GetRow32(y)[x] = 0xff000000u | (seed >> 8);
    }
  }
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(EncodeJpeg(noisy, 90, &jpeg));
  size_t scan = ScanDataStart(jpeg);
  ASSERT_GT(scan, 0u);
  ASSERT_GT(jpeg.size() - scan, 1000u);
  Bitmap whole;
  // The intact file must decode, or the refusals below would prove nothing about the cuts.
  ASSERT_TRUE(DecodeJpeg(jpeg.data(), jpeg.size(), &whole));

  // These cuts drop the whole end-of-image marker, drop half of it, leave no coded data, and leave
  // one byte of it.
  std::vector<size_t> cuts = {jpeg.size() - 2, jpeg.size() - 1, scan, scan + 1};
  // The file is over 1000 bytes long, so the step is at least 25 and the loop ends.
  for (size_t cut = 10; cut < jpeg.size(); cut += jpeg.size() / 40) cuts.push_back(cut);
  for (size_t cut : cuts) {
    SCOPED_TRACE(testing::Message() << "cut at " << cut << " of " << jpeg.size());
    Bitmap out = MakeFlat(2, 2, 0xffffffff);
    EXPECT_FALSE(DecodeJpeg(jpeg.data(), cut, &out));
    EXPECT_EQ(out.width(), 2);
  }

  struct Damage {
    const char* name;
    std::vector<uint8_t> bytes;  // written over the middle of the coded data
  } damages[] = {
      {"an end-of-image marker", {0xff, 0xd9}},
      {"a restart marker out of place", {0xff, 0xd3}},
      {"codes no table holds", {0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00}},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    std::vector<uint8_t> damaged = jpeg;
    std::copy(damage.bytes.begin(), damage.bytes.end(),
              damaged.begin() + static_cast<std::ptrdiff_t>((scan + jpeg.size()) / 2));
    Bitmap out = MakeFlat(2, 2, 0xffffffff);
    EXPECT_FALSE(DecodeJpeg(damaged.data(), damaged.size(), &out));
    EXPECT_EQ(out.width(), 2);
  }
}

TEST(WebpCodecTest, LosslessAndLossyRoundTrips) {
  Bitmap bitmap = MakeFlat(16, 9, 0x80ff4020);
  std::vector<uint8_t> lossless;
  ASSERT_TRUE(EncodeWebp(bitmap, -1, &lossless));
  Bitmap decoded;
  ASSERT_TRUE(DecodeWebp(lossless.data(), lossless.size(), &decoded));
  EXPECT_EQ(decoded.width(), 16);
  EXPECT_TRUE(decoded.IsPremultiplied());
  // Row 8, column 15 is the last pixel of the 16 x 9 image.
  EXPECT_EQ(decoded.GetRow32(8)[15], bitmap.GetRow32(8)[15]);
  std::vector<uint8_t> lossy;
  ASSERT_TRUE(EncodeWebp(MakeFlat(16, 9, 0xff204080), 90, &lossy));
  ASSERT_TRUE(DecodeWebp(lossy.data(), lossy.size(), &decoded));
  ExpectNear(decoded.GetColor(3, 3), 0xff204080, 6);
}

TEST(WebpCodecTest, StraightAlphaIsKeptWhenAskedFor) {
  Bitmap translucent;
  ASSERT_TRUE(translucent.Allocate(ImageInfo::MakeN32Premul(2, 2)));
  translucent.EraseColor(0x80FF0000);
  std::vector<uint8_t> webp;
  ASSERT_TRUE(EncodeWebp(translucent, -1, &webp));
  Bitmap straight;
  ASSERT_TRUE(DecodeWebp(webp.data(), webp.size(), AlphaType::kUnpremul, &straight));
  EXPECT_EQ(straight.alpha_type(), AlphaType::kUnpremul);
  // Red stays 0xff here, while the premultiplied decode of the same bytes below stores 255 x 128 /
  // 255 = 128, or 0x80.
  EXPECT_EQ(straight.GetRow32(1)[1], 0x80FF0000u);
  Bitmap premultiplied;
  ASSERT_TRUE(DecodeWebp(webp.data(), webp.size(), &premultiplied));
  EXPECT_TRUE(premultiplied.IsPremultiplied());
  EXPECT_EQ(premultiplied.GetRow32(1)[1], 0x80800000u);
}

TEST(JpegAndWebpCodecTest, RefuseWhatIsNoImage) {
  std::vector<uint8_t> jpeg, webp;
  ASSERT_TRUE(EncodeJpeg(MakeFlat(8, 8, 0xff000000), 80, &jpeg));
  ASSERT_TRUE(EncodeWebp(MakeFlat(8, 8, 0xff000000), 80, &webp));
  // Begins like a JPEG and holds WebP's RIFF tag, but not at the start where a WebP file has it.
  const std::string garbage = "\xff\xd8\xff garbage RIFF";
  struct Case {
    const char* name;
    const uint8_t* data;
    size_t size;
  } cases[] = {
      {"null", nullptr, 0},
      {"garbage", reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size()},
      {"jpeg header only", jpeg.data(), 20},
      {"webp header only", webp.data(), 20},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Bitmap out = MakeFlat(2, 2, 0xffffffff);
    EXPECT_FALSE(DecodeJpeg(test.data, test.size, &out));
    EXPECT_FALSE(DecodeWebp(test.data, test.size, &out));
    EXPECT_EQ(out.width(), 2);
  }
  std::vector<uint8_t> untouched;
  EXPECT_FALSE(EncodeJpeg(Bitmap(), 80, &untouched));
  EXPECT_FALSE(EncodeWebp(Bitmap(), 80, &untouched));
}

}  // namespace
}  // namespace gfx2d
