// The per-thread message queue of our headless desktop: posted messages, window timers, the quit
// message, and waiting for input.
//
//   win::PostMessageW(window, win::kWmUser + 1, 0, 0);      // from any thread
//   ...on the window's thread:
//   win::MSG message;
//   while (win::GetMessageW(&message, nullptr, 0, 0) > 0) win::DispatchMessageW(&message);
//
// Every thread has one queue, made on first use and gone with the thread. A posted message goes to
// the queue of the thread that owns the target window. Messages are retrieved in this order:
// posted messages (first posted first), then the quit message once no posted message is left, then
// WM_TIMER for the window timer that fell due first. Timer messages are made when retrieved, never
// queued: a timer that falls due several times before it is read gives one message.
//
// Input state follows the system's rules: posts and due timers are "new" input until the thread
// looks at its queue (PeekMessageW, GetMessageW or GetQueueStatus), after which they are input
// already seen. MsgWaitForMultipleObjectsEx wakes for new input only, unless asked to return at
// once for input already waiting (kMwmoInputAvailable).
//
// Failed calls store a code as the thread's last error (win/last_error.h, win/desktop/window.h).
// Sending: SendMessageW to a window of the calling thread calls its procedure directly. To a window
// of another thread the message waits in that thread's queue, beside the posted ones, and runs
// when that thread next calls PeekMessageW or GetMessageW, or while it waits for a send of its
// own (kQsSendMessage is set meanwhile). The sender waits without spinning, and while it waits it
// runs the messages other threads send to it, so two threads sending to each other do not
// deadlock. Sent messages run before posted ones, in the order they came.
//
// PostMessageW and the sends may be called from any thread; every other call acts on the calling
// thread's queue.

#ifndef WIN_DESKTOP_MESSAGE_QUEUE_H_
#define WIN_DESKTOP_MESSAGE_QUEUE_H_

#include "win/kernel/handles.h"
#include "win/kernel/synch.h"
#include "win/desktop/window.h"

namespace win {

using UINT_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD time);

struct POINT {
  std::int32_t x;
  std::int32_t y;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

inline constexpr UINT kPmNoRemove = 0x0000;  // PM_NOREMOVE
inline constexpr UINT kPmRemove = 0x0001;    // PM_REMOVE
inline constexpr UINT kPmNoYield = 0x0002;   // PM_NOYIELD

inline constexpr UINT kQsPostMessage = 0x0008;     // QS_POSTMESSAGE
inline constexpr UINT kQsTimer = 0x0010;           // QS_TIMER
inline constexpr UINT kQsSendMessage = 0x0040;     // QS_SENDMESSAGE
inline constexpr UINT kQsAllPostMessage = 0x0100;  // QS_ALLPOSTMESSAGE
inline constexpr UINT kQsAllInput = 0x04FF;        // QS_ALLINPUT

inline constexpr DWORD kMwmoInputAvailable = 0x0004;  // MWMO_INPUTAVAILABLE

// The smallest timer period; shorter ones are raised to it (USER_TIMER_MINIMUM).
inline constexpr UINT kUserTimerMinimum = 10;

// Queues a message for the thread that owns `window`. False when the window is not alive or its
// thread has ended. A null window is not supported (false).
BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

inline constexpr UINT kSmtoNormal = 0x0000;  // SMTO_NORMAL
inline constexpr UINT kSmtoBlock = 0x0001;   // SMTO_BLOCK: serve no sends while waiting

// Sends a message to `window` and gives its procedure's answer (0 for a dead window or when the
// window's thread ends before the message runs).
LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The same with a limit of `milliseconds` (kInfinite: none) on the wait for another thread. Gives
// nonzero with the answer in `*result` (when not null); 0 with last error kErrorTimeout when the
// time ran out (the message may still run later; its answer is dropped), or
// kErrorInvalidWindowHandle when the window is not alive or its thread ended first. Flags other
// than kSmtoBlock are read as kSmtoNormal.
LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT flags,
                            UINT milliseconds, DWORD_PTR* result);

// Asks the calling thread's message loop to end: WM_QUIT with the exit code in wParam is retrieved
// once no posted message is left. A later call replaces the exit code.
void PostQuitMessage(int exit_code);

// Holds the input queued for the calling thread: its key, mouse, hot-key and application-command
// messages stay in the queue, in order, but PeekMessageW, GetMessageW, GetQueueStatus and the
// waits do not see them until the matching ReleaseThreadInput (holds are counted). The headless
// desktop's popup menus hold it while they wait for their scripted answer: on a desktop a user's
// keys go to the open menu, and a scenario's keys meant for after it wait until it has closed.
void HoldThreadInput();
void ReleaseThreadInput();

// Looks for a message of the calling thread's queue. `filter` null takes any message, a window
// takes only messages of that window (and no WM_QUIT), the value -1 only messages without a window;
// `first` and `last` limit the message numbers (both 0: no limit). With kPmRemove the message is
// taken out (a timer message restarts its timer). False when nothing matches.
BOOL PeekMessageW(MSG* message, HWND filter, UINT first, UINT last, UINT remove);

// Waits for a matching message and takes it: 0 for WM_QUIT, 1 for any other message, -1 for bad
// arguments.
BOOL GetMessageW(MSG* message, HWND filter, UINT first, UINT last);

// Key translation (win/desktop/input.h): a WM_KEYDOWN or WM_SYSKEYDOWN of a key with a character in the
// US layout queues WM_CHAR or WM_SYSCHAR ahead of every other message and gives true.
BOOL TranslateMessage(const MSG* message);

// Calls the procedure of the message's window, on the calling thread, and gives its result; 0 for a
// message without a live window of the calling thread.
LRESULT DispatchMessageW(const MSG* message);

// The high word gives the kinds of input now in the queue, the low word those added since the
// queue was last looked at, both limited to `flags`. Counts as looking at the queue.
DWORD GetQueueStatus(UINT flags);

// Waits for input of the kinds in `wake_mask` or until `milliseconds` pass (kInfinite: no
// limit), or for any of `count` handles (at most kMaximumWaitObjects). Gives kWaitObject0 + i
// for the signalled handle i (the lowest), kWaitObject0 + count for input, kWaitTimeout on
// timeout, kWaitFailed for a bad count or handle.
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                  DWORD wake_mask, DWORD flags);

// Starts or restarts timer `id` of a window of the calling thread, due every `milliseconds`
// (raised to kUserTimerMinimum). Gives the id (0 when the window is not a live window of the
// calling thread, the id is 0, or a timer procedure is given: not supported).
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure);

// SetTimer for a timer that counts real time on either clock: the wake-up of work that is itself
// timed in real time, such as a task loop's delayed tasks. The virtual clock never jumps to it
// (a jump would bring the WM_TIMER before the work is due, over and over), and input another
// thread has not read does not hold it. Killed with KillTimer; set again under its id, it is
// replaced.
UINT_PTR SetRealClockTimer(HWND window, UINT_PTR id, UINT milliseconds);

// Stops a timer; messages of it that were not retrieved yet are not made any more. False when
// there is no such timer.
BOOL KillTimer(HWND window, UINT_PTR id);

}  // namespace win

#endif  // WIN_DESKTOP_MESSAGE_QUEUE_H_
