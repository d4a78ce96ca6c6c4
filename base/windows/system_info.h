// Small questions about the machine and the operating system: processors, memory and disk sizes,
// the system's name, version and architecture as texts, and the commit charge.
//
//   int64_t ram = base::SystemInfo::PhysicalMemoryBytes();
//   std::string version = base::SystemInfo::OsVersionText();   // "10.0.19045"
//   base::MemoryStatusKb status;
//   if (base::ReadMemoryStatusKb(&status)) Report(status.available_physical_kb);
//
// The processor count, granularity, version and architecture come from the process-wide
// OsDescription (base/os/os_description.h); memory figures come from sysinfo and
// /proc/meminfo, disk figures from statvfs. Failures fold into fixed results as each function
// says. Any thread may call.

#ifndef BASE_WINDOWS_SYSTEM_INFO_H_
#define BASE_WINDOWS_SYSTEM_INFO_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "base/os/os_description.h"
#include "base/path/file_path.h"
#include "base/values/value.h"

namespace base {

class SystemInfo {
 public:
  static int32_t ProcessorCount();
  static uint32_t AllocationGranularity();
  // Total physical memory; 0 when it cannot be read, INT64_MAX when it does not fit.
  static int64_t PhysicalMemoryBytes();
  // The address space the process may use (its address-space limit, else the whole user space).
  static int64_t VirtualMemoryBytes();
  // The bytes of the path's volume available to the caller, and all of them; -1 when the volume
  // cannot be asked, INT64_MAX when the figure does not fit.
  static int64_t FreeDiskBytes(const FilePath& path);
  static int64_t TotalDiskBytes(const FilePath& path);
  static std::string OsName();
  // "major.minor.build", then " SP<n>" for a service pack and ".<m>" for its minor number.
  static std::string OsVersionText();
  // The same text for any description.
  static std::string OsVersionTextOf(const OsDescription& os);
  // "x86", "x86_64", "ia64" or "unknown".
  static std::string OsArchitectureText();
  // Major and minor of the description; the patch is always 0.
  static void OsVersionNumbers(int32_t* major, int32_t* minor, int32_t* patch);
};

int32_t GetPageSize();

// Figures in KiB, each truncated to 32 bits: physical memory and the commit limit (memory plus
// swap), in all and available.
struct MemoryStatusKb {
  uint32_t total_physical_kb = 0;
  uint32_t available_physical_kb = 0;
  uint32_t total_page_file_kb = 0;
  uint32_t available_page_file_kb = 0;
};

// True with the figures; false leaves the record untouched.
bool ReadMemoryStatusKb(MemoryStatusKb* status);
// The memory committed by all processes, in KiB; 0 when it cannot be read.
int32_t ReadCommittedMemoryKb();

struct CommitSnapshot {
  int32_t committed_kb = 0;

  static constexpr char kCommittedKey[] = "committed_memory";
  // {"committed_memory": committed_kb}
  std::unique_ptr<Value> ToValue() const;
};

}  // namespace base

#endif  // BASE_WINDOWS_SYSTEM_INFO_H_
