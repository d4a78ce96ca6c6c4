// SignalEvent: a manual- or automatic-reset event that one thread raises and others wait for,
// without limit, for a duration or until a monotonic deadline; WaitForAnySignal waits for the
// first of several.
//
//   base::SignalEvent started(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
//   ...new thread: started.Raise();
//   started.WaitForever();
//   if (!done.WaitFor(base::Duration::FromMilliseconds(50))) { /* 50 ms passed first */ }
//
// Every blocking wait is reported as an event-wait activity (base/threads/wait_activity_hooks.h).
// Timed waits go to the system in whole milliseconds, at least 1 ms per round, and wait again
// for what is left after a round timed out, so they never return early. A wait that the system
// reports as failed is never taken for a signal. Any thread may raise, clear or wait; with
// automatic reset exactly one waiter is released per signal. The event owns its handle.

#ifndef BASE_THREADS_SIGNAL_EVENT_H_
#define BASE_THREADS_SIGNAL_EVENT_H_

#include <stddef.h>
#include <stdint.h>

#include "base/os/owned_os_handle.h"
#include "base/time/time_values.h"
#include "win/kernel/handles.h"

namespace base {

class SignalEvent {
 public:
  enum ResetPolicy : int32_t { kManualReset = 0, kAutomaticReset = 1 };
  enum InitialState : int32_t { kSignaled = 0, kNotSignaled = 1 };

  // Creating the event cannot fail short of running out of descriptors: that is a fatal trap.
  SignalEvent(ResetPolicy policy, InitialState state);
  SignalEvent(const SignalEvent&) = delete;
  SignalEvent& operator=(const SignalEvent&) = delete;
  ~SignalEvent();

  void Clear();
  void Raise();

  // True when signalled right now (a 0 ms wait; consumes the signal of an automatic event).
  bool Poll();

  // Waits without limit.
  void WaitForever();

  // Waits for a duration; 0 polls, a negative duration still waits one 1 ms round. True when
  // signalled.
  bool WaitFor(Duration duration);

  // Waits until a monotonic time; the null time polls, a time not after now makes one 0 ms wait.
  // True when signalled.
  bool WaitUntil(MonotonicTime deadline);

  win::HANDLE handle() const { return handle_.Get(); }

 private:
  OwnedOsHandle handle_;
};

// Waits without limit for any of `count` events (at most 64; more is a fatal trap) and gives the
// index of the one that ended the wait (the lowest signalled one). A failed wait is a fatal trap:
// the events' handles are always valid, so it can only mean a corrupted event.
size_t WaitForAnySignal(SignalEvent** events, size_t count);

}  // namespace base

#endif  // BASE_THREADS_SIGNAL_EVENT_H_
