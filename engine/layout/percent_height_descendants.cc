// The process-wide sets of boxes whose percentage heights resolved against a block's height:
// when that height changes the block marks them for layout, since nothing between them and the
// block may otherwise need it (a block with an auto height in a quirks-mode document passes the
// percentage on to the block above). Each box's rare data names the block holding it, so that
// the relation is undone from either side as boxes go. Main thread.

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"

namespace engine {

namespace {

std::unordered_map<const BlockContainerBox*, std::vector<BoxLayoutNode*>>& PercentHeightSets() {
  static auto* sets =
      new std::unordered_map<const BlockContainerBox*, std::vector<BoxLayoutNode*>>();
  return *sets;
}

}  // namespace

void BlockContainerBox::RegisterPercentHeightBox(BoxLayoutNode* box) {
  BoxExtraData& extra = box->EnsureRareData();
  if (extra.percent_height_container == this) return;
  if (extra.percent_height_container != nullptr) {
    extra.percent_height_container->UnregisterPercentHeightBox(box);
  }
  extra.percent_height_container = this;
  PercentHeightSets()[this].push_back(box);
}

void BlockContainerBox::UnregisterPercentHeightBox(BoxLayoutNode* box) {
  auto& sets = PercentHeightSets();
  auto set = sets.find(this);
  if (set == sets.end()) return;
  std::vector<BoxLayoutNode*>& boxes = set->second;
  boxes.erase(std::remove(boxes.begin(), boxes.end(), box), boxes.end());
  if (box->rare_data() != nullptr && box->rare_data()->percent_height_container == this) {
    box->EnsureRareData().percent_height_container = nullptr;
  }
  if (boxes.empty()) sets.erase(set);
}

bool BlockContainerBox::HasPercentHeightDescendants() const {
  return PercentHeightDescendants() != nullptr;
}

const std::vector<BoxLayoutNode*>* BlockContainerBox::PercentHeightDescendants() const {
  auto& sets = PercentHeightSets();
  auto set = sets.find(this);
  return set != sets.end() ? &set->second : nullptr;
}

void BlockContainerBox::MarkPercentHeightBoxesForLayout() {
  const std::vector<BoxLayoutNode*>* boxes = PercentHeightDescendants();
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
  auto& sets = PercentHeightSets();
  auto set = sets.find(this);
  if (set == sets.end()) return;
  for (BoxLayoutNode* box : set->second) {
    if (box->rare_data() != nullptr) box->EnsureRareData().percent_height_container = nullptr;
  }
  sets.erase(set);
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
