// TreeWalker: the DOM Standard's tree walker, a cursor over the subtree of its root that moves
// between the nodes its mask and filter accept.
//
//   auto* walker = engine::MakeGarbageCollected<engine::TreeWalker>(root, kShowAll, nullptr);
//   for (Node* n = walker->FirstChild(&errors); n != nullptr; n = walker->NextSibling(&errors))
//
// A move that finds a node makes it the current node and returns it; one that finds none, or
// whose filter threw (the error stays in `errors`), returns null and leaves the current node.
// Walks never leave the root, and never climb from a shadow root to its host, even when the
// current node was set to a node outside the root. Collected heap; main thread only.

#ifndef ENGINE_DOM_COLLECTIONS_TREE_WALKER_H_
#define ENGINE_DOM_COLLECTIONS_TREE_WALKER_H_

#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/collections/node_filter.h"

namespace engine {

class TreeWalker final : public WrappableObject, public Traverser {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  TreeWalker(Node* root, uint32_t what_to_show, NodeFilter* filter)
      : Traverser(root, what_to_show, filter), current_(root) {}
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  Node* current_node() const { return current_; }
  // Any node may become the current one.
  void set_current_node(Node* node) { current_ = node; }

  Node* ParentNode(BindingErrorState* errors);
  Node* FirstChild(BindingErrorState* errors) { return TraverseChildren(errors, true); }
  Node* LastChild(BindingErrorState* errors) { return TraverseChildren(errors, false); }
  Node* PreviousSibling(BindingErrorState* errors) { return TraverseSiblings(errors, false); }
  Node* NextSibling(BindingErrorState* errors) { return TraverseSiblings(errors, true); }
  Node* PreviousNode(BindingErrorState* errors);
  Node* NextNode(BindingErrorState* errors);

 private:
  Node* TraverseChildren(BindingErrorState* errors, bool first);
  Node* TraverseSiblings(BindingErrorState* errors, bool next);
  Node* Accept(Node* node) {
    current_ = node;
    return node;
  }

  Node* current_;
};

// A new walker whose current node is the root.
TreeWalker* CreateTreeWalker(Node* root, uint32_t what_to_show, NodeFilter* filter);

}  // namespace engine

#endif  // ENGINE_DOM_COLLECTIONS_TREE_WALKER_H_
