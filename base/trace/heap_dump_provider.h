// HeapDumpProvider: the memory reporter of the C runtime heap.
//
//   MemoryDumpRegistry::Instance()->AddReporter(HeapDumpProvider::Instance(), "Malloc", nullptr);
//   HeapDumpProvider::Instance()->RecordAllocation(pointer, size, context);   // allocator hook
//
// Each dump reports what the heap holds (from the allocator's statistics): the outer "malloc"
// node with the committed and virtual sizes, its allocated objects, and the metadata and
// fragmentation part when allocated < committed. While heap profiling is on, the live allocations
// recorded in the AllocationRegister are summarised, in detailed dumps, into a heap-profile dump,
// and the register's own memory is reported either way. The register is guarded by the provider's
// lock; allocations made by the thread that is aggregating are not recorded (they would deadlock).
// One process-wide instance, created on first use and never destroyed.

#ifndef BASE_TRACE_HEAP_DUMP_PROVIDER_H_
#define BASE_TRACE_HEAP_DUMP_PROVIDER_H_

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/sync/lock_word.h"
#include "base/trace/allocation_register.h"
#include "base/trace/memory_reporter.h"

namespace base {

// The heap's totals as the allocator reports them.
struct HeapStatistics {
  uint64_t committed = 0;
  uint64_t uncommitted = 0;
  uint64_t allocated = 0;
  uint64_t blocks = 0;
};

class HeapDumpProvider : public MemoryReporter {
 public:
  static constexpr char kHeapDumpName[] = "malloc";

  static HeapDumpProvider* Instance();

  HeapDumpProvider();
  ~HeapDumpProvider() override;

  // `DumpHeapTotals`: always true.
  bool ReportMemory(const MemoryDumpArgs& args, ProcessMemoryDump* dump) override;
  // Creates the register on the first call with true.
  void HeapProfilingStarted(bool enabled) override;

  // The allocator hooks: record or forget a live allocation while profiling is on.
  void RecordAllocation(const void* address, uint64_t size, const AllocationContext& context);
  void RecordFree(const void* address);

  bool heap_profiling() const { return heap_profiling_.load(std::memory_order_acquire); }

  // Replaces the source of the heap statistics (null: the allocator's own), for tests.
  static void SetStatisticsSourceForTesting(HeapStatistics (*source)());

 private:
  std::atomic<bool> heap_profiling_{false};
  std::unique_ptr<AllocationRegister> register_;
  LockWord register_lock_;
  std::atomic<uint32_t> dumping_thread_{0};
};

// The heap statistics of the C runtime's allocator.
HeapStatistics ReadHeapStatistics();

}  // namespace base

#endif  // BASE_TRACE_HEAP_DUMP_PROVIDER_H_
