/*
 * Every post goes to the loop's incoming queue, whose answer is returned as is; the two post
 * methods differ only in the last argument, false for tasks that must wait for the outermost run.
 */
#include "base/tasks/task_loop_default_runner.h"

#include <utility>

#include "base/sync/held_lock.h"
#include "base/threads/os_thread.h"

namespace base {

TaskLoopDefaultRunner::TaskLoopDefaultRunner(RefPtr<IncomingTaskQueue> incoming_queue)
    : incoming_queue_(std::move(incoming_queue)) {}

bool TaskLoopDefaultRunner::PostTaskAfter(const CodeLocation& location, BoundCallback task,
                                          Duration delay) {
  return incoming_queue_->AddToIncomingQueue(location, std::move(task), delay, true);
}

bool TaskLoopDefaultRunner::PostOuterRunTaskAfter(const CodeLocation& location, BoundCallback task,
                                                  Duration delay) {
  return incoming_queue_->AddToIncomingQueue(location, std::move(task), delay, false);
}

bool TaskLoopDefaultRunner::IsCurrentSequence() const {
  // Any thread may ask while the loop's thread is binding, so both sides take the lock around the
  // id.
  HeldLock held(&lock_);
  return thread_id_ == OsThread::CurrentId();
}

void TaskLoopDefaultRunner::BindToCurrentThread() {
  HeldLock held(&lock_);
  thread_id_ = OsThread::CurrentId();
}

}  // namespace base
