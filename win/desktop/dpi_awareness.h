// The process's DPI awareness in our Windows layer: recorded, not enforced (the headless desktop
// draws at one scale).
//
//   win::SetProcessDpiAwareness(win::kProcessPerMonitorDpiAware);
//   win::PROCESS_DPI_AWARENESS awareness;
//   win::GetProcessDpiAwareness(0, &awareness);   // kProcessPerMonitorDpiAware
//
// Both are also found by name in "shcore.dll" (win/desktop/modules.h). Any thread may call.

#ifndef WIN_DESKTOP_DPI_AWARENESS_H_
#define WIN_DESKTOP_DPI_AWARENESS_H_

#include "win/com/com.h"
#include "win/kernel/handles.h"

namespace win {

enum PROCESS_DPI_AWARENESS : int {
  kProcessDpiUnaware = 0,
  kProcessSystemDpiAware = 1,
  kProcessPerMonitorDpiAware = 2,
};

// E_ACCESSDENIED when it was set before (as the system answers), kEInvalidArg for a bad value.
HRESULT SetProcessDpiAwareness(PROCESS_DPI_AWARENESS value);
// The current process's awareness (handle 0 or the pseudo-handle); kEInvalidArg otherwise.
HRESULT GetProcessDpiAwareness(HANDLE process, PROCESS_DPI_AWARENESS* value);

// Forgets the recorded awareness.
void ResetProcessDpiAwarenessForTesting();

}  // namespace win

#endif  // WIN_DESKTOP_DPI_AWARENESS_H_
