// The document's records of its live ranges, node iterators and live lists: each registers with
// its document, which tells it of the tree and text changes it follows (removals, inserted and
// removed text, split and merged text nodes, moves to another document) and of attribute changes
// that may leave a list's cached result stale. What each object does then is the collections
// folder's (live_collection_hooks.h), as are the registrations that fill the document's sets
// and their tracing (engine/dom/collections/document_live_lists.cc).

#include <stdint.h>

#include <vector>

#include "engine/dom/hooks/live_range_hooks.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/live_collection_hooks.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

// The 9 is the number of sets in live_lists_: set 0, which attribute changes go through, and sets
// 1 to 8, one for each list type. It must agree with the bound in HasRegisteredLiveListsOfType.
void Document::TraceLiveCollections(GcTracer* tracer) const {
  GetLiveCollectionHooks().trace_live_collections(live_lists_, 9, live_ranges_, node_iterators_,
                                                  tracer);
}

// Must run while the node is still linked in, since the range check below reads its parent.
// Iterators hear first, then ranges, then the tree observers, and the slot check comes last.
void Document::NodeWillBeRemoved(Node* node) {
  const LiveCollectionHooks& hooks = GetLiveCollectionHooks();
  ForEachNodeIterator(
      [&](NodeIterator* iterator) { hooks.iterator_node_will_be_removed(iterator, node); });
  // Ranges are skipped for a node that has no parent or is the root of its own scope; iterators
  // have been told of it regardless.
  if (node->parentNode() != nullptr &&
      !(node->scope() != nullptr && node->scope()->root_node() == node)) {
    ForEachLiveRange([&](Range* range) { hooks.range_node_will_be_removed(range, node); });
  }
  tree_change_notifier_.NotifyNodeWillBeRemoved(node);
  if (shadow_cascade_order() == 2) node->CheckSlotChange(0);
}

// The bulk form of NodeWillBeRemoved, called while the children are still linked, as both loops
// follow their sibling pointers. Iterators hear of each child in turn, but ranges and tree
// observers get the container once.
void Document::NodeChildrenWillBeRemoved(ParentNode* container) {
  const LiveCollectionHooks& hooks = GetLiveCollectionHooks();
  // Only spares the walk over the children when no iterator is registered.
  if (node_iterators_.size() != 0) {
    for (Node* child = container->firstChild(); child != nullptr; child = child->nextSibling()) {
      ForEachNodeIterator(
          [&](NodeIterator* iterator) { hooks.iterator_node_will_be_removed(iterator, child); });
    }
  }
  ForEachLiveRange([&](Range* range) { hooks.range_children_removed(range, container); });
  tree_change_notifier_.NotifyChildrenWillBeRemoved(container);
  if (shadow_cascade_order() == 2) {
    for (Node* child = container->firstChild(); child != nullptr; child = child->nextSibling()) {
      child->CheckSlotChange(0);
    }
  }
}

// Walks the hash table by position and skips buckets that hold no live entry. The function should
// not add or remove iterators: a changed table can make the walk miss entries or meet them twice.
template <typename Function>
void Document::ForEachNodeIterator(Function&& function) {
  for (uint32_t i = 0; i < node_iterators_.table_size(); ++i) {
    auto& bucket = node_iterators_.buckets()[i];
    if (GcPointerHashSet<NodeIterator>::IsLive(bucket)) function(bucket.key);
  }
}

// Moves only iterators whose root is exactly this node; one rooted at a descendant stays. They are
// gathered first, so the walk over the set has ended before a move can alter it.
void Document::MoveNodeIteratorsRootedAt(const Node* root, Document* new_document) {
  if (node_iterators_.size() == 0) return;
  std::vector<NodeIterator*> moving;
  const LiveCollectionHooks& hooks = GetLiveCollectionHooks();
  ForEachNodeIterator([&](NodeIterator* iterator) {
    if (hooks.iterator_root(iterator) == root) moving.push_back(iterator);
  });
  for (NodeIterator* iterator : moving) hooks.move_node_iterator(iterator, this, new_document);
}

