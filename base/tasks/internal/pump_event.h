// PumpEvent: the automatic-reset event a DefaultMessagePump sleeps on.
//
// Signal (any thread) leaves the event signalled until one wait consumes it; waits return early
// only for a signal. Built on a LockWord and a ConditionVariable.

#ifndef BASE_TASKS_INTERNAL_PUMP_EVENT_H_
#define BASE_TASKS_INTERNAL_PUMP_EVENT_H_

#include "app/api/binding/lock_word.h"
#include "base/threads/condition_variable.h"
#include "base/time/time_values.h"

namespace base::internal {

class PumpEvent {
 public:
  PumpEvent() = default;
  PumpEvent(const PumpEvent&) = delete;
  PumpEvent& operator=(const PumpEvent&) = delete;

  void Signal();
  // Waits for a signal and consumes it.
  void Wait();
  // Waits for a signal or until `deadline`; true (and the signal consumed) when signalled.
  bool WaitUntil(MonotonicTime deadline);

 private:
  app::LockWord lock_;
  ConditionVariable signalled_changed_{&lock_};
  bool signalled_ = false;
};

}  // namespace base::internal

#endif  // BASE_TASKS_INTERNAL_PUMP_EVENT_H_
