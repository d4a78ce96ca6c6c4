/*
 * Moves the caller's vector into a collected list and traces its nodes, so they stay alive while
 * the list does.
 */
#include "engine/dom/nodes/static_node_list.h"

#include <utility>

#include "engine/dom/nodes/node.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

StaticNodeList* StaticNodeList::Adopt(std::vector<Node*> nodes) {
  return MakeGarbageCollected<StaticNodeList>(std::move(nodes));
}

void StaticNodeList::Trace(GcTracer* tracer) const {
  for (Node* node : nodes_) tracer->TraceMember(node);
}

}  // namespace engine
