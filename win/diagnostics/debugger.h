// Whether a debugger is attached, and breaking into it.
//
//   if (win::IsDebuggerPresent()) win::DebugBreak();
//
// On Linux a debugger is a tracer of the process (the tracer id of /proc/self/status is not 0);
// the break is a SIGTRAP, which an attached debugger catches. Any thread.

#ifndef WIN_DIAGNOSTICS_DEBUGGER_H_
#define WIN_DIAGNOSTICS_DEBUGGER_H_

namespace win {

bool IsDebuggerPresent();
void DebugBreak();

}  // namespace win

#endif  // WIN_DIAGNOSTICS_DEBUGGER_H_
