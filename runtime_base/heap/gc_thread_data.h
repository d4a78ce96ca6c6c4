// GcThreadData: a thread's collected heap as allocation, containers, root handles and the
// collector see it; the engine heap's set-up on its main thread; and the heap services for
// backing stores.
//
//   runtime_base::SetUpEngineHeap();                 // once, on the engine's main thread
//   GcThreadData* data = runtime_base::AttachGcThreadDataForCurrentThread();
//   GcArena* arena = data->arenas[runtime_base::kGcNormalArena2];
//   GcArena* vectors = data->PickVectorArena(type_index);
//
// The engine's main thread is the thread that sets the heap up (a page process's main thread, a
// test's thread); its stack range, read with pthread_getattr_np, lets per-thread lookups find the
// main thread by a stack address alone. Each other thread that allocates gets heap data of its
// own. When a thread other than the main thread ends, its data is detached: a final collection
// without the thread's roots finalizes every object left, then the pages are returned; the main
// thread's data lives for the process. Everything here except the process-wide values is
// confined to the thread that owns the data.

#ifndef RUNTIME_BASE_HEAP_GC_THREAD_DATA_H_
#define RUNTIME_BASE_HEAP_GC_THREAD_DATA_H_

#include <stdint.h>

#include <atomic>

#include "base/check/check.h"
#include "runtime_base/heap/gc_arena.h"
#include "runtime_base/heap/gc_root_nodes.h"

namespace runtime_base {

namespace internal {
struct GcCollectorLists;
}  // namespace internal

// The collection-state word's values.
inline constexpr uint32_t kGcStateNone = 0;
inline constexpr uint32_t kGcStateIdle = 1;
inline constexpr uint32_t kGcStatePreciseScheduled = 3;
inline constexpr uint32_t kGcStateRunning = 5;  // marking, weak processing, pre-finalizers
inline constexpr uint32_t kGcStateSweeping = 6;

// The thread's heap as the binding layer and the collector see it.
struct GcHeap {
  // Wrappers bound to this heap's objects and still live, and wrappers released since.
  std::atomic<int64_t> wrapper_count{0};
  std::atomic<int64_t> collected_wrapper_count{0};
  uint32_t collection_state = kGcStateIdle;
  // While non-zero, no collection runs.
  int32_t no_collection_count = 0;
  // Bytes of areas given up and large objects made since the last collection (the areas still
  // in use are added by GcAllocatedBytesSinceCollection).
  uint64_t allocated_bytes = 0;
  // Bytes that survived the last collection (block sizes, headers included).
  uint64_t live_bytes = 0;
  uint64_t collection_count = 0;
  uint64_t last_pause_ns = 0;
  uint64_t max_pause_ns = 0;
  uint64_t total_pause_ns = 0;
  // The thread's stack, for the marking stack limit.
  uintptr_t stack_low = 0;
  uint64_t stack_size = 0;
  // Pre-finalizers, root providers and weak-processing hooks.
  internal::GcCollectorLists* lists = nullptr;
  // Normal pages that a sweep emptied, kept (out of the page map, their contents stale) for the
  // next pages this heap needs, linked through their headers' next field. After each collection
  // the heap keeps as many as it may fill before the next one (its collection threshold or what
  // the cycle just ended allocated, the larger, at most 32 MiB); ReleaseGcSparePages returns them
  // all.
  GcPageHeader* spare_pages = nullptr;
  uint32_t spare_page_count = 0;
};

struct GcThreadData {
  GcHeap* heap;
  GcRootNodePool root_node_pool;
  // While non-zero, backing stores are neither freed nor shrunk.
  int64_t backing_free_forbidden_count;
  int32_t scope_counter;
  // Must be 0 while script runs.
  uint64_t collection_phase;
  // While set, backing stores are neither moved, freed nor shrunk.
  uint8_t backing_changes_forbidden;
  GcArena* arenas[kGcArenaCount];
  int32_t current_vector_arena_index;  // one of 5..8
  uint64_t arena_ages[kGcArenaCount];
  uint64_t arena_age_counter;
  int32_t* vector_likelihood_counters;  // 256, indexed by the low 8 bits of a type index

  // Moving a backing to new memory is refused (a fatal trap at the caller).
  bool ForbidsBackingMoves() const { return backing_changes_forbidden != 0; }
  // Backings may be freed promptly, shrunk or reallocated smaller.
  bool AllowsBackingFreeing() const {
    return backing_free_forbidden_count == 0 && backing_changes_forbidden == 0;
  }

