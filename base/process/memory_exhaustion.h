// Ending the process when memory runs out, instead of going on with a null pointer.
//
//   base::InstallMemoryExhaustionAbort();            // once, at start-up
//   if (!buffer) base::HandleAllocationFailure(size);  // in our own allocation checks
//
// Both abort functions raise the non-continuable software exception kOutOfMemoryExceptionCode
// with the requested size as its one argument, so that the process's top-level exception filter
// (crash reporting, the stack printer) sees it; the process then ends at once, without exit
// callbacks, with that code as its exit status. On Linux the status keeps its low 8 bits: 8.
//
// After InstallMemoryExhaustionAbort, every failed allocation of the object-allocation operator
// (all forms of operator new and new[], the non-throwing ones included) ends the process this way.
// Linux's C library has no mode that sends failed malloc calls to that handler; raw allocations
// keep returning null. Sanitizer builds keep the sanitizer's own allocator behaviour and see only
// the standard new handler, without the size. Any thread may call these.

#ifndef BASE_PROCESS_MEMORY_EXHAUSTION_H_
#define BASE_PROCESS_MEMORY_EXHAUSTION_H_

#include <stdint.h>

namespace base {

inline constexpr uint32_t kOutOfMemoryExceptionCode = 0xE0000008;

[[noreturn]] void AbortOnMemoryExhaustion(uint64_t requested_size);

// The same, under the name the library's own allocation checks use.
[[noreturn]] void HandleAllocationFailure(uint64_t requested_size);

void InstallMemoryExhaustionAbort();

// The number of object allocations (operator new in any form) the calling thread has made, for
// tests that show a path allocates nothing. Sanitizer builds own operator new: always 0 there.
uint64_t ThreadAllocationCountForTesting();

}  // namespace base

#endif  // BASE_PROCESS_MEMORY_EXHAUSTION_H_
