// A per-thread cache of the heap blocks that hold the elements of lists and the entries of
// dictionaries, and the allocator that `Value`'s containers use through it.
//
//   void* block = base::internal::AllocateStorageBlock(bytes);   // any thread
//   ...
//   base::internal::FreeStorageBlock(block, bytes);              // any thread, same size
//
// A tree read from a document is thousands of small element arrays made and freed together, and
// the same shapes recur from tree to tree. Each thread keeps one free list per size class of
// kStorageBlockGranule bytes (up to kMaxCachedStorageBytes): a free pushes the block on the
// freeing thread's list, an allocation pops one from its own, and only an empty list goes to
// operator new. Every block is an ordinary heap block of its class's size, so a block made on one
// thread and freed on another simply joins the other thread's cache; no thread ever touches
// another's lists. A thread caches at most kStorageCacheBytesLimit bytes (beyond that frees go
// straight back to the heap) and hands its cached blocks back when it ends; frees after that go
// to the heap too. Larger blocks and sanitizer builds (whose checks want every block handed back
// at once) use operator new and delete directly.

#ifndef BASE_VALUES_INTERNAL_STORAGE_BLOCKS_H_
#define BASE_VALUES_INTERNAL_STORAGE_BLOCKS_H_

#include <stddef.h>

#include <compare>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

namespace base::internal {

inline constexpr size_t kStorageBlockGranule = 16;
inline constexpr size_t kMaxCachedStorageBytes = 2048;
inline constexpr size_t kStorageClasses = kMaxCachedStorageBytes / kStorageBlockGranule + 1;
inline constexpr size_t kStorageCacheBytesLimit = size_t{1} << 23;

constexpr bool UsesStorageCache(size_t bytes) {
#if defined(KILN_SANITIZER_BUILD)
  (void)bytes;
  return false;
#else
  return bytes > 0 && bytes <= kMaxCachedStorageBytes;
#endif
}

// One thread's cache: the free lists, linked through each block's first word, and the bytes they
// hold. `cached_bytes` reads as full before the thread's first free and after the thread has
// ended, so those frees take the slow path.
struct StorageBlockCache {
  void* heads[kStorageClasses];
  size_t cached_bytes;
};

extern constinit thread_local StorageBlockCache t_storage_block_cache;

// Gives a block back to the heap, with its size where the compiler has sized deallocation.
inline void DeleteStorageBlock(void* block, size_t bytes) {
#if defined(__cpp_sized_deallocation)
  ::operator delete(block, bytes);
#else
  (void)bytes;
  ::operator delete(block);
#endif
}

// The slow paths: a new block of class `index` from the heap, and a free the cache has no room
// for (the thread's first free arms its end-of-thread release and caches the block).
void* AllocateStorageBlockFromHeap(size_t index);
void FreeStorageBlockToHeap(void* block, size_t index);

// The number of blocks of the size class of `bytes` cached by the calling thread (for tests).
size_t CachedStorageBlocks(size_t bytes);

inline void* AllocateStorageBlock(size_t bytes) {
  if (!UsesStorageCache(bytes)) return ::operator new(bytes);
  const size_t index = (bytes + kStorageBlockGranule - 1) / kStorageBlockGranule;
  StorageBlockCache& cache = t_storage_block_cache;
  void* const head = cache.heads[index];
  if (head == nullptr) return AllocateStorageBlockFromHeap(index);
  void* const next = *static_cast<void**>(head);
  cache.heads[index] = next;
  cache.cached_bytes -= index * kStorageBlockGranule;
  // Optimization: the next block of the class is fetched while this one is used, so the next
  // allocation does not wait on the link in its first word (freed blocks have mostly left the
  // nearest caches). A prefetch of the null end of the list does nothing.
  __builtin_prefetch(next, 1);
  return head;
}

inline void FreeStorageBlock(void* block, size_t bytes) {
  if (!UsesStorageCache(bytes)) {
    DeleteStorageBlock(block, bytes);
    return;
  }
  const size_t index = (bytes + kStorageBlockGranule - 1) / kStorageBlockGranule;
  StorageBlockCache& cache = t_storage_block_cache;
  const size_t block_bytes = index * kStorageBlockGranule;
  if (cache.cached_bytes + block_bytes > kStorageCacheBytesLimit) {
    FreeStorageBlockToHeap(block, index);
    return;
  }
  *static_cast<void**>(block) = cache.heads[index];
  cache.heads[index] = block;
  cache.cached_bytes += block_bytes;
}

// The allocation part of the standard allocator for element type T, over the cache. Storage is
// obtained from operator new as the standard allocator's is; only when is different.
// Everything but the constructors, which a specialisation of the standard allocator declares
// itself.
template <typename T>
struct CachedStorageAllocation {
  using value_type = T;
  using size_type = size_t;
  using difference_type = ptrdiff_t;
  using propagate_on_container_move_assignment = std::true_type;
  using is_always_equal = std::true_type;

  friend constexpr bool operator==(const CachedStorageAllocation&,
                                   const CachedStorageAllocation&) noexcept {
    return true;
  }

  [[nodiscard]] T* allocate(size_t count) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    if (count > static_cast<size_t>(-1) / 2 / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateStorageBlock(count * sizeof(T)));
  }
  void deallocate(T* block, size_t count) { FreeStorageBlock(block, count * sizeof(T)); }
};

// The whole allocator over the cache, for containers that name their allocator.
template <typename T>
struct CachedStorageAllocator : CachedStorageAllocation<T> {
  constexpr CachedStorageAllocator() noexcept = default;
  template <typename U>
  constexpr CachedStorageAllocator(const CachedStorageAllocator<U>&) noexcept {}
};

// The text of string values and dictionary keys: a standard string whose heap buffer (a text
// longer than the inline capacity) comes from the cache. A document's texts are freed and read
// again in their thousands, as its element blocks are.
using CachedString = std::basic_string<char, std::char_traits<char>, CachedStorageAllocator<char>>;

// Comparisons with standard strings, as between two standard strings (found by argument-dependent
// lookup; the reversed forms follow).
inline bool operator==(const CachedString& a, const std::string& b) {
  return std::string_view(a) == std::string_view(b);
}
inline std::strong_ordering operator<=>(const CachedString& a, const std::string& b) {
  return std::string_view(a) <=> std::string_view(b);
}

}  // namespace base::internal

#endif  // BASE_VALUES_INTERNAL_STORAGE_BLOCKS_H_
