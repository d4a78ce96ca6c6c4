// NodeIterator: the DOM Standard's node iterator, a flat walk over the inclusive descendants of a
// root in tree order with a reference position that survives removals.
//
//   auto* it = engine::CreateNodeIterator(root, kShowAll, nullptr);  // attached to the document
//   for (Node* n = it->NextNode(&errors); n != nullptr; n = it->NextNode(&errors)) ...
//
// The reference is a node and whether the pointer stands before it; nextNode after previousNode
// returns the same node again. Before a node is removed the document tells every attached
// iterator, which moves its reference (and a candidate of a walk under way) out of the removed
// subtree. Iterators rooted at an attribute node are never attached. A filter that throws ends the
// walk with null, the error in `errors` and the reference unchanged. Collected heap; main thread.

#ifndef ENGINE_DOM_COLLECTIONS_NODE_ITERATOR_H_
#define ENGINE_DOM_COLLECTIONS_NODE_ITERATOR_H_

#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/collections/node_filter.h"

namespace engine {

struct NodePointer {
  Node* node = nullptr;
  bool before_node = true;
};

class NodeIterator final : public WrappableObject, public Traverser {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  NodeIterator(Node* root, uint32_t what_to_show, NodeFilter* filter);
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  Node* NextNode(BindingErrorState* errors) { return Traverse(errors, true); }
  Node* PreviousNode(BindingErrorState* errors) { return Traverse(errors, false); }

  const NodePointer& reference() const { return reference_; }
  bool pointer_before_reference_node() const { return reference_.before_node; }
  // The document's removal notice: moves the candidate and the reference off `node`'s subtree.
  void NodeWillBeRemoved(Node* node);

 private:
  Node* Traverse(BindingErrorState* errors, bool forward);
  void UpdateForNodeRemoval(Node* removed, NodePointer* pointer) const;

  NodePointer reference_;
  NodePointer candidate_;
};

// A new iterator with its reference before the root, attached to the root's document unless
// the root is an attribute node.
NodeIterator* CreateNodeIterator(Node* root, uint32_t what_to_show, NodeFilter* filter);

}  // namespace engine

#endif  // ENGINE_DOM_COLLECTIONS_NODE_ITERATOR_H_
