// Shared state of the headless desktop: the per-thread message queues and the window table that
// the window and message-queue calls both use.
//
// Lock order: the window table's lock before any queue's lock. Window procedures are always called
// with no lock held.

#ifndef WIN_DESKTOP_INTERNAL_DESKTOP_H_
#define WIN_DESKTOP_INTERNAL_DESKTOP_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "win/geometry.h"
#include "win/desktop/internal/queue_condition.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/window.h"

namespace win::internal {

// Milliseconds of the monotonic clock; the time base of timers and message times.
std::int64_t NowMilliseconds();

// Input messages (keys, mouse, hot keys, application commands) posted to any thread's queue and
// not yet taken from it. While there are any, no idle thread moves the virtual clock to its next
// timer (for at most 10 s of real time), so input is read at the virtual time it was given.
std::int64_t UntakenInputCount();

// The operating-system id of the calling thread.
DWORD CurrentThreadId();

class ThreadQueue;

// A message sent to a window of another thread, waiting in that thread's queue for its turn. The
// reply fields are guarded by the sender's queue lock and signalled through its condition.
struct SentMessage {
  MSG message;
  std::shared_ptr<ThreadQueue> sender;
  LRESULT result = 0;
  bool done = false;
  // The receiving thread ended before the procedure ran.
  bool failed = false;
};

// Calls the procedure of a live window of the calling thread (0 otherwise), with no lock held.
LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// One thread's message queue. Other threads post and send to it; everything else runs on its
// thread.
class ThreadQueue {
 public:
  explicit ThreadQueue(DWORD thread_id) : thread_id_(thread_id) {}
  ~ThreadQueue();
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  DWORD thread_id() const { return thread_id_; }

  // Appends a message and wakes the owner; false once the thread has ended.
  bool Post(const MSG& message);
  // The same, ahead of every posted message (made by key translation).
  bool PostNext(const MSG& message);
  void PostQuit(int exit_code);
  // Queues a message sent from another thread and wakes the owner; false once the thread has
  // ended.
  bool Send(std::shared_ptr<SentMessage> sent);
  // Called when the owning thread ends: later posts and sends fail, and sends still waiting are
  // answered as failed.
  void Close();

  // Runs the procedures of the messages sent to this thread, in the order they came, and answers
  // their senders. Owner's side; takes no lock while a procedure runs.
  void DispatchSent();
  // Waits until `sent` (given to another queue) has been answered, serving messages sent to this
  // thread meanwhile unless `serve` is false. False when `milliseconds` (kInfinite: no limit)
  // passed first.
  bool WaitForReply(const SentMessage& sent, DWORD milliseconds, bool serve);
  // Called by the receiving thread on the sender's queue: stores the reply and wakes the sender.
  void Answer(SentMessage& sent, LRESULT result, bool failed);

  // The owner's side. Each of these locks the queue itself.
  bool Peek(MSG* message, HWND filter, UINT first, UINT last, bool remove);
  // Waits for a matching message and takes it.
  void Get(MSG* message, HWND filter, UINT first, UINT last);
  DWORD Status(UINT flags);
  DWORD Wait(DWORD milliseconds, DWORD wake_mask, bool input_available);
  // The same, also waiting for `count` handles: gives the index of a signalled handle, or
  // kWaitObject0 + count for input.
  DWORD WaitWithHandles(const HANDLE* handles, DWORD count, DWORD milliseconds, DWORD wake_mask,
                        bool input_available);
  // `real_clock`: the timer counts real time even on the virtual clock (see SetRealClockTimer).
  void SetTimer(HWND window, UINT_PTR id, UINT milliseconds, bool real_clock = false);
  bool KillTimer(HWND window, UINT_PTR id);
  // Drops the posted messages and timers of a window being destroyed.
  void ForgetWindow(HWND window);
  // The posted messages still queued that are key or mouse-button input, in order.
  std::vector<MSG> PendingInput();
  // Counted: while held, the queue's key, mouse and hot-key messages stay queued, unseen by
  // Peek, Get, Status and the waits; the last release makes them new input again.
  void HoldInput(bool hold);

