// ProcessUsageReader: memory and processor-time figures of one process (usually this one).
//
//   std::unique_ptr<base::ProcessUsageReader> usage =
//       base::ProcessUsageReader::CreateForCurrentProcess();
//   uint64_t resident = usage->ResidentBytes();
//   usage->ProcessorPercent();                 // 0: the first reading
//   ...
//   double busy = usage->ProcessorPercent();   // percent of the machine since the last reading
//
// The reader owns its own query handle of the process (a duplicate of the caller's). Every figure
// is read when asked (win/kernel/process_memory.h says where each comes from); a failed query gives 0 or
// false and logs nothing. One thread at a time may use a reader.

#ifndef BASE_PROCESS_PROCESS_USAGE_READER_H_
#define BASE_PROCESS_PROCESS_USAGE_READER_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "base/os/owned_os_handle.h"

namespace base {

// Resident pages by kind, in KiB.
struct ResidentKib {
  uint64_t private_kb = 0;    // not marked shared
  uint64_t shareable_kb = 0;  // marked shared
  uint64_t shared_kb = 0;     // marked shared and mapped by two or more
};

class ProcessUsageReader {
 public:
  // Reads the process of `process_handle` (a pidfd, or kCurrentProcessHandle from
  // base/process/process.h); with a handle that cannot be duplicated every figure fails.
  explicit ProcessUsageReader(intptr_t process_handle);
  ProcessUsageReader(const ProcessUsageReader&) = delete;
  ProcessUsageReader& operator=(const ProcessUsageReader&) = delete;
  ~ProcessUsageReader() = default;

  static std::unique_ptr<ProcessUsageReader> Create(intptr_t process_handle);
  static std::unique_ptr<ProcessUsageReader> CreateForCurrentProcess();

  // In bytes; 0 when the counters cannot be read.
  uint64_t PageFileBytes() const;
  uint64_t ResidentBytes() const;
  uint64_t PeakResidentBytes() const;
  // The private usage into `private_bytes` (left alone when it cannot be read) and the shared
  // resident bytes into `shared_bytes`; either may be null. False only when the shared figure was
  // asked for and the working set cannot be read.
  bool PrivateAndSharedBytes(uint64_t* private_bytes, uint64_t* shared_bytes) const;
  bool ResidentPageCounts(ResidentKib* counts) const;
  // The resident bytes with each shared page divided among the processes that share it.
  bool SharedAdjustedBytes(uint64_t* bytes) const;
  // The process's share of all processors since the previous call, in percent; 0 at the first
  // call, and when no time has passed (the stored reading is kept then).
  double ProcessorPercent();

  intptr_t handle() const { return process_.Get(); }

 private:
  OwnedOsHandle process_;
  int32_t cpu_count_;
  int64_t previous_time_ = 0;  // 0 until the first reading
  uint64_t previous_busy_time_ = 0;
};

namespace internal {

// The system's working-set query (win::QueryWorkingSet's shape), replaceable in tests.
using WorkingSetQuery = int (*)(intptr_t process, void* buffer, uint32_t size);

// The working-set block (entry count, then entries) and how many entries of it are usable.
struct WorkingSetEntries {
  std::vector<uint64_t> block;
  uint64_t usable = 0;
  const uint64_t* entries() const { return block.data() + 1; }
};

// Reads the entries: 4096 at first, then as many as the system reports times a growth factor,
// at most five queries. False when the query fails otherwise or the entries keep outgrowing it.
bool QueryWorkingSetEntries(WorkingSetQuery query, intptr_t process, WorkingSetEntries* out);

}  // namespace internal

}  // namespace base

#endif  // BASE_PROCESS_PROCESS_USAGE_READER_H_
