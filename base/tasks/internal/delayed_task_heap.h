// DelayedTaskHeap: a loop's delayed tasks, the one that runs first on top (QueuedTask::RunsAfter
// order: run time, then posting order across the wrap of the sequence numbers).
//
// Optimization: the heap itself holds small entries (run time, sequence number, slot) and the
// tasks wait in slots beside it, so sifting moves 16 bytes instead of whole tasks, and the slots
// sit in chunks, so a growing heap never moves a waiting task. The heap is four-way, with each
// group of four siblings on one cache line: half the levels of a binary heap, and a level costs
// one line. Each slot's chunk also keeps the task's callback state, so that the cancel query (a
// stopped timer's task answers true) reaches the state without reading the task. Freed slots
// are reused; when the heap runs empty its storage is reset, and given back when a burst left it
// much larger than its last use (as TaskQueue does). Tasks whose callbacks say they are cancelled
// can be taken out without waiting for their turn: from the top one by one, or all at once by a
// sweep that the heap asks for each time it has doubled since the last one, so that a heap full
// of stopped timers is compacted in amortised constant time per task. Taking the top task out
// starts loading the task and the callback state of the entry that moves up beside the new top,
// the likeliest task after it. One thread only.

#ifndef BASE_TASKS_INTERNAL_DELAYED_TASK_HEAP_H_
#define BASE_TASKS_INTERNAL_DELAYED_TASK_HEAP_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "base/callback/bound_callback_state.h"
#include "base/check/check.h"
#include "base/tasks/queued_task.h"
#include "base/tasks/task_queue.h"
#include "base/time/time_values.h"

namespace base::internal {

// The slots of a delayed heap: tasks at stable places in fixed-size chunks, so that growing never
// moves a waiting task, each with its callback state beside it. A slot holds a task from Add or
// Refill until Take moves it out; Clear forgets every slot (all taken by then) and keeps the
// chunks that the last fill used, up to what a burst beyond kRetainedCapacity tasks needed only
// once.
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
  // The callback state of the slot's task (null for an empty callback).
  const BoundCallbackState* state(uint32_t slot) const {
    return chunks_[slot / kChunkTasks]->states[slot % kChunkTasks];
  }

  // Stores the task in a new slot and gives its number.
  uint32_t Add(QueuedTask&& task) {
    const size_t slot = size_;
    if (slot / kChunkTasks == chunks_.size()) chunks_.push_back(new Chunk);
    ++size_;
    Store(static_cast<uint32_t>(slot), std::move(task));
    return static_cast<uint32_t>(slot);
  }

  // Stores the task in a slot that was taken.
  void Refill(uint32_t slot, QueuedTask&& task) { Store(slot, std::move(task)); }

  // Moves the task out; the slot is empty until refilled.
  QueuedTask Take(uint32_t slot) {
    QueuedTask& stored = (*this)[slot];
    QueuedTask task = std::move(stored);
    stored.~QueuedTask();
    return task;
  }

  // Starts loading the slot's task and its callback state. Note: always inlined, since g++ drops
  // the calls of a function whose only effects are prefetches.
  [[gnu::always_inline]] void Prefetch(uint32_t slot) const {
    const Chunk* chunk = chunks_[slot / kChunkTasks];
    const size_t index = slot % kChunkTasks;
    const unsigned char* task = chunk->storage + index * sizeof(QueuedTask);
    __builtin_prefetch(task);
    __builtin_prefetch(task + sizeof(QueuedTask) - 1);
    __builtin_prefetch(chunk->states[index]);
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
    const BoundCallbackState* states[kChunkTasks];
    alignas(QueuedTask) unsigned char storage[kChunkTasks * sizeof(QueuedTask)];
  };

  void Store(uint32_t slot, QueuedTask&& task) {
    Chunk* chunk = chunks_[slot / kChunkTasks];
    chunk->states[slot % kChunkTasks] = task.task.state();
    new (chunk->place(slot % kChunkTasks)) QueuedTask(std::move(task));
  }

  std::vector<Chunk*> chunks_;
  size_t size_ = 0;
};

