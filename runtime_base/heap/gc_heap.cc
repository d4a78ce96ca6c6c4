// The collected heap's slow paths: pages, free space, the refill path, large objects, per-thread
// heap data, the main thread's set-up and the backing-store services.

#include <pthread.h>
#include <stddef.h>
#include <string.h>
#include <sys/mman.h>

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/memory/memory_pressure_registry.h"
#include "base/process/memory_exhaustion.h"
#include "runtime_base/heap/gc_arena.h"
#include "runtime_base/heap/gc_collector.h"
#include "runtime_base/heap/gc_page_map.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/heap/internal/aligned_mapping.h"
#include "runtime_base/heap/internal/gc_collector_internals.h"
#include "runtime_base/heap/internal/gc_free_space.h"
#include "runtime_base/heap/partition_root.h"
#include "runtime_base/heap/partitioned_allocator.h"
#include "runtime_base/heap/process_memory_bound.h"

namespace runtime_base {

namespace internal {
constinit const char g_gc_integrity_anchor = 0;
}  // namespace internal

constinit std::atomic<GcAllocationHook> g_gc_allocation_hook{nullptr};
constinit std::atomic<uintptr_t> g_main_thread_stack_start{0};
constinit std::atomic<uintptr_t> g_main_thread_stack_size{0};
constinit GcArena* g_variable_size_arena = nullptr;

namespace {

constinit pthread_t g_main_thread{};
constinit std::atomic<bool> g_heap_set_up{false};
constinit GcThreadData* g_main_thread_data = nullptr;
// The heap data attached on the calling thread (its own), for the memory-pressure listener.
constinit thread_local GcThreadData* t_attached_data = nullptr;

constexpr uint64_t RoundUp(uint64_t value, uint64_t unit) {
  return (value + unit - 1) & ~(unit - 1);
}

// The leak checker does not scan anonymous mappings: the heap's pages are handed to it as roots,
// so that what collected objects hold (their heap data, the page headers' arenas and thread data)
// is not reported while the page lives.
uint8_t* MapPage(uint64_t size) {
  auto* start = reinterpret_cast<uint8_t*>(internal::MapAlignedOrExit(size, kGcPageSize));
#if defined(__SANITIZE_ADDRESS__)
  __lsan_register_root_region(start, size);
#endif
  return start;
}

void UnmapPage(void* start, uint64_t size) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_unregister_root_region(start, size);
#endif
  munmap(start, size);
}

#if !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23
#endif

// A normal page's memory, all zero beyond its header: a spare page with its dirty bytes cleared,
// or a new mapping whose pages are brought in at once.
// Optimization: a new page is about to be filled from start to end by bump allocation; one
// request brings in all its system pages, where touching them one by one would fault on each.
// A kernel without the request leaves them to fault as before. A spare page is cleared only as
// far as its last use reached: the rest is still zero from its mapping or an earlier clearing.
uint8_t* TakeZeroedNormalPage(GcHeap* heap) {
  GcPageHeader* spare = heap->spare_pages;
  if (spare == nullptr) {
    uint8_t* start = MapPage(kGcPageSize);
    madvise(start, kGcPageSize, MADV_POPULATE_WRITE);
    NoteProcessMemoryGrowth(kCollectedHeapName, kGcPageSize);
    return start;
  }
  heap->spare_pages = spare->next;
  --heap->spare_page_count;
  auto* start = reinterpret_cast<uint8_t*>(spare);
  uint64_t dirty = spare->dirty_size;
#if defined(__SANITIZE_ADDRESS__)
  __lsan_register_root_region(start, kGcPageSize);
#endif
  memset(start, 0, dirty < kGcPageHeaderSize ? kGcPageHeaderSize : dirty);
  return start;
}

void Link(GcPageHeader** list, GcPageHeader* page) {
  page->previous = nullptr;
  page->next = *list;
  if (*list != nullptr) (*list)->previous = page;
  *list = page;
}

void* AllocateLargeObject(GcArena* arena, uint64_t size, uint32_t type_index) {
  uint64_t mapping_size = RoundUp(kGcPageHeaderSize + size, 4096);
  NoteProcessMemoryGrowth(kCollectedHeapName, mapping_size);
  uint8_t* start = MapPage(mapping_size);
  auto* page = reinterpret_cast<GcPageHeader*>(start);
  page->kind = GcPageKind::kLargeObject;
  page->integrity_tag = GcIntegrityTag();
  page->arena = arena;
  page->object_size = size;
  page->mapping_size = mapping_size;
  Link(&arena->large_pages, page);
  GcPageMapRegister(page);
  arena->large_object_bytes += size;
  arena->thread_data->heap->allocated_bytes += size;
  auto* header = reinterpret_cast<GcObjectHeader*>(start + kGcPageHeaderSize);
  header->Write(0, type_index);
  return header->Payload();
}

void AddNormalPage(GcArena* arena) {
  uint8_t* start = TakeZeroedNormalPage(arena->thread_data->heap);
  auto* page = reinterpret_cast<GcPageHeader*>(start);
  page->kind = GcPageKind::kNormal;
  page->integrity_tag = GcIntegrityTag();
  page->arena = arena;
  page->object_size = 0;
  page->mapping_size = kGcPageSize;
  Link(&arena->normal_pages, page);
  GcPageMapRegister(page);
  ++arena->page_count;
  arena->current = start + kGcPageHeaderSize;
  arena->area_start = arena->current;
  arena->remaining = kGcPagePayloadSize;
}

bool TakeAreaFromFreeLists(GcArena* arena, uint64_t size) {
  uint64_t entry_size = 0;
  GcFreeEntry* entry = internal::TakeFreeEntry(arena, size, &entry_size);
  if (entry == nullptr) return false;
  // The entry's header and link were cleared by TakeFreeEntry: the area is all zero.
  arena->current = reinterpret_cast<uint8_t*>(entry);
  arena->area_start = arena->current;
  arena->remaining = entry_size;
  return true;
}

// The calling thread's stack range.
void ReadStackRange(uintptr_t* low, uint64_t* size) {
  pthread_attr_t attributes;
  KILN_CHECK(pthread_getattr_np(pthread_self(), &attributes) == 0, "no stack attributes");
  void* stack_low = nullptr;
  size_t stack_size = 0;
  pthread_attr_getstack(&attributes, &stack_low, &stack_size);
  pthread_attr_destroy(&attributes);
  *low = reinterpret_cast<uintptr_t>(stack_low);
  *size = stack_size;
}

GcThreadData* NewThreadData() {
  auto* data = new GcThreadData{};
  data->heap = new GcHeap();
  data->heap->lists = internal::NewGcCollectorLists();
  ReadStackRange(&data->heap->stack_low, &data->heap->stack_size);
  for (int32_t i = 0; i < kGcArenaCount; ++i) {
    auto* arena = new GcArena{};
    arena->thread_data = data;
    arena->index = i;
    data->arenas[i] = arena;
  }
  data->current_vector_arena_index = kGcVectorArena1;
  data->vector_likelihood_counters = new int32_t[256]();
  return data;
}

bool OnCurrentArea(const GcArena* arena, const GcObjectHeader* header, uint64_t block_size) {
  return arena->current == reinterpret_cast<const uint8_t*>(header) + block_size;
}

}  // namespace

