// The partitioned allocator's data: address geometry, span metadata, buckets and roots, the
// allocation and free hooks, and the slow paths the inline fast paths fall back on.
//
//   PartitionRoot* root = runtime_base::GeneralPartition();
//   size_t entry = runtime_base::PartitionBucketEntry(root, size);   // 0..520
//   PartitionBucket* bucket = root->bucket_lookup[entry];            // smallest slot >= size
//
// Memory comes in 2 MiB super pages aligned to 2 MiB, each holding 128 partition pages of
// 16 KiB. Partition page 0 of a super page holds the super page's header and, from 4 KiB on, one
// 32-byte PartitionPageMetadata entry per partition page, so a free finds its span's metadata
// from the slot address alone. A span is one or more consecutive partition pages holding slots of
// one bucket; its first page's entry describes it. Free slots are linked through their first 8
// bytes, each link stored byte-swapped. Requests above the largest bucket are mapped directly,
// each in a super-page-aligned mapping of its own, through the direct-map bucket (0 system pages
// per span). Every root is shared by all threads: its buckets, spans and free lists change only
// under its spin lock, and the slow paths are entered and left with the lock held.

#ifndef RUNTIME_BASE_HEAP_PARTITION_ROOT_H_
#define RUNTIME_BASE_HEAP_PARTITION_ROOT_H_

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "base/check/check.h"
#include "runtime_base/heap/spin_lock.h"

namespace runtime_base {

inline constexpr uintptr_t kSuperPageSize = uintptr_t{1} << 21;
inline constexpr uintptr_t kSuperPageMask = kSuperPageSize - 1;
inline constexpr uintptr_t kPartitionPageShift = 14;
inline constexpr uintptr_t kPartitionPageSize = uintptr_t{1} << kPartitionPageShift;
inline constexpr uintptr_t kPartitionPagesPerSuperPage = 128;
inline constexpr uintptr_t kSystemPageSize = 4096;
inline constexpr uintptr_t kPartitionMetadataOffset = 4096;
inline constexpr size_t kBucketLookupEntries = 521;  // order 0..64 times 8, plus the carry
inline constexpr int kMaxOrder = 64;
// The largest slot served from spans; larger requests are mapped directly.
inline constexpr uint32_t kMaxBucketedSize = 983040;
// Direct mappings above this size are refused as exhaustion.
inline constexpr uint64_t kMaxDirectMappedSize = uint64_t{1} << 40;
// Emptied spans stay committed for reuse, the latest first, up to this many spans and bytes;
// older ones give their memory back. A sheet or document freed by one collection empties
// megabytes of spans at once, which the next one of its kind fills again.
inline constexpr size_t kEmptySpanCacheSize = 1024;
inline constexpr uint64_t kEmptySpanCacheBytes = uint64_t{16} << 20;
static_assert(kEmptySpanCacheSize <= 32767, "cache places fit the metadata's 16-bit index");
inline constexpr size_t kCacheLineSize = 64;

struct PartitionBucket;

struct PartitionPageMetadata {
  void* freelist_head;         // first free slot (its link byte-swapped), or null
  int16_t used_slots;          // slots handed out; negative while the span is full
  uint16_t span_start_offset;  // partition pages back to the span's first page
  // The rest belongs to the slow paths.
  uint16_t unprovisioned_slots;  // slots at the span's end not yet on the free list
  int16_t empty_cache_index;     // place in the root's empty-span cache, -1 when none
  PartitionBucket* bucket;
  PartitionPageMetadata* next_span;  // in the bucket's list of spans that may have room
};
static_assert(sizeof(PartitionPageMetadata) == 32, "metadata entries are 32 bytes");

struct PartitionBucket {
  PartitionPageMetadata* active_span;  // serves allocations; never null
  uint32_t slot_size;
  uint8_t system_pages_per_span;  // 0 for the direct-map bucket
  uint16_t slots_per_span;
};

inline constexpr size_t kMaxBuckets = 128;

// A root's tables and buckets are complete at compile time (its constructor runs in constant
// initialisation), so allocation works before any start-up code has run.
//
// Note: the lock has a cache line of its own. Every allocation reads the tables before it takes
// the lock; sharing a line with them, each such read would pull the line away from the thread
// that holds or is about to take the lock.
struct alignas(kCacheLineSize) PartitionRoot {
  struct ConstructTag {};
  constexpr PartitionRoot(ConstructTag, const char* root_name);
  PartitionRoot(const PartitionRoot&) = delete;
  PartitionRoot& operator=(const PartitionRoot&) = delete;

