// TaskLoop: the per-thread loop that runs the tasks other threads post to it, and LoopRun, one
// (possibly nested) run of it.
//
//   base::TaskLoop loop(base::TaskLoop::kTypeDefault);      // bound to this thread at once
//   base::RefPtr<base::TaskRunner> runner = loop.task_runner();
//   ...any thread: runner->PostTask(KILN_FROM_HERE, std::move(task));
//   base::LoopRun run;
//   run.Run();                                              // until run.Quit() from a task
//
// Tasks arrive through the loop's IncomingTaskQueue in batches. Immediate tasks run in posting
// order, at most one per RunImmediateWork; delayed tasks wait in a heap ordered by run time (equal
// times in posting order) and run from RunDueDelayedWork; tasks posted for outer runs only wait in
// a deferred queue while a nested run is active and run from the outermost run's idle work. Each
// task runs with task observers told before and after, a trace event, the posting file name on the
// thread's context-tracker stack (when tracking is on) and task statistics (RunAnnotatedTask).
//
// The pump is chosen by the loop's type: kTypeUi waits on the thread's window-message queue and
// dispatches window messages, kTypeIo waits on an I/O completion port, any other type on an event.
//
// A loop belongs to one thread: it is bound there (AttachToCurrentThread), run there and
// destroyed there. Only its task runner, and through it the incoming queue, are used by other
// threads. Posts made before binding are queued and run once the loop runs; posts after
// destruction are refused.

#ifndef BASE_TASKS_TASK_LOOP_H_
#define BASE_TASKS_TASK_LOOP_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/tasks/incoming_task_queue.h"
#include "base/tasks/internal/delayed_task_heap.h"
#include "base/tasks/message_pump.h"
#include "base/tasks/observer_roster.h"
#include "base/tasks/queued_task.h"
#include "base/tasks/task_loop_default_runner.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "base/threads/thread_slot.h"
#include "win/kernel/io_completion_port.h"

namespace base {

class IoCompletionHandler;
class LoopRun;

class TaskLoop final : public PumpDelegate {
 public:
  static constexpr int32_t kTypeDefault = 0;
  static constexpr int32_t kTypeUi = 1;
  static constexpr int32_t kTypeIo = 3;

  // The name of the loop's queue in trace events.
  static constexpr char kQueueName[] = "TaskLoop";

  using PumpFactory = Callback<std::unique_ptr<MessagePump>()>;

  class TeardownObserver {
   public:
    virtual ~TeardownObserver() = default;
    // The loop is about to be destroyed; its pending tasks are already gone.
    virtual void WillDestroyCurrentLoop() = 0;
  };
  class NestedRunObserver {
   public:
    virtual ~NestedRunObserver() = default;
    virtual void OnBeginNestedRun() = 0;
  };
  class TaskRunObserver {
   public:
    virtual ~TaskRunObserver() = default;
    virtual void WillRunTask(const QueuedTask& task) = 0;
    virtual void DidRunTask(const QueuedTask& task) = 0;
  };
  // Work a higher layer runs when the outermost run has nothing else to do (idle tasks).
  class IdleWorkHandler {
   public:
    virtual ~IdleWorkHandler() = default;
    // Runs one unit of idle work; true when it ran something (the loop looks for work again
    // before it waits).
    virtual bool RunIdleWork() = 0;
  };

  // Makes a loop of `type` and binds it to the calling thread.
  explicit TaskLoop(int32_t type);
  // Makes an unbound loop: posts are queued, nothing runs until AttachToCurrentThread. An empty
  // factory chooses the pump by type.
  TaskLoop(int32_t type, PumpFactory pump_factory);
  TaskLoop(const TaskLoop&) = delete;
  TaskLoop& operator=(const TaskLoop&) = delete;
  // Deletes the pending tasks (at most 100 passes, for tasks that post new ones as they die), tells
  // the teardown observers, then detaches: later posts are refused. On the loop's thread.
  ~TaskLoop() override;

  // Makes the pump and binds the loop, its runner and the thread's current-runner handle to the
  // calling thread.
  void AttachToCurrentThread();

