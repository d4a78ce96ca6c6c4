// HeapDumpWriter: the summary of a live heap as entries of (pseudo stack, type) with their sizes.
//
//   ContextTotalsMap totals;                       // context -> (bytes, count)
//   totals[context] = {4096, 2};
//   std::unique_ptr<TracedValue> dump = ExportHeapDump(totals, *state);
//
// The heap is split step by step into buckets by one more stack frame or by type name; only
// buckets at or above the breakdown threshold are kept and split further. Each kept bucket becomes
// one entry; stacks and types are written as ids of the deduplicators of the MemoryDumpState. Runs
// on the memory-dump thread that owns the state.

#ifndef BASE_TRACE_HEAP_DUMP_WRITER_H_
#define BASE_TRACE_HEAP_DUMP_WRITER_H_

#include <cstdint>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/trace/allocation_context.h"
#include "base/trace/heap_profile_deduplicators.h"
#include "base/trace/traced_value.h"

namespace base {

class MemoryDumpState;

struct AllocationTotals {
  uint64_t size = 0;
  uint64_t count = 0;
};

using ContextTotalsMap =
    std::unordered_map<AllocationContext, AllocationTotals, AllocationContextHash>;

struct HeapDumpEntry {
  uint64_t size = 0;
  uint64_t count = 0;
  int32_t stack_frame_id = -1;  // -1: no frames
  int32_t type_id = -1;         // -1: not split by type

  friend bool operator<(const HeapDumpEntry& a, const HeapDumpEntry& b) {
    return std::tie(a.stack_frame_id, a.type_id) < std::tie(b.stack_frame_id, b.type_id);
  }
};

class HeapDumpWriter {
 public:
  HeapDumpWriter(StackFrameDeduplicator* stack_frames, TypeNameDeduplicator* type_names,
                 uint32_t breakdown_threshold_bytes);
  HeapDumpWriter(const HeapDumpWriter&) = delete;
  HeapDumpWriter& operator=(const HeapDumpWriter&) = delete;
  ~HeapDumpWriter();

  // Fills the entry set from the totals.
  const std::set<HeapDumpEntry>& Summarize(const ContextTotalsMap& totals);
  // The entries as a list of dictionaries under a fixed key.
  static std::unique_ptr<TracedValue> Serialize(const std::set<HeapDumpEntry>& entries);

 private:
  struct Reference {
    const AllocationContext* context;
    uint64_t size;
    uint64_t count;
  };
  struct Bucket {
    std::vector<Reference> references;
    uint64_t size = 0;
    uint64_t count = 0;
    uint64_t cursor = 0;
    bool by_type = false;
  };
  enum SplitKind { kByBacktrace, kByTypeName };

  std::vector<Bucket> GetSubbuckets(const Bucket& bucket, SplitKind kind) const;
  std::vector<Bucket> KeptSubbuckets(const Bucket& bucket, SplitKind kind) const;
  bool AddEntryForBucket(const Bucket& bucket);
  void BreakDown(const Bucket& bucket);

  std::set<HeapDumpEntry> entries_;
  StackFrameDeduplicator* stack_frames_;
  TypeNameDeduplicator* type_names_;
  uint32_t threshold_;
};

// Summarises `totals` (not empty) with the deduplicators and threshold of `state`.
std::unique_ptr<TracedValue> ExportHeapDump(const ContextTotalsMap& totals,
                                            const MemoryDumpState& state);

}  // namespace base

#endif  // BASE_TRACE_HEAP_DUMP_WRITER_H_
