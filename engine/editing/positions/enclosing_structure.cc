/*
 * Finds blocks, cells, links, lists and prunable ancestors by walking up from a node, and steps to
 * neighbouring nodes in tree order. The upward loops test one node at a time through DomParentOf
 * and stop at a shadow root, and several also stop at the outermost editable root. In these loops
 * the order of the match test and the stop test decides whether the boundary node itself can be
 * the answer. The leaf searches repeat the single-step neighbour functions until they reach an
 * atomic node.
 */
#include "engine/editing/positions/enclosing_structure.h"

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/layout/layout_node.h"

namespace engine {

Element* EnclosingBlock(Node* node, BoundaryCrossing rule) {
  if (node == nullptr) return nullptr;
  Position start = Position::StartOfNode(node);
  Node* root = rule == BoundaryCrossing::Never ? OutermostEditableRoot(start) : nullptr;
  for (Node* at = node; at != nullptr; at = DomParentOf(at)) {
    // A null root switches the editability test off, so each node on the way up may match.
    if (root == nullptr || at->IsEditableByStyle()) {
      // The first block ends the walk even when it is not an element, and the result is then null.
      // This comes before the root test so that the root itself can be returned.
      if (IsEnclosingBlock(at)) return at->IsElementNode() ? static_cast<Element*>(at) : nullptr;
      if (at == root) return nullptr;
    }
    if (at->IsShadowRoot()) return nullptr;
  }
  return nullptr;
}

Element* NearestBlockFlowElement(Node* node) {
  if (node == nullptr) return nullptr;
  if (IsBlockFlowElement(node)) return static_cast<Element*>(node);
  if (node->IsShadowRoot()) return nullptr;
  for (Node* at = DomParentOf(node); at != nullptr; at = DomParentOf(at)) {
    // A body ends the search even if it is not laid out as a block flow. That applies to ancestors
    // only; the starting node has to be a block flow itself.
    if (IsBlockFlowElement(at) || IsBodyTagElement(at)) return static_cast<Element*>(at);
    if (at->IsShadowRoot()) return nullptr;
  }
  return nullptr;
}

Node* PreviousNodeTreatingAtomicAsLeaf(const Node* node) {
  if (node == nullptr) return nullptr;
  Node* previous = node->previousSibling();
  if (previous == nullptr) return DomParentOf(node);
  // Goes down to the last, deepest node of the previous sibling, since that node comes directly
  // before in tree order. An atomic node stops the descent, so its children are never returned
  // from here.
  while (!IsAtomicForEditing(previous) && previous->lastChild() != nullptr) {
    previous = previous->lastChild();
  }
  return previous;
}

Node* NextNodeTreatingAtomicAsLeaf(const Node* node) {
  if (node == nullptr) return nullptr;
  if (!IsAtomicForEditing(node) && node->firstChild() != nullptr) return node->firstChild();
  // With no child to enter, takes the next sibling of the node or of its closest ancestor that has
  // one, without leaving the shadow tree.
  for (const Node* at = node; at != nullptr; at = DomParentOf(at)) {
    if (Node* next = at->nextSibling()) return next;
    if (at->IsShadowRoot()) return nullptr;
  }
  return nullptr;
}

// The search begins at the neighbour, so the starting node is never its own answer.
Node* PreviousAtomicLeafNode(const Node* node) {
  for (Node* at = PreviousNodeTreatingAtomicAsLeaf(node); at != nullptr;
       at = PreviousNodeTreatingAtomicAsLeaf(at)) {
    if (IsAtomicNode(at)) return at;
  }
  return nullptr;
}

Node* NextAtomicLeafNode(const Node* node) {
  for (Node* at = NextNodeTreatingAtomicAsLeaf(node); at != nullptr;
       at = NextNodeTreatingAtomicAsLeaf(at)) {
    if (IsAtomicNode(at)) return at;
  }
  return nullptr;
}

bool HasRenderedDescendant(const Node* node, const Node* excluded) {
  if (node == nullptr || !node->IsContainerNode()) return false;
  for (Node* at = node->firstChild(); at != nullptr;) {
    // Skips the whole excluded subtree. A null exclusion never matches, so every descendant is
    // then examined.
    if (at == excluded) {
      at = TreeTraversal::NextSkippingChildren(at, node);
      continue;
    }
    if (at->GetLayoutNode() != nullptr) return true;
    at = TreeTraversal::NextWithin(at, node);
  }
  return false;
}

// Climbs while each rendered ancestor would be left empty without the part already accepted. For
// an empty b that is alone in a div beside a rendered p, b is accepted, then the div, and their
// parent stops the climb because of p, so the div is returned.
Node* TopmostPrunableNode(Node* node, const Node* keep) {
  if (node == nullptr) return nullptr;
  Element* root = node->EditingRoot();
  Node* prunable = nullptr;
  for (Node* at = node; at != nullptr; at = DomParentOf(at)) {
    if (LayoutNode* box = at->GetLayoutNode()) {
      if (!box->CanHaveChildren() || HasRenderedDescendant(at, prunable) || at == root ||
          at == keep) {
        return prunable;
      }
    }
    prunable = at;
    if (at->IsShadowRoot()) return nullptr;
  }
  return nullptr;
}

Node* NearestTableCell(const Position& position) {
  return NearestAncestorMatching(position, &IsTableCell, BoundaryCrossing::Never);
}

Element* NearestAnchorAncestor(const Position& position) {
  if (position.IsNull() || position.AnchorNode() == nullptr) return nullptr;
  for (Node* at = position.AnchorNode()->SelfOrParentElement(); at != nullptr;
       at = DomParentOf(at)) {
    if (at->IsShadowRoot()) return nullptr;
    // Goes by the link flag rather than the tag.
    if (at->IsElementNode() && at->HasFlag(kNodeIsLink)) return static_cast<Element*>(at);
  }
  return nullptr;
}

Element* NearestListAncestor(Node* node) {
  if (node == nullptr) return nullptr;
  Node* root = OutermostEditableRoot(Position::StartOfNode(node));
  // Starts at the parent, so a list passed in never finds itself. OutermostListAncestor depends on
  // this to move up at each step; otherwise its loop would not end.
  for (Node* at = DomParentOf(node); at != nullptr; at = DomParentOf(at)) {
    if (IsListTagAElement(at) || IsListTagBElement(at)) return static_cast<Element*>(at);
    // Checked after the list test, so an editable root that is itself a ul or ol can still be
    // returned.
    if (at == root || at->IsShadowRoot()) return nullptr;
  }
  return nullptr;
}

Element* OutermostListAncestor(Node* node) {
  Element* outermost = nullptr;
  for (Element* list = NearestListAncestor(node); list != nullptr;
       list = NearestListAncestor(list)) {
    outermost = list;
  }
  return outermost;
}

Node* NearestListChild(Node* node) {
  if (node == nullptr) return nullptr;
  Node* root = OutermostEditableRoot(Position::StartOfNode(node));
  // The loop needs a parent at each step because the body asks whether that parent is a list.
  for (Node* at = node; at != nullptr && DomParentOf(at) != nullptr; at = DomParentOf(at)) {
    if (IsListItemTagElement(at)) return at;
    // A list child that is the editable root is rejected, because its list lies outside the
    // editable region.
    if (IsListContainerElement(DomParentOf(at))) return at == root ? nullptr : at;
    // Stopping at a cell keeps text in a table from being assigned to a list item around that
    // table.
    if (at == root || IsTableCell(at) || at->IsShadowRoot()) return nullptr;
  }
  return nullptr;
}

}  // namespace engine
