/*
 * Assigns indices to type records under a lock and resolves them without one. The table starts all
 * null, so an index not yet assigned resolves to null.
 */
#include "runtime_base/heap/gc_type_info.h"

#include "base/check/check.h"
#include "base/sync/held_lock.h"

namespace runtime_base {

namespace {

constinit base::LockWord g_registry_lock;
constinit std::atomic<const GcTypeInfo*> g_types[kGcMaxTypeIndex + 1] = {};
constinit std::atomic<uint32_t> g_type_count{0};

}  // namespace

uint32_t RegisterGcTypeInfo(const GcTypeInfo* info, std::atomic<uint64_t>* index_slot) {
  base::HeldLock held(&g_registry_lock);
  // Another thread may have registered the type while this one waited.
  uint64_t existing = index_slot->load(std::memory_order_acquire);
  if (existing != 0) return static_cast<uint32_t>(existing);
  uint32_t index = g_type_count.load(std::memory_order_relaxed) + 1;
  // With 16,383 types registered the next index is 16,384, past the table's last element, and
  // traps.
  KILN_CHECK(index <= kGcMaxTypeIndex, "too many collected types");
  // Stored before the count and the slot, so a thread that acquires the index from the slot finds
  // the record.
  g_types[index].store(info, std::memory_order_release);
  g_type_count.store(index, std::memory_order_release);
  index_slot->store(index, std::memory_order_release);
  return index;
}

const GcTypeInfo* GcTypeInfoAt(uint32_t index) {
  if (index == 0 || index > kGcMaxTypeIndex) return nullptr;
  return g_types[index].load(std::memory_order_acquire);
}

uint32_t GcRegisteredTypeCount() { return g_type_count.load(std::memory_order_acquire); }

}  // namespace runtime_base
