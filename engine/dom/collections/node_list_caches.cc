/*
 * Keeps a node's cached lists in two maps, one keyed by type and name record, the other by
 * QualifiedName pointer, beside the child-node list and the empty list. A lookup answers null on a
 * miss, and the caller then makes the list and adds it. Trace reports every list held here to the
 * collector, and each store into a map is followed by a write barrier.
 */
#include "engine/dom/collections/element_collection.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/child_node_list.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

NodeListCaches::~NodeListCaches() {
  for (auto& [name, list] : tag_collections_) QualifiedName::Release(name);
}

void NodeListCaches::Trace(GcTracer* tracer) const {
  tracer->TraceMember(child_node_list_);
  tracer->TraceMember(empty_list_);
  for (const auto& [key, entry] : collections_) tracer->TraceMember(entry.list);
  for (const auto& [name, list] : tag_collections_) tracer->TraceMember(list);
}

LiveListBase* NodeListCaches::FindCollection(uint32_t type, const InternedString& name) const {
  auto found = collections_.find({type, name.record()});
  return found != collections_.end() ? found->second.list : nullptr;
}

void NodeListCaches::AddCollection(uint32_t type, const InternedString& name, LiveListBase* list) {
  // An entry already under this key is overwritten. The key carries only the name's record; the
  // entry holds the name itself beside the list.
  KeyedEntry& entry = collections_[{type, name.record()}];
  entry.name = name;
  entry.list = list;
  HeapWriteBarrier(this, list);
}

TagNameCollection* NodeListCaches::FindTagNameCollection(QualifiedName* name) const {
  auto found = tag_collections_.find(name);
  return found != tag_collections_.end() ? found->second : nullptr;
}

void NodeListCaches::AddTagNameCollection(QualifiedName* name, TagNameCollection* list) {
  // A reference is taken only for a new key. Replacing the list under an existing key keeps the
  // one reference already counted, which matches the single release per entry in the destructor.
  auto [slot, added] = tag_collections_.emplace(name, list);
  if (added) {
    QualifiedName::AddReference(name);
  } else {
    slot->second = list;
  }
  HeapWriteBarrier(this, list);
}

void NodeListCaches::InvalidateCaches(const QualifiedName* name) {
  // The child-node list depends on no attribute; each collection decides by its invalidation type.
  for (auto& [key, entry] : collections_) entry.list->InvalidateCacheForAttribute(name);
  for (auto& [qualified, list] : tag_collections_) list->InvalidateCacheForAttribute(name);
}

void NodeListCaches::AdoptScope() {
  // No single attribute is behind this call, hence the null name. The child-node list and the
  // empty list are left alone.
  for (auto& [key, entry] : collections_) entry.list->InvalidateCacheForAttribute(nullptr);
  for (auto& [qualified, list] : tag_collections_) list->InvalidateCacheForAttribute(nullptr);
}

void NodeListCaches::AdoptDocument(Document* old_document, Document* new_document) {
  for (auto& [key, entry] : collections_) entry.list->DidMoveToDocument(old_document, new_document);
  for (auto& [qualified, list] : tag_collections_) {
    list->DidMoveToDocument(old_document, new_document);
  }
}

}  // namespace engine
