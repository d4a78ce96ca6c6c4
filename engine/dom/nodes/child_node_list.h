// ChildrenNodeList: a parent's live list of its children (the DOM Standard's childNodes), with the
// index cache that every live list keeps: a current node and its index, and the child count once
// known.
//
//   engine::ChildrenNodeList* list = parent->ChildNodes();    // the same list every time
//   uint32_t n = list->Length();
//   engine::Node* third = list->Item(2);                      // null past the end
//
// Reads walk from the cached node, from the first child or back from the last child, whichever
// is nearest; a change of the parent's children drops the cached node and count
// (NodeListsRecord::ChildrenChanged). Lives on the collected heap, cached in the parent's node
// lists; main thread only.

#ifndef ENGINE_DOM_NODES_CHILD_NODE_LIST_H_
#define ENGINE_DOM_NODES_CHILD_NODE_LIST_H_

#include <stdint.h>

#include "engine/dom/names/node_sequence.h"

namespace engine {

class Node;
class ParentNode;

// The cache of a list's position: the current node, its index (bits 0-30 of the index word) and
// the node count, valid while bit 31 of the index word is set.
class NodeListIndexCache {
 public:
  static constexpr uint32_t kCountValid = 0x80000000u;

  // The child of `parent` at `index`, or null past the end.
  Node* NodeAt(const ParentNode* parent, uint32_t index);
  // Forgets the current node and the count.
  void Invalidate() {
    current_ = nullptr;
    index_word_ &= ~kCountValid;
  }
  bool count_valid() const { return (index_word_ & kCountValid) != 0; }
  uint32_t count() const { return count_; }
  uint32_t current_index() const { return index_word_ & ~kCountValid; }
  Node* current() const { return current_; }
  void Trace(GcTracer* tracer) const;

 private:
  void SetCurrent(Node* node, uint32_t index) {
    current_ = node;
    index_word_ = (index_word_ & kCountValid) | index;
  }
  void SetCount(uint32_t count) {
    count_ = count;
    index_word_ |= kCountValid;
  }

  Node* current_ = nullptr;
  uint32_t count_ = 0;
  uint32_t index_word_ = 0;
};

class ChildrenNodeList final : public NodeSequence {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  explicit ChildrenNodeList(ParentNode* parent) : parent_(parent) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  uint32_t Length() override;
  Node* Item(uint32_t index) override { return cache_.NodeAt(parent_, index); }
  ParentNode* parent() const { return parent_; }
  NodeListIndexCache& cache() { return cache_; }

 private:
  ParentNode* parent_;
  NodeListIndexCache cache_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_CHILD_NODE_LIST_H_
