// Small desktop integration operations: pen gestures of a window, DPI awareness, whether the
// process may call the windowing system, the loaded modules and the non-client metrics.
//
//   base::SuppressPenGestures(window);
//   if (base::IsPerMonitorDpiAware()) ScaleForMonitor();
//   std::vector<win::HMODULE> modules;
//   base::ListLoadedModules(win::GetCurrentProcess(), &modules);
//
// The answers of IsPerMonitorDpiAware and AreWindowingSystemCallsAllowed are computed once and
// kept. Any thread may call.

#ifndef BASE_WINDOWS_DESKTOP_QUERIES_H_
#define BASE_WINDOWS_DESKTOP_QUERIES_H_

#include <vector>

#include "win/kernel/handles.h"
#include "win/desktop/modules.h"
#include "win/desktop/system_metrics.h"
#include "win/desktop/window.h"

namespace base {

// The window property whose bits turn pen flicks and their keyboard fallbacks off.
inline constexpr char16_t kPenGesturesProperty[] = u"MicrosoftTabletPenServiceProperty";
inline constexpr win::DWORD kPenGesturesDisabledBits = 0x110000;

void AllowPenGestures(win::HWND window);
void SuppressPenGestures(win::HWND window);

// The process asked to be per-monitor DPI aware.
bool IsPerMonitorDpiAware();
// False only when the system has forbidden this process the windowing system's calls.
bool AreWindowingSystemCallsAllowed();
// The process may use device contexts and DIB sections: the same answer.
inline bool IsGdiAvailable() { return AreWindowingSystemCallsAllowed(); }
// The modules loaded into `process`; false when they cannot be listed.
bool ListLoadedModules(win::HANDLE process, std::vector<win::HMODULE>* modules);
// The system's non-client metrics into `metrics` (500-byte form); the system's result.
win::BOOL ReadNonClientMetrics(win::NONCLIENTMETRICSW* metrics);

// Forgets the kept DPI answer, so the next IsPerMonitorDpiAware asks the system again.
void ResetDpiAwarenessAnswerForTesting();

}  // namespace base

#endif  // BASE_WINDOWS_DESKTOP_QUERIES_H_
