// Script timers beside libuv's timers, in the same run: 100,000 one-shot timeouts of 1 ms are
// set, every other one is cleared and the rest fire.
//   - ours: ScriptTimerRegistry InstallTimeout / RemoveTimeoutById with a counting action, firing
//     from a task loop's runner;
//   - libuv: uv_timer_init + uv_timer_start / uv_timer_stop, then uv_run.
//
//   build/script_timer_benchmark --benchmark_counters_tabular=true
//
// Both report timers per second (items); both wait for the 1 ms delay once per iteration.

#include <benchmark/benchmark.h>
#include <uv.h>

#include <memory>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "engine/html/script_timer.h"

namespace {

constexpr int kTimers = 100'000;

class CountingAction final : public engine::TimerAction {
 public:
  explicit CountingAction(int64_t* count) : count_(count) {}
  void Execute() override { ++*count_; }

 private:
  int64_t* count_;
};

void BM_TimeoutsKiln(benchmark::State& state) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  for (auto _ : state) {
    engine::ScriptTimerRegistry timers(loop.task_runner());
    std::vector<int32_t> ids;
    ids.reserve(kTimers);
    int64_t fired = 0;
    for (int i = 0; i < kTimers; ++i) {
      ids.push_back(timers.InstallTimeout(std::make_unique<CountingAction>(&fired), 1, true));
    }
    for (int i = 0; i < kTimers; i += 2) (void)timers.RemoveTimeoutById(ids[i]);
    // The cleared timers' tasks are cancelled: the loop drops them without running them.
    base::LoopRun run;
    loop.task_runner()->PostTaskAfter(KILN_FROM_HERE, run.QuitCallback().TakeHandle(),
                                      base::Duration::FromMicroseconds(1500));
    run.Run();
    if (fired != kTimers / 2) state.SkipWithError("timers lost");
  }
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
BENCHMARK(BM_TimeoutsLibuv)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
