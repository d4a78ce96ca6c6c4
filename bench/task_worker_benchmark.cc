// Worker pool throughput: 100,000 small tasks posted from one thread and run on the pool, for each
// mix of shutdown behaviours and sequencing, beside a plain std::thread work queue (a mutex, a
// condition variable and a deque) with as many threads, in the same run. Reports tasks per second.

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "app/startup/ref_counted_object.h"
#include "base/tasks/bind.h"
#include "base/tasks/task_worker.h"
#include "base/threads/signal_event.h"

namespace {

constexpr int kTasks = 100'000;
constexpr int kThreads = 4;

struct Countdown {
  std::atomic<int> left{kTasks};
  base::SignalEvent done{base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled};
};

void CountDown(Countdown* countdown) {
  if (countdown->left.fetch_sub(1, std::memory_order_acq_rel) == 1) countdown->done.Raise();
}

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
  app::RefPtr<base::TaskWorker> pool =
      app::MakeRefCounted<base::TaskWorker>(kThreads, "BenchPool", 1);
  std::vector<base::SequenceId> sequences;
  for (int i = 0; i < mix.sequences; ++i) sequences.push_back(base::AllocateSequenceId());
  for (auto _ : state) {
    Countdown countdown;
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

// The plain comparison: one locked queue of std::function, kThreads std::threads.
class PlainWorkQueue {
 public:
  PlainWorkQueue() {
    for (int i = 0; i < kThreads; ++i) threads_.emplace_back([this] { Run(); });
  }
  ~PlainWorkQueue() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    has_work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  void Post(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(task));
    }
    has_work_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      has_work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      std::function<void()> task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable has_work_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

void BM_PlainThreadQueue(benchmark::State& state) {
  PlainWorkQueue queue;
  for (auto _ : state) {
    Countdown countdown;
    for (int i = 0; i < kTasks; ++i) queue.Post([&countdown] { CountDown(&countdown); });
    countdown.done.WaitForever();
  }
  state.SetItemsProcessed(state.iterations() * kTasks);
  state.counters["tasks_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kTasks, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainThreadQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
