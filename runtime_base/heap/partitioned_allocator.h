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

#include "runtime_base/heap/partition_root.h"

namespace runtime_base {

// Optimization: every call the fast paths make is their last step (the lock found held, a hook
// set, an empty free list or an emptied span hand the rest over to out-of-line code), so no value
// of theirs lives across a call and the caller's loop keeps its registers: inlined into a loop, a
// pending hook call here was enough to push the bucket out to the stack and lengthen the chain of
// loads under the lock.

inline void* PartitionAllocate(PartitionRoot* root, uint64_t size, const char* type_name) {
  PartitionBucket* bucket = root->bucket_lookup[PartitionBucketEntry(root, size)];
  if (__builtin_expect(g_partition_hooks.allocation.load(std::memory_order_relaxed) != nullptr, 0)) {
    return PartitionAllocateOutOfLine(root, size, type_name, bucket, PartitionLockState::kUntried);
  }
  if (__builtin_expect(!root->lock.TryAcquire(), 0)) {
    return PartitionAllocateOutOfLine(root, size, type_name, bucket, PartitionLockState::kFoundHeld);
  }
  PartitionPageMetadata* span = bucket->active_span;
  void* slot = span->freelist_head;
  if (__builtin_expect(slot == nullptr, 0)) {
    return PartitionAllocateOutOfLine(root, size, type_name, bucket, PartitionLockState::kHeld);
  }
  PartitionTakeFreeSlot(span, slot);
  root->lock.Release();
  return slot;
}

inline void PartitionFree(PartitionRoot* root, void* slot) {
  if (slot == nullptr) return;
  if (__builtin_expect(g_partition_hooks.free.load(std::memory_order_relaxed) != nullptr, 0)) {
    return PartitionFreeOutOfLine(root, slot, PartitionLockState::kUntried);
  }
  PartitionPageMetadata* span = PartitionSpanOf(slot);
  if (__builtin_expect(!root->lock.TryAcquire(), 0)) {
    return PartitionFreeOutOfLine(root, slot, PartitionLockState::kFoundHeld);
  }
  // Optimization: both tests come before any write, so that the writes follow one decision; a
  // double free in a row and a count falling to 0 or below both go out of line, where the double
  // free traps before anything changes.
  void* head = span->freelist_head;
  int used_slots = span->used_slots - 1;
  if (__builtin_expect((head == slot) | (used_slots <= 0), 0)) {
    return PartitionFreeOutOfLine(root, slot, PartitionLockState::kHeld);
  }
  span->used_slots = static_cast<int16_t>(used_slots);
  EncodeFreelistLink(slot, head);
  span->freelist_head = slot;
  root->lock.Release();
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
