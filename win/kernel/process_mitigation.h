// Process mitigation policies of our Windows layer. No policy is in force: every policy record
// reads as all zero (a process may call the windowing system, for one).
//
//   std::uint32_t flags = 0;
//   win::GetProcessMitigationPolicy(win::GetCurrentProcess(),
//                                   win::kProcessSystemCallDisablePolicy, &flags, sizeof(flags));
//
// Also found by name in "kernel32.dll" (win/desktop/modules.h). Any thread may call.

#ifndef WIN_KERNEL_PROCESS_MITIGATION_H_
#define WIN_KERNEL_PROCESS_MITIGATION_H_

#include <cstddef>

#include "win/kernel/handles.h"

namespace win {

inline constexpr int kProcessSystemCallDisablePolicy = 4;  // ProcessSystemCallDisablePolicy

// Fills the record of `policy` (0 to 15) for the current process. False (invalid parameter) for
// another process, policy or a record size other than 4 bytes.
BOOL GetProcessMitigationPolicy(HANDLE process, int policy, void* buffer, std::size_t length);

}  // namespace win

#endif  // WIN_KERNEL_PROCESS_MITIGATION_H_
