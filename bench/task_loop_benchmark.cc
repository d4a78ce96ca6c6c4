// Task-loop throughput beside two well-known event loops, in the same run:
//   - posting and running one million immediate tasks on one loop (ours: PostTask + a run until
//     idle; Asio: post + run; libevent: event_new + event_active + the base loop);
//   - four threads posting a quarter million tasks each to one running loop;
//   - starting one million delayed tasks (delays spread over 1 ms), cancelling every other one and
//     firing the rest (ours: LoopTimer Start/Stop; Asio: steady_timer async_wait/cancel;
//     libevent: evtimer_add/evtimer_del).
//
//   build/task_loop_benchmark --benchmark_counters_tabular=true
//
// Every benchmark reports tasks per second (items).

// Asio's completion paths use standalone fences, which the thread sanitizer cannot follow; g++
// warns about them in sanitizer builds, where the timings do not count anyway.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif

#include <benchmark/benchmark.h>
#include <event2/event.h>
#include <event2/thread.h>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/loop_timer.h"
#include "base/tasks/task_loop.h"

namespace {

constexpr int kTasks = 1'000'000;
constexpr int kPosters = 4;
constexpr int kTimers = 1'000'000;

// Delays spread over 1 ms, so the delayed-task heaps see distinct times.
constexpr int64_t DelayMicroseconds(int index) { return index % 1000; }

void RunUntilIdle() {
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
}

// --- One million immediate tasks on one loop --------------------------------------------------

void BM_ImmediateTasksKiln(benchmark::State& state) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  base::RefPtr<base::TaskRunner> runner = loop.task_runner();
  for (auto _ : state) {
    int64_t ran = 0;
    for (int i = 0; i < kTasks; ++i) {
      runner->PostTask(KILN_FROM_HERE, base::BindOnce([](int64_t* count) { ++*count; }, &ran));
    }
    RunUntilIdle();
    if (ran != kTasks) state.SkipWithError("tasks lost");
  }
  state.SetItemsProcessed(state.iterations() * kTasks);
}

void BM_ImmediateTasksAsio(benchmark::State& state) {
  for (auto _ : state) {
    asio::io_context context(1);
    int64_t ran = 0;
    for (int i = 0; i < kTasks; ++i) asio::post(context, [&ran] { ++ran; });
    context.run();
    if (ran != kTasks) state.SkipWithError("tasks lost");
  }
  state.SetItemsProcessed(state.iterations() * kTasks);
}

struct LibeventTask {
  event* ev;
  int64_t* count;
};

void RunLibeventTask(evutil_socket_t, short, void* argument) {
  auto* task = static_cast<LibeventTask*>(argument);
  ++*task->count;
  event_free(task->ev);
  delete task;
}

// Posts one task: a fresh event made active at once (the event loop's counterpart of a post).
void PostLibeventTask(event_base* base, int64_t* count) {
  auto* task = new LibeventTask{nullptr, count};
  task->ev = event_new(base, -1, 0, &RunLibeventTask, task);
  event_active(task->ev, EV_TIMEOUT, 0);
}

void BM_ImmediateTasksLibevent(benchmark::State& state) {
  for (auto _ : state) {
    event_base* base = event_base_new();
    int64_t ran = 0;
    for (int i = 0; i < kTasks; ++i) PostLibeventTask(base, &ran);
    event_base_loop(base, 0);
    if (ran != kTasks) state.SkipWithError("tasks lost");
    event_base_free(base);
  }
  state.SetItemsProcessed(state.iterations() * kTasks);
}

// --- Four threads posting to one loop ---------------------------------------------------------

void BM_FourPostersKiln(benchmark::State& state) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  base::RefPtr<base::TaskRunner> runner = loop.task_runner();
  for (auto _ : state) {
    int64_t ran = 0;
    base::LoopRun run;
    auto count = [&ran, &run] {
      if (++ran == kTasks) run.Quit();
    };
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
      posters.emplace_back([&] {
        for (int i = 0; i < kTasks / kPosters; ++i) {
          runner->PostTask(KILN_FROM_HERE, base::BindOnce(count));
        }
      });
    }
    run.Run();
    for (std::thread& poster : posters) poster.join();
  }
  state.SetItemsProcessed(state.iterations() * kTasks);
}

void BM_FourPostersAsio(benchmark::State& state) {
  for (auto _ : state) {
    asio::io_context context(1);
    auto work = asio::make_work_guard(context);
    int64_t ran = 0;
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
      posters.emplace_back([&] {
        for (int i = 0; i < kTasks / kPosters; ++i) {
          asio::post(context, [&] {
            if (++ran == kTasks) work.reset();
          });
        }
      });
    }
    context.run();
    for (std::thread& poster : posters) poster.join();
  }
  state.SetItemsProcessed(state.iterations() * kTasks);
}

