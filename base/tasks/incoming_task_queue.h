// IncomingTaskQueue: the queue through which every thread posts to one TaskLoop.
//
//   auto queue = base::MakeRefCounted<base::IncomingTaskQueue>(loop);   // made by the loop
//   queue->AddToIncomingQueue(KILN_FROM_HERE, std::move(task), base::Duration(), true);  // any
//   thread
//   ...on the loop's thread:
//   int32_t high_resolution = queue->ReloadWorkQueue(&work_queue);     // takes the whole batch
//
// Posting numbers the tasks in posting order and wakes the loop's pump only when the queue goes
// from empty to non-empty and no wake-up is outstanding (or when always-schedule-work is set), and
// only once the loop has bound to its thread (StartScheduling). The loop takes the whole queue at
// once. When the loop detaches itself (WillDestroyCurrentLoop), later posts are refused and their
// tasks released on the posting thread.
//
// Posts from the loop's own bound thread skip the lock: they go to a local queue that only that
// thread touches. One counter numbers every post, local or not; a post from another thread takes
// its number and queues its task in one hold of the incoming lock, so the loop can tell from the
// front local task's number how many tasks of other threads were posted before it, and takes
// those first (reloading under the lock when they are not in its work queue yet). Tasks therefore
// run, and task observers see their numbers, in one posting order across all threads.
//
// Locks: a post from another thread takes one lock, the incoming lock (a LockWord), which guards
// the queue, its counters and the loop pointer. Under it the post takes its number and a place at
// the back of the queue; the task is moved into that place after the release (the loop, reaching
// the place first, waits the moment until it is filled). The post's trace event and the wake-up
// happen after it is released and the task is in place; until they are done the post counts as in
// flight, and the loop's detaching waits for the posts in flight, so neither ever meets a destroyed
// loop.

#ifndef BASE_TASKS_INCOMING_TASK_QUEUE_H_
#define BASE_TASKS_INCOMING_TASK_QUEUE_H_

#include <stdint.h>

#include <atomic>

#include "base/callback/bound_callback.h"
#include "base/callback/code_location.h"
#include "base/memory/ref_counted_object.h"
#include "base/sync/lock_word.h"
#include "base/tasks/queued_task.h"
#include "base/tasks/task_queue.h"
#include "base/time/time_values.h"

namespace base {

class TaskLoop;

class IncomingTaskQueue : public RefCountedObject {
 public:
  explicit IncomingTaskQueue(TaskLoop* loop);

  // Queues a task due after `delay` (immediate when not positive); the task is taken whatever the
  // outcome (by reference to an rvalue, so that it is moved once on its way in). An empty task is a
  // fatal trap. False, with the task released, once the loop is gone.
  bool AddToIncomingQueue(const CodeLocation& location, BoundCallback&& task, Duration delay,
                          bool nestable);

  // Swaps the whole incoming queue with the loop's empty work queue (or, with nothing queued,
  // notes that no wake-up is outstanding). Gives the number of high-resolution tasks queued since
  // the last reload. The loop's thread only.
  int32_t ReloadWorkQueue(TaskQueue* work_queue);

  // Called by the loop once bound: posts may wake its pump from now on; wakes it at once when
  // tasks were posted before.
  void StartScheduling();

  // Called by the loop's destructor: clears the back pointer under the incoming lock, then waits
  // for the posts in flight.
  void WillDestroyCurrentLoop();

  // When set, every post wakes the pump.
  void set_always_schedule_work(bool always);

  // The loop's thread only: the tasks posted from that thread, in posting order.
  LocalTaskQueue* local_queue() { return &local_queue_; }
  // The loop's thread only, with local tasks queued: true when a task of another thread was
  // posted before the front local task and has not been taken yet, `remote_taken` being the
  // number of other threads' tasks the loop has taken from its work queue so far.
  bool LocalFrontWaitsForRemote(uint32_t remote_taken) {
    const uint32_t remote_before =
        static_cast<uint32_t>(local_queue_.front().sequence_number) - local_taken_;
    return static_cast<int32_t>(remote_before - remote_taken) > 0;
  }
  // The loop's thread only: called after the front local task is taken out. With none left, the
  // next local post wakes the pump again.
  void DidTakeLocalTask() {
    ++local_taken_;
    if (local_queue_.empty()) local_scheduled_ = false;
  }

 private:
  ~IncomingTaskQueue() override = default;

  bool PostPendingTask(QueuedTask* task);
  // A post from the loop's bound thread while it is attached, its task already made at the back
  // of the local queue: numbers it, decides the wake-up and records the post.
  bool PostLocalTask(QueuedTask* task);

  // Optimization: what posting threads touch sits on cache lines of its own, apart from the fields
  // only the loop's thread uses (read for every task it takes), so posts do not keep taking those
  // lines away from the loop.
  alignas(64) LockWord incoming_lock_;
  int32_t high_resolution_task_count_ = 0;
  // Posts past the incoming lock that still use the loop (trace event, wake-up).
  std::atomic<int32_t> posts_in_flight_{0};
  // Every post's number: other threads take theirs under the incoming lock, the loop's thread
  // without it.
  std::atomic<uint32_t> next_sequence_number_{0};
  // Set under the incoming lock; the loop's thread also reads it without.
  std::atomic<bool> scheduled_{false};
  std::atomic<bool> always_schedule_work_{false};
  bool ready_for_scheduling_ = false;
  TaskLoop* loop_;
  // The loop this queue was made for; compared with the calling thread's loop, never followed
  // except on that loop's own thread.
  TaskLoop* const owner_;
  TaskQueue incoming_queue_;
  // The loop's thread only.
  alignas(64) LocalTaskQueue local_queue_;
  uint32_t local_taken_ = 0;  // Local tasks taken out so far.
  bool local_scheduled_ = false;
  bool local_detached_ = false;
};

}  // namespace base

#endif  // BASE_TASKS_INCOMING_TASK_QUEUE_H_
