#include "engine/dom/nodes/node_id_registry.h"

#include "base/check/check.h"
#include "engine/dom/nodes/node.h"

namespace engine {
namespace {
uint32_t g_node_id_counter = 0;
}  // namespace

NodeIdRegistry& NodeIdRegistry::Get() {
  static NodeIdRegistry* registry = new NodeIdRegistry();
  return *registry;
}

uint32_t NodeIdRegistry::IdForNode(Node* node) {
  auto found = ids_.find(node);
  if (found != ids_.end() && found->second != 0 && NodeForId(found->second) == node) {
    return found->second;
  }
  // Note: ids above 0x7FFFFFFF would turn negative in signed id keys (and 0xFFFFFFFF is the
  // deleted key), so the counter stops there.
  KILN_CHECK(g_node_id_counter < kMaxNodeId, "node ids are used up");
  uint32_t id = ++g_node_id_counter;
  Bind(node, id);
  return id;
}

void NodeIdRegistry::Bind(Node* node, uint32_t id) {
  ids_[node] = id;
  nodes_[id] = node;
  SweepIfLarge();
}

Node* NodeIdRegistry::NodeForId(uint32_t id) const {
  auto found = nodes_.find(id);
  return found == nodes_.end() ? nullptr : found->second.Get();
}

void NodeIdRegistry::SweepIfLarge() {
  if (nodes_.size() < swept_size_ * 2) return;
  for (auto it = nodes_.begin(); it != nodes_.end();) {
    it = it->second.Get() == nullptr ? nodes_.erase(it) : std::next(it);
  }
  for (auto it = ids_.begin(); it != ids_.end();) {
    it = NodeForId(it->second) != it->first ? ids_.erase(it) : std::next(it);
  }
  swept_size_ = nodes_.size() < 64 ? 64 : nodes_.size();
}

uint32_t NodeIdRegistry::CounterForTesting() { return g_node_id_counter; }
void NodeIdRegistry::SetCounterForTesting(uint32_t value) { g_node_id_counter = value; }

}  // namespace engine
