// DelayedTaskHeap: a loop's delayed tasks, the one that runs first on top (QueuedTask::RunsAfter
// order: run time, then posting order across the wrap of the sequence numbers).
//
// Optimization: the heap itself holds small entries (run time, sequence number, slot) and the
// tasks wait in slots beside it, so sifting moves 16 bytes instead of whole tasks, and the slots
// sit in chunks, so a growing heap never moves a waiting task. Freed slots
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
#include <new>
#include <utility>
#include <vector>

#include "base/check/check.h"
#include "base/tasks/queued_task.h"
#include "base/tasks/task_queue.h"
#include "base/time/time_values.h"

namespace base::internal {

// The slots of a delayed heap: tasks at stable places in fixed-size chunks, so that growing never
// moves a waiting task. A slot holds a task from Add or Refill until Take moves it out; Clear
// forgets every slot (all taken by then) and keeps the chunks that the last fill used, up to what
// a burst beyond kRetainedCapacity tasks needed only once.
class TaskSlots {
 public:
  TaskSlots() = default;
  TaskSlots(const TaskSlots&) = delete;
  TaskSlots& operator=(const TaskSlots&) = delete;
  ~TaskSlots() {
    for (Chunk* chunk : chunks_) delete chunk;
  }

  // Slots handed out since the last Clear.
  size_t size() const { return size_; }

  QueuedTask& operator[](uint32_t slot) {
    return chunks_[slot / kChunkTasks]->task(slot % kChunkTasks);
  }
  const QueuedTask& operator[](uint32_t slot) const {
    return chunks_[slot / kChunkTasks]->task(slot % kChunkTasks);
  }

  // Stores the task in a new slot and gives its number.
  uint32_t Add(QueuedTask&& task) {
    const size_t slot = size_;
    if (slot / kChunkTasks == chunks_.size()) chunks_.push_back(new Chunk);
    ++size_;
    new (chunks_[slot / kChunkTasks]->place(slot % kChunkTasks)) QueuedTask(std::move(task));
    return static_cast<uint32_t>(slot);
  }

  // Stores the task in a slot that was taken.
  void Refill(uint32_t slot, QueuedTask&& task) {
    new (chunks_[slot / kChunkTasks]->place(slot % kChunkTasks)) QueuedTask(std::move(task));
  }

  // Moves the task out; the slot is empty until refilled.
  QueuedTask Take(uint32_t slot) {
    QueuedTask& stored = (*this)[slot];
    QueuedTask task = std::move(stored);
    stored.~QueuedTask();
    return task;
  }

  void Clear() {
    const size_t used = (size_ + kChunkTasks - 1) / kChunkTasks;
    if (chunks_.size() > kRetainedChunks && used < chunks_.size() / 4) {
      const size_t keep = std::max(used, kRetainedChunks);
      while (chunks_.size() > keep) {
        delete chunks_.back();
        chunks_.pop_back();
      }
    }
    size_ = 0;
  }

 private:
  static constexpr size_t kChunkTasks = 256;
  static constexpr size_t kRetainedChunks = TaskQueue::kRetainedCapacity / kChunkTasks;

  struct Chunk {
    void* place(size_t index) { return storage + index * sizeof(QueuedTask); }
    QueuedTask& task(size_t index) {
      return *std::launder(reinterpret_cast<QueuedTask*>(place(index)));
    }
    const QueuedTask& task(size_t index) const {
      return *std::launder(
          reinterpret_cast<const QueuedTask*>(storage + index * sizeof(QueuedTask)));
    }
    alignas(QueuedTask) unsigned char storage[kChunkTasks * sizeof(QueuedTask)];
  };

  std::vector<Chunk*> chunks_;
  size_t size_ = 0;
};

class DelayedTaskHeap {
 public:
  DelayedTaskHeap() = default;
  DelayedTaskHeap(const DelayedTaskHeap&) = delete;
  DelayedTaskHeap& operator=(const DelayedTaskHeap&) = delete;
  ~DelayedTaskHeap() {
    for (const Entry& entry : heap_) slots_.Take(entry.slot);
  }

  bool empty() const { return heap_.empty(); }
  size_t size() const { return heap_.size(); }

  // The task that runs first.
  const QueuedTask& top() const {
    KILN_DCHECK(!heap_.empty(), "top of an empty delayed heap");
    return slots_[heap_.front().slot];
  }

  // Moves the task into its slot (once: the task is taken by reference to an rvalue).
  void Push(QueuedTask&& task) {
    uint32_t slot;
    if (free_slots_.empty()) {
      slot = slots_.Add(std::move(task));
    } else {
      slot = free_slots_.back();
      free_slots_.pop_back();
      slots_.Refill(slot, std::move(task));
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
        cancelled(slots_.Take(slot));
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
    QueuedTask task = slots_.Take(slot);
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
    if (heap_.capacity() > TaskQueue::kRetainedCapacity && slots_.size() < heap_.capacity() / 4) {
      std::vector<uint32_t>().swap(free_slots_);
      std::vector<Entry>().swap(heap_);
    } else {
      free_slots_.clear();
    }
    slots_.Clear();
  }

  static constexpr size_t kSweepMinimum = 1024;

  std::vector<Entry> heap_;
  size_t swept_size_ = 0;
  TaskSlots slots_;
  std::vector<uint32_t> free_slots_;
};

}  // namespace base::internal

#endif  // BASE_TASKS_INTERNAL_DELAYED_TASK_HEAP_H_
