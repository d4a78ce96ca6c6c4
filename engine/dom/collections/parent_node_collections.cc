// The live lists and collections of a node: made on first request, cached in the node's
// NodeListsRecord and registered with the document, which tells them when what they found may
// have gone stale.

#include "base/check/check.h"
#include "engine/dom/collections/element_collection.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/child_node_list.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/dom/nodes/static_node_list.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

constexpr uint32_t kCollectionTypeCount = 32;

// The table is a function-local static, so it is ready even when a creator is registered during
// the static initialization of another source file. The check comes before the index, so a type of
// 32 or more is caught before the array is touched.
CollectionCreator& CreatorSlot(uint32_t type) {
  static CollectionCreator creators[kCollectionTypeCount] = {};
  KILN_CHECK(type < kCollectionTypeCount, "a collection type past the last");
  return creators[type];
}

// The four types in the switch never consult the creator table, so a creator registered for one of
// them has no effect here. For the others a registered creator wins, and the built-in classes
// stand in only while the slot is empty.
LiveListBase* CreateCollection(ParentNode* root, uint32_t type, const InternedString& name) {
  switch (type) {
    case kClassNameCollectionType:
      return MakeGarbageCollected<ClassNameCollection>(root, name);
    case kTagNameCollectionType:
      return MakeGarbageCollected<TagNameCollection>(root, name);
    case kHtmlTagNameCollectionType:
      return MakeGarbageCollected<HtmlTagNameCollection>(root, name);
    case kNameNodeListType:
      return MakeGarbageCollected<NameNodeList>(root, name);
    default:
      break;
  }
  CollectionCreator creator = CreatorSlot(type);
  if (creator == nullptr && type == kTableRowsCollection) {
    return MakeGarbageCollected<TableRowsCollection>(root);
  }
  if (creator == nullptr && type == kDocumentNamedItemsCollection) {
    return CreateNameCollectionA(root, name);
  }
  if (creator == nullptr && type == kWindowNamedItemsCollection) {
    return CreateNameCollectionB(root, name);
  }
  // The general fallback comes after the types with a class of their own, so it cannot take them.
  // A type from kClassNameCollectionType upwards without a creator goes on to the check below.
  if (creator == nullptr && type < kClassNameCollectionType) {
    return MakeGarbageCollected<HtmlElementCollection>(root, type, name);
  }
  KILN_CHECK(creator != nullptr, "a collection type whose element class registered no creator");
  return creator(root, type, name);
}

NodeListsRecord* EnsureCaches(Node* node) { return node->EnsureExtraData()->EnsureNodeLists(); }

}  // namespace

// Returns the creator it replaces, so a caller can put it back later. Setting null empties the
// slot and brings back the fallbacks of CreateCollection.
CollectionCreator SetCollectionCreator(uint32_t type, CollectionCreator creator) {
  CollectionCreator previous = CreatorSlot(type);
  CreatorSlot(type) = creator;
  return previous;
}

CollectionCreator GetCollectionCreator(uint32_t type) { return CreatorSlot(type); }

// Note: a collection drops a node's list record that holds no list, so the record is fetched
// again after each list is made (an allocation may collect) and before the list is stored.
NodeSequence* Node::ChildNodes() {
  if (IsContainerNode()) {
    if (EnsureCaches(this)->child_node_list() == nullptr) {
      auto* list = MakeGarbageCollected<ChildrenNodeList>(static_cast<ParentNode*>(this));
      NodeListsRecord* caches = EnsureCaches(this);
      caches->set_child_node_list(list);
      HeapWriteBarrier(caches, list);
    }
    return EnsureCaches(this)->child_node_list();
  }
  // A node that cannot have children gets an empty static list, cached like the other so that
  // repeated calls answer with the same object.
  if (EnsureCaches(this)->empty_list() == nullptr) {
    StaticNodeList* list = StaticNodeList::Adopt({});
    NodeListsRecord* caches = EnsureCaches(this);
    caches->set_empty_list(list);
    HeapWriteBarrier(caches, list);
  }
  return EnsureCaches(this)->empty_list();
}

LiveListBase* ParentNode::EnsureCachedCollection(uint32_t type, const InternedString& name) {
  if (LiveListBase* found = EnsureCaches(this)->FindCollection(type, name)) return found;
  LiveListBase* list = CreateCollection(this, type, name);
  EnsureCaches(this)->AddCollection(type, name, list);
  return list;
}

LiveListBase* Element::Labels() {
  // Asking for the creator first means that CreateCollection is entered from here only when it can
  // use one; otherwise the answer is null, as for an element that is not labelable.
  if (!IsLabelable() || GetCollectionCreator(kLabelsNodeListType) == nullptr) return nullptr;
  return EnsureCachedCollectionOfType(kLabelsNodeListType);
}

LiveListBase* ParentNode::EnsureCachedCollectionOfType(uint32_t type) {
  return EnsureCachedCollection(type, InternedString());
}

ElementCollection* ParentNode::GetElementsByTagName(const InternedString& qualified_name) {
  Document* document = this->document();
  // The type is part of the cache key. If the node later sits in a document of the other kind, the
  // same name is looked up under the other type and does not find the list made for the first
  // kind.
  uint32_t type = document != nullptr && document->IsHtmlDocument() ? kHtmlTagNameCollectionType
                                                                    : kTagNameCollectionType;
  return static_cast<ElementCollection*>(EnsureCachedCollection(type, qualified_name));
}

ElementCollection* ParentNode::GetElementsByTagNameNs(const InternedString& namespace_uri,
                                                      const InternedString& local_name) {
  // The empty namespace is no namespace; the key is the record of the pair.
  InternedString key_namespace =
      namespace_uri.string().IsEmpty() ? InternedString() : namespace_uri;
  // This reference belongs to the call and is given back at the end. AddTagNameCollection takes
  // its own for a new entry, so the key stays valid after the release below.
  QualifiedName* name = QualifiedName::Create(InternedString(), local_name, key_namespace);
  TagNameCollection* list = EnsureCaches(this)->FindTagNameCollection(name);
  if (list == nullptr) {
    list = MakeGarbageCollected<TagNameCollection>(this, key_namespace, local_name);
    EnsureCaches(this)->AddTagNameCollection(name, list);
  }
  QualifiedName::Release(name);
  return list;
}

Element* ParentNode::GetElementById(const InternedString& id) const {
  if (id.string().IsEmpty()) return nullptr;
  // The scope's id map settles two cases: no entry means no such element below this node either,
  // and an entry below this node is the answer. When the element found lies elsewhere, another one
  // with the same id may still be inside this node, so the walk below searches for it. A node
  // outside any tree scope goes straight to that walk.
  if (IsInTreeScope()) {
    NodeScope* scope = this->scope();
    if (scope == nullptr || !scope->HasIdMap()) return nullptr;
    Element* found = scope->GetElementById(id);
    if (found == nullptr) return nullptr;
    if (found->IsDescendantOf(this)) return found;
  }
  const DomNames& names = GetDomNames();
  for (Element* element = TreeTraversal::FirstElementWithin(this); element != nullptr;
       element = TreeTraversal::NextElementWithin(element, this)) {
    // An element without an attribute store has no stored id to compare.
    if (element->attribute_store() == nullptr) continue;
    if (InternedString(element->GetStoredAttribute(names.id_attr)) == id) return element;
  }
  return nullptr;
}

}  // namespace engine
