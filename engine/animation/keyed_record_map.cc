#include "engine/animation/keyed_record_map.h"

#include <new>

#include "base/check/check.h"
#include "engine/heap/hash_functions.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {

KeyedRecord::KeyedRecord(KeyedRecord&& other) noexcept
    : items(std::move(other.items)),
      shared(std::move(other.shared)),
      first_pair(std::exchange(other.first_pair, {})),
      second_pair(std::exchange(other.second_pair, {})),
      numbers(std::move(other.numbers)),
      values(std::move(other.values)),
      words(std::move(other.words)),
      first_count(std::exchange(other.first_count, 0)),
      second_count(std::exchange(other.second_count, 0)) {}

KeyedRecord& KeyedRecord::operator=(KeyedRecord&& other) noexcept {
  if (this == &other) return *this;
  items = std::move(other.items);
  shared = std::move(other.shared);
  first_pair = std::exchange(other.first_pair, {});
  second_pair = std::exchange(other.second_pair, {});
  numbers = std::move(other.numbers);
  values = std::move(other.values);
  words = std::move(other.words);
  first_count = std::exchange(other.first_count, 0);
  second_count = std::exchange(other.second_count, 0);
  return *this;
}

KeyedRecordMap::~KeyedRecordMap() { DestroyBuckets(buckets_, table_size_); }

KeyedRecordMap::Bucket* KeyedRecordMap::AllocateBuckets(uint32_t count) {
  void* memory =
      runtime_base::PartitionedAllocator::AllocateBuffer(uint64_t{count} * sizeof(Bucket));
  auto* buckets = static_cast<Bucket*>(memory);
  for (uint32_t i = 0; i < count; ++i) new (&buckets[i]) Bucket();
  return buckets;
}

void KeyedRecordMap::DestroyBuckets(Bucket* buckets, uint32_t count) {
  if (buckets == nullptr) return;
  for (uint32_t i = 0; i < count; ++i) buckets[i].~Bucket();
  runtime_base::PartitionedAllocator::FreeBuffer(buckets);
}

uint32_t KeyedRecordMap::GrownSize() const {
  if (table_size_ == 0) return kMinimumTableSize;
  if (uint64_t{key_count_} * 6 >= uint64_t{table_size_} * 2) {
    uint64_t doubled = uint64_t{table_size_} * 2;
    KILN_CHECK(doubled <= UINT32_MAX, "keyed record map size overflows");
    return static_cast<uint32_t>(doubled);
  }
  return table_size_;
}

std::pair<KeyedRecordMap::Bucket*, bool> KeyedRecordMap::Lookup(uint64_t key) const {
  uint32_t mask = table_size_ - 1;
  uint32_t hash = HashInt64(key);
  uint32_t index = hash & mask;
  uint32_t step = 0;
  for (;;) {
    Bucket* bucket = &buckets_[index];
    if (bucket->key == kEmptyKey) return {bucket, false};
    if (bucket->key == key) return {bucket, true};
    if (step == 0) step = DoubleHashStep(hash);
    index = (index + step) & mask;
  }
}

KeyedRecordMap::Bucket* KeyedRecordMap::Find(uint64_t key) const {
  if (buckets_ == nullptr || key == kEmptyKey || key == kDeletedKey) return nullptr;
  auto [bucket, found] = Lookup(key);
  return found ? bucket : nullptr;
}

std::pair<KeyedRecordMap::Bucket*, bool> KeyedRecordMap::FindOrInsert(uint64_t key,
                                                                      KeyedRecord&& record) {
  KILN_CHECK(key != kEmptyKey && key != kDeletedKey, "the markers cannot be stored as keys");
  if (buckets_ == nullptr) {
    uint32_t size = GrownSize();
    buckets_ = AllocateBuckets(size);
    table_size_ = size;
  }
  auto [bucket, found] = Lookup(key);
  if (found) return {bucket, false};
  bucket->key = key;
  bucket->record = std::move(record);
  ++key_count_;
  if (uint64_t{key_count_} * 2 >= table_size_) bucket = Rehash(GrownSize(), bucket);
  return {bucket, true};
}

KeyedRecord& KeyedRecordMap::GetOrCreate(uint64_t key) {
  // The default record is moved in only when the key is new, and destroyed here either way.
  KeyedRecord fresh;
  return FindOrInsert(key, std::move(fresh)).first->record;
}

KeyedRecordMap::Bucket* KeyedRecordMap::Rehash(uint32_t new_size, Bucket* tracked) {
  KILN_CHECK(
      new_size >= kMinimumTableSize && (new_size & (new_size - 1)) == 0 && new_size > key_count_,
      "a keyed record map rehashes to a power of two above its key count");
  Bucket* old = buckets_;
  uint32_t old_size = table_size_;
  buckets_ = AllocateBuckets(new_size);
  table_size_ = new_size;
  Bucket* result = nullptr;
  for (uint32_t i = 0; i < old_size; ++i) {
    Bucket& source = old[i];
    if (source.key == kEmptyKey || source.key == kDeletedKey) continue;
    Bucket* target = Lookup(source.key).first;
    target->key = source.key;
    target->record = std::move(source.record);
    if (&source == tracked) result = target;
  }
  DestroyBuckets(old, old_size);
  return result;
}

}  // namespace engine
