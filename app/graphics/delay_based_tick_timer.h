// DelayBasedTickTimer: ticks at a fixed interval whose phase follows a timebase (a past refresh
// of the display): every tick lands on timebase + k x interval. One delayed task is pending at a
// time on the owner's task runner; when it runs the timer schedules the next tick and then tells
// its client. An interval of 0 ticks as soon as possible after each tick.
//
//   app::DelayBasedTickTimer timer(runner);
//   timer.client = &source;                     // a TickTimerClient
//   timer.timebase = vsync_time;
//   timer.interval = base::Duration::FromMicroseconds(16666);
//   timer.SetActive(true);                      // posts the first tick
//
// Lives on its task runner's thread. The posted task holds only a weak link, so destroying or
// deactivating the timer makes a pending task do nothing. Subclasses may supply their own clock
// by overriding Now.

#ifndef APP_GRAPHICS_DELAY_BASED_TICK_TIMER_H_
#define APP_GRAPHICS_DELAY_BASED_TICK_TIMER_H_

#include "app/graphics/frame_tick_args.h"
#include "base/memory/weak_link.h"
#include "base/tasks/revocable_callback.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"
#include "base/trace/traced_value.h"

namespace app {

class TickTimerClient {
 public:
  virtual ~TickTimerClient() = default;
  virtual void OnTimerTick() = 0;
};

class DelayBasedTickTimer {
 public:
  explicit DelayBasedTickTimer(base::RefPtr<base::TaskRunner> task_runner);
  DelayBasedTickTimer(const DelayBasedTickTimer&) = delete;
  DelayBasedTickTimer& operator=(const DelayBasedTickTimer&) = delete;
  virtual ~DelayBasedTickTimer();

  // The current monotonic time.
  virtual base::MonotonicTime Now() const;
  virtual const char* TypeName() const { return "DelayBasedTickTimer"; }

  // Activation posts the next tick; deactivation zeroes the tick times and cancels it.
  void SetActive(bool active);
  bool active() const { return active_; }
  // The body of the posted task.
  void OnTick();
  // Schedules the first grid point strictly after `now` (now itself for interval 0).
  void PostNextTick(base::MonotonicTime now);
  void AsValueInto(base::TracedValue* value) const;

  base::MonotonicTime last_tick_time() const { return last_tick_time_; }
  base::MonotonicTime next_tick_time() const { return next_tick_time_; }

  // Set by the owner; timebase and interval take effect when the next tick is posted.
  TickTimerClient* client = nullptr;
  base::MonotonicTime timebase;
  base::Duration interval = kDefaultTickInterval;

 private:
  bool active_ = false;
  base::MonotonicTime last_tick_time_ = base::MonotonicTime() - kDefaultTickInterval;
  base::MonotonicTime next_tick_time_;
  base::RevocableCallback pending_tick_;
  base::RefPtr<base::TaskRunner> task_runner_;
  base::WeakLinkIssuerFor<DelayBasedTickTimer> weak_links_{this};
};

}  // namespace app

#endif  // APP_GRAPHICS_DELAY_BASED_TICK_TIMER_H_
