// PlainWorkQueue: the comparison of the pool benchmarks: one locked queue of std::function run by
// a fixed number of std::threads (a mutex, a condition variable and a deque), and the countdown
// every benchmark waits on.
//
//   bench::PlainWorkQueue queue(4);
//   bench::Countdown countdown(100'000);
//   for (...) queue.Post([&countdown] { countdown.CountDown(); });
//   countdown.done.WaitForever();
//
//   void BM_PlainThreadQueue(benchmark::State& state) { bench::RunPlainThreadQueue(state, 4, n); }

#ifndef BENCH_PLAIN_WORK_QUEUE_H_
#define BENCH_PLAIN_WORK_QUEUE_H_

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/threads/signal_event.h"

namespace bench {

struct Countdown {
  explicit Countdown(int count) : left(count) {}
  void CountDown() {
    if (left.fetch_sub(1, std::memory_order_acq_rel) == 1) done.Raise();
  }
  std::atomic<int> left;
  base::SignalEvent done{base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled};
};

class PlainWorkQueue {
 public:
  explicit PlainWorkQueue(int threads) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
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

// The body of the comparison benchmark: `tasks` small tasks per iteration on `threads` threads,
// reported as tasks per second.
inline void RunPlainThreadQueue(benchmark::State& state, int threads, int tasks) {
  PlainWorkQueue queue(threads);
  for (auto _ : state) {
    Countdown countdown(tasks);
    for (int i = 0; i < tasks; ++i) queue.Post([&countdown] { countdown.CountDown(); });
    countdown.done.WaitForever();
  }
  state.SetItemsProcessed(state.iterations() * tasks);
  state.counters["tasks_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * tasks, benchmark::Counter::kIsRate);
}

}  // namespace bench

#endif  // BENCH_PLAIN_WORK_QUEUE_H_
