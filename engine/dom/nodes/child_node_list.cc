#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/nodes/child_node_list.h"

#include "engine/dom/nodes/node.h"

namespace engine {

void NodeListIndexCache::Trace(GcTracer* tracer) const { tracer->TraceMember(current_); }

Node* NodeListIndexCache::NodeAt(const ParentNode* parent, uint32_t index) {
  if (count_valid() && index >= count_) return nullptr;
  if (current_ == nullptr) {
    Node* first = parent->first_child();
    if (first == nullptr) {
      SetCount(0);
      return nullptr;
    }
    SetCurrent(first, 0);
    if (index == 0) return first;
  }
  uint32_t current = current_index();
  if (index == current) return current_;
  if (index < current) {
    if (index < current - index) {
      SetCurrent(parent->first_child(), 0);
      current = 0;
    } else {
      Node* node = current_;
      while (current > index) {
        node = node->previousSibling();
        --current;
      }
      SetCurrent(node, current);
      return node;
    }
  }
  // Forward, or back from the last child when that is nearer.
  if (count_valid() && count_ - index < index - current) {
    Node* node = parent->last_child();
    uint32_t at = count_ - 1;
    while (at > index) {
      node = node->previousSibling();
      --at;
    }
    SetCurrent(node, at);
    return node;
  }
  Node* node = current_;
  while (current < index) {
    Node* next = node->nextSibling();
    if (next == nullptr) {
      SetCount(current + 1);
      SetCurrent(node, current);
      return nullptr;
    }
    node = next;
    ++current;
  }
  SetCurrent(node, current);
  return node;
}

void ChildrenNodeList::Trace(GcTracer* tracer) const {
  tracer->TraceMember(parent_);
  cache_.Trace(tracer);
}

uint32_t ChildrenNodeList::Length() {
  if (!cache_.count_valid()) cache_.NodeAt(parent_, UINT32_MAX);
  return cache_.count();
}

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord ChildrenNodeList::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "NodeList", kWrapperClassIdOther << 1};

WrapperTypeRecord& NodeListWrapperRecord() { return ChildrenNodeList::kWrapperTypeRecord; }

}  // namespace engine
