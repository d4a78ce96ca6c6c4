// Storage for small bound-callback states: blocks carved in order from per-thread slabs.
//
//   void* memory = base::internal::AllocateStateBlock(sizeof(State));   // any thread
//   ...
//   base::internal::FreeStateBlock(memory, sizeof(State));              // any thread
//
// Nearly every posted task is a bound state of a few dozen bytes made on one thread and freed on
// the thread that runs it, often a million at a time. Each thread keeps one open slab of
// kStateSlabBytes (aligned to its size) per size class of kStateBlockGranule bytes and hands out
// its blocks in address order; a block is never reused. A slab counts the blocks it has yet to get
// back (those handed out and not freed, plus those its thread has not handed out yet): a free
// anywhere is one atomic decrement on the slab's header, found by masking the block's address, and
// the free that takes the count to zero gives the whole slab back. A thread that ends gives up
// the blocks it has not handed out. So an allocation is a bump of a thread-local pointer, a free
// one decrement, and neither takes a lock whichever thread frees.
//
// A slab given back is kept by the thread whose free gave it back, for that thread's next new
// slabs: taking memory for a slab (an allocation aligned to its size) costs far more than the
// blocks it holds. A thread keeps up to kRetainedStateSlabs of them, and beyond that as many as it
// has itself taken since it last trimmed (TrimStateSlabCache, which a task loop calls whenever it
// runs out of work), so a loop that posts a million tasks to itself round after round reuses the
// same slabs, while the memory of a one-off burst goes back at the first trim after a quieter
// round. A thread that ends gives its kept slabs back.
//
// The price: one live block keeps its whole slab. Sizes above kMaxStateBlockBytes, alignments
// above kStateBlockGranule and sanitizer builds (whose checks want each state in its own heap
// block) use operator new and delete instead; UsesStateBlocks says which a size and alignment get,
// and a block must be freed with the size it was allocated with.

#ifndef BASE_CALLBACK_STATE_BLOCKS_H_
#define BASE_CALLBACK_STATE_BLOCKS_H_

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <new>

namespace base::internal {

inline constexpr size_t kStateSlabBytes = 4096;
inline constexpr size_t kStateBlockGranule = 16;
inline constexpr size_t kMaxStateBlockBytes = 128;
inline constexpr size_t kStateSizeClasses = kMaxStateBlockBytes / kStateBlockGranule + 1;

constexpr bool UsesStateBlocks(size_t size, size_t alignment) {
#if defined(KILN_SANITIZER_BUILD)
  (void)size;
  (void)alignment;
  return false;
#else
  return size > 0 && size <= kMaxStateBlockBytes && alignment <= kStateBlockGranule;
#endif
}

// The header at the start of every slab; the blocks follow from kStateSlabHeaderBytes on.
struct alignas(64) StateSlab {
  // Blocks still to come back (see the file comment); the slab is freed when this reaches zero.
  std::atomic<int32_t> outstanding;
};
inline constexpr size_t kStateSlabHeaderBytes = sizeof(StateSlab);

// A thread's open slab of one size class: the next block and the end of the slab.
struct StateBlockCursor {
  char* next;
  char* end;
};

extern constinit thread_local StateBlockCursor t_state_block_cursors[kStateSizeClasses];

// The slow paths: a new slab for the class of `size` (its first block is returned), and giving a
// slab back.
void* AllocateStateBlockFromNewSlab(size_t size);
void FreeStateSlab(StateSlab* slab);

// The slabs a thread keeps for reuse whatever it took itself (256 KB).
inline constexpr size_t kRetainedStateSlabs = 64;

// Gives back the calling thread's kept slabs beyond kRetainedStateSlabs or, when more, beyond the
// number of slabs it took since its last trim, and starts that count again.
void TrimStateSlabCache();
// The number of slabs the calling thread keeps for reuse.
size_t CachedStateSlabCount();

// Called with each slab's address when its last block came back, before it is kept or given
// back; null (the default) for none. Tests watch slabs with it; the hook must not allocate states.
using StateSlabReleaseHook = void (*)(const void* slab);
void SetStateSlabReleaseHook(StateSlabReleaseHook hook);

inline StateSlab* StateSlabOf(const void* block) {
  return reinterpret_cast<StateSlab*>(reinterpret_cast<uintptr_t>(block) &
                                      ~uintptr_t{kStateSlabBytes - 1});
}

inline void* AllocateStateBlock(size_t size) {
  StateBlockCursor& cursor =
      t_state_block_cursors[(size + kStateBlockGranule - 1) / kStateBlockGranule];
  const size_t block_bytes = (size + kStateBlockGranule - 1) & ~(kStateBlockGranule - 1);
  if (static_cast<size_t>(cursor.end - cursor.next) >= block_bytes) {
    void* block = cursor.next;
    cursor.next += block_bytes;
    return block;
  }
  return AllocateStateBlockFromNewSlab(size);
}

inline void FreeStateBlock(void* block) {
  StateSlab* slab = StateSlabOf(block);
  // Acquire-release: every use of the slab's blocks happens before the slab is given back.
  if (slab->outstanding.fetch_sub(1, std::memory_order_acq_rel) == 1) FreeStateSlab(slab);
}

// The allocation functions of a state type: blocks when UsesStateBlocks, else the global ones.
template <typename State>
void* AllocateState() {
  if constexpr (UsesStateBlocks(sizeof(State), alignof(State))) {
    return AllocateStateBlock(sizeof(State));
  } else {
    return ::operator new(sizeof(State));
  }
}
template <typename State>
void FreeState(void* memory) {
  if constexpr (UsesStateBlocks(sizeof(State), alignof(State))) {
    FreeStateBlock(memory);
  } else {
    ::operator delete(memory);
  }
}

}  // namespace base::internal

#endif  // BASE_CALLBACK_STATE_BLOCKS_H_