namespace internal {

void PoisonHeapMemory([[maybe_unused]] void* address, [[maybe_unused]] uint64_t size) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_POISON_MEMORY_REGION(address, size);
#endif
}

void UnpoisonHeapMemory([[maybe_unused]] void* address, [[maybe_unused]] uint64_t size) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(address, size);
#endif
}

// The links of free entries lie in poisoned memory; only these touch them. Without the address
// sanitizer they are plain inline loads and stores (the refill path reads a link on every
// refill).
#if defined(__SANITIZE_ADDRESS__)
#define KILN_GC_FREE_LINK_ACCESS __attribute__((no_sanitize("address")))
#else
#define KILN_GC_FREE_LINK_ACCESS inline __attribute__((always_inline))
#endif
KILN_GC_FREE_LINK_ACCESS GcFreeEntry* LoadNext(GcFreeEntry* entry) { return entry->next; }
KILN_GC_FREE_LINK_ACCESS void StoreNext(GcFreeEntry* entry, GcFreeEntry* next) {
  entry->next = next;
}
// The same for the hints of the sweep's entries of 24 bytes and more (plain accesses, which the
// sanitizer's interceptors of memcpy would check).
struct HintedFreeEntry {
  GcFreeEntry entry;
  GcFreeEntry* hint;
};
static_assert(offsetof(HintedFreeEntry, hint) == kGcFreeEntryHintOffset &&
                  sizeof(HintedFreeEntry) == kGcFreeEntryUsedBytes,
              "the hint follows the link");
