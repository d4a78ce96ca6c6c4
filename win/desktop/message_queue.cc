#include "win/desktop/message_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "win/desktop/input.h"
#include "win/desktop/internal/desktop.h"
#include "win/desktop/internal/key_state.h"
#include "win/kernel/internal/wait.h"
#include "win/kernel/synch.h"
#include "win/desktop/tick_clock.h"

namespace win {
namespace internal {

namespace {

constexpr UINT kPostedBits = kQsPostMessage | kQsAllPostMessage;
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

bool InRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (first <= message && message <= last);
}

bool MatchesWindow(HWND window, HWND filter) {
  if (filter == nullptr) return true;
  if (filter == kThreadMessagesOnly) return window == nullptr;
  return window == filter;
}

// Ends the thread's queue when the thread ends.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    if (!queue) return;
    queue->Close();
    ForgetWindowsOfThread(queue->thread_id());
  }
};

thread_local QueueHolder current_queue;

// Input that was posted to some thread's queue and that its thread has not taken yet holds the
// virtual clock: an idle thread elsewhere does not jump to its next timer while a click or a key
// waits to be read, so a busy or starved thread takes its input at the time it was given, as a
// user's would be, whatever the load. A queue that never reads its input would hold the clock for
// good: past kInputHoldLimit of real time the clock moves on regardless.
constexpr std::int64_t kInputHoldLimit = 10000;
// How long, in real milliseconds, a thread held back from a jump waits before it looks again.
constexpr std::int64_t kInputHoldPoll = 1;
std::atomic<std::int64_t> g_untaken_input{0};
// When the count last rose from 0, in real milliseconds.
std::atomic<std::int64_t> g_untaken_since{0};

bool IsInputMessage(UINT message) {
  constexpr UINT kKeyFirst = 0x0100;    // WM_KEYFIRST
  constexpr UINT kKeyLast = 0x0109;     // WM_KEYLAST
  constexpr UINT kMouseFirst = 0x0200;  // WM_MOUSEFIRST
  constexpr UINT kMouseLast = 0x020E;   // WM_MOUSELAST
  return (message >= kKeyFirst && message <= kKeyLast) ||
         (message >= kMouseFirst && message <= kMouseLast) || message == kWmHotKey ||
         message == kWmAppCommand;
}

void NoteInputPosted(const MSG& message) {
  if (!IsInputMessage(message.message)) return;
  if (g_untaken_input.fetch_add(1) == 0) g_untaken_since.store(NowMilliseconds());
}

void NoteInputTaken(const MSG& message) {
  if (IsInputMessage(message.message)) g_untaken_input.fetch_sub(1);
}

// Whether an idle thread must not move the virtual clock now.
bool InputHoldsVirtualClock() {
  if (!IsVirtualClock() || g_untaken_input.load() <= 0) return false;
  return NowMilliseconds() - g_untaken_since.load() < kInputHoldLimit;
}

}  // namespace

std::int64_t UntakenInputCount() { return g_untaken_input.load(); }

std::int64_t NowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

DWORD CurrentThreadId() {
  // Optimization: the id is asked on every send and window call; a thread's id never changes.
  thread_local const DWORD id = static_cast<DWORD>(gettid());
  return id;
}

LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC procedure = nullptr;
  const std::shared_ptr<ThreadQueue> queue = QueueAndProcedureOfWindow(window, &procedure);
  if (!queue || queue->thread_id() != CurrentThreadId() || procedure == nullptr) return 0;
  return procedure(window, message, wparam, lparam);
}

namespace {

// Made on the thread's first use. Optimization: the queue is asked for by every message call of
// the thread; a reference needs no copy of the shared pointer (two atomic counts).
const std::shared_ptr<ThreadQueue>& CurrentQueueHeld() {
  if (!current_queue.queue) current_queue.queue = std::make_shared<ThreadQueue>(CurrentThreadId());
  return current_queue.queue;
}

}  // namespace

ThreadQueue& CurrentThreadQueue() { return *CurrentQueueHeld(); }

std::shared_ptr<ThreadQueue> CurrentThreadQueueReference() { return CurrentQueueHeld(); }

