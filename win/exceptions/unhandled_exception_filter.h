// The process's last chance to see a crash: one top-level exception filter, called for fatal
// signals and for raised software exceptions.
//
//   win::TopLevelExceptionFilter previous = win::SetUnhandledExceptionFilter(&MyFilter);
//   ...
//   win::RaiseException(0xE0000008, win::kExceptionNoncontinuable, 1, &size);  // never returns
//
// On Linux the filter is called from the signal handlers this layer installs for SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGABRT and SIGTRAP (installed by the first SetUnhandledExceptionFilter
// call, with an alternate signal stack for the installing thread so that stack overflows are
// seen too). The filter therefore runs in signal context: it may use only async-signal-safe
// calls. Its answer decides what happens next:
//   kExceptionContinueSearch    the signal's previous disposition runs (by default the process
//                               dies from the signal);
//   kExceptionExecuteHandler    the process ends at once with the exception code as its exit
//                               status (its low 8 bits);
//   kExceptionContinueExecution the faulting code resumes (for a signal: the handler returns).
// A raised software exception whose filter does not continue execution ends the process with the
// exception code as its exit status. Any thread may raise; installing is meant for start-up.

#ifndef WIN_EXCEPTIONS_UNHANDLED_EXCEPTION_FILTER_H_
#define WIN_EXCEPTIONS_UNHANDLED_EXCEPTION_FILTER_H_

#include <signal.h>
#include <stdint.h>
#include <ucontext.h>

namespace win {

inline constexpr int kExceptionContinueSearch = 0;
inline constexpr int kExceptionExecuteHandler = 1;
inline constexpr int kExceptionContinueExecution = -1;

inline constexpr uint32_t kExceptionNoncontinuable = 1;
inline constexpr uint32_t kExceptionMaximumParameters = 15;

// Exception codes given to signals.
inline constexpr uint32_t kExceptionAccessViolation = 0xC0000005;     // SIGSEGV, SIGBUS
inline constexpr uint32_t kExceptionIllegalInstruction = 0xC000001D;  // SIGILL
inline constexpr uint32_t kExceptionIntDivideByZero = 0xC0000094;     // SIGFPE
inline constexpr uint32_t kExceptionBreakpoint = 0x80000003;          // SIGTRAP
inline constexpr uint32_t kExceptionFatalAppExit = 0x40000015;        // SIGABRT

struct ExceptionRecord {
  uint32_t code = 0;
  uint32_t flags = 0;
  // The faulting address for signals; the raising call's return address for raised exceptions.
  const void* address = nullptr;
  uint32_t argument_count = 0;
  uint64_t arguments[kExceptionMaximumParameters] = {};
  // The signal behind the exception, 0 for a raised software exception.
  int signal_number = 0;
};

// What a filter is given. `context` holds the registers at the fault (for a raised exception:
// at the raising call); it is never null.
struct ExceptionPointers {
  const ExceptionRecord* record;
  const ucontext_t* context;
};

using TopLevelExceptionFilter = int (*)(ExceptionPointers* pointers);

// Makes `filter` the process's top-level filter (null removes it) and gives the one it replaces.
// The first call installs the signal handlers; the dispositions found then are kept as the
// "previous" ones that kExceptionContinueSearch falls back to.
TopLevelExceptionFilter SetUnhandledExceptionFilter(TopLevelExceptionFilter filter);

// Raises a software exception with `argument_count` (at most 15; more are cut) arguments. The
// top-level filter sees it; the call returns only when the filter answers
// kExceptionContinueExecution and `flags` lacks kExceptionNoncontinuable. Otherwise the process
// ends at once (no exit callbacks) with `code` as its exit status.
void RaiseException(uint32_t code, uint32_t flags, uint32_t argument_count,
                    const uint64_t* arguments);

}  // namespace win

#endif  // WIN_EXCEPTIONS_UNHANDLED_EXCEPTION_FILTER_H_
