#include "base/threads/signal_event.h"

#include <algorithm>

#include "base/check/check.h"
#include "base/threads/wait_activity_hooks.h"
#include "win/kernel/synch.h"

namespace base {
namespace {

constexpr Duration kMinimumRound = Duration::FromMilliseconds(1);

// The system timeout for one round: whole milliseconds, truncated; the maximum duration and
// anything that does not fit in 32 bits wait without limit.
win::DWORD RoundTimeout(Duration remaining) {
  if (remaining.IsMax()) return win::kInfinite;
  const int64_t milliseconds = remaining.ToMilliseconds();
  return milliseconds >= static_cast<int64_t>(win::kInfinite)
             ? win::kInfinite
             : static_cast<win::DWORD>(milliseconds);
}

bool WaitUntilDeadline(win::HANDLE handle, MonotonicTime now, MonotonicTime deadline) {
  Duration remaining = deadline - now;
  do {
    remaining = std::max(remaining, kMinimumRound);
    const win::DWORD result = win::WaitForSingleObject(handle, RoundTimeout(remaining));
    if (result == win::kWaitObject0) return true;
    // Note: a failed wait ends the wait as "not signalled"; waiting again on a handle the system
    // refuses would only spin.
    if (result != win::kWaitTimeout) return false;
    remaining = deadline - MonotonicTime::Now();
  } while (remaining > Duration());
  return false;
}

}  // namespace

SignalEvent::SignalEvent(ResetPolicy policy, InitialState state) {
  handle_.Set(win::CreateEventW(nullptr, policy == kManualReset, state == kSignaled, nullptr));
  KILN_CHECK(handle_.IsValid(), "cannot create an event");
}

SignalEvent::~SignalEvent() = default;

void SignalEvent::Clear() { win::ResetEvent(handle()); }

void SignalEvent::Raise() { win::SetEvent(handle()); }

bool SignalEvent::Poll() { return win::WaitForSingleObject(handle(), 0) == win::kWaitObject0; }

void SignalEvent::WaitForever() {
  ScopedEventWaitActivity activity(&handle_);
  win::WaitForSingleObject(handle(), win::kInfinite);
}

bool SignalEvent::WaitFor(Duration duration) {
  if (duration.IsZero()) return Poll();
  ScopedEventWaitActivity activity(&handle_);
  const MonotonicTime now = MonotonicTime::Now();
  return WaitUntilDeadline(handle(), now, now + duration);
}

bool SignalEvent::WaitUntil(MonotonicTime deadline) {
  if (deadline.IsNull()) return Poll();
  ScopedEventWaitActivity activity(&handle_);
  const MonotonicTime now = MonotonicTime::Now();
  if (deadline <= now) return win::WaitForSingleObject(handle(), 0) == win::kWaitObject0;
  return WaitUntilDeadline(handle(), now, deadline);
}

size_t WaitForAnySignal(SignalEvent** events, size_t count) {
  KILN_CHECK(count <= win::kMaximumWaitObjects, "at most 64 events can be waited for at once");
  KILN_CHECK(count > 0, "no events to wait for");
  win::HANDLE handles[win::kMaximumWaitObjects];
  for (size_t i = 0; i < count; ++i) handles[i] = events[i]->handle();
  ScopedEventWaitActivity activity(events[0]);  // the first event's handle storage
  const win::DWORD result =
      win::WaitForMultipleObjects(static_cast<win::DWORD>(count), handles, 0, win::kInfinite);
  // Note: a failed wait must not pass for a signal of the first event.
  KILN_CHECK(result - win::kWaitObject0 < count, "waiting for events failed");
  return result - win::kWaitObject0;
}

}  // namespace base