  alignas(kCacheLineSize) SpinLock lock;
  alignas(kCacheLineSize) uint64_t order_shift[kMaxOrder + 1] = {};
  uint64_t order_mask[kMaxOrder + 1] = {};
  PartitionBucket* bucket_lookup[kBucketLookupEntries] = {};
  // The rest belongs to the slow paths.
  const char* name = nullptr;
  uint32_t bucket_count = 0;
  PartitionBucket buckets[kMaxBuckets] = {};
  PartitionBucket direct_map_bucket = {};
  uintptr_t next_partition_page = 0;      // where the next span is carved
  uintptr_t next_partition_page_end = 0;  // the end of the current super page
  PartitionPageMetadata* empty_spans[kEmptySpanCacheSize] = {};
  uint32_t empty_span_index = 0;  // the next place written, holding the oldest entry
  uint64_t empty_span_bytes = 0;  // bytes of the spans the cache holds
  uint64_t super_page_count = 0;
  uint64_t direct_mapped_bytes = 0;
};

static_assert(offsetof(PartitionRoot, order_shift) == kCacheLineSize,
              "the lock's cache line holds nothing else");

// The header at the start of every super page and of every direct mapping.
struct MappingHeader {
  PartitionRoot* root;
  uint64_t mapping_size;  // bytes mapped from this header on
  uint64_t slot_size;     // a direct mapping's usable size; 0 for a super page of spans
};

using PartitionAllocationHook = void (*)(void* slot, uint64_t size, const char* type_name);
using PartitionFreeHook = void (*)(void* slot);

// Set and cleared by whoever watches allocations (memory profiling, tests); read by every
// allocation and free. The free hook is shared by all partitions. The two share a cache line
// with nothing else, so that the reads of every thread find it in their caches.
struct alignas(kCacheLineSize) PartitionHooks {
  std::atomic<PartitionAllocationHook> allocation{nullptr};
  std::atomic<PartitionFreeHook> free{nullptr};
};
extern PartitionHooks g_partition_hooks;
void SetPartitionHooks(PartitionAllocationHook allocation_hook, PartitionFreeHook free_hook);

// The general partition (engine records, per-thread cells) and the buffer partition (vector and
// hash-table buffers, string-building buffers).
namespace internal {
extern PartitionRoot g_general_partition;
extern PartitionRoot g_vector_buffer_partition;
}  // namespace internal
inline PartitionRoot* GeneralPartition() { return &internal::g_general_partition; }
inline PartitionRoot* VectorBufferPartition() { return &internal::g_vector_buffer_partition; }

// The bucket lookup entry for a request size: order x 8 + sub-index + carry.
inline size_t PartitionBucketEntry(const PartitionRoot* root, uint64_t size) {
  int order = size == 0 ? 0 : 64 - __builtin_clzll(size);
  uint64_t sub_index = (size >> root->order_shift[order]) & 7;
  uint64_t carry = (size & root->order_mask[order]) != 0 ? 1 : 0;
  return static_cast<size_t>(order) * 8 + sub_index + carry;
}

// The metadata entry of the partition page holding `address`, and the first entry of its span.
inline PartitionPageMetadata* PartitionPageMetadataOf(const void* address) {
  uintptr_t value = reinterpret_cast<uintptr_t>(address);
  uintptr_t super_page = value & ~kSuperPageMask;
  uintptr_t index = (value >> kPartitionPageShift) & (kPartitionPagesPerSuperPage - 1);
  return reinterpret_cast<PartitionPageMetadata*>(super_page + kPartitionMetadataOffset +
                                                  sizeof(PartitionPageMetadata) * index);
}
inline PartitionPageMetadata* PartitionSpanOf(const void* address) {
  PartitionPageMetadata* page = PartitionPageMetadataOf(address);
  return page - page->span_start_offset;
}

inline void* DecodeFreelistLink(void* slot) {
  return reinterpret_cast<void*>(__builtin_bswap64(*static_cast<uint64_t*>(slot)));
}
inline void EncodeFreelistLink(void* slot, void* next) {
  *static_cast<uint64_t*>(slot) = __builtin_bswap64(reinterpret_cast<uint64_t>(next));
}

// With the root's lock held: pops `slot`, the head of `span`'s free list, and counts it used.
//
// Optimization: the count is read with the slot's link, before the entry is written, as a free
// does.
inline void PartitionTakeFreeSlot(PartitionPageMetadata* span, void* slot) {
  int used_slots = span->used_slots + 1;
  void* next = DecodeFreelistLink(slot);
  span->used_slots = static_cast<int16_t>(used_slots);
  span->freelist_head = next;
  // Optimization: slots that a collection freed in bulk lie on the free list in no useful order
  // and are long out of the cache by the time they are handed out again; asking for the next one
  // now lets its link arrive before the next allocation of this size reads it. Prefetching null
  // does nothing.
  __builtin_prefetch(next, 1);
}

// With the root's lock held: pushes `slot` onto `span`'s free list and counts it free; true when
// the count is now 0 or below, which the free slow path handles. Freeing the slot that heads the
// list (a double free in a row) is a fatal trap, before anything changes.
//
// Optimization: the head and the count are both read before anything is written; read after the
// writes to the same entry, the count's read waited on them, on the path to the lock's release.
inline bool PartitionGiveBackSlot(PartitionPageMetadata* span, void* slot) {
  void* head = span->freelist_head;
  int used_slots = span->used_slots - 1;
  KILN_CHECK(head != slot, "partitioned allocator: slot freed twice in a row");
  span->used_slots = static_cast<int16_t>(used_slots);
  EncodeFreelistLink(slot, head);
  span->freelist_head = slot;
  return used_slots <= 0;
}

// How far an inline fast path got with the root's lock before it handed over to the out-of-line
// rest of its work.
enum class PartitionLockState {
  kUntried,    // not tried (a hook is set)
  kFoundHeld,  // the first exchange found it held by another thread
  kHeld,       // held by this thread
};

// The rest of an allocation of `size` from `bucket` when a hook is set, the lock was found held
// or the active span has no free slot: takes the lock as far as `lock_state` says it is not yet
// taken, pops a slot or takes the allocation slow path, releases the lock and calls the
// allocation hook. Kept out of line so that the inline fast path holds no value across a call.
void* PartitionAllocateOutOfLine(PartitionRoot* root, uint64_t size, const char* type_name,
                                 PartitionBucket* bucket, PartitionLockState lock_state);

// The rest of a free when a hook is set (kUntried: the hook is called first), the lock was found
// held (kFoundHeld), or the slot heads its span's free list or is the span's last counted one
// (kHeld): takes the lock as far as it is not yet taken, traps on a double free in a row, pushes
// the slot, takes the free slow path when the count is now 0 or below, and releases the lock.
void PartitionFreeOutOfLine(PartitionRoot* root, void* slot, PartitionLockState lock_state);

// Entered with the root's lock held when the bucket's active span has no free slot: refills the
// active span, takes another span with room, carves a new span (from a new super page when
// needed) or maps the request directly, and returns a slot with its span's used count raised.
// Running out of address space or memory ends the process (base::AbortOnMemoryExhaustion).
// `flags` is 0 (no flag is defined yet).
void* PartitionAllocSlowPath(PartitionRoot* root, int flags, uint64_t size,
                             PartitionBucket* bucket);

// Entered with the root's lock held when a free left a span's used count at 0 or below: relinks
// a span that was full, caches an empty span (returning the oldest cached one's memory to the
// operating system), and unmaps a direct mapping.
void PartitionFreeSlowPath(PartitionRoot* root, PartitionPageMetadata* span);

// The usable size of the slot that holds `slot` (the bucket's slot size, or the direct mapping's
// page-rounded size).
uint64_t PartitionSlotSize(const void* slot);

// Gives the memory of every cached empty span back to the operating system (on memory
// pressure), and the bytes the cache holds now.
void PartitionReleaseEmptySpans(PartitionRoot* root);
uint64_t PartitionEmptySpanBytes(PartitionRoot* root);

// Super pages and direct-mapped bytes a root holds (for tests and memory reports).
uint64_t PartitionSuperPageCount(PartitionRoot* root);
uint64_t PartitionDirectMappedBytes(PartitionRoot* root);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_HEAP_PARTITION_ROOT_H_
