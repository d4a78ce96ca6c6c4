// NodeObserverCache: the mirror of a frame tree's nodes that assistive and inspection clients
// keep. One cache serves a whole tree of local frames and lives in its outermost document; the
// document asks it only to drop a node, to drop a document's nodes and to note that loading
// completed; form controls and frame owners tell it of their changes. Its embedder installs the
// factory that makes one; without a factory no cache is made.
//
//   engine::SetNodeObserverCacheFactory(&MakeCache);
//   if (engine::NodeObserverCache* cache = document->NodeObserverCache()) ...
//
// Main thread only.

#ifndef ENGINE_DOM_NODES_NODE_OBSERVER_CACHE_H_
#define ENGINE_DOM_NODES_NODE_OBSERVER_CACHE_H_

#include <stdint.h>

#include <memory>

#include "engine/heap/gc_root_handle.h"

namespace engine {

class Document;
class Element;
class LayoutNode;
class Node;

class NodeObserverCache {
 public:
  virtual ~NodeObserverCache() = default;
  // `node` left its tree.
  virtual void Remove(Node* node) = 0;
  // Every node of `document` goes (the document is being torn down).
  virtual void RemoveNodesOf(Document* document) = 0;
  // `document` finished loading: the top document (`top`) or one of its frames' documents.
  virtual void DidCompleteLoad(Document* document, bool top) = 0;
  // A form control's value changed (stepping, a type's own value update).
  virtual void ValueChanged(Node* node) {}
  // The frame's selection changed; `container` holds its start.
  virtual void SelectionChanged(Node* container) {}
  // A radio button left its group; `first_remaining` is the group's first member left.
  virtual void RadioButtonLeftGroup(Node* first_remaining) {}
  // What `node` shows inside it changed (a frame owner's box took or dropped its frame's view).
  virtual void LayoutChildrenChanged(LayoutNode* node) {}
  // A list control's items: an option's selectedness changed; the list's selected items
  // changed; its children (options, groups, their text) changed.
  virtual void OptionStateChanged(Node* option) {}
  virtual void SelectedChildrenChanged(Node* list) {}
  virtual void ListChildrenChanged(Node* list) {}
  // A menu list's popup opened or closed.
  virtual void ListPopupOpened(Node* list) {}
  virtual void ListPopupClosed(Node* list) {}
  // Which nodes under `node` take part changed (a modal dialog made the rest inert or live).
  virtual void ChildrenChanged(Node* node) {}
  // The editable root the observers see for `node`, or null when they see it as not editable.
  // The base answers as style does (Node::EditingRoot); an observer that knows better overrides.
  virtual Element* EditableRootOf(const Node* node);
};

// A node observer cache for the length of one operation on a document: the document's own cache
// when it has one (GetNodeObserverCache), else a private one made by the installed factory for
// the document and disposed of when the holder goes; none without either. Keeps the document
// alive while it lives. Main thread only.
//
//   engine::ScopedNodeObserverCache scoped(*document);
//   if (engine::NodeObserverCache* cache = scoped.Get()) ...
class ScopedNodeObserverCache {
 public:
  explicit ScopedNodeObserverCache(Document& document);
  ~ScopedNodeObserverCache();
  ScopedNodeObserverCache(const ScopedNodeObserverCache&) = delete;
  ScopedNodeObserverCache& operator=(const ScopedNodeObserverCache&) = delete;

  // The private cache when one was made, else the document's (or null).
  NodeObserverCache* Get() const;

 private:
  GcRootHandle<Document> document_;
  std::unique_ptr<NodeObserverCache> private_cache_;
};

// Makes the cache of a top document.
using NodeObserverCacheFactory = std::unique_ptr<NodeObserverCache> (*)(Document& document);
// Installs the factory (null: none) and answers the previous one.
NodeObserverCacheFactory SetNodeObserverCacheFactory(NodeObserverCacheFactory factory);

// The page-settings bit that enables the cache.
inline constexpr uint32_t kNodeObserverCacheSetting = 0x4;

}  // namespace engine

#endif  // ENGINE_DOM_NODES_NODE_OBSERVER_CACHE_H_
