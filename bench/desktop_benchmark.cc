// The headless desktop's window and message costs, each beside what it stands next to:
//   - top-level windows created and destroyed;
//   - a message posted and dispatched on one thread, and posted from a second thread to a
//     running message loop, against a task posted to a TaskLoop the same ways;
//   - a send to a window of the same thread against calling its procedure directly.
//
//   build/desktop_benchmark --benchmark_counters_tabular=true
//
// Every benchmark reports items per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/window.h"
#include "win/desktop/window_state.h"

namespace {

// Each benchmark repeats a fixed batch inside one timed iteration and scales its item count by the
// batch size. The window benchmarks share one window class whose procedure counts the messages it
// gets; the posting ones end a batch with a second message that makes the pump return. The task
// loop benchmarks count in a local variable instead, and stop either when the loop runs dry or
// when the last task asks for it.
constexpr int kMessages = 100'000;
constexpr int kWindows = 1'000;

// Not atomic: the procedure runs on the thread that owns the window, and the second thread only
// posts. The posting benchmarks set it to 0 before each batch; the send and direct call leave it
// rising, since they do not check it.
std::int64_t counted = 0;

// Messages other than the two private ones, such as those sent while a window is created or
// destroyed, go to the default procedure and leave the count alone.
win::LRESULT CountingProcedure(win::HWND window, win::UINT message, win::WPARAM wparam,
                               win::LPARAM lparam) {
  if (message == win::kWmUser) return ++counted;
  if (message == win::kWmUser + 1) {
    win::PostQuitMessage(0);
    return 0;
  }
  return win::DefWindowProcW(window, message, wparam, lparam);
}

// The static initialiser registers the class once, on the first call. If registration fails, each
// call returns null instead of the name.
const char16_t* ClassName() {
  static const bool registered = [] {
    win::WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &CountingProcedure;
    window_class.lpszClassName = u"KilnDesktopBenchmark";
    return win::RegisterClassExW(&window_class) != 0;
  }();
  return registered ? u"KilnDesktopBenchmark" : nullptr;
}

// A message-only window: it is never shown and serves just as a target for posts and sends.
win::HWND MessageWindow() {
  return win::CreateWindowExW(0, ClassName(), nullptr, 0, 0, 0, 0, 0, win::kHwndMessage, nullptr,
                              nullptr, nullptr);
}

// GetMessageW gives 0 for the quit message and -1 on an error, so the `> 0` test ends the loop on
// both.
void Pump() {
  win::MSG message;
  while (win::GetMessageW(&message, nullptr, 0, 0) > 0) win::DispatchMessageW(&message);
}

// --- Windows created and destroyed -----------------------------------------------------------

void BM_CreateAndDestroyWindows(benchmark::State& state) {
  std::vector<win::HWND> windows(kWindows);
  for (auto _ : state) {
    for (win::HWND& window : windows) {
      window = win::CreateWindowExW(0, ClassName(), u"window", win::kWsOverlappedWindow, 10, 10,
                                    300, 200, nullptr, nullptr, nullptr, nullptr);
    }
    for (win::HWND window : windows) win::DestroyWindow(window);
  }
  state.SetItemsProcessed(state.iterations() * kWindows);
}

// --- Post to dispatch on one thread ---------------------------------------------------------

void BM_PostDispatchOneThreadWindow(benchmark::State& state) {
  win::HWND window = MessageWindow();
  for (auto _ : state) {
    counted = 0;
    for (int i = 0; i < kMessages; ++i) win::PostMessageW(window, win::kWmUser, 0, 0);
    // Posted last, so it is dispatched after the 100,000 counted messages and the pump cannot stop
    // before them. It is not part of the item count.
    win::PostMessageW(window, win::kWmUser + 1, 0, 0);
    Pump();
    if (counted != kMessages) state.SkipWithError("messages lost");
  }
  win::DestroyWindow(window);
  state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_PostDispatchOneThreadTaskLoop(benchmark::State& state) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  base::RefPtr<base::TaskRunner> runner = loop.task_runner();
  for (auto _ : state) {
    std::int64_t ran = 0;
    for (int i = 0; i < kMessages; ++i) {
      runner->PostTask(KILN_FROM_HERE, base::BindOnce([](std::int64_t* count) { ++*count; }, &ran));
    }
    base::LoopRun run;
    // No task calls Quit here. All tasks are queued before Run, so stopping at idle ends the run
    // once they have been executed.
    run.StopWhenIdle();
    run.Run();
    if (ran != kMessages) state.SkipWithError("tasks lost");
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}

// --- Posted from a second thread ------------------------------------------------------------

void BM_PostDispatchTwoThreadsWindow(benchmark::State& state) {
  win::HWND window = MessageWindow();
  for (auto _ : state) {
    counted = 0;
    std::thread poster([window] {
      for (int i = 0; i < kMessages; ++i) win::PostMessageW(window, win::kWmUser, 0, 0);
      win::PostMessageW(window, win::kWmUser + 1, 0, 0);
    });
    // Pumping overlaps with posting, so the queue may run empty in between and GetMessageW then
    // waits for the next post.
    Pump();
    poster.join();
    if (counted != kMessages) state.SkipWithError("messages lost");
  }
  win::DestroyWindow(window);
  state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_PostDispatchTwoThreadsTaskLoop(benchmark::State& state) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  base::RefPtr<base::TaskRunner> runner = loop.task_runner();
  for (auto _ : state) {
    std::int64_t ran = 0;
    base::LoopRun run;
    // Runs on the loop's thread only, so `ran` needs no lock. The 100,000th task ends the run,
    // which is why no count is checked afterwards.
    auto count = [&ran, &run] {
      if (++ran == kMessages) run.Quit();
    };
    std::thread poster([&] {
      for (int i = 0; i < kMessages; ++i) runner->PostTask(KILN_FROM_HERE, base::BindOnce(count));
    });
    run.Run();
    // The poster uses `runner` and `count` by reference and may still be returning from its last
    // PostTask, so it must finish before this scope ends.
    poster.join();
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}

// --- A same-thread send against a direct call ------------------------------------------------

void BM_SendSameThread(benchmark::State& state) {
  win::HWND window = MessageWindow();
  for (auto _ : state) {
    for (int i = 0; i < kMessages; ++i) {
      benchmark::DoNotOptimize(win::SendMessageW(window, win::kWmUser, 0, 0));
    }
  }
  win::DestroyWindow(window);
  state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_DirectProcedureCall(benchmark::State& state) {
  win::HWND window = MessageWindow();
  // The pointer itself is volatile, so it is loaded again for each call and the compiler cannot
  // inline the procedure.
  auto* volatile procedure = &CountingProcedure;
  for (auto _ : state) {
    for (int i = 0; i < kMessages; ++i) {
      benchmark::DoNotOptimize(procedure(window, win::kWmUser, 0, 0));
    }
  }
  win::DestroyWindow(window);
  state.SetItemsProcessed(state.iterations() * kMessages);
}

}  // namespace

BENCHMARK(BM_CreateAndDestroyWindows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostDispatchOneThreadWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostDispatchOneThreadTaskLoop)->Unit(benchmark::kMillisecond);
// Wall time, because the default CPU time covers the main thread alone and would leave out the
// poster's work and the waits.
BENCHMARK(BM_PostDispatchTwoThreadsWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostDispatchTwoThreadsTaskLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SendSameThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectProcedureCall)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
