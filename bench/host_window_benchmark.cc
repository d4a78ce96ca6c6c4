// The host window's costs on the headless desktop, each beside a bare desktop window doing the
// same by hand (create, show, present a client-sized surface; move and resize with a present):
//   - creation to the first presented frame, and the window's destruction;
//   - show, move and resize cycles of a shown window.
//
//   build/host_window_benchmark --benchmark_counters_tabular=true
//
// Every benchmark reports items (windows, or cycles) per second. The host window carries its
// widget, views, frame view, message handler and page-less content view, with the default opaque
// background a script window gets; the bare window only a window procedure that answers with the
// default handling.

#include <benchmark/benchmark.h>

#include <stdint.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/api/binding/script_dictionary.h"
#include "app/api/window/host_window.h"
#include "app/host/window_options.h"
#include "base/tasks/task_loop.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/window.h"
#include "win/desktop/window_state.h"
#include "win/desktop/window_surface.h"

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;

base::TaskLoop& Loop() {
  static base::TaskLoop* loop = new base::TaskLoop(base::TaskLoop::kTypeUi);
  return *loop;
}

void RunUntilIdle() {
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
}

const char16_t* BareClassName() {
  static const bool registered = [] {
    win::WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &win::DefWindowProcW;
    window_class.lpszClassName = u"KilnBareWindowBenchmark";
    return win::RegisterClassExW(&window_class) != 0;
  }();
  return registered ? u"KilnBareWindowBenchmark" : nullptr;
}

// Presents a surface of the window's client size in one colour, as a painting window would.
void PresentClient(win::HWND window, std::vector<uint32_t>* pixels) {
  win::RECT client = {};
  win::GetClientRect(window, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  pixels->assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFFFFFFFF);
  win::PresentWindowSurface(window, width, height, width * 4, pixels->data());
}

// --- Creation to the first frame ------------------------------------------------------------

void BM_HostWindowCreateToFirstFrame(benchmark::State& state) {
  Loop();
  int64_t frames = 0;
  for (auto _ : state) {
    auto window = std::make_unique<app::HostWindow>(nullptr, app::ScriptDictionary(), nullptr);
    // As a script window: an opaque window gets the default background.
    window->SetBackgroundColor(app::window_options::kDefaultBackground);
    window->Show();
    frames += window->widget()->presented_frame_count();
    window->CloseWithoutAsking();
    window.reset();
  }
  RunUntilIdle();
  if (frames < state.iterations()) state.SkipWithError("a window presented no frame");
  state.SetItemsProcessed(state.iterations());
}

void BM_BareWindowCreateToFirstFrame(benchmark::State& state) {
  Loop();
  std::vector<uint32_t> pixels;
  for (auto _ : state) {
    win::HWND window =
        win::CreateWindowExW(0, BareClassName(), u"window", win::kWsOverlappedWindow, 0, 0, kWidth,
                             kHeight, nullptr, nullptr, nullptr, nullptr);
    win::ShowWindow(window, win::kSwShow);
    PresentClient(window, &pixels);
    win::DestroyWindow(window);
  }
  RunUntilIdle();
  state.SetItemsProcessed(state.iterations());
}

// --- Show, move and resize cycles -----------------------------------------------------------

void BM_HostWindowShowMoveResize(benchmark::State& state) {
  Loop();
  auto window = std::make_unique<app::HostWindow>(nullptr, app::ScriptDictionary(), nullptr);
  window->SetBackgroundColor(app::window_options::kDefaultBackground);
  int32_t step = 0;
  for (auto _ : state) {
    window->Hide();
    window->Show();
    window->SetPosition({step % 200, step % 100}, false);
    window->SetSize({kWidth - step % 64, kHeight - step % 32}, false);
    ++step;
  }
  window->CloseWithoutAsking();
  window.reset();
  RunUntilIdle();
  state.SetItemsProcessed(state.iterations());
}

void BM_BareWindowShowMoveResize(benchmark::State& state) {
  Loop();
  win::HWND window =
      win::CreateWindowExW(0, BareClassName(), u"window", win::kWsOverlappedWindow, 0, 0, kWidth,
                           kHeight, nullptr, nullptr, nullptr, nullptr);
  std::vector<uint32_t> pixels;
  int32_t step = 0;
  for (auto _ : state) {
    win::ShowWindow(window, win::kSwHide);
    win::ShowWindow(window, win::kSwShow);
    win::SetWindowPos(window, nullptr, step % 200, step % 100, 0, 0,
                      win::kSwpNoSize | win::kSwpNoZOrder);
    win::SetWindowPos(window, nullptr, 0, 0, kWidth - step % 64, kHeight - step % 32,
                      win::kSwpNoMove | win::kSwpNoZOrder);
    PresentClient(window, &pixels);
    ++step;
  }
  win::DestroyWindow(window);
  RunUntilIdle();
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_HostWindowCreateToFirstFrame);
BENCHMARK(BM_BareWindowCreateToFirstFrame);
BENCHMARK(BM_HostWindowShowMoveResize);
BENCHMARK(BM_BareWindowShowMoveResize);

}  // namespace

BENCHMARK_MAIN();
