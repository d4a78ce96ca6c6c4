// TaskQueue: a first-in first-out queue of QueuedTasks whose places may be reserved by the owner
// and filled by another thread; LocalTaskQueue: the same queue for tasks that only its owner's
// thread pushes (a loop's own posts, its deferred tasks), without reserved places. (Other threads'
// posts to a loop go through a PostedTaskChain instead, base/tasks/posted_task_chain.h, which
// needs no lock.)
//
//   base::TaskQueue queue;
//   queue.push_back(std::move(task));
//   while (!queue.empty()) { Run(queue.front()); queue.pop_front(); }
//
// The tasks sit in a chain of fixed-size chunks, so a task once queued is never moved again,
// however long the queue grows. Chunks that are drained are kept as spares for the next fill (they
// travel with the queue when it is swapped, so a loop that swaps its incoming and work queues back
// and forth reaches a steady state without allocating). When the queue runs empty, spares beyond
// kRetainedCapacity tasks' worth are given back unless the fill just drained needed them: the
// memory of a one-off burst is returned, that of a steady heavy load is kept. pop_front
// invalidates references to the front task; push_back invalidates none. Used by one thread at a
// time, with one exception: a place taken with ReserveBack is filled by whichever thread holds it
// (FillReserved), while the queue's owner goes on using the queue; front and pop_front wait until
// the front place is filled. The owner of the queue hands the place out and the filling thread
// fills it once, soon (a poster that reserved a place under a lock fills it right after release).
//
//   ...under the poster's lock:   base::TaskQueue::Place place = queue.ReserveBack();
//   ...after the lock:            base::TaskQueue::FillReserved(place, std::move(task));
//
// Optimization: a LocalTaskQueue keeps its tasks packed, with no filled flag to set, test and
// clear, since a loop posting to itself is the busiest path of all.

#ifndef BASE_TASKS_TASK_QUEUE_H_
#define BASE_TASKS_TASK_QUEUE_H_

#include <sched.h>
#include <stddef.h>

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

#include "base/check/check.h"
#include "base/tasks/queued_task.h"

namespace base {

template <bool kFilledLater>
class BasicTaskQueue {
 public:
  // The spare storage (in tasks) that an empty queue keeps after a small fill.
  static constexpr size_t kRetainedCapacity = 4096;

  BasicTaskQueue() = default;
  BasicTaskQueue(const BasicTaskQueue&) = delete;
  BasicTaskQueue& operator=(const BasicTaskQueue&) = delete;
  ~BasicTaskQueue() {
    while (!empty()) pop_front();
    FreeChain(head_chunk_);
    FreeChain(spare_chunks_);
  }

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }

  QueuedTask& front() {
    KILN_DCHECK(!empty(), "front of an empty task queue");
    return head_chunk_->filled_task(head_);
  }
  QueuedTask& operator[](size_t index) {
    KILN_DCHECK(index < size(), "task queue index out of range");
    index += head_;
    Chunk* chunk = head_chunk_;
    for (; index >= kChunkTasks; index -= kChunkTasks) chunk = chunk->next;
    return chunk->filled_task(index);
  }

  // Takes the task by reference to an rvalue: a queued task is moved exactly once on its way in.
  void push_back(QueuedTask&& task) {
    if constexpr (kFilledLater) {
      FillReserved(ReserveBack(), std::move(task));
    } else {
      const Place place = TakeBackPlace();
      new (static_cast<Chunk*>(place.chunk)->slot(place.index)) QueuedTask(std::move(task));
    }
  }

  // Makes the task in place at the back and gives it (a queue that only its owner fills: no
  // filled flag to set). Optimization: always inline, since a loop's own posts all come here.
  template <typename... Args>
  [[gnu::always_inline]] QueuedTask& emplace_back(Args&&... args) requires(!kFilledLater) {
    const Place place = TakeBackPlace();
    return *new (static_cast<Chunk*>(place.chunk)->slot(place.index))
        QueuedTask(std::forward<Args>(args)...);
  }

  // A place at the back of the queue, counted in its size, whose task is stored later.
  struct Place {
    void* chunk;
    size_t index;
  };
  // Takes the next place at the back; the task is stored there by FillReserved, on any thread.
  Place ReserveBack() requires kFilledLater { return TakeBackPlace(); }
  // Moves the task into the reserved place (once: the task is taken by reference to an rvalue)
  // and marks it filled; the queue's owner may read it from then on.
  static void FillReserved(Place place, QueuedTask&& task) requires kFilledLater {
    Chunk* chunk = static_cast<Chunk*>(place.chunk);
    new (chunk->slot(place.index)) QueuedTask(std::move(task));
    chunk->slots[place.index].filled.store(true, std::memory_order_release);
  }

  // Drops the front task (moved out by the caller, usually).
  void pop_front() {
    KILN_DCHECK(!empty(), "pop_front of an empty task queue");
    head_chunk_->filled_task(head_);
    pop_seen_front();
  }
  // The same, for a front task the caller has already read through front().
  void pop_seen_front() {
    KILN_DCHECK(!empty(), "pop_front of an empty task queue");
    std::launder(reinterpret_cast<QueuedTask*>(head_chunk_->slot(head_)))->~QueuedTask();
    if constexpr (kFilledLater) {
      head_chunk_->slots[head_].filled.store(false, std::memory_order_relaxed);
    }
    ++head_;
    --size_;
    if (size_ == 0) {
      Reset();
    } else if (head_ == kChunkTasks) {
      Chunk* drained = head_chunk_;
      head_chunk_ = drained->next;
      head_ = 0;
      KeepSpare(drained);
    }
  }