ThreadQueue::~ThreadQueue() {
  if (wake_fd_ >= 0) close(wake_fd_);
}

void ThreadQueue::WakeWaiterLocked() {
  if (wake_fd_ < 0 || !fd_waiting_) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(wake_fd_, &one, sizeof(one));
}

bool ThreadQueue::Post(const MSG& message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    posted_.push_back(message);
    NoteInputPosted(message);
    new_bits_ |= kPostedBits;
    WakeWaiterLocked();
  }
  changed_.NotifyAll();
  return true;
}

bool ThreadQueue::PostNext(const MSG& message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    posted_.push_front(message);
    NoteInputPosted(message);
    new_bits_ |= kPostedBits;
    WakeWaiterLocked();
  }
  changed_.NotifyAll();
  return true;
}

bool ThreadQueue::Send(std::shared_ptr<SentMessage> sent) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    sent_.push_back(std::move(sent));
    new_bits_ |= kQsSendMessage;
    WakeWaiterLocked();
  }
  changed_.NotifyAll();
  return true;
}

void ThreadQueue::Answer(SentMessage& sent, LRESULT result, bool failed) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sent.result = result;
    sent.failed = failed;
    sent.done = true;
    WakeWaiterLocked();
  }
  changed_.NotifyAll();
}

void ThreadQueue::DispatchSent() {
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (sent_.empty()) return;
      sent = std::move(sent_.front());
      sent_.pop_front();
    }
    const MSG& message = sent->message;
    const LRESULT result =
        CallWindowProcedure(message.hwnd, message.message, message.wParam, message.lParam);
    sent->sender->Answer(*sent, result, /*failed=*/false);
  }
}

bool ThreadQueue::WaitForReply(const SentMessage& sent, DWORD milliseconds, bool serve) {
  const bool unlimited = milliseconds == kInfinite;
  const std::int64_t deadline = NowMilliseconds() + static_cast<std::int64_t>(milliseconds);
  for (;;) {
    if (serve) DispatchSent();
    std::unique_lock<std::mutex> lock(mutex_);
    if (sent.done) return true;
    if (serve && !sent_.empty()) continue;
    const std::int64_t now = NowMilliseconds();
    if (!unlimited && now >= deadline) return false;
    if (unlimited) {
      changed_.Wait(lock);
    } else {
      changed_.WaitFor(lock, deadline - now);
    }
  }
}

void ThreadQueue::PostQuit(int exit_code) {
  std::lock_guard<std::mutex> lock(mutex_);
  quit_pending_ = true;
  quit_code_ = exit_code;
  new_bits_ |= kPostedBits;
  WakeWaiterLocked();
}

void ThreadQueue::Close() {
  std::deque<std::shared_ptr<SentMessage>> unanswered;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    for (const MSG& message : posted_) NoteInputTaken(message);
    posted_.clear();
    timers_.clear();
    unanswered.swap(sent_);
  }
  // Answered outside this queue's lock: two queues' locks are never held together.
  for (const std::shared_ptr<SentMessage>& sent : unanswered)
    sent->sender->Answer(*sent, 0, /*failed=*/true);
}

bool ThreadQueue::Peek(MSG* message, HWND filter, UINT first, UINT last, bool remove) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Optimization: the queue is locked once when nothing was sent to this thread, the usual case.
  if (!sent_.empty()) {
    lock.unlock();
    DispatchSent();
    lock.lock();
  }
  const std::int64_t now = TimerNowLocked();
  LookLocked(now);
  return TakeLocked(message, filter, first, last, remove, now);
}

