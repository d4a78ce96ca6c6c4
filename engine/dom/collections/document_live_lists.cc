// A document's registrations of its node iterators, live ranges and live lists (by the
// invalidation type each follows), their tracing, and the question whether a change of an
// attribute reaches any list. What the document tells them of its changes is the node tree's
// (engine/dom/nodes/document_live_collections.cc).

#include <stdint.h>

#include "engine/dom/collections/live_node_list.h"
#include "engine/dom/collections/node_iterator.h"
#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/live_collection_hooks.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

void Document::AttachNodeIterator(NodeIterator* iterator) {
  PointerHashSetInsert(node_iterators_, iterator);
}

void Document::DetachNodeIterator(NodeIterator* iterator) {
  PointerHashSetRemove(node_iterators_, iterator);
}

void Document::RegisterLiveRange(Range* range) { PointerHashSetInsert(live_ranges_, range); }

void Document::UnregisterLiveRange(Range* range) { PointerHashSetRemove(live_ranges_, range); }

void Document::RegisterLiveNodeList(LiveListBase* list) {
  PointerHashSetInsert(live_lists_[1 + list->invalidation_type()], list);
  had_live_lists_ = true;
  HeapWriteBarrier(this, list);
  if (list->InAllListsSet()) PointerHashSetInsert(live_lists_[0], list);
}

void Document::UnregisterLiveNodeList(LiveListBase* list) {
  PointerHashSetRemove(live_lists_[1 + list->invalidation_type()], list);
  if (list->InAllListsSet()) PointerHashSetRemove(live_lists_[0], list);
}

bool Document::ShouldInvalidateNodeListCaches(const QualifiedName* name) const {
  if (!had_live_lists_) return false;
  if (name == nullptr) return HasLiveListsOfType(-1);
  for (uint32_t type = 1; type < kLiveListInvalidationTypes; ++type) {
    if (live_lists_[1 + type].size() == 0) continue;
    if (LiveListBase::TypeFollowsAttribute(type, name)) return true;
  }
  return false;
}

// The node tree asks whether it should walk a change's lists, moves node iterators and has the
// document's sets traced through these
// (engine/dom/nodes/live_collection_hooks.h).
[[maybe_unused]] const bool kLiveListRegistrationHooksFilledIn = [] {
  SetLiveCollectionHooks(
      {.move_node_iterator =
           [](NodeIterator* iterator, Document* old_document, Document* new_document) {
             old_document->DetachNodeIterator(iterator);
             new_document->AttachNodeIterator(iterator);
           },
       .should_invalidate_node_list_caches =
           [](const Document& document, const QualifiedName* name) {
             return document.ShouldInvalidateNodeListCaches(name);
           },
       .trace_live_collections =
           [](const GcPointerHashSet<LiveListBase>* list_sets, size_t list_set_count,
              const GcPointerHashSet<Range>& ranges,
              const GcPointerHashSet<NodeIterator>& iterators, GcTracer* tracer) {
             for (size_t i = 0; i < list_set_count; ++i) TraceWeakTable(list_sets[i], tracer);
             TraceWeakTable(ranges, tracer);
             TraceWeakTable(iterators, tracer);
           }});
  return true;
}();

}  // namespace engine
