// EngineTaskQueue: a first-in first-out queue of the script engine's tasks, each with two words
// of its poster's (a kind and an argument, say), kept in a growable ring buffer so that pushing
// allocates only when the buffer is full.
//
//   engine::EngineTaskQueue queue(owner);
//   queue.Push(kind, argument, std::move(task));     // false once the owner link is cut
//   engine::EngineTaskQueue::Entry entry;
//   while (queue.Pop(&entry)) entry.task->Run();
//
// One slot always stays free: the buffer is full when the end index is one before the begin
// index (cyclically), and a capacity of 0 counts as full. A full buffer grows to
// max(16, capacity + capacity / 4 + 1) entries; the wrapped part is moved to the end of the new
// storage, so the begin index moves by the growth. A queue whose owner link is null (Disable)
// takes nothing more. One thread at a time; the queue owns its tasks.

#ifndef ENGINE_BINDINGS_SUPPORT_ENGINE_TASK_QUEUE_H_
#define ENGINE_BINDINGS_SUPPORT_ENGINE_TASK_QUEUE_H_

#include <stddef.h>
#include <stdint.h>
#include <v8.h>

#include <memory>
#include <vector>

namespace engine {

class EngineTaskQueue {
 public:
  struct Entry {
    uintptr_t first = 0;
    uintptr_t second = 0;
    std::unique_ptr<v8::Task> task;
  };

  explicit EngineTaskQueue(const void* owner) : owner_(owner) {}
  EngineTaskQueue(const EngineTaskQueue&) = delete;
  EngineTaskQueue& operator=(const EngineTaskQueue&) = delete;

  // Appends an entry, growing the buffer when it is full; false (the task is destroyed) when the
  // queue is disabled.
  bool Push(uintptr_t first, uintptr_t second, std::unique_ptr<v8::Task> task);
  // Moves the oldest entry into `entry`; false when the queue is empty.
  bool Pop(Entry* entry);
  // Cuts the owner link: later pushes are refused; queued entries stay.
  void Disable() { owner_ = nullptr; }

  const void* owner() const { return owner_; }
  size_t size() const;
  size_t capacity() const { return storage_.size(); }
  bool IsFull() const;
  size_t begin_index() const { return begin_; }
  size_t end_index() const { return end_; }

 private:
  void Grow();

  const void* owner_;
  std::vector<Entry> storage_;
  size_t begin_ = 0;
  size_t end_ = 0;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_SUPPORT_ENGINE_TASK_QUEUE_H_
