// Free space on the collected heap's normal pages, shared by the refill path, the backing
// services and the sweep: free blocks and free entries, their lists, and their poisoning under
// the address sanitizer. Used only on the thread that owns the arena.

#ifndef RUNTIME_BASE_HEAP_INTERNAL_GC_FREE_SPACE_H_
#define RUNTIME_BASE_HEAP_INTERNAL_GC_FREE_SPACE_H_

#include <stdint.h>

#include "runtime_base/heap/gc_arena.h"
#include "runtime_base/heap/gc_object_header.h"

namespace runtime_base {
struct GcHeap;
}  // namespace runtime_base

namespace runtime_base::internal {

// Marks [address, address + size) as not to be touched (address sanitizer builds only).
void PoisonHeapMemory(void* address, uint64_t size);
void UnpoisonHeapMemory(void* address, uint64_t size);

// Writes a free-block header over `size` bytes (at least 8, zero beyond the header) that no
// object uses. Blocks of 16 bytes and more become free entries on the arena's list for their
// size, poisoned beyond the header; 8-byte blocks stay fillers until the sweep coalesces them.
void AddFreeSpace(GcArena* arena, uint8_t* address, uint64_t size);

// A free entry of 24 bytes or more made by the sweep holds, after its link, a hint: an entry of
// the same list that allocation will take a few refills later (or null), which the refill
// fetches ahead. Hints are only fetched, never followed: one whose entry has been taken since is
// harmless. Free blocks are zero beyond these bytes.
inline constexpr uint64_t kGcFreeEntryHintOffset = sizeof(GcFreeEntry);
inline constexpr uint64_t kGcFreeEntryUsedBytes = sizeof(GcFreeEntry) + sizeof(void*);

// The bytes of a free block of `size` bytes that may be other than zero, from its start.
constexpr uint64_t GcFreeBlockUsedBytes(uint64_t size) {
  return size < kGcFreeEntryUsedBytes ? size : kGcFreeEntryUsedBytes;
}

// Adds the sweep's free space to an arena's lists (emptied before the sweep) the way
// AddFreeSpace does, and gives each entry its hint.
// Optimization: after a collection that leaves many small holes, allocation refills from a list
// on nearly every request, and each refill's entry lies in memory the sweep touched long before;
// fetching the next entry alone, one refill ahead, leaves most of that wait in place.
class GcFreeListBuilder {
 public:
  explicit GcFreeListBuilder(GcArena* arena) : arena_(arena) {}
  void Add(uint8_t* address, uint64_t size);

  // How many refills ahead a hint reaches.
  static constexpr int kHintDistance = 4;

 private:
  GcArena* arena_;
  // Per list, the entries added last, in a ring: the one added kHintDistance entries before a
  // new one is taken kHintDistance refills after it.
  GcFreeEntry* recent_[kGcFreeListCount][kHintDistance] = {};
  uint8_t position_[kGcFreeListCount] = {};
};

// Takes the first free entry of at least `size` bytes off the arena's lists, unpoisoned and all
// zero, and gives its size; null when none fits.
GcFreeEntry* TakeFreeEntry(GcArena* arena, uint64_t size, uint64_t* entry_size);

// Empties the arena's free lists (the sweep rebuilds them).
void ClearFreeLists(GcArena* arena);

// Gives up the rest of the arena's current area as free space and counts the bytes the area
// handed out.
void RetireArea(GcArena* arena);

// Unmaps a page that holds no object any more, forgetting it in the page map.
void ReleasePage(GcPageHeader* page);

// The most spare pages a heap keeps (32 MiB), whatever its collection threshold.
inline constexpr uint32_t kGcSparePageCap = 256;

// Keeps a normal page that a sweep emptied (already unlinked from its arena) as one of its heap's
// spare pages, or unmaps it when the heap holds kGcSparePageCap of them. `dirty_size` is how far
// from the page's start its bytes may be other than zero; reuse clears only those.
void RetireNormalPage(GcHeap* heap, GcPageHeader* page, uint64_t dirty_size);

// Unmaps spare pages until the heap keeps at most `limit`.
void TrimSparePages(GcHeap* heap, uint32_t limit);

// Unmaps the heap's spare pages.
void ReleaseSparePages(GcHeap* heap);

// Unlinks a page from one of its arena's page lists.
void UnlinkPage(GcPageHeader** list, GcPageHeader* page);

}  // namespace runtime_base::internal

#endif  // RUNTIME_BASE_HEAP_INTERNAL_GC_FREE_SPACE_H_
