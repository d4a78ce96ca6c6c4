// OpenHashTable: the engine's one hash-table design: open addressing with double hashing over a
// power-of-two bucket array, instantiated per key, value and storage kind.
//
//   engine::Int64HashMap<int64_t> sizes;
//   auto [bucket, is_new] = sizes.Add(key, 42);       // an existing entry is left unchanged
//   if (auto* found = sizes.Find(key)) found->value += 1;
//   sizes.Remove(sizes.Find(key));
//
// Buckets hold the key first, then the value (sets hold the bare key). Key 0 marks an empty
// bucket and key -1 a deleted one (1 in sets that own their keys), so neither can be stored, and
// a zero-filled array is an empty table. The array has at least 8 buckets once allocated. An
// insertion that brings live plus deleted buckets to half the size doubles the table when the live
// keys fill a third of it and otherwise rebuilds it at the same size without deleted buckets; a
// removal that leaves fewer live keys than a sixth of the size halves any table above 8 buckets.
// Growth and rehashing move every bucket: bucket pointers stay valid only when passed as the
// tracked bucket. Doubling past 32 bits traps. Tables whose array is a collected backing grow it in
// place when they can, and never move, free or shrink it while the thread forbids it. A table
// belongs to one thread.

#ifndef ENGINE_HEAP_OPEN_HASH_TABLE_H_
#define ENGINE_HEAP_OPEN_HASH_TABLE_H_

#include <stdint.h>
#include <string.h>

#include <memory>
#include <type_traits>
#include <utility>

#include "base/check/check.h"
#include "engine/heap/hash_functions.h"
#include "engine/heap/internal/gc_hash_table_backing.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/partitioned_allocator.h"
#include "runtime_base/strings/string_hasher.h"

namespace engine {

// Key traits: the stored key type, its hash and equality, its markers, and what storing and
// dropping a key does (references of string keys, ownership of owned keys).
template <typename KeyType>
struct IntegerKeyTraits {
  using Key = KeyType;
  static constexpr Key kEmpty = 0;
  static constexpr Key kDeleted = static_cast<Key>(-1);
  static uint32_t Hash(Key key) {
    if constexpr (sizeof(Key) == 8) {
      return HashInt64(static_cast<uint64_t>(key));
    } else {
      return HashInt32(static_cast<uint32_t>(key));
    }
  }
  static bool Equal(Key stored, Key key) { return stored == key; }
  static void Acquire(Key) {}
  static void Release(Key) {}
};

template <typename T>
struct PointerKeyTraits {
  using Key = T*;
  static inline Key const kEmpty = nullptr;
  static inline Key const kDeleted = reinterpret_cast<Key>(~uintptr_t{0});
  static uint32_t Hash(Key key) { return HashInt64(reinterpret_cast<uintptr_t>(key)); }
  static bool Equal(Key stored, Key key) { return stored == key; }
  static void Acquire(Key) {}
  static void Release(Key) {}
};

// Sets that own their keys: the deleted marker is 1, and dropping a key deletes its object.
template <typename T>
struct OwnedPointerKeyTraits : PointerKeyTraits<T> {
  using Key = T*;
  static inline Key const kDeleted = reinterpret_cast<Key>(uintptr_t{1});
  static void Release(Key key) { delete key; }
};

inline void AddRecordReference(RefStringRecord* record) { ++record->count; }
inline void DropRecordReference(RefStringRecord* record) {
  if (record->count-- == 1) runtime_base::FreeStringRecord(record);
}

// Interned strings: the record's cached hash, equal only when the records are the same.
struct InternedStringKeyTraits {
  using Key = RefStringRecord*;
  static inline Key const kEmpty = nullptr;
  static inline Key const kDeleted = reinterpret_cast<Key>(~uintptr_t{0});
  static uint32_t Hash(Key key) { return runtime_base::RecordHash(key); }
  static bool Equal(Key stored, Key key) { return stored == key; }
  static void Acquire(Key key) { AddRecordReference(key); }
  static void Release(Key key) { DropRecordReference(key); }
};

inline RefStringSpan RecordSpan(const RefStringRecord* record) {
  return RefStringSpan{record, record->Characters(), record->length};
}

// Strings compared by text: the cached hash (computed on first use).
struct RefStringKeyTraits : InternedStringKeyTraits {
  static bool Equal(Key stored, Key key) {
    return stored == key || runtime_base::StringSpansEqual(RecordSpan(stored), RecordSpan(key));
  }
};

// Strings compared without regard to ASCII case, hashed with the case-folding hash.
struct CaseFoldedStringKeyTraits : InternedStringKeyTraits {
  static uint32_t Hash(Key key) {
    return key->Is8Bit() ? runtime_base::ComputeStringHash8(key->Characters8(), key->length)
                         : runtime_base::ComputeStringHash16(key->Characters16(), key->length);
  }
  static bool Equal(Key stored, Key key) {
    return stored == key ||
           runtime_base::StringSpansEqualIgnoringAsciiCase(RecordSpan(stored), RecordSpan(key));
  }
};

template <typename Key, typename Value>
struct HashMapBucket {
  Key key;
  Value value;
};
template <typename Key>
struct HashSetBucket {
  Key key;
};

// Bucket arrays from the buffer partition.
struct BufferBucketStorage {
  static constexpr bool kCollected = false;
  template <typename Traits, typename Bucket>
  static Bucket* Allocate(uint32_t count) {
    uint64_t bytes = uint64_t{count} * sizeof(Bucket);
    void* memory = runtime_base::PartitionedAllocator::AllocateBuffer(bytes);
    memset(memory, 0, bytes);
    return static_cast<Bucket*>(memory);
  }
  template <typename Bucket>
  static void Free(Bucket* buckets) {
    runtime_base::PartitionedAllocator::FreeBuffer(buckets);
  }
};

// GcBucketStorage, bucket arrays that are collected backings, is declared with the collector's
// part of them in engine/heap/internal/gc_hash_table_backing.h.

template <typename Traits, typename Value = void, typename Storage = BufferBucketStorage>
class OpenHashTable {
 public:
  using Key = typename Traits::Key;
  using Bucket =
      std::conditional_t<std::is_void_v<Value>, HashSetBucket<Key>, HashMapBucket<Key, Value>>;
  static constexpr uint32_t kMinimumTableSize = 8;
  static constexpr uint32_t kDeletedCountMask = 0x7FFFFFFF;

