// PausableTimer and PausableContextTimer: timers that follow an execution context's pauses: when
// the context is paused a timer keeps the time left to its next firing (and its repeat interval)
// and stops; when the context resumes it starts again with what it kept. A timer that was not
// running when the context paused stays stopped.
//
//   engine::PausableContextTimer timer(context, engine::kDomManipulationTaskType, [] { ... });
//   timer.Start(base::Duration::FromSeconds(2), base::Duration());   // one-shot in 2 s
//
// PausableTimer is the base: it keeps the timer's state and queues its firings, and a subclass says
// what a firing does, which runner the firings go to and which clock measures the delays (the
// script timers derive from it directly, so a timer is one object). By default each firing is a
// task posted to the subclass's runner; a subclass whose owner keeps its own queue of due times
// (the script timers' registry) overrides QueueFiring and ForgetFiring and runs RunDueFiring when
// the firing is due. PausableContextTimer is the base with callbacks: its firings run on the
// context's task runner unless a runner source says otherwise.
//
// The owner keeps the timer; destroying it cancels what it posted, and a firing may destroy it.
// Each posting is one small firing record that is the posted task's callback state itself (no
// bound callback beside it): it points at the timer until the firing runs or is no longer wanted
// (the timer stopped, paused, started anew or went), and from then on the task loop sees the task
// as cancelled and drops it without running it. LiveCount counts the timers alive in the process.
// Thread of the context only.

#ifndef ENGINE_HTML_TIMERS_PAUSABLE_CONTEXT_TIMER_H_
#define ENGINE_HTML_TIMERS_PAUSABLE_CONTEXT_TIMER_H_

#include <stdint.h>

#include <functional>

#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"
#include "engine/bindings/contexts/lifecycle_notifier.h"

namespace engine {

class ExecutionContext;

class PausableTimer : public LifecycleObserver {
 public:
  ~PausableTimer() override;
  PausableTimer(const PausableTimer&) = delete;
  PausableTimer& operator=(const PausableTimer&) = delete;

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

  static uint32_t LiveCount();

  // LifecycleObserver.
  void OnContextPaused() override { Suspend(); }
  void OnContextResumed() override { Resume(); }
  void OnContextDestroyed() override;

 protected:
  // Observes `context` (may be null: never paused). `task_type` names the task source of its
  // firings.
  PausableTimer(ExecutionContext* context, int32_t task_type);

  // A firing: a repeating timer's next one is already posted, so stopping the timer here cancels
  // it. May destroy the timer.
  virtual void Fire() = 0;
  // The runner of the next posting (null: the posting is dropped); used only while posting.
  virtual base::TaskRunner* FiringRunner() = 0;
  // The clock delays are measured on.
  virtual base::MonotonicTime Now() const { return base::MonotonicTime::Now(); }
  // Run after the timer stopped because its context was destroyed; may destroy the timer.
  virtual void ContextDestroyed() {}

  // Queues the firing due at next_fire_time(), `delay` from now, in place of the one queued
  // before: by default a task posted to FiringRunner() after `delay`.
  virtual void QueueFiring(base::Duration delay);
  // Forgets the queued firing, which then never comes; nothing when none is queued.
  virtual void ForgetFiring() { ForgetPosting(); }
  // The queued firing is due: a repeating timer queues its next one first (so a firing that stops
  // the timer cancels it), then Fire runs. May destroy the timer.
  void RunDueFiring();

 private:
  struct FiringRecord;
  void Post(base::Duration delay);
  // Forgets the pending posting, whose task then does nothing.
  void ForgetPosting();

  base::MonotonicTime next_fire_;
  base::Duration repeat_;
  // The rest of the delay a pause kept, in seconds; -1 while nothing is kept.
  double kept_delay_seconds_ = -1.0;
  double kept_repeat_seconds_ = 0;
  // The record of the posted firing that is still wanted; it points back at the timer.
  FiringRecord* posted_ = nullptr;
  const int32_t task_type_;
  // Note: last, so that a subclass's first small field may share the padding after it.
  bool active_ = false;
};

class PausableContextTimer final : public PausableTimer {
 public:
  using Clock = std::function<base::MonotonicTime()>;

  // Observes `context` (may be null: the thread's default runner, never paused); `fired` runs at
  // each firing and may destroy the timer.
  PausableContextTimer(ExecutionContext* context, int32_t task_type, std::function<void()> fired);
  ~PausableContextTimer() override;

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

 private:
  void Fire() override;
  base::TaskRunner* FiringRunner() override;
  base::MonotonicTime Now() const override {
    return clock_ ? clock_() : base::MonotonicTime::Now();
  }
  void ContextDestroyed() override;

  base::RefPtr<base::TaskRunner> runner_;
  // The runner source's answer for the posting under way.
  base::RefPtr<base::TaskRunner> sourced_runner_;
  std::function<base::RefPtr<base::TaskRunner>()> runner_source_;
  std::function<void()> context_destroyed_;
  std::function<void()> fired_;
  Clock clock_;
};

}  // namespace engine

#endif  // ENGINE_HTML_TIMERS_PAUSABLE_CONTEXT_TIMER_H_
