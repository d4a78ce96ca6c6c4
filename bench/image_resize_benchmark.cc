// Resizing a 2048 x 2048 image to 512 x 512 with our resizer at each method, beside Cairo's own
// scaling filters on the same image, and our SSE2 kernels beside our scalar ones.
//
//   build/bench/image_resize_benchmark
//
// The image is generated (a fixed-seed noise over gradients, premultiplied), so no data file is
// needed. Each iteration produces one 512 x 512 result.

#include <cairo.h>

#include <random>

#include <benchmark/benchmark.h>

#include "app/graphics/image_resize.h"
#include "gfx2d/bitmap.h"

namespace {

// Made on first use, before any timed loop, and kept until the process ends, so surfaces may point
// into its pixels.
const gfx2d::Bitmap& Source() {
  static gfx2d::Bitmap* bitmap = [] {
    auto* b = new gfx2d::Bitmap;
    b->Allocate(gfx2d::ImageInfo::MakeN32Premul(2048, 2048));
    std::mt19937 random(38);
    for (int32_t y = 0; y < 2048; ++y) {
      for (int32_t x = 0; x < 2048; ++x) {
        uint32_t a = 128 + (x + y) % 128, n = random() % 64;
        // The remainder by a + 1 keeps each colour at or below alpha, as premultiplied pixels
        // require. At x = 1200, y = 0, alpha is 128 + 48 = 176; with n = 40, red is 190 % 177 =
        // 13.
        uint32_t r = (x / 8 + n) % (a + 1), g = (y / 8 + n) % (a + 1), bl = n % (a + 1);
        b->GetRow32(y)[x] = a << 24 | r << 16 | g << 8 | bl;
      }
    }
    return b;
  }();
  return *bitmap;
}

void BM_Resize(benchmark::State& state) {
  const gfx2d::Bitmap& source = Source();
  auto kernels = state.range(1) ? app::ConvolveKernels::kSse2 : app::ConvolveKernels::kScalar;
  for (auto _ : state) {
    gfx2d::Bitmap out = app::ResizeImage(source, static_cast<int32_t>(state.range(0)), 512, 512,
                                         gfx2d::IRect::MakeWH(512, 512), kernels);
    benchmark::DoNotOptimize(out.GetRow(0));
  }
  state.SetLabel(state.range(0) == app::kResizeBox       ? "box"
                 : state.range(0) == app::kResizeHamming ? "hamming"
                                                         : "lanczos3");
}
// Every method runs with both kernel sets, six runs in all, so each SSE2 time has a scalar one
// beside it.
BENCHMARK(BM_Resize)
    ->ArgsProduct({{app::kResizeBox, app::kResizeHamming, app::kResizeLanczos3}, {0, 1}})
    ->ArgNames({"method", "sse2"})
    ->Unit(benchmark::kMillisecond);

void BM_CairoScale(benchmark::State& state) {
  const gfx2d::Bitmap& source = Source();
  // Wraps the bitmap's memory without copying it, so Cairo reads the very pixels our resizer does.
  // The bitmap must outlive this surface.
  cairo_surface_t* src = cairo_image_surface_create_for_data(
      source.GetRow(0), CAIRO_FORMAT_ARGB32, 2048, 2048, static_cast<int>(source.row_bytes()));
  cairo_filter_t filter = static_cast<cairo_filter_t>(state.range(0));
  for (auto _ : state) {
    cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 512, 512);
    cairo_t* cr = cairo_create(dst);
    // 512 / 2048 = 0.25. The scale has to be set before the source, because Cairo fixes the source
    // pattern to the transformation in force when it is set.
    cairo_scale(cr, 0.25, 0.25);
    cairo_set_source_surface(cr, src, 0, 0);
    // The filter belongs to the pattern that cairo_set_source_surface has just created, so setting
    // it earlier would affect a different pattern.
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    // Replaces the destination pixels instead of blending the translucent image over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    // Completes any pending drawing before the pixel memory is accessed directly.
    cairo_surface_flush(dst);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(dst));
    cairo_destroy(cr);
    cairo_surface_destroy(dst);
  }
  cairo_surface_destroy(src);
  state.SetLabel(filter == CAIRO_FILTER_FAST   ? "fast"
                 : filter == CAIRO_FILTER_GOOD ? "good"
                                               : "best");
}
BENCHMARK(BM_CairoScale)
    ->Arg(CAIRO_FILTER_FAST)
    ->Arg(CAIRO_FILTER_GOOD)
    ->Arg(CAIRO_FILTER_BEST)
    ->ArgName("filter")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
