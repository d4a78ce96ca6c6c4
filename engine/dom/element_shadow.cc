/*
 * Keeps a host's shadow roots as a chain from the oldest to the youngest and adds new ones at the
 * young end. Adding a root first detaches the layout of the existing ones, then links and inserts
 * the new root, and last marks distribution and style as stale. Only oldest_ is held here; the
 * others are reached through the links between the roots.
 */
#include "engine/dom/element_shadow.h"

#include "engine/dom/document.h"
#include "engine/dom/document_fragment.h"
#include "engine/dom/element.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

void ElementShadow::Trace(runtime_base::GcTracer* tracer) const { tracer->TraceMember(oldest_); }

// Null when there is no root. A root that is not legacy ends the walk, as only legacy roots are
// followed to a younger one.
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
  if (kind == kShadowRootLegacy && oldest_ != nullptr && document != nullptr) {
    document->CountFeatureUse(kSecondLegacyShadowRootFeature);
  }
  // The older roots give up their layout trees; the host shows the new one.
  for (ShadowRoot* root = YoungestShadowRoot(); root != nullptr;
       root = root->kind() == kShadowRootLegacy ? root->older_shadow_root() : nullptr) {
    // Skips roots that are not connected, are already marked for reattach, or belong to an
    // inactive document.
    if (root->IsConnected() && root->StyleChangeType() != kNodeReattachStyleChange &&
        host->document() != nullptr && host->document()->IsActive()) {
      LayoutAttachContext context;
      context.performing_reattach = true;
      root->DetachLayoutTree(context);
      root->MarkAncestorsChildNeedsStyleRecalc();
    }
  }
  ShadowRoot* root = ShadowRoot::Create(host, kind);
  // Linking comes before MarkDirty, which finds the host through oldest_ and would notify no
  // ancestors for a first root if it were still null.
  AppendShadowRoot(root);
  root->InsertedInto(host);
  MarkDirty();
  host->SetFlag(kNodeChildNeedsStyleRecalc);
  // Only raises the mark: a stronger one already set stays. The old value is cleared first because
  // the mask covers the whole change type, and setting a flag alone could mix two values.
  if (host->StyleChangeType() < kNodeSubtreeStyleChange) {
    host->ClearFlag(kNodeStyleChangeMask);
    host->SetFlag(kNodeSubtreeStyleChange);
  }
  host->MarkAncestorsChildNeedsStyleRecalc();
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
  // Already dirty means the ancestors were told before, so repeated calls do not walk up again.
  if (needs_distribution_recalc_) return;
  needs_distribution_recalc_ = true;
  if (oldest_ != nullptr) oldest_->host()->MarkAncestorsForDistribution();
  // FIXME: the legacy destination map and the assigned insertion points are cleared here once
  // legacy distribution exists.
}

}  // namespace engine
