// Prints the stack of a crash to standard error before the crash goes on to whatever handled it
// before.
//
//   base::InstallCrashStackFilter();  // at program start, before threads start
//
// CrashStackFilter is a top-level exception filter (win/exceptions): it runs in signal context
// and writes only through async-signal-safe calls. After writing it gives the answer of the
// filter it replaced, or kExceptionContinueSearch when there was none, so the crash then ends
// the process as it would have without it.

#ifndef BASE_PROCESS_CRASH_STACK_FILTER_H_
#define BASE_PROCESS_CRASH_STACK_FILTER_H_

#include "win/exceptions/unhandled_exception_filter.h"

namespace base {

// Writes the stack of the exception's context to standard error, then calls the previous filter.
int CrashStackFilter(win::ExceptionPointers* pointers);

// The filter that CrashStackFilter hands on to (null: none), and storing it.
win::TopLevelExceptionFilter PreviousExceptionFilter();
void SetPreviousExceptionFilter(win::TopLevelExceptionFilter filter);

// Makes CrashStackFilter the top-level filter and keeps the replaced one as the previous filter.
// Also prepares the unwinder, so that the first capture in a crash does not load it.
void InstallCrashStackFilter();

}  // namespace base

#endif  // BASE_PROCESS_CRASH_STACK_FILTER_H_