  // The runner the thread's handle gives out (the loop's own runner unless replaced).
  RefPtr<TaskRunner> task_runner() const { return task_runner_; }
  // The id of the thread the loop is bound to (0 until bound).
  uint32_t thread_id() const { return thread_id_; }
  // Replaces the runner that the thread's handle gives out and re-installs the handle.
  void ReplaceTaskRunner(RefPtr<TaskRunner> runner);

  void AddTeardownObserver(TeardownObserver* observer);
  void RemoveTeardownObserver(TeardownObserver* observer);
  // Only while nesting is allowed (a fatal trap otherwise).
  void AddNestedRunObserver(NestedRunObserver* observer);
  void RemoveNestedRunObserver(NestedRunObserver* observer);
  // Only while task observers are allowed (a fatal trap otherwise); adding twice keeps one entry.
  void AddTaskRunObserver(TaskRunObserver* observer);
  void RemoveTaskRunObserver(TaskRunObserver* observer);
  // The handler asked from the outermost run's idle work, after the tasks deferred for it; null
  // removes it. One handler per loop; it must outlive its installation.
  void SetIdleWorkHandler(IdleWorkHandler* handler) { idle_work_handler_ = handler; }
  IdleWorkHandler* idle_work_handler() const { return idle_work_handler_; }

  // While a task runs, other tasks run in nested runs only when the task allows it. Allowing
  // requires nesting to be allowed, and wakes the pump so that a nested loop entered by native
  // code (a modal dialog) starts running tasks.
  void AllowTasksInNestedRuns(bool allowed);
  bool TasksInNestedRunsAllowed() const { return task_execution_allowed_; }

  // Forbids nested runs (a nested LoopRun is then a fatal trap), and task observers.
  void DisallowNesting() { nesting_allowed_ = false; }
  void DisallowTaskRunObservers() { task_observers_allowed_ = false; }

  bool IsNested() const;
  bool IsType(int32_t type) const { return type_ == type; }

  // Ends the innermost run once the current step returns.
  void Quit();
  // The innermost run ends the next time it finds nothing to do.
  void StopWhenIdle();

  // kTypeIo loops only: completions of `file` go to `handler` (the completion key), and
  // AwaitIoCompletion waits up to `timeout_ms` for one completion (of `filter`'s, or of any
  // handler when null) and delivers it; false when none came.
  bool AttachIoHandler(win::HANDLE file, IoCompletionHandler* handler);
  bool AwaitIoCompletion(win::DWORD timeout_ms, IoCompletionHandler* filter);

  // The task being run, or null between tasks.
  const QueuedTask* current_task() const { return current_task_; }

  // Deletes every task the loop has taken in (delayed ones in run order; not those still in the
  // incoming queue or posted from this thread since the last reload); true when any queue held
  // one.
  bool DiscardQueuedTasks();

  // Wakes the pump; called by the incoming queue from any thread once the loop is bound.
  void ScheduleWork() { pump_->ScheduleWork(); }

  // PumpDelegate:
  bool RunImmediateWork() override;
  bool RunDueDelayedWork(MonotonicTime* next_delayed_work_time) override;
  bool RunIdleWork() override;

  MessagePump* pump() const { return pump_.get(); }

 private:
  friend class LoopRun;

  std::unique_ptr<MessagePump> MakePumpForLoopType() const;
  void ReloadWorkQueue();
  // The queue whose front task is the next in posting order (the work queue, reloaded when empty,
  // or the local queue of posts from this thread), or none when both are empty.
  enum class NextQueue { kNone, kWork, kLocal };
  NextQueue NextTaskQueue();
  // The destructor's reload: the incoming batch, then the local posts, into the work queue.
  void ReloadForDiscard();
  // Releases the cancelled tasks at the top of the delayed heap.
  void DropCancelledDelayedTasks();
  // Releases a cancelled task that is dropped instead of run: a high-resolution one no longer
  // counts as pending, as if it had run.
  void DropCancelledTask(QueuedTask&& task);
  void AddToDelayedWorkQueue(QueuedTask&& task);
  // RunDueDelayedWork with a delayed task waiting and tasks allowed.
  bool RunDueDelayedTask(MonotonicTime* next_delayed_work_time);
  bool DeferOrRunTask(QueuedTask* task);
  bool RunDeferredTask();
  void RunTask(QueuedTask* task);
  int32_t CurrentRunDepth() const;

