// The structure around a place that editing commands ask about: the enclosing block, block flow,
// table cell, link and list; the neighbours of a node in tree order when atomic nodes count as
// leaves; and the highest ancestor that may be pruned once its content is gone. Walks go through
// DOM parents and never climb out of a shadow root.
//
//   engine::Element* block = engine::EnclosingBlock(text, engine::BoundaryCrossing::Never);
//   for (engine::Node* leaf = engine::NextAtomicLeafNode(start); leaf; ...) ...
//
// Main thread; answers read the current layout nodes.

#ifndef ENGINE_EDITING_POSITIONS_ENCLOSING_STRUCTURE_H_
#define ENGINE_EDITING_POSITIONS_ENCLOSING_STRUCTURE_H_

#include "engine/editing/positions/boundary_crossing.h"
#include "engine/editing/positions/position.h"

namespace engine {

class Element;
class Node;

// The nearest element around the start of `node` whose layout node is a block (only editable
// ones with Never, not above the outermost editable root).
Element* EnclosingBlock(Node* node, BoundaryCrossing rule);
// The node or nearest ancestor laid out as a block flow, or the nearest body-tag ancestor.
Element* NearestBlockFlowElement(Node* node);
// Tree-order neighbours that do not enter atomic nodes, and the nearest atomic leaves.
Node* PreviousNodeTreatingAtomicAsLeaf(const Node* node);
Node* NextNodeTreatingAtomicAsLeaf(const Node* node);
Node* PreviousAtomicLeafNode(const Node* node);
Node* NextAtomicLeafNode(const Node* node);
// Whether a descendant outside `excluded`'s subtree has a layout node.
bool HasRenderedDescendant(const Node* node, const Node* excluded);
// The highest ancestor that holds nothing rendered once `node` goes, never the editing root or
// `keep`; null when none.
Node* TopmostPrunableNode(Node* node, const Node* keep);
// The nearest table cell around the position, inside its editable region.
Node* NearestTableCell(const Position& position);
// The nearest link element around the anchor.
Element* NearestAnchorAncestor(const Position& position);
// The nearest ul or ol above the node inside its editable region, and the outermost of nested
// ones.
Element* NearestListAncestor(Node* node);
Element* OutermostListAncestor(Node* node);
// The list item, or child of a list, that holds the node.
Node* NearestListChild(Node* node);

}  // namespace engine

#endif  // ENGINE_EDITING_POSITIONS_ENCLOSING_STRUCTURE_H_
