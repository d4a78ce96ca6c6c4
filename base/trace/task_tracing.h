// The trace events of the task system: installs the recorder's answers to the task loop's trace
// hooks (base/tasks/task_trace_hooks.h).
//
//   base::InstallTaskTracing();   // done by the recorder when it is created
//
// A post records a complete event that starts the task's flow, the run of the task a complete
// event that ends it (both in kTaskFlowCategory, joined by the flow id); the loop's own event
// around each task carries the posting file and function, and the window pump's event the message
// number (both in kTaskLoopCategory). Any thread; installing twice does nothing more.

#ifndef BASE_TRACE_TASK_TRACING_H_
#define BASE_TRACE_TASK_TRACING_H_

namespace base {

inline constexpr char kTaskFlowCategory[] = "kiln.toplevel.flow";
inline constexpr char kTaskLoopCategory[] = "kiln-toplevel";

inline constexpr char kPostTaskEventName[] = "PostTask";
inline constexpr char kRunTaskEventName[] = "RunTask";
inline constexpr char kPumpMessageEventName[] = "ProcessMessage";

void InstallTaskTracing();

}  // namespace base

#endif  // BASE_TRACE_TASK_TRACING_H_
