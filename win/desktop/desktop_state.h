// Desktop state of the headless desktop that plugins query: the screen saver's time-out (the
// monitors are win/desktop/monitors.h), and the message sounds it was asked to play.
//
//   win::UINT seconds = 0;
//   win::SystemParametersInfoW(win::kSpiGetScreenSaveTimeout, 0, &seconds, 0);  // system_metrics.h
//
// The screen saver's time-out is a process-wide
// value (600 s at start); setting it, even to the same value, restarts the idle count-down,
// which the restart count shows. Any thread; the values are atomic.

#ifndef WIN_DESKTOP_DESKTOP_STATE_H_
#define WIN_DESKTOP_DESKTOP_STATE_H_

#include <stdint.h>

#include "win/desktop/window.h"

namespace win {

inline constexpr UINT kSpiGetScreenSaveTimeout = 14;
inline constexpr UINT kSpiSetScreenSaveTimeout = 15;

// The screen saver's part of SystemParametersInfoW (win/desktop/system_metrics.h): get, `*value` (a
// UINT) receives the time-out in seconds; set, `parameter` is the new time-out. False for any
// other action or a null value.
bool ScreenSaveTimeoutParameter(UINT action, UINT parameter, void* value);
// How many times the screen saver's count-down was restarted.
uint32_t GetScreenSaverRestartCount();

// Plays the sound of a kind of message box (0 the default sound); the headless desktop only
// counts it. Always true.
BOOL MessageBeep(UINT type);
// How many sounds were played, and the kind of the last one.
uint32_t GetMessageBeepCount();
UINT GetLastMessageBeepType();

}  // namespace win

#endif  // WIN_DESKTOP_DESKTOP_STATE_H_