  // A hint for a reader that takes tasks one at a time from a queue that other threads filled:
  // starts loading the task after the front and the front task's callback state (its record was
  // asked for by the previous call), so that they are at hand when their turn comes. Changes
  // nothing.
  void PrefetchAhead() const requires kFilledLater {
    if (size_ == 0) return;
    const Chunk* chunk = head_chunk_;
    if (chunk->slots[head_].filled.load(std::memory_order_acquire)) {
      const QueuedTask& front_task = const_cast<Chunk*>(chunk)->filled_task(head_);
      __builtin_prefetch(front_task.task.state(), 1);
    }
    if (size_ > 1 && head_ + 1 < kChunkTasks) {
      const char* next = static_cast<const char*>(const_cast<Chunk*>(chunk)->slot(head_ + 1));
      __builtin_prefetch(next, 1);
      __builtin_prefetch(next + 64, 1);
    }
  }

  void swap(BasicTaskQueue& other) {
    std::swap(head_chunk_, other.head_chunk_);
    std::swap(tail_chunk_, other.tail_chunk_);
    std::swap(head_, other.head_);
    std::swap(tail_, other.tail_);
    std::swap(size_, other.size_);
    std::swap(spare_chunks_, other.spare_chunks_);
    std::swap(spare_count_, other.spare_count_);
    std::swap(fill_chunks_, other.fill_chunks_);
  }

 private:
  static constexpr size_t kChunkTasks = 128;
  static constexpr size_t kRetainedChunks = kRetainedCapacity / kChunkTasks;

  // Optimization: a place has whole cache lines of its own, its flag beside the task, so that
  // threads filling neighbouring places do not take lines from each other and the reader finds
  // the flag on a line it reads anyway.
  struct alignas(64) Slot {
    alignas(QueuedTask) unsigned char bytes[sizeof(QueuedTask)];
    // Set once the place's task is stored, cleared when it is dropped.
    std::atomic<bool> filled{false};
  };
  static_assert(sizeof(Slot) == 128);
  // A place of a queue that only its owner fills: the task alone.
  struct PackedSlot {
    alignas(QueuedTask) unsigned char bytes[sizeof(QueuedTask)];
  };

  struct Chunk {
    void* slot(size_t index) { return slots[index].bytes; }
    // The task at `index`, once it is filled: a place reserved for another thread may still be
    // empty, and then the owner waits (the filler is past its lock and about to store it).
    QueuedTask& filled_task(size_t index) {
      if constexpr (kFilledLater) {
        if (!slots[index].filled.load(std::memory_order_acquire)) [[unlikely]] {
          WaitUntilFilled(&slots[index].filled);
        }
      }
      return *std::launder(reinterpret_cast<QueuedTask*>(slot(index)));
    }
    Chunk* next = nullptr;
    std::conditional_t<kFilledLater, Slot, PackedSlot> slots[kChunkTasks];
  };

  [[gnu::noinline, gnu::cold]] static void WaitUntilFilled(const std::atomic<bool>* filled) {
    for (int spin = 0; !filled->load(std::memory_order_acquire); ++spin) {
      if (spin < 64) {
        __builtin_ia32_pause();
      } else {
        sched_yield();
      }
    }
  }

  // The next place at the back, counted in the size, its task not stored yet.
  Place TakeBackPlace() {
    if (tail_chunk_ == nullptr || tail_ == kChunkTasks) AppendChunk();
    const Place place{tail_chunk_, tail_};
    ++tail_;
    ++size_;
    return place;
  }

  void AppendChunk() {
    Chunk* chunk = spare_chunks_;
    if (chunk != nullptr) {
      spare_chunks_ = chunk->next;
      --spare_count_;
      chunk->next = nullptr;
    } else {
      chunk = new Chunk;
    }
    ++fill_chunks_;
    if (tail_chunk_ == nullptr) {
      head_chunk_ = chunk;
      head_ = 0;
    } else {
      tail_chunk_->next = chunk;
    }
    tail_chunk_ = chunk;
    tail_ = 0;
  }

  void KeepSpare(Chunk* chunk) {
    chunk->next = spare_chunks_;
    spare_chunks_ = chunk;
    ++spare_count_;
  }

  // Empty again: the last chunk stays in place, spares beyond what this fill needed (or the
  // retained amount) are freed.
  void Reset() {
    head_ = 0;
    tail_ = 0;
    const size_t keep = fill_chunks_ > kRetainedChunks ? fill_chunks_ : kRetainedChunks;
    while (spare_count_ > keep) {
      Chunk* chunk = spare_chunks_;
      spare_chunks_ = chunk->next;
      --spare_count_;
      delete chunk;
    }
    fill_chunks_ = 0;
  }

  static void FreeChain(Chunk* chunk) {
    while (chunk != nullptr) delete std::exchange(chunk, chunk->next);
  }

  Chunk* head_chunk_ = nullptr;
  Chunk* tail_chunk_ = nullptr;
  size_t head_ = 0;  // Front task's index in the head chunk.
  size_t tail_ = 0;  // Next free index in the tail chunk.
  size_t size_ = 0;
  Chunk* spare_chunks_ = nullptr;
  size_t spare_count_ = 0;
  size_t fill_chunks_ = 0;  // Chunks taken since the queue was last empty.
};

using TaskQueue = BasicTaskQueue<true>;
using LocalTaskQueue = BasicTaskQueue<false>;

}  // namespace base

#endif  // BASE_TASKS_TASK_QUEUE_H_
