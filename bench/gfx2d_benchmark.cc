// The 2D library against Cairo used directly, on one scene: 10,000 antialiased rounded
// rectangles (opaque, translucent and rotated), gradient fills and a translucent layer, into a
// 512 x 512 bitmap; the same scene recorded once and played back, against drawing it directly.
// Then the shapes a page's boxes are drawn with, 10,000 of each, against Cairo used directly:
// solid opaque rectangles on whole pixels, antialiased rounded rectangles and stroked rectangles
// (both on fractional positions). Then a large display list played culled by a small clip
// against played whole. Then Gaussian blurs at two deviations, the second four times the first.
// Last, a chain of huge blurs and shadows run for a small view against run whole.
//
//   build-rel/bench/gfx2d_benchmark
//       --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "gfx2d/display_list.h"
#include "gfx2d/image_filter.h"
#include "gfx2d/picture.h"
#include "gfx2d/raster_canvas.h"

namespace {

constexpr int kSize = 512;
constexpr int kRects = 10000;

struct Item {
  float x, y, w, h, radius, angle;
  uint32_t color;
};

const std::vector<Item>& Items() {
  static const std::vector<Item> items = [] {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(0, kSize), size(4, 40), angle(0, 90);
    std::vector<Item> out;
    for (int i = 0; i < kRects; ++i) {
      uint32_t alpha = i % 3 == 1 ? 0x80 : 0xff;
      out.push_back({pos(rng), pos(rng), size(rng), size(rng), 4, i % 3 == 2 ? angle(rng) : 0,
                     (alpha << 24) | static_cast<uint32_t>(rng() & 0xffffff)});
    }
    return out;
  }();
  return items;
}

void DrawSceneGfx2d(gfx2d::Canvas* canvas) {
  gfx2d::Paint paint;
  paint.SetAntiAlias(true);
  for (const Item& it : Items()) {
    paint.SetColor(it.color);
    gfx2d::RoundedRectangle rr = gfx2d::RoundedRectangle::MakeRectXY(
        gfx2d::Rect::MakeXYWH(-it.w / 2, -it.h / 2, it.w, it.h), it.radius, it.radius);
    canvas->Save();
    canvas->Translate(it.x, it.y);
    if (it.angle != 0) canvas->Rotate(it.angle);
    canvas->DrawRRect(rr, paint);
    canvas->Restore();
  }
  gfx2d::Color colors[] = {0xffff0000, 0xff0000ff};
  gfx2d::Paint gradient;
  gradient.SetShader(
      gfx2d::Shader::MakeLinearGradient({0, 0}, {kSize, 0}, colors, {}, gfx2d::TileMode::kClamp));
  canvas->DrawRect(gfx2d::Rect::MakeWH(kSize, 64), gradient);
  gradient.SetShader(gfx2d::Shader::MakeTwoPointRadialGradient(
      {256, 256}, 0, {256, 256}, 200, colors, {}, gfx2d::TileMode::kClamp));
  canvas->DrawRect(gfx2d::Rect::MakeLTRB(0, 64, kSize, 128), gradient);
  canvas->SaveLayerAlpha(nullptr, 128);
  paint.SetColor(0xff20a020);
  canvas->DrawCircle(256, 256, 120, paint);
  canvas->Restore();
}

void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, std::numbers::pi / 2);
  cairo_arc(cr, x + r, y + h - r, r, std::numbers::pi / 2, std::numbers::pi);
  cairo_arc(cr, x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
  cairo_close_path(cr);
}

