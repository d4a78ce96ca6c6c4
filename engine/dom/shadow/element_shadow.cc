/*
 * Keeps a host's chain of shadow roots and recomputes what they show when that has changed. Adding
 * a root detaches the layout of the roots before it, links the new one at the young end and calls
 * MarkDirty, which flags the record and the host's ancestors. Node::RecalcDistribution later
 * follows those flags down the tree, hands a dirty record to DistributeShadowContent and clears
 * its flag. The kind of the youngest root picks the path there: the slot table for open and
 * closed, the legacy record otherwise. During static initialization these entry points are given
 * to the node tree as a table of functions.
 */
#include "engine/dom/shadow/element_shadow.h"

#include <vector>

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/dom/nodes/shadow_tree_hooks.h"
#include "engine/dom/shadow/element_shadow_v0.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/dom/shadow/shadow_slot_table.h"
#include "engine/dom/shadow/slot_element.h"
#include "engine/heap/gc_declared_member.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

// Only the two pointers held here are reported. Younger roots are not stored in the record, so
// they have to be reached from the oldest root.
void ElementShadow::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(legacy_);
  tracer->TraceMember(oldest_);
}

// The result is null while there is no root, and it may be of any kind: for the chain legacy,
// legacy, open the walk passes both legacy roots and ends at the open one.
ShadowRoot* ElementShadow::YoungestShadowRoot() const {
  ShadowRoot* root = oldest_;
  while (root != nullptr && root->kind() == kShadowRootLegacy &&
         root->younger_shadow_root() != nullptr) {
    root = root->younger_shadow_root();
  }
  return root;
}

ShadowRoot* ElementShadow::AddShadowRoot(Element* host, int32_t kind) {
  Document* document = host->document();
  // Counted before the append, while oldest_ still tells whether the host had a root.
  if (kind == kShadowRootLegacy && oldest_ != nullptr && document != nullptr) {
    document->CountFeatureUse(kSecondLegacyShadowRootFeature);
  }
  // The older roots give up their layout trees; the host shows the new one.
  for (ShadowRoot* root = YoungestShadowRoot(); root != nullptr;
       root = root->kind() == kShadowRootLegacy ? root->older_shadow_root() : nullptr) {
    if (root->IsConnected() && root->StyleChangeType() != kNodeReattachStyleChange &&
        host->document() != nullptr && host->document()->IsActive()) {
      LayoutAttachContext context;
      context.performing_reattach = true;
      root->DetachLayoutTree(context);
      root->MarkAncestorsChildNeedsStyleRecalc();
    }
  }
  // This also relies on oldest_ being null still: after AppendShadowRoot the test would fail and a
  // legacy host would get no distribution record.
  if (oldest_ == nullptr && (kind == kShadowRootBuiltIn || kind == kShadowRootLegacy)) {
    legacy_ = ElementShadowV0::Create(this);
    HeapWriteBarrier(this, legacy_);
  }
  ShadowRoot* root = ShadowRoot::Create(host, kind);
  AppendShadowRoot(root);
  root->InsertedInto(host);
  // MarkDirty reads the chain, so the root must be linked by now; with an empty chain it would
  // mark no ancestors.
  MarkDirty();
  host->SetFlag(kNodeChildNeedsStyleRecalc);
  // The change type is a value under one mask, so the old one is cleared before the new one is
  // set. A type at or above subtree is left as it is.
  if (host->StyleChangeType() < kNodeSubtreeStyleChange) {
    host->ClearFlag(kNodeStyleChangeMask);
    host->SetFlag(kNodeSubtreeStyleChange);
  }
  host->MarkAncestorsChildNeedsStyleRecalc();
  DomServices::Current().probes->DidAttachShadowRoot(host, root);
  return root;
}

void ElementShadow::AppendShadowRoot(ShadowRoot* root) {
  if (oldest_ == nullptr) {
    oldest_ = root;
    HeapWriteBarrier(this, root);
    return;
  }
  ShadowRoot* youngest = YoungestShadowRoot();
  youngest->SetYoungerShadowRoot(root);
  root->SetOlderShadowRoot(youngest);
}

void ElementShadow::MarkDirty() {
  if (needs_distribution_recalc_) return;
  needs_distribution_recalc_ = true;
  if (oldest_ != nullptr) oldest_->host()->MarkAncestorsForDistribution();
  ShadowRoot* youngest = YoungestShadowRoot();
  if (youngest == nullptr || youngest->kind() == kShadowRootOpen ||
      youngest->kind() == kShadowRootClosed) {
    return;
  }
  // Earlier legacy results are dropped at once, so that neither a destination nor a root's
  // insertion point outlives the change.
  if (legacy_ != nullptr) legacy_->ClearDestinations();
  for (ShadowRoot* root = youngest; root != nullptr;
       root = root->kind() == kShadowRootLegacy ? root->older_shadow_root() : nullptr) {
    root->set_assigned_insertion_point(nullptr);
  }
}

