// Pointer sets and the string sets of the engine: the OpenHashTable instances that the node tree,
// style code and registries keep their sets in, and the rules in which they differ from the
// table's own.
//
//   engine::GcPointerHashSet<LiveList> lists;                    // bucket array on the heap
//   auto [bucket, added] = engine::PointerHashSetInsert(lists, list);
//   engine::PointerHashSetRemove(lists, list);
//   engine::InternedStringSet names;                             // compared by text
//   names.Add(name.record());
//
// Pointer sets (PointerHashSetInsert) also shrink on insertion: after an insertion that did not
// resize, a table of more than 8 buckets whose keys times 6 fall below its size is halved when
// the calling thread's heap allows backing stores to change (HashTableShouldShrink). Removal
// halves a sparse table under the same rule. String sets keep counted references to their keys:
// StringHashSet compares interned records by identity, InternedStringSet and StringCountMap
// compare by text (a key equal in text to a stored one is found even when it is another record);
// both hash with the records' cached 24-bit hash. All belong to the thread that uses them.

#ifndef ENGINE_HEAP_POINTER_HASH_SET_H_
#define ENGINE_HEAP_POINTER_HASH_SET_H_

#include <stdint.h>

#include <utility>

#include "engine/heap/gc_trace_traits.h"
#include "engine/heap/open_hash_table.h"

namespace engine {

template <typename T>
using PointerSet = OpenHashTable<PointerKeyTraits<T>>;
template <typename T>
using GcPointerHashSet = GcOpenHashTable<PointerKeyTraits<T>>;

using StringHashSet = OpenHashTable<InternedStringKeyTraits>;
using InternedStringSet = OpenHashTable<RefStringKeyTraits>;
using StringCountMap = OpenHashTable<RefStringKeyTraits, int32_t>;

// True for a table of more than 8 buckets whose keys times 6 are below its size, while the
// calling thread's heap (when it has one) lets backing stores be reallocated.
template <typename Table>
bool HashTableShouldShrink(const Table& table) {
  if (table.table_size() <= Table::kMinimumTableSize) return false;
  if (uint64_t{table.size()} * 6 >= table.table_size()) return false;
  GcThreadData* data = CurrentGcThreadDataIfAny();
  return data == nullptr || data->AllowsBackingFreeing();
}

// Inserts `pointer` unless present; returns (its bucket, whether it was added).
template <typename Table, typename Pointer>
std::pair<typename Table::Bucket*, bool> PointerHashSetInsert(Table& table, Pointer pointer) {
  uint32_t size_before = table.table_size();
  auto result = table.Add(pointer);
  if (result.second && table.table_size() == size_before && HashTableShouldShrink(table)) {
    result.first = table.Rehash(table.table_size() / 2, result.first);
  }
  return result;
}

// Removes `pointer` when present (the table halves when it gets sparse); true when it was there.
template <typename Table, typename Pointer>
bool PointerHashSetRemove(Table& table, Pointer pointer) {
  return table.RemoveKey(pointer);
}

}  // namespace engine

#endif  // ENGINE_HEAP_POINTER_HASH_SET_H_
