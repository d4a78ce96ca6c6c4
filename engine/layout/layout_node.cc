#include "engine/layout/layout_node.h"

#include "base/check/check.h"
#include "engine/css/resolver/style_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"

namespace engine {

LayoutNode::LayoutNode(Node* node) : LayoutNodeBase(node) {
  SetFlagA(kNeedsSelfLayout | kPreferredWidthsDirty);
}

LayoutNode::~LayoutNode() = default;

void LayoutNode::Destroy(LayoutNode* node) {
  if (node == nullptr) return;
  KILN_CHECK(node->parent() == nullptr, "a layout node is destroyed while in its tree");
  // Children first, deepest first, without recursion.
  while (LayoutNode* child = node->LastChild()) {
    LayoutNode* leaf = child;
    while (leaf->LastChild() != nullptr) leaf = leaf->LastChild();
    LayoutNode* parent = leaf->Parent();
    parent->ChildListRemove(leaf);
    if (Node* dom = leaf->GetNode(); dom != nullptr && dom->GetLayoutNode() == leaf) {
      dom->SetLayoutNode(nullptr);
    }
    delete leaf;
  }
  if (Node* dom = node->GetNode(); dom != nullptr && dom->GetLayoutNode() == node) {
    dom->SetLayoutNode(nullptr);
  }
  delete node;
}

Document* LayoutNode::GetDocument() const {
  for (const LayoutNode* node = this; node != nullptr; node = node->Parent()) {
    if (node->node_slot() == nullptr) continue;
    if (node->IsAnonymous()) return static_cast<Document*>(node->node_slot());
    return static_cast<Node*>(node->node_slot())->document();
  }
  return nullptr;
}

bool LayoutNode::IsAnonymousBlock() const {
  if (!IsAnonymous() || !IsBlockContainer() || IsFragmentationFlow()) return false;
  uint32_t display = Display();
  if (display != kDisplayBlock && display != kDisplayBox) return false;
  return !IsOfKind(kLayoutKindListMarker) && !IsOfKind(20) && !IsOfKind(21) && !IsOfKind(26);
}

uint32_t LayoutNode::Display() const {
  return style() != nullptr ? DisplayKindOf(*style()) : kDisplayBlock;
}

void LayoutNode::AddChild(LayoutNode* child, LayoutNode* before) {
  ChildListInsert(child, before);
  child->MarkNeedsLayout();
}

LayoutNode* LayoutNode::RemoveChild(LayoutNode* child) {
  ChildListRemove(child);
  MarkNeedsLayout();
  return child;
}

void LayoutNode::MarkNeedsLayout() {
  bool was_marked = SelfNeedsLayout();
  SetFlagA(kNeedsSelfLayout | kPreferredWidthsDirty);
  if (!was_marked || parent() != nullptr) MarkAncestorsForLayout();
}

}  // namespace engine
