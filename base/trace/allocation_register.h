// AllocationRegister: the live heap allocations and their contexts, recorded while heap
// profiling is on, in fixed-capacity tables outside the heap.
//
//   AllocationRegister* live = new AllocationRegister();  // reserves and commits its tables
//   live->Insert(address, size, context);                  // from the allocator hook
//   live->Remove(address);
//   for (const AllocationRegister::Allocation& a : *live) Count(a.size, a.context);
//
// Two open hash tables with chained buckets: allocations by address (5,000,000 cells) and
// backtraces by frames (55,000 cells, reference counted, shared by allocations with the same
// frames). Their storage is mapped once from the system, each array followed by an inaccessible
// guard page, so recording never allocates on the heap and never grows; a full table drops new
// allocations (counted as overflow) and new backtraces fall back to a sentinel. The register takes
// no lock: the caller serialises every call, iteration included.

#ifndef BASE_TRACE_ALLOCATION_REGISTER_H_
#define BASE_TRACE_ALLOCATION_REGISTER_H_

#include <cstddef>
#include <cstdint>

#include "base/trace/allocation_context.h"

namespace base {

class OverheadTally;

class AllocationRegister {
 public:
  static constexpr int64_t kAllocationCapacity = 5000000;
  static constexpr int64_t kBacktraceCapacity = 55000;
  static constexpr size_t kAllocationBuckets = size_t{1} << 19;
  static constexpr size_t kBacktraceBuckets = size_t{1} << 16;

  struct Backtrace {
    StackFrame frames[kMaxAllocationFrames];
    uint64_t frame_count;
  };

  struct Allocation {
    const void* address;
    uint64_t size;
    AllocationContext context;
  };

  class Iterator {
   public:
    Iterator(const AllocationRegister* owner, int64_t index) : owner_(owner), index_(index) {}
    Allocation operator*() const;
    Iterator& operator++();
    bool operator!=(const Iterator& other) const { return index_ != other.index_; }

   private:
    const AllocationRegister* owner_;
    int64_t index_;
  };

  AllocationRegister();
  AllocationRegister(const AllocationRegister&) = delete;
  AllocationRegister& operator=(const AllocationRegister&) = delete;
  ~AllocationRegister();

  // Records (or re-records) a live allocation; false for a size of 0 or a full table.
  bool Insert(const void* address, uint64_t size, const AllocationContext& context);
  // Forgets the allocation at `address`; nothing when it is not recorded.
  void Remove(const void* address);
  // The recorded allocation at `address`, for tests; false when none.
  bool Get(const void* address, Allocation* out) const;

  // Used allocation cells in index order.
  Iterator begin() const;
  Iterator end() const { return Iterator(this, -1); }

  // One entry for the register's own memory.
  void EstimateTraceMemoryOverhead(OverheadTally* tally) const;

  int64_t allocation_overflow() const;
  int64_t backtrace_overflow() const;
  // The number of backtrace cells in use (the sentinel included), for tests.
  int64_t UsedBacktraceCount() const;

 private:
  struct AllocationCell;
  struct BacktraceCell;
  template <typename Cell>
  struct Table;

  int64_t InsertBacktrace(const Backtrace& backtrace);
  void ReleaseBacktrace(int64_t index);
  int64_t NextUsedAllocation(int64_t from) const;

  Table<AllocationCell>* allocations_;
  Table<BacktraceCell>* backtraces_;
};

}  // namespace base

#endif  // BASE_TRACE_ALLOCATION_REGISTER_H_
