#include "base/tasks/ui_message_pump.h"

#include <algorithm>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/metrics/task_metrics_hooks.h"
#include "base/tasks/task_trace_hooks.h"

namespace base {

namespace {

// The smallest period of the window timer that wakes delayed work.
constexpr int32_t kMinimumTimerDelayMs = 10;
// While tasks keep coming, the watched descriptors are looked at once in this many rounds.
constexpr uint32_t kBusyRoundsPerLook = 8;

}  // namespace

UiMessagePump::UiMessagePump() {
  // The window's messages go to the pump, which outlives it (the window is a member).
  auto handler = [](UiMessagePump* pump, win::UINT message, win::WPARAM wparam, win::LPARAM lparam,
                    win::LRESULT* result) {
    return pump->HandleWindowMessage(pump->window(), message, wparam, lparam, result);
  };
  KILN_CHECK(window_.Create(BindRepeating(handler, this)),
             "the task pump's message window could not be created");
}

UiMessagePump::~UiMessagePump() = default;

void UiMessagePump::ScheduleWork() {
  if (have_work_.exchange(1, std::memory_order_acq_rel) == 1) return;  // one is in flight
  if (win::PostMessageW(window_.hwnd(), kMsgHaveWork, reinterpret_cast<win::WPARAM>(this), 0)) {
    return;
  }
  // The next post tries again.
  have_work_.store(0, std::memory_order_release);
  RecordPumpError(PumpErrorEvent::kWakeUpMessagePostFailed);
  NoteScheduleWorkError();
}

bool UiMessagePump::WatchReadable(int descriptor, ReadableWatcher* watcher) {
  for (size_t i = 0; i < watched_.size(); ++i) {
    if (watched_[i] == descriptor) {
      watchers_[i] = watcher;
      return true;
    }
  }
  if (descriptor < 0 || watched_.size() >= kMaximumReadableWatches) return false;
  watched_.push_back(descriptor);
  watchers_.push_back(watcher);
  return true;
}

void UiMessagePump::UnwatchReadable(int descriptor) {
  for (size_t i = 0; i < watched_.size(); ++i) {
    if (watched_[i] != descriptor) continue;
    watched_.erase(watched_.begin() + static_cast<ptrdiff_t>(i));
    watchers_.erase(watchers_.begin() + static_cast<ptrdiff_t>(i));
    return;
  }
}

void UiMessagePump::TellReadable(win::HANDLE descriptor) {
  for (size_t i = 0; i < watched_.size(); ++i) {
    if (watched_[i] == descriptor) {
      watchers_[i]->OnReadable(descriptor);
      return;
    }
  }
}

bool UiMessagePump::TellReadableNow() {
  const win::DWORD count = static_cast<win::DWORD>(watched_.size());
  if (count == 0) return false;
  const win::DWORD result = win::WaitForMultipleObjects(count, watched_.data(), 0, 0);
  if (result >= win::kWaitObject0 + count) return false;
  TellReadable(watched_[result - win::kWaitObject0]);
  return true;
}

void UiMessagePump::ScheduleDelayedWork(const MonotonicTime& delayed_work_time) {
  delayed_work_time_ = delayed_work_time;
  RescheduleTimer();
}

void UiMessagePump::RescheduleTimer() {
  if (delayed_work_time_.IsNull()) return;
  const int32_t delay = CurrentDelay();
  // Due already: a wake-up is quicker than the shortest timer.
  if (delay == 0) {
    ScheduleWork();
    return;
  }
  const int32_t period = std::max(delay, kMinimumTimerDelayMs);
  // Delayed tasks are timed in real time, so their wake-up is too, even on the headless
  // desktop's virtual clock.
  if (win::SetRealClockTimer(window_.hwnd(), TimerId(), static_cast<win::UINT>(period)) == 0) {
    RecordPumpError(PumpErrorEvent::kSetTimerFailed);
    return;
  }
  timer_set_ = true;
}

bool UiMessagePump::HandleWindowMessage(win::HWND window, win::UINT message, win::WPARAM wparam,
                                        win::LPARAM lparam, win::LRESULT* result) {
  if (message == win::kWmTimer && wparam == TimerId()) {
    HandleTimerMessage();
  } else if (message == kMsgHaveWork && window == window_.hwnd()) {
    HandleWorkMessage();
  }
  return false;
}

void UiMessagePump::HandleWorkMessage() {
  // Native code dispatched the wake-up (a nested native loop): no run of ours is active.
  if (state_ == nullptr) {
    have_work_.store(0, std::memory_order_release);
    return;
  }
  ProcessPumpReplacementMessage();
  if (state_->delegate->RunImmediateWork()) ScheduleWork();
  state_->delegate->RunDueDelayedWork(&delayed_work_time_);
  RescheduleTimer();
}

void UiMessagePump::HandleTimerMessage() {
  win::KillTimer(window_.hwnd(), TimerId());
  timer_set_ = false;
  if (state_ == nullptr) return;
  state_->delegate->RunDueDelayedWork(&delayed_work_time_);
  RescheduleTimer();
}

void UiMessagePump::DoRunLoop() {
  for (;;) {
    bool more = ProcessNextWindowsMessage();
    if (state_->should_quit) break;
    more |= state_->delegate->RunImmediateWork();
    if (state_->should_quit) break;
    more |= state_->delegate->RunDueDelayedWork(&delayed_work_time_);
    // Delayed work is all done: the timer has nothing to wake.
    if (more && delayed_work_time_.IsNull() && timer_set_) {
      win::KillTimer(window_.hwnd(), TimerId());
      timer_set_ = false;
    }
    if (state_->should_quit) break;
    if (more) {
      // Busy with tasks: the watched descriptors get their turn between them all the same, at
      // every few rounds, so that a stream of small tasks does not pay a look at each.
      if (!watched_.empty() && ++busy_rounds_ % kBusyRoundsPerLook == 0) TellReadableNow();
      continue;
    }
    more = state_->delegate->RunIdleWork();
    if (state_->should_quit) break;
    if (more) continue;
    WaitForWork();
  }
}

void UiMessagePump::WaitForWork() {
  win::DWORD flags = win::kMwmoInputAvailable;
  for (;;) {
    const int32_t delay = CurrentDelay();
    if (delay == 0) return;  // delayed work is due
    const win::DWORD timeout = delay < 0 ? win::kInfinite : static_cast<win::DWORD>(delay);
    const win::DWORD count = static_cast<win::DWORD>(watched_.size());
    const win::DWORD result = win::MsgWaitForMultipleObjectsEx(
        count, count == 0 ? nullptr : watched_.data(), timeout, win::kQsAllInput, flags);
    if (result == win::kWaitTimeout) continue;  // the next round finds the delay due
    if (result < win::kWaitObject0 + count) {
      TellReadable(watched_[result - win::kWaitObject0]);
      return;  // what the watcher posted runs next
    }
    if (result != win::kWaitObject0 + count) return;
    // Input came: go and process it, unless it is only input that was seen before.
    if (win::GetQueueStatus(win::kQsSendMessage) & (win::kQsSendMessage << 16)) return;
    win::MSG message;
    if (win::PeekMessageW(&message, nullptr, 0, 0, win::kPmNoRemove)) return;
    flags = 0;
  }
}

bool UiMessagePump::ProcessNextWindowsMessage() {
  const bool sent_messages_waiting =
      (win::GetQueueStatus(win::kQsSendMessage) & (win::kQsSendMessage << 16)) != 0;
  win::MSG message;
  if (win::PeekMessageW(&message, nullptr, 0, 0, win::kPmRemove)) {
    return ProcessMessageHelper(message);
  }
  return sent_messages_waiting;
}

bool UiMessagePump::ProcessMessageHelper(const win::MSG& message) {
  TaskTraceScope trace;
  if (trace.hooks() != nullptr) trace.Begin(trace.hooks()->begin_pump_message, message.message);
  if (message.message == win::kWmQuit) {
    RecordPumpError(PumpErrorEvent::kQuitMessageReceived);
    state_->should_quit = true;
    // Enclosing runs see it too.
    win::PostQuitMessage(static_cast<int>(message.wParam));
    return false;
  }
  if (message.message == kMsgHaveWork && message.hwnd == window_.hwnd()) {
    return ProcessPumpReplacementMessage();
  }
  win::TranslateMessage(&message);
  win::DispatchMessageW(&message);
  return true;
}

bool UiMessagePump::ProcessPumpReplacementMessage() {
  // The wake-up took the place of a message; handle one real message in its place, and ask for
  // another wake-up first, so the loop gets a turn should that message run a nested native loop.
  win::MSG message;
  const bool have_message = win::PeekMessageW(&message, nullptr, 0, 0, win::kPmRemove);
  have_work_.store(0, std::memory_order_release);
  if (!have_message) return false;
  ScheduleWork();
  return ProcessMessageHelper(message);
}

}  // namespace base
