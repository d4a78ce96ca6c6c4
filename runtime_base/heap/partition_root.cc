#include "runtime_base/heap/partition_root.h"

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "base/check/check.h"
#include "base/process/memory_exhaustion.h"
#include "runtime_base/heap/internal/aligned_mapping.h"
#include "runtime_base/heap/process_memory_bound.h"

namespace runtime_base {

namespace {

// Stands in as the active span of every bucket that has none yet: its free list is always empty,
// so the fast path falls into the slow path without testing for null.
constinit PartitionPageMetadata g_sentinel_span = {};

constexpr uint64_t RoundUp(uint64_t value, uint64_t unit) {
  return (value + unit - 1) & ~(unit - 1);
}

// The smallest size that lookup entry `entry` receives (see PartitionBucketEntry): for orders
// above 4, the size whose top bit is bit order - 1 and whose next three bits are the sub-index;
// for the orders below, the sub-index is the size's low bits. Above order 64 the size no longer
// fits 64 bits.
constexpr uint64_t SmallestSizeOfEntry(size_t entry, bool* fits) {
  size_t order = entry / 8;
  uint64_t sub_index = entry % 8;
  *fits = order <= 64;
  if (!*fits) return 0;
  if (order == 0) return 0;
  if (order <= 4) return order == 4 ? 8 + sub_index : sub_index;
  return (uint64_t{1} << (order - 1)) + sub_index * (uint64_t{1} << (order - 4));
}

// Spans are whole pairs of partition pages and start at an even page, so that the metadata
// entries of a span's first two pages fill one cache line: the line the lock holder writes for
// one span (its free list and count) is never the line of another span's entries, which threads
// read before they take the lock.
constexpr uint64_t kSpanPageGrain = kCacheLineSize / sizeof(PartitionPageMetadata);

// Picks the span length, in partition pages, that wastes at most 1/64 of the span on the slot
// size's remainder (or the least wasteful length), keeping the slot count in 16 bits.
constexpr void ChooseSpan(uint32_t slot_size, uint8_t* system_pages, uint16_t* slots) {
  uint64_t best_pages = 0;
  uint64_t best_waste = ~uint64_t{0};
  for (uint64_t pages = kSpanPageGrain; pages * 4 <= 255; pages += kSpanPageGrain) {
    uint64_t bytes = pages * kPartitionPageSize;
    if (bytes < slot_size) continue;
    uint64_t count = bytes / slot_size;
    if (count > 32767) break;
    uint64_t waste = bytes - count * slot_size;
    if (waste * 64 <= bytes) {
      best_pages = pages;
      break;
    }
    // Compare waste per byte of span: waste / bytes < best_waste / best_bytes.
    if (best_pages == 0 || waste * (best_pages * kPartitionPageSize) < best_waste * bytes) {
      best_pages = pages;
      best_waste = waste;
    }
  }
  *system_pages = static_cast<uint8_t>(best_pages * 4);
  *slots = static_cast<uint16_t>(best_pages * kPartitionPageSize / slot_size);
}

}  // namespace

constexpr PartitionRoot::PartitionRoot(ConstructTag, const char* root_name) : name(root_name) {
  for (int order = 0; order <= kMaxOrder; ++order) {
    order_shift[order] = order > 4 ? order - 4 : 0;
    order_mask[order] = order > 4 ? (uint64_t{1} << (order - 4)) - 1 : 0;
  }
  direct_map_bucket = PartitionBucket{&g_sentinel_span, 0, 0, 1};
  for (size_t entry = 0; entry < kBucketLookupEntries; ++entry) {
    bool fits = false;
    uint64_t smallest = SmallestSizeOfEntry(entry, &fits);
    if (!fits || smallest > kMaxBucketedSize) {
      bucket_lookup[entry] = &direct_map_bucket;
      continue;
    }
    // Slots are 16-byte aligned and at least 16 bytes.
    uint32_t slot_size = static_cast<uint32_t>(smallest < 16 ? 16 : RoundUp(smallest, 16));
    if (bucket_count == 0 || buckets[bucket_count - 1].slot_size < slot_size) {
      PartitionBucket& bucket = buckets[bucket_count++];
      bucket.active_span = &g_sentinel_span;
      bucket.slot_size = slot_size;
      ChooseSpan(slot_size, &bucket.system_pages_per_span, &bucket.slots_per_span);
    }
    bucket_lookup[entry] = &buckets[bucket_count - 1];
  }
}

namespace internal {
constinit PartitionRoot g_general_partition(PartitionRoot::ConstructTag{}, "general");
constinit PartitionRoot g_vector_buffer_partition(PartitionRoot::ConstructTag{}, "buffer");
}  // namespace internal

constinit PartitionHooks g_partition_hooks;

void SetPartitionHooks(PartitionAllocationHook allocation_hook, PartitionFreeHook free_hook) {
  g_partition_hooks.allocation.store(allocation_hook, std::memory_order_relaxed);
  g_partition_hooks.free.store(free_hook, std::memory_order_relaxed);
}

namespace {

MappingHeader* HeaderOf(const void* address) {
  return reinterpret_cast<MappingHeader*>(reinterpret_cast<uintptr_t>(address) & ~kSuperPageMask);
}

uintptr_t SpanAddress(const PartitionPageMetadata* span) {
  uintptr_t value = reinterpret_cast<uintptr_t>(span);
  uintptr_t super_page = value & ~kSuperPageMask;
  uintptr_t index = (value - super_page - kPartitionMetadataOffset) / sizeof(PartitionPageMetadata);
  return super_page + index * kPartitionPageSize;
}

// The leak checker does not scan anonymous mappings: the partitions' mappings are handed to it as
// roots, so that what their blocks point to (the arguments a style value's buffer holds, say) is
// not reported while the mapping lives. Free-list links are stored byte-swapped and root nothing.
uintptr_t MapAligned(uint64_t size) {
  uintptr_t start = internal::MapAlignedOrExit(size, kSuperPageSize);
#if defined(__SANITIZE_ADDRESS__)
  __lsan_register_root_region(reinterpret_cast<void*>(start), size);
#endif
  return start;
}

void UnmapDirectMapping(MappingHeader* header) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_unregister_root_region(header, header->mapping_size);
#endif
  munmap(header, header->mapping_size);
}

void AddSuperPage(PartitionRoot* root) {
  uintptr_t start = MapAligned(kSuperPageSize);
  auto* header = reinterpret_cast<MappingHeader*>(start);
  header->root = root;
  header->mapping_size = kSuperPageSize;
  header->slot_size = 0;
  // Page 0 holds the header and the metadata; spans start at the first page of the grain after
  // it.
  root->next_partition_page = start + kSpanPageGrain * kPartitionPageSize;
  root->next_partition_page_end = start + kSuperPageSize;
  ++root->super_page_count;
  // Its spans are touched as they are used, so the reading after it sees the pages before.
  NoteProcessMemoryGrowth(kPartitionedMemoryName, kSuperPageSize);
}

PartitionPageMetadata* CarveSpan(PartitionRoot* root, PartitionBucket* bucket) {
  uintptr_t pages = bucket->system_pages_per_span / 4;
  uintptr_t bytes = pages * kPartitionPageSize;
  if (root->next_partition_page == 0 ||
      root->next_partition_page + bytes > root->next_partition_page_end) {
    AddSuperPage(root);
  }
  uintptr_t address = root->next_partition_page;
  root->next_partition_page += bytes;
  PartitionPageMetadata* span = PartitionPageMetadataOf(reinterpret_cast<void*>(address));
  for (uintptr_t i = 0; i < pages; ++i) {
    span[i] = PartitionPageMetadata{};
    span[i].span_start_offset = static_cast<uint16_t>(i);
    span[i].empty_cache_index = -1;
  }
  span->bucket = bucket;
  span->unprovisioned_slots = bucket->slots_per_span;
  span->next_span = &g_sentinel_span;
  return span;
}

// Puts the slots up to the end of the next system page on the free list, in address order, so
// that a new span touches its memory only as it is used.
void ProvisionSlots(PartitionPageMetadata* span) {
  const PartitionBucket* bucket = span->bucket;
  uint32_t slot_size = bucket->slot_size;
  uint32_t first = bucket->slots_per_span - span->unprovisioned_slots;
  uintptr_t start = SpanAddress(span) + static_cast<uintptr_t>(first) * slot_size;
  uintptr_t limit = RoundUp(start + slot_size, kSystemPageSize);
  uint32_t count = static_cast<uint32_t>((limit - start) / slot_size);
  if (count > span->unprovisioned_slots) count = span->unprovisioned_slots;
  for (uint32_t k = 0; k < count; ++k) {
    uintptr_t slot = start + static_cast<uintptr_t>(k) * slot_size;
    void* next = k + 1 < count ? reinterpret_cast<void*>(slot + slot_size) : nullptr;
    EncodeFreelistLink(reinterpret_cast<void*>(slot), next);
  }
  span->freelist_head = reinterpret_cast<void*>(start);
  span->unprovisioned_slots = static_cast<uint16_t>(span->unprovisioned_slots - count);
}

// The first span of the bucket's list with room, made the active span; full spans met on the
// way leave the list and get a negative count, so that their next free comes to the slow path.
PartitionPageMetadata* FindSpanWithRoom(PartitionRoot* root, PartitionBucket* bucket) {
  PartitionPageMetadata* span = bucket->active_span;
  while (span != &g_sentinel_span) {
    if (span->freelist_head != nullptr || span->unprovisioned_slots != 0) break;
    PartitionPageMetadata* next = span->next_span;
    KILN_DCHECK(span->used_slots > 0, "a listed span without room must be full");
    span->used_slots = static_cast<int16_t>(-span->used_slots);
    span->next_span = nullptr;
    span = next;
  }
  if (span == &g_sentinel_span) span = CarveSpan(root, bucket);
  bucket->active_span = span;
  return span;
}

// Optimization: a large direct mapping (a token buffer of a sheet of megabytes, a big vector) is
// mostly filled front to back right after it is made; backed by huge pages it faults once per
// 2 MiB instead of once per 4 KiB, and gives its memory back as quickly. A kernel without them
// ignores the request. Below this size the rounding to 2 MiB would cost more than it saves.
constexpr uint64_t kHugePageMappingSize = uint64_t{8} << 20;

void* MapDirectly(PartitionRoot* root, uint64_t size) {
  if (size > kMaxDirectMappedSize) base::AbortOnMemoryExhaustion(size);
  uint64_t slot_size = RoundUp(size == 0 ? 1 : size, kSystemPageSize);
  uint64_t mapping_size = kPartitionPageSize + slot_size;
  // The slot's room is reserved until the out-of-line path, after the lock, has written it in
  // (CommitDirectMapping); a process without room ends here.
  ReserveProcessMemory(kPartitionedMemoryName, slot_size);
  uintptr_t start = MapAligned(mapping_size);
  if (mapping_size >= kHugePageMappingSize) {
    madvise(reinterpret_cast<void*>(start), mapping_size, MADV_HUGEPAGE);
  }
  auto* header = reinterpret_cast<MappingHeader*>(start);
  header->root = root;
  header->mapping_size = mapping_size;
  header->slot_size = slot_size;
  void* slot = reinterpret_cast<void*>(start + kPartitionPageSize);
  PartitionPageMetadata* span = PartitionPageMetadataOf(slot);
  *span = PartitionPageMetadata{};
  span->used_slots = 1;
  span->empty_cache_index = -1;
  span->bucket = &root->direct_map_bucket;
  root->direct_mapped_bytes += slot_size;
  return slot;
}

void Decommit(PartitionPageMetadata* span) {
  const PartitionBucket* bucket = span->bucket;
  madvise(reinterpret_cast<void*>(SpanAddress(span)),
          static_cast<size_t>(bucket->system_pages_per_span) * kSystemPageSize, MADV_DONTNEED);
  span->freelist_head = nullptr;
  span->unprovisioned_slots = bucket->slots_per_span;
}

uint64_t SpanBytes(const PartitionPageMetadata* span) {
  return static_cast<uint64_t>(span->bucket->system_pages_per_span) * kSystemPageSize;
}

// Takes the span at `index` out of the empty-span cache; if it is still empty, its memory goes
// back to the operating system.
void EvictEmptySpan(PartitionRoot* root, uint32_t index) {
  PartitionPageMetadata* span = root->empty_spans[index];
  root->empty_spans[index] = nullptr;
  root->empty_span_bytes -= SpanBytes(span);
  span->empty_cache_index = -1;
  if (span->used_slots == 0) Decommit(span);
}

// Keeps the latest empty spans ready for reuse, within the cache's count and bytes; the oldest
// make room. A span emptied again while cached moves to the newest place. Spans reused since
// they were cached still count until they leave, so the bytes kept committed and empty never
// pass the limit.
void CacheEmptySpan(PartitionRoot* root, PartitionPageMetadata* span) {
  uint64_t bytes = SpanBytes(span);
  if (span->empty_cache_index >= 0) {
    root->empty_spans[span->empty_cache_index] = nullptr;
    root->empty_span_bytes -= bytes;
    span->empty_cache_index = -1;
  }
  uint32_t index = root->empty_span_index;
  if (root->empty_spans[index] != nullptr) EvictEmptySpan(root, index);
  for (uint32_t k = (index + 1) % kEmptySpanCacheSize;
       root->empty_span_bytes + bytes > kEmptySpanCacheBytes && k != index;
       k = (k + 1) % kEmptySpanCacheSize) {
    if (root->empty_spans[k] != nullptr) EvictEmptySpan(root, k);
  }
  root->empty_spans[index] = span;
  root->empty_span_bytes += bytes;
  span->empty_cache_index = static_cast<int16_t>(index);
  root->empty_span_index = (index + 1) % kEmptySpanCacheSize;
}

}  // namespace

