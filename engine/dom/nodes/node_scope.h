// NodeScope: the scope a document shares with its tree, and each shadow root with its shadow tree:
// its root node, its document, its parent scope, and the scope-level services of the tree: the id
// map with its lookups, moving a node into the scope, the common ancestor of two scopes, anchors
// by name, the image maps by name, the elements drawn at a point as the scope sees them, the
// scope-order walks, and the slot for the radio-button groups of the scope's buttons
// that have no form (the form code makes and fills it).
//
//   engine::Element* found = document->GetElementById(engine::InternedString("main"));
//   engine::MoveNodeToNodeScope(shadow_root, node);        // the node's subtree joins the scope
//
// A document is its own scope (its NodeScope part); a shadow root's scope is its own part, whose
// parent scope is the host's. The id map keeps every element registered under an id in the order
// of registration and answers the first in tree order. The scope is a part of its root node and
// is traced with it; it belongs to the root's thread.

#ifndef ENGINE_DOM_NODES_NODE_SCOPE_H_
#define ENGINE_DOM_NODES_NODE_SCOPE_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/dom/nodes/id_target_observer_registry.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/gc_declared_member.h"
#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class Element;
class Node;
// The radio-button groups are the form code's class; that folder defines their trace.
class RadioGroupRegistry;
KILN_DECLARE_DECLARED_MEMBER_TRACE(RadioGroupRegistry);
class WrappableObject;

class NodeScope {
 public:
  // `root` is the node that roots the scope (a document or a shadow root); `document` its
  // document (null for a scope made without one); `parent` the enclosing scope (null for a
  // document's own scope).
  NodeScope(Node* root, Document* document, NodeScope* parent);
  ~NodeScope();
  NodeScope(const NodeScope&) = delete;
  NodeScope& operator=(const NodeScope&) = delete;

  Node* root_node() const { return root_; }
  Document* document() const { return document_; }
  NodeScope* parent_scope() const { return parent_; }
  void set_parent_scope(NodeScope* parent) { parent_ = parent; }
  void set_document(Document* document) { document_ = document; }

  // The first element in tree order registered under `id`, or null (also for an empty id).
  Element* GetElementById(const InternedString& id) const;
  // Every element registered under `id`, in the order of registration.
  BufferVector<Element*> GetAllElementsById(const InternedString& id) const;
  void AddElementById(const InternedString& id, Element* element);
  void RemoveElementById(const InternedString& id, Element* element);
  bool HasIdMap() const { return id_map_.table_size() != 0; }
  // The observers of ids in the scope (made on first use); told by AddElementById and
  // RemoveElementById.
  IdTargetObserverRegistry& EnsureIdTargetObservers();

  // The HTML anchor whose name is `name` (ASCII case ignored in quirks mode), or the element of
  // that id; null for an empty name.
  Element* FindAnchor(const RefString& name) const;

  // The document's focused element as this scope sees it: that element when it is in this
  // scope, else the host in this scope of the shadow tree holding it; null when the focus is
  // outside the scope (or nothing is focused).
  Element* AdjustedFocusedElement() const;

  // The element drawn at (x, y) of the document's viewport (client pixels) as this scope sees
  // it: a text or pseudo-element hit stands for its parent, and a node inside a shadow tree for
  // the tree's host in this scope. Null when nothing is hit, the hit lies outside the scope, or
  // no frame shows the document.
  Element* ElementFromPoint(double x, double y) const;
  // Every element drawn at (x, y), the topmost first, each as this scope sees it and never twice
  // in a row; for the document's scope the list ends with the document element. Empty when the
  // point lies outside the frame's visible content.
  void ElementsFromPoint(double x, double y, std::vector<Element*>* out) const;
  // The elements of a hit test's node list as this scope sees them (ElementsFromPoint's steps
  // after the hit test).
  void ElementsFromHitTestResult(const std::vector<Node*>& nodes, std::vector<Element*>* out) const;
  // `node` as this scope sees it: the node itself when it is an element of the scope, else the
  // host in this scope of the shadow tree holding it; null when neither.
  Element* RetargetIntoScope(Node* node) const;
  // From `element` up through the shadow hosts around it to this scope: the last element on the
  // way that hosts an open or closed shadow tree (legacy roots skipped), else `element` itself;
  // null when the walk leaves the shadow trees before reaching the scope.
  Element* RetargetThroughShadowHosts(Element* element) const;

  // Image maps by name. A map is registered under its name while it is connected; GetImageMap
  // takes a reference ("#name": the text after the first '#', or the whole text without one) and
  // answers the first registered map of that name in tree order, or null.
  void AddImageMap(const InternedString& name, Element* map);
  void RemoveImageMap(const InternedString& name, Element* map);
  Element* GetImageMap(const RefString& reference) const;

  // The first element of the scope in tree order whose accesskey attribute, lower-cased, is
  // `key` (lower-cased by the caller), or null; the empty key finds nothing.
  Element* ElementForAccessKey(const RefString& key) const;

  // Marks for a local restyle every element of the scope, and of the shadow trees below it,
  // whose current style used viewport units (the viewport's size changed).
  void MarkViewportUnitStylesDirty();

  // The nearest scope both are in, or null when their outermost scopes differ.
  static NodeScope* CommonAncestorScope(NodeScope* a, NodeScope* b);

  // The radio-button groups of the connected buttons in the scope that have no form owner; null
  // until the form code makes them on first use.
  RadioGroupRegistry* radio_button_groups() const { return radio_button_groups_; }
  void set_radio_button_groups(RadioGroupRegistry* groups) { radio_button_groups_ = groups; }

  // The scope's script selection object (the editing layer's Selection): made on first request
  // by the editing layer and kept; null while the scope's document has no frame (or without an
  // editing layer).
  WrappableObject* GetSelection();

  // The element references of the scope: the root's owner traces this part.
  void TraceScope(runtime_base::GcTracer* tracer) const;

 private:
  using IdMap = OpenHashTable<InternedStringKeyTraits, BufferVector<Element*>>;

  Node* root_;
  Document* document_;
  NodeScope* parent_;
  // The first element of `elements` in tree order (the first registered when none is found).
  Element* FirstInTreeOrder(const BufferVector<Element*>& elements) const;

  IdMap id_map_;
  IdMap image_maps_;
  std::unique_ptr<IdTargetObserverRegistry> id_observers_;
  RadioGroupRegistry* radio_button_groups_ = nullptr;
  WrappableObject* selection_ = nullptr;
};

// Moves `node`'s subtree into `scope` (nothing when it is there already), telling the old
// document when the document changes; script is forbidden meanwhile.
void MoveNodeToNodeScope(NodeScope* scope, Node* node);

// The node's parent when that is an element or a shadow root; null for a scope's root.
Node* ParentElementOrShadowRoot(const Node* node);
// The next element after `node` in tree order below `root` (not leaving a shadow root).
Element* NextElementInScopeOrder(const Node* node, const Node* root);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_NODE_SCOPE_H_