class DelayedTaskHeap {
 public:
  DelayedTaskHeap() = default;
  DelayedTaskHeap(const DelayedTaskHeap&) = delete;
  DelayedTaskHeap& operator=(const DelayedTaskHeap&) = delete;
  ~DelayedTaskHeap() {
    for (size_t i = 0; i < size_; ++i) slots_.Take(entries_[kRoot + i].slot);
    FreeEntries();
  }

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }

  // The task that runs first.
  const QueuedTask& top() const {
    KILN_DCHECK(size_ != 0, "top of an empty delayed heap");
    return slots_[entries_[kRoot].slot];
  }
  // The top task's run time and sequence number, read from its entry.
  MonotonicTime top_run_time() const {
    KILN_DCHECK(size_ != 0, "top of an empty delayed heap");
    return MonotonicTime::FromMicroseconds(entries_[kRoot].run_time);
  }
  int32_t top_sequence_number() const {
    KILN_DCHECK(size_ != 0, "top of an empty delayed heap");
    return entries_[kRoot].sequence_number;
  }
  // True when the top task's callback says it is cancelled (BoundCallback::IsCancelled).
  bool TopIsCancelled() const {
    KILN_DCHECK(size_ != 0, "top of an empty delayed heap");
    return IsCancelledState(slots_.state(entries_[kRoot].slot));
  }

  // Moves the task into its slot (once: the task is taken by reference to an rvalue).
  void Push(QueuedTask&& task) {
    Entry moving{task.delayed_run_time.ToMicroseconds(), task.sequence_number, 0};
    if (free_slots_.empty()) {
      moving.slot = slots_.Add(std::move(task));
    } else {
      moving.slot = free_slots_.back();
      free_slots_.pop_back();
      slots_.Refill(moving.slot, std::move(task));
    }
    if (size_ == capacity_) Grow();
    SiftUp(kRoot + size_, moving);
    ++size_;
  }

  // True when the heap has doubled (and holds at least kSweepMinimum tasks) since the last sweep.
  bool WantsSweep() const { return size_ >= kSweepMinimum && size_ >= 2 * swept_size_; }

  // Moves every cancelled task out into `cancelled` (in no particular order) and rebuilds the
  // heap from the rest.
  template <typename Sink>
  void SweepCancelled(Sink&& cancelled) {
    Entry* const entries = entries_ + kRoot;
    size_t kept = 0;
    for (size_t i = 0; i < size_; ++i) {
      const Entry entry = entries[i];
      if (IsCancelledState(slots_.state(entry.slot))) {
        cancelled(slots_.Take(entry.slot));
        free_slots_.push_back(entry.slot);
      } else {
        entries[kept++] = entry;
      }
    }
    // Note: with nothing taken out the entries did not move and are still a heap.
    if (kept != size_) {
      size_ = kept;
      Heapify();
    }
    swept_size_ = size_;
    if (size_ == 0) Reset();
  }

  // Takes the top task out.
  QueuedTask Pop() {
    KILN_DCHECK(size_ != 0, "pop of an empty delayed heap");
    const uint32_t slot = entries_[kRoot].slot;
    --size_;
    if (size_ != 0) RefillRoot(entries_[kRoot + size_]);
    QueuedTask task = slots_.Take(slot);
    if (size_ == 0) {
      Reset();
    } else {
      free_slots_.push_back(slot);
    }
    return task;
  }

 private:
  struct Entry {
    int64_t run_time;  // Microseconds.
    int32_t sequence_number;
    uint32_t slot;
  };
  static_assert(sizeof(Entry) == 16);

  // The root sits at index kRoot of the storage, so that the children of index i, which are
  // 4 * (i - 2) to 4 * (i - 2) + 3, start a cache line (the storage is aligned to one).
  static constexpr size_t kRoot = 3;
  static constexpr size_t kLineBytes = 64;
  static constexpr size_t FirstChild(size_t index) { return 4 * (index - 2); }
  static constexpr size_t Parent(size_t index) { return index / 4 + 2; }

  // True when `a` runs before `b`: QueuedTask::RunsAfter(b, a), without branches.
  static bool RunsBefore(const Entry& a, const Entry& b) {
    const bool earlier = a.run_time < b.run_time;
    const bool same_time = a.run_time == b.run_time;
    const bool posted_before = static_cast<int32_t>(static_cast<uint32_t>(b.sequence_number) -
                                                    static_cast<uint32_t>(a.sequence_number)) > 0;
    return earlier | (same_time & posted_before);
  }

  static bool IsCancelledState(const BoundCallbackState* state) {
    return state == nullptr || state->cancel_query(state);
  }

  // Moves the hole at `index` up while its parent runs after `moving`, then stores `moving`.
  void SiftUp(size_t index, Entry moving) {
    while (index > kRoot) {
      const size_t parent = Parent(index);
      if (!RunsBefore(moving, entries_[parent])) break;
      entries_[index] = entries_[parent];
      index = parent;
    }
    entries_[index] = moving;
  }

  // The child of `index` that runs first; `first` is its first child and `end` is past the last
  // entry, with first < end.
  size_t FirstToRun(size_t first, size_t end) const {
    const Entry* const e = entries_;
    if (first + 4 <= end) {
      const size_t a = RunsBefore(e[first + 1], e[first]) ? first + 1 : first;
      const size_t b = RunsBefore(e[first + 3], e[first + 2]) ? first + 3 : first + 2;
      return RunsBefore(e[b], e[a]) ? b : a;
    }
    size_t best = first;
    for (size_t i = first + 1; i < end; ++i) best = RunsBefore(e[i], e[best]) ? i : best;
    return best;
  }

  // Replaces the taken root by `moving` (the former last entry): the hole goes down along the
  // children that run first to a leaf, where `moving` (which usually runs late) is sifted up.
  void RefillRoot(Entry moving) {
    const size_t end = kRoot + size_;
    size_t hole = kRoot;
    size_t depth = 0;
    for (size_t first = FirstChild(hole); first < end; first = FirstChild(hole)) {
      const size_t child = FirstToRun(first, end);
      entries_[hole] = entries_[child];
      // The entry that moves up beside the new top is the likeliest to run after it.
      if (++depth == 2) slots_.Prefetch(entries_[hole].slot);
      hole = child;
    }
    SiftUp(hole, moving);
  }

  // Moves the entry at `index` down until no child runs before it.
  void SiftDown(size_t index) {
    const size_t end = kRoot + size_;
    const Entry moving = entries_[index];
    for (size_t first = FirstChild(index); first < end; first = FirstChild(index)) {
      const size_t child = FirstToRun(first, end);
      if (!RunsBefore(entries_[child], moving)) break;
      entries_[index] = entries_[child];
      index = child;
    }
    entries_[index] = moving;
  }

  void Heapify() {
    if (size_ < 2) return;
    for (size_t index = Parent(kRoot + size_ - 1) + 1; index-- > kRoot;) SiftDown(index);
  }

  void Grow() {
    const size_t capacity = capacity_ == 0 ? 64 : 2 * capacity_;
    Entry* const entries = static_cast<Entry*>(
        ::operator new((kRoot + capacity) * sizeof(Entry), std::align_val_t(kLineBytes)));
    if (size_ != 0) memcpy(entries + kRoot, entries_ + kRoot, size_ * sizeof(Entry));
    FreeEntries();
    entries_ = entries;
    capacity_ = capacity;
  }

  void FreeEntries() {
    if (entries_ == nullptr) return;
    ::operator delete(entries_, std::align_val_t(kLineBytes));
    entries_ = nullptr;
    capacity_ = 0;
  }

  void Reset() {
    if (capacity_ > TaskQueue::kRetainedCapacity && slots_.size() < capacity_ / 4) {
      std::vector<uint32_t>().swap(free_slots_);
      FreeEntries();
    } else {
      free_slots_.clear();
    }
    slots_.Clear();
  }

  static constexpr size_t kSweepMinimum = 1024;

  Entry* entries_ = nullptr;  // kRoot + capacity_ entries, the heap from kRoot on.
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t swept_size_ = 0;
  TaskSlots slots_;
  std::vector<uint32_t> free_slots_;
};

}  // namespace base::internal

#endif  // BASE_TASKS_INTERNAL_DELAYED_TASK_HEAP_H_
