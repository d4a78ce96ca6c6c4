// The bound on a process's memory that ends it, checked where a page's memory grows without a
// limit of its own: where the collected heap maps a page or a large object, where the
// array-buffer allocator hands out memory (runtime_base/process/script_engine_support.cc), where
// the partitioned allocator maps a super page or a large slot (strings, layout text, buffers),
// where the blob store copies bytes, where a bitmap takes its pixels, and where line layout
// shapes text and makes its boxes.
//
//   runtime_base::SetProcessMemoryBound(uint64_t{512} << 20);
//   runtime_base::NoteProcessMemoryGrowth(runtime_base::kCollectedHeapName, kGcPageSize);
//   {
//     runtime_base::ScopedProcessMemoryReservation room(runtime_base::kBlobStoreName, length);
//     copy = std::string(bytes, length);  // written while reserved
//   }
//
// What is measured is the process's resident memory, read from the system after every
// kMemoryBoundCheckStep bytes of noted growth (and after every growth of that size or more), so
// that a process passes its bound by little more than one step and whatever else grew meanwhile.
// A process over its bound ends as the script engine's own heap exhaustion ends it: one line on
// standard error naming what grew and the bound, then abort() (a page's exit status is then 134).
// Without a bound nothing is read. Any thread; the bound is set once, at start-up, before the
// first growth.
//
// A large allocation (kLargeAllocationSize and up) asks for its room before it is made, as a
// reservation: the resident size read then, plus every reservation still held (this one
// included), must stay within the bound. A reservation is held until its memory is written, so
// that threads allocating at once count each other's memory that is not resident yet; once
// written, the memory is in the resident size and the reservation is given back. Nothing has to be
// given back on free: freed memory leaves the resident size. Small allocations never come here.

#ifndef RUNTIME_BASE_HEAP_PROCESS_MEMORY_BOUND_H_
#define RUNTIME_BASE_HEAP_PROCESS_MEMORY_BOUND_H_

#include <stdint.h>

namespace runtime_base {

// The names of what grows, as the end's line gives them.
inline constexpr char kCollectedHeapName[] = "the collected heap";
inline constexpr char kArrayBufferMemoryName[] = "the array-buffer allocator";
inline constexpr char kPartitionedMemoryName[] = "the partitioned allocator";
inline constexpr char kBlobStoreName[] = "the blob store";
inline constexpr char kLineLayoutName[] = "the line layout";

// The smallest allocation that asks for its room.
inline constexpr uint64_t kLargeAllocationSize = uint64_t{64} << 10;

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

// Reserves room for `bytes` about to be written: true when the resident size and the reservations
// held, these bytes included, stay within the bound (always without a bound, where the bytes are
// counted all the same). A true answer is given back with ReleaseProcessMemory once the bytes are
// written or the allocation failed; a false one reserved nothing.
[[nodiscard]] bool TryReserveProcessMemory(uint64_t bytes);
// The same, ending the process as NoteProcessMemoryGrowth does, naming `what`, when there is no
// room; always to be given back.
void ReserveProcessMemory(const char* what, uint64_t bytes);
// Gives back a reservation of `bytes` (0 does nothing).
void ReleaseProcessMemory(uint64_t bytes);
// The bytes reserved and not yet given back (for tests).
uint64_t ReservedProcessMemory();

// A reservation for one large allocation, given back when it goes: ends the process when there is
// no room. Below kLargeAllocationSize, and without a bound, it reserves nothing.
class ScopedProcessMemoryReservation {
 public:
  ScopedProcessMemoryReservation(const char* what, uint64_t bytes);
  ~ScopedProcessMemoryReservation() { ReleaseProcessMemory(bytes_); }
  ScopedProcessMemoryReservation(const ScopedProcessMemoryReservation&) = delete;
  ScopedProcessMemoryReservation& operator=(const ScopedProcessMemoryReservation&) = delete;

 private:
  uint64_t bytes_ = 0;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_HEAP_PROCESS_MEMORY_BOUND_H_
