// Routing the C runtime's abort into a crash, so that the crash reporter records it.
//
//   base::RouteAbortToCrash();   // early at start-up
//   ...
//   abort();                     // ends with an access violation at address 0
//
// Installing is process-wide; call it from one thread during start-up.

#ifndef BASE_WINDOWS_ABORT_ROUTING_H_
#define BASE_WINDOWS_ABORT_ROUTING_H_

namespace base {

// Makes CrashOnAbortSignal the handler of the abort signal. (The C runtime of this platform
// shows no abort message and sends no fault report, so there are no behaviour flags to clear.)
void RouteAbortToCrash();
// Writes 0x1337 to address 0.
[[noreturn]] void CrashOnAbortSignal(int signal_number);

}  // namespace base

#endif  // BASE_WINDOWS_ABORT_ROUTING_H_
