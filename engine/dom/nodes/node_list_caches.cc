// The live lists a node caches (see NodeListsRecord in node_extra_data.h), and the walk that drops
// what the lists of a node and its ancestors found when a change reaches them. What each list
// does then is the collections folder's (live_collection_hooks.h).

#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/child_node_list.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/live_collection_hooks.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

// Gives back the reference AddTagNameCollection took for each name when it became a key.
NodeListsRecord::~NodeListsRecord() {
  for (auto& [name, list] : tag_collections_) QualifiedName::Release(name);
}

void NodeListsRecord::Trace(GcTracer* tracer) const {
  tracer->TraceMember(child_node_list_);
  tracer->TraceMember(empty_list_);
  TraceNameCache(tracer);
  const LiveCollectionHooks& hooks = GetLiveCollectionHooks();
  for (const auto& [name, list] : tag_collections_) hooks.trace_tag_list(list, tracer);
}

void NodeListsRecord::TraceNameCache(GcTracer* tracer) const {
  const LiveCollectionHooks& hooks = GetLiveCollectionHooks();
  for (const auto& [key, entry] : collections_) hooks.trace_list(entry.list, tracer);
}

LiveListBase* NodeListsRecord::FindCollection(uint32_t type, const InternedString& name) const {
  auto found = collections_.find({type, name.record()});
  return found != collections_.end() ? found->second.list : nullptr;
}

// The key holds just the name's record, so the entry keeps the interned string as well. Adding a
// second list under the same type and name replaces the first.
void NodeListsRecord::AddCollection(uint32_t type, const InternedString& name, LiveListBase* list) {
  KeyedEntry& entry = collections_[{type, name.record()}];
  entry.name = name;
  entry.list = list;
  // Trace reaches the list through this record, so the collector must hear of the new pointer.
  HeapWriteBarrier(this, list);
}

TagNameCollection* NodeListsRecord::FindTagNameCollection(QualifiedName* name) const {
  auto found = tag_collections_.find(name);
  return found != tag_collections_.end() ? found->second : nullptr;
}

void NodeListsRecord::AddTagNameCollection(QualifiedName* name, TagNameCollection* list) {
  auto [slot, added] = tag_collections_.emplace(name, list);
  // A reference is taken for a new key and not when a list is replaced, which matches the single
  // release per key in the destructor.
  if (added) {
    QualifiedName::AddReference(name);
  } else {
    slot->second = list;
  }
  HeapWriteBarrier(this, list);
}

// A null name stands for a change of children rather than of an attribute, and is passed on to the
// hooks as it is.
void NodeListsRecord::InvalidateCaches(const QualifiedName* name) {
  // The child-node list depends on no attribute; each collection decides by its invalidation type.
  const LiveCollectionHooks& hooks = GetLiveCollectionHooks();
  for (auto& [key, entry] : collections_) hooks.list_invalidate_for_attribute(entry.list, name);
  for (auto& [qualified, list] : tag_collections_) {
    hooks.tag_list_invalidate_for_attribute(list, name);
  }
}

// Has the same effect as InvalidateCaches(nullptr): what the collections found in the old scope
// may not hold in the new one.
void NodeListsRecord::AdoptScope() {
  const LiveCollectionHooks& hooks = GetLiveCollectionHooks();
  for (auto& [key, entry] : collections_) hooks.list_invalidate_for_attribute(entry.list, nullptr);
  for (auto& [qualified, list] : tag_collections_) {
    hooks.tag_list_invalidate_for_attribute(list, nullptr);
  }
}

void NodeListsRecord::AdoptDocument(Document* old_document, Document* new_document) {
  const LiveCollectionHooks& hooks = GetLiveCollectionHooks();
  for (auto& [key, entry] : collections_) {
    hooks.list_moved_to_document(entry.list, old_document, new_document);
  }
  for (auto& [qualified, list] : tag_collections_) {
    hooks.tag_list_moved_to_document(list, old_document, new_document);
  }
}

// Takes a null name for a change of children, or the changed attribute's name with the element
// that owns it.
void Node::InvalidateNodeListCachesInAncestors(const QualifiedName* name, Element* owner) {
  NodeExtraData* own = ExtraData();
  // The child list is a matter for this node alone, so it is dropped before the early returns
  // below. An attribute node's own children can change along with its value, hence the exception
  // for a named change.
  if (own != nullptr && own->node_lists() != nullptr &&
      (name == nullptr || nodeType() == kAttributeNode)) {
    own->node_lists()->ChildrenChanged();
  }
  // An attribute without an owner element lies in no tree whose collections could depend on it.
  if (name != nullptr && owner == nullptr) return;
  Document* document = this->document();
  if (document == nullptr ||
      !GetLiveCollectionHooks().should_invalidate_node_list_caches(*document, name)) {
    return;
  }
  document->InvalidateNodeListCaches(name);
  // The walk starts at this node, since its own collections look at its subtree too.
  for (Node* node = this; node != nullptr; node = node->parentNode()) {
    NodeExtraData* extra = node->ExtraData();
    if (extra != nullptr && extra->node_lists() != nullptr) {
      extra->node_lists()->InvalidateCaches(name);
    }
  }
}

}  // namespace engine
