// The bound on a process's memory that ends it, checked where a page's memory grows without a
// limit of its own: where the collected heap maps a page or a large object, and where the
// array-buffer allocator hands out memory (runtime_base/process/script_engine_support.cc).
//
//   runtime_base::SetProcessMemoryBound(uint64_t{512} << 20);
//   runtime_base::NoteProcessMemoryGrowth(runtime_base::kCollectedHeapName, kGcPageSize);
//
// What is measured is the process's resident memory, read from the system after every
// kMemoryBoundCheckStep bytes of noted growth (and after every growth of that size or more), so
// that a process passes its bound by little more than one step and whatever else grew meanwhile.
// A process over its bound ends as the script engine's own heap exhaustion ends it: one line on
// standard error naming what grew and the bound, then abort() (a page's exit status is then 134).
// Without a bound nothing is read. Any thread; the bound is set once, at start-up, before the
// first growth.

#ifndef RUNTIME_BASE_HEAP_PROCESS_MEMORY_BOUND_H_
#define RUNTIME_BASE_HEAP_PROCESS_MEMORY_BOUND_H_

#include <stdint.h>

namespace runtime_base {

// The names of what grows, as the end's line gives them.
inline constexpr char kCollectedHeapName[] = "the collected heap";
inline constexpr char kArrayBufferMemoryName[] = "the array-buffer allocator";

// The growth between two readings of the resident memory.
inline constexpr uint64_t kMemoryBoundCheckStep = uint64_t{1} << 20;

// `bytes` of resident memory at most; 0 takes the bound away.
void SetProcessMemoryBound(uint64_t bytes);
// The bound in bytes; 0 when there is none.
uint64_t ProcessMemoryBound();

// `bytes` more are held by `what`; ends the process when the memory passed the bound.
void NoteProcessMemoryGrowth(const char* what, uint64_t bytes);

// The process's resident memory in bytes (0 when the system does not tell).
uint64_t ProcessResidentBytes();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_HEAP_PROCESS_MEMORY_BOUND_H_
