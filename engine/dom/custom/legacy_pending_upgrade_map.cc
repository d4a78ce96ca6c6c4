/*
 * Keeps elements waiting under a definition key, in arrival order, and hands over the whole group
 * when the key is taken. Each key owns a heap-allocated ordered set, while a second map goes from
 * element to key, so a destroyed element can be found from its address alone; the two have to
 * change together. The set is a power-of-two hash table whose buckets are also list nodes: lookups
 * probe the table, and iteration follows the list from a sentinel. A rehash moves the buckets, so
 * bucket pointers and iterators do not survive a call that rehashes.
 */
#include "engine/dom/custom/legacy_pending_upgrade_map.h"

#include <utility>

#include "base/check/check.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/hash_functions.h"

namespace engine {

// Only a match or an empty bucket ends the probe; a deleted one is passed over, since the value
// may lie behind it. Add rehashes as soon as live and deleted buckets fill half the table, so
// empty buckets always remain.
OrderedPointerSet::Bucket* OrderedPointerSet::Find(const Element* value) const {
  if (capacity_ == 0) return nullptr;
  uint64_t key = reinterpret_cast<uint64_t>(value);
  uint32_t mask = capacity_ - 1;
  uint32_t h = HashInt64(key);
  uint32_t index = h & mask;
  uint32_t step = 0;
  for (;;) {
    Bucket* bucket = &buckets_[index];
    if (IsEmpty(*bucket)) return nullptr;
    if (!IsDeleted(*bucket) && bucket->value == value) return bucket;
    if (step == 0) step = DoubleHashStep(h);
    index = (index + step) & mask;
  }
}

bool OrderedPointerSet::Add(Element* value) {
  KILN_CHECK(value != nullptr, "an ordered pointer set holds no null element");
  if (capacity_ == 0) Rehash(kMinimumCapacity);
  uint64_t key = reinterpret_cast<uint64_t>(value);
  uint32_t mask = capacity_ - 1;
  uint32_t h = HashInt64(key);
  uint32_t index = h & mask;
  uint32_t step = 0;
  Bucket* deleted = nullptr;
  Bucket* bucket;
  for (;;) {
    bucket = &buckets_[index];
    if (IsEmpty(*bucket)) break;
    if (IsDeleted(*bucket)) {
      // The last deleted bucket on the probe path is the one reused.
      deleted = bucket;
    } else if (bucket->value == value) {
      return false;
    }
    if (step == 0) step = DoubleHashStep(h);
    index = (index + step) & mask;
  }
  // The probe ran on to an empty bucket first, because a duplicate could sit beyond a deleted one.
  if (deleted != nullptr) {
    *deleted = Bucket();
    SetDeletedCount(deleted_count() - 1);
    bucket = deleted;
  }
  // New values go just before the sentinel: the end of the list.
  bucket->link.prev = sentinel_.prev;
  bucket->link.next = &sentinel_;
  sentinel_.prev->next = &bucket->link;
  sentinel_.prev = &bucket->link;
  bucket->value = value;
  ++key_count_;
  // Deleted buckets lengthen probes as live ones do, so both count. With capacity 8 the fourth key
  // gives 4 * 2 >= 8, and 4 * 6 >= 16 doubles it to 16. With capacity 64, 20 keys and 12 deleted,
  // 120 < 128, so it is rebuilt at 64 just to drop the deleted buckets.
  if ((uint64_t{key_count_} + deleted_count()) * 2 >= capacity_) {
    KILN_CHECK(capacity_ <= UINT32_MAX / 4, "ordered pointer set too large");
    Rehash(uint64_t{key_count_} * 6 >= uint64_t{capacity_} * 2 ? capacity_ * 2 : capacity_);
  } else if (ShouldShrink()) {
    Rehash(capacity_ / 2);
  }
  return true;
}

void OrderedPointerSet::Remove(const Element* value) {
  Bucket* bucket = Find(value);
  if (bucket == nullptr) return;
  // The neighbours are joined while the links are still readable. The bucket is then marked
  // deleted, not empty, as an empty one would cut off values placed behind it on a probe path.
  bucket->link.prev->next = bucket->link.next;
  bucket->link.next->prev = bucket->link.prev;
  bucket->link.prev = nullptr;
  bucket->link.next = DeletedLink();
  bucket->value = nullptr;
  --key_count_;
  SetDeletedCount(deleted_count() + 1);
  if (ShouldShrink()) Rehash(capacity_ / 2);
}

void OrderedPointerSet::Rehash(uint32_t capacity) {
  auto fresh = std::make_unique<Bucket[]>(capacity);
  uint32_t mask = capacity - 1;
  // Walk the list, so the new table's list keeps the old order.
  Link head;
  head.prev = head.next = &head;
  for (Link* link = sentinel_.next; link != &sentinel_; link = link->next) {
    Element* value = reinterpret_cast<Bucket*>(link)->value;
    uint32_t h = HashInt64(reinterpret_cast<uint64_t>(value));
    uint32_t index = h & mask;
    uint32_t step = 0;
    while (!IsEmpty(fresh[index])) {
      if (step == 0) step = DoubleHashStep(h);
      index = (index + step) & mask;
    }
    Bucket* to = &fresh[index];
    to->value = value;
    to->link.prev = head.prev;
    to->link.next = &head;
    head.prev->next = &to->link;
    head.prev = &to->link;
  }
  buckets_ = std::move(fresh);
  capacity_ = capacity;
  SetDeletedCount(0);
  // An empty list still points at the local head, which dies on return, so the sentinel has to
  // point at itself.
  if (head.next == &head) {
    sentinel_.prev = sentinel_.next = &sentinel_;
    return;
  }
  // Move the list from the local head onto the sentinel.
  sentinel_.next = head.next;
  sentinel_.prev = head.prev;
  sentinel_.next->prev = &sentinel_;
  sentinel_.prev->next = &sentinel_;
}

void OrderedPointerSet::Trace(runtime_base::GcTracer* tracer) const {
  for (Element* element : *this) tracer->TraceMember(element);
}

LegacyPendingUpgradeMap::~LegacyPendingUpgradeMap() {
  for (const auto& [element, key] : elements_) {
    UnobserveElement(const_cast<Element*>(element));
  }
  keys_.ForEach([](auto& bucket) { delete bucket.value; });
}

void LegacyPendingUpgradeMap::Add(const LegacyCustomElementKey& key, Element* element) {
  ObserveElement(element, this);
  elements_.emplace(element, key);
  auto [bucket, is_new] = keys_.Add(LegacyDescriptorKey::Of(key), nullptr);
  if (bucket->value == nullptr) bucket->value = new OrderedPointerSet();
  bucket->value->Add(element);
}

void LegacyPendingUpgradeMap::ElementDestroyed(Element* element) {
  UnobserveElement(element);
  auto found = elements_.find(element);
  if (found == elements_.end()) return;
  // The stored key leads to the right set. It is read through `found`, so the erase comes last.
  if (auto* bucket = keys_.Find(LegacyDescriptorKey::Of(found->second));
      bucket != nullptr && bucket->value != nullptr) {
    bucket->value->Remove(element);
  }
  elements_.erase(found);
}

std::unique_ptr<OrderedPointerSet> LegacyPendingUpgradeMap::TakeCandidates(
    const LegacyCustomElementKey& key) {
  auto* bucket = keys_.Find(LegacyDescriptorKey::Of(key));
  if (bucket == nullptr) return nullptr;
  std::unique_ptr<OrderedPointerSet> set(bucket->value);
  keys_.Remove(bucket);
  if (set != nullptr) {
    // After this the map no longer removes a destroyed element from the set, nor traces the set.
    for (Element* element : *set) {
      UnobserveElement(element);
      elements_.erase(element);
    }
  }
  return set;
}

void LegacyPendingUpgradeMap::Trace(runtime_base::GcTracer* tracer) const {
  keys_.ForEach([tracer](const auto& bucket) {
    if (bucket.value != nullptr) bucket.value->Trace(tracer);
  });
}

}  // namespace engine