struct LibeventCountedTask {
  event* ev;
  int64_t* count;
  event_base* base;
};

void RunLibeventCountedTask(evutil_socket_t, short, void* argument) {
  auto* task = static_cast<LibeventCountedTask*>(argument);
  if (++*task->count == kTasks) event_base_loopbreak(task->base);
  event_free(task->ev);
  delete task;
}

void BM_FourPostersLibevent(benchmark::State& state) {
  evthread_use_pthreads();
  for (auto _ : state) {
    event_base* base = event_base_new();
    evthread_make_base_notifiable(base);
    int64_t ran = 0;
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
      posters.emplace_back([&] {
        for (int i = 0; i < kTasks / kPosters; ++i) {
          auto* task = new LibeventCountedTask{nullptr, &ran, base};
          task->ev = event_new(base, -1, 0, &RunLibeventCountedTask, task);
          event_active(task->ev, EV_TIMEOUT, 0);
        }
      });
    }
    event_base_loop(base, EVLOOP_NO_EXIT_ON_EMPTY);
    for (std::thread& poster : posters) poster.join();
    event_base_free(base);
  }
  state.SetItemsProcessed(state.iterations() * kTasks);
}

// --- Starting, cancelling and firing delayed tasks --------------------------------------------

void BM_DelayedTasksKiln(benchmark::State& state) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  for (auto _ : state) {
    std::vector<std::unique_ptr<base::LoopTimer>> timers;
    timers.reserve(kTimers);
    int64_t fired = 0;
    for (int i = 0; i < kTimers; ++i) {
      auto timer = std::make_unique<base::LoopTimer>(false, false);
      timer->Start(KILN_FROM_HERE, base::Duration::FromMicroseconds(DelayMicroseconds(i)),
                   base::BindRepeating([](int64_t* count) { ++*count; }, &fired));
      timers.push_back(std::move(timer));
    }
    for (int i = 0; i < kTimers; i += 2) timers[i]->Stop();
    // A stopped timer's task does nothing when its time comes (the loop drops it unrun): the run
    // ends after the last delay.
    base::LoopRun run;
    loop.task_runner()->PostTaskAfter(KILN_FROM_HERE, run.QuitCallback().TakeHandle(),
                                      base::Duration::FromMicroseconds(1000));
    run.Run();
    if (fired != kTimers / 2) state.SkipWithError("timers lost");
    state.PauseTiming();
    timers.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTimers);
}

void BM_DelayedTasksAsio(benchmark::State& state) {
  for (auto _ : state) {
    asio::io_context context(1);
    std::vector<std::unique_ptr<asio::steady_timer>> timers;
    timers.reserve(kTimers);
    int64_t fired = 0;
    for (int i = 0; i < kTimers; ++i) {
      auto timer = std::make_unique<asio::steady_timer>(
          context, std::chrono::microseconds(DelayMicroseconds(i)));
      timer->async_wait([&fired](const std::error_code& error) {
        if (!error) ++fired;
      });
      timers.push_back(std::move(timer));
    }
    for (int i = 0; i < kTimers; i += 2) timers[i]->cancel();
    context.run();
    if (fired != kTimers / 2) state.SkipWithError("timers lost");
    state.PauseTiming();
    timers.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTimers);
}

void CountLibeventTimer(evutil_socket_t, short, void* argument) {
  ++*static_cast<int64_t*>(argument);
}

void BM_DelayedTasksLibevent(benchmark::State& state) {
  for (auto _ : state) {
    event_base* base = event_base_new();
    std::vector<event*> timers;
    timers.reserve(kTimers);
    int64_t fired = 0;
    for (int i = 0; i < kTimers; ++i) {
      event* timer = evtimer_new(base, &CountLibeventTimer, &fired);
      const timeval delay = {0, static_cast<suseconds_t>(DelayMicroseconds(i))};
      evtimer_add(timer, &delay);
      timers.push_back(timer);
    }
    for (int i = 0; i < kTimers; i += 2) evtimer_del(timers[i]);
    event_base_loop(base, 0);
    if (fired != kTimers / 2) state.SkipWithError("timers lost");
    state.PauseTiming();
    for (event* timer : timers) event_free(timer);
    event_base_free(base);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTimers);
}

}  // namespace

BENCHMARK(BM_ImmediateTasksKiln)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImmediateTasksAsio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImmediateTasksLibevent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourPostersKiln)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FourPostersAsio)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FourPostersLibevent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DelayedTasksKiln)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DelayedTasksAsio)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DelayedTasksLibevent)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
