// CascadeAgent: serves the style domain for one inspected page. It names nodes by the ids the
// node-tree agent hands out, through a NodeIdResolver that agent supplies.
//
//   CascadeAgent agent(&node_ids);
//   WireCascadeDispatcher(router, &agent);
//
// So far it lists a node's computed values; every other operation answers "not available".
// Main thread.

#ifndef ENGINE_INSPECTOR_CASCADE_AGENT_H_
#define ENGINE_INSPECTOR_CASCADE_AGENT_H_

#include <stdint.h>

#include "engine/inspector/cascade_bindings.h"

namespace engine {

class Node;

// The node ids of the node-tree agent: the node an id names (null when none) and the id of a
// node (0 when it has none).
class NodeIdResolver {
 public:
  virtual ~NodeIdResolver() = default;
  virtual Node* NodeForId(int32_t id) = 0;
  virtual int32_t IdForNode(Node* node) = 0;
};

class CascadeAgent final : public CascadeBackend {
 public:
  explicit CascadeAgent(NodeIdResolver* node_ids) : node_ids_(node_ids) {}

  // Every enabled, assignable longhand in id order, then the custom properties of the node's
  // computed style.
  ResponseStatus ListNodeComputedValues(
      int32_t node_id,
      std::unique_ptr<std::vector<std::unique_ptr<CascadeNameValue>>>* out_values) override;

 private:
  NodeIdResolver* node_ids_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_CASCADE_AGENT_H_