void ThreadQueue::Get(MSG* message, HWND filter, UINT first, UINT last) {
  for (;;) {
    DispatchSent();
    std::unique_lock<std::mutex> lock(mutex_);
    if (!sent_.empty()) continue;
    const std::int64_t now = TimerNowLocked();
    LookLocked(now);
    if (TakeLocked(message, filter, first, last, /*remove=*/true, now)) return;
    const std::int64_t next_timer = NextTimerAfterLocked(now);
    if (next_timer >= 0 && InputHoldsVirtualClock()) {
      changed_.WaitFor(lock, kInputHoldPoll);
      continue;
    }
    // On the virtual clock an idle thread does not sleep until its timer: the clock jumps there.
    if (next_timer >= 0 && JumpVirtualClockTo(next_timer)) continue;
    std::int64_t wait = next_timer < 0 ? -1 : next_timer - now;
    const std::int64_t real_wait = RealClockTimerWaitLocked(NowMilliseconds());
    if (real_wait >= 0 && (wait < 0 || real_wait < wait)) wait = real_wait;
    if (wait < 0) {
      changed_.Wait(lock);
    } else {
      changed_.WaitFor(lock, wait);
    }
  }
}

DWORD ThreadQueue::Status(UINT flags) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::int64_t now = TimerNowLocked();
  const UINT added = NewBitsLocked(now) & flags;
  const UINT present = CurrentBitsLocked(now) & flags;
  LookLocked(now);
  return (present << 16) | added;
}

DWORD ThreadQueue::Wait(DWORD milliseconds, DWORD wake_mask, bool input_available) {
  std::unique_lock<std::mutex> lock(mutex_);
  const bool unlimited = milliseconds == kInfinite;
  const std::int64_t deadline =
      unlimited ? 0 : NowMilliseconds() + static_cast<std::int64_t>(milliseconds);
  for (;;) {
    // Optimization: a wait without a limit reads the clocks only for timers.
    const std::int64_t now = unlimited && timers_.empty() ? kClockNotRead : NowMilliseconds();
    const std::int64_t timer_now = TimerNowLocked();
    const UINT bits = input_available ? CurrentBitsLocked(timer_now) : NewBitsLocked(timer_now);
    if (bits & wake_mask) return kWaitObject0;
    if (!unlimited && now >= deadline) return kWaitTimeout;
    // How long to sleep: until the deadline, or the next timer on its own clock.
    std::int64_t wait = unlimited ? -1 : deadline - now;
    const std::int64_t next_timer = NextTimerAfterLocked(timer_now);
    if (next_timer >= 0 && (wake_mask & kQsTimer) && InputHoldsVirtualClock()) {
      changed_.WaitFor(lock, kInputHoldPoll);
      continue;
    }
    if (next_timer >= 0 && (wake_mask & kQsTimer) && JumpVirtualClockTo(next_timer)) continue;
    if (next_timer >= 0 && (wait < 0 || next_timer - timer_now < wait)) {
      wait = next_timer - timer_now;
    }
    const std::int64_t real_wait = RealClockTimerWaitLocked(now);
    if (real_wait >= 0 && (wait < 0 || real_wait < wait)) wait = real_wait;
    if (wait < 0) {
      changed_.Wait(lock);
    } else {
      changed_.WaitFor(lock, wait);
    }
  }
}

