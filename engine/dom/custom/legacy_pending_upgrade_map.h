// LegacyPendingUpgradeMap: the legacy custom elements that wait for their definition, per
// definition key in the order they arrived. A candidate that is destroyed drops out; registering
// the key takes the whole ordered set out of the map.
//
//   engine::LegacyPendingUpgradeMap pending;
//   pending.Add(key, element);
//   std::unique_ptr<engine::OrderedPointerSet> ordered = pending.TakeCandidates(key);
//   for (engine::Element* candidate : *ordered) ...   // the order they were added
//
// OrderedPointerSet is an open-addressed set of element pointers threaded on a list in insertion
// order. Its buckets live in ordinary memory, so an element destroyed during a collection can
// still be taken out. Main thread only.

#ifndef ENGINE_DOM_CUSTOM_LEGACY_PENDING_UPGRADE_MAP_H_
#define ENGINE_DOM_CUSTOM_LEGACY_PENDING_UPGRADE_MAP_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <unordered_map>

#include "engine/dom/custom/legacy_custom_element_registration.h"
#include "engine/dom/nodes/element_observer.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Element;

class OrderedPointerSet {
 public:
  struct Link {
    Link* prev = nullptr;
    Link* next = nullptr;
  };
  // `link` first, so a list link is its bucket. An empty bucket has a null next link, a deleted
  // one a next link of all ones.
  struct Bucket {
    Link link;
    Element* value = nullptr;
  };

  class Iterator {
   public:
    explicit Iterator(const Link* link) : link_(link) {}
    Element* operator*() const { return reinterpret_cast<const Bucket*>(link_)->value; }
    Iterator& operator++() {
      link_ = link_->next;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return link_ != other.link_; }
    bool operator==(const Iterator& other) const { return link_ == other.link_; }

   private:
    const Link* link_;
  };

  OrderedPointerSet() { sentinel_.prev = sentinel_.next = &sentinel_; }
  OrderedPointerSet(const OrderedPointerSet&) = delete;
  OrderedPointerSet& operator=(const OrderedPointerSet&) = delete;

  // False when `value` is there already (its place stays).
  bool Add(Element* value);
  // Nothing when `value` is absent.
  void Remove(const Element* value);
  bool Contains(const Element* value) const { return Find(value) != nullptr; }

  Iterator begin() const { return Iterator(sentinel_.next); }
  Iterator end() const { return Iterator(&sentinel_); }
  uint32_t size() const { return key_count_; }
  uint32_t capacity() const { return capacity_; }
  uint32_t deleted_count() const { return deleted_word_ & 0x7FFFFFFFu; }
  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  static constexpr uint32_t kMinimumCapacity = 8;
  static Link* DeletedLink() { return reinterpret_cast<Link*>(~uintptr_t{0}); }
  static bool IsEmpty(const Bucket& bucket) { return bucket.link.next == nullptr; }
  static bool IsDeleted(const Bucket& bucket) { return bucket.link.next == DeletedLink(); }

  Bucket* Find(const Element* value) const;
  void SetDeletedCount(uint32_t count) {
    deleted_word_ = (deleted_word_ & 0x80000000u) | (count & 0x7FFFFFFFu);
  }
  bool ShouldShrink() const {
    return uint64_t{key_count_} * 6 < capacity_ && capacity_ > kMinimumCapacity;
  }
  // Rebuilds the table with `capacity` buckets, keeping the list order and dropping deleted ones.
  void Rehash(uint32_t capacity);

  std::unique_ptr<Bucket[]> buckets_;
  uint32_t capacity_ = 0;
  uint32_t key_count_ = 0;
  // The deleted count in the low 31 bits; the top bit is left as it is by updates.
  uint32_t deleted_word_ = 0;
  Link sentinel_;
};

class LegacyPendingUpgradeMap final : public ElementObserver {
 public:
  LegacyPendingUpgradeMap() = default;
  // Stops observing the elements still waiting.
  ~LegacyPendingUpgradeMap() override;

  // Remembers `element` under `key` (an element already waiting keeps its first key).
  void Add(const LegacyCustomElementKey& key, Element* element);
  void ElementDestroyed(Element* element) override;
  // The key's candidates in the order they were added (null when it has none); the key and its
  // elements leave the map.
  std::unique_ptr<OrderedPointerSet> TakeCandidates(const LegacyCustomElementKey& key);

  bool Contains(const Element* element) const { return elements_.count(element) != 0; }
  size_t size() const { return elements_.size(); }
  // Candidates stay alive until their key is registered.
  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  void EraseElement(const Element* element);

  std::unordered_map<const Element*, LegacyCustomElementKey> elements_;
  // Owns the sets it holds.
  LegacyDescriptorTable<OrderedPointerSet*> keys_;
};

}  // namespace engine

#endif  // ENGINE_DOM_CUSTOM_LEGACY_PENDING_UPGRADE_MAP_H_
