/*
 * Keeps a chain of delayed tasks going: SetActive(true) posts the first, and OnTick posts the
 * following one before it calls the client. PostNextTick works out the due time from timebase and
 * interval and binds the callback to a weak link. Deactivation or destruction cancels the pending
 * callback, which ends the chain.
 */
#include "app/graphics/delay_based_tick_timer.h"

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/trace/trace_scope.h"

namespace app {

DelayBasedTickTimer::DelayBasedTickTimer(base::RefPtr<base::TaskRunner> task_runner)
    : task_runner_(std::move(task_runner)) {}

DelayBasedTickTimer::~DelayBasedTickTimer() {
  weak_links_.Invalidate();
  pending_tick_.Cancel();
}

base::MonotonicTime DelayBasedTickTimer::Now() const { return base::MonotonicTime::Now(); }

void DelayBasedTickTimer::SetActive(bool active) {
  KILN_TRACE_SCOPE("frame", "DelayBasedTickTimer::SetActive");
  // Repeating the current state changes nothing, so a second activation leaves the pending tick in
  // place.
  if (active == active_) return;
  active_ = active;
  if (active_) {
    PostNextTick(Now());
    return;
  }
  last_tick_time_ = base::MonotonicTime();
  next_tick_time_ = base::MonotonicTime();
  pending_tick_.Cancel();
}

void DelayBasedTickTimer::OnTick() {
  // Takes the time the tick was due, not the time it ran, so a late task does not shift the
  // reported value.
  last_tick_time_ = next_tick_time_;
  // The next tick is scheduled before the client runs, so a client that deactivates the timer
  // cancels it.
  PostNextTick(Now());
  if (client) client->OnTimerTick();
}

void DelayBasedTickTimer::PostNextTick(base::MonotonicTime now) {
  if (interval == base::Duration()) {
    next_tick_time_ = now;
  } else {
    // The first point of the timebase grid strictly after now. % truncates, so the remainder
    // takes the sign of the dividend.
    int64_t step = interval.ToMicroseconds();
    // With timebase 0, step 10 and now 23, r is -23 % 10 = -3, then 7, giving 30. With now 20, r
    // is 0 and the check below moves the tick a full interval on, also to 30.
    int64_t r = (timebase - now).ToMicroseconds() % step;
    if (r != 0 && timebase < now) r += step;
    next_tick_time_ = now + base::Duration::FromMicroseconds(r);
    if (next_tick_time_ == now) next_tick_time_ = now + interval;
  }
  pending_tick_.Reset(base::BindRepeating(&DelayBasedTickTimer::OnTick, weak_links_.GetWeakLink()));
  task_runner_->PostTaskAfter(KILN_FROM_HERE, pending_tick_.callback(), next_tick_time_ - now);
}

void DelayBasedTickTimer::AsValueInto(base::TracedValue* value) const {
  value->SetString("type", TypeName());
  value->SetDouble("last_tick_time_us", static_cast<double>(last_tick_time_.ToMicroseconds()));
  value->SetDouble("next_tick_time_us", static_cast<double>(next_tick_time_.ToMicroseconds()));
  value->SetDouble("interval_us", static_cast<double>(interval.ToMicroseconds()));
  value->SetDouble("timebase_us", static_cast<double>(timebase.ToMicroseconds()));
  value->SetBool("active", active_);
}

}  // namespace app
