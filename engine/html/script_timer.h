// ScriptTimerRegistry and ScriptTimer: the timers behind setTimeout and setInterval of one
// execution context (the HTML Standard's timer initialisation steps). The registry hands out the
// handles scripts see (positive, counting up from 1, wrapping from 2^31 - 1 back to 1 and
// skipping handles still in use), keeps the timers under them, keeps the timer nesting level and
// posts firings to its task runner.
//
//   engine::ScriptTimerRegistry timers(runner);        // a base::TaskRunner of the context's
//   thread int32_t id = timers.InstallTimeout(std::make_unique<MyAction>(), 10,
//   /*single_shot=*/true); timers.RemoveTimeoutById(id);                       // clearTimeout: 0
//   and negatives do nothing
//
// Nesting: a timer made while another's action runs gets that timer's level + 1 (top-level
// timers get 1). An interval below the clamp (4 ms) becomes the clamp from level 5 on; a
// repeating timer below the clamp goes one level deeper each firing, so its fifth and later
// firings come a clamp apart. A one-shot timer leaves the registry before its action runs.
// Intervals are at least 1 ms. A cleared timer's action is disposed at once and never runs; a
// firing that was already posted for it finds no timer (or a newer one under the same handle,
// which a start serial tells apart) and does nothing.
//
// While the context is paused (PauseAll) every timer keeps the rest of its delay and fires
// nothing; ResumeAll starts each with that rest. A timer made while paused starts paused.
//
// The registry belongs to one thread; its runner's tasks hold it weakly, so a registry destroyed
// with firings still posted leaves them harmless.

#ifndef ENGINE_HTML_SCRIPT_TIMER_H_
#define ENGINE_HTML_SCRIPT_TIMER_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <unordered_map>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"

namespace engine {

// The nested-timer clamp.
inline constexpr int64_t kTimerClampMicroseconds = 4000;
inline constexpr int64_t kMinimumTimerMicroseconds = 1000;
inline constexpr int32_t kTimerClampNestingLevel = 5;
// The task type of timer firings.
inline constexpr int32_t kTimerTaskType = 8;

// What a timer runs: a script function with its arguments, or code text.
class TimerAction {
 public:
  virtual ~TimerAction() = default;
  virtual void Execute() = 0;
};

class ScriptTimerRegistry;

class ScriptTimer {
 public:
  ScriptTimer(ScriptTimerRegistry* registry, std::unique_ptr<TimerAction> action,
              int32_t timeout_ms, bool single_shot, int32_t id);

  int32_t id() const { return id_; }
  int32_t nesting_level() const { return nesting_level_; }
  // The delay of the next firing, and the repeat interval (zero for a one-shot timer).
  base::Duration interval() const { return interval_; }
  base::Duration repeat_interval() const { return repeat_interval_; }
  bool is_active() const { return active_; }
  bool is_paused() const { return paused_; }

  // Disposes the action and stops the timer.
  void Stop();

 private:
  friend class ScriptTimerRegistry;
  void Start(base::Duration delay);
  void Fire();
  void Pause();
  void Resume();

  ScriptTimerRegistry* registry_;
  int32_t id_;
  int32_t nesting_level_;
  std::unique_ptr<TimerAction> action_;
  base::Duration interval_;
  base::Duration repeat_interval_;
  uint64_t serial_ = 0;
  base::MonotonicTime next_fire_;
  // The rest of the delay while paused.
  base::Duration saved_delay_;
  bool active_ = false;
  bool paused_ = false;
};

class ScriptTimerRegistry {
 public:
  explicit ScriptTimerRegistry(base::RefPtr<base::TaskRunner> runner);
  ~ScriptTimerRegistry();
  ScriptTimerRegistry(const ScriptTimerRegistry&) = delete;
  ScriptTimerRegistry& operator=(const ScriptTimerRegistry&) = delete;

  // Makes and starts a timer; its handle.
  int32_t InstallTimeout(std::unique_ptr<TimerAction> action, int32_t timeout_ms, bool single_shot);
  // Removes and stops the timer of `id`; false (nothing changes) for an unknown, zero or negative
  // handle.
  bool RemoveTimeoutById(int32_t id);
  // The timer of `id`, or null.
  ScriptTimer* Find(int32_t id) const;
  // Stops every timer (the context is going away).
  void StopAll();
  // The context is paused or resumes.
  void PauseAll();
  void ResumeAll();
  bool paused() const { return paused_; }
  // The clock delays are measured on (the monotonic clock unless a test gives its own).
  void SetClock(std::function<base::MonotonicTime()> clock) { clock_ = std::move(clock); }

  int32_t nesting_level() const { return nesting_level_; }
  size_t size() const { return timers_.size(); }
  base::TaskRunner* task_runner() const { return runner_.get(); }
  void SetTimerTaskRunner(base::RefPtr<base::TaskRunner> runner) { runner_ = std::move(runner); }
  // Tests start the handles elsewhere.
  void set_last_handle_for_testing(int32_t handle) { last_handle_ = handle; }

 private:
  friend class ScriptTimer;
  int32_t NextHandle();
  base::MonotonicTime Now() const { return clock_ ? clock_() : base::MonotonicTime::Now(); }
  void Post(ScriptTimer* timer, base::Duration delay);
  static void RunFiring(std::weak_ptr<ScriptTimerRegistry*> registry, int32_t id, uint64_t serial);

  std::unordered_map<int32_t, std::unique_ptr<ScriptTimer>> timers_;
  int32_t last_handle_ = 0;
  int32_t nesting_level_ = 0;
  uint64_t next_serial_ = 1;
  bool paused_ = false;
  // Empty: the monotonic clock.
  std::function<base::MonotonicTime()> clock_;
  ScriptTimer* firing_ = nullptr;
  std::unique_ptr<ScriptTimer> cleared_while_firing_;
  base::RefPtr<base::TaskRunner> runner_;
  std::shared_ptr<ScriptTimerRegistry*> alive_;
};

}  // namespace engine

#endif  // ENGINE_HTML_SCRIPT_TIMER_H_
