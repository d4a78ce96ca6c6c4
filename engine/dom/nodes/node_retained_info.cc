#include "engine/dom/nodes/node_retained_info.h"

#include <string.h>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/hash_functions.h"

namespace engine {

uint32_t NodeElementCount(Node* start) {
  if (!start->IsContainerNode()) return 1;
  // Pre-order walk of the subtree, the start node included.
  uint32_t count = 0;
  Node* node = start;
  while (node != nullptr) {
    ++count;
    if (node->firstChild() != nullptr) {
      node = node->firstChild();
      continue;
    }
    // Climb to the next node that has a following sibling; the start node, and the root of a
    // tree scope (whose parent is not in this tree), end the walk.
    while (node != start && !node->IsShadowRoot() && node->nextSibling() == nullptr) {
      node = node->parentNode();
    }
    node = node == start || node->IsShadowRoot() ? nullptr : node->nextSibling();
  }
  return count;
}

bool NodeRetainedInfo::IsEquivalent(RetainedInfo* other) {
  if (other == this) return true;
  return strcmp(other->GetLabel(), GetLabel()) == 0 && other->GetEquivalenceObject() == node_;
}

uint32_t NodeRetainedInfo::GetHash() { return HashInt64(reinterpret_cast<uintptr_t>(node_)); }

const char* NodeRetainedInfo::GetLabel() {
  return node_->IsConnected() ? kConnectedNodeGroupLabel : kDetachedNodeGroupLabel;
}

const char* NodeRetainedInfo::GetGroupLabel() {
  return node_->IsConnected() ? kConnectedNodeFamilyLabel : kDetachedNodeFamilyLabel;
}

uint64_t NodeRetainedInfo::GetElementCount() { return NodeElementCount(node_); }

bool NodeRetainedInfo::IsDetached() { return !node_->IsConnected(); }

Node* NodeOfWrapperValue(v8::Local<v8::Value> wrapper) {
  if (wrapper.IsEmpty() || !wrapper->IsObject()) return nullptr;
  v8::Local<v8::Object> object = wrapper.As<v8::Object>();
  // Only the engine's own node wrappers hold a node: other objects with internal fields are
  // never read as one.
  if (!IsWrapperObject(object->GetIsolate(), object)) return nullptr;
  auto* record =
      static_cast<const WrapperTypeRecord*>(object->GetAlignedPointerFromInternalField(0));
  if (record->WrapperClassId() != kWrapperClassIdNode) return nullptr;
  return static_cast<Node*>(NativeOfWrapper(object));
}

NodeRetainedInfo* CreateNodeRetainedInfo(v8::Local<v8::Value> wrapper) {
  Node* node = NodeOfWrapperValue(wrapper);
  return node != nullptr ? new NodeRetainedInfo(node) : nullptr;
}

}  // namespace engine
