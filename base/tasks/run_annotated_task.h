// RunAnnotatedTask: runs one queued task with everything that watches task runs around it.
//
//   base::RunAnnotatedTask(this, "TaskLoop", &queued_task);   // on the running thread
//
// In order: the run becomes the thread's current activity, a TaskRunTimer starts, the trace event
// that ends the task's flow opens (flow id from the flow tag's address and the task's sequence
// number, with the time the task waited), the task's posting program counter and backtrace are
// kept on the stack for crash dumps, the callback runs once (and is consumed) inside a
// TaskTimeScope (the thread's task-time observers), the timer stops and the death is tallied
// against the task's birth, then the event closes and the activity ends.

#ifndef BASE_TASKS_RUN_ANNOTATED_TASK_H_
#define BASE_TASKS_RUN_ANNOTATED_TASK_H_

namespace base {

class QueuedTask;

// `flow_tag` is any object whose address tags the flows of one queue (the loop itself).
void RunAnnotatedTask(const void* flow_tag, const char* queue_name, QueuedTask* task);

}  // namespace base

#endif  // BASE_TASKS_RUN_ANNOTATED_TASK_H_
