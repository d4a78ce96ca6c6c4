#include "base/tasks/incoming_task_queue.h"

#include <sched.h>

#include <utility>

#include "base/check/check.h"
#include "base/sync/held_lock.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_trace_hooks.h"

namespace base {

IncomingTaskQueue::IncomingTaskQueue(TaskLoop* loop) : loop_(loop), owner_(loop) {}

bool IncomingTaskQueue::AddToIncomingQueue(const CodeLocation& location, BoundCallback&& task,
                                           Duration delay, bool nestable) {
  KILN_CHECK(!task.is_empty(), "posting an empty task");
  const bool delayed = delay > Duration();
  const MonotonicTime run_time = delayed ? MonotonicTime::Now() + delay : MonotonicTime();
  // Whole milliseconds, truncated; the maximum duration stays the maximum.
  const bool high_resolution =
      delayed && delay.ToMilliseconds() < QueuedTask::kHighResolutionLimitMs;
  TaskLoop* const current = GetCurrentTaskLoop();
  const QueuedTask* const posting_task = current != nullptr ? current->current_task() : nullptr;
  // The calling thread's loop is this queue's only while it is bound here, and then it is alive
  // for as long as this call (it is destroyed on this very thread).
  if (current == owner_ && !local_detached_ &&
      !always_schedule_work_.load(std::memory_order_relaxed)) {
    // Optimization: the task is made in its place in the local queue, not moved there.
    QueuedTask& queued =
        local_queue_.emplace_back(location, std::move(task), run_time, nestable, posting_task);
    queued.high_resolution = high_resolution;
    return PostLocalTask(&queued);
  }
  QueuedTask queued(location, std::move(task), run_time, nestable, posting_task);
  queued.high_resolution = high_resolution;
  return PostPendingTask(&queued);
}

// Optimization: inlined into AddToIncomingQueue, the busiest post of all.
[[gnu::always_inline]] inline bool IncomingTaskQueue::PostLocalTask(QueuedTask* task) {
  // Relaxed: the number only has to follow the numbers taken before it; a number another thread
  // took is followed, within the same hold of the incoming lock, by its task's queueing, so a
  // reload under that lock finds the task.
  task->sequence_number =
      static_cast<int32_t>(next_sequence_number_.fetch_add(1, std::memory_order_relaxed));
  // A wake-up is outstanding while either flag is set: only this thread clears them, and the loop
  // takes tasks until both queues are empty before it waits again.
  const bool schedule =
      ready_for_scheduling_ && !local_scheduled_ && !scheduled_.load(std::memory_order_relaxed);
  if (schedule) local_scheduled_ = true;
  if (const TaskTraceHooks* hooks = GetTaskTraceHooks()) {
    hooks->on_task_posted(*task, TaskFlowId(task->sequence_number, owner_->task_annotator()));
  }
  if (schedule) owner_->ScheduleWork();
  return true;
}

bool IncomingTaskQueue::PostPendingTask(QueuedTask* task) {
  bool schedule = false;
  TaskLoop* loop;
  const TaskTraceHooks* hooks = nullptr;
  TaskQueue::Place place;
  {
    HeldLock held(&incoming_lock_);
    loop = loop_;
    if (loop != nullptr) {
      if (task->high_resolution) ++high_resolution_task_count_;
      task->sequence_number =
          static_cast<int32_t>(next_sequence_number_.fetch_add(1, std::memory_order_relaxed));
      const bool was_empty = incoming_queue_.empty();
      // Optimization: only the place is taken under the lock; the task is moved into it after
      // the release, so that posters contend for the lock over a few words and not over the
      // whole record. The loop waits for the place to be filled when it gets there first.
      place = incoming_queue_.ReserveBack();
      schedule =
          ready_for_scheduling_ && (always_schedule_work_.load(std::memory_order_relaxed) ||
                                    (!scheduled_.load(std::memory_order_relaxed) && was_empty));
      if (schedule) scheduled_.store(true, std::memory_order_relaxed);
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
  // Filled before the wake-up, so a woken loop finds the task in place.
  TaskQueue::FillReserved(place, std::move(*task));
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
    scheduled_.store(false, std::memory_order_relaxed);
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
    if (schedule) scheduled_.store(true, std::memory_order_relaxed);
  }
  if (schedule) loop_->ScheduleWork();
}

void IncomingTaskQueue::WillDestroyCurrentLoop() {
  // Later posts from the loop's thread take the locked path and are refused there.
  local_detached_ = true;
  {
    LocalTaskQueue local_left;
    local_left.swap(local_queue_);
    while (!local_left.empty()) local_left.pop_front();
  }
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
  always_schedule_work_.store(always, std::memory_order_relaxed);
}

}  // namespace base