void DrawSceneCairo(cairo_t* cr) {
  for (const Item& it : Items()) {
    cairo_save(cr);
    cairo_translate(cr, it.x, it.y);
    if (it.angle != 0) cairo_rotate(cr, it.angle * std::numbers::pi / 180);
    cairo_set_source_rgba(cr, ((it.color >> 16) & 0xff) / 255.0, ((it.color >> 8) & 0xff) / 255.0,
                          (it.color & 0xff) / 255.0, (it.color >> 24) / 255.0);
    RoundedRectPath(cr, -it.w / 2, -it.h / 2, it.w, it.h, it.radius);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  cairo_pattern_t* linear = cairo_pattern_create_linear(0, 0, kSize, 0);
  cairo_pattern_add_color_stop_rgba(linear, 0, 1, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(linear, 1, 0, 0, 1, 1);
  cairo_set_source(cr, linear);
  cairo_rectangle(cr, 0, 0, kSize, 64);
  cairo_fill(cr);
  cairo_pattern_destroy(linear);
  cairo_pattern_t* radial = cairo_pattern_create_radial(256, 256, 0, 256, 256, 200);
  cairo_pattern_add_color_stop_rgba(radial, 0, 1, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(radial, 1, 0, 0, 1, 1);
  cairo_pattern_set_extend(radial, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, radial);
  cairo_rectangle(cr, 0, 64, kSize, 64);
  cairo_fill(cr);
  cairo_pattern_destroy(radial);
  cairo_push_group(cr);
  cairo_set_source_rgba(cr, 0x20 / 255.0, 0xa0 / 255.0, 0x20 / 255.0, 1);
  cairo_arc(cr, 256, 256, 120, 0, 2 * std::numbers::pi);
  cairo_fill(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, 0.5);
}

void BM_SceneGfx2d(benchmark::State& state) {
  gfx2d::Bitmap bitmap;
  bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(kSize, kSize));
  for (auto _ : state) {
    gfx2d::RasterCanvas canvas(&bitmap);
    canvas.Clear(gfx2d::kColorWhite);
    DrawSceneGfx2d(&canvas);
    benchmark::DoNotOptimize(bitmap.pixels()[0]);
  }
}
BENCHMARK(BM_SceneGfx2d)->Unit(benchmark::kMillisecond);

void BM_SceneCairo(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_paint(cr);
    DrawSceneCairo(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface)[0]);
  }
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_SceneCairo)->Unit(benchmark::kMillisecond);

void BM_ScenePlaybackGfx2d(benchmark::State& state) {
  gfx2d::PictureRecorder recorder;
  DrawSceneGfx2d(recorder.BeginRecording(gfx2d::Rect::MakeWH(kSize, kSize)));
  base::RefPtr<gfx2d::Picture> picture = recorder.FinishRecordingAsPicture();
  gfx2d::Bitmap bitmap;
  bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(kSize, kSize));
  for (auto _ : state) {
    gfx2d::RasterCanvas canvas(&bitmap);
    canvas.Clear(gfx2d::kColorWhite);
    picture->Playback(&canvas);
    benchmark::DoNotOptimize(bitmap.pixels()[0]);
  }
}
BENCHMARK(BM_ScenePlaybackGfx2d)->Unit(benchmark::kMillisecond);

// The shapes of a page's boxes: whole-pixel rectangles for solid fills, fractional ones for
// rounded rectangles and strokes.
enum class BoxShape { kSolid, kRounded, kStroked };

struct Box {
  float x, y, w, h;
  uint32_t color;
};

const std::vector<Box>& Boxes(BoxShape shape) {
  static std::vector<Box> boxes[3];
  std::vector<Box>& out = boxes[static_cast<int>(shape)];
  if (!out.empty()) return out;
  std::mt19937 rng(13);
  std::uniform_int_distribution<int> pos(0, kSize - 1), size(4, 60);
  std::uniform_real_distribution<float> fraction(0, 1);
  for (int i = 0; i < kRects; ++i) {
    Box box{static_cast<float>(pos(rng)), static_cast<float>(pos(rng)),
            static_cast<float>(size(rng)), static_cast<float>(size(rng)),
            0xff000000 | static_cast<uint32_t>(rng() & 0xffffff)};
    if (shape != BoxShape::kSolid) {
      box.x += fraction(rng);
      box.y += fraction(rng);
    }
    out.push_back(box);
  }
  return out;
}

