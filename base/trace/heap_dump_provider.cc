/*
 * Turns the allocator's totals into dump nodes and, while profiling is on, keeps a register of
 * live allocations that a detailed dump sums up by context. The allocator hooks and the dump share
 * the register under one lock. The dumping thread publishes its id first, so hooks that run on it
 * return before they reach that lock. The hooks record nothing until profiling has been started.
 */
#include "base/trace/heap_dump_provider.h"

#include <malloc.h>
#include <unistd.h>

#include "base/memory/lazy_instance.h"
#include "base/sync/held_lock.h"
#include "base/text/format_string.h"
#include "base/trace/heap_dump_writer.h"
#include "base/trace/overhead_tally.h"
#include "base/trace/process_memory_dump.h"

namespace base {
namespace {

constexpr char kAllocatedObjectsName[] = "malloc/allocated_objects";
constexpr char kMetadataName[] = "malloc/metadata_fragmentation_caches";
constexpr char kOverheadNameFormat[] = "tracing/heap_profiler_%s/overhead";

std::atomic<HeapStatistics (*)()> g_statistics_source{nullptr};
constinit LazySingletonWord g_provider;

uint32_t CurrentThreadId() { return static_cast<uint32_t>(gettid()); }

}  // namespace

HeapStatistics ReadHeapStatistics() {
  // Note: the allocator reports no uncommitted reserve and no count of busy blocks; the mapped
  // chunks count as committed and allocated.
  struct mallinfo2 info = mallinfo2();
  HeapStatistics statistics;
  // Mapped blocks lie outside the arena, so hblkhd is added to both sums: arena 1000, uordblks 600
  // and hblkhd 4096 give 5096 committed and 4696 allocated.
  statistics.committed = info.arena + info.hblkhd;
  statistics.allocated = info.uordblks + info.hblkhd;
  return statistics;
}

HeapDumpProvider* HeapDumpProvider::Instance() {
  if (void* existing = g_provider.Get()) return static_cast<HeapDumpProvider*>(existing);
  if (g_provider.Claim()) g_provider.Publish(new HeapDumpProvider());
  return static_cast<HeapDumpProvider*>(g_provider.Get());
}

HeapDumpProvider::HeapDumpProvider() = default;

HeapDumpProvider::~HeapDumpProvider() = default;

void HeapDumpProvider::SetStatisticsSourceForTesting(HeapStatistics (*source)()) {
  g_statistics_source.store(source, std::memory_order_release);
}

void HeapDumpProvider::HeapProfilingStarted(bool enabled) {
  if (!enabled) return;
  HeldLock held(&register_lock_);
  if (!register_) register_ = std::make_unique<AllocationRegister>();
  // Set after the register exists: until then the hooks return early, so the memory allocated for
  // the register on the first call can't lead back to the held lock.
  heap_profiling_.store(true, std::memory_order_release);
}

void HeapDumpProvider::RecordAllocation(const void* address, uint64_t size,
                                        const AllocationContext& context) {
  // Relaxed order is enough: a thread looks only for its own id, which it alone stores, and it
  // sees its own writes in order.
  if (!heap_profiling() || dumping_thread_.load(std::memory_order_relaxed) == CurrentThreadId()) {
    return;
  }
  HeldLock held(&register_lock_);
  if (register_) register_->Insert(address, size, context);
}

void HeapDumpProvider::RecordFree(const void* address) {
  if (!heap_profiling() || dumping_thread_.load(std::memory_order_relaxed) == CurrentThreadId()) {
    return;
  }
  HeldLock held(&register_lock_);
  if (register_) register_->Remove(address);
}

bool HeapDumpProvider::ReportMemory(const MemoryDumpArgs& args, ProcessMemoryDump* dump) {
  HeapStatistics (*source)() = g_statistics_source.load(std::memory_order_acquire);
  HeapStatistics heap = source != nullptr ? source() : ReadHeapStatistics();

  MemoryAllocatorDump* outer = dump->CreateAllocatorDump(kHeapDumpName);
  outer->AddScalar(kVirtualSizeAttribute, kBytesUnit, heap.committed + heap.uncommitted);
  outer->AddScalar(kSizeAttribute, kBytesUnit, heap.committed);
  MemoryAllocatorDump* objects = dump->CreateAllocatorDump(kAllocatedObjectsName);
  objects->AddScalar(kSizeAttribute, kBytesUnit, heap.allocated);
  if (heap.blocks > 0) objects->AddScalar(kObjectCountAttribute, kObjectsUnit, heap.blocks);
  // Equal totals leave no node, and the test keeps the unsigned subtraction from wrapping when the
  // allocated figure is larger.
  if (heap.allocated < heap.committed) {
    dump->CreateAllocatorDump(kMetadataName)
        ->AddScalar(kSizeAttribute, kBytesUnit, heap.committed - heap.allocated);
  }
  if (!heap_profiling()) return true;

  // Must precede the locked block, since filling totals allocates memory while register_lock_ is
  // held.
  dumping_thread_.store(CurrentThreadId(), std::memory_order_relaxed);
  ContextTotalsMap totals;
  OverheadTally overhead;
  {
    HeldLock held(&register_lock_);
    if (register_ && args.level == kMemoryDumpDetailed) {
      for (const AllocationRegister::Allocation& allocation : *register_) {
        // A new context starts at zero, so two live blocks of 64 and 32 bytes from one context end
        // as size 96, count 2.
        AllocationTotals& sums = totals[allocation.context];
        sums.size += allocation.size;
        sums.count += 1;
      }
    }
    if (register_) register_->EstimateTraceMemoryOverhead(&overhead);
  }
  // A light dump or an empty register leaves totals empty, and ExportHeapDump needs a state with
  // deduplicators, so both are tested first.
  if (!totals.empty() && dump->dump_state() && dump->dump_state()->stack_frames() != nullptr) {
    dump->SetHeapDump(kHeapDumpName, ExportHeapDump(totals, *dump->dump_state()));
  }
  overhead.WriteToDump(FormatString(kOverheadNameFormat, kHeapDumpName), dump);
  dumping_thread_.store(0, std::memory_order_relaxed);
  return true;
}

}  // namespace base