  OpenHashTable() = default;
  OpenHashTable(const OpenHashTable&) = delete;
  OpenHashTable& operator=(const OpenHashTable&) = delete;
  OpenHashTable(OpenHashTable&& other) noexcept { Swap(other); }
  OpenHashTable& operator=(OpenHashTable&& other) noexcept {
    if (this != &other) {
      Clear();
      Swap(other);
    }
    return *this;
  }
  ~OpenHashTable() {
    if constexpr (!Storage::kCollected) Clear();
  }

  uint32_t size() const { return key_count_; }
  uint32_t table_size() const { return table_size_; }
  uint32_t deleted_count() const { return deleted_word_ & kDeletedCountMask; }
  uint32_t deleted_word() const { return deleted_word_; }
  Bucket* buckets() { return buckets_; }
  const Bucket* buckets() const { return buckets_; }
  // The field that holds the bucket array, for the collector's backing-slot registrations.
  Bucket* const* backing_slot() const { return &buckets_; }
  // Bit 31 of the deleted word: the table is registered with the marking pass under way.
  static constexpr uint32_t kRegisteredFlag = 0x80000000u;
  void set_registered_flag(bool set) {
    deleted_word_ = set ? (deleted_word_ | kRegisteredFlag) : (deleted_word_ & ~kRegisteredFlag);
  }

  static bool IsEmptyKey(Key key) { return key == Traits::kEmpty; }
  static bool IsDeletedKey(Key key) { return key == Traits::kDeleted; }
  static bool IsLive(const Bucket& bucket) {
    return !IsEmptyKey(bucket.key) && !IsDeletedKey(bucket.key);
  }

  // The bucket holding `key`, or null.
  Bucket* Find(Key key) const {
    if (buckets_ == nullptr) return nullptr;
    uint32_t mask = table_size_ - 1;
    uint32_t hash = Traits::Hash(key);
    uint32_t index = hash & mask;
    uint32_t step = 0;
    for (;;) {
      Bucket* bucket = &buckets_[index];
      if (IsEmptyKey(bucket->key)) return nullptr;
      if (!IsDeletedKey(bucket->key) && Traits::Equal(bucket->key, key)) return bucket;
      if (step == 0) step = DoubleHashStep(hash);
      index = (index + step) & mask;
    }
  }

  bool Contains(Key key) const { return Find(key) != nullptr; }

  // The key's bucket when found, else where it would go: the last deleted bucket the probe passed,
  // or the empty bucket that ended it. Requires a bucket array.
  std::pair<Bucket*, bool> LookupForInsert(Key key) { return LookupIn(buckets_, table_size_, key); }

