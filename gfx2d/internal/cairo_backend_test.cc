#include <gtest/gtest.h>

#include <cstring>

#include "gfx2d/blend_mode.h"
#include "gfx2d/internal/raster_backend.h"
#include "gfx2d/shader.h"
#include "gfx2d/test/golden_image.h"

namespace gfx2d {
namespace {

Bitmap Pixels(int32_t width, int32_t height, uint32_t fill) {
  Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(ImageInfo::MakeN32Premul(width, height)));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) bitmap.GetRow32(y)[x] = fill;
  }
  return bitmap;
}

// A coverage mask of `width` x `height` whose rows are `row_bytes` apart, each holding `values`
// from its left (repeated down the rows).
Bitmap Coverage(int32_t width, int32_t height, uint64_t row_bytes,
                const std::vector<uint8_t>& values) {
  Bitmap mask;
  EXPECT_TRUE(mask.Allocate(ImageInfo::Make(width, height, ColorType::kAlpha8, AlphaType::kPremul),
                            row_bytes));
  for (int32_t y = 0; y < height; ++y) {
    std::memset(mask.GetRow(y), 0, mask.row_bytes());
    for (int32_t x = 0; x < width && x < static_cast<int32_t>(values.size()); ++x) {
      mask.GetRow(y)[x] = values[x];
    }
  }
  return mask;
}

// The destination pixel weighted toward the blended one by k / 255, each channel rounded.
uint32_t Lerp(uint32_t d, uint32_t b, uint32_t k) {
  uint32_t r = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t bv = (b >> shift) & 0xff, dv = (d >> shift) & 0xff;
    r |= ((bv * k + dv * (255 - k) + 127) / 255) << shift;
  }
  return r;
}

// What the backend gives a pixel fully covered by the paint: the blend the coverage weighs.
uint32_t Blended(RasterBackend* backend, uint32_t destination, const Paint& paint) {
  Bitmap one = Pixels(1, 1, destination);
  backend->DrawRect({&one, {0, 0}}, {IRect::MakeWH(1, 1)}, Rect::MakeWH(1, 1), Matrix(), paint);
  return one.GetRow32(0)[0];
}

const std::vector<uint8_t> kWeights = {0, 1, 2, 64, 127, 128, 129, 200, 254, 255};

// Every pixel covered by a fraction c of the coverage becomes lerp(destination, blend, c), in
// every mode: those drawn with the coverage as the draw's mask and those blended on a copy.
TEST(CairoBackendCoverageTest, EveryModeWeighsItsBlendByTheCoverage) {
  const uint32_t destination = 0xc0603010;
  std::unique_ptr<RasterBackend> backend = MakeCairoBackend();
  for (Color colour : {Color{0xff2040c0}, Color{0x9040c0a0}, Color{0x00ffffff}}) {
    for (int m = 0; m <= kLastBlendMode; ++m) {
      const BlendMode mode = static_cast<BlendMode>(m);
      if (mode == BlendMode::kDst) continue;
      SCOPED_TRACE(testing::Message() << std::hex << colour << std::dec << " mode " << m);
      Paint paint(colour);
      paint.SetBlendMode(mode);
      const uint32_t blended = Blended(backend.get(), destination, paint);
      const int32_t width = static_cast<int32_t>(kWeights.size());
      Bitmap target = Pixels(width + 2, 3, destination);
      Bitmap coverage = Coverage(width, 1, 12, kWeights);
      backend->DrawCoverage({&target, {0, 0}}, {IRect::MakeWH(width + 2, 3)}, coverage, {1, 1},
                            Matrix(), paint);
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t want = Lerp(destination, blended, kWeights[x]);
        // Both ways round the weight and the blend at different steps.
        EXPECT_LE(MaxChannelDifference(target.GetRow32(1)[x + 1], want), 1)
            << "weight " << int{kWeights[x]} << ": " << std::hex << target.GetRow32(1)[x + 1]
            << " want " << want;
      }
      // Beside the coverage nothing changes, whatever the mode does to a transparent source.
      for (int32_t x = 0; x < width + 2; ++x) {
        EXPECT_EQ(target.GetRow32(0)[x], destination) << x;
        EXPECT_EQ(target.GetRow32(2)[x], destination) << x;
      }
      EXPECT_EQ(target.GetRow32(1)[0], destination);
      EXPECT_EQ(target.GetRow32(1)[width + 1], destination);
    }
  }
}

