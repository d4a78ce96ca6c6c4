// The collected heap's slow paths: pages, the refill path, large objects, per-thread heap data,
// the main thread's set-up and the backing-store services.

#include <pthread.h>
#include <string.h>
#include <sys/mman.h>

#include <new>

#include "base/check/check.h"
#include "base/process/memory_exhaustion.h"
#include "runtime_base/heap/gc_arena.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/heap/internal/aligned_mapping.h"
#include "runtime_base/heap/partitioned_allocator.h"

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

constexpr uint64_t RoundUp(uint64_t value, uint64_t unit) {
  return (value + unit - 1) & ~(unit - 1);
}

uint8_t* MapPage(uint64_t size) {
  return reinterpret_cast<uint8_t*>(internal::MapAlignedOrExit(size, kGcPageSize));
}

void Link(GcPageHeader** list, GcPageHeader* page) {
  page->previous = nullptr;
  page->next = *list;
  if (*list != nullptr) (*list)->previous = page;
  *list = page;
}

void Unlink(GcPageHeader** list, GcPageHeader* page) {
  if (page->previous != nullptr) {
    page->previous->next = page->next;
  } else {
    *list = page->next;
  }
  if (page->next != nullptr) page->next->previous = page->previous;
}

// Writes a free block over `size` bytes (at least 8) that no object uses.
void WriteFreeBlock(uint8_t* address, uint64_t size) {
  auto* header = reinterpret_cast<GcObjectHeader*>(address);
  header->integrity_tag = GcIntegrityTag();
  header->word = GcObjectHeader::MakeWord(size, 0) | kGcFreeBlockBit;
}

// Gives up the rest of the current area as a free block, so that pages can be walked.
void RetireArea(GcArena* arena) {
  if (arena->current != nullptr && arena->remaining >= sizeof(GcObjectHeader)) {
    WriteFreeBlock(arena->current, arena->remaining);
  }
  arena->current = nullptr;
  arena->remaining = 0;
}

void* AllocateLargeObject(GcArena* arena, uint64_t size, uint32_t type_index) {
  uint64_t mapping_size = RoundUp(kGcPageHeaderSize + size, 4096);
  uint8_t* start = MapPage(mapping_size);
  auto* page = reinterpret_cast<GcPageHeader*>(start);
  page->kind = GcPageKind::kLargeObject;
  page->integrity_tag = GcIntegrityTag();
  page->arena = arena;
  page->object_size = size;
  page->mapping_size = mapping_size;
  Link(&arena->large_pages, page);
  arena->large_object_bytes += size;
  auto* header = reinterpret_cast<GcObjectHeader*>(start + kGcPageHeaderSize);
  header->Write(0, type_index);
  return header->Payload();
}

void AddNormalPage(GcArena* arena) {
  uint8_t* start = MapPage(kGcPageSize);
  auto* page = reinterpret_cast<GcPageHeader*>(start);
  page->kind = GcPageKind::kNormal;
  page->integrity_tag = GcIntegrityTag();
  page->arena = arena;
  page->object_size = 0;
  page->mapping_size = kGcPageSize;
  Link(&arena->normal_pages, page);
  ++arena->page_count;
  arena->current = start + kGcPageHeaderSize;
  arena->remaining = kGcPagePayloadSize;
}

GcThreadData* NewThreadData() {
  auto* data = new GcThreadData{};
  data->heap = new GcHeap();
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

void* GcArena::RefillAllocate(uint64_t size, uint32_t type_index) {
  if (size > kGcLargestObjectSize) base::AbortOnMemoryExhaustion(size);
  if (size > kGcLargeObjectThreshold) return AllocateLargeObject(this, size, type_index);
  RetireArea(this);
  AddNormalPage(this);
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
  pthread_attr_t attributes;
  KILN_CHECK(pthread_getattr_np(pthread_self(), &attributes) == 0, "no stack attributes");
  void* stack_low = nullptr;
  size_t stack_size = 0;
  pthread_attr_getstack(&attributes, &stack_low, &stack_size);
  pthread_attr_destroy(&attributes);
  g_main_thread = pthread_self();
  g_main_thread_data = NewThreadData();
  g_variable_size_arena = g_main_thread_data->arenas[kGcNormalArena4];
  g_main_thread_stack_start.store(reinterpret_cast<uintptr_t>(stack_low) + stack_size,
                                  std::memory_order_relaxed);
  g_main_thread_stack_size.store(stack_size, std::memory_order_relaxed);
  g_heap_set_up.store(true, std::memory_order_release);
}

bool IsMainThread() {
  return g_heap_set_up.load(std::memory_order_acquire) &&
         pthread_equal(pthread_self(), g_main_thread);
}

GcThreadData* AttachGcThreadDataForCurrentThread() {
  if (IsMainThread()) return g_main_thread_data;
  return NewThreadData();
}

void DetachGcThreadData(GcThreadData* data) {
  if (data == nullptr || data == g_main_thread_data) return;
  for (GcArena* arena : data->arenas) {
    for (GcPageHeader* page = arena->normal_pages; page != nullptr;) {
      GcPageHeader* next = page->next;
      munmap(page, page->mapping_size);
      page = next;
    }
    for (GcPageHeader* page = arena->large_pages; page != nullptr;) {
      GcPageHeader* next = page->next;
      munmap(page, page->mapping_size);
      page = next;
    }
    delete arena;
  }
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
    WriteFreeBlock(start + new_size, delta);
  }
  header->word = (header->word & ~kGcSizeMask) | static_cast<uint32_t>(new_size);
  return true;
}

void GcFreeBackingPromptly(void* payload) {
  GcObjectHeader* header = GcObjectHeader::FromPayload(payload);
  GcPageHeader* page = GcPageOf(header);
  GcArena* arena = page->arena;
  uint32_t type_index = header->TypeIndex();
  // Optimization: promptly freed types are likely to be freed again soon; see PickVectorArena.
  int32_t& counter = arena->thread_data->vector_likelihood_counters[type_index & 255];
  if (counter < INT32_MAX - 3) counter += 3;
  if (page->kind == GcPageKind::kLargeObject) {
    arena->large_object_bytes -= page->object_size;
    Unlink(&arena->large_pages, page);
    munmap(page, page->mapping_size);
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
  // FIXME: the sweeper reuses free blocks; until then the block waits, zeroed.
  WriteFreeBlock(start, size);
}

}  // namespace runtime_base
