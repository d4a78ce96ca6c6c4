// DelayedTaskHeap: a loop's delayed tasks, the one that runs first on top (QueuedTask::RunsAfter
// order: run time, then posting order across the wrap of the sequence numbers).
//
// Optimization: the heap itself holds small entries (run time, sequence number, slot) and the
// tasks wait in slots beside it, so sifting moves 16 bytes instead of whole tasks. Freed slots
// are reused; when the heap runs empty its storage is reset, and given back when a burst left it
// much larger than its last use (as TaskQueue does). Tasks whose callbacks say they are cancelled
// (a stopped timer's) can be taken out without waiting for their turn: from the top one by one, or
// all at once by a sweep that the heap asks for each time it has doubled since the last one, so
// that a heap full of stopped timers is compacted in amortised constant time per task. One thread
// only.

#ifndef BASE_TASKS_INTERNAL_DELAYED_TASK_HEAP_H_
#define BASE_TASKS_INTERNAL_DELAYED_TASK_HEAP_H_

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/check/check.h"
#include "base/tasks/queued_task.h"
#include "base/tasks/task_queue.h"
#include "base/time/time_values.h"

namespace base::internal {

class DelayedTaskHeap {
 public:
  DelayedTaskHeap() = default;
  DelayedTaskHeap(const DelayedTaskHeap&) = delete;
  DelayedTaskHeap& operator=(const DelayedTaskHeap&) = delete;

  bool empty() const { return heap_.empty(); }
  size_t size() const { return heap_.size(); }

  // The task that runs first.
  const QueuedTask& top() const {
    KILN_DCHECK(!heap_.empty(), "top of an empty delayed heap");
    return slots_[heap_.front().slot];
  }

  void Push(QueuedTask task) {
    uint32_t slot;
    if (free_slots_.empty()) {
      slot = static_cast<uint32_t>(slots_.size());
      slots_.push_back(std::move(task));
    } else {
      slot = free_slots_.back();
      free_slots_.pop_back();
      slots_[slot] = std::move(task);
    }
    const QueuedTask& stored = slots_[slot];
    heap_.push_back(Entry{stored.delayed_run_time, stored.sequence_number, slot});
    std::push_heap(heap_.begin(), heap_.end(), EntryRunsAfter());
  }

  // True when the heap has doubled (and holds at least kSweepMinimum tasks) since the last sweep.
  bool WantsSweep() const {
    return heap_.size() >= kSweepMinimum && heap_.size() >= 2 * swept_size_;
  }

  // Moves every cancelled task out into `cancelled` (in no particular order) and rebuilds the
  // heap from the rest.
  template <typename Sink>
  void SweepCancelled(Sink&& cancelled) {
    size_t kept = 0;
    for (size_t i = 0; i < heap_.size(); ++i) {
      const uint32_t slot = heap_[i].slot;
      if (slots_[slot].task.IsCancelled()) {
        cancelled(std::move(slots_[slot]));
        free_slots_.push_back(slot);
      } else {
        heap_[kept++] = heap_[i];
      }
    }
    heap_.resize(kept);
    std::make_heap(heap_.begin(), heap_.end(), EntryRunsAfter());
    swept_size_ = heap_.size();
    if (heap_.empty()) Reset();
  }

  // Takes the top task out.
  QueuedTask Pop() {
    KILN_DCHECK(!heap_.empty(), "pop of an empty delayed heap");
    std::pop_heap(heap_.begin(), heap_.end(), EntryRunsAfter());
    const uint32_t slot = heap_.back().slot;
    heap_.pop_back();
    QueuedTask task = std::move(slots_[slot]);
    if (heap_.empty()) {
      Reset();
    } else {
      free_slots_.push_back(slot);
    }
    return task;
  }

 private:
  struct Entry {
    MonotonicTime run_time;
    int32_t sequence_number;
    uint32_t slot;
  };

  // The order of QueuedTask::RunsAfter, on entries.
  struct EntryRunsAfter {
    bool operator()(const Entry& a, const Entry& b) const {
      return QueuedTask::RunsAfter(a.run_time, a.sequence_number, b.run_time, b.sequence_number);
    }
  };

  void Reset() {
    if (slots_.capacity() > TaskQueue::kRetainedCapacity && slots_.size() < slots_.capacity() / 4) {
      std::vector<QueuedTask>().swap(slots_);
      std::vector<uint32_t>().swap(free_slots_);
      std::vector<Entry>().swap(heap_);
    } else {
      slots_.clear();
      free_slots_.clear();
    }
  }

  static constexpr size_t kSweepMinimum = 1024;

  std::vector<Entry> heap_;
  size_t swept_size_ = 0;
  std::vector<QueuedTask> slots_;
  std::vector<uint32_t> free_slots_;
};

}  // namespace base::internal

#endif  // BASE_TASKS_INTERNAL_DELAYED_TASK_HEAP_H_
