// The last caret offset in a node, in the node tree and in the flat tree, and the outermost
// user-select-all element around a node, whose contents a selection takes whole.
//
//   int32_t last = engine::LastOffsetForEditing(span);   // 1 for an empty non-editable span
//                                                        // inside editable content
//   engine::Element* whole = engine::UserSelectAllRoot(text);
//
// Answers read the tree and the current computed styles and layout nodes; nothing is stored.
// Main thread.

#ifndef ENGINE_EDITING_POSITIONS_EDITING_NODE_OFFSETS_H_
#define ENGINE_EDITING_POSITIONS_EDITING_NODE_OFFSETS_H_

#include <stdint.h>

namespace engine {

class Element;
class Node;

// 0 for null; the data length of character data; the child count of a container with children;
// otherwise 1 for a node atomic for editing and 0 for any other.
int32_t LastOffsetForEditing(const Node* node);
// The same counting flat-tree children.
int32_t CaretMaxOffset(const Node* node);
// The textarea, input and select elements: the position walks never go inside them.
bool IsOpaqueTagElement(const Node* node);
// The outermost user-select-all inclusive ancestor of a node whose own mode is all, climbing
// only through ancestors with layout nodes that are all too and not above the node's scope root;
// null when the node's own mode is not all.
Element* UserSelectAllRootInNodeTree(const Node* node);
// The same climbing flat-tree parents, across shadow boundaries.
Element* UserSelectAllRoot(const Node* node);

}  // namespace engine

#endif  // ENGINE_EDITING_POSITIONS_EDITING_NODE_OFFSETS_H_
