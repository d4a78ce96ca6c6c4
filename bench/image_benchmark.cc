// Image work against the well-known libraries on the same pixels: resizing a 4000 x 3000 bitmap
// to 1000 wide with each of our three methods and with libyuv's ARGB scaler (box and bilinear
// filters), and PNG encoding and decoding through our codec and through libpng called directly
// with its defaults.

#include <benchmark/benchmark.h>
#include <libyuv/scale_argb.h>
#include <png.h>
#include <string.h>

#include <cstdint>
#include <random>
#include <vector>

#include "gfx2d/bitmap.h"
#include "gfx2d/png_codec.h"
#include "runtime_base/media/bitmap_resize.h"

namespace {

// A photograph-like picture: smooth gradients, a few hard edges and fine noise, opaque.
gfx2d::Bitmap MakePicture(int32_t width, int32_t height) {
  gfx2d::Bitmap bitmap;
  bitmap.Allocate(
      gfx2d::ImageInfo::Make(width, height, gfx2d::kN32ColorType, gfx2d::AlphaType::kOpaque));
  // The fixed seed gives the same pixels on every run, so timings and PNG sizes stay comparable
  // between runs.
  std::mt19937 random(7);
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = bitmap.GetRow32(y);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t noise = random() & 15;
      // The mask wraps instead of clamping, so the brightest end of each gradient breaks into
      // bright and dark speckle: at x = 3999 of 4000 the gradient is 254, and with noise 15 the
      // sum 269 becomes 13.
      uint32_t r = (x * 255 / width + noise) & 255;
      uint32_t g = (y * 255 / height + noise) & 255;
      // Blue is a checkerboard of cells 97 by 61 pixels, which gives the hard edges. Pixel (100,
      // 0) has 1 + 0, an odd sum, and gets 220; pixel (0, 0) gets 40.
      uint32_t b = ((x / 97 + y / 61) % 2) ? 220 : 40;
      row[x] = gfx2d::ColorArgb(255, r, g, b);
    }
  }
  return bitmap;
}

// Built on the first call and then shared. The benchmarks fetch it before their timed loop, so
// generating 12 million pixels is never part of a measurement.
const gfx2d::Bitmap& LargePicture() {
  static const gfx2d::Bitmap picture = MakePicture(4000, 3000);
  return picture;
}

const gfx2d::Bitmap& PngPicture() {
  static const gfx2d::Bitmap picture = MakePicture(1000, 750);
  return picture;
}

// A quarter of the large picture in each direction, so the aspect ratio is kept and 16 source
// pixels stand behind each result pixel.
constexpr int32_t kTargetWidth = 1000;
constexpr int32_t kTargetHeight = 750;

void BM_ResizeOurs(benchmark::State& state) {
  auto method = static_cast<runtime_base::ResizeMethod>(state.range(0));
  const gfx2d::Bitmap& source = LargePicture();
  for (auto _ : state) {
    // A new, empty bitmap each time, so any memory the resizer allocates for its result is timed
    // too. The libyuv benchmark writes into one buffer made before its loop.
    gfx2d::Bitmap out;
    runtime_base::ResizeBitmap(source, method, kTargetWidth, kTargetHeight, &out);
    benchmark::DoNotOptimize(out.pixels());
  }
  // Items are source pixels, not result pixels. The libyuv benchmark counts the same way, so the
  // two rates can be compared directly.
  state.SetItemsProcessed(state.iterations() * 4000 * 3000);
}
BENCHMARK(BM_ResizeOurs)->ArgName("method")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ResizeLibyuv(benchmark::State& state) {
  auto filter = static_cast<libyuv::FilterMode>(state.range(0));
  const gfx2d::Bitmap& source = LargePicture();
  std::vector<uint8_t> out(static_cast<size_t>(kTargetWidth) * kTargetHeight * 4);
  for (auto _ : state) {
    // Both strides are in bytes. The source uses the bitmap's own row size rather than width * 4,
    // as rows may be padded; the output is tightly packed at 4000 bytes a row.
    libyuv::ARGBScale(source.pixels(), static_cast<int>(source.row_bytes()), source.width(),
                      source.height(), out.data(), kTargetWidth * 4, kTargetWidth, kTargetHeight,
                      filter);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 4000 * 3000);
}
BENCHMARK(BM_ResizeLibyuv)
    ->ArgName("filter")
    ->Arg(libyuv::kFilterBox)
    ->Arg(libyuv::kFilterBilinear)
    ->Unit(benchmark::kMillisecond);

