// Memory and processor-time figures of a process in our Windows layer: the memory counters, the
// working-set entries and the process times, read from /proc.
//
//   win::PROCESS_MEMORY_COUNTERS counters = {};
//   if (win::GetProcessMemoryInfo(process, &counters, sizeof(counters)))
//   Use(counters.WorkingSetSize);
//
// A process is named by a process descriptor (a pidfd) or the current-process pseudo-handle.
// Working set: the resident pages in the system's entry layout, one 64-bit entry per 4 KiB page:
// bits 0-4 the protection, bit 8 set for a page that other processes map too, bits 5-7 its
// estimated share count (2 to 7; from the mapping's proportional size), bits 12-63 the page's
// address. Page-file usage is the process's anonymous resident memory plus its swapped-out
// memory, the counterpart of its private commit. Any thread may call.

#ifndef WIN_KERNEL_PROCESS_MEMORY_H_
#define WIN_KERNEL_PROCESS_MEMORY_H_

#include <cstddef>
#include <cstdint>

#include "win/file_time.h"
#include "win/kernel/handles.h"

namespace win {

inline constexpr DWORD kErrorBadLength = 24;  // ERROR_BAD_LENGTH

struct PROCESS_MEMORY_COUNTERS {
  DWORD cb;
  DWORD PageFaultCount;
  std::size_t PeakWorkingSetSize;
  std::size_t WorkingSetSize;
  std::size_t QuotaPeakPagedPoolUsage;
  std::size_t QuotaPagedPoolUsage;
  std::size_t QuotaPeakNonPagedPoolUsage;
  std::size_t QuotaNonPagedPoolUsage;
  std::size_t PagefileUsage;
  std::size_t PeakPagefileUsage;
};
static_assert(sizeof(PROCESS_MEMORY_COUNTERS) == 72);

struct PROCESS_MEMORY_COUNTERS_EX : PROCESS_MEMORY_COUNTERS {
  std::size_t PrivateUsage;
};
static_assert(sizeof(PROCESS_MEMORY_COUNTERS_EX) == 80);

// Working-set information: the entry count, then the entries.
struct PSAPI_WORKING_SET_INFORMATION {
  std::uint64_t NumberOfEntries;
  std::uint64_t WorkingSetInfo[1];
};

// The process id behind a process handle; 0 when there is none.
DWORD GetProcessId(HANDLE process);

// Fills the counters; `size` 72 gives the plain block, 80 also the private usage. False for
// another size or a process that cannot be read.
BOOL GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD size);
// Writes the entry count and as many entries as `size` bytes hold. When they do not all fit:
// false with kErrorBadLength, the count of all entries written first (when there is room for it).
BOOL QueryWorkingSet(HANDLE process, void* buffer, DWORD size);
// Start time (since 1601), no exit time while running, and kernel and user time (100-ns units).
BOOL GetProcessTimes(HANDLE process, FILETIME* creation, FILETIME* exit, FILETIME* kernel,
                     FILETIME* user);

}  // namespace win

#endif  // WIN_KERNEL_PROCESS_MEMORY_H_
