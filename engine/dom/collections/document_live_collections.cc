// The document's records of its live ranges, node iterators and live lists: each registers with
// its document, which tells it of the tree and text changes it follows (removals, inserted and
// removed text, split and merged text nodes, moves to another document) and of attribute changes
// that may leave a list's cached result stale.

#include <stdint.h>

#include <vector>

#include "engine/dom/collections/live_node_list.h"
#include "engine/dom/collections/node_iterator.h"
#include "engine/dom/collections/range.h"
#include "engine/dom/hooks/live_range_hooks.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

// The three kinds of tables are traced weakly: an entry here does not keep a list, range or
// iterator alive. A range held by nothing else is collected, and its entry leaves the set.
void Document::TraceLiveCollections(GcTracer* tracer) const {
  for (const GcPointerHashSet<LiveListBase>& set : live_lists_) TraceWeakTable(set, tracer);
  TraceWeakTable(live_ranges_, tracer);
  TraceWeakTable(node_iterators_, tracer);
}

// Must run while the node is still linked into the tree: the range test below reads its parent.
void Document::NodeWillBeRemoved(Node* node) {
  ForEachNodeIterator([node](NodeIterator* iterator) { iterator->NodeWillBeRemoved(node); });
  // Ranges are told only when the node has a parent and is not the root node of its own scope.
  // Iterators and the notifier hear of the node in either case.
  if (node->parentNode() != nullptr &&
      !(node->scope() != nullptr && node->scope()->root_node() == node)) {
    ForEachLiveRange([node](Range* range) {
      range->start().NodeWillBeRemoved(node);
      range->end().NodeWillBeRemoved(node);
    });
  }
  tree_change_notifier_.NotifyNodeWillBeRemoved(node);
  if (shadow_cascade_order() == 2) node->CheckSlotChange(0);
}

// The bulk form of NodeWillBeRemoved, called while the children are still linked, since both loops
// follow nextSibling. Iterators get one call per child, but ranges get a single call for the whole
// container.
void Document::NodeChildrenWillBeRemoved(ParentNode* container) {
  // With no iterators registered, the walk over the children is skipped.
  if (node_iterators_.size() != 0) {
    for (Node* child = container->firstChild(); child != nullptr; child = child->nextSibling()) {
      ForEachNodeIterator([child](NodeIterator* iterator) { iterator->NodeWillBeRemoved(child); });
    }
  }
  ForEachLiveRange([container](Range* range) {
    range->start().ChildrenRemoved(container);
    range->end().ChildrenRemoved(container);
  });
  tree_change_notifier_.NotifyChildrenWillBeRemoved(container);
  if (shadow_cascade_order() == 2) {
    for (Node* child = container->firstChild(); child != nullptr; child = child->nextSibling()) {
      child->CheckSlotChange(0);
    }
  }
}

void Document::AttachNodeIterator(NodeIterator* iterator) {
  PointerHashSetInsert(node_iterators_, iterator);
}

void Document::DetachNodeIterator(NodeIterator* iterator) {
  PointerHashSetRemove(node_iterators_, iterator);
}

// Walks the table's buckets in place, passing over those that hold no live entry. The function
// must not attach or detach iterators, because that changes the table under the walk.
template <typename Function>
void Document::ForEachNodeIterator(Function&& function) {
  for (uint32_t i = 0; i < node_iterators_.table_size(); ++i) {
    auto& bucket = node_iterators_.buckets()[i];
    if (GcPointerHashSet<NodeIterator>::IsLive(bucket)) function(bucket.key);
  }
}

// Works in two steps, first collecting the matching iterators and then moving them, because
// DetachNodeIterator changes the set that ForEachNodeIterator is walking.
void Document::MoveNodeIteratorsRootedAt(const Node* root, Document* new_document) {
  if (node_iterators_.size() == 0) return;
  std::vector<NodeIterator*> moving;
  ForEachNodeIterator([&](NodeIterator* iterator) {
    if (iterator->root() == root) moving.push_back(iterator);
  });
  for (NodeIterator* iterator : moving) {
    DetachNodeIterator(iterator);
    new_document->AttachNodeIterator(iterator);
  }
}

void Document::RegisterLiveRange(Range* range) { PointerHashSetInsert(live_ranges_, range); }

void Document::UnregisterLiveRange(Range* range) { PointerHashSetRemove(live_ranges_, range); }

// Has the same rule as ForEachNodeIterator: a function that registers or unregisters ranges has to
// work from a copy, as DidMoveTreeToNewDocument does.
template <typename Function>
void Document::ForEachLiveRange(Function&& function) {
  for (uint32_t i = 0; i < live_ranges_.table_size(); ++i) {
    auto& bucket = live_ranges_.buckets()[i];
    if (GcPointerHashSet<Range>::IsLive(bucket)) function(bucket.key);
  }
}

