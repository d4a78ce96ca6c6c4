#include "engine/layout/layout_node.h"

#include "base/check/check.h"
#include "engine/css/computed/style_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/dom/rendering/layout_tree_walks.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/box_style_predicates.h"
#include "engine/layout/first_line_style.h"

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

bool LayoutNode::StandsInTopLayer() const {
  const LayoutNode* parent = Parent();
  return parent != nullptr && parent->IsLayoutView() && IsInTopLayer(GetNode());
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
  return style() != nullptr ? DisplayKind(*style()) : kDisplayBlock;
}

LayoutNode* LayoutNode::EnclosingFragmentationFlow() const {
  if (!HasFlagA(kInsideFragmentationFlow)) return nullptr;
  for (LayoutNode* node = Parent(); node != nullptr; node = node->Parent()) {
    if (node->IsFragmentationFlow()) return node;
  }
  return nullptr;
}

void LayoutNode::AddChild(LayoutNode* child, LayoutNode* before) {
  ChildListInsert(child, before);
  child->MarkNeedsLayoutInNewPlace(layout_reason::kChildAdded);
  child->InsertedIntoTree();
}

LayoutNode* LayoutNode::RemoveChild(LayoutNode* child) {
  child->BeforeRemovalFromTree();
  ChildListRemove(child);
  MarkNeedsLayout(layout_reason::kChildRemoved);
  return child;
}

InProcessFrame* LayoutNode::GetFrame() const {
  Document* document = GetDocument();
  return document != nullptr ? document->frame() : nullptr;
}

void LayoutNode::MarkNeedsLayout(const char* reason) {
  const bool was_marked = SelfNeedsLayout();
  SetFlagA(kNeedsSelfLayout);
  if (!was_marked) {
    // First marking: say why, and lead the next layout here. A node marked already has had
    // both done (or is not in a tree yet: see MarkNeedsLayoutInNewPlace).
    if (LayoutInvalidationTracer tracer = GetLayoutInvalidationTracer()) tracer(*this, reason);
    MarkAncestorsForLayout();
  }
  // Note: every marking asks for the paint check, the first and the later ones alike, since a
  // paint walk may have cleared the paint marks while the layout marks stayed.
  InvalidatePaint(kPaintCheckForLayout);
  SetFlagA(kPreferredWidthsDirty);
  // The size of an out-of-flow positioned box takes no part in its containers' preferred widths.
  const bool out_of_flow_box =
      !IsTextNode() && style() != nullptr &&
      (PositionKind(*style()) == kPositionAbsolute || PositionKind(*style()) == kPositionFixed);
  if (!out_of_flow_box) MarkContainerChainPreferredWidthsDirty();
}

void LayoutNode::MarkNeedsLayoutInNewPlace(const char* reason) {
  MarkNeedsLayout(reason);
  // Optimization: the walk stops at the first ancestor marked already, so a node whose chain the
  // marking above led costs one step.
  MarkAncestorsForLayout();
}

void LayoutNode::MarkContainerChainPreferredWidthsDirty() {
  for (LayoutNode* container = Parent(); container != nullptr; container = container->Parent()) {
    if (container->HasFlagA(kPreferredWidthsDirty)) return;
    container->SetFlagA(kPreferredWidthsDirty);
    if (container->IsOutOfFlowPositioned()) return;
  }
}

void LayoutNode::InvalidatePaint(uint32_t reason) {
  (void)reason;  // the base's check does not depend on why it is asked for
  MarkForPaintCheck();
}

bool LayoutNode::HasMask() const { return style() != nullptr && engine::HasMask(*style()); }

bool LayoutNode::DocumentBeingDestroyed() const {
  const Document* document = GetDocument();
  return document != nullptr && document->lifecycle_state() > kLifecyclePaintClean;
}

void LayoutNode::SetNeedsLayoutWithFlag27(bool flag) {
  SetFlagA(kLayoutRequestFlag, flag);
  if (!flag) return;
  MarkNeedsLayout(layout_reason::kStyleChange);
  RequestPaintInvalidationWithoutGeometryChange(runtime_base::kPaintInvalidationForFlowChange);
}

bool LayoutNode::IsLayoutRootCandidate() const {
  // While the document rebuilds its layout tree, nodes may still move between containers.
  Document* document = GetDocument();
  if (document != nullptr && document->lifecycle_state() == kLifecycleLayoutTreeRebuildRunning) {
    return false;
  }
  if (IsTextNode() || !IsBlockContainer() || IsInlineLevel()) return false;
  if (IsOfKind(kLayoutKindTableCell) || IsOfKind(kLayoutKindTableCaption) ||
      IsOfKind(kLayoutKindTableRow) || IsOfKind(kLayoutKindTableSection) || IsOfKind(9)) {
    return false;
  }
  // A root outside any tree has no layout to take part in.
  return parent() != nullptr || IsLayoutView();
}

Node* LayoutNode::GeneratingNode() const {
  Node* node = GetNode();
  if (node != nullptr && node->PseudoElementKind() != 0) {
    return static_cast<PseudoElement*>(node)->parent_element_of_pseudo();
  }
  return node;
}

bool IsKind22(const LayoutNode* holder) {
  return holder != nullptr && holder->IsOfKind(kLayoutKindGridContainer);
}

namespace {
LayoutInvalidationTracer g_layout_invalidation_tracer = nullptr;
}  // namespace

LayoutInvalidationTracer SetLayoutInvalidationTracer(LayoutInvalidationTracer tracer) {
  LayoutInvalidationTracer previous = g_layout_invalidation_tracer;
  g_layout_invalidation_tracer = tracer;
  return previous;
}

LayoutInvalidationTracer GetLayoutInvalidationTracer() { return g_layout_invalidation_tracer; }

}  // namespace engine
