#include "base/tasks/loop_timer.h"

#include <utility>

#include "base/callback/bound_callback_state.h"
#include "base/callback/state_blocks.h"
#include "base/tasks/task_runner_handle.h"
#include "base/threads/os_thread.h"

namespace base {

// A scheduled task's callback state, built by hand: it refers to the timer it belongs to, or to
// nothing once the timer has abandoned it, and is freed with the task, run or not. Its cancel
// query tells the loop that the task is inert, and a loop drops such a task from its delayed work
// instead of running it, which is what running it would amount to (deleting the task stops a
// stopped timer again). Optimization: one allocation per scheduled task, from the callback states'
// slabs; the cell keeps a copy of its timer's running flag (the timer writes both while the cell
// is its current one), so that the cancel query reads the cell alone.
class ScheduledTimerCell final : public BoundCallbackState {
 public:
  explicit ScheduledTimerCell(LoopTimer* timer) : timer_(timer), timer_running_(timer->running_) {
    InitHeader(this, reinterpret_cast<InvokeEntry>(&Invoke), &Destroy, &IsCancelled);
  }
  ScheduledTimerCell(const ScheduledTimerCell&) = delete;
  ScheduledTimerCell& operator=(const ScheduledTimerCell&) = delete;

  // Deleted without running (its loop went away, say): the timer is told to stop.
  ~ScheduledTimerCell() {
    if (timer_ == nullptr) return;
    LoopTimer* timer = std::exchange(timer_, nullptr);
    timer->scheduled_task_ = nullptr;
    timer->Stop();
  }

  void Abandon() { timer_ = nullptr; }
  void SetTimerRunning(bool running) { timer_running_ = running; }

  static void* operator new(size_t) { return internal::AllocateState<ScheduledTimerCell>(); }
  static void operator delete(void* memory) { internal::FreeState<ScheduledTimerCell>(memory); }

 private:
  static void Invoke(BoundCallbackState* state) {
    ScheduledTimerCell* cell = static_cast<ScheduledTimerCell*>(state);
    if (cell->timer_ == nullptr) return;
    LoopTimer* timer = std::exchange(cell->timer_, nullptr);
    timer->scheduled_task_ = nullptr;
    timer->RunScheduledTask();
  }
  static void Destroy(BoundCallbackState* state) { delete static_cast<ScheduledTimerCell*>(state); }
  // Running now would do nothing: the timer abandoned the task or is stopped. Read on the thread
  // the task runs on, which is the timer's.
  static bool IsCancelled(const BoundCallbackState* state) {
    const ScheduledTimerCell* cell = static_cast<const ScheduledTimerCell*>(state);
    if (cell->timer_ == nullptr || !cell->timer_running_) return true;
    // Optimization: a loop asks just before the task's turn comes; the task will read the timer.
    __builtin_prefetch(cell->timer_);
    return false;
  }

  LoopTimer* timer_;
  bool timer_running_;
};

LoopTimer::LoopTimer(bool retain_user_task, bool repeating, const TickClock* tick_clock)
    : repeating_(repeating), retain_user_task_(retain_user_task), tick_clock_(tick_clock) {}

LoopTimer::LoopTimer(const CodeLocation& posted_from, Duration delay, BoundCallback user_task,
                     bool repeating, const TickClock* tick_clock)
    : posted_from_(posted_from),
      delay_(delay),
      user_task_(std::move(user_task)),
      repeating_(repeating),
      retain_user_task_(true),
      tick_clock_(tick_clock) {}

LoopTimer::~LoopTimer() {
  AbandonScheduledTask();
  Stop();
  user_task_.Reset();
  task_runner_.Reset();
}

void LoopTimer::SetTaskRunner(RefPtr<TaskRunner> runner) { task_runner_ = std::move(runner); }

void LoopTimer::Start(const CodeLocation& posted_from, Duration delay, BoundCallback user_task) {
  posted_from_ = posted_from;
  delay_ = delay;
  user_task_ = std::move(user_task);
  Reset();
}

void LoopTimer::Stop() {
  running_ = false;
  if (scheduled_task_ != nullptr) scheduled_task_->SetTimerRunning(false);
  if (!retain_user_task_) user_task_.Reset();
}

void LoopTimer::Reset() {
  if (scheduled_task_ != nullptr) {
    desired_run_time_ = delay_ > Duration() ? Now() + delay_ : MonotonicTime();
    // The queued task fires first and re-posts itself for the rest of the time.
    if (desired_run_time_ >= scheduled_run_time_) {
      running_ = true;
      scheduled_task_->SetTimerRunning(true);
      return;
    }
  }
  AbandonScheduledTask();
  PostNewScheduledTask(delay_);
}

MonotonicTime LoopTimer::Now() const {
  return tick_clock_ != nullptr ? tick_clock_->NowTicks() : MonotonicTime::Now();
}

void LoopTimer::PostNewScheduledTask(Duration delay) {
  running_ = true;
  scheduled_task_ = new ScheduledTimerCell(this);
  BoundCallback task = AdoptBoundCallbackState(scheduled_task_);
  RefPtr<TaskRunner> runner = task_runner_ != nullptr ? task_runner_ : GetCurrentTaskRunner();
  // Note: a refused post deletes the cell at once, which stops the timer.
  if (delay <= Duration()) {
    runner->PostTask(posted_from_, std::move(task));
    scheduled_run_time_ = desired_run_time_ = MonotonicTime();
  } else {
    runner->PostTaskAfter(posted_from_, std::move(task), delay);
    scheduled_run_time_ = desired_run_time_ = Now() + delay;
  }
  if (origin_thread_ == 0) origin_thread_ = OsThread::CurrentId();
}

void LoopTimer::AbandonScheduledTask() {
  if (scheduled_task_ == nullptr) return;
  std::exchange(scheduled_task_, nullptr)->Abandon();
}

void LoopTimer::RunScheduledTask() {
  if (!running_) return;
  // Restarted with a later time while this task was queued: wait for the rest.
  if (desired_run_time_ > scheduled_run_time_) {
    const MonotonicTime now = Now();
    if (desired_run_time_ > now) {
      PostNewScheduledTask(desired_run_time_ - now);
      return;
    }
  }
  // Optimization: a one-shot timer that does not keep its task would release it in Stop; the
  // reference is moved out instead of taken and dropped.
  BoundCallback task = repeating_ || retain_user_task_ ? user_task_ : std::move(user_task_);
  if (repeating_) {
    PostNewScheduledTask(delay_);
  } else {
    Stop();
  }
  // Note: the task may destroy the timer; nothing of it is touched from here on.
  if (!task.is_empty()) task.Run();
}

}  // namespace base