DWORD ThreadQueue::WaitWithHandles(const HANDLE* handles, DWORD count, DWORD milliseconds,
                                   DWORD wake_mask, bool input_available) {
  const bool unlimited = milliseconds == kInfinite;
  const std::int64_t deadline =
      unlimited ? 0 : NowMilliseconds() + static_cast<std::int64_t>(milliseconds);
  for (;;) {
    std::int64_t now;
    std::int64_t wake;
    int fd;
    bool jump = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Optimization: a wait without a limit reads the clocks only for timers.
      now = unlimited && timers_.empty() ? kClockNotRead : NowMilliseconds();
      const std::int64_t timer_now = TimerNowLocked();
      const UINT bits = input_available ? CurrentBitsLocked(timer_now) : NewBitsLocked(timer_now);
      if (bits & wake_mask) return kWaitObject0 + count;
      // Past the deadline the handles are still looked at once, without waiting, and the
      // virtual clock stays where it is: as in Wait, only a thread that would sleep moves it, so
      // a poll (a zero time-out) never does.
      const bool past_deadline = !unlimited && now >= deadline;
      wake = unlimited ? -1 : std::max(deadline, now);
      const std::int64_t next_timer = past_deadline ? -1 : NextTimerAfterLocked(timer_now);
      if (next_timer >= 0 && (wake_mask & kQsTimer) && InputHoldsVirtualClock()) {
        // Held by input another thread has not read: the handles are waited on a moment, then
        // looked at again.
        wake = now + kInputHoldPoll;
      } else if (next_timer >= 0 && (wake_mask & kQsTimer) && IsVirtualClock()) {
        // The handles are looked at without waiting, then the clock jumps to the timer.
        jump = JumpVirtualClockTo(next_timer);
        wake = now;
      } else if (next_timer >= 0 && (wake < 0 || now + (next_timer - timer_now) < wake)) {
        wake = now + (next_timer - timer_now);
      }
      const std::int64_t real_wait = RealClockTimerWaitLocked(now);
      if (real_wait >= 0 && (wake < 0 || now + real_wait < wake)) wake = now + real_wait;
      if (wake_fd_ < 0) wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
      if (wake_fd_ < 0) return kWaitFailed;
      fd = wake_fd_;
      fd_waiting_ = true;
    }
    const DWORD slice =
        wake < 0 ? kInfinite : static_cast<DWORD>(std::max<std::int64_t>(wake - now, 0));
    const DWORD result = WaitAny(handles, count, slice, fd);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      fd_waiting_ = false;
    }
    if (result < count) return result;
    if (result == count) {
      std::uint64_t drained;
      [[maybe_unused]] const ssize_t got = read(fd, &drained, sizeof(drained));
      continue;
    }
    if (result != kWaitTimeout) return kWaitFailed;
    if (jump) continue;
    if (!unlimited && NowMilliseconds() >= deadline) return kWaitTimeout;
  }
}

void ThreadQueue::SetTimer(HWND window, UINT_PTR id, UINT milliseconds, bool real_clock) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::int64_t period = std::max<std::int64_t>(milliseconds, kUserTimerMinimum);
  const std::int64_t due = (real_clock ? NowMilliseconds() : TimerNowMilliseconds()) + period;
  for (Timer& timer : timers_) {
    if (timer.window == window && timer.id == id) {
      timer.period = period;
      timer.due = due;
      timer.real_clock = real_clock;
      return;
    }
  }
  timers_.push_back(Timer{window, id, period, due, real_clock});
}

bool ThreadQueue::KillTimer(HWND window, UINT_PTR id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& timer) {
    return timer.window == window && timer.id == id;
  });
  if (found == timers_.end()) return false;
  timers_.erase(found);
  return true;
}

void ThreadQueue::ForgetWindow(HWND window) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(posted_, [&](const MSG& message) {
    if (message.hwnd != window) return false;
    NoteInputTaken(message);
    return true;
  });
  std::erase_if(timers_, [&](const Timer& timer) { return timer.window == window; });
}

std::vector<MSG> ThreadQueue::PendingInput() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<MSG> input;
  for (const MSG& message : posted_) {
    UINT key = 0;
    bool down = false;
    if (KeyTransitionOf(message, &key, &down)) input.push_back(message);
  }
  return input;
}

void ThreadQueue::HoldInput(bool hold) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (hold) {
      ++input_holds_;
      return;
    }
    if (input_holds_ == 0 || --input_holds_ > 0 || posted_.empty()) return;
    // What was held counts as just posted, so a wait that looked past it wakes for it now.
    new_bits_ |= kPostedBits;
    WakeWaiterLocked();
  }
  changed_.NotifyAll();
}

