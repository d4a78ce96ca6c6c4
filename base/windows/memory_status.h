// The system memory status record and one-field reads of it.
//
//   uint64_t total_physical = base::QueryMemoryStatusField(base::kMemoryStatusTotalPhysical);
//
// The record is the 64-byte extended memory status of the system: its length word, the load in
// percent, then seven 64-bit counts (total and available physical memory, page file, virtual
// address space, and the extended virtual count). On Linux it is filled from sysinfo(2); the page
// file counts are those of swap plus physical memory, the virtual counts those of the address
// space of a 64-bit process. Any thread may query.

#ifndef BASE_WINDOWS_MEMORY_STATUS_H_
#define BASE_WINDOWS_MEMORY_STATUS_H_

#include <cstddef>
#include <cstdint>

namespace base {

struct MemoryStatusRecord {
  uint32_t length;
  uint32_t memory_load;
  uint64_t total_physical;
  uint64_t available_physical;
  uint64_t total_page_file;
  uint64_t available_page_file;
  uint64_t total_virtual;
  uint64_t available_virtual;
  uint64_t available_extended_virtual;
};
static_assert(sizeof(MemoryStatusRecord) == 64);

inline constexpr size_t kMemoryStatusTotalPhysical = offsetof(MemoryStatusRecord, total_physical);
static_assert(kMemoryStatusTotalPhysical == 8);

// Fills the record; false when the system does not answer.
bool QueryMemoryStatus(MemoryStatusRecord* record);

// The 64-bit field at `offset` of the record; 0 when the query fails or the offset is not that of
// a 64-bit field; a value that reads negative becomes the largest value.
uint64_t QueryMemoryStatusField(size_t offset);

}  // namespace base

#endif  // BASE_WINDOWS_MEMORY_STATUS_H_
