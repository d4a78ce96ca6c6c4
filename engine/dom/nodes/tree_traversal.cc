/*
 * Implements the out-of-line tree steps, most of which treat an element's before and after
 * pseudo-elements as if they stood around its children. The two pseudo-aware sibling functions
 * settle what lies next to a node at one level; the successor and predecessor functions add the
 * descent into subtrees and the climb to ancestors. The last three functions work on the plain
 * tree and never return a pseudo-element by way of its element. No state is kept between calls, so
 * a walk goes on by passing the returned node back in.
 */
#include "engine/dom/nodes/tree_traversal.h"

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/pseudo_element.h"

namespace engine {
namespace {

// Compared with PseudoElementKind(), where 0 means the node is no pseudo-element, and passed to
// GetPseudoElement().
constexpr int32_t kBefore = 3;
constexpr int32_t kAfter = 4;

// Accepts null and non-element nodes, so that callers can pass parentNode() directly: a node
// without a parent, or one whose parent is a document or fragment, has no pseudo-element beside
// it.
Node* PseudoOf(const Node* node, int32_t kind) {
  if (node == nullptr || !node->IsElementNode()) return nullptr;
  return static_cast<const Element*>(node)->GetPseudoElement(kind);
}

// The parent of a pseudo-element is its element; of other nodes their parent node.
Node* ParentOf(const Node* node) {
  if (node->PseudoElementKind() != 0) return node->ParentOrShadowHostNode();
  return node->parentNode();
}

}  // namespace

// For div > (before, a, b, after) the steps are before, a, b, after, null. Without children,
// before leads straight to after.
Node* TreeTraversal::PseudoAwareNextSibling(const Node* node) {
  int32_t kind = node->PseudoElementKind();
  if (kind == kBefore) {
    Node* element = node->ParentOrShadowHostNode();
    if (Node* first = element->firstChild()) return first;
    return PseudoOf(element, kAfter);
  }
  if (kind == kAfter) return nullptr;
  if (Node* next = node->nextSibling()) return next;
  return PseudoOf(node->parentNode(), kAfter);
}

// Mirrors PseudoAwareNextSibling: after leads to the last child, the first child to before, and
// before to null.
Node* TreeTraversal::PseudoAwarePreviousSibling(const Node* node) {
  int32_t kind = node->PseudoElementKind();
  if (kind == kAfter) {
    Node* element = node->ParentOrShadowHostNode();
    if (Node* last = element->lastChild()) return last;
    return PseudoOf(element, kBefore);
  }
  if (kind == kBefore) return nullptr;
  if (Node* previous = node->previousSibling()) return previous;
  return PseudoOf(node->parentNode(), kBefore);
}

// Goes down first: before, else the first child, else after, so an element without children still
// has its after pseudo-element visited. `stop` is not tested on the way down, which lets a walk
// start at `stop` itself and cover its subtree.
Node* TreeTraversal::SuccessorIncludingPseudo(const Node* node, const Node* stop) {
  Node* first = nullptr;
  if (node->IsElementNode()) {
    first = PseudoOf(node, kBefore);
    if (first == nullptr) first = node->firstChild();
    if (first == nullptr) first = PseudoOf(node, kAfter);
  } else if (node->IsContainerNode()) {
    first = node->firstChild();
  }
  if (first != nullptr) return first;
  return SuccessorIncludingPseudoPastDescendants(node, stop);
}

Node* TreeTraversal::SuccessorIncludingPseudoPastDescendants(const Node* node, const Node* stop) {
  if (node == stop) return nullptr;
  Node* sibling = PseudoAwareNextSibling(node);
  // A shadow root ends the walk here, since climbing further would lead out to its host.
  if (sibling != nullptr || node->IsShadowRoot()) return sibling;
  // Climbs until an ancestor has something after it. In div > (a > (x), b), x has no next sibling,
  // so the climb reaches a and returns b. From an after pseudo-element the climb begins at its
  // element.
  for (Node* ancestor = ParentOf(node); ancestor != nullptr && ancestor != stop;
       ancestor = ParentOf(ancestor)) {
    if (Node* next = PseudoAwareNextSibling(ancestor)) return next;
    if (ancestor->IsShadowRoot()) return nullptr;
  }
  return nullptr;
}

Node* TreeTraversal::PredecessorIncludingPseudo(const Node* node) {
  if (node == nullptr) return nullptr;
  Node* previous = PseudoAwarePreviousSibling(node);
  // Nothing comes before the node on its level, so its parent precedes it in pre-order.
  if (previous == nullptr) return ParentOf(node);
  // Otherwise the answer is the last node of the previous sibling's subtree. Each round takes the
  // latest part present: after, else the last child, else before. From b in div > (a > (x), b) it
  // starts at a and ends at x.
  for (;;) {
    Node* deeper = nullptr;
    if (previous->IsElementNode()) {
      deeper = PseudoOf(previous, kAfter);
      if (deeper == nullptr) deeper = previous->lastChild();
      if (deeper == nullptr) deeper = PseudoOf(previous, kBefore);
    } else if (previous->IsContainerNode()) {
      deeper = previous->lastChild();
    }
    if (deeper == nullptr) return previous;
    previous = deeper;
  }
}

// Starts at the parent, so the node's own next sibling is not considered.
Node* TreeTraversal::NextSiblingOfAncestor(const Node* node) {
  for (Node* ancestor = node->parentNode(); ancestor != nullptr;
       ancestor = ancestor->parentNode()) {
    if (Node* next = ancestor->nextSibling()) return next;
    if (ancestor->IsShadowRoot()) return nullptr;
  }
  return nullptr;
}

Node* TreeTraversal::DeepestLastDescendant(const Node* node) {
  const Node* current = node;
  while (current->IsContainerNode() && current->lastChild() != nullptr) {
    current = current->lastChild();
  }
  return const_cast<Node*>(current);
}

// `stop` is compared only with the starting node: the first child of `stop` still yields `stop`,
// and the next call yields null.
Node* TreeTraversal::Predecessor(const Node* node, const Node* stop) {
  if (node == stop) return nullptr;
  if (Node* previous = node->previousSibling()) return DeepestLastDescendant(previous);
  return node->parentNode();
}

}  // namespace engine