bool ThreadQueue::TakeLocked(MSG* message, HWND filter, UINT first, UINT last, bool remove,
                             std::int64_t now) {
  for (auto it = posted_.begin(); it != posted_.end(); ++it) {
    if (!MatchesWindow(it->hwnd, filter) || !InRange(it->message, first, last)) continue;
    if (input_holds_ > 0 && IsInputMessage(it->message)) continue;
    *message = *it;
    if (remove) {
      NoteInputTaken(*it);
      posted_.erase(it);
    }
    return true;
  }
  if (quit_pending_ && posted_.empty() && (filter == nullptr || filter == kThreadMessagesOnly) &&
      InRange(kWmQuit, first, last)) {
    const std::int64_t time = now == kClockNotRead ? TimerNowMilliseconds() : now;
    *message =
        MSG{nullptr, kWmQuit, static_cast<WPARAM>(quit_code_), 0, static_cast<DWORD>(time), {}};
    if (remove) quit_pending_ = false;
    return true;
  }
  if (timers_.empty() || !InRange(kWmTimer, first, last)) return false;
  // The timer longest overdue, each on its own clock.
  const std::int64_t real_now = NowMilliseconds();
  Timer* earliest = nullptr;
  std::int64_t most_late = 0;
  for (Timer& timer : timers_) {
    const std::int64_t late = (timer.real_clock ? real_now : now) - timer.due;
    if (late < 0 || !MatchesWindow(timer.window, filter)) continue;
    if (earliest == nullptr || late > most_late) {
      earliest = &timer;
      most_late = late;
    }
  }
  if (earliest == nullptr) return false;
  *message = MSG{earliest->window, kWmTimer, earliest->id, 0, static_cast<DWORD>(now), {}};
  if (remove) earliest->due = (earliest->real_clock ? real_now : now) + earliest->period;
  return true;
}

void ThreadQueue::LookLocked(std::int64_t now) {
  new_bits_ = 0;
  last_look_settings_ = VirtualClockSettings();
  // Optimization: the clocks are read only for timers. A look without any saw no timer, so every
  // timer due at a later look counts as new there: the window-timer look is set before every
  // time, and the last real look is left as it was (a timer set later is due after both it and a
  // fresh look, so it counts as new either way).
  if (timers_.empty()) {
    last_look_ = kBeforeEveryTime;
    return;
  }
  last_look_ = now;
  last_real_look_ = NowMilliseconds();
}

std::int64_t ThreadQueue::TimerNowLocked() const {
  return timers_.empty() ? kClockNotRead : TimerNowMilliseconds();
}

UINT ThreadQueue::CurrentBitsLocked(std::int64_t now) const {
  const bool posted =
      input_holds_ == 0 ? !posted_.empty()
                        : std::any_of(posted_.begin(), posted_.end(),
                                      [](const MSG& message) { return !IsInputMessage(message.message); });
  UINT bits = (posted || quit_pending_) ? kPostedBits : 0;
  if (!sent_.empty()) bits |= kQsSendMessage;
  if (timers_.empty()) return bits;
  const std::int64_t real_now = NowMilliseconds();
  for (const Timer& timer : timers_) {
    if (timer.due <= (timer.real_clock ? real_now : now)) bits |= kQsTimer;
  }
  return bits;
}

UINT ThreadQueue::NewBitsLocked(std::int64_t now) const {
  UINT bits = new_bits_;
  if (timers_.empty()) return bits;
  const std::int64_t real_now = NowMilliseconds();
  for (const Timer& timer : timers_) {
    const std::int64_t clock_now = timer.real_clock ? real_now : now;
    const bool looked_this_timeline =
        timer.real_clock || last_look_settings_ == VirtualClockSettings();
    const std::int64_t looked = timer.real_clock ? last_real_look_ : last_look_;
    if (timer.due <= clock_now && (!looked_this_timeline || timer.due > looked)) bits |= kQsTimer;
  }
  return bits;
}

std::int64_t ThreadQueue::NextTimerAfterLocked(std::int64_t now) const {
  std::int64_t next = -1;
  for (const Timer& timer : timers_) {
    if (timer.real_clock) continue;
    if (timer.due > now && (next < 0 || timer.due < next)) next = timer.due;
  }
  return next;
}

std::int64_t ThreadQueue::RealClockTimerWaitLocked(std::int64_t real_now) const {
  std::int64_t wait = -1;
  for (const Timer& timer : timers_) {
    if (!timer.real_clock) continue;
    const std::int64_t left = std::max<std::int64_t>(timer.due - real_now, 0);
    if (wait < 0 || left < wait) wait = left;
  }
  return wait;
}

}  // namespace internal

BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  std::shared_ptr<internal::ThreadQueue> queue = internal::QueueOfWindow(window);
  const MSG posted = {
      window, message, wparam, lparam, static_cast<DWORD>(internal::NowMilliseconds()), {}};
  if (!queue || !queue->Post(posted)) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  return 1;
}

