// LiveCollectionHooks: what the node tree asks of the collections folder, which lies above it,
// about the live ranges, node iterators, live lists and class lists a document or a node keeps:
// the steps each of them takes when the tree or its text changes, when a node moves to another
// document or scope, and when an attribute a list follows changes. The node tree keeps the
// records of these objects (the document's weak sets, a node's NodeListsRecord) and walks them
// itself; each object's own step is passed here. The collections folder fills its fields in as
// the program starts, in the units that make the objects they work on (range.cc,
// node_iterator.cc, live_node_list.cc, element_collection.cc, dom_token_list.cc,
// class_token_list.cc, document_live_lists.cc).
//
//   engine::GetLiveCollectionHooks().range_text_inserted(range, node, offset, length);
//
// Before that (or in a program without the collections folder) none of these objects exists, so
// no step is asked for, and a document has no list that follows an attribute. Written during
// static initialisation and only read after it; main thread only (the thread of the tree).
// The document's sets fill only through the collections folder's registrations
// (document_live_lists.cc), which fills in their tracing too.

#ifndef ENGINE_DOM_NODES_LIVE_COLLECTION_HOOKS_H_
#define ENGINE_DOM_NODES_LIVE_COLLECTION_HOOKS_H_

#include <stddef.h>
#include <stdint.h>

#include "engine/heap/pointer_hash_set.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class CharacterData;
class Document;
class DomTokenList;
class LiveListBase;
class Node;
class NodeIterator;
class ParentNode;
class QualifiedName;
class Range;
class RefString;
class TagNameCollection;
class Text;

struct LiveCollectionHooks {
  // A live range follows a removal, a removal of a container's children, inserted and removed
  // text, a split and a merge of text nodes, and its nodes' move to another document.
  void (*range_node_will_be_removed)(Range* range, Node* node) = nullptr;
  void (*range_children_removed)(Range* range, ParentNode* container) = nullptr;
  void (*range_text_inserted)(Range* range, CharacterData* node, uint32_t offset,
                              uint32_t length) = nullptr;
  void (*range_text_removed)(Range* range, CharacterData* node, uint32_t offset,
                             uint32_t length) = nullptr;
  void (*range_text_split)(Range* range, Text* old_node) = nullptr;
  void (*range_texts_merged)(Range* range, Node* removed, uint32_t removed_index,
                             uint32_t offset) = nullptr;
  void (*range_follow_container_document)(Range* range) = nullptr;
  // A node iterator follows a removal; its root.
  void (*iterator_node_will_be_removed)(NodeIterator* iterator, Node* node) = nullptr;
  Node* (*iterator_root)(const NodeIterator* iterator) = nullptr;
  // Moves a node iterator's registration from `old_document` to `new_document`.
  void (*move_node_iterator)(NodeIterator* iterator, Document* old_document,
                             Document* new_document) = nullptr;
  // A live list (or a tag-name collection) drops what it found that may depend on attribute
  // `name` (null: any), or moves its registration to another document.
  void (*list_invalidate_for_attribute)(LiveListBase* list, const QualifiedName* name) = nullptr;
  void (*tag_list_invalidate_for_attribute)(TagNameCollection* list,
                                            const QualifiedName* name) = nullptr;
  void (*list_moved_to_document)(LiveListBase* list, Document* old_document,
                                 Document* new_document) = nullptr;
  void (*tag_list_moved_to_document)(TagNameCollection* list, Document* old_document,
                                     Document* new_document) = nullptr;
  // Traces a list (or a tag-name collection) a node's NodeListsRecord holds.
  void (*trace_list)(const LiveListBase* list, runtime_base::GcTracer* tracer) = nullptr;
  void (*trace_tag_list)(const TagNameCollection* list, runtime_base::GcTracer* tracer) = nullptr;
  // Document::ShouldInvalidateNodeListCaches: whether a list of `document` follows attribute
  // `name` (null: any child-list change).
  bool (*should_invalidate_node_list_caches)(const Document& document,
                                             const QualifiedName* name) = nullptr;
  // Document::TraceLiveCollections: hands the document's weak sets of live lists (`list_sets`,
  // `list_set_count` of them), ranges and node iterators to the collector.
  void (*trace_live_collections)(const GcPointerHashSet<LiveListBase>* list_sets,
                                 size_t list_set_count, const GcPointerHashSet<Range>& ranges,
                                 const GcPointerHashSet<NodeIterator>& iterators,
                                 runtime_base::GcTracer* tracer) = nullptr;
  // An element's class list: its quirks-mode tokens dropped, its value read again.
  void (*drop_class_list_tokens)(DomTokenList* list) = nullptr;
  void (*class_list_value_updated)(DomTokenList* list, const RefString& value) = nullptr;
};

// The record as filled in; the default record before that.
const LiveCollectionHooks& GetLiveCollectionHooks();
// Fills in the fields `hooks` sets (the others keep what they hold); called by each unit once,
// while the program starts.
void SetLiveCollectionHooks(const LiveCollectionHooks& hooks);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_LIVE_COLLECTION_HOOKS_H_
