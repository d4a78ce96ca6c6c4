// The tree as path expressions see it: an attribute's parent is its owner element, a shadow root
// has no parent, and walks go in document order below a root. Shared by the evaluator and the
// document-order sort; main thread.

#ifndef ENGINE_DOM_PATH_QUERY_INTERNAL_PATH_TREE_WALK_H_
#define ENGINE_DOM_PATH_QUERY_INTERNAL_PATH_TREE_WALK_H_

#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/node.h"

namespace engine {
namespace path_query_internal {

// An attribute's owner element, else the parent node (null for roots and shadow roots).
inline Node* PathParent(Node* node) {
  if (node->IsAttributeNode()) return static_cast<Attr*>(node)->owner_element();
  return node->parentNode();
}

// The node after `node` in a pre-order walk of the tree below `root`, or null past its end
// (with a null root, the walk runs to the end of the whole tree).
inline Node* NextInTree(Node* node, Node* root) {
  if (Node* child = node->firstChild()) return child;
  for (Node* n = node; n != nullptr && n != root; n = n->parentNode()) {
    if (Node* sibling = n->nextSibling()) return sibling;
  }
  return nullptr;
}

}  // namespace path_query_internal
}  // namespace engine

#endif  // ENGINE_DOM_PATH_QUERY_INTERNAL_PATH_TREE_WALK_H_
