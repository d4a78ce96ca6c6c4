// The trace events of the pools: installs the recorder's answers to the pool trace hooks
// (base/tasks/pool_trace_hooks.h).
//
//   base::InstallPoolTracing();   // done by the recorder when it is created
//
// The worker pool's flow events (at posting and around the run, joined by their link id) are in
// kWorkerPoolFlowCategory; the run events of the three pools, with the posting file and function,
// in their own categories; the thread pool's posting flow in the task flow category and its
// traits event in kThreadPoolArgsCategory. Any thread; installing twice does nothing more.

#ifndef BASE_TRACE_POOL_TRACING_H_
#define BASE_TRACE_POOL_TRACING_H_

namespace base {

inline constexpr char kWorkerPoolFlowCategory[] = "kiln.worker_pool.flow";
inline constexpr char kWorkerPoolCategory[] = "kiln.worker_pool";
inline constexpr char kThreadPoolCategory[] = "kiln.thread_pool";
inline constexpr char kThreadPoolArgsCategory[] = "kiln.thread_pool.args";
inline constexpr char kOsPoolCategory[] = "kiln.os_pool";

void InstallPoolTracing();

}  // namespace base

#endif  // BASE_TRACE_POOL_TRACING_H_
