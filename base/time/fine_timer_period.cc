/*
 * Counts registered timer users and the period requests made for them, 1 ms when fine periods are
 * allowed and 4 ms otherwise. The first user requests a period and the last releases it; changing
 * the setting in between swaps one for the other. While users are registered, exactly one request
 * is outstanding, for the period that matches enabled_.
 */
#include "base/time/fine_timer_period.h"

#include "base/check/check.h"
#include "base/sync/held_lock.h"

namespace base {

namespace {

constinit HighResolutionTimerUsers g_timer_users;

constexpr int kFinePeriodMs = 1;
constexpr int kCoarsePeriodMs = 4;

}  // namespace

HighResolutionTimerUsers& HighResolutionTimerUsers::Get() { return g_timer_users; }

void HighResolutionTimerUsers::AllowFineTimerPeriod(bool enable) {
  HeldLock held(&lock_);
  // Without this return, allowing twice with users registered would release a 4 ms request that is
  // not held.
  if (enable == enabled_) return;
  enabled_ = enable;
  if (activation_count_ > 0) {
    ReleasePeriod(enable ? kCoarsePeriodMs : kFinePeriodMs);
    RequestPeriod(enable ? kFinePeriodMs : kCoarsePeriodMs);
  }
}

bool HighResolutionTimerUsers::RegisterFineTimerUser(bool activate) {
  HeldLock held(&lock_);
  bool enabled = enabled_;
  int period = enabled ? kFinePeriodMs : kCoarsePeriodMs;
  if (activate) {
    if (activation_count_++ == 0) RequestPeriod(period);
  } else {
    KILN_DCHECK(activation_count_ > 0, "unregistering a fine timer user that was not registered");
    // The current setting names the right period, since AllowFineTimerPeriod swaps the request
    // whenever it changes.
    if (activation_count_-- == 1) ReleasePeriod(period);
  }
  return enabled;
}

bool HighResolutionTimerUsers::IsFineTimerPeriodActive() {
  HeldLock held(&lock_);
  return enabled_ && activation_count_ > 0;
}

int32_t HighResolutionTimerUsers::OutstandingPeriodRequests(int period_ms) {
  HeldLock held(&lock_);
  return period_ms == kFinePeriodMs ? fine_requests_ : coarse_requests_;
}

// The caller holds lock_, as for ReleasePeriod.
void HighResolutionTimerUsers::RequestPeriod(int period_ms) {
  ++(period_ms == kFinePeriodMs ? fine_requests_ : coarse_requests_);
}

void HighResolutionTimerUsers::ReleasePeriod(int period_ms) {
  --(period_ms == kFinePeriodMs ? fine_requests_ : coarse_requests_);
}

void AllowFineTimerPeriod(bool enable) { g_timer_users.AllowFineTimerPeriod(enable); }
bool RegisterFineTimerUser(bool activate) { return g_timer_users.RegisterFineTimerUser(activate); }
bool IsFineTimerPeriodActive() { return g_timer_users.IsFineTimerPeriodActive(); }

}  // namespace base