void DrawBoxesGfx2d(gfx2d::Canvas* canvas, BoxShape shape) {
  gfx2d::Paint paint;
  paint.SetAntiAlias(true);
  if (shape == BoxShape::kStroked) {
    paint.SetStyle(gfx2d::Paint::Style::kStroke);
    paint.SetStrokeWidth(2);
  }
  for (const Box& box : Boxes(shape)) {
    paint.SetColor(box.color);
    const gfx2d::Rect rect = gfx2d::Rect::MakeXYWH(box.x, box.y, box.w, box.h);
    if (shape == BoxShape::kRounded) {
      canvas->DrawRRect(gfx2d::RoundedRectangle::MakeRectXY(rect, 4, 4), paint);
    } else {
      canvas->DrawRect(rect, paint);
    }
  }
}

void DrawBoxesCairo(cairo_t* cr, BoxShape shape) {
  cairo_set_line_width(cr, 2);
  for (const Box& box : Boxes(shape)) {
    cairo_set_source_rgb(cr, ((box.color >> 16) & 0xff) / 255.0, ((box.color >> 8) & 0xff) / 255.0,
                         (box.color & 0xff) / 255.0);
    if (shape == BoxShape::kRounded) {
      RoundedRectPath(cr, box.x, box.y, box.w, box.h, 4);
    } else {
      cairo_rectangle(cr, box.x, box.y, box.w, box.h);
    }
    if (shape == BoxShape::kStroked) {
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
  }
}

void BM_BoxesGfx2d(benchmark::State& state) {
  const auto shape = static_cast<BoxShape>(state.range(0));
  gfx2d::Bitmap bitmap;
  bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(kSize, kSize));
  for (auto _ : state) {
    gfx2d::RasterCanvas canvas(&bitmap);
    canvas.Clear(gfx2d::kColorWhite);
    DrawBoxesGfx2d(&canvas, shape);
    benchmark::DoNotOptimize(bitmap.pixels()[0]);
  }
}
BENCHMARK(BM_BoxesGfx2d)
    ->ArgName("solid_rounded_stroked")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

void BM_BoxesCairo(benchmark::State& state) {
  const auto shape = static_cast<BoxShape>(state.range(0));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_paint(cr);
    DrawBoxesCairo(cr, shape);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface)[0]);
  }
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_BoxesCairo)
    ->ArgName("solid_rounded_stroked")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

// A display list of 20,000 small drawings spread over a 20,000 x 20,000 page, each inside a
// transform range; the view shows 512 x 512 of it.
const gfx2d::DisplayList& LargeList() {
  static base::RefPtr<gfx2d::DisplayList> list = [] {
    base::RefPtr<gfx2d::DisplayList> l = base::MakeRefCounted<gfx2d::DisplayList>();
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pos(0, 20000);
    for (int i = 0; i < 20000; ++i) {
      gfx2d::IntRect r{pos(rng), pos(rng), 30, 30};
      gfx2d::PictureRecorder recorder;
      gfx2d::Canvas* c = recorder.BeginRecording(r.ToRect());
      gfx2d::Paint paint(0xff000000 | static_cast<uint32_t>(i));
      c->DrawRect(r.ToRect(), paint);
      l->AppendBegin<gfx2d::TransformBeginOp>(r, gfx2d::Matrix44(), 0x80);
      l->AppendDrawing(recorder.FinishRecordingAsPicture(), r);
      l->AppendEnd(gfx2d::PaintOpKind::kTransformEnd);
    }
    l->Finalize();
    return l;
  }();
  return *list;
}

// Plays the large list onto a 512 x 512 view of it, each round with `play`.
template <typename Play>
void PlayLargeList(benchmark::State& state, Play play) {
  const gfx2d::DisplayList& list = LargeList();
  gfx2d::Bitmap bitmap;
  bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(kSize, kSize));
  for (auto _ : state) {
    gfx2d::RasterCanvas canvas(&bitmap);
    canvas.Translate(-5000, -5000);
    play(list, &canvas);
  }
}

