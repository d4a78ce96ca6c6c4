// Tracing of the engine's containers: vectors and hash tables with collected backings, weakly
// held tables and ephemeron tables, and their weak processing.
//
//   void Registry::Trace(engine::GcTracer* tracer) const {
//     engine::TraceVectorMember(children_, tracer);      // marks the backing, traces the elements
//     engine::TraceHashTableBacking(by_name_, tracer);   // marks the array, traces live buckets
//     engine::TraceWeakTable(observers_, tracer);        // entries die with their keys
//   }
//
// A container hands its backing over as a whole: the backing is marked (once per pass; a marked
// backing is not visited again) and its live elements are traced at once as members of their
// type; in mode 3 the field that holds the backing is registered with the heap. A weakly held
// table keeps its backing alive without tracing its keys: after marking, DropDeadEntries turns
// every bucket whose key died into a deleted bucket (the table never shrinks then). A weak table
// whose values need tracing is an ephemeron table: a value lives exactly as long as its key. It
// registers with the heap once per pass (bit 31 of its deleted word, cleared again in weak
// processing), and the collector iterates it, tracing the values of marked keys, until nothing
// new is marked. Nothing here runs without heap data on the calling thread, and everything runs
// on the thread that owns the heap, inside a marking pass.

#ifndef ENGINE_HEAP_GC_TRACING_H_
#define ENGINE_HEAP_GC_TRACING_H_

#include <stdint.h>

#include <type_traits>

#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/gc_trace_traits.h"
#include "engine/heap/open_hash_table.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

namespace internal {

// Steps shared by vectors and tables: false when there is nothing to do (no backing, no heap
// data, a backing marked already); otherwise marks the backing and, in mode 3, registers its
// field.
template <typename Element>
bool MarkContainerBacking(GcTracer* tracer, Element* const* backing_slot) {
  Element* backing = *backing_slot;
  if (backing == nullptr || CurrentGcThreadDataIfAny() == nullptr) return false;
  if (!tracer->TryMark(backing)) return false;
  if (tracer->mode == runtime_base::kGcRegisterBackingSlots) {
    tracer->heap()->RegisterBackingSlot(const_cast<Element**>(backing_slot));
  }
  return true;
}

template <typename Table>
using TableValue = std::remove_cvref_t<decltype(std::declval<typename Table::Bucket>().value)>;

template <typename Table>
concept MapTable = requires(typename Table::Bucket bucket) {
  bucket.value;
};

template <typename Table>
constexpr bool IsEphemeronTable() {
  if constexpr (MapTable<Table>) {
    return kGcNeedsTracing<TableValue<Table>>;
  } else {
    return false;
  }
}

}  // namespace internal

// Marks a vector's backing and traces its elements 0 to size - 1.
template <typename T>
void TraceVectorMember(const GcHeapVector<T>& vector, GcTracer* tracer) {
  if (!internal::MarkContainerBacking(tracer, vector.backing_slot())) return;
  if constexpr (kGcNeedsTracing<T>) {
    const T* elements = vector.data();
    for (uint32_t i = 0; i < vector.size(); ++i) TraceGcElement(tracer, elements[i]);
  }
}

// Marks a table's bucket array and traces its live buckets, from the last to the first.
template <typename Traits, typename Value>
void TraceHashTableBacking(const GcOpenHashTable<Traits, Value>& table, GcTracer* tracer) {
  using Table = GcOpenHashTable<Traits, Value>;
  if (!internal::MarkContainerBacking(tracer, table.backing_slot())) return;
  const typename Table::Bucket* buckets = table.buckets();
  for (uint32_t i = table.table_size(); i-- > 0;) {
    if (!Table::IsLive(buckets[i])) continue;
    TraceGcElement(tracer, buckets[i].key);
    if constexpr (!std::is_void_v<Value>) TraceGcElement(tracer, buckets[i].value);
  }
}

// The weak-processing callback of a weakly held table: every live key whose object is no longer
// alive becomes a deleted bucket (its value released), from the last bucket to the first.
template <typename Table>
void DropDeadEntries(void*, void* table_address) {
  auto* table = static_cast<Table*>(table_address);
  if (table->buckets() == nullptr || CurrentGcThreadDataIfAny() == nullptr) return;
  typename Table::Bucket* buckets = table->buckets();
  for (uint32_t i = table->table_size(); i-- > 0;) {
    if (!Table::IsLive(buckets[i])) continue;
    if (!IsGcObjectAlive(buckets[i].key)) table->RemoveWithoutShrinking(&buckets[i]);
  }
}

// An ephemeron table's iteration: traces the value of every bucket whose key is alive.
template <typename Table>
void TraceEphemeronValues(GcTracer* tracer, void* table_address) {
  auto* table = static_cast<Table*>(table_address);
  const typename Table::Bucket* buckets = table->buckets();
  if (buckets == nullptr) return;
  for (uint32_t i = table->table_size(); i-- > 0;) {
    if (!Table::IsLive(buckets[i]) || !IsGcObjectAlive(buckets[i].key)) continue;
    TraceGcElement(tracer, buckets[i].value);
  }
}

// An ephemeron table's second callback: the pass is over, the table may register again.
template <typename Table>
void EndEphemeronRegistration(void* table_address) {
  static_cast<Table*>(table_address)->set_registered_flag(false);
}

// Hands a weakly held table to the heap: the backing survives the pass, its keys are not traced.
// Keys must be pointers to collected objects.
// Takes the table as const, as trace operations are; its registration flag changes all the same.
template <typename Traits, typename Value>
void TraceWeakTable(const GcOpenHashTable<Traits, Value>& const_table, GcTracer* tracer) {
  using Table = GcOpenHashTable<Traits, Value>;
  Table& table = const_cast<Table&>(const_table);
  using Backing = GcHashTableBacking<Traits, typename Table::Bucket>;
  static_assert(kGcNeedsTracing<typename Traits::Key>, "weak tables hold collected keys");
  typename Table::Bucket* backing = table.buckets();
  if (backing == nullptr || CurrentGcThreadDataIfAny() == nullptr) return;
  if (GcObjectHeader::FromPayload(backing)->IsMarked()) return;
  runtime_base::GcMarkingHeap* heap = tracer->heap();
  heap->HoldBackingWeakly(backing, &GcTypeTraits<Backing>::kInfo);
  if (tracer->mode != runtime_base::kGcSkipWeakRegistrations) {
    heap->RegisterWeakSlot(&table, &DropDeadEntries<Table>);
  }
  if (tracer->mode == runtime_base::kGcRegisterBackingSlots) {
    heap->RegisterBackingSlot(const_cast<typename Table::Bucket**>(table.backing_slot()));
  }
  if constexpr (internal::IsEphemeronTable<Table>()) {
    if ((table.deleted_word() & Table::kRegisteredFlag) == 0) {
      heap->RegisterEphemeronTable(&table, &TraceEphemeronValues<Table>,
                                   &EndEphemeronRegistration<Table>);
      table.set_registered_flag(true);
    }
  }
}

}  // namespace engine

#endif  // ENGINE_HEAP_GC_TRACING_H_
