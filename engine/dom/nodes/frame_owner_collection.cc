#include "engine/dom/nodes/frame_owner_collection.h"

#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/connected_subframe_counts.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/subframe_disconnection.h"

namespace engine {

void FrameOwnerCollection::Collect(Node* node) {
  // Optimization: a subtree whose root counts no connected frame holds no owner with a frame, so
  // it is not walked at all.
  if (ConnectedSubframeCount(node) == 0) return;
  if (node->IsElementNode() && node->IsFrameOwnerElement()) {
    owners_.Append(static_cast<Element*>(node));
  }
  for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
    Collect(child);
  }
  if (!node->IsElementNode()) return;
  // A host's shadow trees, oldest first: the roots link to each other from the oldest on.
  for (ShadowRoot* root = static_cast<Element*>(node)->FirstShadowRoot(); root != nullptr;
       root = root->younger_shadow_root()) {
    Collect(root);
  }
}

void CollectFrameOwnerElements(FrameOwnerCollection& collector, Node* root) {
  if (root != nullptr) collector.Collect(root);
}

void DisconnectCollectedSubframes(FrameOwnerCollection& collector) { collector.DisconnectAll(); }

void FrameOwnerCollection::DisconnectAll() {
  if (owners_.size() == 0) return;
  // No frame is made under the root while its frames go.
  SubframeDisconnectScope disconnecting(root_);
  DomFrameHooks& frames = *DomServices::Current().frame;
  for (uint32_t i = 0; i < owners_.size(); ++i) {
    Element* owner = owners_[i];
    // Note: a nested document's unload handlers run as its frame goes, and they may move nodes:
    // an owner moved out from under the root is no longer this removal's to disconnect.
    if (i > 0 && root_ != nullptr && !root_->IsShadowIncludingInclusiveAncestorOf(owner)) {
      continue;
    }
    frames.DisconnectContentFrame(*owner);
  }
}

}  // namespace engine
