/*
 * Stores a box's frame rectangle so that each real change leaves the marks that paint and size
 * observers rely on. The setters pick a physical field, by writing mode for the logical ones, and
 * pass its address to one of two store helpers: positions go to the paint-only one, sizes to the
 * one that also reaches the element's observers. Writing through the mutable geometry() skips all
 * of these marks.
 */
#include "engine/layout/box_layout_node.h"

#include "engine/dom/nodes/element.h"
#include "engine/dom/observers/resize_observer.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/float_shape_record.h"

namespace engine {

BoxLayoutNode::BoxLayoutNode(Node* node) : LayoutNode(node) { SetFlagA(kIsBox); }

// Runs in the destructor body because members are destroyed only after it, so the teardown can
// still read the rare data.
BoxLayoutNode::~BoxLayoutNode() { PrepareForTeardown(); }

BoxExtraData& BoxLayoutNode::EnsureRareData() {
  if (rare_data_ == nullptr) rare_data_ = std::make_unique<BoxExtraData>();
  return *rare_data_;
}

bool BoxLayoutNode::StoreWithPaintMarks(SubpixelLength* field, SubpixelLength value) {
  if (*field == value) return false;
  *field = value;
  // A box already waiting for layout takes the value without paint marks; the result is still
  // true, so size observers are marked either way.
  if (!NeedsLayout()) {
    MarkGeometryChangedForPaint();
    MarkMayNeedPaintInvalidation();
  }
  return true;
}

void BoxLayoutNode::StoreSizeWithMarks(SubpixelLength* field, SubpixelLength value) {
  if (!StoreWithPaintMarks(field, value)) return;
  // The observers learn of the change at the next gathering, which compares the sizes again.
  Node* node = GetNode();
  // A box without a node, or whose node is not an element, has no observations to mark.
  if (node == nullptr || !node->IsElementNode()) return;
  if (ResizeObserverMap* observations = static_cast<Element*>(node)->ResizeObservers()) {
    observations->MarkEveryObservationSizeChanged();
  }
}

void BoxLayoutNode::SetWidth(SubpixelLength value) {
  StoreSizeWithMarks(&geometry_.frame_rect.size.first, value);
}

void BoxLayoutNode::SetHeight(SubpixelLength value) {
  StoreSizeWithMarks(&geometry_.frame_rect.size.second, value);
}

// In a vertical writing mode the block axis is x, so a logical top of 8 lands in location.first.
void BoxLayoutNode::SetLogicalTop(SubpixelLength value) {
  SubpixelRect& rect = geometry_.frame_rect;
  StoreWithPaintMarks(
      HasFlagA(kHorizontalWritingMode) ? &rect.location.second : &rect.location.first, value);
}

void BoxLayoutNode::SetLogicalLeft(SubpixelLength value) {
  SubpixelRect& rect = geometry_.frame_rect;
  StoreWithPaintMarks(
      HasFlagA(kHorizontalWritingMode) ? &rect.location.first : &rect.location.second, value);
}

void BoxLayoutNode::SetLogicalHeight(SubpixelLength value) {
  SubpixelRect& rect = geometry_.frame_rect;
  StoreSizeWithMarks(HasFlagA(kHorizontalWritingMode) ? &rect.size.second : &rect.size.first,
                     value);
}

void BoxLayoutNode::SetLogicalWidth(SubpixelLength value) {
  SubpixelRect& rect = geometry_.frame_rect;
  StoreSizeWithMarks(HasFlagA(kHorizontalWritingMode) ? &rect.size.first : &rect.size.second,
                     value);
}

// Without a style, writing mode 0 picks the side.
SubpixelLength BoxLayoutNode::CollapsedMarginBefore() const {
  return runtime_base::OutsetsLogicalBefore(geometry_.margins,
                                            style() ? style()->GetWritingMode() : 0);
}

SubpixelLength BoxLayoutNode::CollapsedMarginAfter() const {
  return runtime_base::OutsetsLogicalAfter(geometry_.margins,
                                           style() ? style()->GetWritingMode() : 0);
}

}  // namespace engine