void* PartitionAllocSlowPath(PartitionRoot* root, int flags, uint64_t size,
                             PartitionBucket* bucket) {
  (void)flags;
  if (bucket->system_pages_per_span == 0) return MapDirectly(root, size);
  PartitionPageMetadata* span = FindSpanWithRoom(root, bucket);
  if (span->freelist_head == nullptr) ProvisionSlots(span);
  void* slot = span->freelist_head;
  span->freelist_head = DecodeFreelistLink(slot);
  ++span->used_slots;
  return slot;
}

void PartitionFreeSlowPath(PartitionRoot* root, PartitionPageMetadata* span) {
  PartitionBucket* bucket = span->bucket;
  if (bucket->system_pages_per_span == 0) {
    MappingHeader* header = HeaderOf(span);
    root->direct_mapped_bytes -= header->slot_size;
    UnmapDirectMapping(header);
    return;
  }
  if (span->used_slots < 0) {
    // The span was full: the fast path took one from its negated count.
    span->used_slots = static_cast<int16_t>(-span->used_slots - 2);
    span->next_span = bucket->active_span;
    bucket->active_span = span;
    if (span->used_slots > 0) return;
  }
  CacheEmptySpan(root, span);
}

namespace {

// After the lock: makes a new direct mapping resident when the process has a memory bound, so
// that later readings of the resident size see it, then gives back its reservation (MapDirectly).
// Without a bound the pages stay untouched until used.
void CommitDirectMapping(void* slot) {
  uint64_t slot_size = HeaderOf(slot)->slot_size;
  if (ProcessMemoryBound() != 0) madvise(slot, slot_size, MADV_POPULATE_WRITE);
  ReleaseProcessMemory(slot_size);
}

}  // namespace

