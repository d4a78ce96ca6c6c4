/*
 * Turns one statistics snapshot of a collected heap into a main dump and two child dumps, with the
 * spare-page count read straight from the heap; no lock is taken, so the heap must not change
 * meanwhile.
 */
#include "runtime_base/heap/gc_heap_memory_reporter.h"

#include "base/trace/memory_allocator_dump.h"
#include "base/trace/process_memory_dump.h"
#include "runtime_base/heap/gc_collector.h"

namespace runtime_base {

bool GcHeapMemoryReporter::ReportMemory(const base::MemoryDumpArgs&,
                                        base::ProcessMemoryDump* dump) {
  GcHeapStatistics stats = GetGcHeapStatistics(data_);
  base::MemoryAllocatorDump* heap = dump->CreateAllocatorDump(name_);
  // Normal pages count in full, however empty: 3 pages and 100000 large-object bytes give 3 *
  // 131072 + 100000 = 493216.
  heap->AddScalar(base::kSizeAttribute, base::kBytesUnit,
                  stats.page_count * kGcPageSize + stats.large_object_bytes);
  heap->AddScalar("collections", base::kObjectsUnit, stats.collection_count);
  heap->AddScalar("last_pause_ns", "ns", stats.last_pause_ns);
  heap->AddScalar("max_pause_ns", "ns", stats.max_pause_ns);
  // Emptied pages kept mapped for the heap's next pages, beside the committed ones above.
  heap->AddScalar("spare_page_bytes", base::kBytesUnit,
                  uint64_t{data_->heap->spare_page_count} * kGcPageSize);
  // Live bytes lie within the memory counted above; adding them to the main size would count them
  // twice.
  dump->CreateAllocatorDump(name_ + "/live_objects")
      ->AddScalar(base::kSizeAttribute, base::kBytesUnit, stats.live_bytes);
  dump->CreateAllocatorDump(name_ + "/allocated_since_collection")
      ->AddScalar(base::kSizeAttribute, base::kBytesUnit, stats.allocated_bytes_since_collection);
  return true;
}

}  // namespace runtime_base
