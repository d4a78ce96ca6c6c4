// The breakpoint agent's node breakpoints: per-node masks of the kinds set on the node (bits
// 0-15) and of the subtree kinds its ancestors watch (bits 16-31; only the subtree change kind is
// inherited, so only bit 16). Children are walked in the node-tree agent's order for the client,
// which skips white-space text.
#include <string>
#include <utility>
#include <vector>

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/breakpoint_agent.h"
#include "engine/inspector/node_tree_agent.h"
#include "engine/inspector/script_debugger.h"

namespace engine {
namespace {

// Keys of the node pause details; the type key is also the commands' kind key.
constexpr char kNodeIdKey[] = "nodeId";
constexpr char kTypeKey[] = "type";
constexpr char kTargetNodeIdKey[] = "targetNodeId";
constexpr char kInsertionKey[] = "insertion";

constexpr uint32_t kDerivedShift = 16;

uint32_t OwnBit(NodeBreakpointType type) { return 1u << static_cast<uint32_t>(type); }

}  // namespace

const char* NodeBreakpointTypeText(NodeBreakpointType type) {
  uint32_t index = static_cast<uint32_t>(type);
  return index < std::size(kNodeBreakpointTypeTexts) ? kNodeBreakpointTypeTexts[index] : "";
}

ResponseStatus ParseNodeBreakpointType(const RefString& text, NodeBreakpointType* out) {
  for (uint32_t i = 0; i < std::size(kNodeBreakpointTypeTexts); ++i) {
    if (!text.IsNull() && text.EqualsCString(kNodeBreakpointTypeTexts[i])) {
      *out = static_cast<NodeBreakpointType>(i);
      return ResponseStatus::Success();
    }
  }
  return ResponseStatus::ServerError(MakeProtocolTextFromUtf8(
      std::string(kUnknownNodeBreakpointKindMessage) + RefStringToUtf8(text)));
}

uint32_t BreakpointAgent::NodeMask(const Node* node) const {
  auto* bucket = node_breakpoints_.Find(const_cast<Node*>(node));
  return bucket != nullptr ? bucket->value : 0;
}

void BreakpointAgent::StoreMask(Node* node, uint32_t mask) {
  if (mask == 0) {
    node_breakpoints_.RemoveKey(node);
    return;
  }
  auto [bucket, is_new] = node_breakpoints_.Add(node, mask);
  if (!is_new) bucket->value = mask;
}

ResponseStatus BreakpointAgent::FindNodeAndType(int32_t node_id, const RefString& type,
                                                Node** out_node,
                                                NodeBreakpointType* out_type) const {
  Node* node = nullptr;
  if (node_id == 0 || node_tree_agent_ == nullptr ||
      !node_tree_agent_->NodeForId(node_id, &node).IsSuccess() || node == nullptr) {
    return ResponseStatus::ServerError(kNoNodeWithIdMessage);
  }
  ResponseStatus parsed = ParseNodeBreakpointType(type, out_type);
  if (!parsed.IsSuccess()) return parsed;
  *out_node = node;
  return ResponseStatus::Success();
}

ResponseStatus BreakpointAgent::SetNodeBreakpoint(int32_t node_id, const RefString& type) {
  Node* node = nullptr;
  NodeBreakpointType kind = NodeBreakpointType::SubtreeChange;
  ResponseStatus found = FindNodeAndType(node_id, type, &node, &kind);
  if (!found.IsSuccess()) return found;
  const uint32_t mask = OwnBit(kind);
  StoreMask(node, NodeMask(node) | mask);
  if (kind == NodeBreakpointType::SubtreeChange) {
    for (Node* child = NodeTreeAgent::FirstVisibleChild(node); child != nullptr;
         child = NodeTreeAgent::NextVisibleSibling(child)) {
      UpdateSubtreeBreakpoints(child, mask, /*set=*/true);
    }
  }
  EnsureEnabled();
  return ResponseStatus::Success();
}

ResponseStatus BreakpointAgent::RemoveNodeBreakpoint(int32_t node_id, const RefString& type) {
  Node* node = nullptr;
  NodeBreakpointType kind = NodeBreakpointType::SubtreeChange;
  ResponseStatus found = FindNodeAndType(node_id, type, &node, &kind);
  if (!found.IsSuccess()) return found;
  const uint32_t mask = OwnBit(kind);
  const uint32_t now = NodeMask(node) & ~mask;
  StoreMask(node, now);
  // While an ancestor still watches the subtree, the descendants keep their bit.
  if (kind == NodeBreakpointType::SubtreeChange && (now & (mask << kDerivedShift)) == 0) {
    for (Node* child = NodeTreeAgent::FirstVisibleChild(node); child != nullptr;
         child = NodeTreeAgent::NextVisibleSibling(child)) {
      UpdateSubtreeBreakpoints(child, mask, /*set=*/false);
    }
  }
  DisableIfIdle();
  return ResponseStatus::Success();
}

void BreakpointAgent::UpdateSubtreeBreakpoints(Node* node, uint32_t root_mask, bool set) {
  // Iterative over an explicit stack: a deep tree must not exhaust the native stack.
  std::vector<std::pair<Node*, uint32_t>> pending = {{node, root_mask}};
  while (!pending.empty()) {
    auto [current, kinds] = pending.back();
    pending.pop_back();
    const uint32_t derived = kinds << kDerivedShift;
    const uint32_t old = NodeMask(current);
    const uint32_t now = set ? (old | derived) : (old & ~derived);
    StoreMask(current, now);
    // A node that owns a kind carries its own subtree for it already.
    const uint32_t next = kinds & ~now;
    if (next == 0) continue;
    // Pushed last to first, so children are visited in order.
    std::vector<Node*> children;
    for (Node* child = NodeTreeAgent::FirstVisibleChild(current); child != nullptr;
         child = NodeTreeAgent::NextVisibleSibling(child)) {
      children.push_back(child);
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back({*it, next});
  }
}

bool BreakpointAgent::HasNodeBreakpoint(Node* node, NodeBreakpointType type) const {
  if (node_tree_agent_ == nullptr || !node_tree_agent_->IsEnabled()) return false;
  const uint32_t mask = NodeMask(node);
  const uint32_t bit = OwnBit(type);
  return (mask & (bit | (bit << kDerivedShift))) != 0;
}

void BreakpointAgent::BreakOnNodeEvent(Node* node, NodeBreakpointType type, bool insertion) {
  ProtocolObject details;
  if (type == NodeBreakpointType::SubtreeChange) {
    details.SetInteger(kTargetNodeIdKey, node_tree_agent_ != nullptr
                                             ? node_tree_agent_->PushNodePathToTool(node)
                                             : 0);
    // The owner is the nearest node (from the parent of a leaving node, or the receiving parent
    // itself) that set the subtree breakpoint; the topmost node reached when none did.
    Node* owner = insertion ? node : NodeTreeAgent::ToolParent(node);
    if (owner == nullptr) owner = node;
    while ((NodeMask(owner) & OwnBit(type)) == 0) {
      Node* parent = NodeTreeAgent::ToolParent(owner);
      if (parent == nullptr) break;
      owner = parent;
    }
    details.SetBoolean(kInsertionKey, insertion);
    node = owner;
  }
  details.SetInteger(kNodeIdKey,
                     node_tree_agent_ != nullptr ? node_tree_agent_->IdForNode(node) : 0);
  details.SetString(kTypeKey, MakeProtocolText(NodeBreakpointTypeText(type)));
  BreakNow(kPauseReasonNodeChange, details);
}

void BreakpointAgent::WillRemoveNode(Node* node) {
  Node* parent = NodeTreeAgent::ToolParent(node);
  if (HasNodeBreakpoint(node, NodeBreakpointType::NodeRemoval)) {
    BreakOnNodeEvent(node, NodeBreakpointType::NodeRemoval, false);
  } else if (parent != nullptr && HasNodeBreakpoint(parent, NodeBreakpointType::SubtreeChange)) {
    BreakOnNodeEvent(node, NodeBreakpointType::SubtreeChange, false);
  }
  ForgetRemovedSubtree(node);
}

void BreakpointAgent::ForgetRemovedSubtree(Node* node) {
  if (node_breakpoints_.size() == 0) return;
  node_breakpoints_.RemoveKey(node);
  // The walk stays inside the subtree: the removed node's own siblings are never pushed.
  std::vector<Node*> stack;
  stack.reserve(1);
  stack.push_back(NodeTreeAgent::FirstVisibleChild(node));
  while (!stack.empty()) {
    Node* current = stack.back();
    stack.pop_back();
    if (current == nullptr) continue;
    node_breakpoints_.RemoveKey(current);
    stack.push_back(NodeTreeAgent::FirstVisibleChild(current));
    stack.push_back(NodeTreeAgent::NextVisibleSibling(current));
  }
}

void BreakpointAgent::WillInsertChildren(Node* parent) {
  if (parent != nullptr && HasNodeBreakpoint(parent, NodeBreakpointType::SubtreeChange)) {
    BreakOnNodeEvent(parent, NodeBreakpointType::SubtreeChange, /*insertion=*/true);
  }
}

void BreakpointAgent::DidInsertNode(Node* node) {
  if (node == nullptr || node_breakpoints_.size() == 0 || NodeTreeAgent::IsHiddenText(node)) return;
  Node* parent = NodeTreeAgent::ToolParent(node);
  if (parent == nullptr) return;
  const uint32_t bit = OwnBit(NodeBreakpointType::SubtreeChange);
  if ((NodeMask(parent) & (bit | (bit << kDerivedShift))) != 0) {
    UpdateSubtreeBreakpoints(node, bit, /*set=*/true);
  }
}

void BreakpointAgent::WillModifyAttribute(Element* element) {
  if (element != nullptr && HasNodeBreakpoint(element, NodeBreakpointType::NodeChange)) {
    BreakOnNodeEvent(element, NodeBreakpointType::NodeChange, false);
  }
}

}  // namespace engine
