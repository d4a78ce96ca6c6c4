// PausableContextTimer: a timer that follows an execution context's pauses: when the context is
// paused it keeps the time left to its next firing (and its repeat interval) and stops; when the
// context resumes it starts again with what it kept. A timer that was not running when the
// context paused stays stopped. Its firings run on the context's task runner.
//
//   engine::PausableContextTimer timer(context, engine::kDomManipulationTaskType, [] { ... });
//   timer.Start(base::Duration::FromSeconds(2), base::Duration());   // one-shot in 2 s
//
// The owner keeps the timer; destroying it cancels what it posted, and the callback may destroy
// it. An owner that posts its firings elsewhere than the context's runner (the script timers post
// to their registry's runner, which a torn-down document replaces) gives a runner source. LiveCount
// counts the timers alive in the process. Thread of the context only.

#ifndef ENGINE_HTML_TIMERS_PAUSABLE_CONTEXT_TIMER_H_
#define ENGINE_HTML_TIMERS_PAUSABLE_CONTEXT_TIMER_H_

#include <stdint.h>

#include <functional>
#include <memory>

#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"
#include "engine/bindings/contexts/context_lifecycle.h"

namespace engine {

class ExecutionContext;

class PausableContextTimer final : public LifecycleObserver {
 public:
  using Clock = std::function<base::MonotonicTime()>;

  // Observes `context` (may be null: the thread's default runner, never paused). `task_type`
  // names the task source of its firings.
  PausableContextTimer(ExecutionContext* context, int32_t task_type, std::function<void()> fired);
  ~PausableContextTimer() override;

  // Fires after `delay`, then every `repeat` when it is not zero; a running timer starts anew.
  void Start(base::Duration delay, base::Duration repeat);
  // Stops and forgets what a pause kept.
  void Stop();
  // The context paused: the rest of the delay is kept (nothing when the timer is not running or
  // the context is gone).
  void Suspend();
  // Starts again with the kept delay; nothing when no pause kept one.
  void Resume();
  // A running repeating timer's interval grows by `extra`, and its pending firing moves later by
  // as much (never before now).
  void LengthenRepeat(base::Duration extra);

  bool IsActive() const { return active_; }
  bool IsSuspended() const { return kept_delay_seconds_ >= 0; }
  int32_t task_type() const { return task_type_; }
  base::Duration repeat_interval() const { return repeat_; }
  // When the pending firing is due (meaningful while active).
  base::MonotonicTime next_fire_time() const { return next_fire_; }
  // Tests read time from their own clock.
  void SetClock(Clock clock) { clock_ = std::move(clock); }
  // Each posting asks `source` for its runner (null: the posting is dropped).
  void SetTaskRunnerSource(std::function<base::RefPtr<base::TaskRunner>()> source) {
    runner_source_ = std::move(source);
  }
  // Run after the timer stopped because its context was destroyed.
  void SetContextDestroyedCallback(std::function<void()> callback) {
    context_destroyed_ = std::move(callback);
  }

  static uint32_t LiveCount();

  // LifecycleObserver.
  void OnContextPaused() override { Suspend(); }
  void OnContextResumed() override { Resume(); }
  void OnContextDestroyed() override;

 private:
  base::MonotonicTime Now() const { return clock_ ? clock_() : base::MonotonicTime::Now(); }
  void Post(base::Duration delay);
  static void RunFiring(std::weak_ptr<PausableContextTimer*> weak, uint64_t serial);
  void Fire();

  base::RefPtr<base::TaskRunner> runner_;
  std::function<base::RefPtr<base::TaskRunner>()> runner_source_;
  std::function<void()> context_destroyed_;
  const int32_t task_type_;
  std::function<void()> fired_;
  Clock clock_;
  bool active_ = false;
  base::MonotonicTime next_fire_;
  base::Duration repeat_;
  // The rest of the delay a pause kept, in seconds; -1 while nothing is kept.
  double kept_delay_seconds_ = -1.0;
  double kept_repeat_seconds_ = 0;
  // Each posting's serial: a firing whose serial is no longer current does nothing.
  uint64_t serial_ = 0;
  std::shared_ptr<PausableContextTimer*> alive_;
};

}  // namespace engine

#endif  // ENGINE_HTML_TIMERS_PAUSABLE_CONTEXT_TIMER_H_
