// LinkedHashSet: a hash set of collected objects whose entries are also threaded, in insertion
// order, on a circular doubly linked list anchored in the set itself, so iteration visits the
// elements oldest first without scanning the bucket array. The strong kind keeps its elements
// alive; the weak kind does not, and drops an element that died from the table and the list after
// marking (the table keeps its size until the next insertion, which may shrink it).
//
//   engine::LinkedHashSet<Listener> listeners;               // a member of a collected owner
//   auto [bucket, added] = listeners.Add(listener);          // a repeated add keeps the order
//   for (Listener* l : listeners) ...                        // oldest first
//   listeners.Remove(listeners.Find(listener));
//   void Owner::Trace(GcTracer* tracer) const { listeners.Trace(tracer); }
//
// Buckets are (prev, next, key); `next` doubles as the bucket's state: null empty, all ones
// deleted, else live. The bucket array is a collected backing made on the first insertion, probed
// with the 64-bit integer hash and its double-hash step; it doubles when live plus deleted
// buckets reach half of it and live keys fill a third, else is rebuilt at the same size. Removal
// from the strong kind halves a table above 8 buckets whose keys fall below a sixth. The set holds
// its own list anchor: it is neither copied nor moved. Belongs to the thread of its heap; weak
// processing runs in that thread's collection, when no rehash is allowed.

#ifndef ENGINE_HEAP_LINKED_HASH_SET_H_
#define ENGINE_HEAP_LINKED_HASH_SET_H_

#include <stdint.h>
#include <stddef.h>
#include <string.h>

#include <iterator>
#include <utility>

#include "base/check/check.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_trace_traits.h"
#include "engine/heap/hash_functions.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

struct LinkedHashSetLink {
  LinkedHashSetLink* prev;
  LinkedHashSetLink* next;
};

struct LinkedHashSetBucket {
  LinkedHashSetLink link;
  uint64_t key;

  static LinkedHashSetLink* Deleted() {
    return reinterpret_cast<LinkedHashSetLink*>(~uintptr_t{0});
  }
  bool IsEmpty() const { return link.next == nullptr; }
  bool IsDeleted() const { return link.next == Deleted(); }
  bool IsLive() const { return !IsEmpty() && !IsDeleted(); }
  // Joins the neighbours, taking the bucket out of the list.
  void Unlink() {
    link.next->prev = link.prev;
    link.prev->next = link.next;
  }
};

enum class LinkedHashSetKind { kStrong, kWeak };

namespace internal {

// The collected type of a set's bucket array: traced element by element for the strong kind,
// not at all for the weak kind, and unlinked bucket by bucket when it dies, so that no list
// neighbour (an anchor included) keeps pointing into freed memory.
template <typename T, LinkedHashSetKind kKind>
struct LinkedHashSetBacking {
  static uint64_t Count(const void* payload) {
    uint64_t size = runtime_base::GcAllocatedSize(GcObjectHeader::FromPayload(payload));
    return (size - sizeof(GcObjectHeader)) / sizeof(LinkedHashSetBucket);
  }
  static void Trace(GcTracer* tracer, void* payload) {
    auto* buckets = static_cast<const LinkedHashSetBucket*>(payload);
    for (uint64_t i = Count(payload); i-- > 0;) {
      if (buckets[i].IsLive()) TraceGcElement(tracer, reinterpret_cast<T*>(buckets[i].key));
    }
  }
  static void Finalize(void* payload) {
    auto* buckets = static_cast<LinkedHashSetBucket*>(payload);
    for (uint64_t i = 0, count = Count(payload); i < count; ++i) {
      if (buckets[i].IsLive()) buckets[i].Unlink();
    }
  }
};

}  // namespace internal

template <typename T, LinkedHashSetKind kKind>
struct GcTypeTraits<internal::LinkedHashSetBacking<T, kKind>> {
  using Backing = internal::LinkedHashSetBacking<T, kKind>;
  static constexpr GcTypeInfo kInfo{kKind == LinkedHashSetKind::kStrong ? &Backing::Trace : nullptr,
                                    &Backing::Finalize, "LinkedHashSetBacking"};
};

template <typename T, LinkedHashSetKind kKind = LinkedHashSetKind::kStrong>
class LinkedHashSet {
 public:
  using Bucket = LinkedHashSetBucket;
  static constexpr int32_t kMinimumSize = 8;

  LinkedHashSet() { anchor_.prev = anchor_.next = &anchor_; }
  // Takes the anchor out of the ring, so that buckets that outlive the owner point at no dead
  // anchor.
  ~LinkedHashSet() {
    anchor_.next->prev = anchor_.prev;
    anchor_.prev->next = anchor_.next;
  }
  LinkedHashSet(const LinkedHashSet&) = delete;
  LinkedHashSet& operator=(const LinkedHashSet&) = delete;

