/*
 * Fills a fixed-layout memory record from Linux sysinfo and serves single 64-bit fields of it by
 * byte offset. Each field read takes a fresh snapshot, so two reads need not agree with each
 * other.
 */
#include "base/windows/memory_status.h"

#include <sys/sysinfo.h>

#include <cstring>
#include <limits>

namespace base {

bool QueryMemoryStatus(MemoryStatusRecord* record) {
  struct sysinfo info;
  if (sysinfo(&info) != 0) return false;
  const uint64_t unit = info.mem_unit == 0 ? 1 : info.mem_unit;
  std::memset(record, 0, sizeof(*record));
  record->length = sizeof(*record);
  record->total_physical = info.totalram * unit;
  record->available_physical = (info.freeram + info.bufferram) * unit;
  if (record->total_physical != 0) {
    // With 8000 bytes in total and 2000 available the load is 100 - 25 = 75. The check above
    // avoids a division by zero and leaves the load at 0.
    record->memory_load =
        static_cast<uint32_t>(100 - (record->available_physical * 100) / record->total_physical);
  }
  record->total_page_file = record->total_physical + info.totalswap * unit;
  record->available_page_file = record->available_physical + info.freeswap * unit;
  // The user part of a 64-bit address space.
  record->total_virtual = uint64_t{1} << 47;
  record->available_virtual = record->total_virtual;
  return true;
}

uint64_t QueryMemoryStatusField(size_t offset) {
  // Accepts 8, 16 and so on up to 56. Offset 0 holds two 32-bit words, and an offset past 56 would
  // copy beyond the record.
  if (offset < kMemoryStatusTotalPhysical || offset > sizeof(MemoryStatusRecord) - 8 ||
      offset % 8 != 0) {
    return 0;
  }
  MemoryStatusRecord record;
  if (!QueryMemoryStatus(&record)) return 0;
  int64_t value = 0;
  std::memcpy(&value, reinterpret_cast<const char*>(&record) + offset, sizeof(value));
  return value < 0 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(value);
}

}  // namespace base
