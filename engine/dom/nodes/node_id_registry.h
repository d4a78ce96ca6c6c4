// NodeIdRegistry: stable positive ids for nodes that do not keep them alive, for consumers that
// name nodes across threads or to outside tools.
//
//   uint32_t id = engine::NodeIdRegistry::Get().IdForNode(node);   // 1, 2, ... never reused
//   engine::Node* same = engine::NodeIdRegistry::Get().NodeForId(id);  // null once collected
//
// Ids count up from 1 and are never handed out twice, also after their node is collected (the
// entry then answers null). Reaching 0x7FFFFFFF ids is a fatal trap: larger ids would not fit the
// signed keys of the id map. Bind attaches a given id by hand and leaves the counter alone. One
// registry for the process, made on first use; it and its maps belong to the main thread.

#ifndef ENGINE_DOM_NODES_NODE_ID_REGISTRY_H_
#define ENGINE_DOM_NODES_NODE_ID_REGISTRY_H_

#include <stdint.h>

#include <unordered_map>

#include "engine/heap/gc_root_handle.h"

namespace engine {

class Node;

// The largest id; asking for one more traps.
inline constexpr uint32_t kMaxNodeId = 0x7FFFFFFE;

class NodeIdRegistry {
 public:
  static NodeIdRegistry& Get();

  // The node's id, made from the counter the first time.
  uint32_t IdForNode(Node* node);
  // Records node -> id and id -> node, replacing either earlier entry.
  void Bind(Node* node, uint32_t id);
  // The live node of `id`, or null.
  Node* NodeForId(uint32_t id) const;

  // For tests: the counter's value (the last id handed out).
  static uint32_t CounterForTesting();
  static void SetCounterForTesting(uint32_t value);

 private:
  NodeIdRegistry() = default;
  // Forgets the entries of collected nodes once the maps have doubled since the last sweep.
  void SweepIfLarge();

  // Ids by node address; an entry counts only while its id still names that node (an address
  // may be reused by a new node after a collection).
  std::unordered_map<const Node*, uint32_t> ids_;
  std::unordered_map<uint32_t, GcWeakRootHandle<Node>> nodes_;
  size_t swept_size_ = 64;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_NODE_ID_REGISTRY_H_
