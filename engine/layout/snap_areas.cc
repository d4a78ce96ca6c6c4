// The snap areas of scroll containers: a box whose style gives it snap coordinates registers with
// the scroll container it snaps in, so that the container finds its areas without a walk. The box
// records its container and the container the set of its areas, both in their rare data, so that
// either side going undoes the relation. Main thread.

#include "engine/heap/open_hash_table.h"
#include "engine/layout/box_layout_node.h"

namespace engine {

struct SnapAreaSet {
  OpenHashTable<PointerKeyTraits<BoxLayoutNode>> areas;
};

BoxExtraData::BoxExtraData() = default;
BoxExtraData::~BoxExtraData() = default;

BoxLayoutNode* BoxLayoutNode::SnapContainer() const {
  return rare_data() != nullptr ? rare_data()->snap_container : nullptr;
}

bool BoxLayoutNode::HasSnapArea(const BoxLayoutNode* area) const {
  return rare_data() != nullptr && rare_data()->snap_areas != nullptr &&
         rare_data()->snap_areas->areas.Contains(const_cast<BoxLayoutNode*>(area));
}

uint32_t BoxLayoutNode::SnapAreaCount() const {
  return rare_data() != nullptr && rare_data()->snap_areas != nullptr
             ? rare_data()->snap_areas->areas.size()
             : 0;
}

void BoxLayoutNode::MoveToSnapContainer(BoxLayoutNode* container) {
  BoxLayoutNode* old_container = SnapContainer();
  if (old_container == container) return;
  if (old_container != nullptr) {
    std::unique_ptr<SnapAreaSet>& set = old_container->rare_data()->snap_areas;
    if (set != nullptr) {
      set->areas.RemoveKey(this);
      if (set->areas.size() == 0) set.reset();
    }
  }
  EnsureRareData().snap_container = container;
  if (container == nullptr) return;
  std::unique_ptr<SnapAreaSet>& set = container->EnsureRareData().snap_areas;
  if (set == nullptr) set = std::make_unique<SnapAreaSet>();
  set->areas.Add(this);
}

BoxLayoutNode* BoxLayoutNode::NearestSnapContainer() const {
  for (LayoutNode* node = Parent(); node != nullptr; node = node->Parent()) {
    if (node->IsBox() && (node->HasFlagA(kClipsOverflow) || node->IsLayoutView())) {
      return static_cast<BoxLayoutNode*>(node);
    }
  }
  return nullptr;
}

void BoxLayoutNode::UpdateSnapRegistration() {
  const bool snaps = style() != nullptr && !style()->extra().scroll_snap_coordinates.empty();
  BoxLayoutNode* container = snaps ? NearestSnapContainer() : nullptr;
  if (container != SnapContainer()) MoveToSnapContainer(container);
}

void BoxLayoutNode::ReleaseDependentSet() {
  if (rare_data() == nullptr || rare_data()->snap_areas == nullptr) return;
  // The areas snap in none until they register again.
  std::unique_ptr<SnapAreaSet> set = std::move(rare_data()->snap_areas);
  set->areas.ForEach([](auto& bucket) { bucket.key->EnsureRareData().snap_container = nullptr; });
}

void BoxLayoutNode::ForgetSnapRegistrations() {
  MoveToSnapContainer(nullptr);
  // The areas of a container that goes.
  ReleaseDependentSet();
}

}  // namespace engine
