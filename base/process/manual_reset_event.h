// A plain operating-system event for code that waits on handles.
//
//   win::HANDLE done = base::CreateManualResetEvent();
//   ... win::SetEvent(done) on one thread, win::WaitForSingleObject(done, ...) on another ...
//   win::CloseHandle(done);
//
// The caller owns the handle (keep it in an OwnedOsHandle, or close it with win::CloseHandle).

#ifndef BASE_PROCESS_MANUAL_RESET_EVENT_H_
#define BASE_PROCESS_MANUAL_RESET_EVENT_H_

#include "win/kernel/handles.h"

namespace base {

// An unnamed event with manual reset, not signalled; win::kNullHandle when it cannot be made.
win::HANDLE CreateManualResetEvent();

}  // namespace base

#endif  // BASE_PROCESS_MANUAL_RESET_EVENT_H_
