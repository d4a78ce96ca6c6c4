#include "base/threads/signal_event.h"

#include <algorithm>

#include "base/process/check.h"
#include "base/threads/internal/pending_time.h"
#include "base/threads/wait_activity_hooks.h"
#include "win/synch.h"

namespace base {
namespace {

using internal::kMaxMicros;

constexpr int64_t kMinimumRoundMicros = 1000;

// The system timeout for one round: whole milliseconds, truncated; the maximum duration and
// anything that does not fit in 32 bits wait without limit.
win::DWORD RoundTimeout(int64_t remaining_us) {
  if (remaining_us == kMaxMicros) return win::kInfinite;
  const int64_t milliseconds = remaining_us / 1000;
  return milliseconds >= static_cast<int64_t>(win::kInfinite)
             ? win::kInfinite
             : static_cast<win::DWORD>(milliseconds);
}

bool WaitUntilDeadline(win::HANDLE handle, int64_t now, int64_t deadline) {
  int64_t remaining = deadline - now;
  do {
    remaining = std::max(remaining, kMinimumRoundMicros);
    const win::DWORD result = win::WaitForSingleObject(handle, RoundTimeout(remaining));
    if (result == win::kWaitObject0) return true;
    // Note: a failed wait ends the wait as "not signalled"; waiting again on a handle the system
    // refuses would only spin.
    if (result != win::kWaitTimeout) return false;
    remaining = deadline - internal::MonotonicNowMicros();
  } while (remaining > 0);
  return false;
}

}  // namespace

SignalEvent::SignalEvent(ResetPolicy policy, InitialState state)
    : handle_(win::CreateEventW(nullptr, policy == kManualReset, state == kSignaled, nullptr)) {
  KILN_CHECK(handle_ > 0, "cannot create an event");
}

SignalEvent::~SignalEvent() { win::CloseHandle(handle_); }

void SignalEvent::Clear() { win::ResetEvent(handle_); }

void SignalEvent::Raise() { win::SetEvent(handle_); }

bool SignalEvent::Poll() { return win::WaitForSingleObject(handle_, 0) == win::kWaitObject0; }

void SignalEvent::WaitForever() {
  ScopedEventWaitActivity activity(&handle_);
  win::WaitForSingleObject(handle_, win::kInfinite);
}

bool SignalEvent::WaitFor(int64_t duration_us) {
  if (duration_us == 0) return Poll();
  ScopedEventWaitActivity activity(&handle_);
  const int64_t now = internal::MonotonicNowMicros();
  return WaitUntilDeadline(handle_, now, internal::SaturatedAddMicros(now, duration_us));
}

bool SignalEvent::WaitUntil(int64_t deadline_us) {
  if (deadline_us == 0) return Poll();
  ScopedEventWaitActivity activity(&handle_);
  const int64_t now = internal::MonotonicNowMicros();
  if (deadline_us <= now) return win::WaitForSingleObject(handle_, 0) == win::kWaitObject0;
  return WaitUntilDeadline(handle_, now, deadline_us);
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
