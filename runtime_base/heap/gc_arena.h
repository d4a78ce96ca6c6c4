// GcArena: one allocation area of a thread's collected heap, with its inline bump allocation and
// the refill path behind it; and the process-wide allocation hook.
//
//   void* payload = arena->BumpAllocate(size_with_header, type_index);   // header written
//
// An arena hands out its current area from low to high addresses. When a request does not fit,
// the refill path gives the rest of the area up (as a free entry), takes a free entry that fits
// from the smallest free list whose entries all fit (the sweep fills the lists with coalesced dead
// blocks; one bit per list finds it without a search) or else a fresh 128 KiB page, and serves
// the request from it; blocks above kGcLargeObjectThreshold get a
// large-object page of their own, whose page header holds the 64-bit size. Memory handed out is
// always zeroed. A request above the largest block the heap maps ends the process as exhaustion;
// a request while the heap is collecting (marking, pre-finalizers, sweeping: the collector seals
// every area first, so every request reaches the refill path) is a fatal trap. An arena belongs
// to one thread's heap and is used only on that thread.

#ifndef RUNTIME_BASE_HEAP_GC_ARENA_H_
#define RUNTIME_BASE_HEAP_GC_ARENA_H_

#include <stdint.h>

#include <atomic>

#include "runtime_base/heap/gc_object_header.h"

namespace runtime_base {

struct GcThreadData;

// Arena indices used by allocation.
enum GcArenaIndex : int32_t {
  kGcEagerSweepArena = 0,
  kGcNormalArena1 = 1,  // payloads below 32 bytes
  kGcNormalArena2 = 2,  // 32 to 63
  kGcNormalArena3 = 3,  // 64 to 127
  kGcNormalArena4 = 4,  // 128 and more
  kGcVectorArena1 = 5,
  kGcVectorArena2 = 6,
  kGcVectorArena3 = 7,
  kGcVectorArena4 = 8,
  kGcInlineVectorArena = 9,
  kGcHashTableArena = 10,
  kGcNodeArena = 11,
  kGcTypedArena = 12,
  kGcLargeObjectArena = 13,
  kGcArenaCount = 14,
};

// A free entry of at least 16 bytes: a free-block header, then the next entry of its list.
struct GcFreeEntry {
  GcObjectHeader header;
  GcFreeEntry* next;
};

// Free lists by size. Entries below kGcExactFreeListLimit bytes have a list for each size (list
// size / 8, lists 2 to 31), so that every entry on a request's own list fits it; larger entries
// share a list per power of two (list 32 + floor(log2(size)) - 8, up to a page's payload).
inline constexpr uint64_t kGcExactFreeListLimit = 256;
inline constexpr int kGcFreeListCount = 41;

// The free list of an entry of `size` bytes (at least 16, at most a page's payload).
constexpr int GcFreeListIndex(uint64_t size) {
  if (size < kGcExactFreeListLimit) return static_cast<int>(size / 8);
  return 32 + (63 - __builtin_clzll(size)) - 8;
}
static_assert(GcFreeListIndex(kGcPagePayloadSize) < kGcFreeListCount, "every entry has a list");

struct GcArena {
  uint8_t* current;    // next free byte of the current area, null when there is none
  uint64_t remaining;  // bytes left in the area
  // The rest belongs to the refill path.
  GcThreadData* thread_data;
  int32_t index;
  GcPageHeader* normal_pages;
  GcPageHeader* large_pages;
  uint64_t page_count;
  uint64_t large_object_bytes;
  uint8_t* area_start;  // where the current area began, for the allocation count
  GcFreeEntry* free_lists[kGcFreeListCount];
  uint64_t free_list_bits;  // bit k set when list k may hold an entry

  // Serves `size` bytes (header included, a multiple of 8) from the current area, or from the
  // refill path when they do not fit; writes the header and returns the payload.
  [[gnu::always_inline]] void* BumpAllocate(uint64_t size, uint32_t type_index) {
    if (size > remaining) return RefillAllocate(size, type_index);
    remaining -= size;
    auto* header = reinterpret_cast<GcObjectHeader*>(current);
    current += size;
    header->Write(size, type_index);
    return header->Payload();
  }

  // The refill path: the same contract as BumpAllocate for a request that does not fit.
  [[gnu::noinline]] void* RefillAllocate(uint64_t size, uint32_t type_index);
};

// The arena that holds a block.
inline GcArena* GcArenaOf(const void* payload) { return GcPageOf(payload)->arena; }

using GcAllocationHook = void (*)(void* object, uint64_t payload_size, const char* type_name);
extern std::atomic<GcAllocationHook> g_gc_allocation_hook;
inline void SetGcAllocationHook(GcAllocationHook hook) {
  g_gc_allocation_hook.store(hook, std::memory_order_relaxed);
}

}  // namespace runtime_base

#endif  // RUNTIME_BASE_HEAP_GC_ARENA_H_
