// The seam through which the task system records its trace events.
//
// Four kinds of event come from here: the post of a task into a loop's incoming queue (a complete
// event that starts the task's flow: flags 0x206, bind id = flow id), the run of a task by
// RunAnnotatedTask (a complete event that ends the flow: flags 0x106, with the milliseconds the
// task waited as its argument), the loop's own event around each task (with the posting file and
// function names as its two arguments) and the window pump's event around each window message it
// processes (with the message number). The trace recorder installs hooks that test their
// categories and record; until then nothing is recorded and each site costs one global read.
//
//   static const base::TaskTraceHooks kHooks = {...};
//   base::InstallTaskTraceHooks(&kHooks);
//
// A begin hook fills the record that its end hook reads back on the same thread; a site reads the
// hooks once and uses the same set for both (TaskTraceScope). Any thread; installing may happen at
// any time.

#ifndef BASE_TASKS_TASK_TRACE_HOOKS_H_
#define BASE_TASKS_TASK_TRACE_HOOKS_H_

#include <stdint.h>

#include <atomic>

namespace base {

class QueuedTask;

// What a begin hook leaves for its end hook (null handle when nothing was recorded).
struct TaskTraceRecord {
  void* event = nullptr;
  uint64_t handle = 0;
  // The name the event was recorded under, for its end.
  const char* name = nullptr;
};

struct TaskTraceHooks {
  // A task entered a loop's incoming queue (called after the queue's lock is released; the task's
  // callback has already moved on, its other fields are as posted).
  void (*on_task_posted)(const QueuedTask& task, uint64_t flow_id);
  // A task is about to run through RunAnnotatedTask, after waiting `queue_milliseconds`.
  void (*begin_task_run)(TaskTraceRecord* record, const char* queue_name, const QueuedTask& task,
                         uint64_t flow_id, int64_t queue_milliseconds);
  // A loop is about to run one of its tasks.
  void (*begin_loop_task)(TaskTraceRecord* record, const QueuedTask& task);
  // The window pump is about to process a message.
  void (*begin_pump_message)(TaskTraceRecord* record, uint32_t message);
  // Closes any of the three events above.
  void (*end)(TaskTraceRecord* record);
};

// Installs the hooks (which must live for the rest of the process); null removes them.
void InstallTaskTraceHooks(const TaskTraceHooks* hooks);
// Optimization: read inline, so that a site costs one load while nothing is installed.
namespace internal {
extern constinit std::atomic<const TaskTraceHooks*> g_task_trace_hooks;
}  // namespace internal
inline const TaskTraceHooks* GetTaskTraceHooks() {
  return internal::g_task_trace_hooks.load(std::memory_order_acquire);
}

// The flow id of a task: its sequence number in the upper 32 bits, the low 32 bits of the address
// of its queue's flow tag (its loop, or the pool's task tracker) in the lower ones.
inline uint64_t TaskFlowId(int32_t sequence_number, const void* flow_tag) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(sequence_number)) << 32) |
         (reinterpret_cast<uintptr_t>(flow_tag) & 0xFFFFFFFFu);
}

// Brackets one event: reads the hooks once, calls the given begin hook when they are installed and
// their end hook when the scope ends.
class TaskTraceScope {
 public:
  TaskTraceScope() : hooks_(GetTaskTraceHooks()) {}
  TaskTraceScope(const TaskTraceScope&) = delete;
  TaskTraceScope& operator=(const TaskTraceScope&) = delete;
  ~TaskTraceScope() {
    if (begun_) hooks_->end(&record_);
  }

  // The installed hooks, or null; call at most one begin hook through Begin.
  const TaskTraceHooks* hooks() const { return hooks_; }
  template <typename BeginHook, typename... Args>
  void Begin(BeginHook begin, Args&&... args) {
    begin(&record_, args...);
    begun_ = true;
  }

 private:
  const TaskTraceHooks* hooks_;
  TaskTraceRecord record_;
  bool begun_ = false;
};

}  // namespace base

#endif  // BASE_TASKS_TASK_TRACE_HOOKS_H_