template <typename Function>
void Document::ForEachLiveRange(Function&& function) {
  for (uint32_t i = 0; i < live_ranges_.table_size(); ++i) {
    auto& bucket = live_ranges_.buckets()[i];
    if (GcPointerHashSet<Range>::IsLive(bucket)) function(bucket.key);
  }
}

void Document::DidInsertText(CharacterData* node, uint32_t offset, uint32_t length) {
  const LiveCollectionHooks& hooks = GetLiveCollectionHooks();
  ForEachLiveRange([&](Range* range) { hooks.range_text_inserted(range, node, offset, length); });
  // These hooks are optional and may be null. They hear of the change after the registered ranges,
  // even when there are none.
  if (LiveRangeHooks* hooks = GetLiveRangeHooks())
    hooks->DidInsertText(*this, node, offset, length);
}

void Document::DidRemoveText(CharacterData* node, uint32_t offset, uint32_t length) {
  const LiveCollectionHooks& hooks = GetLiveCollectionHooks();
  ForEachLiveRange([&](Range* range) { hooks.range_text_removed(range, node, offset, length); });
  if (LiveRangeHooks* hooks = GetLiveRangeHooks())
    hooks->DidRemoveText(*this, node, offset, length);
}

void Document::AdjustRangesForSplitText(Text* old_node) {
  const LiveCollectionHooks& hooks = GetLiveCollectionHooks();
  ForEachLiveRange([&](Range* range) { hooks.range_text_split(range, old_node); });
  if (LiveRangeHooks* hooks = GetLiveRangeHooks()) hooks->DidSplitText(*this, old_node);
}

void Document::AdjustRangesForMergedText(Text* merged_into, Node* removed, uint32_t offset) {
  if (live_ranges_.size() != 0) {
    const LiveCollectionHooks& hooks = GetLiveCollectionHooks();
    // Taken once for all ranges, and only if there are any. The removed node must still be among
    // its siblings here, or its index would mean nothing.
    uint32_t removed_index = removed->NodeIndex();
    ForEachLiveRange(
        [&](Range* range) { hooks.range_texts_merged(range, removed, removed_index, offset); });
  }
  if (LiveRangeHooks* hooks = GetLiveRangeHooks()) {
    hooks->DidMergeTextNodes(*this, merged_into, removed, offset);
  }
}

void Document::DidMoveTreeToNewDocument(Node* node) {
  if (live_ranges_.size() != 0) {
    // Over a copy: moving a range changes the set.
    std::vector<Range*> ranges;
    ForEachLiveRange([&ranges](Range* range) { ranges.push_back(range); });
    const LiveCollectionHooks& hooks = GetLiveCollectionHooks();
    for (Range* range : ranges) hooks.range_follow_container_document(range);
  }
  // Observers are told after the ranges have followed their containers, and also when the document
  // has no ranges.
  tree_change_notifier_.NotifyNodeMovedToNewDocument(node);
}

// Live lists. -------------------------------------------------------------------------------------

void Document::InvalidateNodeListCaches(const QualifiedName* name) {
  const LiveCollectionHooks& hooks = GetLiveCollectionHooks();
  // Only set 0 is visited, so a list whose cached result depends on attributes has to be
  // registered there to be invalidated.
  live_lists_[0].ForEach(
      [&](auto& bucket) { hooks.list_invalidate_for_attribute(bucket.key, name); });
}

// Type 0 is looked up in set 1 and type 7 in set 8, the last one, so a type must not exceed 7. A
// negative type asks whether a list of any type is registered; set 0 is not consulted.
bool Document::HasRegisteredLiveListsOfType(int32_t type) const {
  if (type >= 0) return live_lists_[1 + type].size() != 0;
  for (uint32_t i = 1; i < 9; ++i) {
    if (live_lists_[i].size() != 0) return true;
  }
  return false;
}

}  // namespace engine
