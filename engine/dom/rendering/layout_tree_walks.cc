/*
 * Answers, from the flat tree, which node or box comes before, after or above another in box
 * order. The single-step functions join pseudo-elements to the flat-tree children, and the
 * pre-order walks are built from those steps. The box searches add two things: they pass into and
 * out of contents-display elements, and they spend a visit limit that is shared through a pointer
 * across all their nested and repeated calls. Null means that there is no such node or, in the box
 * searches, also that the limit ran out.
 */
#include "engine/dom/rendering/layout_tree_walks.h"

#include <algorithm>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/dom/shadow/flat_tree.h"

namespace engine {
namespace {

inline constexpr int32_t kPseudoBeforeKind = 3;
inline constexpr int32_t kPseudoAfterKind = 4;

// Accepts null so that callers can pass a parent lookup's result straight in.
Node* PseudoOf(const Node* node, int32_t kind) {
  if (node == nullptr || !node->IsElementNode()) return nullptr;
  return static_cast<const Element*>(node)->GetPseudoElement(kind);
}

// The visit step of the sibling searches; `forward` chooses the direction.
Node* VisitSiblings(Node* node, int32_t* limit, bool forward) {
  for (Node* n = node; n != nullptr;
       n = forward ? LayoutTreeNextSibling(n) : LayoutTreePreviousSibling(n)) {
    // The test uses the value from before the decrement. Starting from 2, two nodes are visited
    // and the third finds 0, leaves -1 and ends the search. A limit that is already negative would
    // never hit 0 here, so callers must start from zero or more and stop at -1.
    int32_t taken = (*limit)--;
    if (taken == 0) return nullptr;
    if (!IsContentsDisplayElement(n)) return n;
    // A contents-display element costs a visit itself, then its children are searched in its
    // place, starting from the end that faces the search.
    Node* inner = VisitSiblings(
        forward ? LayoutTreePseudoAwareFirstChild(n) : LayoutTreePseudoAwareLastChild(n), limit,
        forward);
    if (inner != nullptr) return inner;
    // A null result from inside means either an element with nothing to offer or a spent limit.
    // Only the second may end this loop; going on at -1 would search without a bound.
    if (*limit == -1) return nullptr;
  }
  return nullptr;
}

Node* LayoutSibling(const Node* node, int32_t* limit, bool forward) {
  Node* start = forward ? LayoutTreeNextSibling(node) : LayoutTreePreviousSibling(node);
  if (Node* found = VisitSiblings(start, limit, forward)) return found;
  // Climbs out only while the parent makes no box, since its siblings then share the same box
  // parent as `node`. For a contents-display span holding "a" and followed by "b", the search from
  // "a" finds no sibling, steps up to the span and finds "b". A parent with a box of its own ends
  // the climb.
  for (Node* parent = LayoutTreeParent(node); *limit != -1 && IsContentsDisplayElement(parent);
       parent = LayoutTreeParent(parent)) {
    Node* next = forward ? LayoutTreeNextSibling(parent) : LayoutTreePreviousSibling(parent);
    if (Node* found = VisitSiblings(next, limit, forward)) return found;
  }
  return nullptr;
}

LayoutNode* SiblingLayoutNode(const Node* node, int32_t* limit, bool forward) {
  for (const Node* n = node;;) {
    // Each round resumes from the last candidate with the same limit, so skipped nodes without a
    // usable box still count against the total.
    n = LayoutSibling(n, limit, forward);
    if (n == nullptr || *limit == -1) return nullptr;
    if (LayoutNode* layout_node = n->GetLayoutNode(); layout_node != nullptr && !IsInTopLayer(n)) {
      return layout_node;
    }
  }
}

}  // namespace

bool IsContentsDisplayElement(const Node* node) {
  return node != nullptr && node->IsElementNode() &&
         static_cast<const Element*>(node)->IsBoxlessWithStoredStyle();
}

bool IsInTopLayer(const Node* node) {
  if (node == nullptr || !node->IsElementNode()) return false;
  ElementExtraData* extra = static_cast<const Element*>(node)->ElementExtra();
  return extra != nullptr && extra->HasFlag(kExtraInTopLayer);
}

LayoutNode* NextTopLayerLayoutNode(const Element* element) {
  if (!IsInTopLayer(element) || element->document() == nullptr) return nullptr;
  const std::vector<Element*>& layer = element->document()->top_layer();
  auto at = std::find(layer.begin(), layer.end(), element);
  if (at == layer.end()) return nullptr;
  // Starts behind the element itself. In a layer of a, b, c where b has no box, the answer for a
  // is c's layout node.
  for (++at; at != layer.end(); ++at) {
    if (LayoutNode* layout_node = (*at)->GetLayoutNode()) return layout_node;
  }
  return nullptr;
}

Node* LayoutTreeParent(const Node* node, Element** insertion_point) {
  // Cleared first so that the early returns leave null rather than the caller's old value.
  if (insertion_point != nullptr) *insertion_point = nullptr;
  if (node == nullptr) return nullptr;
  // A pseudo-element is not among the flat tree's children, so its owner comes directly from
  // parentNode().
  if (node->PseudoElementKind() != 0) return node->parentNode();
  Element* point = nullptr;
  Node* parent = FlatTreeParent(node, &point);
  if (insertion_point != nullptr) *insertion_point = point;
  // A child of a host whose shown tree is a built-in (or legacy) one, and that no insertion
  // point of it takes, is not shown: only the tree is (an option shows its label through its own
  // tree, not its text beside it). Open and closed trees hide such children themselves.
  if (point == nullptr && parent != nullptr && parent == node->parentNode() &&
      parent->IsElementNode() && parent->HasFlag(kNodeHasExtraData)) {
    // Reached only for a host's own child: a node at the top of the shadow tree has the shadow
    // root, not the host, as its parentNode(). The oldest root's kind decides.
    ElementShadow* shadow = static_cast<Element*>(parent)->Shadow();
    ShadowRoot* root = shadow != nullptr ? shadow->OldestShadowRoot() : nullptr;
    if (root != nullptr && root->kind() != kShadowRootOpen && root->kind() != kShadowRootClosed) {
      return nullptr;
    }
  }
  return parent;
}

// Each step up overwrites `insertion_point`, so after skipping contents-display parents it
// describes the last step taken, not the one from `node` itself.
Node* LayoutTreeLayoutParent(const Node* node, Element** insertion_point) {
  Node* parent = LayoutTreeParent(node, insertion_point);
  while (IsContentsDisplayElement(parent)) parent = LayoutTreeParent(parent, insertion_point);
  return parent;
}

LayoutNode* LayoutTreeParentLayoutNode(const Node* node) {
  Node* parent = LayoutTreeLayoutParent(node);
  if (parent == nullptr) return nullptr;
  // The document's boxes hang from its layout view.
  if (parent->IsDocumentNode()) return static_cast<Document*>(parent)->layout_view();
  return parent->GetLayoutNode();
}

// Leaves pseudo-elements out; LayoutTreePseudoAwareFirstChild includes them.
Node* LayoutTreeFirstChild(const Node* node) { return FlatTreeFirstChild(node); }

// Orders the siblings as before pseudo-element, flat-tree children, after pseudo-element. When
// there are no children, the before pseudo-element falls through to the last line and leads
// directly to the after one.
Node* LayoutTreeNextSibling(const Node* node) {
  int32_t kind = node->PseudoElementKind();
  if (kind == kPseudoBeforeKind) {
    if (Node* first = FlatTreeFirstChild(node->parentNode())) return first;
  } else if (kind == kPseudoAfterKind) {
    return nullptr;
  } else if (Node* next = FlatTreeSibling(node, kFlatTreeNext)) {
    return next;
  }
  Node* parent = kind != 0 ? node->parentNode() : FlatTreeParent(node);
  return PseudoOf(parent, kPseudoAfterKind);
}

// The mirror image: from the after pseudo-element to the last child, and from the first child to
// the before pseudo-element.
Node* LayoutTreePreviousSibling(const Node* node) {
  int32_t kind = node->PseudoElementKind();
  if (kind == kPseudoAfterKind) {
    if (Node* last = FlatTreeLastChild(node->parentNode())) return last;
  } else if (kind == kPseudoBeforeKind) {
    return nullptr;
  } else if (Node* previous = FlatTreeSibling(node, kFlatTreePrevious)) {
    return previous;
  }
  Node* parent = kind != 0 ? node->parentNode() : FlatTreeParent(node);
  return PseudoOf(parent, kPseudoBeforeKind);
}

// For an element with no before pseudo-element and no children, the after pseudo-element is the
// first child. Other nodes, such as a document, have flat-tree children only.
Node* LayoutTreePseudoAwareFirstChild(const Node* node) {
  if (!node->IsElementNode()) return FlatTreeFirstChild(node);
  if (Node* before = PseudoOf(node, kPseudoBeforeKind)) return before;
  if (Node* first = FlatTreeFirstChild(node)) return first;
  return PseudoOf(node, kPseudoAfterKind);
}

Node* LayoutTreePseudoAwareLastChild(const Node* node) {
  if (!node->IsElementNode()) return FlatTreeLastChild(node);
  if (Node* after = PseudoOf(node, kPseudoAfterKind)) return after;
  if (Node* last = FlatTreeLastChild(node)) return last;
  return PseudoOf(node, kPseudoBeforeKind);
}

Node* LayoutTreePseudoAwareNextSibling(const Node* node) {
  Node* parent = LayoutTreeParent(node);
  Node* next = LayoutTreeNextSibling(node);
  // The steps below are tried only when the plain sibling step found nothing under an element
  // parent.
  if (next != nullptr || parent == nullptr || !parent->IsElementNode()) return next;
  int32_t kind = node->PseudoElementKind();
  if (kind == kPseudoBeforeKind) return FlatTreeFirstChild(parent);
  if (kind == kPseudoAfterKind) return nullptr;
  return PseudoOf(parent, kPseudoAfterKind);
}

Node* LayoutTreePseudoAwarePreviousSibling(const Node* node) {
  Node* parent = LayoutTreeParent(node);
  Node* previous = LayoutTreePreviousSibling(node);
  if (previous != nullptr || parent == nullptr || !parent->IsElementNode()) return previous;
  int32_t kind = node->PseudoElementKind();
  if (kind == kPseudoAfterKind) return FlatTreeLastChild(parent);
  if (kind == kPseudoBeforeKind) return nullptr;
  return PseudoOf(parent, kPseudoBeforeKind);
}

// With `stop` S holding A and B, and A holding a1, repeated calls from S give A, a1, B, then null.
// `node` must lie within `stop`, or the climb goes on to the root.
Node* LayoutTreeNext(const Node* node, const Node* stop) {
  Node* first = LayoutTreePseudoAwareFirstChild(node);
  if (first != nullptr || node == stop) return first;
  if (Node* next = LayoutTreePseudoAwareNextSibling(node)) return next;
  return LayoutTreeNextAncestorSibling(node, stop);
}

Node* LayoutTreeNextAncestorSibling(const Node* node, const Node* stop) {
  // Testing for `stop` before asking for a sibling keeps the walk from leaving the subtree.
  for (Node* parent = LayoutTreeParent(node); parent != nullptr && parent != stop;
       parent = LayoutTreeParent(parent)) {
    if (Node* next = LayoutTreePseudoAwareNextSibling(parent)) return next;
  }
  return nullptr;
}

// Undoes LayoutTreeNext: in the same tree B leads to a1, the deepest last descendant of the
// sibling before it, then come A and S. The parent step can return `stop` itself, and the call
// after that returns null.
Node* LayoutTreePrevious(const Node* node, const Node* stop) {
  if (node == stop) return nullptr;
  Node* previous = LayoutTreePseudoAwarePreviousSibling(node);
  if (previous == nullptr) return LayoutTreeParent(node);
  while (Node* last = LayoutTreePseudoAwareLastChild(previous)) previous = last;
  return previous;
}

// The node found may still lack a layout node; LayoutTreeNextSiblingLayoutNode goes on until one
// has it.
Node* LayoutTreeNextLayoutSibling(const Node* node, int32_t* limit) {
  return LayoutSibling(node, limit, true);
}

Node* LayoutTreePreviousLayoutSibling(const Node* node, int32_t* limit) {
  return LayoutSibling(node, limit, false);
}

LayoutNode* LayoutTreeNextSiblingLayoutNode(const Node* node, int32_t* limit) {
  return SiblingLayoutNode(node, limit, true);
}

LayoutNode* LayoutTreePreviousSiblingLayoutNode(const Node* node) {
  // A fresh limit for each call, so unlike with the forward search the caller cannot tell a spent
  // limit from a missing sibling.
  int32_t limit = kLayoutSiblingVisitLimit;
  return SiblingLayoutNode(node, &limit, false);
}

}  // namespace engine
