/*
 * Routes a worker-pool post to the first destination available, trying the process scheduler and
 * then the service thread, and logs a warning when neither takes it.
 */
#include "runtime_base/threads/worker_post_forwarding.h"

#include <utility>

#include "base/process/logging.h"
#include "base/tasks/process_work_scheduler.h"
#include "base/tasks/task_traits.h"
#include "runtime_base/threads/host_threads.h"

namespace runtime_base {

void ForwardWorkerPost(const base::CodeLocation& location, base::BoundCallback task,
                       base::Duration delay, base::WorkerStopPolicy behaviour) {
  if (base::ProcessWorkScheduler* scheduler = base::GetProcessWorkScheduler()) {
    // Worker-pool tasks may block: they read files and wait on handles.
    scheduler->PostDelayedTaskWithTraits(
        location, base::TaskTraits().MayBlock().WithShutdownBehavior(behaviour), std::move(task),
        delay);
    return;
  }
  // The task is moved into this call, so after a refusal there is nothing left to retry and only
  // the location remains for the warning.
  if (PostDelayedTaskToThread(kHostThreadService, location, std::move(task), delay)) return;
  KILN_LOG(base::kLogWarning) << "a worker task posted from " << location.ToText()
                              << " was dropped: the process has no scheduler and no service "
                                 "thread to run it";
}

}  // namespace runtime_base
