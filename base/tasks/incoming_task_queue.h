// IncomingTaskQueue: the locked queue through which every thread posts to one TaskLoop.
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
// Locks: a post takes one lock, the incoming lock (a LockWord), which guards the queue, its
// counters and the loop pointer. The post's trace event and the wake-up happen after it is
// released; until they are done the post counts as in flight, and the loop's detaching waits for
// the posts in flight, so neither ever meets a destroyed loop.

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

  // Queues a task due after `delay` (immediate when not positive). An empty task is a fatal trap.
  // False, with the task released, once the loop is gone.
  bool AddToIncomingQueue(const CodeLocation& location, BoundCallback task, Duration delay,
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

 private:
  ~IncomingTaskQueue() override = default;

  bool PostPendingTask(QueuedTask* task);

  int32_t high_resolution_task_count_ = 0;
  LockWord incoming_lock_;
  // Posts past the incoming lock that still use the loop (trace event, wake-up).
  std::atomic<int32_t> posts_in_flight_{0};
  TaskQueue incoming_queue_;
  TaskLoop* loop_;
  int32_t next_sequence_number_ = 0;
  bool scheduled_ = false;
  bool always_schedule_work_ = false;
  bool ready_for_scheduling_ = false;
};

}  // namespace base

#endif  // BASE_TASKS_INCOMING_TASK_QUEUE_H_
