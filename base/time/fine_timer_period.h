// The process-wide count of users that need the fine (1 ms) system timer period.
//
//   base::AllowFineTimerPeriod(true);        // e.g. while on mains power
//   base::RegisterFineTimerUser(true);       // a task loop starts holding high-resolution tasks
//   ...
//   base::RegisterFineTimerUser(false);      // and stops
//
// While at least one user is registered a timer period is requested: 1 ms when the fine period
// is allowed, else 4 ms; AllowFineTimerPeriod moves an outstanding request between the two. On
// Linux the system's timers are already fine, so the requests change nothing in the operating
// system: they are only counted, for callers and tests that ask. Any thread; the state is guarded
// by a LockWord.

#ifndef BASE_TIME_FINE_TIMER_PERIOD_H_
#define BASE_TIME_FINE_TIMER_PERIOD_H_

#include <stdint.h>

#include "base/sync/lock_word.h"

namespace base {

class HighResolutionTimerUsers {
 public:
  constexpr HighResolutionTimerUsers() = default;

  // The process's one instance, used by the free functions below.
  static HighResolutionTimerUsers& Get();

  // Allows (true) or forbids the 1 ms period. The fine period starts forbidden.
  void AllowFineTimerPeriod(bool enable);
  // Registers (true) or unregisters one user; answers whether the fine period was allowed.
  bool RegisterFineTimerUser(bool activate);
  // Allowed and at least one user registered.
  bool IsFineTimerPeriodActive();

  // How many requests of `period_ms` (1 or 4) are outstanding: 0 or 1.
  int32_t OutstandingPeriodRequests(int period_ms);

 private:
  void RequestPeriod(int period_ms);  // lock held
  void ReleasePeriod(int period_ms);  // lock held

  LockWord lock_;
  bool enabled_ = false;
  int32_t activation_count_ = 0;
  int32_t fine_requests_ = 0;
  int32_t coarse_requests_ = 0;
};

void AllowFineTimerPeriod(bool enable);
bool RegisterFineTimerUser(bool activate);
bool IsFineTimerPeriodActive();

}  // namespace base

#endif  // BASE_TIME_FINE_TIMER_PERIOD_H_
