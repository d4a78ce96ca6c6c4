// KeyedRecordMap: an open-addressing map from non-zero 64-bit keys to large value records
// (KeyedRecord), made on demand for a key and destroyed only with the map.
//
//   KeyedRecordMap map;
//   KeyedRecord& record = map.GetOrCreate(key);     // a default record the first time
//   record.values.Append(7);
//   if (KeyedRecordMap::Bucket* found = map.Find(key)) ... found->record ...
//
// The table follows the engine's hash-table rules: a power-of-two bucket array of at least 8,
// double hashing with the 64-bit integer mix, and after an insert that brings the keys to half the
// size a rehash, doubling when the keys fill a third of it. Unlike the engine's general table,
// buckets are not moved bytewise: a record keeps part of its contents inside itself (its inline
// vectors), so every bucket holds a constructed record (empty ones too) and a rehash moves each
// record into its new bucket with its move constructor. Keys 0 (the empty marker) and all ones
// (the deleted marker) cannot be stored; the map never removes a key, so no bucket is ever
// deleted.
//
// What the records describe is up to the code that fills them. The map belongs to one thread; only
// a record's counted object may be shared with other threads, through its atomic count. Growth
// invalidates bucket and record references (FindOrInsert and Rehash hand out the new place of the
// one they were asked about).

#ifndef ENGINE_ANIMATION_KEYED_RECORD_MAP_H_
#define ENGINE_ANIMATION_KEYED_RECORD_MAP_H_

#include <stdint.h>

#include <utility>

#include "base/memory/ref_counted_object.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

// An item of a record's first vector: a word and a string (the string's reference is the item's).
struct KeyedRecordItem {
  uint64_t word = 0;
  RefString text;
};

// A plain two-word value.
struct KeyedRecordPair {
  uint64_t first = 0;
  uint64_t second = 0;
  bool operator==(const KeyedRecordPair&) const = default;
};

// The record a key maps to. Moved, never copied: a move takes the source's heap buffers, moves the
// inline contents element by element and leaves the source empty (every member at its default).
struct KeyedRecord {
  KeyedRecord() = default;
  KeyedRecord(const KeyedRecord&) = delete;
  KeyedRecord& operator=(const KeyedRecord&) = delete;
  KeyedRecord(KeyedRecord&& other) noexcept;
  KeyedRecord& operator=(KeyedRecord&& other) noexcept;
  // Frees the vectors' heap buffers (never their inline room), releases the shared object and the
  // string of every item.
  ~KeyedRecord() = default;

  BufferVector<KeyedRecordItem> items;
  // Shared with other threads through its atomic count; destroyed by the last release.
  base::RefPtr<base::RefCountedObject> shared;
  KeyedRecordPair first_pair;
  KeyedRecordPair second_pair;
  InlineVector<uint32_t, 32> numbers;
  InlineVector<uint64_t, 16> values;
  BufferVector<uint64_t> words;
  uint32_t first_count = 0;
  uint32_t second_count = 0;
};

class KeyedRecordMap {
 public:
  struct Bucket {
    uint64_t key = 0;
    KeyedRecord record;
  };
  static constexpr uint64_t kEmptyKey = 0;
  static constexpr uint64_t kDeletedKey = ~uint64_t{0};
  static constexpr uint32_t kMinimumTableSize = 8;

  KeyedRecordMap() = default;
  KeyedRecordMap(const KeyedRecordMap&) = delete;
  KeyedRecordMap& operator=(const KeyedRecordMap&) = delete;
  // Destroys every record and frees the array.
  ~KeyedRecordMap();

  uint32_t size() const { return key_count_; }
  uint32_t table_size() const { return table_size_; }

  // The record of `key`, made as a default record when the key is new. The markers trap.
  KeyedRecord& GetOrCreate(uint64_t key);
  // The bucket of `key` and false when present; otherwise stores `record` (moved in) under the key
  // and answers its bucket (after any growth the insert caused) and true. The markers trap.
  std::pair<Bucket*, bool> FindOrInsert(uint64_t key, KeyedRecord&& record);
  // The bucket of `key`, or null (also for a map without a table).
  Bucket* Find(uint64_t key) const;
  // Moves every record into a new array of `new_size` buckets (a power of two above the key
  // count); answers the new place of `tracked` (null when none was tracked).
  Bucket* Rehash(uint32_t new_size, Bucket* tracked);

 private:
  // The key's bucket when present, else the empty bucket its probe ended at. Requires a table.
  std::pair<Bucket*, bool> Lookup(uint64_t key) const;
  // The size the next allocation or rehash takes: 8 for none, twice the size once the keys fill a
  // third of it, else the same size.
  uint32_t GrownSize() const;
  static Bucket* AllocateBuckets(uint32_t count);
  static void DestroyBuckets(Bucket* buckets, uint32_t count);

  Bucket* buckets_ = nullptr;
  uint32_t table_size_ = 0;
  uint32_t key_count_ = 0;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_KEYED_RECORD_MAP_H_
