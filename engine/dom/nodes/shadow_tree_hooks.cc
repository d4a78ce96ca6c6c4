// The node tree's members that ask the shadow folder (see shadow_tree_hooks.h): which of a host's
// roots each caller may see, the distribution and slot-change steps and the legacy steps of an
// event path.

#include "engine/dom/nodes/shadow_tree_hooks.h"

#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/node_scope.h"

namespace engine {
namespace {

// Without the shadow folder no host has a shadow record, so the record questions never come.
constinit ShadowTreeHooks g_hooks = {
    .oldest_shadow_root = [](const ElementShadow*) -> ShadowRoot* { return nullptr; },
    .youngest_shadow_root = [](const ElementShadow*) -> ShadowRoot* { return nullptr; },
    .mark_distribution_dirty = [](ElementShadow*, bool) {},
    .recalc_distribution = [](Node*) {},
    .check_slot_change = [](Node*, int32_t) {},
    .collect_legacy_event_path_steps = [](const Node*, std::vector<Node*>*) {},
    .slot_assigned_to = [](const Node*) -> Element* { return nullptr; },
    .flat_tree_parent = [](const Node* node) -> Node* { return node->parentNode(); }};

// The legacy walk: from the first root past legacy roots that have younger ones.
ShadowRoot* LegacyWalk(const Element* element) {
  ElementShadow* shadow = element->Shadow();
  return shadow != nullptr ? g_hooks.youngest_shadow_root(shadow) : nullptr;
}

}  // namespace

const ShadowTreeHooks& GetShadowTreeHooks() { return g_hooks; }

void SetShadowTreeHooks(const ShadowTreeHooks& hooks) { g_hooks = hooks; }

// A host's roots. ---------------------------------------------------------------------------------

ElementShadow* Element::Shadow() const {
  ElementExtraData* extra = ElementExtra();
  return extra != nullptr ? extra->shadow() : nullptr;
}

ShadowRoot* Element::FirstShadowRoot() const {
  ElementShadow* shadow = Shadow();
  return shadow != nullptr ? g_hooks.oldest_shadow_root(shadow) : nullptr;
}

ShadowRoot* Element::ShadowRootForScript() const {
  ShadowRoot* root = LegacyWalk(this);
  return root != nullptr && (root->kind() == kShadowRootLegacy || root->kind() == kShadowRootOpen)
             ? root
             : nullptr;
}

ShadowRoot* Element::OpenOrClosedShadowRoot() const {
  ShadowRoot* root = LegacyWalk(this);
  return root != nullptr && (root->kind() == kShadowRootOpen || root->kind() == kShadowRootClosed)
             ? root
             : nullptr;
}

ShadowRoot* Element::ClosedKindShadowRoot() const {
  ShadowRoot* root = LegacyWalk(this);
  return root != nullptr && root->kind() == kShadowRootClosed ? root : nullptr;
}

ShadowRoot* Element::ShadowRootExceptBuiltIn() const {
  ShadowRoot* root = LegacyWalk(this);
  return root != nullptr && root->kind() != kShadowRootBuiltIn ? root : nullptr;
}

ShadowRoot* Element::FirstNonLegacyShadowRoot() const { return LegacyWalk(this); }

// Distribution. -----------------------------------------------------------------------------------

void ShadowRoot::ChildrenChanged(const ChildrenChangeRecord& change) {
  DocumentFragment::ChildrenChanged(change);
  // FIXME: sibling-position style invalidation of the changed child joins with the targeted
  // invalidation of positional rules.
  if (assigned_insertion_point_ == nullptr) return;
  ShadowRoot* shown_in = assigned_insertion_point_->ContainingShadowRoot();
  Element* host = shown_in != nullptr ? shown_in->host() : nullptr;
  if (ElementShadow* shadow = host != nullptr ? host->Shadow() : nullptr) {
    g_hooks.mark_distribution_dirty(shadow, /*legacy_only=*/false);
  }
}

void Element::HostChildrenChanged() {
  ElementShadow* shadow = Shadow();
  if (shadow != nullptr) g_hooks.mark_distribution_dirty(shadow, /*legacy_only=*/true);
}

void Node::UpdateDistribution() {
  Document* document = this->document();
  if (IsConnected() && document != nullptr && !document->HasFlag(kNodeChildNeedsDistribution)) {
    return;
  }
  ScriptForbiddenSection forbid;
  Node* root = nullptr;
  if (IsConnected() && document != nullptr) {
    root = document;
  } else {
    // Out of the document: up through shadow hosts to the top of the disconnected tree.
    Node* node = this;
    for (;;) {
      Node* scope_root = node->scope() != nullptr ? node->scope()->root_node() : nullptr;
      if (scope_root == nullptr || !scope_root->IsShadowRoot() || !node->IsInShadowTree()) break;
      node = scope_root->ParentOrShadowHostNode();
      if (node == nullptr) break;
    }
    root = node;
    while (root->ParentOrShadowHostNode() != nullptr && !root->IsShadowRoot()) {
      root = root->ParentOrShadowHostNode();
    }
  }
  if (root != nullptr && root->HasFlag(kNodeChildNeedsDistribution)) {
    g_hooks.recalc_distribution(root);
  }
}

// Slots and legacy insertion points. --------------------------------------------------------------

void Node::CheckSlotChange(int32_t kind) { g_hooks.check_slot_change(this, kind); }

Element* Node::SlotAssignedTo() const { return g_hooks.slot_assigned_to(this); }

void Node::CollectLegacyEventPathSteps(std::vector<Node*>* out) const {
  g_hooks.collect_legacy_event_path_steps(this, out);
}

}  // namespace engine
