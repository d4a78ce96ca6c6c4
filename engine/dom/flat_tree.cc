// Flat-tree navigation over the node tree (see flat_tree.h).

#include "engine/dom/flat_tree.h"

#include "engine/dom/document_fragment.h"
#include "engine/dom/element.h"
#include "engine/dom/node.h"
#include "engine/dom/node_scope.h"

namespace engine {

namespace {

bool IsInInsertionPointModelTree(const Node* node) {
  if (node->scope() == nullptr) return false;
  const Node* root = node->scope()->root_node();
  if (!root->IsShadowRoot()) return false;
  int32_t kind = static_cast<const ShadowRoot*>(root)->kind();
  return kind == kShadowRootBuiltIn || kind == kShadowRootLegacy;
}

// Whether an insertion point at `node` could take part in distribution: in a built-in or legacy
// shadow tree, below no other insertion point.
bool InsertionPointMayBeActive(const Node* node) {
  if (!IsInInsertionPointModelTree(node)) return false;
  if (node->IsShadowRoot()) return true;
  for (const Node* ancestor = node->ParentOrShadowHostNode(); ancestor != nullptr;
       ancestor = ancestor->ParentOrShadowHostNode()) {
    if (ancestor->IsShadowRoot()) return true;
    if (ancestor->HasFlag(kNodeIsInsertionPoint)) return false;
  }
  return false;
}

}  // namespace

Node* FlatTreeParent(const Node* node, Element** insertion_point) {
  (void)insertion_point;
  // A pseudo-element hangs off its element.
  if (node->PseudoElementKind() != 0) return node->ParentOrShadowHostNode();
  // FIXME: slottable children continue at their final slot, fallback content of a slot with
  // assigned nodes has no parent, and distributed nodes continue at their final insertion point
  // (recorded in `insertion_point`), once slots and distribution exist.
  if (node->IsShadowRoot()) return nullptr;
  Node* parent = node->ParentOrShadowHostNode();
  if (parent == nullptr) return nullptr;
  if (parent->IsShadowRoot()) return parent->ParentOrShadowHostNode();
  return parent;
}

Node* FlatTreeParent(const Node* node) { return FlatTreeParent(node, nullptr); }

Node* FlatTreeParentOrHost(const Node* node) {
  if (node->IsShadowRoot()) return nullptr;
  Node* parent = node->ParentOrShadowHostNode();
  if (parent == nullptr) return nullptr;
  if (!parent->IsShadowRoot()) return parent;
  // FIXME: a legacy shadow root with a younger root shows nothing of its own once roots keep
  // their younger and older roots.
  return parent->ParentOrShadowHostNode();
}

Node* FlatTreeFirstChild(const Node* node) {
  return FlatTreeResolveSibling(node->firstChild(), kFlatTreeNext);
}

Node* FlatTreeLastChild(const Node* node) {
  return FlatTreeResolveSibling(node->lastChild(), kFlatTreePrevious);
}

Node* FlatTreeResolveSibling(Node* node, FlatTreeDirection) {
  // FIXME: active slots and insertion points give their distributed nodes in their place once
  // they exist.
  return node;
}

Node* FlatTreeSibling(const Node* node, FlatTreeDirection direction) {
  // A shadow root is nobody's child.
  if (node->IsShadowRoot()) return nullptr;
  Node* ordinary = direction == kFlatTreeNext ? node->nextSibling() : node->previousSibling();
  return FlatTreeResolveSibling(ordinary, direction);
}

Node* FlatTreeChildAt(const Node* node, uint32_t index) {
  Node* child = FlatTreeFirstChild(node);
  for (uint32_t i = 0; child != nullptr && i < index; ++i)
    child = FlatTreeSibling(child, kFlatTreeNext);
  return child;
}

uint32_t FlatTreeIndex(const Node* node) {
  uint32_t index = 0;
  for (Node* sibling = FlatTreeSibling(node, kFlatTreePrevious); sibling != nullptr;
       sibling = FlatTreeSibling(sibling, kFlatTreePrevious)) {
    ++index;
  }
  return index;
}

Node* FlatTreeNextAncestorSibling(const Node* node) {
  for (Node* parent = FlatTreeParent(node); parent != nullptr; parent = FlatTreeParent(parent)) {
    if (Node* sibling = FlatTreeSibling(parent, kFlatTreeNext)) return sibling;
  }
  return nullptr;
}

Node* FlatTreeNextSkippingChildren(const Node* node) {
  if (Node* sibling = FlatTreeSibling(node, kFlatTreeNext)) return sibling;
  return FlatTreeNextAncestorSibling(node);
}

Node* FlatTreePreviousPostOrder(const Node* node, const Node* stop) {
  if (Node* last = FlatTreeLastChild(node)) return last;
  for (const Node* current = node; current != stop;) {
    if (Node* sibling = FlatTreeSibling(current, kFlatTreePrevious)) return sibling;
    current = FlatTreeParent(current);
    if (current == nullptr) return nullptr;
  }
  return nullptr;
}

bool IsFlatTreeDescendantOf(const Node* node, const Node* ancestor) {
  if (FlatTreeFirstChild(ancestor) == nullptr) return false;
  if (node->IsConnected() != ancestor->IsConnected()) return false;
  for (Node* parent = FlatTreeParent(node); parent != nullptr; parent = FlatTreeParent(parent)) {
    if (parent == ancestor) return true;
  }
  return false;
}

Element* FinalAssignedSlot(const Node*) {
  // FIXME: the slot a node is assigned to, followed through nested assignments, once slot
  // assignment exists.
  return nullptr;
}

Element* FinalInsertionPoint(const Node*) {
  // FIXME: the insertion point a node is distributed to, followed through redistribution, once
  // distribution exists.
  return nullptr;
}

bool IsActiveInsertionPoint(const Element* element) {
  // FIXME: of several older-tree insertion points in one shadow root only the first is active,
  // once shadow roots list them.
  return element->HasFlag(kNodeIsInsertionPoint) && InsertionPointMayBeActive(element);
}

}  // namespace engine
