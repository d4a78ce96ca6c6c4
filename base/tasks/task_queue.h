// TaskQueue: the first-in first-out queue of QueuedTasks that a loop's incoming queue fills and
// its work queue drains.
//
//   base::TaskQueue queue;
//   queue.push_back(std::move(task));
//   while (!queue.empty()) { Run(queue.front()); queue.pop_front(); }
//
// The tasks sit in one buffer with a read position. A queue that runs empty is reset in place and
// keeps its buffer, so a loop that swaps its incoming and work queues back and forth reaches a
// steady state without allocating. A buffer larger than kRetainedCapacity is given back when it
// runs empty after a fill that used less than a quarter of it: the memory of a one-off burst is
// returned, that of a steady heavy load is kept. pop_front invalidates references to the front
// task; push_back may invalidate every reference. Used by one thread at a time.

#ifndef BASE_TASKS_TASK_QUEUE_H_
#define BASE_TASKS_TASK_QUEUE_H_

#include <stddef.h>

#include <utility>
#include <vector>

#include "base/check/check.h"
#include "base/tasks/queued_task.h"

namespace base {

class TaskQueue {
 public:
  // The largest buffer (in tasks) that an empty queue keeps.
  static constexpr size_t kRetainedCapacity = 4096;

  TaskQueue() = default;
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  bool empty() const { return head_ == tasks_.size(); }
  size_t size() const { return tasks_.size() - head_; }

  QueuedTask& front() {
    KILN_DCHECK(!empty(), "front of an empty task queue");
    return tasks_[head_];
  }
  QueuedTask& operator[](size_t index) {
    KILN_DCHECK(index < size(), "task queue index out of range");
    return tasks_[head_ + index];
  }

  void push_back(QueuedTask task) { tasks_.push_back(std::move(task)); }

  // Drops the front task (moved out by the caller, usually).
  void pop_front() {
    KILN_DCHECK(!empty(), "pop_front of an empty task queue");
    if (++head_ == tasks_.size()) Reset();
  }

  void swap(TaskQueue& other) {
    tasks_.swap(other.tasks_);
    std::swap(head_, other.head_);
  }

 private:
  void Reset() {
    if (tasks_.capacity() > kRetainedCapacity && tasks_.size() < tasks_.capacity() / 4) {
      std::vector<QueuedTask>().swap(tasks_);
    } else {
      tasks_.clear();
    }
    head_ = 0;
  }

  std::vector<QueuedTask> tasks_;
  size_t head_ = 0;
};

}  // namespace base

#endif  // BASE_TASKS_TASK_QUEUE_H_
