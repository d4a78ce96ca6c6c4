// ProcessMemoryDump: what one process holds in memory at one moment, as filled by the memory
// reporters for one dump request.
//
//   ProcessMemoryDump dump(state, kMemoryDumpLight);
//   MemoryAllocatorDump* heap = dump.CreateAllocatorDump("malloc");
//   heap->AddScalar(kSizeAttribute, kBytesUnit, committed);
//   MemoryAllocatorDump* shared = dump.CreateSharedGlobalDump(buffer_guid);
//   dump.AddOwnershipEdge(heap->guid(), shared->guid());
//   TracedValue value;
//   dump.WriteInto(&value);
//
// Allocator dumps are kept by name (the first dump of a name wins); ownership edges join nodes
// that share memory; heap-profile dumps are kept per allocator; the process totals and memory
// maps are optional sections. In a background dump only listed allocator names are kept (others
// go to a discard dump that is never written) and no text attributes or suballocations are.
// Reporters fill the dump one after another; it has no lock.

#ifndef BASE_TRACE_PROCESS_MEMORY_DUMP_H_
#define BASE_TRACE_PROCESS_MEMORY_DUMP_H_

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/text/string_span.h"
#include "base/trace/heap_dump_writer.h"
#include "base/trace/memory_allocator_dump.h"
#include "base/trace/memory_dump_level.h"
#include "base/trace/memory_dump_sections.h"
#include "base/trace/memory_dump_state.h"
#include "base/trace/traced_value.h"

namespace base {

class OverheadTally;

struct OwnershipEdge {
  uint64_t source;
  uint64_t target;
  const char* type;
  int32_t importance;
};

class ProcessMemoryDump {
 public:
  // `state` may be null (a dump outside a memory-tracing run, for tests and tools).
  ProcessMemoryDump(RefPtr<MemoryDumpState> state, MemoryDumpLevel level);
  ProcessMemoryDump(const ProcessMemoryDump&) = delete;
  ProcessMemoryDump& operator=(const ProcessMemoryDump&) = delete;
  ~ProcessMemoryDump();

  MemoryAllocatorDump* CreateAllocatorDump(StringSpan name);
  MemoryAllocatorDump* CreateAllocatorDumpWithGuid(StringSpan name, uint64_t guid);
  // Keeps `dump` under its name unless the name is taken (the existing dump is returned) or
  // refused in a background dump (the discard dump is returned).
  MemoryAllocatorDump* AddAllocatorDump(std::unique_ptr<MemoryAllocatorDump> dump);
  // The dump of that name, else the discard dump when there is one, else null.
  MemoryAllocatorDump* GetAllocatorDump(StringSpan name) const;

  // The node shared between processes under a global name made from the guid.
  MemoryAllocatorDump* CreateSharedGlobalDump(uint64_t guid);
  MemoryAllocatorDump* GetSharedGlobalDump(uint64_t guid) const;

  void AddOwnershipEdge(uint64_t source, uint64_t target, int32_t importance = 0);
  // A node `target_name` + separator + the source guid, owned by the source.
  void AddSuballocation(uint64_t source, StringSpan target_name);

  // Stores the heap-profile summary of `totals` (when not empty) under `allocator_name` and dumps
  // `overhead` under a name formed from it.
  void DumpHeapUsage(const ContextTotalsMap& totals, const OverheadTally& overhead,
                     StringSpan allocator_name);
  // Stores a heap-profile dump for `allocator_name`, replacing an earlier one.
  void SetHeapDump(StringSpan allocator_name, std::unique_ptr<TracedValue> heap_dump);

  void Clear();
  // Moves everything of `other` in (names already here keep their entries); `other` is empty
  // afterwards.
  void TakeAllDumpsFrom(ProcessMemoryDump* other);

  void WriteInto(TracedValue* value) const;

  void SetProcessTotals(const ProcessTotals& totals);
  void SetMemoryMaps(std::vector<MemoryMapRegion> regions);
  bool has_process_totals() const { return has_totals_; }
  const ProcessTotals& process_totals() const { return totals_; }

  MemoryDumpLevel level() const { return level_; }
  const RefPtr<MemoryDumpState>& dump_state() const { return dump_state_; }
  const std::vector<OwnershipEdge>& ownership_edges() const { return edges_; }
  const TracedValue* heap_dump(StringSpan allocator_name) const;

  struct NameHash {
    size_t operator()(const std::string& name) const;
  };
  using AllocatorDumpMap =
      std::unordered_map<std::string, std::unique_ptr<MemoryAllocatorDump>, NameHash>;
  const AllocatorDumpMap& allocator_dumps() const { return allocator_dumps_; }

 private:
  MemoryAllocatorDump* GetDiscardDump();

  ProcessTotals totals_;
  bool has_totals_ = false;
  std::vector<MemoryMapRegion> maps_;
  bool has_maps_ = false;
  AllocatorDumpMap allocator_dumps_;
  std::unordered_map<std::string, std::unique_ptr<TracedValue>> heap_dumps_;
  RefPtr<MemoryDumpState> dump_state_;
  std::vector<OwnershipEdge> edges_;
  MemoryDumpLevel level_;
  std::unique_ptr<MemoryAllocatorDump> discard_dump_;
};

// Whether a background dump may hold a node of this name: 0x followed by lower-case hex digits
// is normalised to a placeholder, then the name must be in the fixed list.
bool IsAllowedDumpName(StringSpan name);

// The bytes of [start, start + size) that are resident, queried in chunks of 8 MiB; 0 with an
// error message when a query fails.
uint64_t CountResidentBytes(const void* start, uint64_t size);

}  // namespace base

#endif  // BASE_TRACE_PROCESS_MEMORY_DUMP_H_
