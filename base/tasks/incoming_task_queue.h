// IncomingTaskQueue: the queue through which every thread posts to one TaskLoop.
//
//   auto queue = base::MakeRefCounted<base::IncomingTaskQueue>(loop);   // made by the loop
//   queue->AddToIncomingQueue(KILN_FROM_HERE, std::move(task), base::Duration(), true);  // any
//   thread
//   ...on the loop's thread:
//   int32_t high_resolution = queue->ReloadWorkQueue(&work_queue);     // all posted so far
//
// Posting numbers the tasks in posting order and wakes the loop's pump only when the queue goes
// from empty to non-empty and no wake-up is outstanding (or when always-schedule-work is set), and
// only once the loop has bound to its thread (StartScheduling). The loop takes the whole queue at
// once. When the loop detaches itself (WillDestroyCurrentLoop), later posts are refused and their
// tasks released on the posting thread.
//
// Posts from the loop's own bound thread go to a local queue that only that thread touches.
// Posts from other threads go through a PostedTaskChain (base/tasks/posted_task_chain.h), with no
// lock: one swap of its control word gives a post its number, its place and its wake-up decision.
// The same word numbers the loop's own posts, so the loop can tell from the front local task's
// number how many tasks of other threads were posted before it, and takes those first (reloading
// when they are not in its work queue yet). Tasks therefore run, and task observers see their
// numbers, in one posting order across all threads.
//
// A post from another thread records its trace event and wakes the pump before it moves its task
// into its place; the loop's detaching refuses later posts and waits until every place claimed
// before is filled, so no post ever meets a destroyed loop.

#ifndef BASE_TASKS_INCOMING_TASK_QUEUE_H_
#define BASE_TASKS_INCOMING_TASK_QUEUE_H_

#include <stdint.h>

#include "base/callback/bound_callback.h"
#include "base/callback/code_location.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/posted_task_chain.h"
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

  // Brings the loop's empty work queue up to everything posted by other threads so far (or, with
  // nothing posted since the last reload, notes that no wake-up is outstanding). Gives the number
  // of high-resolution tasks posted since the last reload. The loop's thread only, always with
  // the same work queue.
  int32_t ReloadWorkQueue(PostedTaskReader* work_queue);

  // Called by the loop once bound: posts may wake its pump from now on; wakes it at once when
  // tasks were posted before.
  void StartScheduling();

  // Called by the loop's destructor with its work queue: refuses later posts, then releases the
  // tasks not taken yet, waiting for posts that are still filling their place.
  void WillDestroyCurrentLoop(PostedTaskReader* work_queue);

  // When set, every post wakes the pump.
  void set_always_schedule_work(bool always);

  // The loop's thread only: the tasks posted from that thread, in posting order.
  TaskQueue* local_queue() { return &local_queue_; }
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

  // The loop this queue was made for; compared with the calling thread's loop, never followed
  // except on that loop's own thread or by a post that holds a place not yet filled.
  TaskLoop* const owner_;
  PostedTaskChain chain_;
  // The loop's thread only.
  alignas(64) TaskQueue local_queue_;
  uint32_t local_taken_ = 0;  // Local tasks taken out so far.
  bool local_scheduled_ = false;
  bool local_detached_ = false;
};

}  // namespace base

#endif  // BASE_TASKS_INCOMING_TASK_QUEUE_H_