KILN_GC_FREE_LINK_ACCESS GcFreeEntry* LoadHint(GcFreeEntry* entry) {
  return reinterpret_cast<HintedFreeEntry*>(entry)->hint;
}
KILN_GC_FREE_LINK_ACCESS void StoreHint(GcFreeEntry* entry, GcFreeEntry* hint) {
  reinterpret_cast<HintedFreeEntry*>(entry)->hint = hint;
}
#undef KILN_GC_FREE_LINK_ACCESS

void AddFreeSpace(GcArena* arena, uint8_t* address, uint64_t size) {
  auto* entry = reinterpret_cast<GcFreeEntry*>(address);
  UnpoisonHeapMemory(address, sizeof(GcObjectHeader));
  entry->header.integrity_tag = GcIntegrityTag();
  entry->header.word = GcObjectHeader::MakeWord(size, 0) | kGcFreeBlockBit;
  if (size < sizeof(GcFreeEntry)) return;
  int list = GcFreeListIndex(size);
  PoisonHeapMemory(address + sizeof(GcObjectHeader), size - sizeof(GcObjectHeader));
  StoreNext(entry, arena->free_lists[list]);
  arena->free_lists[list] = entry;
  arena->free_list_bits |= uint64_t{1} << list;
}

void GcFreeListBuilder::Add(uint8_t* address, uint64_t size) {
  AddFreeSpace(arena_, address, size);
  if (size < kGcFreeEntryUsedBytes) return;
  auto* entry = reinterpret_cast<GcFreeEntry*>(address);
  int list = GcFreeListIndex(size);
  GcFreeEntry*& slot = recent_[list][position_[list]];
  StoreHint(entry, slot);
  slot = entry;
  position_[list] = static_cast<uint8_t>((position_[list] + 1) % kHintDistance);
}

namespace {

// Takes the head of a free list, clearing the list's bit when it is left empty.
// Optimization: the entries of a list lie anywhere on the arena's pages, and reading the head's
// link is a cache miss more often than not; the new head is fetched ahead, while the area just
// taken is being used, so that the next refill from the list finds it in the cache.
GcFreeEntry* PopFreeEntry(GcArena* arena, int list) {
  GcFreeEntry* entry = arena->free_lists[list];
  GcFreeEntry* next = LoadNext(entry);
  arena->free_lists[list] = next;
  if (next == nullptr) {
    arena->free_list_bits &= ~(uint64_t{1} << list);
  } else {
    __builtin_prefetch(next, 1);
    // Lists from 24 bytes on hold entries with a hint.
    if (list >= static_cast<int>(kGcFreeEntryUsedBytes / 8)) {
      GcFreeEntry* hint = LoadHint(entry);
      if (hint != nullptr) __builtin_prefetch(hint, 1);
    }
  }
  return entry;
}

// First fit on a power-of-two list, whose entries may be smaller than the request; null when none
// fits.
GcFreeEntry* TakeFittingEntry(GcArena* arena, int list, uint64_t size) {
  GcFreeEntry* previous = nullptr;
  for (GcFreeEntry* candidate = arena->free_lists[list]; candidate != nullptr;
       previous = candidate, candidate = LoadNext(candidate)) {
    if (candidate->header.Size() < size) continue;
    if (previous == nullptr) return PopFreeEntry(arena, list);
    StoreNext(previous, LoadNext(candidate));
    return candidate;
  }
  return nullptr;
}

}  // namespace

