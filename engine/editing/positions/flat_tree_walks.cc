#include "engine/editing/positions/flat_tree_walks.h"

#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/dom/shadow/slot_element.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/text_layout_node.h"
#include "runtime_base/layout/collapsed_text.h"
#include "runtime_base/layout/line_box_sequence.h"
#include "runtime_base/layout/text_style.h"

namespace engine {

Node* FlatTreeNextNode(const Node* node, const Node* stop) {
  if (node == nullptr) return nullptr;
  if (Node* child = FlatTreeFirstChild(node)) return child;
  return FlatTreeNextSkippingChildrenWithin(node, stop);
}

namespace {

// The kind of the shadow tree `node` lies in, or -1 in the document tree.
int32_t TreeKindOf(const Node* node) {
  const NodeScope* scope = node->scope();
  const Node* root = scope != nullptr ? scope->root_node() : nullptr;
  if (root == nullptr || !root->IsShadowRoot()) return -1;
  return static_cast<const ShadowRoot*>(root)->kind();
}

bool IsAuthorTreeKind(int32_t kind) { return kind == kShadowRootOpen || kind == kShadowRootClosed; }

// Where the successor walk goes on from `node` once it has no next flat-tree sibling: the node
// whose next sibling follows it, or null when nothing does.
const Node* ClimbForSuccessor(const Node* node) {
  // A pseudo-element belongs to its element.
  if (node->PseudoElementKind() != 0) return node->ParentOrShadowHostNode();
  // A light child of an author shadow host shows where its outermost slot stands; a child that
  // no slot takes is not shown, so nothing follows it.
  if (node->IsChildOfAuthorShadowHost()) {
    Element* slot = AssignedSlotOf(node);
    return slot != nullptr ? FlatTreeParent(slot) : nullptr;
  }
  Node* parent = node->IsShadowRoot() ? nullptr : node->parentNode();
  // Fallback content of an author tree's slot shows only while the slot takes no nodes.
  if (const SlotElement* slot = parent != nullptr ? SlotElement::From(parent) : nullptr;
      slot != nullptr && IsAuthorTreeKind(TreeKindOf(slot))) {
    return slot->assigned_nodes().empty() ? FlatTreeParent(slot) : nullptr;
  }
  // Built-in and legacy trees, and the children of their hosts: a node that legacy distribution
  // places shows where its insertion point stands (nowhere when no point takes it, or when the
  // point is itself placed by an outer distribution); any other node climbs the legacy tree,
  // never out of an active insertion point.
  const int32_t kind = TreeKindOf(node);
  if (kind == kShadowRootBuiltIn || kind == kShadowRootLegacy ||
      node->IsChildOfLegacyShadowHost()) {
    if (LegacyDistributionShadowOf(node) != nullptr) {
      Element* point = LegacyInsertionPointOf(node);
      if (point == nullptr || LegacyDistributionShadowOf(point) != nullptr) return nullptr;
      return FlatTreeParent(point);
    }
    Node* legacy_parent = LegacyTreeParent(node);
    if (legacy_parent != nullptr && legacy_parent->IsElementNode() &&
        IsActiveInsertionPoint(static_cast<Element*>(legacy_parent))) {
      return nullptr;
    }
    return legacy_parent;
  }
  // Otherwise the node-tree parent; an author shadow root stands for its host.
  if (node->IsShadowRoot() || parent == nullptr) return nullptr;
  if (parent->IsShadowRoot()) {
    // An older legacy root that younger ones hide shows nothing of its own.
    const auto* root = static_cast<const ShadowRoot*>(parent);
    if (root->kind() == kShadowRootLegacy && root->younger_shadow_root() != nullptr) {
      return nullptr;
    }
    return parent->ParentOrShadowHostNode();
  }
  return parent;
}

}  // namespace

Node* FlatTreeNextSkippingChildrenWithin(const Node* node, const Node* stop) {
  // Flat-tree siblings continue after a slot's last assigned node with the slot's own next
  // sibling, so each climb only needs to find the node to continue from.
  for (const Node* at = node; at != nullptr && at != stop; at = ClimbForSuccessor(at)) {
    if (Node* next = FlatTreeSibling(at, kFlatTreeNext)) return next;
  }
  return nullptr;
}

bool IsNonTextPositionContainer(const Node* node) {
  return node != nullptr && !node->IsTextNode() && CanContainPositions(*node);
}

Node* OwnNonPseudoNode(const LayoutNode* layout_node) {
  if (layout_node == nullptr || layout_node->IsAnonymous()) return nullptr;
  Node* node = layout_node->GetNode();
  if (node == nullptr || node->PseudoElementKind() != 0) return nullptr;
  return node;
}

bool AllWhitespaceCollapses(const TextLayoutNode& text) {
  const ComputedStyle* style = text.style();
  runtime_base::WhiteSpace white_space =
      style != nullptr ? runtime_base::WhiteSpaceOf(*style) : runtime_base::WhiteSpace::kNormal;
  for (char16_t c : text.text()) {
    if (!runtime_base::IsCollapsibleWhiteSpace(white_space, c)) return false;
  }
  return true;
}

uint32_t TextLength(const TextLayoutNode& text) {
  return static_cast<uint32_t>(text.text().size());
}

runtime_base::SubpixelLength RootBoxSelectionTop(const runtime_base::RootLineBox& line) {
  return line.selection_top();
}

runtime_base::SubpixelLength RootBoxSelectionBottom(const runtime_base::RootLineBox& line) {
  return line.selection_bottom();
}

runtime_base::SubpixelLength SelectionHeight(const runtime_base::RootLineBox& line) {
  // The subtraction saturates, so a line reaching past the 32-bit range still measures.
  runtime_base::SubpixelLength height = RootBoxSelectionBottom(line) - RootBoxSelectionTop(line);
  return height < runtime_base::SubpixelLength() ? runtime_base::SubpixelLength() : height;
}

bool IsEmptyInlineBox(const LayoutNode* layout_node) {
  if (layout_node == nullptr || !layout_node->IsInlineBox()) return false;
  for (const LayoutNode* child = layout_node->FirstChild(); child != nullptr;
       child = child->NextSibling()) {
    if (child->IsFloating() || child->IsOutOfFlowPositioned()) continue;
    if (child->IsTextNode() && AllWhitespaceCollapses(static_cast<const TextLayoutNode&>(*child))) {
      continue;
    }
    if (!IsEmptyInlineBox(child)) return false;
  }
  return true;
}

}  // namespace engine
