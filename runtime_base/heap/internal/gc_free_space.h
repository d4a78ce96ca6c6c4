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
