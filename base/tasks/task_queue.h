// TaskQueue: the first-in first-out queue of QueuedTasks that only its owner's thread fills and
// drains (a loop's own posts, its deferred tasks).
//
//   base::TaskQueue queue;
//   queue.push_back(std::move(task));
//   while (!queue.empty()) { Run(queue.front()); queue.pop_front(); }
//
// The tasks sit in a chain of fixed-size chunks, so a task once queued is never moved again,
// however long the queue grows. Chunks that are drained are kept as spares for the next fill (they
// travel with the queue when it is swapped). When the queue runs empty, spares beyond
// kRetainedCapacity tasks' worth are given back unless the fill just drained needed them: the
// memory of a one-off burst is returned, that of a steady heavy load is kept. pop_front
// invalidates references to the front task; push_back and emplace_back invalidate none. One thread
// at a time.

#ifndef BASE_TASKS_TASK_QUEUE_H_
#define BASE_TASKS_TASK_QUEUE_H_

#include <stddef.h>

#include <new>
#include <utility>

#include "base/check/check.h"
#include "base/tasks/queued_task.h"

namespace base {

class TaskQueue {
 public:
  // The spare storage (in tasks) that an empty queue keeps after a small fill.
  static constexpr size_t kRetainedCapacity = 4096;

  TaskQueue() = default;
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;
  ~TaskQueue() {
    while (!empty()) pop_front();
    FreeChain(head_chunk_);
    FreeChain(spare_chunks_);
  }

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }

  QueuedTask& front() {
    KILN_DCHECK(!empty(), "front of an empty task queue");
    return head_chunk_->task(head_);
  }
  QueuedTask& operator[](size_t index) {
    KILN_DCHECK(index < size(), "task queue index out of range");
    index += head_;
    Chunk* chunk = head_chunk_;
    for (; index >= kChunkTasks; index -= kChunkTasks) chunk = chunk->next;
    return chunk->task(index);
  }

  // Takes the task by reference to an rvalue: a queued task is moved exactly once on its way in.
  void push_back(QueuedTask&& task) { new (TakeBackPlace()) QueuedTask(std::move(task)); }

  // Makes the task in place at the back and gives it. Optimization: always inline, since a loop's
  // own posts all come here.
  template <typename... Args>
  [[gnu::always_inline]] QueuedTask& emplace_back(Args&&... args) {
    return *new (TakeBackPlace()) QueuedTask(std::forward<Args>(args)...);
  }

  // Drops the front task (moved out by the caller, usually).
  void pop_front() {
    KILN_DCHECK(!empty(), "pop_front of an empty task queue");
    pop_seen_front();
  }
  // The same, for a front task the caller has already read through front().
  void pop_seen_front() {
    KILN_DCHECK(!empty(), "pop_front of an empty task queue");
    head_chunk_->task(head_).~QueuedTask();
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

  void swap(TaskQueue& other) {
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

  struct Chunk {
    void* slot(size_t index) { return slots[index].bytes; }
    QueuedTask& task(size_t index) {
      return *std::launder(reinterpret_cast<QueuedTask*>(slot(index)));
    }
    Chunk* next = nullptr;
    struct {
      alignas(QueuedTask) unsigned char bytes[sizeof(QueuedTask)];
    } slots[kChunkTasks];
  };

  // The storage of the next place at the back, counted in the size, its task not made yet.
  void* TakeBackPlace() {
    if (tail_chunk_ == nullptr || tail_ == kChunkTasks) AppendChunk();
    void* place = tail_chunk_->slot(tail_);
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

}  // namespace base

#endif  // BASE_TASKS_TASK_QUEUE_H_