GcFreeEntry* TakeFreeEntry(GcArena* arena, uint64_t size, uint64_t* entry_size) {
  // Every entry on a list above the request's own fits it, and so does every entry on its own
  // list when that list holds one size: the lowest such list that is not empty serves it, found
  // from the lists' bits. A bit may outlive its list (whoever empties the lists wholesale need not
  // clear them): an empty list met on the way loses its bit.
  int own = GcFreeListIndex(size);
  int first = size < kGcExactFreeListLimit ? own : own + 1;
  GcFreeEntry* entry = nullptr;
  for (uint64_t lists = first < 64 ? arena->free_list_bits & (~uint64_t{0} << first) : 0;
       lists != 0 && entry == nullptr; lists &= lists - 1) {
    int list = __builtin_ctzll(lists);
    if (arena->free_lists[list] != nullptr) {
      entry = PopFreeEntry(arena, list);
    } else {
      arena->free_list_bits &= ~(uint64_t{1} << list);
    }
  }
  // The request's own power-of-two list may hold an entry that fits.
  if (entry == nullptr && first != own) entry = TakeFittingEntry(arena, own, size);
  if (entry == nullptr) return nullptr;
  *entry_size = entry->header.Size();
  UnpoisonHeapMemory(entry, *entry_size);
  memset(static_cast<void*>(entry), 0, GcFreeBlockUsedBytes(*entry_size));
  return entry;
}

void ClearFreeLists(GcArena* arena) {
  for (GcFreeEntry*& list : arena->free_lists) list = nullptr;
  arena->free_list_bits = 0;
}

void RetireArea(GcArena* arena) {
  if (arena->current != nullptr) {
    arena->thread_data->heap->allocated_bytes +=
        static_cast<uint64_t>(arena->current - arena->area_start);
    if (arena->remaining >= sizeof(GcObjectHeader)) {
      AddFreeSpace(arena, arena->current, arena->remaining);
    }
  }
  arena->current = nullptr;
  arena->area_start = nullptr;
  arena->remaining = 0;
}

void UnlinkPage(GcPageHeader** list, GcPageHeader* page) {
  if (page->previous != nullptr) {
    page->previous->next = page->next;
  } else {
    *list = page->next;
  }
  if (page->next != nullptr) page->next->previous = page->previous;
}

void ReleasePage(GcPageHeader* page) {
  GcPageMapUnregister(page);
  UnpoisonHeapMemory(page, page->mapping_size);
  UnmapPage(page, page->mapping_size);
}

void RetireNormalPage(GcHeap* heap, GcPageHeader* page, uint64_t dirty_size) {
  if (heap->spare_page_count >= kGcSparePageCap) {
    ReleasePage(page);
    return;
  }
  // Out of the page map, so that no address is taken for one of its stale objects; and, for the
  // leak checker, no root while its contents are stale.
  GcPageMapUnregister(page);
  UnpoisonHeapMemory(page, page->mapping_size);
#if defined(__SANITIZE_ADDRESS__)
  __lsan_unregister_root_region(page, page->mapping_size);
#endif
  page->dirty_size = dirty_size;
  page->next = heap->spare_pages;
  heap->spare_pages = page;
  ++heap->spare_page_count;
}

void TrimSparePages(GcHeap* heap, uint32_t limit) {
  while (heap->spare_page_count > limit) {
    GcPageHeader* page = heap->spare_pages;
    heap->spare_pages = page->next;
    --heap->spare_page_count;
    // Spare pages are no leak-checker roots any more: unmapped without unregistering.
    munmap(page, kGcPageSize);
  }
}

void ReleaseSparePages(GcHeap* heap) { TrimSparePages(heap, 0); }

}  // namespace internal

