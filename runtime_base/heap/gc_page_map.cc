/*
 * Resolves addresses to heap page headers through a two-level table of atomic pointers.
 * Registering and unregistering share one routine that writes the header or null for each chunk a
 * page spans, creating leaves on the way; lookup walks the same levels but creates nothing.
 */
#include "runtime_base/heap/gc_page_map.h"

#include <atomic>

#include "base/check/check.h"
#include "runtime_base/heap/internal/aligned_mapping.h"

namespace runtime_base {

namespace {

constexpr int kChunkShift = 17;
constexpr int kLeafBits = 15;
constexpr uint64_t kLeafEntries = uint64_t{1} << kLeafBits;
constexpr uint64_t kTopEntries = uint64_t{1} << (47 - kChunkShift - kLeafBits);

struct Leaf {
  std::atomic<GcPageHeader*> pages[kLeafEntries];
};

constinit std::atomic<Leaf*> g_top[kTopEntries] = {};

Leaf* LeafFor(uint64_t chunk, bool create) {
  uint64_t top = chunk >> kLeafBits;
  KILN_CHECK(top < kTopEntries, "a heap page outside the user address space");
  Leaf* leaf = g_top[top].load(std::memory_order_acquire);
  if (leaf != nullptr || !create) return leaf;
  // Mapped memory is zero: every entry starts null. A racing creator's leaf wins.
  auto* fresh = reinterpret_cast<Leaf*>(internal::MapAlignedOrExit(sizeof(Leaf), 4096));
  // A failed exchange writes the installed pointer into leaf, null until then, so both racers
  // return the same leaf.
  if (g_top[top].compare_exchange_strong(leaf, fresh, std::memory_order_acq_rel)) return fresh;
  return leaf;
}

void SetChunks(GcPageHeader* page, GcPageHeader* value) {
  uint64_t first = reinterpret_cast<uintptr_t>(page) >> kChunkShift;
  // The size comes from the header itself, so the page must still be mapped when it is
  // unregistered.
  uint64_t count = (page->mapping_size + kGcPageMask) >> kChunkShift;
  for (uint64_t chunk = first; chunk < first + count; ++chunk) {
    Leaf* leaf = LeafFor(chunk, true);
    leaf->pages[chunk & (kLeafEntries - 1)].store(value, std::memory_order_release);
  }
}

}  // namespace

void GcPageMapRegister(GcPageHeader* page) { SetChunks(page, page); }

void GcPageMapUnregister(GcPageHeader* page) { SetChunks(page, nullptr); }

GcPageHeader* GcPageMapLookup(const void* address) {
  uint64_t chunk = reinterpret_cast<uintptr_t>(address) >> kChunkShift;
  // Tested before LeafFor, whose check would trap: address 2^47 gives chunk 2^30 and top index
  // 2^15, one past the last.
  if ((chunk >> kLeafBits) >= kTopEntries) return nullptr;
  Leaf* leaf = LeafFor(chunk, false);
  if (leaf == nullptr) return nullptr;
  return leaf->pages[chunk & (kLeafEntries - 1)].load(std::memory_order_acquire);
}

}  // namespace runtime_base
