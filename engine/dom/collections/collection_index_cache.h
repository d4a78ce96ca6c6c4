// CollectionIndexCache: what a live element collection remembers between reads so that the usual
// script loops cost one step per item: the last item reached with its index, the length once known,
// and every item in a vector once the length was computed.
//
//   class MyList : public IndexedItemSource { ... FirstItem, NextItem, ... };
//   CollectionIndexCache cache;
//   cache.Length(list);          // walks once, fills the vector
//   cache.NodeAt(list, 3);       // now a vector read
//   cache.Invalidate();          // a tree change: back to empty
//
// Reads move from the cached item, or from the first or last item when that one is strictly
// nearer (ties go to the cached item). An index past the end found by a walk makes the length
// known. The cache holds no reference of its own: its owner traces it (Trace). Main thread only.

#ifndef ENGINE_DOM_COLLECTIONS_COLLECTION_INDEX_CACHE_H_
#define ENGINE_DOM_COLLECTIONS_COLLECTION_INDEX_CACHE_H_

#include <stdint.h>

#include "engine/heap/buffer_vector.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Element;

// The walks of a list over its items, in list order.
class IndexedItemSource {
 public:
  virtual Element* FirstItem() const = 0;
  virtual Element* LastItem() const = 0;
  virtual Element* NextItem(const Element& item) const = 0;
  virtual Element* PreviousItem(const Element& item) const = 0;
  // False for lists that can only walk forward: a move backward restarts from the first item.
  virtual bool CanWalkBackward() const { return true; }

 protected:
  ~IndexedItemSource() = default;
};

class CollectionIndexCache {
 public:
  uint32_t Length(const IndexedItemSource& list);
  // The item at `index`, or null past the end.
  Element* NodeAt(const IndexedItemSource& list, uint32_t index);
  // Back to empty (the vector keeps its storage).
  void Invalidate();
  void Trace(runtime_base::GcTracer* tracer) const;

  // State, for tests.
  bool IsLengthValid() const { return (flags_ & kLengthValid) != 0; }
  bool IsListValid() const { return list_valid_; }
  Element* cached_node() const { return cached_node_; }
  uint32_t cached_index() const { return flags_ & kIndexMask; }
  // How many walk steps (items visited by a first, last, next or previous walk) were made.
  uint64_t steps() const { return steps_; }

 private:
  static constexpr uint32_t kLengthValid = 0x80000000u;
  static constexpr uint32_t kIndexMask = 0x7FFFFFFFu;

  void SetCachedNode(Element* node, uint32_t index) {
    cached_node_ = node;
    flags_ = (flags_ & kLengthValid) | (index & kIndexMask);
  }
  void SetLength(uint32_t length) {
    cached_length_ = length;
    flags_ |= kLengthValid;
  }
  Element* NodeBeforeCachedNode(const IndexedItemSource& list, uint32_t index);
  Element* NodeAfterCachedNode(const IndexedItemSource& list, uint32_t index);
  Element* WalkForwardFromFirst(const IndexedItemSource& list, uint32_t index);

  Element* cached_node_ = nullptr;
  uint32_t cached_length_ = 0;
  uint32_t flags_ = 0;
  bool list_valid_ = false;
  BufferVector<Element*> items_;
  uint64_t steps_ = 0;
};

}  // namespace engine

#endif  // ENGINE_DOM_COLLECTIONS_COLLECTION_INDEX_CACHE_H_
