// Waiting at start-up for a debugger to attach.
//
//   if (line.ContainsSwitch("wait-for-debugger")) base::WaitForDebugger(60, false);
//
// Checks ten times a second, for up to `seconds`, whether a debugger is attached. Unless `silent`,
// a found debugger is broken into (or, when fatal messages end the process with an exit code, the
// process ends with exit code 1). Any thread; it sleeps the calling thread.

#ifndef BASE_PROCESS_DEBUGGER_WAIT_H_
#define BASE_PROCESS_DEBUGGER_WAIT_H_

namespace base {

// True when a debugger attached in time.
bool WaitForDebugger(int seconds, bool silent);

}  // namespace base

#endif  // BASE_PROCESS_DEBUGGER_WAIT_H_
