/*
 * Walks the inclusive descendants of a root in either direction and hands each node to the filter
 * until one is accepted. Traverse works on candidate_, a copy of reference_, and writes it back
 * only on acceptance, so a walk that runs out or fails does not advance the reference. A filter
 * can run script that removes nodes in the middle of a walk, which is why the removal notice
 * adjusts both pointers. That notice arrives through the hook filled in at the end and has to come
 * while the node is still in the tree.
 */
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/collections/node_iterator.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/live_collection_hooks.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// The next node in tree order below `root` (never stepping out of a tree-scope root).
Node* NextInTree(const Node* node, const Node* root) {
  if (node->IsContainerNode() && node->firstChild() != nullptr) return node->firstChild();
  for (const Node* current = node; current != nullptr && current != root;
       current = current->parentNode()) {
    if (Node* sibling = current->nextSibling()) return sibling;
  }
  return nullptr;
}

// Steps back in reverse tree order: the node before a later sibling is the deepest last descendant
// of the sibling in front of it, and a first child is preceded by its parent. Null at `root` ends
// the walk.
Node* PreviousInTree(const Node* node, const Node* root) {
  if (node == root) return nullptr;
  if (Node* sibling = node->previousSibling()) return TreeTraversal::DeepestLastDescendant(sibling);
  return node->parentNode();
}

// The first node after `node`'s subtree, below `root`.
Node* NextSkippingSubtree(const Node* node, const Node* root) {
  // Starts at `node` itself and never looks at its children, which is the one difference from
  // NextInTree.
  for (const Node* current = node; current != nullptr && current != root;
       current = current->parentNode()) {
    if (Node* sibling = current->nextSibling()) return sibling;
  }
  return nullptr;
}

}  // namespace

NodeIterator* CreateNodeIterator(Node* root, uint32_t what_to_show, NodeFilter* filter) {
  auto* iterator = MakeGarbageCollected<NodeIterator>(root, what_to_show, filter);
  Document* document = root->document();
  if (!root->IsAttributeNode() && document != nullptr) document->AttachNodeIterator(iterator);
  return iterator;
}

NodeIterator::NodeIterator(Node* root, uint32_t what_to_show, NodeFilter* filter)
    : Traverser(root, what_to_show, filter) {
  reference_ = {root, true};
}

void NodeIterator::Trace(GcTracer* tracer) const {
  tracer->TraceMember(reference_.node);
  tracer->TraceMember(candidate_.node);
  TraceTraverser(tracer);
}

Node* NodeIterator::Traverse(BindingErrorState* errors, bool forward) {
  candidate_ = reference_;
  for (;;) {
    if (forward) {
      // Flipping before_node is a step of its own. From {root, true} the first forward step gives
      // {root, false} and tests the root itself; the next one moves on to its first child.
      if (candidate_.before_node) {
        candidate_.before_node = false;
      } else {
        candidate_.node = NextInTree(candidate_.node, root());
      }
    } else {
      if (!candidate_.before_node) {
        candidate_.before_node = true;
      } else {
        candidate_.node = PreviousInTree(candidate_.node, root());
      }
    }
    if (candidate_.node == nullptr) break;
    uint32_t result = FilterNode(candidate_.node, errors);
    // Looked at before the answer, since a filter that fails still returns a number.
    if (errors->HadError()) break;
    if (result == kFilterAccept) {
      reference_ = candidate_;
      candidate_ = {};
      return reference_.node;
    }
  }
  candidate_ = {};
  return nullptr;
}

void NodeIterator::NodeWillBeRemoved(Node* node) {
  UpdateForNodeRemoval(node, &candidate_);
  UpdateForNodeRemoval(node, &reference_);
}

void NodeIterator::UpdateForNodeRemoval(Node* removed, NodePointer* pointer) const {
  // A null node is a candidate with no walk under way. When the root itself or something outside
  // it goes, the walked subtree stays whole and the pointer can stay too.
  if (pointer->node == nullptr || removed == root() || !removed->IsDescendantOf(root())) return;
  if (pointer->node != removed && !pointer->node->IsDescendantOf(removed)) return;
  Node* after = NextSkippingSubtree(removed, root());
  Node* before = PreviousInTree(removed, root());
  if (pointer->before_node) {
    // With children A, B, C and the pointer before B, removing B puts it before C. Removing C with
    // the pointer before it finds nothing behind, so the pointer ends up after the last node of
    // B's subtree.
    if (after != nullptr) {
      pointer->node = after;
    } else if (before != nullptr) {
      pointer->node = before;
      pointer->before_node = false;
    }
    return;
  }
  if (before != nullptr) {
    pointer->node = before;
  } else if (after != nullptr) {
    pointer->node = after;
  }
}

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord NodeIterator::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "NodeIterator", kWrapperClassIdOther << 1};

// The document passes the removals its node iterators follow, and asks their roots, through these
// (engine/dom/nodes/live_collection_hooks.h).
[[maybe_unused]] const bool kNodeIteratorLiveCollectionHooksFilledIn = [] {
  SetLiveCollectionHooks(
      {.iterator_node_will_be_removed =
           [](NodeIterator* iterator, Node* node) { iterator->NodeWillBeRemoved(node); },
       .iterator_root = [](const NodeIterator* iterator) -> Node* { return iterator->root(); }});
  return true;
}();

}  // namespace engine
