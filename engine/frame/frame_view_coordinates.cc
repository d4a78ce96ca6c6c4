// FrameView: converting points and rectangles between a view's contents, its frame, its parent
// view's frame and the root frame (the topmost local view's). All integer arithmetic saturates.

#include <math.h>
#include <stdint.h>

#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/scaled_viewport.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/hit_test_point.h"
#include "engine/layout/layout_geometry.h"

namespace engine {
namespace {

// Overflow needs both operands to have the same sign, so the sign of b alone tells which end of
// the range was passed: Add(INT32_MAX - 1, 10) gives INT32_MAX.
int32_t Add(int32_t a, int32_t b) {
  int32_t sum;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT32_MAX : INT32_MIN;
  return sum;
}

int32_t Subtract(int32_t a, int32_t b) {
  int32_t difference;
  // Taking away a negative number can only overflow upward, and taking away a positive one only
  // downward, so 0 - INT32_MIN gives INT32_MAX.
  if (__builtin_sub_overflow(a, b, &difference)) return b < 0 ? INT32_MAX : INT32_MIN;
  return difference;
}

// The conversions only translate, so mapping the origin is enough and the size is carried over as
// it is. The size is not clamped when the origin saturates.
IntRect Moved(IntRect rect, IntPoint to) { return {to.x, to.y, rect.width, rect.height}; }

}  // namespace

// With a scroll offset of (10.7, 3.2) the floored offset is (10, 3), so the contents point (20,
// 20) becomes the frame point (10, 17).
IntPoint FrameView::ContentsToFrame(IntPoint point) const {
  const IntPoint offset = FlooredScrollOffset();
  return {Subtract(point.x, offset.x), Subtract(point.y, offset.y)};
}

IntRect FrameView::ContentsToFrame(IntRect rect) const {
  return Moved(rect, ContentsToFrame(IntPoint{rect.x, rect.y}));
}

// Undoes ContentsToFrame() exactly, unless one of the two saturated: a clamped coordinate does not
// come back to its old value.
IntPoint FrameView::FrameToContents(IntPoint point) const {
  const IntPoint offset = FlooredScrollOffset();
  return {Add(point.x, offset.x), Add(point.y, offset.y)};
}

IntRect FrameView::FrameToContents(IntRect rect) const {
  return Moved(rect, FrameToContents(IntPoint{rect.x, rect.y}));
}

FloatPoint FrameView::FrameToContentsFloat(FloatPoint point) const {
  // Note: the floored offset, as for whole points, so both forms agree on where a pixel is.
  const IntPoint offset = FlooredScrollOffset();
  return {point.x + static_cast<float>(offset.x), point.y + static_cast<float>(offset.y)};
}

// The child's frame rectangle is placed in this view's contents, so the result is a contents point
// and still needs ContentsToFrame() to become a frame point. Nothing here checks that `child`
// really belongs to this view.
IntPoint FrameView::ChildPointToSelf(const FrameView& child, IntPoint point) {
  return {Add(point.x, child.widget_.x), Add(point.y, child.widget_.y)};
}

IntRect FrameView::ChildRectToSelf(const FrameView& child, IntRect rect) {
  return Moved(rect, ChildPointToSelf(child, IntPoint{rect.x, rect.y}));
}

// Expects a point in this view's contents. A frame point has to go through FrameToContents()
// first, or the result is off by the scroll offset.
IntPoint FrameView::SelfPointToChild(const FrameView& child, IntPoint point) {
  return {Subtract(point.x, child.widget_.x), Subtract(point.y, child.widget_.y)};
}

IntRect FrameView::SelfRectToChild(const FrameView& child, IntRect rect) {
  return Moved(rect, SelfPointToChild(child, IntPoint{rect.x, rect.y}));
}

// The owner's content box is where layout placed it in the parent's contents: the frame
// rectangle (boxes are not transformed, so that placement is the whole local-to-absolute map).
IntPoint FrameView::MapOwnerPointToParent(IntPoint point) const {
  if (widget_.parent_view == nullptr) return point;
  // The child's placement is added before the parent's scroll offset is taken off. For a child at
  // (100, 200) in a parent scrolled by (10, 3), the point (5, 10) becomes (105, 210) and then (95,
  // 207).
  return widget_.parent_view->ContentsToFrame(ChildPointToSelf(*this, point));
}

IntRect FrameView::MapOwnerRectToParent(IntRect rect) const {
  return Moved(rect, MapOwnerPointToParent(IntPoint{rect.x, rect.y}));
}

IntPoint FrameView::MapParentPointToOwner(IntPoint point) const {
  if (widget_.parent_view == nullptr) return point;
  // The steps of MapOwnerPointToParent() in reverse: (95, 207) becomes (105, 210) in the parent's
  // contents, then (5, 10) in this view's frame.
  return SelfPointToChild(*this, widget_.parent_view->FrameToContents(point));
}

IntRect FrameView::MapParentRectToOwner(IntRect rect) const {
  return Moved(rect, MapParentPointToOwner(IntPoint{rect.x, rect.y}));
}

runtime_base::SubpixelRect FrameView::InvalidateRectInOwner(IntRect rect) {
  LayoutNode* owner = frame_ != nullptr ? frame_->OwnerLayoutNode() : nullptr;
  // An empty result means that no repaint was requested. The IsBox() test also has to precede the
  // cast below, which does no checking of its own.
  if (owner == nullptr || !owner->IsBox() || rect.width <= 0 || rect.height <= 0) return {};
  const auto& box = *static_cast<const BoxLayoutNode*>(owner);
  runtime_base::SubpixelRect dirty;
  dirty.location = {LayoutOfPixel(rect.x), LayoutOfPixel(rect.y)};
  dirty.size = {LayoutOfPixel(rect.width), LayoutOfPixel(rect.height)};
  // `rect` counts from the corner of the owner's content box. Adding that box's location moves it
  // into the owner's own coordinates, past whatever lies between the two corners.
  const runtime_base::SubpixelPair offset = box.ContentBoxRect().location;
  dirty.location.SaturatingAdd(offset.first, offset.second);
  // Layout nodes keep no dirty rectangles: the owner's box repaints whole, which covers it.
  owner->RequestPaintInvalidationWithoutGeometryChange(kPaintInvalidationForEmbeddedContent);
  return dirty;
}

IntPoint FrameView::ConvertPointToContainingView(IntPoint point) const {
  // A child view's frame sits in its parent's contents at its frame rectangle.
  return MapOwnerPointToParent(point);
}

IntPoint FrameView::ConvertPointFromContainingView(IntPoint point) const {
  return MapParentPointToOwner(point);
}

IntRect FrameView::ConvertRectToContainingView(IntRect rect) const {
  return MapOwnerRectToParent(rect);
}

IntRect FrameView::ConvertRectFromContainingView(IntRect rect) const {
  return MapParentRectToOwner(rect);
}

IntPoint FrameView::ConvertToRootFrame(IntPoint point) const {
  IntPoint result = point;
  // Each step leaves `result` in the frame of the parent view, which is what the next step
  // expects. The walk ends at the view without a parent, whose frame is the root frame.
  for (const FrameView* view = this; view->widget_.parent_view != nullptr;
       view = view->widget_.parent_view) {
    result = view->ConvertPointToContainingView(result);
  }
  return result;
}

IntPoint FrameView::ConvertFromRootFrame(IntPoint point) const {
  if (widget_.parent_view == nullptr) return point;
  // The conversions have to be undone from the root downward, but the views link only upward. The
  // recursion therefore climbs to the root first and converts one level at a time as it returns.
  return ConvertPointFromContainingView(widget_.parent_view->ConvertFromRootFrame(point));
}

// This view's own scroll offset comes off here, as ConvertToRootFrame() takes a frame point and
// applies only the ancestors' offsets.
IntPoint FrameView::ContentsToRootFrame(IntPoint point) const {
  return ConvertToRootFrame(ContentsToFrame(point));
}

IntRect FrameView::ContentsRectToRootFrame(IntRect rect) const {
  return Moved(rect, ContentsToRootFrame(IntPoint{rect.x, rect.y}));
}

IntPoint FrameView::RootFrameToContents(IntPoint point) const {
  return FrameToContents(ConvertFromRootFrame(point));
}

IntRect FrameView::ViewportRectToContents(IntRect rect) const {
  return Moved(rect, RootFrameToContents(IntPoint{rect.x, rect.y}));
}

IntPoint FrameView::UnscaledViewportToContents(FloatPoint point) const {
  // Flooring rather than truncating keeps negative points on the right pixel: at a scroll offset
  // of 10, -0.5 becomes -1 and then 9, where truncation would give 10.
  return RootFrameToContents(IntPoint{SaturatedFloor(point.x), SaturatedFloor(point.y)});
}

// The values are only stored. The point conversions here apply neither of them; InputScale() reads
// the scale.
void FrameView::SetInputOffsetAndScale(IntPoint offset, float scale) {
  input_offset_ = offset;
  input_scale_ = scale;
}

// Worked out on each call, so a change of page scale shows at once: a page scale of 1.5 and an
// input scale of 2 give 3. Without a frame or page the page scale counts as 1.
float FrameView::InputScale() const {
  Page* page = frame_ != nullptr ? frame_->page() : nullptr;
  const float page_scale = page != nullptr ? page->scaled_viewport().scale() : 1.0f;
  return page_scale * input_scale_;
}

FloatQuad FrameView::MapQuadToViewFrame(const BoxLayoutNode& box, FloatQuad quad) const {
  if (DocumentLayoutView() == nullptr) return quad;
  // The quad arrives relative to the box's border box, so it moves to absolute coordinates before
  // scrolling is taken off.
  quad.MoveByLayoutSize(AbsoluteBorderBox(box).location);
  for (FloatPoint* point : {&quad.p1, &quad.p2, &quad.p3, &quad.p4}) {
    // The exact scroll offset is used here, not the floored one: at an offset of 10.7 a corner at
    // 20 lands at about 9.3, while ContentsToFrame() gives 10.
    point->x -= scroll_offset_x_;
    point->y -= scroll_offset_y_;
  }
  return quad;
}

IntRect FrameView::BoundingBoxInOwner() const {
  Element* owner = frame_ != nullptr ? frame_->OwnerElement() : nullptr;
  LayoutNode* node = owner != nullptr ? owner->GetLayoutNode() : nullptr;
  if (node == nullptr || !node->IsBox())
    return {widget_.x, widget_.y, widget_.size.width, widget_.size.height};
  const auto& box = *static_cast<const BoxLayoutNode*>(node);
  runtime_base::SubpixelRect content = box.ContentBoxRect();
  // The content box is relative to the border box, so the border box's absolute location is added.
  // No scroll offset enters the result.
  content.location.SaturatingAdd(AbsoluteBorderBox(box).location);
  const int32_t x = SaturatedFloor(content.x().ToFloat());
  const int32_t y = SaturatedFloor(content.y().ToFloat());
  // Near edges round down and far edges round up, so the result encloses the whole box: edges at
  // 10.5 and 20.25 give x 10, max_x 21 and width 11. After ceilf() the floor only converts to an
  // integer within range.
  const int32_t max_x = SaturatedFloor(ceilf(content.MaxX().ToFloat()));
  const int32_t max_y = SaturatedFloor(ceilf(content.MaxY().ToFloat()));
  return {x, y, Subtract(max_x, x), Subtract(max_y, y)};
}

FloatPoint FrameView::RootFrameToContentsFloat(FloatPoint point) const {
  // The whole-pixel part of the point goes through the views; the fraction is kept.
  const IntPoint whole{SaturatedFloor(point.x), SaturatedFloor(point.y)};
  const IntPoint frame = ConvertFromRootFrame(whole);
  // Measured from the floor, the fraction is never negative and matches `whole`: -0.25 splits into
  // -1 and 0.75.
  const float fraction_x = point.x - floorf(point.x);
  const float fraction_y = point.y - floorf(point.y);
  return FrameToContentsFloat(
      {static_cast<float>(frame.x) + fraction_x, static_cast<float>(frame.y) + fraction_y});
}

}  // namespace engine