  std::unique_ptr<MessagePump> pump_;
  const int32_t type_;
  PostedTaskReader work_queue_;
  // Tasks of other threads taken from the work queue so far (see IncomingTaskQueue).
  uint32_t remote_taken_ = 0;
  int32_t pending_high_resolution_tasks_ = 0;
  bool in_high_resolution_mode_ = false;
  internal::DelayedTaskHeap delayed_work_queue_;
  MonotonicTime recent_time_;
  TaskQueue deferred_queue_;
  ObserverRoster<TeardownObserver> teardown_observers_;
  ObserverRoster<NestedRunObserver> nested_run_observers_;
  bool task_execution_allowed_ = true;
  PumpFactory pump_factory_;
  LoopRun* current_run_ = nullptr;
  ObserverRoster<TaskRunObserver> task_observers_;
  const QueuedTask* current_task_ = nullptr;
  RefPtr<IncomingTaskQueue> incoming_queue_;
  RefPtr<TaskLoopDefaultRunner> unbound_task_runner_;
  RefPtr<TaskRunner> task_runner_;
  std::unique_ptr<TaskRunnerHandle> thread_handle_;
  uint32_t thread_id_ = 0;
  bool nesting_allowed_ = true;
  bool task_observers_allowed_ = true;
  IdleWorkHandler* idle_work_handler_ = nullptr;
};

// One run of the calling thread's loop; lives on the stack of the code that runs the loop.
class LoopRun {
 public:
  // The calling thread must have a loop.
  LoopRun();
  LoopRun(const LoopRun&) = delete;
  LoopRun& operator=(const LoopRun&) = delete;
  ~LoopRun() = default;

  // Runs until Quit (or, after StopWhenIdle, until nothing is left to do). Returns at once when
  // Quit came first. When the enclosing run was told to quit meanwhile, it ends as well.
  void Run();
  // Ends this run: at once when it is the innermost running one, else when the runs nested in it
  // have ended; before Run, Run returns at once.
  void Quit();
  void StopWhenIdle();

  // Callbacks that call Quit or StopWhenIdle while the run exists (they do nothing afterwards).
  Callback<void()> QuitCallback();
  Callback<void()> StopWhenIdleCallback();

  bool running() const { return running_; }
  int32_t depth() const { return depth_; }

 private:
  friend class TaskLoop;

  TaskLoop* const loop_;
  LoopRun* outer_run_ = nullptr;
  int32_t depth_ = 0;
  bool run_called_ = false;
  bool quit_called_ = false;
  bool running_ = false;
  bool quit_when_idle_ = false;
  WeakLinkIssuerFor<LoopRun> weak_links_{this};
};

// The process-wide slot holding each thread's loop, and the calling thread's loop (or null).
ThreadSlot* GetTaskLoopSlot();
inline TaskLoop* GetCurrentTaskLoop();

// A callback that, when run, makes the calling thread's current run stop when idle.
Callback<void()> MakeStopCurrentWhenIdleCallback();

namespace internal {
// The slot behind GetTaskLoopSlot (allocated by its first call, which every binding makes).
extern constinit ThreadSlot g_task_loop_slot;
// What the calling thread's cell of that slot holds, kept beside it by the loop whenever it sets
// the cell (binding, destruction).
extern constinit thread_local TaskLoop* t_current_task_loop;
}  // namespace internal

// Optimization: inline, and one thread-local word rather than a slot lookup, since every post
// reads it.
inline TaskLoop* GetCurrentTaskLoop() { return internal::t_current_task_loop; }

}  // namespace base

#endif  // BASE_TASKS_TASK_LOOP_H_
