// PartitionedAllocator: the engine's allocator for memory that is not garbage-collected, with
// its inline fast paths.
//
//   void* record = runtime_base::PartitionedAllocator::Allocate(sizeof(Record), "Record");
//   runtime_base::PartitionedAllocator::Free(record);
//   void* buffer = runtime_base::PartitionedAllocator::AllocateBuffer(bytes);
//   runtime_base::PartitionedAllocator::FreeBuffer(buffer);
//
// An allocation maps its size to a bucket without a loop (PartitionBucketEntry), pops a slot from
// the bucket's active span under the root's spin lock and calls the allocation hook after the
// lock is released. A free calls the free hook first, finds the span from the address, and pushes
// the slot under the lock; freeing the slot that heads its span's free list (a double free in a
// row) is a fatal trap. Slots are not cleared. Memory never runs out quietly: exhaustion ends the
// process. Any thread may allocate and free; a slot may be freed on another thread than the one
// that allocated it, but only into the partition it came from.

#ifndef RUNTIME_BASE_HEAP_PARTITIONED_ALLOCATOR_H_
#define RUNTIME_BASE_HEAP_PARTITIONED_ALLOCATOR_H_

#include <stdint.h>

#include "base/check/check.h"
#include "runtime_base/heap/partition_root.h"

namespace runtime_base {

inline void* PartitionAllocate(PartitionRoot* root, uint64_t size, const char* type_name) {
  PartitionBucket* bucket = root->bucket_lookup[PartitionBucketEntry(root, size)];
  void* slot;
  {
    SpinLockGuard guard(&root->lock);
    PartitionPageMetadata* span = bucket->active_span;
    slot = span->freelist_head;
    if (__builtin_expect(slot != nullptr, 1)) {
      void* next = DecodeFreelistLink(slot);
      span->freelist_head = next;
      // Optimization: slots that a collection freed in bulk lie on the free list in no useful
      // order and are long out of the cache by the time they are handed out again; asking for
      // the next one now lets its link arrive before the next allocation of this size reads it.
      // Prefetching null does nothing.
      __builtin_prefetch(next, 1);
      ++span->used_slots;
    } else {
      slot = PartitionAllocSlowPath(root, 0, size, bucket);
    }
  }
  PartitionAllocationHook hook = g_partition_hooks.allocation.load(std::memory_order_relaxed);
  if (hook != nullptr) hook(slot, size, type_name);
  return slot;
}

inline void PartitionFree(PartitionRoot* root, void* slot) {
  if (slot == nullptr) return;
  PartitionFreeHook hook = g_partition_hooks.free.load(std::memory_order_relaxed);
  if (hook != nullptr) hook(slot);
  PartitionPageMetadata* span = PartitionSpanOf(slot);
  SpinLockGuard guard(&root->lock);
  KILN_CHECK(span->freelist_head != slot, "partitioned allocator: slot freed twice in a row");
  EncodeFreelistLink(slot, span->freelist_head);
  span->freelist_head = slot;
  if (__builtin_expect(--span->used_slots <= 0, 0)) PartitionFreeSlowPath(root, span);
}

struct PartitionedAllocator {
  // General partition. `type_name` (usually null) is handed to the allocation hook.
  static void* Allocate(uint64_t size, const char* type_name = nullptr) {
    return PartitionAllocate(GeneralPartition(), size, type_name);
  }
  // Null does nothing.
  static void Free(void* slot) { PartitionFree(GeneralPartition(), slot); }

  // Buffer partition.
  static void* AllocateBuffer(uint64_t size, const char* type_name = nullptr) {
    return PartitionAllocate(VectorBufferPartition(), size, type_name);
  }
  static void FreeBuffer(void* slot) { PartitionFree(VectorBufferPartition(), slot); }
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_HEAP_PARTITIONED_ALLOCATOR_H_
