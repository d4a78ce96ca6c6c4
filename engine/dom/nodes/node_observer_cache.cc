/*
 * Answers the default editable root by asking the node itself, null for null.
 */
#include "engine/dom/nodes/node_observer_cache.h"

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"

namespace engine {

Element* NodeObserverCache::EditableRootOf(const Node* node) {
  return node == nullptr ? nullptr : node->EditingRoot();
}

}  // namespace engine
