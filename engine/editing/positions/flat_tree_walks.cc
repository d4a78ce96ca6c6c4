#include "engine/editing/positions/flat_tree_walks.h"

#include "engine/dom/nodes/node.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/dom/shadow/flat_tree.h"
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

Node* FlatTreeNextSkippingChildrenWithin(const Node* node, const Node* stop) {
  // Flat-tree siblings continue after a slot's last assigned node with the slot's own next
  // sibling, and flat-tree parents skip slots and insertion points and are none for nodes
  // outside the flat tree, so climbing by them visits every case in turn.
  for (const Node* at = node; at != nullptr && at != stop; at = FlatTreeParent(at)) {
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

runtime_base::SubpixelLength SelectionHeight(const runtime_base::RootLineBox& line) {
  runtime_base::SubpixelLength height = line.selection_bottom() - line.selection_top();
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
