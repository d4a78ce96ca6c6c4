// Thread pool throughput: 100,000 small tasks posted from one thread, for each task-traits mix
// (the four groups, the shutdown behaviours, a mix cycling through all of them, one sequenced
// runner, a dedicated runner), beside a plain std::thread work queue (a mutex, a condition variable
// and a deque) with as many threads as the foreground group, in the same run. Reports tasks per
// second, and the process's context switches (voluntary and involuntary, from getrusage) per task:
// throughput on a shared machine is noisy, the count of wake-ups much less so.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <memory>
#include <vector>

#include "base/callback/bind.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/thread_pool.h"
#include "base/threads/signal_event.h"
#include "bench/plain_work_queue.h"

namespace {

constexpr int kTasks = 100'000;
constexpr int kThreads = 4;

using base::ShutdownBehavior;
using base::TaskTraits;

using bench::Countdown;

void CountDown(Countdown* countdown) { countdown->CountDown(); }

base::ThreadPoolInputs BenchInputs() {
  const base::Duration reclaim = base::Duration::FromSeconds(30);
  return {base::WorkerGroupParams(0, kThreads, reclaim, 0),
          base::WorkerGroupParams(0, kThreads, reclaim, 0),
          base::WorkerGroupParams(0, kThreads, reclaim, 0),
          base::WorkerGroupParams(0, kThreads, reclaim, 0)};
}

TaskTraits Traits(bool may_block, int32_t priority, ShutdownBehavior behavior) {
  return TaskTraits(may_block, false, priority, behavior);
}

// How the tasks of one mix are posted: cycling through `traits`, each task in a sequence of its
// own, or all through one runner of the given kind.
enum class Kind { kParallel, kSequenced, kDedicated };
struct Mix {
  const char* name;
  std::vector<TaskTraits> traits;
  Kind kind;
};

const Mix& MixAt(int64_t index) {
  static const Mix kMixes[] = {
      {"background",
       {Traits(false, base::kBackgroundPriority, ShutdownBehavior::kSkipOnShutdown)},
       Kind::kParallel},
      {"background_may_block",
       {Traits(true, base::kBackgroundPriority, ShutdownBehavior::kSkipOnShutdown)},
       Kind::kParallel},
      {"user_visible",
       {Traits(false, base::kUserVisiblePriority, ShutdownBehavior::kSkipOnShutdown)},
       Kind::kParallel},
      {"user_blocking_may_block",
       {Traits(true, base::kUserBlockingPriority, ShutdownBehavior::kSkipOnShutdown)},
       Kind::kParallel},
      {"continue_on_shutdown",
       {Traits(false, base::kUserVisiblePriority, ShutdownBehavior::kContinueOnShutdown)},
       Kind::kParallel},
      {"block_shutdown",
       {Traits(false, base::kUserVisiblePriority, ShutdownBehavior::kBlockShutdown)},
       Kind::kParallel},
      {"all_traits_cycled",
       {Traits(false, base::kBackgroundPriority, ShutdownBehavior::kSkipOnShutdown),
        Traits(true, base::kBackgroundPriority, ShutdownBehavior::kContinueOnShutdown),
        Traits(false, base::kUserVisiblePriority, ShutdownBehavior::kBlockShutdown),
        Traits(true, base::kUserBlockingPriority, ShutdownBehavior::kSkipOnShutdown)},
       Kind::kParallel},
      {"sequenced",
       {Traits(false, base::kUserVisiblePriority, ShutdownBehavior::kSkipOnShutdown)},
       Kind::kSequenced},
      {"dedicated",
       {Traits(false, base::kUserVisiblePriority, ShutdownBehavior::kSkipOnShutdown)},
       Kind::kDedicated},
  };
  return kMixes[index];
}

int64_t ContextSwitches() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw + usage.ru_nivcsw;
}

void BM_ThreadPool(benchmark::State& state) {
  const Mix& mix = MixAt(state.range(0));
  state.SetLabel(mix.name);
  std::unique_ptr<base::ThreadPool> pool = base::ThreadPool::Create("Bench", BenchInputs());
  base::RefPtr<base::TaskRunner> runner;
  if (mix.kind == Kind::kSequenced) runner = pool->CreateSequencedRunner(mix.traits[0]);
  if (mix.kind == Kind::kDedicated) runner = pool->CreateDedicatedRunner(mix.traits[0], 0);
  const int64_t switches_before = ContextSwitches();
  for (auto _ : state) {
    Countdown countdown(kTasks);
    for (int i = 0; i < kTasks; ++i) {
      base::BoundCallback task = base::BindOnce(&CountDown, &countdown);
      if (runner != nullptr) {
        runner->PostTask(KILN_FROM_HERE, std::move(task));
      } else {
        pool->PostDelayedTaskWithTraits(KILN_FROM_HERE, mix.traits[i % mix.traits.size()],
                                        std::move(task), base::Duration());
      }
    }
    countdown.done.WaitForever();
  }
  const int64_t switches = ContextSwitches() - switches_before;
  state.SetItemsProcessed(state.iterations() * kTasks);
  state.counters["switches_per_task"] =
      static_cast<double>(switches) / (static_cast<double>(state.iterations()) * kTasks);
  state.counters["tasks_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kTasks, benchmark::Counter::kIsRate);
  runner.Reset();
  pool->Shutdown();
  pool->JoinAll();
}
BENCHMARK(BM_ThreadPool)
    ->DenseRange(0, 8)
    ->ArgName("mix")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PlainThreadQueue(benchmark::State& state) {
  bench::RunPlainThreadQueue(state, kThreads, kTasks);
}
BENCHMARK(BM_PlainThreadQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
