/*
 * Drives the PNG and JPEG row encoders directly, then decodes their output and checks size and
 * colours. The PNG tests cover the row count and straight alpha. The JPEG tests use a fake clock
 * to fix how many rows fit before a deadline, and compare colours with some slack because the
 * format is lossy.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "gfx2d/bitmap.h"
#include "gfx2d/jpeg_codec.h"
#include "gfx2d/jpeg_row_encoder.h"
#include "gfx2d/png_codec.h"
#include "gfx2d/png_row_encoder.h"

namespace gfx2d {
namespace {

// A width x height RGBA image: pixel (x, y) is (x * 40, y * 40, 200, alpha).
std::vector<uint8_t> MakeRgba(int32_t width, int32_t height, uint8_t alpha) {
  std::vector<uint8_t> pixels;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      pixels.insert(pixels.end(),
                    {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 40), 200, alpha});
    }
  }
  return pixels;
}

// Every pixel the same straight-alpha RGBA colour (lossy codecs keep flat colours closely).
std::vector<uint8_t> MakeFlatRgba(int32_t width, int32_t height, std::vector<uint8_t> rgba) {
  std::vector<uint8_t> pixels;
  for (int32_t i = 0; i < width * height; ++i)
    pixels.insert(pixels.end(), rgba.begin(), rgba.end());
  return pixels;
}

// Compares byte by byte, so the slack applies to each channel separately and a difference in one
// cannot carry into the next.
void ExpectNear(uint32_t actual, uint32_t expected, int slack) {
  for (int shift = 0; shift < 32; shift += 8) {
    int a = static_cast<int>((actual >> shift) & 255);
    int e = static_cast<int>((expected >> shift) & 255);
    EXPECT_LE(abs(a - e), slack) << std::hex << actual << " vs " << expected;
  }
}

TEST(RowEncodersTest, RefuseSizesOutsideTheBitmapLimits) {
  const struct {
    int32_t width, height;
  } cases[] = {{0, 4}, {4, 0}, {-1, 4}, {Bitmap::kMaxDimension + 1, 1}};
  // No case should get as far as an encoder, so one output vector serves them all.
  std::vector<uint8_t> out;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    EXPECT_EQ(PngRowEncoder::Create(c.width, c.height, &out), nullptr);
    EXPECT_EQ(JpegRowEncoder::Create(c.width, c.height, 80, &out), nullptr);
  }
}

TEST(PngRowEncoderTest, RowsWrittenOneByOneDecodeBackWithStraightAlpha) {
  const std::vector<uint8_t> pixels = MakeRgba(5, 3, 128);
  std::vector<uint8_t> png;
  auto encoder = PngRowEncoder::Create(5, 3, &png);
  ASSERT_NE(encoder, nullptr);
  // This early call must fail without spoiling the encoder, since the same one goes on to write
  // its rows.
  EXPECT_FALSE(encoder->Finish()) << "finishing before the last row";
  // A row is 5 pixels of 4 bytes, hence the step of 20.
  for (int32_t y = 0; y < 3; ++y) ASSERT_TRUE(encoder->WriteRow(pixels.data() + y * 20));
  EXPECT_FALSE(encoder->WriteRow(pixels.data())) << "a row past the last";
  ASSERT_TRUE(encoder->Finish());
  EXPECT_FALSE(encoder->Finish());

  Bitmap decoded;
  ASSERT_TRUE(DecodePng(png.data(), png.size(), AlphaType::kUnpremul, &decoded));
  EXPECT_EQ(decoded.width(), 5);
  EXPECT_EQ(decoded.height(), 3);
  // Pixel (4, 2) is (160, 80, 200) with alpha 128, which reads a0, 50, c8 behind an alpha of 80.
  // The colour is not multiplied by its alpha.
  EXPECT_EQ(decoded.GetColor(4, 2), 0x80a050c8u);
  EXPECT_EQ(decoded.GetColor(0, 0), 0x800000c8u);
}

// A clock that moves on by one second each time it is read.
double g_ticks = 0;
// Adds before returning, so after g_ticks = 0 the first read gives 1.
double TickingClock() { return g_ticks += 1; }

TEST(JpegRowEncoderTest, StopsBeforeTheDeadlineAndFinishesTheRest) {
  const std::vector<uint8_t> pixels = MakeFlatRgba(4, 6, {40, 160, 200, 255});
  std::vector<uint8_t> jpeg;
  auto encoder = JpegRowEncoder::Create(4, 6, 90, &jpeg);
  ASSERT_NE(encoder, nullptr);
  // A deadline already near writes nothing.
  g_ticks = 100;
  // The first read gives 101, already past the deadline of 50.
  EXPECT_EQ(encoder->EncodeRowsUntil(pixels.data(), 0, 0.001, 50, &TickingClock), 0);
  // Reads at 1, 2, 3 are before 3.5 - 0.001; the read at 4 stops after three rows.
  g_ticks = 0;
  EXPECT_EQ(encoder->EncodeRowsUntil(pixels.data(), 0, 0.001, 3.5, &TickingClock), 3);
  EXPECT_TRUE(jpeg.empty()) << "no bytes until the last row";
  // Three rows are done by now, so starting at row 1 is refused with -1, which differs from the 0
  // that means no time was left.
  EXPECT_EQ(encoder->EncodeRowsUntil(pixels.data(), 1, 0.001, 1e9, &TickingClock), -1)
      << "a row count that is not the encoder's";
  // The first encoder has put nothing into `jpeg`, so the second can use the same vector.
  auto second = JpegRowEncoder::Create(4, 6, 90, &jpeg);
  g_ticks = 0;
  // The limit is 2.5 - 0.001 = 2.499: the reads at 1 and 2 each allow a row, and the read at 3
  // stops.
  ASSERT_EQ(second->EncodeRowsUntil(pixels.data(), 0, 0.001, 2.5, &TickingClock), 2);
  // Resumes at row 2, the count just returned, and writes the last four rows without a clock.
  ASSERT_TRUE(second->EncodeRemainingRows(pixels.data(), 2));
  EXPECT_FALSE(second->EncodeRemainingRows(pixels.data(), 6)) << "the file is finished";

  Bitmap decoded;
  ASSERT_TRUE(DecodeJpeg(jpeg.data(), jpeg.size(), &decoded));
  EXPECT_EQ(decoded.width(), 4);
  EXPECT_EQ(decoded.height(), 6);
  // The flat colour (40, 160, 200) is 28a0c8 in hex, and row 4 is among those written after the
  // deadline.
  ExpectNear(decoded.GetColor(1, 4), 0xff28a0c8, 4);
}

TEST(JpegRowEncoderTest, TranslucentColoursAreWrittenAsTheyLookOverBlack) {
  const std::vector<uint8_t> pixels = MakeFlatRgba(8, 8, {200, 100, 50, 128});
  std::vector<uint8_t> jpeg;
  auto encoder = JpegRowEncoder::Create(8, 8, 95, &jpeg);
  ASSERT_TRUE(encoder->EncodeRemainingRows(pixels.data(), 0));
  Bitmap decoded;
  ASSERT_TRUE(DecodeJpeg(jpeg.data(), jpeg.size(), &decoded));
  // Each channel is scaled by 128 / 255: 200 becomes 100 (64), 100 becomes 50 (32) and 50 becomes
  // 25 (19). The decoded pixel is opaque, as JPEG stores no alpha.
  ExpectNear(decoded.GetColor(3, 3), 0xff643219, 4);
}

}  // namespace
}  // namespace gfx2d