  // Inserts when absent; an existing entry is left unchanged. Returns (bucket, is new entry).
  // The empty and deleted markers cannot be stored: adding one traps, in every build, since the
  // entry would silently be lost (or corrupt the probe sequences of others).
  template <typename... ValueArguments>
  std::pair<Bucket*, bool> Add(Key key, ValueArguments&&... value) {
    KILN_CHECK(!IsEmptyKey(key) && !IsDeletedKey(key), "the markers cannot be stored as keys");
    if (buckets_ == nullptr) Expand(nullptr);
    auto [bucket, found] = LookupForInsert(key);
    if (found) return {bucket, false};
    if (IsDeletedKey(bucket->key)) {
      memset(static_cast<void*>(bucket), 0, sizeof(Bucket));
      deleted_word_ = (deleted_word_ & ~kDeletedCountMask) | (deleted_count() - 1);
    }
    Traits::Acquire(key);
    bucket->key = key;
    if constexpr (!std::is_void_v<Value>) {
      new (&bucket->value) Value(std::forward<ValueArguments>(value)...);
    }
    ++key_count_;
    if ((uint64_t{key_count_} + deleted_count()) * 2 >= table_size_) bucket = Expand(bucket);
    return {bucket, true};
  }

  // Deletes the entry in a bucket Find returned.
  void Remove(Bucket* bucket) {
    ReleaseBucket(bucket);
    bucket->key = Traits::kDeleted;
    --key_count_;
    deleted_word_ = (deleted_word_ & ~kDeletedCountMask) | (deleted_count() + 1);
    if (uint64_t{key_count_} * 6 < table_size_ && table_size_ > kMinimumTableSize) {
      if (!Storage::kCollected || CurrentGcThreadData()->AllowsBackingFreeing()) {
        Rehash(table_size_ / 2, nullptr);
      }
    }
  }

  // Deletes the entry in a bucket without ever shrinking the table (weak processing, where
  // backings may not change); bit 31 of the deleted word is kept.
  void RemoveWithoutShrinking(Bucket* bucket) {
    ReleaseBucket(bucket);
    bucket->key = Traits::kDeleted;
    --key_count_;
    deleted_word_ = (deleted_word_ & ~kDeletedCountMask) | (deleted_count() + 1);
  }

  // Removes `key` when present; true when it was.
  bool RemoveKey(Key key) {
    Bucket* bucket = Find(key);
    if (bucket == nullptr) return false;
    Remove(bucket);
    return true;
  }

  // Grows (or rebuilds) by the table's policy; returns the tracked bucket's new place.
  Bucket* Expand(Bucket* tracked) {
    uint32_t new_size;
    if (table_size_ == 0) {
      new_size = kMinimumTableSize;
    } else if (uint64_t{key_count_} * 6 >= uint64_t{table_size_} * 2) {
      uint64_t doubled = uint64_t{table_size_} * 2;
      KILN_CHECK(doubled <= UINT32_MAX, "hash table size overflows");
      new_size = static_cast<uint32_t>(doubled);
    } else {
      new_size = table_size_;
    }
    return Rehash(new_size, tracked);
  }

  // Moves every live bucket into a new array of `new_size`; returns the tracked bucket's new place
  // (null when none was tracked).
  Bucket* Rehash(uint32_t new_size, Bucket* tracked) {
    if constexpr (Storage::kCollected) {
      if (buckets_ != nullptr && new_size > table_size_) {
        Bucket* result = nullptr;
        if (ExpandInPlace(new_size, tracked, &result)) return result;
      }
    }
    Bucket* old = buckets_;
    uint32_t old_size = table_size_;
    buckets_ = Storage::template Allocate<Traits, Bucket>(new_size);
    table_size_ = new_size;
    Bucket* result = MoveBuckets(old, old_size, tracked);
    if (old != nullptr) Storage::template Free<Bucket>(old);
    return result;
  }

  // Releases every key and value and frees the array.
  void Clear() {
    if (buckets_ == nullptr) return;
    for (uint32_t i = 0; i < table_size_; ++i) {
      if (!IsLive(buckets_[i])) continue;
      ReleaseBucket(&buckets_[i]);
      // A collected array whose freeing is refused stays for the sweep, which must find no
      // live bucket left to release.
      if constexpr (Storage::kCollected)
        memset(static_cast<void*>(&buckets_[i]), 0, sizeof(Bucket));
    }
    Storage::template Free<Bucket>(buckets_);
    buckets_ = nullptr;
    table_size_ = 0;
    key_count_ = 0;
    deleted_word_ &= ~kDeletedCountMask;
  }

  // Calls `visit(bucket)` for every live bucket, in array order.
  template <typename Visitor>
  void ForEach(Visitor&& visit) {
    for (uint32_t i = 0; i < table_size_; ++i) {
      if (IsLive(buckets_[i])) visit(buckets_[i]);
    }
  }
  template <typename Visitor>
  void ForEach(Visitor&& visit) const {
    for (uint32_t i = 0; i < table_size_; ++i) {
      if (IsLive(buckets_[i])) visit(static_cast<const Bucket&>(buckets_[i]));
    }
  }

