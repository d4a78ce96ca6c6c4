/*
 * Records which insertion points show a node, in a map from the node to a list that grows in call
 * order.
 */
#include "engine/dom/element_shadow_v0.h"

#include "engine/dom/element.h"
#include "engine/dom/element_shadow.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

ElementShadowV0* ElementShadowV0::Create(ElementShadow* owner) {
  return MakeGarbageCollected<ElementShadowV0>(owner);
}

// Reports keys as well as values, so recorded nodes and insertion points stay reachable until the
// map is cleared.
void ElementShadowV0::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(owner_);
  for (const auto& [node, points] : destinations_) {
    tracer->TraceMember(node);
    for (Element* point : points) tracer->TraceMember(point);
  }
}

void ElementShadowV0::Distribute() { destinations_.clear(); }

void ElementShadowV0::DidDistributeNode(Node* node, Element* insertion_point) {
  // The first record for a node creates its list; repeated points are not filtered out.
  destinations_[node].push_back(insertion_point);
}

// The pointer leads into the map, so it must not be kept past a clearing. The cast only fits the
// key type; the node is not changed.
const std::vector<Element*>* ElementShadowV0::DestinationsOf(const Node* node) const {
  auto found = destinations_.find(const_cast<Node*>(node));
  return found != destinations_.end() ? &found->second : nullptr;
}

}  // namespace engine
