/*
 * Chains the stack-held states of nested runs, so Quit ends just the innermost one.
 */
#include "base/tasks/windows_message_pump.h"

#include <algorithm>
#include <climits>

namespace base {

void WindowsMessagePump::Run(PumpDelegate* delegate) {
  PumpRunState state = {delegate, false, state_ != nullptr ? state_->run_depth + 1 : 1};
  PumpRunState* previous = state_;
  state_ = &state;
  DoRunLoop();
  // The state dies with this call, so the pointer must go back to the outer run, whose quit flag
  // is untouched.
  state_ = previous;
}

void WindowsMessagePump::Quit() {
  if (state_ != nullptr) state_->should_quit = true;
}

int32_t WindowsMessagePump::CurrentDelay() const {
  if (delayed_work_time_.IsNull()) return -1;
  const int64_t milliseconds = (delayed_work_time_ - MonotonicTime::Now()).ToMillisecondsCeiling();
  // A time 5 ms past gives -5, clamped to 0, so it isn't mistaken for -1.
  return static_cast<int32_t>(std::clamp<int64_t>(milliseconds, 0, INT32_MAX));
}

void WindowsMessagePump::NoteScheduleWorkError() {
  schedule_work_error_count_.fetch_add(1, std::memory_order_relaxed);
  last_schedule_work_error_time_.store(WallTime::Now().ToMicrosecondsSince1601(),
                                       std::memory_order_relaxed);
}

}  // namespace base