void DistributeShadowContent(ElementShadow* shadow) {
  ShadowRoot* youngest = shadow->YoungestShadowRoot();
  if (youngest == nullptr) return;
  if (youngest->kind() == kShadowRootOpen || youngest->kind() == kShadowRootClosed) {
    ShadowSlotTable* table = youngest->EnsureSlotTable();
    table->Reassign();
    if (table->needs_collect()) table->GatherSlots();
    // Each slot resolves what it shows in tree order (a nested slot's nodes are ready when its
    // assigned slot comes); then, from the last, falls back to its own children when it shows
    // nothing and reattaches what changed.
    std::vector<Element*> slots = table->slots();
    for (Element* slot : slots) {
      if (SlotElement* element = SlotElement::From(slot)) element->ResolveDistributedNodes();
    }
    for (auto it = slots.rbegin(); it != slots.rend(); ++it) {
      SlotElement* element = SlotElement::From(*it);
      if (element == nullptr) continue;
      element->UseFallbackContent();
      element->LazyReattachIfDistributionChanged();
    }
    return;
  }
  if (ElementShadowV0* legacy = shadow->legacy()) legacy->Distribute();
}

void Node::RecalcDistribution() {
  ElementShadow* shadow = IsElementNode() ? static_cast<Element*>(this)->Shadow() : nullptr;
  // A host is distributed before its children and shadow trees are entered, so hosts nested in
  // them start from a finished outer result.
  if (shadow != nullptr && shadow->needs_distribution_recalc()) {
    DistributeShadowContent(shadow);
    // The flag stays up during distribution, so a MarkDirty call on this record in the meantime
    // returns at once.
    shadow->ClearNeedsDistributionRecalc();
  }
  for (Node* child = firstChild(); child != nullptr; child = child->nextSibling()) {
    if (child->HasFlag(kNodeChildNeedsDistribution)) child->RecalcDistribution();
  }
  if (shadow != nullptr) {
    // Follows the plain younger links, so unlike YoungestShadowRoot it does not stop at a root
    // that is not legacy.
    for (ShadowRoot* root = shadow->OldestShadowRoot(); root != nullptr;
         root = root->younger_shadow_root()) {
      if (root->HasFlag(kNodeChildNeedsDistribution)) root->RecalcDistribution();
    }
  }
  ClearFlag(kNodeChildNeedsDistribution);
}

bool ElementShadow::HasSameStyles(const ElementShadow* a, const ElementShadow* b) {
  DomStyleHooks& style = *DomServices::Current().style;
  ShadowRoot* left = a->YoungestShadowRoot();
  ShadowRoot* right = b->YoungestShadowRoot();
  while (left != nullptr && right != nullptr) {
    Document* left_document = left->Node::document();
    Document* right_document = right->Node::document();
    std::vector<const void*> left_sheets =
        left_document != nullptr ? style.StyleSheetContentsOfScope(*left_document, left->scope())
                                 : std::vector<const void*>();
    std::vector<const void*> right_sheets =
        right_document != nullptr ? style.StyleSheetContentsOfScope(*right_document, right->scope())
                                  : std::vector<const void*>();
    if (left_sheets.size() != right_sheets.size()) return false;
    for (size_t i = left_sheets.size(); i-- > 0;) {
      // Contents are compared by address: two separate copies of the same rules count as
      // different.
      if (left_sheets[i] != right_sheets[i]) return false;
    }
    left = left->OlderShadowRoot();
    right = right->OlderShadowRoot();
  }
  // With two legacy roots on one side and one on the other, matching first sheets end the loop
  // with one pointer left over, and the answer is false.
  return left == nullptr && right == nullptr;
}

// The node tree asks about shadow records, distribution, slots and the flat tree through these
// (engine/dom/nodes/shadow_tree_hooks.h).
[[maybe_unused]] const bool kShadowTreeHooksFilledIn = [] {
  SetShadowTreeHooks(
      {.oldest_shadow_root = [](const ElementShadow* shadow) { return shadow->OldestShadowRoot(); },
       .youngest_shadow_root =
           [](const ElementShadow* shadow) { return shadow->YoungestShadowRoot(); },
       .mark_distribution_dirty =
           [](ElementShadow* shadow, bool legacy_only) {
             // With legacy_only set, a record whose first root was open or closed is left alone,
             // because it has no legacy record.
             if (!legacy_only || shadow->legacy() != nullptr) shadow->MarkDirty();
           },
       .recalc_distribution = [](Node* root) { root->RecalcDistribution(); },
       .check_slot_change = &CheckSlotChangeOf,
       .collect_legacy_event_path_steps = &CollectLegacyEventPathStepsOf,
       .slot_assigned_to = &FindSlotForNode,
       .flat_tree_parent = [](const Node* node) { return FlatTreeParent(node); }});
  return true;
}();

}  // namespace engine
