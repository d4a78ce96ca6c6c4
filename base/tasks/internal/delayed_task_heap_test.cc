#include "base/tasks/internal/delayed_task_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "base/callback/bind.h"
#include "base/callback/bound_callback_state.h"

namespace base::internal {
namespace {

QueuedTask MakeTask(int64_t run_time_us, int32_t sequence_number, int* runs) {
  QueuedTask task(KILN_FROM_HERE, BindOnce([](int* count) { ++*count; }, runs),
                  MonotonicTime::FromMicroseconds(run_time_us), true);
  task.sequence_number = sequence_number;
  return task;
}

// Tasks come out in delayed order (run time, then sequence number across its wrap) however they
// went in, with pops and pushes interleaved and the heap emptied and refilled.
TEST(DelayedTaskHeapTest, PopsInDelayedOrder) {
  std::mt19937 random(7);
  int runs = 0;
  for (int round = 0; round < 3; ++round) {
    DelayedTaskHeap heap;
    struct Key {
      int64_t time;
      int32_t sequence;
    };
    std::vector<Key> pushed;
    // Sequence numbers straddle the wrap from the largest signed value to the smallest.
    int32_t sequence = std::numeric_limits<int32_t>::max() - 2000;
    std::vector<Key> popped;
    for (int i = 0; i < 5000; ++i) {
      const Key key{static_cast<int64_t>(random() % 40) + 1, sequence};
      sequence = static_cast<int32_t>(static_cast<uint32_t>(sequence) + 1);
      heap.Push(MakeTask(key.time, key.sequence, &runs));
      pushed.push_back(key);
      if (i % 7 == 0) {
        const QueuedTask task = heap.Pop();
        popped.push_back({task.delayed_run_time.ToMicroseconds(), task.sequence_number});
      }
    }
    while (!heap.empty()) {
      const QueuedTask task = heap.Pop();
      popped.push_back({task.delayed_run_time.ToMicroseconds(), task.sequence_number});
    }
    ASSERT_EQ(popped.size(), pushed.size());
    // Past the interleaved part, the rest came out in order.
    const auto runs_after = [](const Key& a, const Key& b) {
      return QueuedTask::RunsAfter(MonotonicTime::FromMicroseconds(a.time), a.sequence,
                                   MonotonicTime::FromMicroseconds(b.time), b.sequence);
    };
    const size_t interleaved = (5000 + 6) / 7;
    for (size_t i = interleaved + 1; i < popped.size(); ++i) {
      EXPECT_FALSE(runs_after(popped[i - 1], popped[i])) << i;
    }
    // Every pop gave the earliest task in the heap at that moment: replay with a sorted model.
    std::vector<Key> model;
    size_t next_pop = 0;
    for (size_t i = 0; i < pushed.size(); ++i) {
      model.push_back(pushed[i]);
      if (i % 7 == 0) {
        const auto earliest = std::min_element(
            model.begin(), model.end(),
            [&runs_after](const Key& a, const Key& b) { return runs_after(b, a); });
        EXPECT_EQ(earliest->sequence, popped[next_pop].sequence);
        ++next_pop;
        model.erase(earliest);
      }
    }
  }
  EXPECT_EQ(runs, 0);  // Popped tasks are released unrun.
}

// A callback state that says it is cancelled while its flag is set.
struct FlaggedState final : BoundCallbackState {
  explicit FlaggedState(const bool* flag) : cancelled(flag) {
    InitHeader(this, reinterpret_cast<InvokeEntry>(&Invoke), &Destroy, &IsCancelled);
  }
  static void Invoke(BoundCallbackState*) {}
  static void Destroy(BoundCallbackState* state) { delete static_cast<FlaggedState*>(state); }
  static bool IsCancelled(const BoundCallbackState* state) {
    return *static_cast<const FlaggedState*>(state)->cancelled;
  }
  const bool* cancelled;
};

// A sweep takes out exactly the cancelled tasks, and what is left still comes out in order.
TEST(DelayedTaskHeapTest, SweepTakesOutTheCancelledAndKeepsTheOrder) {
  DelayedTaskHeap heap;
  const bool kCancelled = true;
  const bool kLive = false;
  for (int i = 0; i < 3000; ++i) {
    QueuedTask task(KILN_FROM_HERE,
                    AdoptBoundCallbackState(new FlaggedState(i % 3 == 0 ? &kCancelled : &kLive)),
                    MonotonicTime::FromMicroseconds((i * 7919) % 3001 + 1), true);
    task.sequence_number = i;
    heap.Push(std::move(task));
  }
  size_t swept = 0;
  heap.SweepCancelled([&swept](QueuedTask&& task) {
    EXPECT_TRUE(task.task.IsCancelled());
    ++swept;
  });
  EXPECT_EQ(swept, 1000u);
  EXPECT_EQ(heap.size(), 2000u);
  int64_t previous = 0;
  while (!heap.empty()) {
    const QueuedTask task = heap.Pop();
    EXPECT_FALSE(task.task.IsCancelled());
    EXPECT_GT(task.delayed_run_time.ToMicroseconds(), previous);
    previous = task.delayed_run_time.ToMicroseconds();
  }
}

// Every fill of the last group of siblings (one to four children, and parents with none), small
// heaps that run empty and refill, and slots freed by pops taken up again: each task comes out
// whole (its own callback, time and number) and in order, and the top's entry agrees with its task.
TEST(DelayedTaskHeapTest, EverySizeComesOutWholeAndInOrder) {
  std::mt19937 random(11);
  DelayedTaskHeap heap;
  for (int size = 1; size <= 70; ++size) {
    SCOPED_TRACE(size);
    std::vector<int> ran(static_cast<size_t>(size), 0);
    // Half pushed, a third of those popped (their slots freed), then the rest pushed.
    std::vector<int> order(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), random);
    const auto push = [&](int id) {
      // Run times repeat so that equal times are ordered by sequence number.
      heap.Push(MakeTask(id / 3 + 1, id, &ran[static_cast<size_t>(id)]));
    };
    std::vector<int> popped;
    const auto pop = [&] {
      ASSERT_FALSE(heap.empty());
      const int64_t time = heap.top_run_time().ToMicroseconds();
      const int32_t sequence = heap.top_sequence_number();
      EXPECT_EQ(heap.top().delayed_run_time.ToMicroseconds(), time);
      EXPECT_EQ(heap.top().sequence_number, sequence);
      EXPECT_FALSE(heap.TopIsCancelled());
      QueuedTask task = heap.Pop();
      EXPECT_EQ(task.delayed_run_time.ToMicroseconds(), time);
      EXPECT_EQ(task.sequence_number, sequence);
      task.task.RunOnce();
      popped.push_back(sequence);
    };
    const size_t half = order.size() / 2;
    for (size_t i = 0; i < half; ++i) push(order[i]);
    for (size_t i = 0; i < half / 3; ++i) pop();
    for (size_t i = half; i < order.size(); ++i) push(order[i]);
    EXPECT_EQ(heap.size(), order.size() - half / 3);
    while (!heap.empty()) pop();
    // Each task ran once, through its own callback.
    for (int i = 0; i < size; ++i) EXPECT_EQ(ran[static_cast<size_t>(i)], 1) << i;
    // Past the early pops, the order is the delayed order (ids follow it).
    for (size_t i = half / 3 + 1; i < popped.size(); ++i) EXPECT_LT(popped[i - 1], popped[i]);
  }
}

// A sweep that finds every task cancelled leaves an empty heap that fills again; one that finds
// none leaves the order as it was; the top's cancel query follows its callback.
TEST(DelayedTaskHeapTest, SweepOfAllOrNoneAndTheTopsCancelQuery) {
  bool cancelled = true;
  const auto make = [&cancelled](int i) {
    QueuedTask task(KILN_FROM_HERE, AdoptBoundCallbackState(new FlaggedState(&cancelled)),
                    MonotonicTime::FromMicroseconds((i * 7919) % 2001 + 1), true);
    task.sequence_number = i;
    return task;
  };
  DelayedTaskHeap heap;
  for (int i = 0; i < 1500; ++i) heap.Push(make(i));
  EXPECT_TRUE(heap.TopIsCancelled());
  size_t swept = 0;
  heap.SweepCancelled([&swept](QueuedTask&&) { ++swept; });
  EXPECT_EQ(swept, 1500u);
  EXPECT_TRUE(heap.empty());

  cancelled = false;
  for (int i = 0; i < 1500; ++i) heap.Push(make(i));
  EXPECT_FALSE(heap.TopIsCancelled());
  heap.SweepCancelled([](QueuedTask&&) { ADD_FAILURE() << "a live task was swept"; });
  EXPECT_EQ(heap.size(), 1500u);
  int64_t previous = 0;
  while (!heap.empty()) {
    const QueuedTask task = heap.Pop();
    EXPECT_GT(task.delayed_run_time.ToMicroseconds(), previous);
    previous = task.delayed_run_time.ToMicroseconds();
  }
}

}  // namespace
}  // namespace base::internal
