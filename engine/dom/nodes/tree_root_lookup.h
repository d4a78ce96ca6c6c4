// The root of the tree a node lies in, without walking up the tree where the node's scope already
// knows it: a node in a document or in a shadow tree has its scope's root (the document or the
// shadow root) as its tree's root; only a node of a detached tree is walked up from.
//
//   if (TreeRootOf(*parent) != TreeRootOf(*form)) return;   // not in the form's tree
//
// The answer relies on the node's connected and shadow-tree flags, which the insertion and
// removal steps set as they reach each node: ask it of a node whose own steps have run (or that
// takes no part in the tree change under way), never of a descendant still waiting for its
// removal steps. Main thread.

#ifndef ENGINE_DOM_NODES_TREE_ROOT_LOOKUP_H_
#define ENGINE_DOM_NODES_TREE_ROOT_LOOKUP_H_

#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_scope.h"

namespace engine {

inline Node* TreeRootOf(const Node& node) {
  if (node.IsInTreeScope() && node.scope() != nullptr) return node.scope()->root_node();
  return node.TreeRoot();
}

}  // namespace engine

#endif  // ENGINE_DOM_NODES_TREE_ROOT_LOOKUP_H_
