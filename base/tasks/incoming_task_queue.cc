#include "base/tasks/incoming_task_queue.h"

#include <utility>

#include "base/check/check.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_trace_hooks.h"

namespace base {

IncomingTaskQueue::IncomingTaskQueue(TaskLoop* loop) : owner_(loop) {}

// Compiled for the 16-byte swap, so that the owner's post takes its number inline.
KILN_SWAPS_WORD bool IncomingTaskQueue::AddToIncomingQueue(const CodeLocation& location,
                                                           BoundCallback&& task, Duration delay,
                                                           bool nestable) {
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
  if (current == owner_ && !local_detached_ && !chain_.always_schedule_work()) {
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
  // The number comes from the word that other threads' claims take theirs and their places from,
  // so a reload after it finds every task of another thread numbered before it.
  const uint64_t state = chain_.TakeNumber();
  task->sequence_number = PostedTaskChain::NumberOf(state);
  // A wake-up is outstanding while either flag is set: only this thread clears them, and the loop
  // takes tasks until both queues are empty before it waits again.
  const bool schedule = (state & PostedTaskChain::kReady) && !local_scheduled_ &&
                        !(state & PostedTaskChain::kScheduled);
  if (schedule) local_scheduled_ = true;
  if (const TaskTraceHooks* hooks = GetTaskTraceHooks()) {
    hooks->on_task_posted(*task, TaskFlowId(task->sequence_number, owner_));
  }
  if (schedule) owner_->ScheduleWork();
  return true;
}

bool IncomingTaskQueue::PostPendingTask(QueuedTask* task) {
  const PostedTaskChain::Claim claim = chain_.ClaimBack(task->high_resolution);
  if (!claim.accepted) {
    // Released here, on the posting thread: whatever its destruction does may post.
    task->task.Reset();
    return false;
  }
  task->sequence_number = claim.sequence_number;
  // Everything that needs the loop happens before the task is in its place: the detaching loop
  // waits for every claimed place to be filled, and then no poster uses it any more. (A woken loop
  // that reaches the place first waits the moment until it is filled.)
  if (const TaskTraceHooks* hooks = GetTaskTraceHooks()) {
    // Note: recording may post (to observers of the recorder, which may live on this very loop);
    // nothing is held here. The hook sees the record as it is once moved into its place: all but
    // its callback.
    BoundCallback callback = std::move(task->task);
    hooks->on_task_posted(*task, TaskFlowId(task->sequence_number, owner_));
    task->task = std::move(callback);
  }
  if (claim.schedule) owner_->ScheduleWork();
  PostedTaskChain::Fill(claim.place, std::move(*task));
  return true;
}

int32_t IncomingTaskQueue::ReloadWorkQueue(PostedTaskReader* work_queue) {
  return chain_.Reload(work_queue);
}

void IncomingTaskQueue::StartScheduling() {
  // Like a post, the wake-up counts as outstanding until a reload finds nothing new.
  if (chain_.StartScheduling()) owner_->ScheduleWork();
}

void IncomingTaskQueue::WillDestroyCurrentLoop(PostedTaskReader* work_queue) {
  // Later posts from the loop's thread take the other threads' path and are refused there.
  local_detached_ = true;
  {
    TaskQueue local_left;
    local_left.swap(local_queue_);
    while (!local_left.empty()) local_left.pop_front();
  }
  // Tasks another thread posted after the loop's last discard pass are released too: without
  // this they would stay here for as long as the queue lives, and a task holding a runner of this
  // queue would keep both alive for ever.
  chain_.Detach(work_queue);
}

void IncomingTaskQueue::set_always_schedule_work(bool always) {
  chain_.SetAlwaysScheduleWork(always);
}

}  // namespace base
