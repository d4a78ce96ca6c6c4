/*
 * Answers length and item-by-index queries on a live list without walking it from the start each
 * time. Length stores every item in one full walk; NodeAt uses that store when present and
 * otherwise steps from the last item found, or from either end when that is nearer. A walk that
 * runs off the end also fixes the length. Invalidate must run after the list changes, before the
 * next query.
 */
#include "engine/dom/collections/collection_index_cache.h"

#include "base/check/check.h"
#include "engine/dom/nodes/element.h"

namespace engine {

uint32_t CollectionIndexCache::Length(const IndexedItemSource& list) {
  // The length may be known from NodeAt running out, in which case items_ stays unfilled.
  if (IsLengthValid()) return cached_length_;
  items_.Clear();
  for (Element* item = list.FirstItem(); item != nullptr; item = list.NextItem(*item)) {
    ++steps_;
    items_.Append(item);
  }
  SetLength(items_.size());
  list_valid_ = true;
  return cached_length_;
}

Element* CollectionIndexCache::NodeAt(const IndexedItemSource& list, uint32_t index) {
  if (list_valid_) {
    if (index >= cached_length_) return nullptr;
    KILN_CHECK(index < items_.size(), "a complete item list holds every item");
    return items_[index];
  }
  if (IsLengthValid() && index >= cached_length_) return nullptr;
  if (cached_node_ != nullptr) {
    if (index > cached_index()) return NodeAfterCachedNode(list, index);
    if (index < cached_index()) return NodeBeforeCachedNode(list, index);
    return cached_node_;
  }
  return WalkForwardFromFirst(list, index);
}

Element* CollectionIndexCache::WalkForwardFromFirst(const IndexedItemSource& list, uint32_t index) {
  Element* first = list.FirstItem();
  ++steps_;
  if (first == nullptr) {
    SetLength(0);
    return nullptr;
  }
  SetCachedNode(first, 0);
  return index == 0 ? first : NodeAfterCachedNode(list, index);
}

Element* CollectionIndexCache::NodeBeforeCachedNode(const IndexedItemSource& list, uint32_t index) {
  uint32_t current = cached_index();
  // The first item is strictly nearer, or the list cannot walk backward: start again there.
  if (index < current - index || !list.CanWalkBackward()) {
    // From item 10, index 3 restarts at the first (3 steps forward, not 7 back), while index 6
    // walks back 4.
    return WalkForwardFromFirst(list, index);
  }
  Element* node = cached_node_;
  while (node != nullptr && current > index) {
    node = list.PreviousItem(*node);
    ++steps_;
    --current;
  }
  SetCachedNode(node, current);
  return node;
}

Element* CollectionIndexCache::NodeAfterCachedNode(const IndexedItemSource& list, uint32_t index) {
  uint32_t current = cached_index();
  // NodeAt has ruled out an index past a known length, so the subtraction cannot wrap. With length
  // 100 and the cache at 10, index 90 goes to item 99 and back 9 steps; the distance test ensures
  // NodeBeforeCachedNode does not restart from the first item.
  if (IsLengthValid() && list.CanWalkBackward() && cached_length_ - index < index - current) {
    // The last item is strictly nearer.
    Element* last = list.LastItem();
    ++steps_;
    SetCachedNode(last, cached_length_ - 1);
    return index < cached_length_ - 1 ? NodeBeforeCachedNode(list, index) : last;
  }
  Element* node = cached_node_;
  while (current < index) {
    Element* next = list.NextItem(*node);
    ++steps_;
    if (next == nullptr) {
      // Ran out: the length is now known.
      SetCachedNode(node, current);
      // With no item after index 4, say, the length is 5.
      SetLength(current + 1);
      return nullptr;
    }
    node = next;
    ++current;
  }
  SetCachedNode(node, current);
  return node;
}

void CollectionIndexCache::Invalidate() {
  cached_node_ = nullptr;
  flags_ &= ~kLengthValid;
  if (!list_valid_) return;
  items_.Clear();
  list_valid_ = false;
}

void CollectionIndexCache::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(cached_node_);
  for (Element* item : items_) tracer->TraceMember(item);
}

}  // namespace engine
