// Editing roots and editable positions: the root of the editable region a position is in, the
// outermost editable root above it, whether a position may be edited (richly or as plain text),
// ancestor searches that do not leave the editable region, and the user-select value in force.
// Editability itself is the node's (Node::IsEditableByStyle and its kin in node.h): style
// decides, not attributes, and only while the document is active.
//
//   if (!engine::IsEditablePosition(caret)) return;
//   engine::Element* root = engine::EditingRootOfPosition(caret);
//   engine::Node* block = engine::NearestAncestorMatching(caret, &engine::IsEnclosingBlock,
//                                                         engine::BoundaryCrossing::Never);
//
// Main thread; answers read the current styles and layout nodes (callers update them first).

#ifndef ENGINE_EDITING_POSITIONS_EDITING_ROOTS_H_
#define ENGINE_EDITING_POSITIONS_EDITING_ROOTS_H_

#include <stdint.h>

#include "engine/editing/positions/boundary_crossing.h"
#include "engine/editing/positions/position.h"

namespace engine {

class Element;
class FlatPosition;
class Node;
class QualifiedName;

using NodePredicate = bool (*)(const Node*);

// The editing root of the position's container; a table container answers for its parent.
Element* EditingRootOfPosition(const Position& position);
// The outermost editable node above the position's editing root, passing over non-editable
// nodes between editable ones, up to a body-tag element or a shadow root. Built over a starting
// root and an editability test, as every caller passes the same pair.
Node* OutermostEditableRoot(const Position& position);
Node* OutermostEditableRootWith(const Position& position, Element* (*root_of)(const Position&),
                                bool (*editable)(const Node*));
// Whether the parent-anchored container may be edited (never the document node itself).
bool IsEditablePosition(const Position& position);
// Whether the anchor is editable as rich text.
bool IsRichlyEditablePosition(const Position& position);
// The editing root of the nearest editable inclusive ancestor, not above a body-tag element or
// a shadow root.
Element* EditingRootOfNearestEditable(const Node* node);
// The nearest inclusive ancestor of the anchor satisfying `predicate`; with Never, only editable
// nodes are tested and the outermost editable root ends the search.
Node* NearestAncestorMatching(const Position& position, NodePredicate predicate,
                              BoundaryCrossing rule);
// The same over the flat tree (for the enclosing-block test): the root is that of the position's
// DOM-tree form, and the walk climbs flat-tree parents.
Node* NearestAncestorMatchingInFlatTree(const FlatPosition& position, NodePredicate predicate,
                                        BoundaryCrossing rule);
// The outermost such ancestor of the container below `stop` (null for none).
Node* OutermostAncestorMatching(const Position& position, NodePredicate predicate,
                                BoundaryCrossing rule, const Node* stop);
// The nearest element with the tag (prefix ignored) inside the editable region.
Element* NearestAncestorWithTag(const Position& position, const QualifiedName& tag);
// The user-select value in force: 0 none, 1 text, 2 all. Text controls and editable content
// are always text; a node without a layout node is none.
int32_t UsedUserSelect(const Node* node);

}  // namespace engine

#endif  // ENGINE_EDITING_POSITIONS_EDITING_ROOTS_H_
