// The process-totals and memory-maps sections of a process memory dump.
//
//   ProcessTotals totals;
//   totals.resident_bytes = resident;
//   WriteProcessTotalsAsValue(totals, &value);   // {"resident_set_bytes":"1a2b000"}
//
// Numbers are written as hexadecimal text. Plain values and pure writers: any thread.

#ifndef BASE_TRACE_MEMORY_DUMP_SECTIONS_H_
#define BASE_TRACE_MEMORY_DUMP_SECTIONS_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/trace/traced_value.h"

namespace base {

// One mapped region of the process.
struct MemoryMapRegion {
  uint64_t start_address = 0;
  uint64_t size = 0;
  uint32_t protection_flags = 0;
  std::string mapped_file;
  // Byte statistics of the region: proportional resident, private clean, private dirty, shared
  // clean, shared dirty, swapped.
  uint64_t proportional_resident = 0;  // s1
  uint64_t private_clean = 0;          // s2
  uint64_t private_dirty = 0;          // s3
  uint64_t shared_clean = 0;           // s4
  uint64_t shared_dirty = 0;           // s5
  uint64_t swapped = 0;                // s6
};

struct ProcessTotals {
  uint64_t resident_bytes = 0;
  // 0 when not measured.
  uint64_t peak_resident_bytes = 0;
  bool peak_resettable = false;
  // Further totals under their own (static) names.
  std::map<const char*, uint64_t> extra_totals;
};

// An array of one dictionary per region under a fixed key.
void WriteMemoryMapsAsValue(const std::vector<MemoryMapRegion>& regions, TracedValue* value);
// The resident bytes, the peak when measured, then the extra totals.
void WriteProcessTotalsAsValue(const ProcessTotals& totals, TracedValue* value);

}  // namespace base

#endif  // BASE_TRACE_MEMORY_DUMP_SECTIONS_H_
