// DistributedNodeList: the nodes an insertion point or slot shows in the flat tree, in
// distribution order, with a map from each node to the index of its last appearance so that the
// flat-tree walk finds a node's neighbours in constant time.
//
//   engine::DistributedNodeList list;
//   list.Append(a);
//   list.Append(b);
//   list.NextTo(a);       // b
//   list.PreviousTo(a);   // null: a is first
//
// The nodes live on the collected heap; the owner traces the list. Main thread only.

#ifndef ENGINE_DOM_SHADOW_DISTRIBUTED_NODE_LIST_H_
#define ENGINE_DOM_SHADOW_DISTRIBUTED_NODE_LIST_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "engine/heap/open_hash_table.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Node;

class DistributedNodeList {
 public:
  DistributedNodeList() = default;
  DistributedNodeList(const DistributedNodeList&) = delete;
  DistributedNodeList& operator=(const DistributedNodeList&) = delete;

  // Appends `node`; a node already present moves its position to the new last appearance.
  void Append(Node* node);
  // The node after (before) the last appearance of `node`, or null at the end (start) and for a
  // node that is not in the list.
  Node* NextTo(const Node* node) const;
  Node* PreviousTo(const Node* node) const;
  bool Contains(const Node* node) const;
  // Exchanges the nodes and positions of two lists.
  void Swap(DistributedNodeList& other);
  void Clear();

  size_t size() const { return nodes_.size(); }
  bool empty() const { return nodes_.empty(); }
  Node* at(size_t index) const { return nodes_[index]; }
  const std::vector<Node*>& nodes() const { return nodes_; }

  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  using Positions = OpenHashTable<PointerKeyTraits<const Node>, uint64_t>;
  // The position of `node`, or ~0 when it is not in the list.
  uint64_t PositionOf(const Node* node) const;

  std::vector<Node*> nodes_;
  Positions positions_;
};

}  // namespace engine

#endif  // ENGINE_DOM_SHADOW_DISTRIBUTED_NODE_LIST_H_
