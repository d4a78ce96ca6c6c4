// The millisecond tick count of our Windows layer and the clock window timers run on: the real
// monotonic clock, or a virtual clock that the headless desktop's scenario (or a test) chooses so
// that animations run the same every time.
//
//   win::UseVirtualClock(1000);           // GetTickCount() == 1000 from now on
//   win::SetTimer(window, 1, 15, nullptr);
//   ...the window's thread waits for input: nothing else is queued, so the clock jumps to 1015
//   and the timer's WM_TIMER comes at once.
//
// On the virtual clock time moves only when told (AdvanceVirtualClock) or when a thread waiting
// for its messages has nothing to do but a window timer: the clock then jumps to that timer's due
// time instead of the thread sleeping, unless input posted to some thread is still waiting to be
// read there (then the idle thread waits for it: a busy thread's click is never overtaken). Waits
// with a time-out still count their time-outs in real time. Any thread may call.

#ifndef WIN_DESKTOP_TICK_CLOCK_H_
#define WIN_DESKTOP_TICK_CLOCK_H_

#include <cstdint>

#include "win/kernel/handles.h"

namespace win {

// Milliseconds of the window-timer clock, wrapping at 2^32.
DWORD GetTickCount();

// Switches window timers and GetTickCount to the virtual clock, starting at `start`; timers
// already running keep their due times on the clock they were set on.
void UseVirtualClock(std::int64_t start);
// Back to the real clock (also between tests).
void UseRealClock();
bool IsVirtualClock();
// Moves the virtual clock forward by `milliseconds` (nothing on the real clock).
void AdvanceVirtualClock(std::int64_t milliseconds);


namespace internal {
// The window-timer clock in milliseconds.
std::int64_t TimerNowMilliseconds();
// Moves the virtual clock to `milliseconds` when that is later; false on the real clock.
bool JumpVirtualClockTo(std::int64_t milliseconds);
// Counts the times the virtual clock was set (UseVirtualClock): a queue's look at its timers on
// an earlier count belongs to another timeline, which may have run later than the new one.
std::uint64_t VirtualClockSettings();
}  // namespace internal

}  // namespace win

#endif  // WIN_DESKTOP_TICK_CLOCK_H_
