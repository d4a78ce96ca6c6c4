// Writing a tracing-overhead tally into a process memory dump.

#include "base/trace/memory_allocator_dump.h"
#include "base/trace/overhead_tally.h"
#include "base/trace/process_memory_dump.h"

namespace base {

// CreateAllocatorDump returns an existing node or the discard node when it adds none, so the
// result needs no null check. Base name "process" and kind "trace_chunk" give the node
// "process/tracing/trace_chunk".
void OverheadTally::WriteToDump(StringSpan base_name, ProcessMemoryDump* dump) const {
  ForEachEntry([&](const OverheadEntry& entry) {
    MemoryAllocatorDump* node = dump->CreateAllocatorDump(DumpNodeName(base_name, entry.kind));
    node->AddScalar(kSizeAttribute, kBytesUnit, entry.allocated_bytes);
    node->AddScalar(kResidentSizeAttribute, kBytesUnit, entry.resident_bytes);
    node->AddScalar(kObjectCountAttribute, kObjectsUnit, entry.count);
  });
}

}  // namespace base
