// The widget layer's cost over the bare desktop, each pair doing the same visible work:
//   - creation to the first presented frame: a framed window shown with a red background and a
//     blue square, then destroyed (the widget: Init, Show, CloseNow; the bare window: create,
//     show, paint with the same canvas, present, destroy);
//   - show, move, resize and hide cycles of one window, each size change repainting and
//     presenting.
//
//   build/bench/widget_benchmark --benchmark_counters_tabular=true
//
// Every benchmark reports items per second (windows or cycles); the ratio of a pair is the widget
// layer's overhead.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>

#include "gfx2d/bitmap.h"
#include "gfx2d/paint.h"
#include "gfx2d/raster_canvas.h"
#include "runtime_base/ui/views/view.h"
#include "runtime_base/ui/views/widget.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/window.h"
#include "win/desktop/window_state.h"
#include "win/desktop/window_surface.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Runs what the window's thread has queued, as its message loop would.
void DrainMessages() {
  win::MSG message;
  while (win::PeekMessageW(&message, nullptr, 0, 0, win::kPmRemove)) {
    win::DispatchMessageW(&message);
  }
}

class Delegate : public runtime_base::WindowContentsDelegate {
 public:
  bool CanResize() const override { return true; }
  runtime_base::Widget* GetWidget() override { return widget; }
  runtime_base::View* GetContentsView() override {
    auto* contents = new runtime_base::View;
    contents->SetSolidBackground(0xFFFF0000);
    auto* square = new runtime_base::View;
    square->SetBoundsRect({10, 10, 100, 100});
    square->SetSolidBackground(0xFF0000FF);
    contents->AddChildView(square);
    return contents;
  }
  runtime_base::Widget* widget = nullptr;
};

std::unique_ptr<runtime_base::Widget> MakeWidget(Delegate* delegate) {
  auto widget = std::make_unique<runtime_base::Widget>();
  delegate->widget = widget.get();
  runtime_base::WidgetInitParams params;
  params.delegate = delegate;
  params.bounds = {100, 100, kWidth, kHeight};
  widget->Init(std::move(params));
  return widget;
}

win::LRESULT BareProcedure(win::HWND window, win::UINT message, win::WPARAM wparam,
                           win::LPARAM lparam) {
  return win::DefWindowProcW(window, message, wparam, lparam);
}

const char16_t* BareClass() {
  static const bool registered = [] {
    win::WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &BareProcedure;
    window_class.lpszClassName = u"KilnBareWidgetBenchmark";
    return win::RegisterClassExW(&window_class) != 0;
  }();
  return registered ? u"KilnBareWidgetBenchmark" : nullptr;
}

// The bare window's paint: the same red background and blue square, presented.
void PaintBare(win::HWND window, gfx2d::Bitmap* bitmap) {
  win::RECT client = {};
  win::GetClientRect(window, &client);
  if (bitmap->width() != client.right || bitmap->height() != client.bottom) {
    bitmap->Allocate(gfx2d::ImageInfo::MakeN32Premul(client.right, client.bottom));
  }
  {
    gfx2d::RasterCanvas canvas(bitmap);
    canvas.ClipRect(
        gfx2d::Rect::MakeWH(static_cast<float>(client.right), static_cast<float>(client.bottom)));
    canvas.DrawRect(
        gfx2d::Rect::MakeWH(static_cast<float>(client.right), static_cast<float>(client.bottom)),
        gfx2d::Paint(0xFFFF0000));
    canvas.DrawRect(gfx2d::Rect::MakeXYWH(10, 10, 100, 100), gfx2d::Paint(0xFF0000FF));
  }
  win::PresentWindowSurface(window, bitmap->width(), bitmap->height(),
                            static_cast<int>(bitmap->row_bytes()),
                            reinterpret_cast<const uint32_t*>(bitmap->pixels()));
}

// Whether the window shows the red background and the blue square: a benchmark that measured
// anything else would compare nothing.
bool ShowsTheFrame(win::HWND window) {
  win::SurfaceImage surface;
  return win::GetWindowSurface(window, &surface) && surface.width > 120 &&
         surface.At(5, 5) == 0xFFFF0000u && surface.At(50, 50) == 0xFF0000FFu &&
         surface.At(115, 115) == 0xFFFF0000u;
}

win::HWND MakeBareWindow() {
  win::RECT bounds = {100, 100, 100 + kWidth, 100 + kHeight};
  return win::CreateWindowExW(0, BareClass(), u"Bare", win::kWsOverlappedWindow, bounds.left,
                              bounds.top, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
}

void BM_WidgetCreationToFirstFrame(benchmark::State& state) {
  bool checked = false;
  for (auto _ : state) {
    Delegate delegate;
    auto widget = MakeWidget(&delegate);
    widget->Show();
    if (!checked && !(checked = ShowsTheFrame(widget->GetNativeView()))) {
      state.SkipWithError("the widget shows something else");
    }
    widget->CloseNow();
    DrainMessages();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WidgetCreationToFirstFrame);

void BM_BareWindowCreationToFirstFrame(benchmark::State& state) {
  bool checked = false;
  for (auto _ : state) {
    gfx2d::Bitmap bitmap;
    win::HWND window = MakeBareWindow();
    win::ShowWindow(window, win::kSwShowNormal);
    PaintBare(window, &bitmap);
    if (!checked && !(checked = ShowsTheFrame(window))) {
      state.SkipWithError("the bare window shows something else");
    }
    win::DestroyWindow(window);
    DrainMessages();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareWindowCreationToFirstFrame);

void BM_WidgetShowMoveResizeCycle(benchmark::State& state) {
  Delegate delegate;
  auto widget = MakeWidget(&delegate);
  int step = 0;
  for (auto _ : state) {
    step = (step + 1) % 64;
    widget->Show();
    widget->SetBounds({100 + step, 100, kWidth, kHeight});
    widget->SetBounds({100 + step, 100, kWidth + step, kHeight + step});
    widget->Hide();
    DrainMessages();
  }
  widget->CloseNow();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WidgetShowMoveResizeCycle);

void BM_BareWindowShowMoveResizeCycle(benchmark::State& state) {
  gfx2d::Bitmap bitmap;
  win::HWND window = MakeBareWindow();
  int step = 0;
  for (auto _ : state) {
    step = (step + 1) % 64;
    win::ShowWindow(window, win::kSwShowNormal);
    // Both positions change the size (the first back from the last cycle's), so both repaint,
    // as the widget does.
    win::SetWindowPos(window, nullptr, 100 + step, 100, kWidth, kHeight,
                      win::kSwpNoZOrder | win::kSwpNoActivate);
    PaintBare(window, &bitmap);
    win::SetWindowPos(window, nullptr, 100 + step, 100, kWidth + step, kHeight + step,
                      win::kSwpNoZOrder | win::kSwpNoActivate);
    PaintBare(window, &bitmap);
    win::ShowWindow(window, win::kSwHide);
    DrainMessages();
  }
  win::DestroyWindow(window);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareWindowShowMoveResizeCycle);

}  // namespace

int main(int argc, char** argv) {
  // Note: freed window bitmaps stay with the allocator instead of going back to the kernel, so
  // both sides reuse memory alike and the figures do not measure page faults of fresh pages.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
