// Small walks and layout queries editing and its neighbours share: the pre-order successor of a
// node in the flat tree (shadow trees, slots and insertion points resolved), bounded by a stop
// node; the node a layout node stands for; and the empty-inline test.
//
//   for (engine::Node* n = start; n; n = engine::FlatTreeNextNode(n, stop)) ...
//
// Pure functions of the trees. Main thread.

#ifndef ENGINE_EDITING_POSITIONS_FLAT_TREE_WALKS_H_
#define ENGINE_EDITING_POSITIONS_FLAT_TREE_WALKS_H_

#include <stdint.h>

#include "runtime_base/layout/subpixel_length.h"

namespace runtime_base {
struct RootLineBox;
}  // namespace runtime_base

namespace engine {

class LayoutNode;
class Node;
class TextLayoutNode;

// The first flat-tree child, else the next node after `node`'s flat subtree; null at `stop`.
Node* FlatTreeNextNode(const Node* node, const Node* stop);
// The next node in flat-tree pre-order outside `node`'s subtree, not going past `stop`. A light
// child that no slot takes, and fallback content of a slot with assigned nodes, have none.
Node* FlatTreeNextSkippingChildrenWithin(const Node* node, const Node* stop);
// Whether positions inside the node count children (false for text).
bool IsNonTextPositionContainer(const Node* node);
// The node of a layout node, null for anonymous ones and pseudo-elements.
Node* OwnNonPseudoNode(const LayoutNode* layout_node);
// An inline box holding nothing but floats, out-of-flow boxes, collapsible white space and
// other such empty inline boxes.
bool IsEmptyInlineBox(const LayoutNode* layout_node);
// Whether every character of the text collapses away under its style's white-space.
bool AllWhitespaceCollapses(const TextLayoutNode& text);
uint32_t TextLength(const TextLayoutNode& text);
// The top and bottom of the band a selection paints on the line (the whole line).
runtime_base::SubpixelLength RootBoxSelectionTop(const runtime_base::RootLineBox& line);
runtime_base::SubpixelLength RootBoxSelectionBottom(const runtime_base::RootLineBox& line);
// The height a selection paints on the line: its selection bottom less its top, never below 0.
runtime_base::SubpixelLength SelectionHeight(const runtime_base::RootLineBox& line);

}  // namespace engine

#endif  // ENGINE_EDITING_POSITIONS_FLAT_TREE_WALKS_H_
