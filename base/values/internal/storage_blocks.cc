#include "base/values/internal/storage_blocks.h"

#include <new>

namespace base::internal {

// The cache starts as if full, so the thread's first free takes the slow path, which arms the
// end-of-thread release before anything is cached.
constinit thread_local StorageBlockCache t_storage_block_cache = {{}, kStorageCacheBytesLimit};

namespace {

static_assert(kMaxCachedStorageBytes % kStorageBlockGranule == 0);
static_assert(kStorageBlockGranule >= sizeof(void*), "a free block holds the next one's address");

// Set once the thread's end-of-thread release is registered.
constinit thread_local bool t_release_armed = false;

// Hands the thread's cached blocks back to the heap when the thread ends, and sends every later
// free of the thread (from other end-of-thread code) to the heap.
struct CacheRelease {
  ~CacheRelease() {
    StorageBlockCache& cache = t_storage_block_cache;
    cache.cached_bytes = kStorageCacheBytesLimit;  // full for good: t_release_armed stays set
    for (size_t index = 1; index < kStorageClasses; ++index) {
      void* block = cache.heads[index];
      cache.heads[index] = nullptr;
      while (block != nullptr) {
        void* const next = *static_cast<void**>(block);
        DeleteStorageBlock(block, index * kStorageBlockGranule);
        block = next;
      }
    }
  }
  bool armed = false;
};
thread_local CacheRelease t_release;

}  // namespace

void* AllocateStorageBlockFromHeap(size_t index) {
  return ::operator new(index* kStorageBlockGranule);
}

void FreeStorageBlockToHeap(void* block, size_t index) {
  if (!t_release_armed) {
    t_release_armed = true;
    t_release.armed = true;  // the first use registers the release with the thread
    StorageBlockCache& cache = t_storage_block_cache;
    cache.cached_bytes = index * kStorageBlockGranule;
    *static_cast<void**>(block) = nullptr;
    cache.heads[index] = block;
    return;
  }
  DeleteStorageBlock(block, index * kStorageBlockGranule);
}

size_t CachedStorageBlocks(size_t bytes) {
  const size_t index = (bytes + kStorageBlockGranule - 1) / kStorageBlockGranule;
  if (index >= kStorageClasses) return 0;
  size_t count = 0;
  for (void* block = t_storage_block_cache.heads[index]; block != nullptr;
       block = *static_cast<void**>(block)) {
    ++count;
  }
  return count;
}

}  // namespace base::internal
