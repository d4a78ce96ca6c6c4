#include "engine/frame/input/flat_tree_ancestor_path.h"

#include "engine/dom/events/event_target.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/flat_tree.h"

namespace engine {

void CollectFlatTreeAncestorPath(EventTarget* target, BufferVector<Node*>* chain) {
  if (target == nullptr) return;
  Node* node = target->ToNode();
  if (node == nullptr || !node->IsConnected()) return;
  node->UpdateDistribution();
  for (Node* step = node; step != nullptr; step = FlatTreeParent(step)) chain->Append(step);
}

}  // namespace engine
