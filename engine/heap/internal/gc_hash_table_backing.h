// The collector's part of hash tables whose bucket arrays are collected backings: the backing's
// type (traced bucket by bucket, finalized by releasing every live bucket) and GcBucketStorage,
// the storage kind that allocates the arrays on the hash-table arena. Included by
// engine/heap/open_hash_table.h, which holds the container itself; no one else needs it.
//
// Tables of this storage belong to their thread, as every collected object does.

#ifndef ENGINE_HEAP_INTERNAL_GC_HASH_TABLE_BACKING_H_
#define ENGINE_HEAP_INTERNAL_GC_HASH_TABLE_BACKING_H_

#include <stdint.h>

#include <memory>
#include <type_traits>
#include <utility>

#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_trace_traits.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {

template <typename Key>
struct HashSetBucket;

// The type of a collected bucket array: traced bucket by bucket (keys 0 and the deleted marker
// skipped, live keys and values traced by their types), and finalized by releasing every live
// bucket's key and value.
template <typename Traits, typename Bucket>
struct GcHashTableBacking {
  static constexpr bool kHasValue = !std::is_same_v<Bucket, HashSetBucket<typename Traits::Key>>;
  static bool IsLive(const Bucket& bucket) {
    return bucket.key != Traits::kEmpty && bucket.key != Traits::kDeleted;
  }
  static uint64_t Count(const void* payload) {
    uint64_t size = runtime_base::GcAllocatedSize(GcObjectHeader::FromPayload(payload));
    return (size - sizeof(GcObjectHeader)) / sizeof(Bucket);
  }
  static void Trace(GcTracer* tracer, void* payload);
  static void Finalize(void* payload) {
    Bucket* buckets = static_cast<Bucket*>(payload);
    for (uint64_t i = 0, count = Count(payload); i < count; ++i) {
      if (!IsLive(buckets[i])) continue;
      if constexpr (kHasValue) std::destroy_at(&buckets[i].value);
      Traits::Release(buckets[i].key);
    }
  }
  static constexpr bool kNeedsTracing = [] {
    if constexpr (kHasValue) {
      return kGcNeedsTracing<typename Traits::Key> ||
             kGcNeedsTracing<decltype(std::declval<Bucket>().value)>;
    } else {
      return kGcNeedsTracing<typename Traits::Key>;
    }
  }();
};

// Traces every bucket of a collected bucket array that is neither empty nor deleted, key and
// value each through its own type's trace. The bucket count follows from the block size in the
// backing's header (from its large-object page for a large backing).
template <typename Traits, typename Bucket>
void TraceHashBacking(const void* backing, GcTracer* tracer) {
  using Backing = GcHashTableBacking<Traits, Bucket>;
  const Bucket* buckets = static_cast<const Bucket*>(backing);
  for (uint64_t i = Backing::Count(backing); i-- > 0;) {
    if (!Backing::IsLive(buckets[i])) continue;
    TraceGcElement(tracer, buckets[i].key);
    if constexpr (Backing::kHasValue) TraceGcElement(tracer, buckets[i].value);
  }
}

template <typename Traits, typename Bucket>
void GcHashTableBacking<Traits, Bucket>::Trace(GcTracer* tracer, void* payload) {
  TraceHashBacking<Traits, Bucket>(payload, tracer);
}

template <typename Traits, typename Bucket>
struct GcTypeTraits<GcHashTableBacking<Traits, Bucket>> {
  using Backing = GcHashTableBacking<Traits, Bucket>;
  static constexpr GcTypeInfo kInfo{Backing::kNeedsTracing ? &Backing::Trace : nullptr,
                                    &Backing::Finalize, "GcHashTableBacking"};
};

// Bucket arrays as collected backings on the hash-table arena (zeroed by the heap).
struct GcBucketStorage {
  static constexpr bool kCollected = true;
  template <typename Traits, typename Bucket>
  static Bucket* Allocate(uint32_t count) {
    uint64_t bytes = uint64_t{count} * sizeof(Bucket);
    void* payload = AllocateHashBacking<GcHashTableBacking<Traits, Bucket>>(bytes);
    CallGcAllocationHook(payload, bytes, nullptr);
    return static_cast<Bucket*>(payload);
  }
  template <typename Bucket>
  static void Free(Bucket* buckets) {
    if (CurrentGcThreadData()->AllowsBackingFreeing()) runtime_base::GcFreeBackingPromptly(buckets);
  }
};

}  // namespace engine

#endif  // ENGINE_HEAP_INTERNAL_GC_HASH_TABLE_BACKING_H_
