/*
 * Moves a scroll offset within its range and reports what is left of a user's delta. Programmatic
 * requests enter through SetScrollOffset, which clamps, and user requests through UserScroll,
 * which works out the part that fits. Both end in ScrollToOffsetWithoutAnimation, which calls the
 * area's UpdateScrollOffset on a change. The animator and its area thus each hold an offset, and
 * the animator's copy decides whether anything moved.
 */
#include "engine/frame/scrolling_area_base.h"

#include <math.h>

#include <algorithm>

namespace engine {
namespace {

// `value` kept within [minimum, maximum]; NaN gives the minimum.
float ClampAxis(float value, float minimum, float maximum) {
  // The negated test is what catches NaN, since a comparison with NaN is false. On an inverted
  // range the minimum wins: 5 within [0, -3] gives min(5, 0) = 0.
  if (!(value > minimum)) return minimum;
  return std::min(value, std::max(minimum, maximum));
}

}  // namespace

void ScrollAnimator::ScrollToOffsetWithoutAnimation(FloatPoint offset, ViewScrollType type) {
  FloatPoint old = current_offset_;
  // Stored before the area is told, so an area that reads CurrentOffset inside UpdateScrollOffset
  // already sees the new value.
  current_offset_ = offset;
  if (old.x == offset.x && old.y == offset.y) return;
  area_->UpdateScrollOffset(offset, type);
}

FloatPoint ScrollAnimator::ComputeDeltaToConsume(FloatPoint delta) const {
  // An infinite or NaN delta counts as no movement on its axis. At 1300 with a maximum of 1400, a
  // delta of 5000 clamps to 1400 and 100 is consumed.
  FloatPoint target =
      area_->ClampScrollOffset({current_offset_.x + (isfinite(delta.x) ? delta.x : 0),
                                current_offset_.y + (isfinite(delta.y) ? delta.y : 0)});
  return {target.x - current_offset_.x, target.y - current_offset_.y};
}

ScrollResult ScrollAnimator::UserScroll(FloatPoint delta) {
  FloatPoint consumed = ComputeDeltaToConsume(delta);
  ScrollResult result;
  result.did_scroll_x = consumed.x != 0;
  result.did_scroll_y = consumed.y != 0;
  // Taken from the raw delta, so a non-finite one stays non-finite here. In the example above 5000
  // - 100 leaves 4900.
  result.unused_delta_x = delta.x - consumed.x;
  result.unused_delta_y = delta.y - consumed.y;
  if (consumed.x != 0 || consumed.y != 0) {
    ScrollToOffsetWithoutAnimation({current_offset_.x + consumed.x, current_offset_.y + consumed.y},
                                   ViewScrollType::kUser);
  }
  return result;
}

FloatPoint ScrollingAreaBase::MinimumScrollOffset() const {
  IntPoint minimum = MinimumScrollOffsetInt();
  return {static_cast<float>(minimum.x), static_cast<float>(minimum.y)};
}

FloatPoint ScrollingAreaBase::MaximumScrollOffset() const {
  IntPoint maximum = MaximumScrollOffsetInt();
  return {static_cast<float>(maximum.x), static_cast<float>(maximum.y)};
}

FloatPoint ScrollingAreaBase::ClampScrollOffset(FloatPoint offset) const {
  FloatPoint minimum = MinimumScrollOffset();
  FloatPoint maximum = MaximumScrollOffset();
  return {ClampAxis(offset.x, minimum.x, maximum.x), ClampAxis(offset.y, minimum.y, maximum.y)};
}

IntRect ScrollingAreaBase::VisibleContentRect(bool include_scrollbars) const {
  IntPoint offset = ScrollOffsetInt();
  ViewSize size = VisibleContentSize(include_scrollbars);
  return {offset.x, offset.y, size.width, size.height};
}

void ScrollingAreaBase::SetScrollOffset(FloatPoint offset, ViewScrollType type,
                                        ScrollBehavior behavior) {
  // FIXME: a smooth scroll has no animation yet; it lands at once like the others.
  (void)behavior;
  // The clamped offset is compared with the animator's, not the area's own. An area that changes
  // its offset by another path has to keep the animator in step through SetCurrentOffset, or a
  // request for the old value is dropped as unchanged.
  animator_.ScrollToOffsetWithoutAnimation(ClampScrollOffset(offset), type);
}

float ScrollingAreaBase::ScrollStep(ScrollGranularity granularity,
                                    ScrollbarOrientation orientation) const {
  ViewSize visible = VisibleContentSize(false);
  int32_t length =
      orientation == ScrollbarOrientation::kHorizontal ? visible.width : visible.height;
  switch (granularity) {
    case ScrollGranularity::kLine:
      return kLineScrollStep;
    case ScrollGranularity::kPage:
      // A page keeps an eighth of the view in sight, at least one line.
      return std::max(static_cast<float>(length) * 0.875f, 1.0f);
    case ScrollGranularity::kDocument: {
      IntPoint maximum = MaximumScrollOffsetInt();
      IntPoint minimum = MinimumScrollOffsetInt();
      // Widened to 64 bits because the difference of two 32-bit offsets can overflow. A range of
      // 1400 with 600 visible gives 2000, enough to reach either end from anywhere in the range.
      int64_t range = orientation == ScrollbarOrientation::kHorizontal
                          ? int64_t{maximum.x} - minimum.x
                          : int64_t{maximum.y} - minimum.y;
      return static_cast<float>(range + length);
    }
    case ScrollGranularity::kPixel:
      return 1;
  }
  return 1;
}

FloatQuad ScrollingAreaBase::LocalToVisibleContentQuad(const FloatQuad& quad, const LayoutNode*,
                                                       uint32_t) const {
  const FloatPoint offset = GetScrollOffset();
  auto moved = [&offset](FloatPoint point) {
    return FloatPoint{point.x - offset.x, point.y - offset.y};
  };
  return {moved(quad.p1), moved(quad.p2), moved(quad.p3), moved(quad.p4)};
}

}  // namespace engine
