// Frame delivery of an off-screen page view: frames per second a 1920 x 1080 view at 240 per
// second delivers to its paint callback (the page's frame drawn into the paint target and
// handed over) beside a plain memcpy of the same frame; and a 300 x 200 popup pasted into the
// delivered frame and taken out again beside copying the whole frame to paste it into.
//
//   build/bench/offscreen_view_benchmark
//
// Everything runs on the benchmark's thread; the view's deferred work goes to a task runner that
// drops it (nothing is deferred on these paths) and its clock stands still.

#include <string.h>

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/api/offscreen/view_host.h"
#include "base/callback/bind.h"
#include "base/tasks/loop_timer.h"
#include "base/tasks/task_runner.h"
#include "runtime_base/page/hosted_page_contents.h"
#include "runtime_base/page/widget_host.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr gfx2d::IntRect kPopupRect = {400, 300, 300, 200};

gfx2d::Bitmap Filled(int32_t width, int32_t height, uint32_t argb) {
  gfx2d::Bitmap bitmap;
  bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height));
  bitmap.EraseColor(argb);
  return bitmap;
}

class DroppingTaskRunner final : public base::TaskRunner {
 public:
  bool PostTaskAfter(const base::CodeLocation&, base::BoundCallback, base::Duration) override {
    return true;
  }
  bool PostOuterRunTaskAfter(const base::CodeLocation&, base::BoundCallback,
                             base::Duration) override {
    return true;
  }
  bool IsCurrentSequence() const override { return true; }
};

class FixedClock final : public base::TickClock {
 public:
  base::MonotonicTime NowTicks() const override {
    return base::MonotonicTime::FromMicroseconds(1000000);
  }
};

// A main view of the full size, painting, with its widget and the environment it needs.
struct Bench {
  Bench() {
    environment.task_runner = runner;
    environment.clock = &clock;
    view = new app::ViewHost(
        false, true, 240,
        base::BindRepeating(
            [](int64_t* delivered, const gfx2d::IntRect&, const gfx2d::Bitmap& bitmap) {
              benchmark::DoNotOptimize(bitmap.pixels());
              ++*delivered;
            },
            &delivered),
        &widget, nullptr, nullptr, environment);
    view->SetSize({kWidth, kHeight});
  }
  ~Bench() { widget.ShutdownAndDestroyWidget(); }

  void Submit(const gfx2d::Bitmap& contents) {
    app::PageSurfaceFrame frame;
    std::unique_ptr<app::FramePass> pass = app::FramePass::Create();
    pass->SetNew(1, {0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight}, gfx2d::Matrix44());
    frame.frame.frame_passes.push_back(std::move(pass));
    frame.contents = contents;
    view->SubmitCompositorFrame(1, std::move(frame), {});
  }

  FixedClock clock;
  base::RefPtr<DroppingTaskRunner> runner = base::MakeRefCounted<DroppingTaskRunner>();
  app::ViewHostEnvironment environment;
  runtime_base::WidgetHost widget{1, 1, nullptr, /*hidden=*/false};
  app::ViewHost* view = nullptr;
  int64_t delivered = 0;
};

void BM_DeliverFrame(benchmark::State& state) {
  Bench bench;
  const gfx2d::Bitmap contents = Filled(kWidth, kHeight, 0xFF336699);
  for (auto _ : state) bench.Submit(contents);
  state.SetItemsProcessed(bench.delivered);
  state.SetLabel("frames delivered");
}
BENCHMARK(BM_DeliverFrame)->Unit(benchmark::kMillisecond);

void BM_MemcpyFrame(benchmark::State& state) {
  const size_t bytes = size_t{kWidth} * kHeight * 4;
  std::vector<uint8_t> source(bytes, 0x5a), destination(bytes);
  for (auto _ : state) {
    memcpy(destination.data(), source.data(), bytes);
    benchmark::DoNotOptimize(destination.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("frames copied");
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

void BM_PastePopup(benchmark::State& state) {
  Bench bench;
  bench.Submit(Filled(kWidth, kHeight, 0xFF336699));
  runtime_base::WidgetHost popup_widget{1, 2, nullptr, /*hidden=*/false};
  auto* popup = new app::ViewHost(false, true, 240, {}, &popup_widget, bench.view, nullptr,
                                  bench.environment);
  popup->InitAsPopup(bench.view, kPopupRect);
  bench.view->OnPopupPaint(kPopupRect, Filled(kPopupRect.width, kPopupRect.height, 0xFFFF0000));
  const gfx2d::Bitmap frame = bench.view->last_frame();
  for (auto _ : state) bench.view->OnPaint({0, 0, 16, 16}, frame);
  state.SetItemsProcessed(state.iterations());
  popup_widget.ShutdownAndDestroyWidget();
}
BENCHMARK(BM_PastePopup)->Unit(benchmark::kMicrosecond);

void BM_CopyWholeFrameForPopup(benchmark::State& state) {
  const gfx2d::Bitmap frame = Filled(kWidth, kHeight, 0xFF336699);
  const gfx2d::Bitmap popup = Filled(kPopupRect.width, kPopupRect.height, 0xFFFF0000);
  for (auto _ : state) {
    gfx2d::Bitmap copy;
    frame.DeepCopy(&copy);
    for (int32_t y = 0; y < kPopupRect.height; ++y) {
      memcpy(copy.GetRow32(kPopupRect.y + y) + kPopupRect.x, popup.GetRow32(y),
             size_t{4} * kPopupRect.width);
    }
    benchmark::DoNotOptimize(copy.pixels());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyWholeFrameForPopup)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