void PostQuitMessage(int exit_code) { internal::CurrentThreadQueue().PostQuit(exit_code); }

void HoldThreadInput() { internal::CurrentThreadQueue().HoldInput(true); }

void ReleaseThreadInput() { internal::CurrentThreadQueue().HoldInput(false); }

BOOL PeekMessageW(MSG* message, HWND filter, UINT first, UINT last, UINT remove) {
  if (message == nullptr) return 0;
  const bool removing = (remove & kPmRemove) != 0;
  if (!internal::CurrentThreadQueue().Peek(message, filter, first, last, removing)) return 0;
  if (removing) internal::NoteRetrievedMessage(*message);
  return 1;
}

BOOL GetMessageW(MSG* message, HWND filter, UINT first, UINT last) {
  if (message == nullptr) return -1;
  internal::CurrentThreadQueue().Get(message, filter, first, last);
  internal::NoteRetrievedMessage(*message);
  return message->message == kWmQuit ? 0 : 1;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, message, wparam, lparam, kSmtoNormal, kInfinite, &result);
  return static_cast<LRESULT>(result);
}

LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT flags,
                            UINT milliseconds, DWORD_PTR* result) {
  if (result != nullptr) *result = 0;
  WNDPROC procedure = nullptr;
  std::shared_ptr<internal::ThreadQueue> target =
      internal::QueueAndProcedureOfWindow(window, &procedure);
  if (!target) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  // Optimization: a window of this thread is called directly, with one look at the table.
  if (target->thread_id() == internal::CurrentThreadId()) {
    const LRESULT answer = procedure(window, message, wparam, lparam);
    if (result != nullptr) *result = static_cast<DWORD_PTR>(answer);
    return 1;
  }
  std::shared_ptr<internal::ThreadQueue> self = internal::CurrentThreadQueueReference();
  auto sent = std::make_shared<internal::SentMessage>();
  sent->message =
      MSG{window, message, wparam, lparam, static_cast<DWORD>(internal::NowMilliseconds()), {}};
  sent->sender = self;
  if (!target->Send(sent)) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  if (!self->WaitForReply(*sent, milliseconds, (flags & kSmtoBlock) == 0)) {
    SetLastError(kErrorTimeout);
    return 0;
  }
  if (sent->failed) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  if (result != nullptr) *result = static_cast<DWORD_PTR>(sent->result);
  return 1;
}

LRESULT DispatchMessageW(const MSG* message) {
  if (message == nullptr) return 0;
  return internal::CallWindowProcedure(message->hwnd, message->message, message->wParam,
                                       message->lParam);
}

DWORD GetQueueStatus(UINT flags) { return internal::CurrentThreadQueue().Status(flags); }

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                  DWORD wake_mask, DWORD flags) {
  if (count > kMaximumWaitObjects || (count != 0 && handles == nullptr)) {
    SetLastError(kErrorInvalidParameter);
    return kWaitFailed;
  }
  if (count != 0) {
    return internal::CurrentThreadQueue().WaitWithHandles(handles, count, milliseconds, wake_mask,
                                                          (flags & kMwmoInputAvailable) != 0);
  }
  return internal::CurrentThreadQueue().Wait(milliseconds, wake_mask,
                                             (flags & kMwmoInputAvailable) != 0);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure) {
  if (id == 0 || procedure != nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  if (!internal::IsWindowOfCurrentThread(window)) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  internal::CurrentThreadQueue().SetTimer(window, id, milliseconds);
  return id;
}

UINT_PTR SetRealClockTimer(HWND window, UINT_PTR id, UINT milliseconds) {
  if (id == 0) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  if (!internal::IsWindowOfCurrentThread(window)) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  internal::CurrentThreadQueue().SetTimer(window, id, milliseconds, /*real_clock=*/true);
  return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  if (!internal::IsWindowOfCurrentThread(window) ||
      !internal::CurrentThreadQueue().KillTimer(window, id)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  return 1;
}

}  // namespace win
