#include "base/callback/state_blocks.h"

#include <new>

namespace base::internal {

constinit thread_local StateBlockCursor t_state_block_cursors[kStateSizeClasses] = {};

namespace {

static_assert(kStateSlabBytes % kStateBlockGranule == 0 && kStateSlabHeaderBytes < kStateSlabBytes);
static_assert((kStateSlabBytes & (kStateSlabBytes - 1)) == 0, "slabs are found by masking");

constinit std::atomic<StateSlabReleaseHook> g_release_hook{nullptr};

// Set once the thread's open slabs have been given up; later allocations of the thread (from
// other thread-exit code) each get a slab of their own.
constinit thread_local bool t_thread_ended = false;

// The slabs the thread keeps for reuse, linked through their first bytes.
struct CachedSlab {
  CachedSlab* next;
};
constinit thread_local CachedSlab* t_cached_slabs = nullptr;
constinit thread_local size_t t_cached_slab_count = 0;
// Slabs the thread has taken (new or kept) since its last trim.
constinit thread_local size_t t_slabs_taken = 0;

void* TakeSlabMemory() {
  ++t_slabs_taken;
  if (CachedSlab* cached = t_cached_slabs) {
    t_cached_slabs = cached->next;
    --t_cached_slab_count;
    return cached;
  }
  return ::operator new(kStateSlabBytes, std::align_val_t(kStateSlabBytes));
}

void DeleteSlabMemory(void* memory) {
  ::operator delete(memory, std::align_val_t(kStateSlabBytes));
}

// Gives back kept slabs until `keep` are left.
void FreeCachedSlabs(size_t keep) {
  while (t_cached_slab_count > keep) {
    CachedSlab* cached = t_cached_slabs;
    t_cached_slabs = cached->next;
    --t_cached_slab_count;
    DeleteSlabMemory(cached);
  }
}

size_t BlockBytesOfClass(size_t index) { return index * kStateBlockGranule; }

// Gives up the blocks of the thread's open slab of class `index` that were never handed out.
void CloseOpenSlab(size_t index) {
  StateBlockCursor& cursor = t_state_block_cursors[index];
  if (cursor.next != nullptr && cursor.next != cursor.end) {
    const auto unused = static_cast<int32_t>(static_cast<size_t>(cursor.end - cursor.next) /
                                             BlockBytesOfClass(index));
    StateSlab* slab = StateSlabOf(cursor.end - 1);
    if (slab->outstanding.fetch_sub(unused, std::memory_order_acq_rel) == unused) {
      FreeStateSlab(slab);
    }
  }
  cursor = StateBlockCursor{nullptr, nullptr};
}

// Closes the thread's open slabs and gives its kept ones back when the thread ends. Made on the
// thread's first new or kept slab.
struct OpenSlabCloser {
  ~OpenSlabCloser() {
    t_thread_ended = true;
    for (size_t index = 0; index < kStateSizeClasses; ++index) CloseOpenSlab(index);
    FreeCachedSlabs(0);
  }
  bool armed = false;
};
thread_local OpenSlabCloser t_closer;

}  // namespace

void* AllocateStateBlockFromNewSlab(size_t size) {
  const size_t index = (size + kStateBlockGranule - 1) / kStateBlockGranule;
  const size_t block_bytes = BlockBytesOfClass(index);
  void* memory = TakeSlabMemory();
  auto* slab = new (memory) StateSlab;
  char* first = static_cast<char*>(memory) + kStateSlabHeaderBytes;
  if (t_thread_ended) {
    slab->outstanding.store(1, std::memory_order_relaxed);
    return first;
  }
  t_closer.armed = true;  // the first use registers the closer's destructor with the thread
  const size_t blocks = (kStateSlabBytes - kStateSlabHeaderBytes) / block_bytes;
  slab->outstanding.store(static_cast<int32_t>(blocks), std::memory_order_relaxed);
  // The previous slab of the class was used up (blocks of one class are all the same size).
  StateBlockCursor& cursor = t_state_block_cursors[index];
  cursor.next = first + block_bytes;
  cursor.end = first + blocks * block_bytes;
  return first;
}

void FreeStateSlab(StateSlab* slab) {
  if (StateSlabReleaseHook hook = g_release_hook.load(std::memory_order_acquire)) hook(slab);
  slab->~StateSlab();
  if (!t_thread_ended && t_cached_slab_count < kRetainedStateSlabs + t_slabs_taken) {
    t_closer.armed = true;  // kept slabs go back when the thread ends
    t_cached_slabs = new (static_cast<void*>(slab)) CachedSlab{t_cached_slabs};
    ++t_cached_slab_count;
    return;
  }
  DeleteSlabMemory(slab);
}

void TrimStateSlabCache() {
  FreeCachedSlabs(t_slabs_taken > kRetainedStateSlabs ? t_slabs_taken : kRetainedStateSlabs);
  t_slabs_taken = 0;
}

size_t CachedStateSlabCount() { return t_cached_slab_count; }

void SetStateSlabReleaseHook(StateSlabReleaseHook hook) {
  g_release_hook.store(hook, std::memory_order_release);
}

}  // namespace base::internal
