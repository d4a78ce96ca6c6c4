#include "base/tasks/incoming_task_queue.h"

#include <sched.h>

#include <utility>

#include "base/check/check.h"
#include "base/sync/held_lock.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_trace_hooks.h"

namespace base {

IncomingTaskQueue::IncomingTaskQueue(TaskLoop* loop) : loop_(loop) {}

bool IncomingTaskQueue::AddToIncomingQueue(const CodeLocation& location, BoundCallback task,
                                           Duration delay, bool nestable) {
  KILN_CHECK(!task.is_empty(), "posting an empty task");
  const bool delayed = delay > Duration();
  QueuedTask queued(location, std::move(task),
                    delayed ? MonotonicTime::Now() + delay : MonotonicTime(), nestable);
  // Whole milliseconds, truncated; the maximum duration stays the maximum.
  if (delayed && delay.ToMilliseconds() < QueuedTask::kHighResolutionLimitMs) {
    queued.high_resolution = true;
  }
  return PostPendingTask(&queued);
}

bool IncomingTaskQueue::PostPendingTask(QueuedTask* task) {
  bool schedule = false;
  TaskLoop* loop;
  const TaskTraceHooks* hooks = nullptr;
  {
    HeldLock held(&incoming_lock_);
    loop = loop_;
    if (loop != nullptr) {
      if (task->high_resolution) ++high_resolution_task_count_;
      task->sequence_number = next_sequence_number_++;
      const bool was_empty = incoming_queue_.empty();
      incoming_queue_.push_back(std::move(*task));
      schedule = ready_for_scheduling_ && (always_schedule_work_ || (!scheduled_ && was_empty));
      if (schedule) scheduled_ = true;
      hooks = GetTaskTraceHooks();
      // Optimization: only a post with work left past the lock (a wake-up, a post event) counts
      // as in flight; the others are done with the loop here.
      if (schedule || hooks != nullptr) posts_in_flight_.fetch_add(1, std::memory_order_relaxed);
    }
  }
  if (loop == nullptr) {
    // Released outside the lock: whatever its destruction does may post.
    task->task.Reset();
    return false;
  }
  if (!schedule && hooks == nullptr) return true;
  // Note: the post event is recorded once the incoming lock is released, since recording may post
  // (to observers of the recorder, which may live on this very loop) and the lock is not
  // recursive. The moved-from task still carries everything but its callback.
  if (hooks != nullptr) {
    hooks->on_task_posted(*task, TaskFlowId(task->sequence_number, loop->task_annotator()));
  }
  if (schedule) loop->ScheduleWork();
  posts_in_flight_.fetch_sub(1, std::memory_order_release);
  return true;
}

int32_t IncomingTaskQueue::ReloadWorkQueue(TaskQueue* work_queue) {
  HeldLock held(&incoming_lock_);
  if (incoming_queue_.empty()) {
    scheduled_ = false;
  } else {
    incoming_queue_.swap(*work_queue);
  }
  return std::exchange(high_resolution_task_count_, 0);
}

void IncomingTaskQueue::StartScheduling() {
  bool schedule;
  {
    HeldLock held(&incoming_lock_);
    ready_for_scheduling_ = true;
    // Like a post, the wake-up counts as outstanding until a reload finds the queue empty.
    schedule = !incoming_queue_.empty();
    if (schedule) scheduled_ = true;
  }
  if (schedule) loop_->ScheduleWork();
}

void IncomingTaskQueue::WillDestroyCurrentLoop() {
  TaskQueue left;
  {
    HeldLock held(&incoming_lock_);
    loop_ = nullptr;
    // Tasks another thread posted after the loop's last discard pass: without this they would
    // stay here for as long as the queue lives, and a task holding a runner of this queue would
    // keep both alive for ever.
    incoming_queue_.swap(left);
    high_resolution_task_count_ = 0;
  }
  // A post in flight is past the lock and about to finish; it never waits for this thread.
  while (posts_in_flight_.load(std::memory_order_acquire) != 0) sched_yield();
  // Released outside the lock: a destruction that posts here is refused and released at once.
  while (!left.empty()) left.pop_front();
}

void IncomingTaskQueue::set_always_schedule_work(bool always) {
  HeldLock held(&incoming_lock_);
  always_schedule_work_ = always;
}

}  // namespace base
