// Worker pool throughput: 100,000 small tasks posted from one thread and run on the pool, for each
// mix of shutdown behaviours and sequencing, beside a plain std::thread work queue (a mutex, a
// condition variable and a deque) with as many threads, in the same run. Reports tasks per second.

#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "base/callback/bind.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_worker.h"
#include "base/threads/signal_event.h"
#include "bench/plain_work_queue.h"

namespace {

constexpr int kTasks = 100'000;
constexpr int kThreads = 4;

using bench::Countdown;

void CountDown(Countdown* countdown) { countdown->CountDown(); }

// The task mixes: each task's behaviour cycles through `behaviours`; with `sequences` > 0 the
// tasks are spread over that many sequences, otherwise they belong to none.
struct Mix {
  std::vector<base::WorkerStopPolicy> behaviours;
  int sequences;
};

const Mix kMixes[] = {
    {{base::WorkerStopPolicy::kBlockShutdown}, 0},
    {{base::WorkerStopPolicy::kSkipOnShutdown}, 0},
    {{base::WorkerStopPolicy::kContinueOnShutdown}, 0},
    {{base::WorkerStopPolicy::kContinueOnShutdown, base::WorkerStopPolicy::kSkipOnShutdown,
      base::WorkerStopPolicy::kBlockShutdown},
     0},
    {{base::WorkerStopPolicy::kBlockShutdown}, 1},
    {{base::WorkerStopPolicy::kBlockShutdown}, 8},
};

void BM_TaskWorker(benchmark::State& state) {
  base::EnableTaskWorkers();
  const Mix& mix = kMixes[state.range(0)];
  base::RefPtr<base::TaskWorker> pool =
      base::MakeRefCounted<base::TaskWorker>(kThreads, "BenchPool", 1);
  std::vector<base::SequenceId> sequences;
  for (int i = 0; i < mix.sequences; ++i) sequences.push_back(base::AllocateSequenceId());
  for (auto _ : state) {
    Countdown countdown(kTasks);
    for (int i = 0; i < kTasks; ++i) {
      const base::SequenceId sequence = sequences.empty() ? 0 : sequences[i % sequences.size()];
      pool->state()->Post(sequence, mix.behaviours[i % mix.behaviours.size()], KILN_FROM_HERE,
                          base::BindOnce(&CountDown, &countdown), base::Duration());
    }
    countdown.done.WaitForever();
  }
  state.SetItemsProcessed(state.iterations() * kTasks);
  state.counters["tasks_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kTasks, benchmark::Counter::kIsRate);
  pool->Shutdown(0);
}
BENCHMARK(BM_TaskWorker)
    ->DenseRange(0, 5)
    ->ArgName("mix")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PlainThreadQueue(benchmark::State& state) {
  bench::RunPlainThreadQueue(state, kThreads, kTasks);
}
BENCHMARK(BM_PlainThreadQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
