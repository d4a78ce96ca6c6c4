// NodeIdRegistry: stable positive ids for nodes that do not keep them alive, for consumers that
// name nodes across threads or to outside tools.
//
//   uint32_t id = engine::NodeIdRegistry::Get().IdForNode(node);   // 1, 2, ... never reused
//   engine::Node* same = engine::NodeIdRegistry::Get().NodeForId(id);  // null once collected
//
// Ids count up from 1 and are never handed out twice, also after their node is collected.
// Reaching 0x7FFFFFFF ids is a fatal trap: larger ids would not fit the signed keys of the id map.
// Bind attaches a given id by hand and leaves the counter alone. The two maps are weak tables of
// the collector: at every collection the entries of nodes that died are dropped from both (so an
// address the heap hands to a new node never finds an old id). One registry for the process,
// collected-heap resident and rooted for good on first use; it and its maps belong to the main
// thread.

#ifndef ENGINE_DOM_NODES_NODE_ID_REGISTRY_H_
#define ENGINE_DOM_NODES_NODE_ID_REGISTRY_H_

#include <stdint.h>

#include "engine/heap/open_hash_table.h"

namespace runtime_base {
struct GcTracer;
}

namespace engine {

class Node;
using GcTracer = runtime_base::GcTracer;

// The largest id; asking for one more traps.
inline constexpr uint32_t kMaxNodeId = 0x7FFFFFFE;

class NodeIdRegistry {
 public:
  static NodeIdRegistry& Get();
  NodeIdRegistry() = default;
  NodeIdRegistry(const NodeIdRegistry&) = delete;
  NodeIdRegistry& operator=(const NodeIdRegistry&) = delete;

  // The node's id, made from the counter the first time.
  uint32_t IdForNode(Node* node);
  // Records node -> id and id -> node, replacing either earlier entry; an id of 0 or above
  // kMaxNodeId is ignored.
  void Bind(Node* node, uint32_t id);
  // The live node of `id`, or null.
  Node* NodeForId(uint32_t id) const;

  // Holds both maps weakly: their backings live on, their nodes are not traced.
  void Trace(GcTracer* tracer) const;

  // For tests: the counter's value (the last id handed out), and the entries of each map.
  static uint32_t CounterForTesting();
  static void SetCounterForTesting(uint32_t value);
  uint32_t node_entries_for_testing() const { return ids_.size(); }
  uint32_t id_entries_for_testing() const { return nodes_.size(); }

  using IdsByNode = GcOpenHashTable<PointerKeyTraits<Node>, uint32_t>;
  using NodesById = GcOpenHashTable<IntegerKeyTraits<int32_t>, Node*>;

 private:
  IdsByNode ids_;
  NodesById nodes_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_NODE_ID_REGISTRY_H_
