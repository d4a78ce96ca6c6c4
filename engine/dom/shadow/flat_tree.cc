// Flat-tree navigation over the node tree (see flat_tree.h), and the questions a node answers
// from it: whether it takes a place in the flat tree, and its nearest link there.

#include "engine/dom/shadow/flat_tree.h"

#include <algorithm>
#include <vector>

#include "base/check/check.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/dom/nodes/shadow_distribution_notes.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/dom/shadow/element_shadow_v0.h"
#include "engine/dom/shadow/insertion_point.h"
#include "engine/dom/shadow/shadow_slot_table.h"
#include "engine/dom/shadow/slot_element.h"

namespace engine {

namespace {

// A chain of slots assigned to slots is no longer than the number of shadow trees nested around
// its node; a longer one in a debug build means the assignments form a cycle.
[[maybe_unused]] constexpr uint32_t kMaxSlotChainSteps = uint32_t{1} << 20;

bool IsInInsertionPointModelTree(const Node* node) {
  if (node->scope() == nullptr) return false;
  const Node* root = node->scope()->root_node();
  if (!root->IsShadowRoot()) return false;
  int32_t kind = static_cast<const ShadowRoot*>(root)->kind();
  return kind == kShadowRootBuiltIn || kind == kShadowRootLegacy;
}

// Whether an insertion point at `node` could take part in distribution: in a built-in or legacy
// shadow tree, below no other insertion point.
bool InsertionPointMayBeActive(const Node* node) {
  if (!IsInInsertionPointModelTree(node)) return false;
  if (node->IsShadowRoot()) return true;
  for (const Node* ancestor = node->ParentOrShadowHostNode(); ancestor != nullptr;
       ancestor = ancestor->ParentOrShadowHostNode()) {
    if (ancestor->IsShadowRoot()) return true;
    if (ancestor->HasFlag(kNodeIsInsertionPoint)) return false;
  }
  return false;
}

// The kind of the shadow tree `node` is in, or -1 for the document tree.
int32_t ShadowKindOf(const Node* node) {
  if (node->scope() == nullptr) return -1;
  const Node* root = node->scope()->root_node();
  if (root == nullptr || !root->IsShadowRoot()) return -1;
  return static_cast<const ShadowRoot*>(root)->kind();
}

bool IsOpenOrClosedKind(int32_t kind) {
  return kind == kShadowRootOpen || kind == kShadowRootClosed;
}

// A slot that stands for its distributed nodes: one in an open or closed shadow tree.
bool IsActiveSlot(const Node* node) {
  return IsSlotElement(node) && IsOpenOrClosedKind(ShadowKindOf(node));
}

// The shadow root a host shows: from its first root through the younger links of legacy roots.
ShadowRoot* ShownRootOf(const Node* node) {
  if (!node->IsElementNode() || !node->HasFlag(kNodeHasExtraData)) return nullptr;
  ElementShadow* shadow = static_cast<const Element*>(node)->Shadow();
  if (shadow == nullptr) return nullptr;
  ShadowRoot* root = shadow->OldestShadowRoot();
  while (root != nullptr && root->kind() == kShadowRootLegacy &&
         root->younger_shadow_root() != nullptr) {
    root = root->younger_shadow_root();
  }
  return root;
}

void AppendDistributed(const Element* container, std::vector<Node*>* out);

// The distributed-node list of an active slot or insertion point.
void AppendDistributed(const Element* container, std::vector<Node*>* out) {
  if (IsActiveSlot(container)) {
    // A slot shows what its distribution gave it: its assigned nodes with nested slots
    // expanded, else its fallback content.
    if (const SlotElement* slot = SlotElement::From(container)) {
      const std::vector<Node*>& nodes = slot->distributed_nodes().nodes();
      out->insert(out->end(), nodes.begin(), nodes.end());
    }
    return;
  }
  // An insertion-point element shows the list its host's distribution gave it.
  if (const InsertionPoint* point = InsertionPoint::From(container)) {
    const std::vector<Node*>& nodes = point->distributed_nodes().nodes();
    out->insert(out->end(), nodes.begin(), nodes.end());
    return;
  }
  // Any other element marked as an insertion point shows the host children recorded for it.
  ShadowRoot* root = container->ContainingShadowRoot();
  Node* host = root != nullptr ? root->ParentOrShadowHostNode() : nullptr;
  if (host == nullptr || !host->IsElementNode()) return;
  ElementShadow* shadow = static_cast<Element*>(host)->Shadow();
  ElementShadowV0* legacy = shadow != nullptr ? shadow->legacy() : nullptr;
  if (legacy == nullptr) return;
  for (Node* child = host->firstChild(); child != nullptr; child = child->nextSibling()) {
    const std::vector<Element*>* points = legacy->DestinationsOf(child);
    if (points != nullptr &&
        std::find(points->begin(), points->end(), container) != points->end()) {
      out->push_back(child);
    }
  }
}

std::vector<Node*> DistributedNodes(const Element* container) {
  std::vector<Node*> nodes;
  AppendDistributed(container, &nodes);
  return nodes;
}

// The slot or insertion point whose distributed-node list shows `node` at the outermost level,
// or null: for a host child, its final slot or final insertion point; for fallback content, the
// slot it falls back in (while that slot has no assigned nodes).
Element* FlatContainerOf(const Node* node, bool* hidden) {
  *hidden = false;
  Node* parent = node->ParentOrShadowHostNode();
  if (parent == nullptr || node->IsShadowRoot()) return nullptr;
  if (ShadowRoot* shown = ShownRootOf(parent)) {
    if (IsOpenOrClosedKind(shown->kind())) {
      Element* slot = AssignedSlotOf(node);
      if (slot == nullptr) *hidden = true;
      return slot;
    }
    if (Element* point = FinalInsertionPoint(node)) return point;
    return nullptr;
  }
  // Fallback content of a content insertion point that took nothing.
  if (const InsertionPoint* point = InsertionPoint::From(parent);
      point != nullptr && point->IsActive()) {
    if (point->distributed_nodes().Contains(node)) return const_cast<InsertionPoint*>(point);
    *hidden = true;
    return nullptr;
  }
  // A child of an older legacy root shown at a younger root's shadow insertion point.
  if (parent->IsShadowRoot() &&
      static_cast<ShadowRoot*>(parent)->assigned_insertion_point() != nullptr) {
    if (Element* point = FinalInsertionPoint(node)) return point;
    *hidden = true;
    return nullptr;
  }
  if (IsActiveSlot(parent)) {
    const SlotElement* shown_in = SlotElement::From(parent);
    if (shown_in != nullptr && !shown_in->assigned_nodes().empty()) {
      *hidden = true;
      return nullptr;
    }
    Element* slot = static_cast<Element*>(parent);
    // Nested fallback: the outermost slot showing this one.
    [[maybe_unused]] uint32_t steps = 0;
    while (Element* outer = AssignedSlotOf(slot)) {
      KILN_DCHECK(++steps < kMaxSlotChainSteps, "slot fallbacks nest in a cycle");
      slot = outer;
    }
    return slot;
  }
  return nullptr;
}

}  // namespace

Node* FlatTreeParent(const Node* node, Element** insertion_point) {
  // A pseudo-element hangs off its element.
  if (node->PseudoElementKind() != 0) return node->ParentOrShadowHostNode();
  if (node->IsShadowRoot()) return nullptr;
  bool hidden = false;
  if (Element* container = FlatContainerOf(node, &hidden)) {
    if (insertion_point != nullptr && *insertion_point == nullptr &&
        container->HasFlag(kNodeIsInsertionPoint)) {
      *insertion_point = container;
    }
    return FlatTreeParent(container, insertion_point);
  }
  if (hidden) return nullptr;
  Node* parent = node->ParentOrShadowHostNode();
  if (parent == nullptr) return nullptr;
  if (parent->IsShadowRoot()) {
    auto* root = static_cast<ShadowRoot*>(parent);
    if (root->kind() == kShadowRootLegacy && root->younger_shadow_root() != nullptr) return nullptr;
    return root->ParentOrShadowHostNode();
  }
  return parent;
}

Node* FlatTreeParent(const Node* node) { return FlatTreeParent(node, nullptr); }

Node* FlatTreeParentOrHost(const Node* node) {
  if (node->IsShadowRoot()) return nullptr;
  Node* parent = node->ParentOrShadowHostNode();
  if (parent == nullptr) return nullptr;
  if (!parent->IsShadowRoot()) return parent;
  auto* root = static_cast<ShadowRoot*>(parent);
  // A legacy root with a younger root shows nothing of its own.
  if (root->kind() == kShadowRootLegacy && root->younger_shadow_root() != nullptr) return nullptr;
  return root->ParentOrShadowHostNode();
}

Node* FlatTreeFirstChild(const Node* node) {
  if (ShadowRoot* shown = ShownRootOf(node)) {
    return FlatTreeResolveSibling(shown->firstChild(), kFlatTreeNext);
  }
  if (!node->IsContainerNode()) return nullptr;
  return FlatTreeResolveSibling(node->firstChild(), kFlatTreeNext);
}

Node* FlatTreeLastChild(const Node* node) {
  if (ShadowRoot* shown = ShownRootOf(node)) {
    return FlatTreeResolveSibling(shown->lastChild(), kFlatTreePrevious);
  }
  if (!node->IsContainerNode()) return nullptr;
  return FlatTreeResolveSibling(node->lastChild(), kFlatTreePrevious);
}

Node* FlatTreeResolveSibling(Node* node, FlatTreeDirection direction) {
  for (Node* candidate = node; candidate != nullptr;
       candidate = direction == kFlatTreeNext ? candidate->nextSibling()
                                              : candidate->previousSibling()) {
    bool container =
        IsActiveSlot(candidate) ||
        (candidate->IsElementNode() && IsActiveInsertionPoint(static_cast<Element*>(candidate)));
    if (!container) return candidate;
    std::vector<Node*> shown = DistributedNodes(static_cast<Element*>(candidate));
    if (!shown.empty()) return direction == kFlatTreeNext ? shown.front() : shown.back();
  }
  return nullptr;
}

Node* FlatTreeSibling(const Node* node, FlatTreeDirection direction) {
  // A shadow root is nobody's child.
  if (node->IsShadowRoot()) return nullptr;
  bool hidden = false;
  if (Element* container = FlatContainerOf(node, &hidden)) {
    const InsertionPoint* point = InsertionPoint::From(container);
    const SlotElement* slot = SlotElement::From(container);
    const DistributedNodeList* shown_by = point != nullptr  ? &point->distributed_nodes()
                                          : slot != nullptr ? &slot->distributed_nodes()
                                                            : nullptr;
    if (shown_by != nullptr && shown_by->Contains(node)) {
      const DistributedNodeList& list = *shown_by;
      Node* next = direction == kFlatTreeNext ? list.NextTo(node) : list.PreviousTo(node);
      return next != nullptr ? next : FlatTreeSibling(container, direction);
    }
    std::vector<Node*> shown = DistributedNodes(container);
    auto at = std::find(shown.begin(), shown.end(), node);
    if (at != shown.end()) {
      if (direction == kFlatTreeNext && at + 1 != shown.end()) return *(at + 1);
      if (direction == kFlatTreePrevious && at != shown.begin()) return *(at - 1);
    }
    return FlatTreeSibling(container, direction);
  }
  if (hidden) return nullptr;
  Node* ordinary = direction == kFlatTreeNext ? node->nextSibling() : node->previousSibling();
  return FlatTreeResolveSibling(ordinary, direction);
}

Node* FlatTreeChildAt(const Node* node, uint32_t index) {
  Node* child = FlatTreeFirstChild(node);
  for (uint32_t i = 0; child != nullptr && i < index; ++i)
    child = FlatTreeSibling(child, kFlatTreeNext);
  return child;
}

uint32_t FlatTreeIndex(const Node* node) {
  uint32_t index = 0;
  for (Node* sibling = FlatTreeSibling(node, kFlatTreePrevious); sibling != nullptr;
       sibling = FlatTreeSibling(sibling, kFlatTreePrevious)) {
    ++index;
  }
  return index;
}

Node* FlatTreeNextAncestorSibling(const Node* node) {
  for (Node* parent = FlatTreeParent(node); parent != nullptr; parent = FlatTreeParent(parent)) {
    if (Node* sibling = FlatTreeSibling(parent, kFlatTreeNext)) return sibling;
  }
  return nullptr;
}

Node* FlatTreeNextSkippingChildren(const Node* node) {
  if (Node* sibling = FlatTreeSibling(node, kFlatTreeNext)) return sibling;
  return FlatTreeNextAncestorSibling(node);
}

Node* FlatTreePreviousPostOrder(const Node* node, const Node* stop) {
  if (Node* last = FlatTreeLastChild(node)) return last;
  for (const Node* current = node; current != stop;) {
    if (Node* sibling = FlatTreeSibling(current, kFlatTreePrevious)) return sibling;
    current = FlatTreeParent(current);
    if (current == nullptr) return nullptr;
  }
  return nullptr;
}

bool IsFlatTreeDescendantOf(const Node* node, const Node* ancestor) {
  if (FlatTreeFirstChild(ancestor) == nullptr) return false;
  if (node->IsConnected() != ancestor->IsConnected()) return false;
  for (Node* parent = FlatTreeParent(node); parent != nullptr; parent = FlatTreeParent(parent)) {
    if (parent == ancestor) return true;
  }
  return false;
}

Element* AssignedSlotOf(const Node* node) {
  Element* slot = FindSlotForNode(node);
  if (slot == nullptr) return nullptr;
  // A slot assigned to a slot of its own host's tree passes its nodes on.
  [[maybe_unused]] uint32_t steps = 0;
  while (Element* outer = FindSlotForNode(slot)) {
    KILN_DCHECK(++steps < kMaxSlotChainSteps, "slot assignments form a cycle");
    slot = outer;
  }
  return slot;
}

Element* FinalInsertionPoint(const Node* node) {
  Node* parent = node->ParentOrShadowHostNode();
  if (parent == nullptr) return nullptr;
  Element* host = nullptr;
  if (parent->IsShadowRoot()) {
    // The children of an older legacy root are distributed by their host when the root is shown
    // at a shadow insertion point.
    auto* root = static_cast<ShadowRoot*>(parent);
    if (root->assigned_insertion_point() == nullptr) return nullptr;
    host = root->host();
  } else if (parent->IsElementNode()) {
    host = static_cast<Element*>(parent);
  }
  if (host == nullptr) return nullptr;
  ElementShadow* shadow = host->Shadow();
  ElementShadowV0* legacy = shadow != nullptr ? shadow->legacy() : nullptr;
  const std::vector<Element*>* points = legacy != nullptr ? legacy->DestinationsOf(node) : nullptr;
  return points != nullptr && !points->empty() ? points->back() : nullptr;
}

bool IsActiveInsertionPoint(const Element* element) {
  // FIXME: of several older-tree insertion points in one shadow root only the first is active,
  // once shadow roots list them.
  return element->HasFlag(kNodeIsInsertionPoint) && InsertionPointMayBeActive(element);
}

ElementShadow* LegacyDistributionShadowOf(const Node* node) {
  if (node->IsShadowRoot()) return nullptr;
  Node* parent = node->parentNode();
  if (parent == nullptr) return nullptr;
  const bool shown_older_root =
      parent->IsShadowRoot() && static_cast<ShadowRoot*>(parent)->kind() == kShadowRootLegacy &&
      static_cast<ShadowRoot*>(parent)->assigned_insertion_point() != nullptr;
  const bool under_active_point = parent->IsElementNode() &&
                                  parent->HasFlag(kNodeIsInsertionPoint) &&
                                  IsActiveInsertionPoint(static_cast<Element*>(parent));
  if (shown_older_root || under_active_point) {
    const NodeScope* scope = node->scope();
    const Node* root = scope != nullptr ? scope->root_node() : nullptr;
    if (root == nullptr || !root->IsShadowRoot()) return nullptr;
    Element* host = static_cast<const ShadowRoot*>(root)->host();
    return host != nullptr ? host->Shadow() : nullptr;
  }
  if (parent->IsElementNode()) return static_cast<Element*>(parent)->Shadow();
  return nullptr;
}

Element* LegacyInsertionPointOf(const Node* node) {
  if (Element* point = FinalInsertionPoint(node)) return point;
  // Fallback content of a content point that took nothing is shown by that point.
  Node* parent = node->parentNode();
  const InsertionPoint* point = parent != nullptr ? InsertionPoint::From(parent) : nullptr;
  if (point != nullptr && point->IsActive() && point->distributed_nodes().Contains(node)) {
    return static_cast<Element*>(parent);
  }
  return nullptr;
}

Node* LegacyTreeParent(const Node* node) {
  if (node->IsShadowRoot()) return nullptr;
  Node* parent = node->parentNode();
  if (parent == nullptr || !parent->IsShadowRoot()) return parent;
  auto* root = static_cast<ShadowRoot*>(parent);
  if (root->kind() == kShadowRootLegacy && root->younger_shadow_root() != nullptr) return nullptr;
  return root->host();
}

// The node's own flat-tree questions. -------------------------------------------------------------

bool Node::IsActiveSlotOrInsertionPoint() const {
  if (!IsElementNode()) return false;
  const Element* element = static_cast<const Element*>(this);
  static const InternedString* const kSlot = new InternedString("slot");
  if (element->HasHtmlTagName(*kSlot)) return IsInOpenOrClosedShadowTree();
  return HasFlag(kNodeIsInsertionPoint) && IsActiveInsertionPoint(element);
}

bool Node::CanParticipateInFlatTree() const {
  return !IsShadowRoot() && !IsActiveSlotOrInsertionPoint();
}

Node* Node::EnclosingLinkEventParentOrSelf() const {
  static const InternedString* const kLinkTag = new InternedString("link");
  for (const Node* node = this; node != nullptr; node = FlatTreeParent(node)) {
    if (!node->HasFlag(kNodeIsLink)) continue;
    if (node->IsElementNode() && static_cast<const Element*>(node)->HasHtmlTagName(*kLinkTag)) {
      continue;
    }
    return const_cast<Node*>(node);
  }
  return nullptr;
}

}  // namespace engine