void* GcArena::RefillAllocate(uint64_t size, uint32_t type_index) {
  uint32_t state = thread_data->heap->collection_state;
  KILN_CHECK(state != kGcStateRunning && state != kGcStateSweeping,
             "collected allocation while the heap is collecting");
  if (size > kGcLargestObjectSize) base::AbortOnMemoryExhaustion(size);
  if (size > kGcLargeObjectThreshold) return AllocateLargeObject(this, size, type_index);
  internal::RetireArea(this);
  // Optimization: a small request whose own list holds an entry takes it at once (every entry
  // there has exactly the request's size, and TakeFreeEntry would choose that list first): on a
  // heap that a collection left with many small holes, most allocations come here.
  if (size < kGcExactFreeListLimit) {
    int list = GcFreeListIndex(size);
    if (free_lists[list] != nullptr) {
      GcFreeEntry* entry = internal::PopFreeEntry(this, list);
      internal::UnpoisonHeapMemory(entry, size);
      memset(static_cast<void*>(entry), 0, internal::GcFreeBlockUsedBytes(size));
      area_start = reinterpret_cast<uint8_t*>(entry);
      current = area_start + size;
      remaining = 0;
      auto* header = reinterpret_cast<GcObjectHeader*>(entry);
      header->Write(size, type_index);
      return header->Payload();
    }
  }
  if (!TakeAreaFromFreeLists(this, size)) AddNormalPage(this);
  return BumpAllocate(size, type_index);
}

int32_t GcThreadData::PickNextVectorArenaIndex() const {
  int32_t best = kGcVectorArena1;
  for (int32_t i = kGcVectorArena1 + 1; i <= kGcVectorArena4; ++i) {
    if (arena_ages[i] < arena_ages[best]) best = i;
  }
  return best;
}

void SetUpEngineHeap() {
  if (g_heap_set_up.load(std::memory_order_acquire)) {
    KILN_CHECK(pthread_equal(pthread_self(), g_main_thread), "the engine heap is set up already");
    return;
  }
  uintptr_t stack_low = 0;
  uint64_t stack_size = 0;
  ReadStackRange(&stack_low, &stack_size);
  g_main_thread = pthread_self();
  g_main_thread_data = NewThreadData();
  g_variable_size_arena = g_main_thread_data->arenas[kGcNormalArena4];
  g_main_thread_stack_start.store(stack_low + stack_size, std::memory_order_relaxed);
  g_main_thread_stack_size.store(stack_size, std::memory_order_relaxed);
  g_heap_set_up.store(true, std::memory_order_release);
  // Notices run on the thread that sends them: the heap of that thread, if it has one, gives its
  // spare pages back (no other thread's heap may be touched there), and the partitions, which
  // take their own locks, the empty spans they keep for reuse.
  base::MemoryPressureRegistry::AddListener(base::BindRepeating([](int32_t) {
    GcThreadData* data = t_attached_data;
    if (data != nullptr && !IsCollecting(data->heap)) ReleaseGcSparePages(data);
    PartitionReleaseEmptySpans(GeneralPartition());
    PartitionReleaseEmptySpans(VectorBufferPartition());
  }));
}

void ReleaseGcSparePages(GcThreadData* data) { internal::ReleaseSparePages(data->heap); }

bool IsMainThread() {
  return g_heap_set_up.load(std::memory_order_acquire) &&
         pthread_equal(pthread_self(), g_main_thread);
}

GcThreadData* AttachGcThreadDataForCurrentThread() {
  t_attached_data = IsMainThread() ? g_main_thread_data : NewThreadData();
  return t_attached_data;
}

