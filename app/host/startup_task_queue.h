// StartupTaskQueue: a task runner for the application host's start-up, before the main thread's
// loop exists: it keeps what is posted while the posting thread has no loop and hands it to the
// loop when the host flushes it.
//
//   base::RefPtr<app::StartupTaskQueue> queue = base::MakeRefCounted<app::StartupTaskQueue>();
//   queue->PostTask(KILN_FROM_HERE, base::BindOnce(&Host::Start, host));   // kept: no loop yet
//   ...the main loop exists:
//   queue->Flush();                     // every kept task goes to the loop's runner
//   queue = nullptr;                    // the owner drops the queue right after
//
// A post made on a thread that has a loop goes straight to that loop's runner and gives its
// answer; otherwise the task is kept, in posting order, and the post answers true. Flush posts the
// kept normal tasks first, then the kept non-nestable ones (each kind in posting order), with the
// delay each was posted with, counted from the flush; it needs a loop on the calling thread (a
// fatal check otherwise). Tasks still kept when the last reference goes are destroyed unrun. The
// queue collects on one thread; its reference count may be shared with other threads.

#ifndef APP_HOST_STARTUP_TASK_QUEUE_H_
#define APP_HOST_STARTUP_TASK_QUEUE_H_

#include <vector>

#include "base/callback/bound_callback.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"

namespace app {

// A task kept before the loop existed.
struct PendingStartupTask {
  base::Duration delay;
  base::BoundCallback task;
  base::CodeLocation location;
};

class StartupTaskQueue final : public base::TaskRunner {
 public:
  StartupTaskQueue();

  bool PostDelayedTask(const base::CodeLocation& location, base::BoundCallback task,
                       base::Duration delay);
  bool PostNonNestableDelayedTask(const base::CodeLocation& location, base::BoundCallback task,
                                  base::Duration delay);
  // The loop runner's answer on a thread with a loop; true on a thread without one.
  bool RunsTasksInCurrentSequence() const;
  // Hands every kept task to the calling thread's loop (see the file comment).
  void Flush();

  // base::TaskRunner:
  bool PostTaskAfter(const base::CodeLocation& location, base::BoundCallback task,
                     base::Duration delay) override;
  bool IsCurrentSequence() const override;
  bool PostOuterRunTaskAfter(const base::CodeLocation& location, base::BoundCallback task,
                             base::Duration delay) override;

  // How many posts were kept (flushed entries stay, emptied, until the queue goes).
  size_t kept_count() const { return normal_.size() + non_nestable_.size(); }

 private:
  ~StartupTaskQueue() override;

  std::vector<PendingStartupTask> normal_;
  std::vector<PendingStartupTask> non_nestable_;
};

}  // namespace app

#endif  // APP_HOST_STARTUP_TASK_QUEUE_H_