// A clip mask multiplies the coverage, rounded once, and the blend is weighed by the product
// exactly as lerp(destination, blend, c) rounds it.
TEST(CairoBackendCoverageTest, AClipMaskScalesTheCoverage) {
  const uint32_t destination = 0xffe0c0a0;
  std::unique_ptr<RasterBackend> backend = MakeCairoBackend();
  const int32_t width = static_cast<int32_t>(kWeights.size());
  for (BlendMode mode : {BlendMode::kSrcOver, BlendMode::kSrcIn}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Paint paint(0xc0203040);
    paint.SetBlendMode(mode);
    const uint32_t blended = Blended(backend.get(), destination, paint);
    Bitmap target = Pixels(width, 2, destination);
    // The clip mask covers the device: its second row holds the weights backwards.
    std::vector<uint8_t> backwards(kWeights.rbegin(), kWeights.rend());
    Bitmap clip_mask = Coverage(width, 2, 12, {});
    std::memcpy(clip_mask.GetRow(1), backwards.data(), backwards.size());
    Bitmap coverage = Coverage(width, 1, 12, kWeights);
    backend->DrawCoverage({&target, {0, 0}}, {IRect::MakeWH(width, 2), &clip_mask}, coverage,
                          {0, 1}, Matrix(), paint);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t k = (uint32_t{kWeights[x]} * backwards[x] + 127) / 255;
      EXPECT_EQ(target.GetRow32(1)[x], Lerp(destination, blended, k)) << x;
      EXPECT_EQ(target.GetRow32(0)[x], destination) << x;
    }
  }
}

// The clip's bounds cut a coverage mask that reaches past them, in a layer away from the device
// origin, and a mask whose rows are not four-byte aligned draws as an aligned one does.
TEST(CairoBackendCoverageTest, TheClipBoundsAndTheLayerOriginPlaceTheCoverage) {
  const uint32_t destination = 0xff000000;
  const Paint paint(0xffffffff);
  std::unique_ptr<RasterBackend> backend = MakeCairoBackend();
  const std::vector<uint8_t> full(7, 255);
  for (uint64_t row_bytes : {uint64_t{7}, uint64_t{8}}) {
    SCOPED_TRACE(row_bytes);
    // A layer of 10 x 10 whose top-left pixel is device (20, 30); the clip holds device
    // (22..26, 32..35); the 7 x 7 coverage sits at device (21, 31).
    Bitmap layer = Pixels(10, 10, destination);
    Bitmap coverage = Coverage(7, 7, row_bytes, full);
    backend->DrawCoverage({&layer, {20, 30}}, {IRect::MakeLTRB(22, 32, 27, 36)}, coverage, {21, 31},
                          Matrix(), paint);
    for (int32_t y = 0; y < 10; ++y) {
      for (int32_t x = 0; x < 10; ++x) {
        const bool inside = x >= 2 && x < 7 && y >= 2 && y < 6;
        EXPECT_EQ(layer.GetRow32(y)[x], inside ? 0xffffffffu : destination) << x << "," << y;
      }
    }
  }
}

// A shaded draw through full coverage gives what the same shape filled gives: the shader keeps
// its place under the draw's matrix in a layer away from the device origin.
TEST(CairoBackendCoverageTest, AShaderThroughCoverageKeepsItsPlace) {
  std::unique_ptr<RasterBackend> backend = MakeCairoBackend();
  const Color colours[] = {0xffff0000, 0xff0000ff};
  Paint paint;
  paint.SetShader(Shader::MakeLinearGradient({0, 0}, {16, 0}, colours, {}, TileMode::kClamp));
  // Local x 0..16 is device x 10..26.
  const Matrix matrix = Matrix::MakeTranslate(10, 0);
  for (uint8_t alpha : {uint8_t{255}, uint8_t{128}}) {
    SCOPED_TRACE(int{alpha});
    paint.SetAlpha(alpha);
    Bitmap filled = Pixels(16, 4, 0xff000000), through = Pixels(16, 4, 0xff000000);
    const RasterBackend::Clip clip{IRect::MakeXYWH(10, 20, 16, 4)};
    backend->DrawRect({&filled, {10, 20}}, clip, Rect::MakeXYWH(0, 21, 16, 2), matrix, paint);
    Bitmap coverage = Coverage(16, 2, 16, std::vector<uint8_t>(16, 255));
    backend->DrawCoverage({&through, {10, 20}}, clip, coverage, {10, 21}, matrix, paint);
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 16; ++x) {
        EXPECT_LE(MaxChannelDifference(through.GetRow32(y)[x], filled.GetRow32(y)[x]), 1)
            << x << "," << y << ": " << std::hex << through.GetRow32(y)[x] << " want "
            << filled.GetRow32(y)[x];
      }
    }
    EXPECT_NE(through.GetRow32(1)[0], through.GetRow32(1)[15]);
  }
}

}  // namespace
}  // namespace gfx2d