void BM_DisplayListCulled(benchmark::State& state) {
  PlayLargeList(state, [](const gfx2d::DisplayList& list, gfx2d::Canvas* canvas) {
    list.Play(canvas, nullptr);
  });
}
BENCHMARK(BM_DisplayListCulled)->Unit(benchmark::kMillisecond);

void BM_DisplayListWhole(benchmark::State& state) {
  PlayLargeList(state, [](const gfx2d::DisplayList& list, gfx2d::Canvas* canvas) {
    for (size_t i = 0; i < list.op_count(); ++i) gfx2d::PlayPaintOp(*list.op(i), canvas, nullptr);
  });
}
BENCHMARK(BM_DisplayListWhole)->Unit(benchmark::kMillisecond);

// A Gaussian blur of a 256 x 256 opaque square by deviations of 8 and 32 (four times as far): the
// box passes cost the same per pixel whatever the deviation, so the times grow only with the
// larger output the wider blur makes (items: output pixels).
void BM_GaussianBlur(benchmark::State& state) {
  const float sigma = static_cast<float>(state.range(0));
  gfx2d::DeviceImage source;
  if (!source.bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(256, 256))) {
    state.SkipWithError("no bitmap");
    return;
  }
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) source.bitmap.GetRow32(y)[x] = 0xFF3366CCu;
  }
  int64_t pixels = 0;
  for (auto _ : state) {
    gfx2d::DeviceImage blurred = gfx2d::GaussianBlur(source, sigma, sigma);
    pixels = int64_t{blurred.bitmap.width()} * blurred.bitmap.height();
    benchmark::DoNotOptimize(blurred.bitmap.GetRow32(0)[0]);
  }
  state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK(BM_GaussianBlur)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

// A page's hostile filter list on an 80 x 60 box in an 80 x 60 view: the largest blur, then a
// drop shadow moved 4096 px off with the largest blur. Run for the view (arg 1) each stage
// reads only what can reach it, and the list costs about what its first blur alone does
// (BM_HugeBlurAlone); run whole (arg 0) the second stage blurs everything the first grew.
gfx2d::DeviceImage SmallBox() {
  gfx2d::DeviceImage source;
  if (!source.bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(80, 60))) return source;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 80; ++x) source.bitmap.GetRow32(y)[x] = 0xFF3366CCu;
  }
  return source;
}

void BM_HugeFilterChain(benchmark::State& state) {
  const gfx2d::DeviceImage source = SmallBox();
  const gfx2d::ImageFilter::Ref chain = gfx2d::ImageFilter::MakeDropShadow(
      4096, 4096, 256, 256, 0xFF000000u, false, gfx2d::ImageFilter::MakeBlur(512, 512, nullptr));
  const gfx2d::Rect view = gfx2d::Rect::MakeWH(80, 60);
  for (auto _ : state) {
    gfx2d::DeviceImage out = state.range(0) != 0 ? chain->Apply(source, gfx2d::Matrix(), view)
                                                 : chain->Apply(source, gfx2d::Matrix());
    benchmark::DoNotOptimize(out.bitmap.width());
  }
}
BENCHMARK(BM_HugeFilterChain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_HugeBlurAlone(benchmark::State& state) {
  const gfx2d::DeviceImage source = SmallBox();
  const gfx2d::ImageFilter::Ref blur = gfx2d::ImageFilter::MakeBlur(512, 512, nullptr);
  const gfx2d::Rect view = gfx2d::Rect::MakeWH(80, 60);
  for (auto _ : state) {
    gfx2d::DeviceImage out = blur->Apply(source, gfx2d::Matrix(), view);
    benchmark::DoNotOptimize(out.bitmap.width());
  }
}
BENCHMARK(BM_HugeBlurAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