// The document's own ranges are adjusted first, then the hooks are told, if any are set. The other
// text changes below keep this order.
void Document::DidInsertText(CharacterData* node, uint32_t offset, uint32_t length) {
  ForEachLiveRange([&](Range* range) {
    range->TextInserted(node, offset, length);
  });
  if (LiveRangeHooks* hooks = GetLiveRangeHooks())
    hooks->DidInsertText(*this, node, offset, length);
}

void Document::DidRemoveText(CharacterData* node, uint32_t offset, uint32_t length) {
  ForEachLiveRange([&](Range* range) {
    range->start().DidRemoveText(node, offset, length);
    range->end().DidRemoveText(node, offset, length);
  });
  if (LiveRangeHooks* hooks = GetLiveRangeHooks())
    hooks->DidRemoveText(*this, node, offset, length);
}

void Document::AdjustRangesForSplitText(Text* old_node) {
  ForEachLiveRange([old_node](Range* range) {
    range->start().TextNodeSplit(old_node);
    range->end().TextNodeSplit(old_node);
  });
  if (LiveRangeHooks* hooks = GetLiveRangeHooks()) hooks->DidSplitText(*this, old_node);
}

// The ranges need only the removed node, its index and the offset; merged_into is passed on to the
// hooks alone.
void Document::AdjustRangesForMergedText(Text* merged_into, Node* removed, uint32_t offset) {
  if (live_ranges_.size() != 0) {
    // The index is the same for every range, so it is computed once, and not at all when no range
    // is registered.
    uint32_t removed_index = removed->NodeIndex();
    ForEachLiveRange([&](Range* range) {
      range->start().TextNodesMerged(removed, removed_index, offset);
      range->end().TextNodesMerged(removed, removed_index, offset);
    });
  }
  if (LiveRangeHooks* hooks = GetLiveRangeHooks()) {
    hooks->DidMergeTextNodes(*this, merged_into, removed, offset);
  }
}

// Runs after the move, since each range's new document is read from its start container. All
// ranges of this document are checked, not just those inside the moved tree; one whose start
// container still belongs to its owner document stays registered here.
void Document::DidMoveTreeToNewDocument(Node* node) {
  if (live_ranges_.size() != 0) {
    // Over a copy: moving a range changes the set.
    std::vector<Range*> ranges;
    ForEachLiveRange([&ranges](Range* range) { ranges.push_back(range); });
    for (Range* range : ranges) {
      Document* document = range->start().container()->document();
      if (document != range->owner_document()) range->MoveToDocument(document);
    }
  }
  tree_change_notifier_.NotifyNodeMovedToNewDocument(node);
}

// Live lists. -------------------------------------------------------------------------------------

void Document::RegisterLiveNodeList(LiveListBase* list) {
  // Slot 0 is the set that InvalidateNodeListCaches walks, and a list of type t goes in slot 1 +
  // t, so type 0 is in slot 1. A list that answers true to InAllListsSet is in two sets at once.
  PointerHashSetInsert(live_lists_[1 + list->invalidation_type()], list);
  HeapWriteBarrier(this, list);
  if (list->InAllListsSet()) PointerHashSetInsert(live_lists_[0], list);
}

void Document::UnregisterLiveNodeList(LiveListBase* list) {
  // The type and the InAllListsSet answer must be the same as at registration, or the list's entry
  // stays behind in a set.
  PointerHashSetRemove(live_lists_[1 + list->invalidation_type()], list);
  if (list->InAllListsSet()) PointerHashSetRemove(live_lists_[0], list);
}

void Document::InvalidateNodeListCaches(const QualifiedName* name) {
  live_lists_[0].ForEach([name](auto& bucket) { bucket.key->InvalidateCacheForAttribute(name); });
}

// A negative type asks about lists of any type. Slot 0 is left out of that loop because a list
// registered there is also in the slot of its type.
bool Document::HasLiveListsOfType(int32_t type) const {
  if (type >= 0) return live_lists_[1 + type].size() != 0;
  for (uint32_t i = 1; i < 9; ++i) {
    if (live_lists_[i].size() != 0) return true;
  }
  return false;
}

bool Document::ShouldInvalidateNodeListCaches(const QualifiedName* name) const {
  if (name == nullptr) return HasLiveListsOfType(-1);
  // Starts at type 1, so lists of type 0 never count for a named attribute. If only such lists are
  // registered, a name gives false while a null name gives true.
  for (uint32_t type = 1; type < kLiveListInvalidationTypes; ++type) {
    if (live_lists_[1 + type].size() == 0) continue;
    if (LiveListBase::TypeFollowsAttribute(type, name)) return true;
  }
  return false;
}

}  // namespace engine