void DetachGcThreadData(GcThreadData* data) {
  if (data == nullptr || data == g_main_thread_data) return;
  internal::RunFinalCollection(data);
  if (t_attached_data == data) t_attached_data = nullptr;
  for (GcArena* arena : data->arenas) {
    for (GcPageHeader* page = arena->normal_pages; page != nullptr;) {
      GcPageHeader* next = page->next;
      internal::ReleasePage(page);
      page = next;
    }
    for (GcPageHeader* page = arena->large_pages; page != nullptr;) {
      GcPageHeader* next = page->next;
      internal::ReleasePage(page);
      page = next;
    }
    delete arena;
  }
  internal::ReleaseSparePages(data->heap);
  data->root_node_pool.ReleaseBlocks();
  internal::DeleteGcCollectorLists(data->heap->lists);
  delete[] data->vector_likelihood_counters;
  delete data->heap;
  delete data;
}

bool GcExpandBackingInPlace(void* payload, uint64_t new_payload_size) {
  GcObjectHeader* header = GcObjectHeader::FromPayload(payload);
  GcPageHeader* page = GcPageOf(header);
  uint64_t new_size = GcBlockSizeForPayload(new_payload_size);
  if (page->kind == GcPageKind::kLargeObject) {
    if (kGcPageHeaderSize + new_size > page->mapping_size) return false;
    if (new_size > page->object_size) {
      page->arena->large_object_bytes += new_size - page->object_size;
      page->object_size = new_size;
    }
    return true;
  }
  uint64_t old_size = header->Size();
  if (new_size <= old_size) return true;
  GcArena* arena = page->arena;
  uint64_t delta = new_size - old_size;
  if (new_size > kGcLargeObjectThreshold || !OnCurrentArea(arena, header, old_size) ||
      delta > arena->remaining) {
    return false;
  }
  arena->current += delta;
  arena->remaining -= delta;
  header->word = (header->word & ~kGcSizeMask) | static_cast<uint32_t>(new_size);
  return true;
}

bool GcShrinkBackingInPlace(void* payload, uint64_t new_payload_size) {
  GcObjectHeader* header = GcObjectHeader::FromPayload(payload);
  GcPageHeader* page = GcPageOf(header);
  if (!page->arena->thread_data->AllowsBackingFreeing()) return false;
  uint64_t new_size = GcBlockSizeForPayload(new_payload_size);
  uint8_t* start = reinterpret_cast<uint8_t*>(header);
  if (page->kind == GcPageKind::kLargeObject) {
    if (new_size >= page->object_size) return true;
    memset(start + new_size, 0, page->object_size - new_size);
    page->arena->large_object_bytes -= page->object_size - new_size;
    page->object_size = new_size;
    return true;
  }
  uint64_t old_size = header->Size();
  if (new_size >= old_size) return true;
  GcArena* arena = page->arena;
  uint64_t delta = old_size - new_size;
  memset(start + new_size, 0, delta);
  if (OnCurrentArea(arena, header, old_size)) {
    arena->current -= delta;
    arena->remaining += delta;
  } else {
    internal::AddFreeSpace(arena, start + new_size, delta);
  }
  header->word = (header->word & ~kGcSizeMask) | static_cast<uint32_t>(new_size);
  return true;
}

void GcFreeBackingPromptly(void* payload) {
  GcObjectHeader* header = GcObjectHeader::FromPayload(payload);
  GcPageHeader* page = GcPageOf(header);
  GcArena* arena = page->arena;
  KILN_CHECK(arena->thread_data->AllowsBackingFreeing(), "a backing may not be freed now");
  uint32_t type_index = header->TypeIndex();
  // Optimization: promptly freed types are likely to be freed again soon; see PickVectorArena.
  int32_t& counter = arena->thread_data->vector_likelihood_counters[type_index & 255];
  if (counter < INT32_MAX - 3) counter += 3;
  if (page->kind == GcPageKind::kLargeObject) {
    arena->large_object_bytes -= page->object_size;
    internal::UnlinkPage(&arena->large_pages, page);
    internal::ReleasePage(page);
    return;
  }
  uint64_t size = header->Size();
  uint8_t* start = reinterpret_cast<uint8_t*>(header);
  memset(start, 0, size);
  if (OnCurrentArea(arena, header, size)) {
    arena->current -= size;
    arena->remaining += size;
    return;
  }
  internal::AddFreeSpace(arena, start, size);
}

}  // namespace runtime_base
