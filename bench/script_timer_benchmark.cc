// Script timers beside libuv's timers, in the same run: 100,000 one-shot timeouts of 1 ms are
// set, every other one is cleared and the rest fire.
//   - ours: ScriptTimerRegistry InstallTimeout / RemoveTimeoutById with a counting action, firing
//     from a task loop's runner;
//   - ours in a page: the same through the timers of a page's window, whose timers each observe
//     the lifecycle of the window's document (they join and leave its context's observers);
//   - libuv: uv_timer_init + uv_timer_start / uv_timer_stop, then uv_run.
// Beside them, a page's window sets 100,000 timeouts and clears them all in the order they were
// set, as a page dropping its pending work does (the loop's run afterwards is untimed).
//
//   build/script_timer_benchmark --benchmark_counters_tabular=true
//
// All report timers per second (items); the firing ones wait for the 1 ms delay once per
// iteration.

#include <benchmark/benchmark.h>
#include <uv.h>

#include <memory>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "bench/engine_bench_instance.h"
#include "engine/dom/custom/custom_element_dom_hooks.h"
#include "engine/dom/observers/mutation_observer_dom_hooks.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/window_proxy.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/timers/script_timer.h"
#include "engine/html/window_object.h"

namespace {

constexpr int kTimers = 100'000;

class CountingAction final : public engine::TimerAction {
 public:
  explicit CountingAction(int64_t* count) : count_(count) {}
  void Execute() override { ++*count_; }

 private:
  int64_t* count_;
};

// The engine's instance with its task loop, and a page's window on it: a main frame of its own
// page showing a document of https://a.example/. Made once; every benchmark of ours runs on its
// loop (a thread has one).
struct PageWindow {
  PageWindow() {
    engine::InstallFrameScriptHooks();
    engine::InstallMutationObserverDomHooks();
    engine::InstallCustomElementDomHooks();
    frame = engine::MakeGarbageCollected<engine::InProcessFrame>(instance.isolate(), nullptr);
    frame->Navigate("https://a.example/",
                    runtime_base::SecurityOrigin::Create("https", "a.example", 0));
  }
  base::TaskLoop& loop() { return *instance.loop; }
  engine::ScriptTimerRegistry& timers() { return frame->window()->timers(); }

  EngineBenchInstance instance;
  engine::GcRootHandle<engine::InProcessFrame> frame;
};

PageWindow& Page() {
  static PageWindow* page = new PageWindow;
  return *page;
}

// Runs the loop until 1.5 ms from now: the registry's wake-ups fire the live timers (a cleared
// timer's entry is skipped).
void RunPastTheDelay(base::TaskLoop& loop) {
  base::LoopRun run;
  loop.task_runner()->PostTaskAfter(KILN_FROM_HERE, run.QuitCallback().TakeHandle(),
                                    base::Duration::FromMicroseconds(1500));
  run.Run();
}

// Sets the timeouts, clears every other one and lets the rest fire.
void SetHalfClearAndFire(benchmark::State& state, base::TaskLoop& loop,
                         engine::ScriptTimerRegistry& timers) {
  std::vector<int32_t> ids;
  ids.reserve(kTimers);
  int64_t fired = 0;
  for (int i = 0; i < kTimers; ++i) {
    ids.push_back(timers.InstallTimeout(std::make_unique<CountingAction>(&fired), 1, true));
  }
  for (int i = 0; i < kTimers; i += 2) (void)timers.RemoveTimeoutById(ids[i]);
  RunPastTheDelay(loop);
  if (fired != kTimers / 2) state.SkipWithError("timers lost");
}

void BM_TimeoutsKiln(benchmark::State& state) {
  base::TaskLoop& loop = Page().loop();
  for (auto _ : state) {
    engine::ScriptTimerRegistry timers(loop.task_runner());
    SetHalfClearAndFire(state, loop, timers);
  }
  state.SetItemsProcessed(state.iterations() * kTimers);
}

void BM_TimeoutsKilnInPage(benchmark::State& state) {
  PageWindow& page = Page();
  for (auto _ : state) SetHalfClearAndFire(state, page.loop(), page.timers());
  state.SetItemsProcessed(state.iterations() * kTimers);
}

void BM_SetAndClearAllInPage(benchmark::State& state) {
  PageWindow& page = Page();
  engine::ScriptTimerRegistry& timers = page.timers();
  std::vector<int32_t> ids(kTimers);
  int64_t fired = 0;
  for (auto _ : state) {
    for (int i = 0; i < kTimers; ++i) {
      ids[i] = timers.InstallTimeout(std::make_unique<CountingAction>(&fired), 1, true);
    }
    for (int i = 0; i < kTimers; ++i) (void)timers.RemoveTimeoutById(ids[i]);
    state.PauseTiming();
    RunPastTheDelay(page.loop());
    state.ResumeTiming();
  }
  if (fired != 0 || timers.size() != 0) state.SkipWithError("a cleared timer fired or stayed");
  state.SetItemsProcessed(state.iterations() * kTimers);
}

void CountLibuvTimer(uv_timer_t* timer) { ++*static_cast<int64_t*>(timer->data); }

void BM_TimeoutsLibuv(benchmark::State& state) {
  for (auto _ : state) {
    uv_loop_t loop;
    uv_loop_init(&loop);
    std::vector<uv_timer_t> timers(kTimers);
    int64_t fired = 0;
    for (int i = 0; i < kTimers; ++i) {
      uv_timer_init(&loop, &timers[i]);
      timers[i].data = &fired;
      uv_timer_start(&timers[i], &CountLibuvTimer, 1, 0);
    }
    for (int i = 0; i < kTimers; i += 2) uv_timer_stop(&timers[i]);
    uv_run(&loop, UV_RUN_DEFAULT);
    if (fired != kTimers / 2) state.SkipWithError("timers lost");
    state.PauseTiming();
    for (uv_timer_t& timer : timers) uv_close(reinterpret_cast<uv_handle_t*>(&timer), nullptr);
    uv_run(&loop, UV_RUN_DEFAULT);
    uv_loop_close(&loop);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTimers);
}

}  // namespace

BENCHMARK(BM_TimeoutsKiln)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TimeoutsKilnInPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SetAndClearAllInPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TimeoutsLibuv)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
