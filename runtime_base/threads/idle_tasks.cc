/*
 * Runs idle tasks for one TaskLoop from that loop's idle-work callback. A thread-local pointer
 * names the thread's current queue: the constructor sets it and the destructor puts back the
 * earlier value, so queues on one thread must go in reverse order of their making. The free
 * PostIdleTask finds its queue through that pointer.
 */
#include "runtime_base/threads/idle_tasks.h"

#include <time.h>

#include <utility>

#include "base/check/check.h"
#include "base/trace/trace_scope.h"

namespace runtime_base {
namespace {

thread_local IdleTaskQueue* g_current_queue = nullptr;

}  // namespace

double IdleClockNowSeconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

IdleTaskQueue::IdleTaskQueue(base::TaskLoop* loop)
    : loop_(loop), previous_current_(g_current_queue) {
  KILN_CHECK(loop_ != nullptr && loop_ == base::GetCurrentTaskLoop(),
             "an idle-task queue is made on its loop's thread");
  KILN_CHECK(loop_->idle_work_handler() == nullptr, "a loop has one idle-work handler");
  loop_->SetIdleWorkHandler(this);
  g_current_queue = this;
}

IdleTaskQueue::~IdleTaskQueue() {
  loop_->SetIdleWorkHandler(nullptr);
  g_current_queue = previous_current_;
}

void IdleTaskQueue::PostIdleTask(const base::CodeLocation& from, IdleTask task) {
  tasks_.push_back(Entry{from, std::move(task)});
}

bool IdleTaskQueue::RunIdleWork() {
  if (tasks_.empty()) return false;
  // The entry leaves the deque before it runs, so a task that posts another idle task changes only
  // what is still queued.
  Entry entry = std::move(tasks_.front());
  tasks_.pop_front();
  KILN_TRACE_SCOPE("kiln.idle", "IdleTask");
  // The clock is read here, not at posting, so time spent queued costs the task nothing: one
  // starting at 12.00 gets 12.05.
  entry.task.Run(IdleClockNowSeconds() + kIdlePeriodSeconds);
  return true;
}

IdleTaskQueue* CurrentIdleTaskQueue() { return g_current_queue; }

void PostIdleTask(const base::CodeLocation& from, IdleTask task) {
  IdleTaskQueue* queue = CurrentIdleTaskQueue();
  KILN_CHECK(queue != nullptr, "idle tasks are posted on a thread whose loop runs them");
  queue->PostIdleTask(from, std::move(task));
}

}  // namespace runtime_base
