/*
 * Holds what a slot shows and passes on changes to it. A distribution pass sets the current list
 * aside, fills the assigned nodes, flattens them into the distributed list, falls back to the
 * slot's own children if that stays empty, and finally compares the new list with the saved one to
 * decide which nodes need new boxes. The steps must run in that order, because each reads what the
 * one before left. Separately, slot changes are signalled and mark the host's distribution dirty,
 * travelling outward through nested shadow trees.
 */
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/shadow/slot_element.h"

#include "base/check/check.h"
#include "engine/dom/hooks/dom_mutation_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/shadow_distribution_notes.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/dom/shadow/shadow_slot_table.h"

namespace engine {
namespace {

bool IsSlottable(const Node* node) {
  return node->IsTextNode() || (node->IsElementNode() && !node->HasFlag(kNodeIsInsertionPoint));
}

bool IsOpenOrClosed(const ShadowRoot* root) {
  return root != nullptr &&
         (root->kind() == kShadowRootOpen || root->kind() == kShadowRootClosed);
}

void MarkHostDistributionDirty(const ShadowRoot* root) {
  Element* host = root != nullptr ? root->host() : nullptr;
  if (ElementShadow* shadow = host != nullptr ? host->Shadow() : nullptr) shadow->MarkDirty();
}

// Two lists that hold the same nodes in the same order.
bool SameNodes(const DistributedNodeList& a, const DistributedNodeList& b) {
  return a.nodes() == b.nodes();
}

}  // namespace

SlotElement* SlotElement::Create(Document& document) { return MakeNode<SlotElement>(&document); }

namespace {
QualifiedName* SlotTag() {
  static QualifiedName* const tag = HtmlTagName("slot");
  return tag;
}
}  // namespace

SlotElement::SlotElement(Document* document) : HtmlElement(SlotTag(), document) {
  // Its style recalculation tells the distributed nodes first (WillRecalcStyle).
  SetFlag(kNodeHasOwnStyleHooks);
  if (document != nullptr && document->frame() != nullptr) {
    document->CountFeatureUse(kSlotElementFeature);
  }
}

SlotElement* SlotElement::From(Node* node) {
  // The tag test comes first, and the cast still gives null for a node that carries the slot name
  // but is not of this class.
  if (node == nullptr || !IsSlotElement(node)) return nullptr;
  return dynamic_cast<SlotElement*>(node);
}

const SlotElement* SlotElement::From(const Node* node) { return From(const_cast<Node*>(node)); }

void SlotElement::Trace(GcTracer* tracer) const {
  // All three lists must be traced: between SaveAndClearDistribution and
  // LazyReattachIfDistributionChanged, a node may be in the old list alone.
  for (Node* node : assigned_) tracer->TraceMember(node);
  distributed_.Trace(tracer);
  old_distributed_.Trace(tracer);
  HtmlElement::Trace(tracer);
}

bool SlotElement::IsInActiveShadowTree() const { return IsOpenOrClosed(ContainingShadowRoot()); }

std::vector<Node*> SlotElement::FlattenedAssignedNodes() const {
  // This is the result of the last distribution; nothing here brings it up to date.
  if (IsInActiveShadowTree()) return distributed_.nodes();
  // Outside an open or closed tree: the slottable descendants, looking through nested slots.
  std::vector<Node*> nodes;
  // Children text t, a slot holding b, a comment and a div holding p give t, b, div: the nested
  // slot is entered but not listed, the div is listed but not entered.
  for (Node* node = firstChild(); node != nullptr;) {
    if (!IsSlottable(node)) {
      node = TreeTraversal::NextSkippingChildren(node, this);
      continue;
    }
    if (IsSlotElement(node)) {
      node = TreeTraversal::NextWithin(node, this);
      continue;
    }
    nodes.push_back(node);
    node = TreeTraversal::NextSkippingChildren(node, this);
  }
  return nodes;
}

// Call this once per pass: the swap brings the earlier saved list into distributed_, where it is
// dropped, so a second call before the comparison would lose the list to compare against.
void SlotElement::SaveAndClearDistribution() {
  old_distributed_.Swap(distributed_);
  distributed_.Clear();
  assigned_.clear();
}

void SlotElement::AppendAssignedNode(Node* node) { assigned_.push_back(node); }

void SlotElement::AppendDistributedNode(Node* node) { distributed_.Append(node); }

void SlotElement::AppendDistributedNodesFrom(const SlotElement& other) {
  for (Node* node : other.distributed_.nodes()) distributed_.Append(node);
}

// Nested slots must have been resolved already, since their distributed lists are copied as they
// are now. With s and t assigned, and s an active slot showing a and b, the result is a, b, t.
void SlotElement::ResolveDistributedNodes() {
  for (Node* node : assigned_) {
    // Note: only a slot of an open or closed tree stands for its nodes; one elsewhere (a host
    // child in the document tree) never distributes, and is shown as itself.
    const SlotElement* slot = From(node);
    if (slot != nullptr && slot->IsInActiveShadowTree()) {
      AppendDistributedNodesFrom(*slot);
    } else {
      AppendDistributedNode(node);
    }
    // This slot is itself shown through a slot of its parent's tree, which shows these nodes.
    if (IsChildOfAuthorShadowHost()) {
      if (ElementShadow* shadow = parentElement()->Shadow()) shadow->MarkDirty();
    }
  }
}

void SlotElement::UseFallbackContent() {
  // Fallback applies only if nothing was distributed, so this has to follow
  // ResolveDistributedNodes.
  if (!distributed_.empty()) return;
  for (Node* child = firstChild(); child != nullptr; child = child->nextSibling()) {
    if (!IsSlottable(child)) continue;
    if (const SlotElement* slot = From(child)) {
      AppendDistributedNodesFrom(*slot);
    } else {
      AppendDistributedNode(child);
    }
  }
}

void SlotElement::LazyReattachIfDistributionChanged() {
  // Order counts: a, b against b, a is a change. Going from a, b to b, c detaches a, b and c, with
  // b visited in both loops.
  if (!SameNodes(old_distributed_, distributed_)) {
    // Every node that was or is shown here gets a box again where it now belongs.
    std::vector<Node*> old_nodes = old_distributed_.nodes();
    std::vector<Node*> new_nodes = distributed_.nodes();
    for (Node* node : old_nodes) node->DetachAndMarkForReattach();
    for (Node* node : new_nodes) node->DetachAndMarkForReattach();
  }
  old_distributed_.Clear();
}

Node* SlotElement::DistributedNodeNextTo(const Node* node) const {
  return distributed_.NextTo(node);
}

Node* SlotElement::DistributedNodePreviousTo(const Node* node) const {
  return distributed_.PreviousTo(node);
}

void SlotElement::PropagateStyleChange(int32_t change) {
  // Shown nodes are usually children of the host, not of this slot, so a walk down the slot's own
  // subtree would not reach them and they are marked here.
  if (change < 3 && StyleChangeType() < kNodeSubtreeStyleChange) return;
  std::vector<Node*> nodes = distributed_.nodes();
  for (Node* node : nodes) node->MarkForStyleRecalc(kNodeLocalStyleChange, "shown by a slot");
}

void SlotElement::DidSlotChange(int32_t kind) {
  if (kind == kSlotChangeSignal && !slot_change_signalled_) {
    // Set before the hook runs, because the hook may clear it during the call; setting it
    // afterwards would leave it on and swallow later signals.
    slot_change_signalled_ = true;
    DomServices::Current().mutations->SignalSlotChange(this);
  }
  MarkHostDistributionDirty(ContainingShadowRoot());
  // The chained kind marks outer hosts dirty without signalling their slots.
  CheckSlotChange(kSlotChangeChained);
}

bool SlotElement::FindHostChildWithSameSlotName() const {
  ShadowRoot* root = ContainingShadowRoot();
  ShadowSlotTable* table = root != nullptr ? root->slot_table() : nullptr;
  return table != nullptr && table->HostHasChildWithSlotName(SlotNameOf(this));
}

bool SlotElement::HasAssignedNodesSlow() const {
  ShadowRoot* root = ContainingShadowRoot();
  if (!IsOpenOrClosed(root)) return false;
  ShadowSlotTable* table = root->EnsureSlotTable();
  // Being first of the name is required: with two slots named x and a host child for x, the second
  // has no assigned nodes.
  return table->FirstSlotForName(SlotNameOf(this)) == this && FindHostChildWithSameSlotName();
}

int32_t SlotElement::InsertedInto(ParentNode* insertion_point) {
  int32_t result = HtmlElement::InsertedInto(insertion_point);
  // Lists from an earlier position do not apply here; the slot shows nothing until the next
  // distribution fills them.
  assigned_.clear();
  distributed_.Clear();
  return result;
}

void SlotElement::RemovedFrom(ParentNode* insertion_point) {
  assigned_.clear();
  distributed_.Clear();
  HtmlElement::RemovedFrom(insertion_point);
}

// The node's slot-change check. -------------------------------------------------------------------

void CheckSlotChangeOf(Node* node, int32_t kind) {
  if (!node->IsTextNode() && !(node->IsElementNode() && !node->HasFlag(kNodeIsInsertionPoint))) {
    return;
  }
  Node* parent = node->parentNode();
  if (parent == nullptr || !parent->IsElementNode()) return;
  auto* parent_element = static_cast<Element*>(parent);
  if (ShadowRoot* root = parent_element->OpenOrClosedShadowRoot()) {
    if (ShadowSlotTable* table = root->slot_table()) {
      if (SlotElement* slot = SlotElement::From(table->FirstSlotForName(SlotNameOf(node)))) {
        slot->DidSlotChange(kind);
      }
    }
    // Children of an open or closed host are never treated as fallback content, even if the host
    // is itself a slot.
    return;
  }
  // Fallback content of a slot that shows it.
  SlotElement* slot = SlotElement::From(parent_element);
  // A slot with assigned nodes does not show its children, so changes among them are ignored.
  if (slot != nullptr && slot->IsInActiveShadowTree() && !slot->HasAssignedNodesSlow()) {
    slot->DidSlotChange(kind);
  }
}

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord SlotElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "HTMLSlotElement", kWrapperClassIdNode << 1, &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
