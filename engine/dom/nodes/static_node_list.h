// StaticNodeList: a node list that owns a fixed vector of nodes, which later tree changes leave
// as it is (the result of a query, the insertion points a node is shown at, and the always-empty
// child list of a node that has no children).
//
//   auto* list = engine::StaticNodeList::Adopt(std::move(nodes));
//   list->Length();            // nodes.size(), for good
//
// Collected heap; main thread only.

#ifndef ENGINE_DOM_NODES_STATIC_NODE_LIST_H_
#define ENGINE_DOM_NODES_STATIC_NODE_LIST_H_

#include <stdint.h>

#include <vector>

#include "engine/dom/names/node_sequence.h"

namespace engine {

class StaticNodeList final : public NodeSequence {
 public:
  // A new list that holds `nodes`.
  static StaticNodeList* Adopt(std::vector<Node*> nodes);
  explicit StaticNodeList(std::vector<Node*> nodes) : nodes_(std::move(nodes)) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override {
    return &NodeListWrapperRecord();
  }
  void Trace(GcTracer* tracer) const override;
  uint32_t Length() override { return static_cast<uint32_t>(nodes_.size()); }
  Node* Item(uint32_t index) override { return index < nodes_.size() ? nodes_[index] : nullptr; }

 private:
  std::vector<Node*> nodes_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_STATIC_NODE_LIST_H_
