// A box's reactions to the events of its life beside the style swap itself: joining and leaving
// a tree, its side records (offset adjustments, shape, snap, grid placement) kept in step with
// its style, and its last steps before it is deleted.

#include <unordered_map>

#include "engine/css/computed/style_flags.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/box_style_predicates.h"
#include "engine/layout/float_shape_record.h"
#include "engine/layout/layout_block_flow.h"
#include "runtime_base/layout/background_geometry.h"
#include "runtime_base/style/style_groups.h"

namespace engine {
namespace {

bool IsOutOfFlowStyle(const ComputedStyle* style) {
  if (style == nullptr) return false;
  const uint32_t position = PositionKind(*style);
  return position == kPositionAbsolute || position == kPositionFixed;
}

// The out-of-flow offset adjustments of the boxes that have one, by axis. Main thread; a box's
// entries go with it (PrepareForTeardown).
using AdjustmentMap = std::unordered_map<const BoxLayoutNode*, SubpixelLength>;
AdjustmentMap& InlineAdjustments() {
  static AdjustmentMap* map = new AdjustmentMap();
  return *map;
}
AdjustmentMap& BlockAdjustments() {
  static AdjustmentMap* map = new AdjustmentMap();
  return *map;
}

SubpixelLength Lookup(const AdjustmentMap& map, const BoxLayoutNode* box) {
  auto it = map.find(box);
  return it != map.end() ? it->second : SubpixelLength();
}

}  // namespace

bool BoxLayoutNode::CreatesGroup() const {
  const ComputedStyle* own = style();
  if (own == nullptr) return false;
  return !(own->extra().opacity >= 1) || HasMask() ||
         (own->extra().filter.get() != nullptr && !own->extra().filter->operations.empty()) ||
         HasFlagA(kHasReflection) ||
         runtime_base::BoxBlendModeOf(*own) != gfx2d::BlendMode::kSrcOver;
}

void BoxLayoutNode::SetInlineOffsetAdjustment(SubpixelLength value) {
  InlineAdjustments()[this] = value;
}
void BoxLayoutNode::SetBlockOffsetAdjustment(SubpixelLength value) {
  BlockAdjustments()[this] = value;
}
SubpixelLength BoxLayoutNode::InlineOffsetAdjustment() const {
  return Lookup(InlineAdjustments(), this);
}
SubpixelLength BoxLayoutNode::BlockOffsetAdjustment() const {
  return Lookup(BlockAdjustments(), this);
}
void BoxLayoutNode::ClearOffsetAdjustments() {
  InlineAdjustments().erase(this);
  BlockAdjustments().erase(this);
}

void BoxLayoutNode::RemoveFromFloatLists() {
  if (DocumentBeingDestroyed()) return;
  if (IsFloating()) BlockFlowBox::RemoveFloatFromBlockLists(*this);
  if (IsOutOfFlowPositioned()) BlockContainerBox::RemoveOutOfFlowDescendant(this);
}

void BoxLayoutNode::UpdateShapeOutsideAfterStyleChange(const ComputedStyle* style,
                                                       const ComputedStyle* old_style) {
  const runtime_base::ShapeSpec* shape =
      style != nullptr ? style->extra().shape_outside.get() : nullptr;
  const runtime_base::ShapeSpec* old_shape =
      old_style != nullptr ? old_style->extra().shape_outside.get() : nullptr;
  const runtime_base::Length margin =
      style != nullptr ? style->extra().shape_margin : runtime_base::Length::Fixed(0);
  const runtime_base::Length old_margin =
      old_style != nullptr ? old_style->extra().shape_margin : runtime_base::Length::Fixed(0);
  const float threshold = style != nullptr ? style->extra().shape_image_threshold : 0;
  const float old_threshold = old_style != nullptr ? old_style->extra().shape_image_threshold : 0;
  const bool shape_changed = shape != old_shape;
  if (!shape_changed && margin == old_margin && threshold == old_threshold) return;
  // The shape laid out for the float is out of date either way: its next placement makes it
  // again from the new values (or drops it without a shape).
  FloatShapeRecord::Forget(this);
  if (IsFloating() && (shape != nullptr || shape_changed)) RemoveFromFloatLists();
}

void BoxLayoutNode::UpdateGridPlacementAfterStyleChange(const ComputedStyle* old_style) {
  if (old_style == nullptr || style() == nullptr || !IsKind22(Parent())) return;
  const runtime_base::GridData& grid = *style()->extra().grid;
  const runtime_base::GridData& old_grid = *old_style->extra().grid;
  const bool placement_same =
      grid.row_start == old_grid.row_start && grid.row_end == old_grid.row_end &&
      grid.column_start == old_grid.column_start && grid.column_end == old_grid.column_end &&
      style()->extra().order == old_style->extra().order;
  const bool out_of_flow = IsOutOfFlowStyle(style());
  const bool was_out_of_flow = IsOutOfFlowStyle(old_style);
  if (placement_same && out_of_flow == was_out_of_flow) return;
  // An out-of-flow box in both styles takes no place among the grid's items.
  if (out_of_flow && was_out_of_flow) return;
  Parent()->MarkNeedsLayout(layout_reason::kStyleChange);
}

void BoxLayoutNode::UpdateScrollSnapAfterStyleChange(const ComputedStyle* style,
                                                     const ComputedStyle* old_style) {
  (void)old_style;
  const bool snaps = style != nullptr && !style->extra().scroll_snap_coordinates.empty();
  BoxLayoutNode* container = snaps ? NearestSnapContainer() : nullptr;
  if (container != SnapContainer()) MoveToSnapContainer(container);
}

void BoxLayoutNode::InsertedIntoTree() {
  UpdateScrollSnapAfterStyleChange(style(), nullptr);
  // Whose background the canvas takes is known once the document element and the body stand in
  // the tree.
  if (IsDocumentElementBox(*this) || IsBodyElementBox(*this)) UpdateFixedBackgroundStatus();
}

void BoxLayoutNode::BeforeRemovalFromTree() {
  // Out of the tree, a box snaps in no container.
  UpdateScrollSnapAfterStyleChange(nullptr, style());
}

void BoxLayoutNode::PrepareForTeardown() {
  if (BoxExtraData* extra = rare_data()) {
    extra->override_content_logical_width = SubpixelLength::Indefinite();
    extra->override_content_logical_height = SubpixelLength::Indefinite();
    extra->override_flags = 0;
  }
  ClearOffsetAdjustments();
  BlockContainerBox::RemoveOutOfFlowDescendant(this);
  if (rare_data() != nullptr && rare_data()->percent_height_container != nullptr) {
    rare_data()->percent_height_container->UnregisterPercentHeightBox(this);
  }
  FloatShapeRecord::Forget(this);
  ForgetSnapRegistrations();
  // The view must not keep the box after it goes.
  if (fixed_background_registered_) {
    fixed_background_registered_ = false;
    InProcessFrame* frame = GetFrame();
    FrameView* view = frame != nullptr ? DomServices::Current().frame->ViewOf(frame) : nullptr;
    if (view != nullptr) DomServices::Current().frame->SetFixedBackgroundObject(view, this, false);
  }
}

}  // namespace engine