void BM_PngEncodeOurs(benchmark::State& state) {
  const gfx2d::Bitmap& source = PngPicture();
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> png;
    gfx2d::EncodePng(source, &png);
    // Only the last size is kept, which is enough because each iteration encodes the same picture.
    // Shown as a counter, it lets speed be weighed against compression.
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngEncodeOurs)->Unit(benchmark::kMillisecond);

// libpng calls this repeatedly with pieces of the stream, so it has to append. The vector is the
// pointer handed to png_set_write_fn.
void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// libpng's own writer with its defaults: 8-bit RGB from the same BGRX rows.
std::vector<uint8_t> EncodeWithLibpng(const gfx2d::Bitmap& source) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler given, libpng reports a failure by jumping back here. The caller then
  // gets an empty vector and would report 0 bytes.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, &WriteToVector, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(source.width()),
               static_cast<png_uint_32>(source.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Both transforms follow png_write_info because libpng learns the colour type from writing the
  // header, and the filler setting depends on it. On writing, the filler call makes libpng drop
  // the fourth byte of each pixel, so B, G, R, X is stored as R, G, B.
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int32_t y = 0; y < source.height(); ++y) png_write_row(png, source.GetRow(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

void BM_PngEncodeLibpng(benchmark::State& state) {
  const gfx2d::Bitmap& source = PngPicture();
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> png = EncodeWithLibpng(source);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngEncodeLibpng)->Unit(benchmark::kMillisecond);

// Encoded once by our codec and read by both decoding benchmarks, so they work on identical bytes.
const std::vector<uint8_t>& PngFile() {
  static const std::vector<uint8_t> file = [] {
    std::vector<uint8_t> png;
    gfx2d::EncodePng(PngPicture(), &png);
    return png;
  }();
  return file;
}

void BM_PngDecodeOurs(benchmark::State& state) {
  const std::vector<uint8_t>& file = PngFile();
  for (auto _ : state) {
    gfx2d::Bitmap bitmap;
    gfx2d::DecodePng(file.data(), file.size(), &bitmap);
    benchmark::DoNotOptimize(bitmap.pixels());
  }
}
BENCHMARK(BM_PngDecodeOurs)->Unit(benchmark::kMillisecond);

// The position in an in-memory file. `at` never passes `size`, which keeps the subtraction in
// ReadFromMemory from wrapping.
struct ReadCursor {
  const uint8_t* data;
  size_t size;
  size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
  // png_error does not return: it jumps to the reader's setjmp, so a short file never reaches the
  // copy.
  if (cursor->size - cursor->at < length) png_error(png, "short");
  memcpy(out, cursor->data + cursor->at, length);
  cursor->at += length;
}

// libpng's own reader into BGRA rows, with the usual expansions.
void BM_PngDecodeLibpng(benchmark::State& state) {
  const std::vector<uint8_t>& file = PngFile();
  // Kept across iterations, so only the first one pays for allocating the rows.
  std::vector<uint8_t> pixels;
  for (auto _ : state) {
    ReadCursor cursor{file.data(), file.size(), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Each iteration makes its own png struct with its own jump buffer, so the return point must
    // be set again each time.
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_read_struct(&png, &info, nullptr);
      state.SkipWithError("libpng failed");
      break;
    }
    png_set_read_fn(png, &cursor, &ReadFromMemory);
    png_read_info(png, info);
    // Palettes become RGB, transparency becomes alpha and 16-bit samples drop to 8. The filler
    // adds an opaque fourth byte only where there is no alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_bgr(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    // Applies the transforms requested above to the row layout, so it must come after them and
    // before the first row is read.
    png_read_update_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    pixels.resize(static_cast<size_t>(width) * height * 4);
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, &pixels[y * width * 4], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_PngDecodeLibpng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
