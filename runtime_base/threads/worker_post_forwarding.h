// ForwardWorkerPost: where the base layer takes a worker-pool post that the platform library
// hands on while its pools are not enabled (base::InstallPostHook, base/tasks/task_worker_state.h).
//
//   base::InstallPostHook(&runtime_base::ForwardWorkerPost);   // before start-up
//
// The task goes to the process's scheduler, as blocking work with the post's stop policy and
// delay; without a scheduler it goes to the service thread (kHostThreadService) after the delay;
// with neither it is released on the calling thread and the loss is logged. Any thread.

#ifndef RUNTIME_BASE_THREADS_WORKER_POST_FORWARDING_H_
#define RUNTIME_BASE_THREADS_WORKER_POST_FORWARDING_H_

#include "base/callback/bound_callback.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_worker_state.h"
#include "base/time/time_values.h"

namespace runtime_base {

void ForwardWorkerPost(const base::CodeLocation& location, base::BoundCallback task,
                       base::Duration delay, base::WorkerStopPolicy behaviour);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_THREADS_WORKER_POST_FORWARDING_H_
