#include "base/tasks/task_loop.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/callback/state_blocks.h"
#include "base/check/check.h"
#include "base/tasks/default_message_pump.h"
#include "base/tasks/io_message_pump.h"
#include "base/tasks/run_annotated_task.h"
#include "base/tasks/task_stats.h"
#include "base/tasks/task_trace_hooks.h"
#include "base/tasks/ui_message_pump.h"
#include "base/threads/os_thread.h"
#include "base/threads/task_context_scope.h"
#include "base/threads/thread_context_tracker.h"
#include "base/time/fine_timer_period.h"

namespace base {

namespace {

// Destroying a loop deletes its pending tasks in at most this many passes: deleting a task may
// post a new one, and a task that re-posts itself as it dies must not keep the loop alive.
constexpr int kMaxDiscardPasses = 100;

// Pending tasks are released one at a time after leaving their queue, so that whatever their
// destruction does (posting, stopping a timer) never meets a half-updated queue.
void ReleaseTask(QueuedTask task) {}

}  // namespace

constinit ThreadSlot internal::g_task_loop_slot;
constinit thread_local TaskLoop* internal::t_current_task_loop = nullptr;

namespace {

// Sets the calling thread's loop: its slot cell and the word beside it.
void SetCurrentTaskLoop(TaskLoop* loop) {
  GetTaskLoopSlot()->Set(loop);
  internal::t_current_task_loop = loop;
}

}  // namespace

ThreadSlot* GetTaskLoopSlot() {
  [[maybe_unused]] static const bool allocated = (internal::g_task_loop_slot.Allocate(), true);
  return &internal::g_task_loop_slot;
}

TaskLoop::TaskLoop(int32_t type) : TaskLoop(type, PumpFactory()) { AttachToCurrentThread(); }

TaskLoop::TaskLoop(int32_t type, PumpFactory pump_factory)
    : type_(type),
      pump_factory_(std::move(pump_factory)),
      incoming_queue_(MakeRefCounted<IncomingTaskQueue>(this)),
      unbound_task_runner_(MakeRefCounted<TaskLoopDefaultRunner>(incoming_queue_)),
      task_runner_(unbound_task_runner_) {}

TaskLoop::~TaskLoop() {
  if (in_high_resolution_mode_) RegisterFineTimerUser(false);

  for (int pass = 0; pass < kMaxDiscardPasses; ++pass) {
    DiscardQueuedTasks();
    if (work_queue_.empty()) ReloadForDiscard();
    if (!DiscardQueuedTasks()) break;
  }

  teardown_observers_.Notify(&TeardownObserver::WillDestroyCurrentLoop);

  if (thread_handle_ != nullptr) {
    thread_handle_->Remove();
    thread_handle_.reset();
  }
  incoming_queue_->WillDestroyCurrentLoop(&work_queue_);
  incoming_queue_.Reset();
  unbound_task_runner_.Reset();
  task_runner_.Reset();
  if (GetTaskLoopSlot()->Get() == this) SetCurrentTaskLoop(nullptr);
}

std::unique_ptr<MessagePump> TaskLoop::MakePumpForLoopType() const {
  switch (type_) {
    case kTypeUi:
      return std::make_unique<UiMessagePump>();
    case kTypeIo:
      return std::make_unique<IoMessagePump>();
    default:
      return std::make_unique<DefaultMessagePump>();
  }
}

void TaskLoop::AttachToCurrentThread() {
  pump_ = pump_factory_.is_empty() ? MakePumpForLoopType() : pump_factory_.Run();
  SetCurrentTaskLoop(this);
  incoming_queue_->StartScheduling();
  if (unbound_task_runner_ != nullptr) {
    unbound_task_runner_->BindToCurrentThread();
    unbound_task_runner_.Reset();
  }
  if (thread_handle_ != nullptr) thread_handle_->Remove();
  thread_handle_ = std::make_unique<TaskRunnerHandle>();
  thread_handle_->Install(task_runner_);
  thread_id_ = OsThread::CurrentId();
}

void TaskLoop::ReplaceTaskRunner(RefPtr<TaskRunner> runner) {
  task_runner_ = std::move(runner);
  if (thread_handle_ != nullptr) {
    thread_handle_->Remove();
    thread_handle_->Install(task_runner_);
  }
}

void TaskLoop::AddTeardownObserver(TeardownObserver* observer) {
  teardown_observers_.AddObserver(observer);
}

void TaskLoop::RemoveTeardownObserver(TeardownObserver* observer) {
  teardown_observers_.RemoveObserver(observer);
}

void TaskLoop::AddNestedRunObserver(NestedRunObserver* observer) {
  KILN_CHECK(nesting_allowed_, "nested-run observers on a loop that does not nest");
  nested_run_observers_.AddObserver(observer);
}

void TaskLoop::RemoveNestedRunObserver(NestedRunObserver* observer) {
  KILN_CHECK(nesting_allowed_, "nested-run observers on a loop that does not nest");
  nested_run_observers_.RemoveObserver(observer);
}

void TaskLoop::AddTaskRunObserver(TaskRunObserver* observer) {
  KILN_CHECK(task_observers_allowed_, "task observers are not allowed on this loop");
  task_observers_.AddObserver(observer);
}

void TaskLoop::RemoveTaskRunObserver(TaskRunObserver* observer) {
  KILN_CHECK(task_observers_allowed_, "task observers are not allowed on this loop");
  task_observers_.RemoveObserver(observer);
}

void TaskLoop::AllowTasksInNestedRuns(bool allowed) {
  if (allowed) {
    KILN_CHECK(nesting_allowed_, "tasks in nested runs of a loop that does not nest");
    // A nested loop that native code entered (a modal dialog) needs a wake-up to see the tasks.
    pump_->ScheduleWork();
  }
  task_execution_allowed_ = allowed;
}

bool TaskLoop::IsNested() const { return CurrentRunDepth() > 1; }

void TaskLoop::Quit() {
  if (current_run_ != nullptr) pump_->Quit();
}

void TaskLoop::StopWhenIdle() {
  if (current_run_ != nullptr) current_run_->quit_when_idle_ = true;
}

bool TaskLoop::AttachIoHandler(win::HANDLE file, IoCompletionHandler* handler) {
  auto* io_pump = dynamic_cast<IoMessagePump*>(pump_.get());
  return io_pump != nullptr && io_pump->RegisterIoHandler(file, handler);
}

bool TaskLoop::AwaitIoCompletion(win::DWORD timeout_ms, IoCompletionHandler* filter) {
  auto* io_pump = dynamic_cast<IoMessagePump*>(pump_.get());
  return io_pump != nullptr && io_pump->WaitForIoCompletion(timeout_ms, filter);
}

int32_t TaskLoop::CurrentRunDepth() const {
  return current_run_ != nullptr ? current_run_->depth_ : 0;
}

void TaskLoop::ReloadWorkQueue() {
  pending_high_resolution_tasks_ += incoming_queue_->ReloadWorkQueue(&work_queue_);
}

void TaskLoop::ReloadForDiscard() {
  ReloadWorkQueue();
  // Tasks posted from this thread join them, like those of other threads, only here: a pass
  // deletes the tasks that were pending when it began.
  TaskQueue* local = incoming_queue_->local_queue();
  while (!local->empty()) {
    work_queue_.push_back(std::move(local->front()));
    local->pop_front();
    incoming_queue_->DidTakeLocalTask();
  }
}

// Optimization: NextTaskQueue and RunTask are inlined where every task passes (RunImmediateWork):
// the calls cost about as much as the steps.
[[gnu::always_inline]] inline TaskLoop::NextQueue TaskLoop::NextTaskQueue() {
  TaskQueue* local = incoming_queue_->local_queue();
  if (!local->empty() && !incoming_queue_->LocalFrontWaitsForRemote(remote_taken_)) {
    return NextQueue::kLocal;
  }
  if (work_queue_.empty()) {
    ReloadWorkQueue();
    // With a local task waiting for another thread's, the reload has found that task: the other
    // thread took its number and its place in one swap of the word that numbered the local task
    // after it, and the reload reads that word.
    if (work_queue_.empty()) return local->empty() ? NextQueue::kNone : NextQueue::kLocal;
  }
  return NextQueue::kWork;
}

void TaskLoop::AddToDelayedWorkQueue(QueuedTask&& task) {
  delayed_work_queue_.Push(std::move(task));
  if (!delayed_work_queue_.WantsSweep()) return;
  // Cancelled tasks (stopped timers) are released once they are out of the heap.
  std::vector<QueuedTask> cancelled;
  delayed_work_queue_.SweepCancelled(
      [&cancelled](QueuedTask&& task) { cancelled.push_back(std::move(task)); });
  for (QueuedTask& task : cancelled) DropCancelledTask(std::move(task));
}

void TaskLoop::DropCancelledTask(QueuedTask&& task) {
  if (task.high_resolution) --pending_high_resolution_tasks_;
  ReleaseTask(std::move(task));
}

void TaskLoop::DropCancelledDelayedTasks() {
  while (!delayed_work_queue_.empty() && delayed_work_queue_.TopIsCancelled()) {
    DropCancelledTask(delayed_work_queue_.Pop());
  }
}

bool TaskLoop::RunImmediateWork() {
  if (!task_execution_allowed_) return false;
  for (;;) {
    const NextQueue next = NextTaskQueue();
    if (next == NextQueue::kNone) return false;
    TaskQueue* local = incoming_queue_->local_queue();
    QueuedTask task = std::move(next == NextQueue::kWork ? work_queue_.front() : local->front());
    if (next == NextQueue::kWork) {
      work_queue_.pop_seen_front();
      ++remote_taken_;
      work_queue_.PrefetchAhead();
    } else {
      local->pop_seen_front();
      incoming_queue_->DidTakeLocalTask();
      if (task.high_resolution) ++pending_high_resolution_tasks_;
    }
    if (task.is_delayed()) {
      // Optimization: a delayed task that is already cancelled (a timer stopped while its task
      // was on its way) never enters the heap, where it would only wait to be dropped.
      if (task.task.IsCancelled()) {
        DropCancelledTask(std::move(task));
        continue;
      }
      const int32_t sequence_number = task.sequence_number;
      const MonotonicTime run_time = task.delayed_run_time;
      AddToDelayedWorkQueue(std::move(task));
      // A new earliest delayed task moves the pump's wake-up forward.
      if (!delayed_work_queue_.empty() &&
          delayed_work_queue_.top_sequence_number() == sequence_number) {
        pump_->ScheduleDelayedWork(run_time);
      }
      continue;
    }
    if (task.nestable || CurrentRunDepth() == 1) {
      RunTask(&task);
      return true;
    }
    deferred_queue_.push_back(std::move(task));
  }
}

bool TaskLoop::RunDueDelayedWork(MonotonicTime* next_delayed_work_time) {
  // Optimization: the pump asks after every immediate task; with no delayed task the answer needs
  // no more than this test (dropping cancelled tasks from an empty heap does nothing).
  if (!delayed_work_queue_.empty() && task_execution_allowed_) {
    return RunDueDelayedTask(next_delayed_work_time);
  }
  recent_time_ = MonotonicTime();
  *next_delayed_work_time = MonotonicTime();
  return false;
}

bool TaskLoop::RunDueDelayedTask(MonotonicTime* next_delayed_work_time) {
  // Optimization: a cancelled task (a stopped timer's) would do nothing when run; it is dropped
  // as soon as it comes to the top instead of waiting for its time and a run.
  DropCancelledDelayedTasks();
  if (delayed_work_queue_.empty()) {
    recent_time_ = MonotonicTime();
    *next_delayed_work_time = MonotonicTime();
    return false;
  }
  // Optimization: the clock is read only when the cached reading is not past the top's time.
  const MonotonicTime due = delayed_work_queue_.top_run_time();
  if (recent_time_ < due) {
    recent_time_ = MonotonicTime::Now();
    if (recent_time_ < due) {
      *next_delayed_work_time = due;
      return false;
    }
  }
  QueuedTask task = delayed_work_queue_.Pop();
  DropCancelledDelayedTasks();
  if (!delayed_work_queue_.empty()) {
    *next_delayed_work_time = delayed_work_queue_.top_run_time();
  }
  return DeferOrRunTask(&task);
}

bool TaskLoop::RunIdleWork() {
  if (RunDeferredTask()) return true;
  if (idle_work_handler_ != nullptr && CurrentRunDepth() == 1 &&
      idle_work_handler_->RunIdleWork()) {
    return true;
  }
  if (current_run_ != nullptr && current_run_->quit_when_idle_) pump_->Quit();
  const bool wanted = pending_high_resolution_tasks_ > 0;
  if (wanted != in_high_resolution_mode_) {
    in_high_resolution_mode_ = wanted;
    RegisterFineTimerUser(wanted);
  }
  // Out of work: callback-state slabs kept from a burst go back unless this round needed them.
  internal::TrimStateSlabCache();
  return false;
}

bool TaskLoop::DeferOrRunTask(QueuedTask* task) {
  if (task->nestable || CurrentRunDepth() == 1) {
    RunTask(task);
    return true;
  }
  deferred_queue_.push_back(std::move(*task));
  return false;
}

bool TaskLoop::RunDeferredTask() {
  if (CurrentRunDepth() != 1 || deferred_queue_.empty()) return false;
  QueuedTask task = std::move(deferred_queue_.front());
  deferred_queue_.pop_front();
  RunTask(&task);
  return true;
}

[[gnu::always_inline]] inline void TaskLoop::RunTask(QueuedTask* task) {
  // Note: a task that allows nested tasks may have RunTask called again inside it; the outer
  // task is the current one again once the inner one is done.
  const QueuedTask* outer_task = std::exchange(current_task_, task);
  if (task->high_resolution) {
    --pending_high_resolution_tasks_;
    KILN_CHECK(pending_high_resolution_tasks_ >= 0, "negative count of high-resolution tasks");
  }
  task_execution_allowed_ = false;

  TaskTraceScope trace;
  if (trace.hooks() != nullptr) trace.Begin(trace.hooks()->begin_loop_task, *task);
  // Names the task on the thread's context tracker while tracking is on; popped when the task
  // is done, before the trace event closes.
  TaskContextScope context(task->posted_from.file_name());

  // Optimization: a walk takes a weak link to the roster, which costs a flag; with no observer
  // there is nobody to tell (and nobody who could add one during the walk).
  if (!task_observers_.IsEmpty()) task_observers_.Notify(&TaskRunObserver::WillRunTask, *task);
  RunAnnotatedTask(this, kQueueName, task);
  if (!task_observers_.IsEmpty()) task_observers_.Notify(&TaskRunObserver::DidRunTask, *task);

  task_execution_allowed_ = true;
  current_task_ = outer_task;
}

bool TaskLoop::DiscardQueuedTasks() {
  const bool had_tasks =
      !work_queue_.empty() || !deferred_queue_.empty() || !delayed_work_queue_.empty();
  // Delayed tasks go through the heap so that they are deleted in run order.
  while (!work_queue_.empty()) {
    QueuedTask task = std::move(work_queue_.front());
    work_queue_.pop_front();
    if (task.is_delayed()) {
      AddToDelayedWorkQueue(std::move(task));
    } else {
      ReleaseTask(std::move(task));
    }
  }
  while (!deferred_queue_.empty()) {
    QueuedTask task = std::move(deferred_queue_.front());
    deferred_queue_.pop_front();
    ReleaseTask(std::move(task));
  }
  while (!delayed_work_queue_.empty()) ReleaseTask(delayed_work_queue_.Pop());
  return had_tasks;
}

LoopRun::LoopRun() : loop_(GetCurrentTaskLoop()) {
  KILN_CHECK(loop_ != nullptr, "a loop run needs the thread's loop");
}

void LoopRun::Run() {
  run_called_ = true;
  if (quit_called_) return;
  outer_run_ = loop_->current_run_;
  depth_ = outer_run_ != nullptr ? outer_run_->depth_ + 1 : 1;
  loop_->current_run_ = this;
  if (depth_ > 1)
    loop_->nested_run_observers_.Notify(&TaskLoop::NestedRunObserver::OnBeginNestedRun);

  running_ = true;
  TaskRunTimer timer;
  timer.Start();
  KILN_CHECK(loop_->nesting_allowed_ || depth_ == 1, "a nested run of a loop that does not nest");
  loop_->pump_->Run(loop_);
  timer.Stop();
  running_ = false;

  loop_->current_run_ = outer_run_;
  if (outer_run_ != nullptr && outer_run_->quit_called_) loop_->pump_->Quit();
}

void LoopRun::Quit() {
  quit_called_ = true;
  if (running_ && loop_->current_run_ == this) loop_->pump_->Quit();
}

void LoopRun::StopWhenIdle() { quit_when_idle_ = true; }

Callback<void()> LoopRun::QuitCallback() {
  return BindRepeating(&LoopRun::Quit, weak_links_.GetWeakLink());
}

Callback<void()> LoopRun::StopWhenIdleCallback() {
  return BindRepeating(&LoopRun::StopWhenIdle, weak_links_.GetWeakLink());
}

Callback<void()> MakeStopCurrentWhenIdleCallback() {
  return BindRepeating([] {
    if (TaskLoop* loop = GetCurrentTaskLoop()) loop->StopWhenIdle();
  });
}

}  // namespace base