 private:
  static std::pair<Bucket*, bool> LookupIn(Bucket* array, uint32_t size, Key key) {
    uint32_t mask = size - 1;
    uint32_t hash = Traits::Hash(key);
    uint32_t index = hash & mask;
    uint32_t step = 0;
    Bucket* deleted = nullptr;
    for (;;) {
      Bucket* bucket = &array[index];
      if (IsEmptyKey(bucket->key)) return {deleted != nullptr ? deleted : bucket, false};
      if (IsDeletedKey(bucket->key)) {
        deleted = bucket;
      } else if (Traits::Equal(bucket->key, key)) {
        return {bucket, true};
      }
      if (step == 0) step = DoubleHashStep(hash);
      index = (index + step) & mask;
    }
  }

  void ReleaseBucket(Bucket* bucket) {
    Key key = bucket->key;
    if constexpr (!std::is_void_v<Value>) {
      bucket->value.~Value();
      memset(static_cast<void*>(&bucket->value), 0, sizeof(Value));
    }
    Traits::Release(key);
  }

  // Copies the live buckets of `old` into the current (zeroed) array bytewise.
  Bucket* MoveBuckets(Bucket* old, uint32_t old_size, Bucket* tracked) {
    Bucket* result = nullptr;
    for (uint32_t i = 0; i < old_size; ++i) {
      Bucket* source = &old[i];
      if (!IsLive(*source)) continue;
      Bucket* target = LookupIn(buckets_, table_size_, source->key).first;
      memcpy(static_cast<void*>(target), static_cast<const void*>(source), sizeof(Bucket));
      memset(static_cast<void*>(source), 0, sizeof(Bucket));
      if (source == tracked) result = target;
    }
    deleted_word_ &= ~kDeletedCountMask;
    return result;
  }

  // Collected tables grow their backing in place when the heap allows: the buckets go to a
  // temporary backing, the grown backing is zeroed and the buckets are rehashed back into it.
  // False, changing nothing, when the allocator cannot enlarge the backing where it lies; growing
  // a collected backing while the heap forbids backing moves traps.
  bool ExpandInPlace(uint32_t new_size, Bucket* tracked, Bucket** result) {
    KILN_CHECK(!CurrentGcThreadData()->ForbidsBackingMoves(),
               "a collected backing may not move now");
    uint32_t old_size = table_size_;
    Bucket* current = buckets_;
    if (!runtime_base::GcExpandBackingInPlace(current, uint64_t{new_size} * sizeof(Bucket))) {
      return false;
    }
    Bucket* temporary = Storage::template Allocate<Traits, Bucket>(old_size);
    Bucket* tracked_in_temporary = nullptr;
    for (uint32_t i = 0; i < old_size; ++i) {
      if (!IsLive(current[i])) continue;
      memcpy(static_cast<void*>(&temporary[i]), static_cast<const void*>(&current[i]),
             sizeof(Bucket));
      if (&current[i] == tracked) tracked_in_temporary = &temporary[i];
    }
    memset(static_cast<void*>(current), 0, uint64_t{new_size} * sizeof(Bucket));
    buckets_ = current;
    table_size_ = new_size;
    *result = MoveBuckets(temporary, old_size, tracked_in_temporary);
    Storage::template Free<Bucket>(temporary);
    return true;
  }

  void Swap(OpenHashTable& other) {
    std::swap(buckets_, other.buckets_);
    std::swap(table_size_, other.table_size_);
    std::swap(key_count_, other.key_count_);
    std::swap(deleted_word_, other.deleted_word_);
  }

  Bucket* buckets_ = nullptr;
  uint32_t table_size_ = 0;
  uint32_t key_count_ = 0;
  uint32_t deleted_word_ = 0;
};

using Int64HashSet = OpenHashTable<IntegerKeyTraits<int64_t>>;
using PointerHashSet = OpenHashTable<PointerKeyTraits<void>>;
template <typename Value>
using Int64HashMap = OpenHashTable<IntegerKeyTraits<int64_t>, Value>;
template <typename Value>
using IntHashMap = OpenHashTable<IntegerKeyTraits<int32_t>, Value>;
template <typename Value>
using InternedStringHashMap = OpenHashTable<InternedStringKeyTraits, Value>;
using StringPairTable = OpenHashTable<RefStringKeyTraits, RefString>;
using CaseFoldedStringHashSet = OpenHashTable<CaseFoldedStringKeyTraits>;
template <typename T>
using OwnedPointerHashSet = OpenHashTable<OwnedPointerKeyTraits<T>>;
template <typename Traits, typename Value = void>
using GcOpenHashTable = OpenHashTable<Traits, Value, GcBucketStorage>;

}  // namespace engine

#endif  // ENGINE_HEAP_OPEN_HASH_TABLE_H_
