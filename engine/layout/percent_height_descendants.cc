// The process-wide sets of boxes whose percentage heights resolved against a block's height:
// when that height changes the block marks them for layout, since nothing between them and the
// block may otherwise need it (a block with an auto height in a quirks-mode document passes the
// percentage on to the block above). Each box's rare data names the block holding it, so that
// the relation is undone from either side as boxes go. Main thread.

#include "engine/heap/open_hash_table.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/tracked_box_set.h"

namespace engine {

namespace {

// The set of each block that has percentage-height boxes, made on first use.
using PercentHeightRegistry =
    OpenHashTable<PointerKeyTraits<const BlockContainerBox>, TrackedBoxSet*>;

PercentHeightRegistry& Registry() {
  static auto* registry = new PercentHeightRegistry();
  return *registry;
}

}  // namespace

void BlockContainerBox::RegisterPercentHeightBox(BoxLayoutNode* box) {
  BoxExtraData& extra = box->EnsureRareData();
  if (extra.percent_height_container == this) return;
  if (extra.percent_height_container != nullptr) {
    extra.percent_height_container->UnregisterPercentHeightBox(box);
  }
  extra.percent_height_container = this;
  auto [bucket, is_new] = Registry().Add(this, nullptr);
  if (is_new) bucket->value = new TrackedBoxSet();
  bucket->value->Add(box);
  has_percent_height_set_ = true;
}

void BlockContainerBox::UnregisterPercentHeightBox(BoxLayoutNode* box) {
  if (!has_percent_height_set_) return;
  PercentHeightRegistry& registry = Registry();
  auto* set = registry.Find(this);
  if (set == nullptr) return;
  set->value->Remove(box);
  if (box->rare_data() != nullptr && box->rare_data()->percent_height_container == this) {
    box->rare_data()->percent_height_container = nullptr;
  }
  if (!set->value->empty()) return;
  delete set->value;
  registry.Remove(set);
  has_percent_height_set_ = false;
}

bool BlockContainerBox::HasPercentHeightDescendants() const {
  return PercentHeightDescendants() != nullptr;
}

const TrackedBoxSet* BlockContainerBox::PercentHeightDescendants() const {
  if (!has_percent_height_set_) return nullptr;
  auto* set = Registry().Find(this);
  return set != nullptr ? set->value : nullptr;
}

void BlockContainerBox::MarkPercentHeightBoxesForLayout() {
  const TrackedBoxSet* boxes = PercentHeightDescendants();
  if (boxes == nullptr) return;
  for (BoxLayoutNode* box : *boxes) {
    // The box and each node above it up to this block, stopping at one already marked; a box
    // that is no longer below this block is left alone.
    if (!box->IsDescendantOf(this)) continue;
    for (LayoutNode* node = box; node != this && !node->HasFlagA(kNormalChildNeedsLayout);
         node = node->Parent()) {
      node->SetFlagA(kNormalChildNeedsLayout);
    }
  }
}

bool BlockContainerBox::TakePercentHeightBaseChange() {
  const SubpixelLength base = PercentHeightBase();
  const bool changed = base != last_percent_height_base_;
  last_percent_height_base_ = base;
  return changed;
}

void BlockContainerBox::ForgetPercentHeightSet() {
  if (!has_percent_height_set_) return;
  has_percent_height_set_ = false;
  PercentHeightRegistry& registry = Registry();
  auto* set = registry.Find(this);
  if (set == nullptr) return;
  TrackedBoxSet* boxes = set->value;
  registry.Remove(set);
  for (BoxLayoutNode* box : *boxes) {
    if (box->rare_data() != nullptr) box->rare_data()->percent_height_container = nullptr;
  }
  delete boxes;
}

void BoxLayoutNode::UnregisterPercentHeightSubtree() {
  for (LayoutNode* node = this; node != nullptr; node = node->NextInPreOrder(this)) {
    if (!node->IsBox()) continue;
    auto* box = static_cast<BoxLayoutNode*>(node);
    if (box->rare_data() == nullptr || box->rare_data()->percent_height_container == nullptr) {
      continue;
    }
    box->rare_data()->percent_height_container->UnregisterPercentHeightBox(box);
  }
}

}  // namespace engine