 private:
  struct Timer {
    HWND window;
    UINT_PTR id;
    std::int64_t period;
    std::int64_t due;  // on the real clock when real_clock, else on the window-timer clock
    bool real_clock;
  };

  // All of these require mutex_ to be held.
  // The window-timer clock's time, read only while the queue has timers (kClockNotRead
  // otherwise): without timers no answer depends on it. Every use of `now` below takes either.
  std::int64_t TimerNowLocked() const;
  static constexpr std::int64_t kClockNotRead = INT64_MIN;
  // The last window-timer look of a queue that had no timers then: before every timer's time.
  static constexpr std::int64_t kBeforeEveryTime = INT64_MIN;
  bool TakeLocked(MSG* message, HWND filter, UINT first, UINT last, bool remove, std::int64_t now);
  void LookLocked(std::int64_t now);
  UINT CurrentBitsLocked(std::int64_t now) const;
  UINT NewBitsLocked(std::int64_t now) const;
  // The earliest timer on the window-timer clock due after `now`, or -1.
  std::int64_t NextTimerAfterLocked(std::int64_t now) const;
  // Milliseconds of real time until the next real-clock timer is due (0 when one is), or -1.
  std::int64_t RealClockTimerWaitLocked(std::int64_t real_now) const;

  const DWORD thread_id_;
  std::mutex mutex_;
  QueueCondition changed_;
  std::deque<MSG> posted_;
  std::deque<std::shared_ptr<SentMessage>> sent_;
  std::vector<Timer> timers_;
  bool closed_ = false;
  bool quit_pending_ = false;
  int input_holds_ = 0;
  int quit_code_ = 0;
  // An eventfd made by the first wait that also waits for handles; a change of the queue makes it
  // readable while the owner waits on it (fd_waiting_). -1 until then.
  int wake_fd_ = -1;
  // Set by the owner, under mutex_, from its last look at the queue until its wait on wake_fd_
  // has returned. Outside that span the owner looks at the queue before it waits again, so a
  // change needs no write: a thread posting to itself, the common case, writes nothing.
  bool fd_waiting_ = false;
  void WakeWaiterLocked();
  // Kinds of input posted since the queue was last looked at, and when that was.
  UINT new_bits_ = 0;
  std::int64_t last_look_ = 0;
  std::int64_t last_real_look_ = 0;
  // VirtualClockSettings() at the last look: a look before the virtual clock was set again saw
  // nothing of the new timeline.
  std::uint64_t last_look_settings_ = 0;
};

// The calling thread's queue, made on first use and closed when the thread ends (its windows are
// forgotten then as well).
ThreadQueue& CurrentThreadQueue();
std::shared_ptr<ThreadQueue> CurrentThreadQueueReference();

// The queue of the thread owning a live window, or null.
std::shared_ptr<ThreadQueue> QueueOfWindow(HWND window);
// The same, with the window's procedure in `*procedure` (left alone for a dead window).
std::shared_ptr<ThreadQueue> QueueAndProcedureOfWindow(HWND window, WNDPROC* procedure);
// Whether a live window is owned by the calling thread.
bool IsWindowOfCurrentThread(HWND window);
// Forgets every window of a thread that has ended (no messages are sent to them; activation
// passes on as when they are destroyed).
void ForgetWindowsOfThread(DWORD thread_id);
// The top-level windows, top first.
std::vector<HWND> TopLevelWindows();
// The bounds a window is matched to a monitor by (its restored bounds while minimized); false for
// a dead window.
bool MonitorLookupBounds(HWND window, RECT* bounds);

}  // namespace win::internal

#endif  // WIN_DESKTOP_INTERNAL_DESKTOP_H_
