/*
 * Moves a ready-made vector of nodes into a garbage-collected list.
 */
#include "engine/dom/static_node_list.h"

#include <utility>

#include "engine/dom/node.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

StaticNodeList* StaticNodeList::Adopt(std::vector<Node*> nodes) {
  return MakeGarbageCollected<StaticNodeList>(std::move(nodes));
}

// Without this, nodes that only the list refers to could be collected.
void StaticNodeList::Trace(GcTracer* tracer) const {
  for (Node* node : nodes_) tracer->TraceMember(node);
}

}  // namespace engine