  // The arena for the next vector backing of a type: the current vector arena. A type that has
  // been freed promptly often (its counter still positive) stamps that arena's age and moves the
  // current vector arena to the least recently stamped one for later backings.
  GcArena* PickVectorArena(uint32_t type_index) {
    int32_t& counter = vector_likelihood_counters[type_index & 255];
    if (counter > INT32_MIN) --counter;
    int32_t chosen = current_vector_arena_index;
    if (counter > 0) {
      arena_ages[chosen] = ++arena_age_counter;
      current_vector_arena_index = PickNextVectorArenaIndex();
    }
    return arenas[chosen];
  }

  // Among the vector arenas, the one whose age stamp is oldest (the lowest index on a tie).
  int32_t PickNextVectorArenaIndex() const;

  // Allocates a payload on a given arena with a given type index (0 = untyped), handing
  // `type_name` to the allocation hook. A payload whose rounded size overflows is a fatal trap.
  void* AllocateOnArena(uint64_t payload_size, int32_t arena_index, uint32_t type_index,
                        const char* type_name);
};

// The block size of a payload: payload + 8 for the header, rounded up to 8. A payload within 15
// bytes of 2^64, whose rounded size would wrap, is a fatal trap.
inline uint64_t GcBlockSizeForPayload(uint64_t payload_size) {
  KILN_CHECK(payload_size <= UINT64_MAX - 15, "collected allocation size overflows");
  return (payload_size + 15) & ~uint64_t{7};
}

inline void* GcThreadData::AllocateOnArena(uint64_t payload_size, int32_t arena_index,
                                           uint32_t type_index, const char* type_name) {
  void* payload =
      arenas[arena_index]->BumpAllocate(GcBlockSizeForPayload(payload_size), type_index);
  GcAllocationHook hook = g_gc_allocation_hook.load(std::memory_order_relaxed);
  if (hook != nullptr) hook(payload, payload_size, type_name);
  return payload;
}

// Sets the engine heap up with the calling thread as its main thread. Later calls on the same
// thread do nothing; a call from another thread is a fatal trap. From then on, a memory-pressure
// notice makes the notifying thread's heap (the one attached on it, if any) return its spare
// pages to the system.
void SetUpEngineHeap();

// Unmaps the heap's spare pages (for memory pressure and idle time); the heap maps new pages
// when it needs them again. Only on the thread that owns the data, outside a collection.
void ReleaseGcSparePages(GcThreadData* data);

// True on the thread that set the engine heap up.
bool IsMainThread();

// The calling thread's heap data: the main thread's data on the main thread, otherwise new data
// for the thread (callers keep it in their per-thread cell).
GcThreadData* AttachGcThreadDataForCurrentThread();

// Runs the thread's final collection (no roots of the thread are marked, so every object left is
// pre-finalized and finalized), returns its pages and frees its data. Does nothing for the main
// thread's data.
void DetachGcThreadData(GcThreadData* data);

// The main thread's stack range, 0 until the heap is set up: a stack address `p` is on the main
// thread's stack when (start - p) < size, unsigned.
extern std::atomic<uintptr_t> g_main_thread_stack_start;
extern std::atomic<uintptr_t> g_main_thread_stack_size;

// The process-wide arena of GcAllocateVariableSize and of types allocated only on the main
// thread: the main thread's arena 4. Null until the heap is set up.
extern GcArena* g_variable_size_arena;

// Backing-store services. Each works on a block of the calling thread's heap, given by its
// payload; sizes are payload bytes. All blocks stay zeroed beyond what their owners wrote.
// True when the block now has `new_payload_size` bytes: the block ends the current area and the
// area has room, or a large object's mapping has room.
bool GcExpandBackingInPlace(void* payload, uint64_t new_payload_size);
// True when the block now has `new_payload_size` bytes; the bytes given up are zeroed and become
// free again (the area's tail) or a free entry. False, changing nothing, while the thread forbids
// freeing backings (during pre-finalizers and the sweep, among others).
bool GcShrinkBackingInPlace(void* payload, uint64_t new_payload_size);
// Frees a block at once: the area takes it back when it ends the area, a large object's page is
// unmapped, any other block becomes a zeroed free entry that the arena hands out again. Raises
// the type's vector likelihood counter, so that later backings of the type go to a fresh vector
// arena. A call while the thread forbids freeing backings is a fatal trap (callers ask first).
void GcFreeBackingPromptly(void* payload);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_HEAP_GC_THREAD_DATA_H_