  int32_t size() const { return key_count_; }
  bool IsEmpty() const { return key_count_ == 0; }
  int32_t table_size() const { return table_size_; }
  uint32_t deleted_count() const { return deleted_word_ & 0x7FFFFFFF; }
  const Bucket* buckets() const { return buckets_; }
  const LinkedHashSetLink* anchor() const { return &anchor_; }

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T*;
    using difference_type = ptrdiff_t;
    using pointer = T**;
    using reference = T*;
    Iterator() = default;
    explicit Iterator(const LinkedHashSetLink* link) : link_(link) {}
    T* operator*() const {
      return reinterpret_cast<T*>(reinterpret_cast<const Bucket*>(link_)->key);
    }
    Iterator& operator++() {
      link_ = link_->next;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      link_ = link_->next;
      return before;
    }
    bool operator==(const Iterator& other) const { return link_ == other.link_; }
    bool operator!=(const Iterator& other) const { return link_ != other.link_; }

   private:
    const LinkedHashSetLink* link_ = nullptr;
  };
  // Oldest first. Adding or removing invalidates iterators.
  Iterator begin() const { return Iterator(anchor_.next); }
  Iterator end() const { return Iterator(&anchor_); }

  // The live bucket of `element`, or null.
  Bucket* Find(const T* element) const {
    if (buckets_ == nullptr) return nullptr;
    uint64_t key = reinterpret_cast<uint64_t>(element);
    uint32_t mask = static_cast<uint32_t>(table_size_) - 1;
    uint32_t h = HashInt64(key);
    uint32_t index = h & mask;
    uint32_t step = 0;
    for (;;) {
      Bucket* bucket = &buckets_[index];
      if (bucket->IsEmpty()) return nullptr;
      if (bucket->IsLive() && bucket->key == key) return bucket;
      if (step == 0) step = DoubleHashStep(h);
      index = (index + step) & mask;
    }
  }
  bool Contains(const T* element) const { return Find(element) != nullptr; }

  // Adds `element` (not null) at the end of the list; an element already present keeps its
  // place. The bucket (after any rehash) and whether it was added.
  std::pair<Bucket*, bool> Add(T* element) {
    KILN_CHECK(element != nullptr, "a linked hash set holds no null element");
    if (buckets_ == nullptr) Rehash(kMinimumSize, nullptr);
    uint64_t key = reinterpret_cast<uint64_t>(element);
    uint32_t mask = static_cast<uint32_t>(table_size_) - 1;
    uint32_t h = HashInt64(key);
    uint32_t index = h & mask;
    uint32_t step = 0;
    Bucket* deleted = nullptr;
    Bucket* bucket;
    for (;;) {
      bucket = &buckets_[index];
      if (bucket->IsEmpty()) break;
      if (bucket->IsDeleted()) {
        if (deleted == nullptr) deleted = bucket;
      } else if (bucket->key == key) {
        return {bucket, false};
      }
      if (step == 0) step = DoubleHashStep(h);
      index = (index + step) & mask;
    }
    if (deleted != nullptr) {
      memset(static_cast<void*>(deleted), 0, sizeof(Bucket));
      SetDeletedCount(deleted_count() - 1);
      bucket = deleted;
    }
    // Linked at the end: just before the anchor.
    bucket->link.prev = anchor_.prev;
    bucket->link.next = &anchor_;
    anchor_.prev->next = &bucket->link;
    anchor_.prev = &bucket->link;
    bucket->key = key;
    ++key_count_;
    if ((static_cast<int64_t>(key_count_) + deleted_count()) * 2 >= table_size_) {
      bucket = Rehash(GrownSize(), bucket);
    } else if (kKind == LinkedHashSetKind::kWeak && ShouldShrink()) {
      // Weak processing never shrinks (it may not allocate): insertion catches up.
      bucket = Rehash(table_size_ / 2, bucket);
    }
    return {bucket, true};
  }

  // Removes a live bucket (null: nothing).
  void Remove(Bucket* bucket) {
    if (bucket == nullptr) return;
    RemoveBucket(bucket);
    if (ShouldShrink()) Rehash(table_size_ / 2, nullptr);
  }
  void Remove(const T* element) { Remove(Find(element)); }

  // The owner's trace: the strong kind traces every element; the weak kind only keeps the array
  // and drops the elements that were not marked once marking ends.
  void Trace(GcTracer* tracer) const {
    if (buckets_ == nullptr || !tracer->TryMark(buckets_)) return;
    if (tracer->mode == runtime_base::kGcRegisterBackingSlots) {
      tracer->heap()->RegisterBackingSlot(const_cast<Bucket**>(&buckets_));
    }
    if constexpr (kKind == LinkedHashSetKind::kStrong) {
      internal::LinkedHashSetBacking<T, kKind>::Trace(tracer, buckets_);
    } else {
      tracer->TraceWeakMember(this, &ProcessWeak);
    }
  }

 private:
  static bool AllowsResizing() {
    runtime_base::GcThreadData* data = CurrentGcThreadData();
    return data == nullptr || data->AllowsBackingFreeing();
  }
  bool ShouldShrink() const {
    return static_cast<int64_t>(key_count_) * 6 < table_size_ && table_size_ > kMinimumSize &&
           AllowsResizing();
  }
  int32_t GrownSize() const {
    if (table_size_ == 0) return kMinimumSize;
    if (static_cast<int64_t>(key_count_) * 6 < static_cast<int64_t>(table_size_) * 2) {
      return table_size_;
    }
    KILN_CHECK(table_size_ <= INT32_MAX / 2, "linked hash set size overflows");
    return table_size_ * 2;
  }
  void SetDeletedCount(uint32_t count) {
    deleted_word_ = (deleted_word_ & 0x80000000u) | (count & 0x7FFFFFFF);
  }
  void RemoveBucket(Bucket* bucket) {
    bucket->Unlink();
    bucket->link.next = Bucket::Deleted();
    --key_count_;
    SetDeletedCount(deleted_count() + 1);
  }

  static Bucket* AllocateBuckets(int32_t count) {
    runtime_base::GcThreadData* data = CurrentGcThreadData();
    KILN_CHECK(data == nullptr || !data->ForbidsBackingMoves(),
               "a linked hash set grows during a garbage collection");
    uint64_t bytes = uint64_t{static_cast<uint32_t>(count)} * sizeof(Bucket);
    void* payload = GcAllocateBackingOnArena<internal::LinkedHashSetBacking<T, kKind>>(
        bytes, runtime_base::kGcHashTableArena);
    CallGcAllocationHook(payload, bytes, nullptr);
    return static_cast<Bucket*>(payload);
  }

  // Moves a live bucket into `into` (of `size` buckets, without deleted ones), keeping its list
  // place; the old bucket is zeroed. The new place.
  static Bucket* MoveBucket(Bucket* from, Bucket* into, int32_t size) {
    uint32_t mask = static_cast<uint32_t>(size) - 1;
    uint32_t h = HashInt64(from->key);
    uint32_t index = h & mask;
    uint32_t step = 0;
    while (!into[index].IsEmpty()) {
      if (step == 0) step = DoubleHashStep(h);
      index = (index + step) & mask;
    }
    Bucket* to = &into[index];
    *to = *from;
    to->link.prev->next = &to->link;
    to->link.next->prev = &to->link;
    memset(static_cast<void*>(from), 0, sizeof(Bucket));
    return to;
  }
  static Bucket* MoveAll(Bucket* from, int32_t from_size, Bucket* into, int32_t into_size,
                         Bucket* tracked) {
    Bucket* tracked_place = nullptr;
    for (int32_t i = 0; i < from_size; ++i) {
      if (!from[i].IsLive()) {
        memset(static_cast<void*>(&from[i]), 0, sizeof(Bucket));
        continue;
      }
      Bucket* to = MoveBucket(&from[i], into, into_size);
      if (&from[i] == tracked) tracked_place = to;
    }
    return tracked_place;
  }

  // Rebuilds the table at `new_size` buckets without deleted ones; the list order is unchanged.
  // The tracked bucket's new place.
  Bucket* Rehash(int32_t new_size, Bucket* tracked) {
    Bucket* old = buckets_;
    int32_t old_size = table_size_;
    Bucket* tracked_place = nullptr;
    if (old != nullptr && new_size > old_size &&
        runtime_base::GcExpandBackingInPlace(
            old, uint64_t{static_cast<uint32_t>(new_size)} * sizeof(Bucket))) {
      // Grown in place: out to a temporary array, then back into the cleared, larger one.
      auto* temporary = new Bucket[old_size]();
      Bucket* parked = MoveAll(old, old_size, temporary, old_size, tracked);
      memset(static_cast<void*>(old), 0,
             uint64_t{static_cast<uint32_t>(new_size)} * sizeof(Bucket));
      table_size_ = new_size;
      tracked_place = MoveAll(temporary, old_size, old, new_size, parked);
      delete[] temporary;
    } else {
      Bucket* fresh = AllocateBuckets(new_size);
      tracked_place = old != nullptr ? MoveAll(old, old_size, fresh, new_size, tracked) : nullptr;
      buckets_ = fresh;
      table_size_ = new_size;
      if (old != nullptr && AllowsResizing()) runtime_base::GcFreeBackingPromptly(old);
    }
    SetDeletedCount(0);
    return tracked_place;
  }

  // After marking: every live element that was not marked leaves the table and the list.
  static void ProcessWeak(void*, void* slot) {
    auto* set = static_cast<LinkedHashSet*>(slot);
    if (set->buckets_ == nullptr) return;
    for (int32_t i = set->table_size_; i-- > 0;) {
      Bucket* bucket = &set->buckets_[i];
      if (!bucket->IsLive()) continue;
      if (GcObjectHeader::FromPayload(reinterpret_cast<void*>(bucket->key))->IsMarked()) continue;
      set->RemoveBucket(bucket);
    }
  }

  Bucket* buckets_ = nullptr;
  int32_t table_size_ = 0;
  int32_t key_count_ = 0;
  uint32_t deleted_word_ = 0;
  LinkedHashSetLink anchor_;
};

template <typename T>
using WeakLinkedHashSet = LinkedHashSet<T, LinkedHashSetKind::kWeak>;

}  // namespace engine

#endif  // ENGINE_HEAP_LINKED_HASH_SET_H_
