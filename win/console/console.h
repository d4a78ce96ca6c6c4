// The console services the program entry uses: attaching to the console of the process that
// started this one, or allocating one, and the console output device.
//
//   uint32_t error = 0;
//   if (!win::AttachConsole(win::kAttachParentProcess, &error)) ...
//
// On Linux a process's console is its controlling terminal, which it shares with its parent
// from birth: attaching succeeds when the terminal can be opened and fails with
// kErrorInvalidHandle when the process has none. A new console cannot be made for a process, so
// AllocConsole always fails. Main thread, before other threads start.

#ifndef WIN_CONSOLE_CONSOLE_H_
#define WIN_CONSOLE_CONSOLE_H_

#include <stdint.h>

namespace win {

// The process id that names the parent process.
inline constexpr uint32_t kAttachParentProcess = 0xFFFFFFFF;

// Error codes these calls report.
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorGenFailure = 31;
inline constexpr uint32_t kErrorInvalidParameter = 87;

// The device that console output is written to.
inline constexpr char kConsoleOutputDevice[] = "/dev/tty";

// Attaches to the console of `process_id` (only kAttachParentProcess is supported); on failure
// stores the error code in `error`.
bool AttachConsole(uint32_t process_id, uint32_t* error);

// Allocates a new console for the process; on failure stores the error code in `error`.
bool AllocConsole(uint32_t* error);

}  // namespace win

#endif  // WIN_CONSOLE_CONSOLE_H_