void* PartitionAllocateOutOfLine(PartitionRoot* root, uint64_t size, const char* type_name,
                                 PartitionBucket* bucket, PartitionLockState lock_state) {
  if (lock_state == PartitionLockState::kUntried) {
    root->lock.Acquire();
  } else if (lock_state == PartitionLockState::kFoundHeld) {
    root->lock.AcquireContended();
  }
  PartitionPageMetadata* span = bucket->active_span;
  void* slot = span->freelist_head;
  if (slot != nullptr) {
    PartitionTakeFreeSlot(span, slot);
  } else {
    slot = PartitionAllocSlowPath(root, 0, size, bucket);
  }
  PartitionAllocationHook hook = g_partition_hooks.allocation.load(std::memory_order_relaxed);
  root->lock.Release();
  if (bucket->system_pages_per_span == 0) CommitDirectMapping(slot);
  if (hook != nullptr) hook(slot, size, type_name);
  return slot;
}

void PartitionFreeOutOfLine(PartitionRoot* root, void* slot, PartitionLockState lock_state) {
  if (lock_state == PartitionLockState::kUntried) {
    PartitionFreeHook hook = g_partition_hooks.free.load(std::memory_order_relaxed);
    if (hook != nullptr) hook(slot);
  }
  PartitionPageMetadata* span = PartitionSpanOf(slot);
  if (lock_state == PartitionLockState::kUntried) {
    root->lock.Acquire();
  } else if (lock_state == PartitionLockState::kFoundHeld) {
    root->lock.AcquireContended();
  }
  if (PartitionGiveBackSlot(span, slot)) PartitionFreeSlowPath(root, span);
  root->lock.Release();
}

uint64_t PartitionSlotSize(const void* slot) {
  const PartitionPageMetadata* span = PartitionSpanOf(slot);
  if (span->bucket->system_pages_per_span == 0) return HeaderOf(slot)->slot_size;
  return span->bucket->slot_size;
}

void PartitionReleaseEmptySpans(PartitionRoot* root) {
  SpinLockGuard guard(&root->lock);
  for (uint32_t index = 0; index < kEmptySpanCacheSize; ++index) {
    if (root->empty_spans[index] != nullptr) EvictEmptySpan(root, index);
  }
}

uint64_t PartitionEmptySpanBytes(PartitionRoot* root) {
  SpinLockGuard guard(&root->lock);
  return root->empty_span_bytes;
}

uint64_t PartitionSuperPageCount(PartitionRoot* root) {
  SpinLockGuard guard(&root->lock);
  return root->super_page_count;
}

uint64_t PartitionDirectMappedBytes(PartitionRoot* root) {
  SpinLockGuard guard(&root->lock);
  return root->direct_mapped_bytes;
}

}  // namespace runtime_base
