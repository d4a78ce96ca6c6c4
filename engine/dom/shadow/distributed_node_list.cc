/*
 * Keeps a vector of nodes in order beside a hash table from node to index, and answers neighbour
 * queries by one table lookup followed by one step in the vector. Append, Swap and Clear change
 * both together, since an index is meaningful only for the vector it was taken from.
 */
#include "engine/dom/shadow/distributed_node_list.h"

#include <utility>

#include "base/check/check.h"
#include "engine/dom/nodes/node.h"

namespace engine {
namespace {

constexpr uint64_t kNoPosition = ~uint64_t{0};

}  // namespace

void DistributedNodeList::Append(Node* node) {
  uint64_t position = nodes_.size();
  auto [bucket, is_new] = positions_.Add(node, position);
  if (!is_new) bucket->value = position;
  nodes_.push_back(node);
}

uint64_t DistributedNodeList::PositionOf(const Node* node) const {
  const auto* bucket = positions_.Find(node);
  return bucket != nullptr ? bucket->value : kNoPosition;
}

Node* DistributedNodeList::NextTo(const Node* node) const {
  uint64_t position = PositionOf(node);
  // The sentinel must be tested first: ~0 + 1 wraps to 0, and an absent node would otherwise yield
  // nodes_[0].
  if (position == kNoPosition || position + 1 == nodes_.size()) return nullptr;
  KILN_CHECK(position + 1 < nodes_.size(), "a distributed position lies inside its list");
  return nodes_[position + 1];
}

Node* DistributedNodeList::PreviousTo(const Node* node) const {
  uint64_t position = PositionOf(node);
  if (position == kNoPosition || position == 0) return nullptr;
  KILN_CHECK(position - 1 < nodes_.size(), "a distributed position lies inside its list");
  return nodes_[position - 1];
}

bool DistributedNodeList::Contains(const Node* node) const { return positions_.Contains(node); }

void DistributedNodeList::Swap(DistributedNodeList& other) {
  nodes_.swap(other.nodes_);
  Positions held(std::move(positions_));
  positions_ = std::move(other.positions_);
  other.positions_ = std::move(held);
}

void DistributedNodeList::Clear() {
  nodes_.clear();
  positions_ = Positions();
}

void DistributedNodeList::Trace(runtime_base::GcTracer* tracer) const {
  // The table's keys are nodes that are also in the vector, so tracing the vector covers both.
  for (Node* node : nodes_) tracer->TraceMember(node);
}

}  // namespace engine
