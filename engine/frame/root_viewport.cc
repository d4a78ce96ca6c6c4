/*
 * Presents two scrollable areas, a layout viewport and a visual viewport inside it, as one
 * scroller whose offset is the sum of theirs. The joint offset is derived from the two areas, so a
 * scroll is turned into a delta and split: one viewport takes what its range allows and the other
 * gets the rest. Splits are computed from the offsets in the viewports' animators, while
 * GetScrollOffset reads the areas themselves, so the two must agree before a scroll starts. Range,
 * clamping and animation calls likewise combine or visit both viewports.
 */
#include "engine/frame/root_viewport.h"

#include <math.h>

#include <algorithm>

#include "base/check/check.h"

namespace engine {
namespace {

FloatPoint Add(FloatPoint a, FloatPoint b) { return {a.x + b.x, a.y + b.y}; }
FloatPoint Subtract(FloatPoint a, FloatPoint b) { return {a.x - b.x, a.y - b.y}; }
bool IsZero(FloatPoint point) { return point.x == 0 && point.y == 0; }

// Adds in 64 bits and clamps, so INT32_MAX + 1 stays INT32_MAX instead of overflowing, which would
// be undefined for signed integers.
int32_t SaturatedSum(int32_t a, int32_t b) {
  int64_t sum = int64_t{a} + b;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// Away from zero: the floor of a negative value, the ceiling of a positive one.
float RoundAwayFromZero(float value) { return value < 0 ? floorf(value) : ceilf(value); }

// Rectangles that only touch, or do not meet, give a zero-sized rectangle at the larger left and
// top, never a negative width or height.
FloatRect Intersection(const FloatRect& a, const FloatRect& b) {
  float left = std::max(a.x, b.x);
  float top = std::max(a.y, b.y);
  float right = std::min(a.x + a.width, b.x + b.width);
  float bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) return {left, top, 0, 0};
  return {left, top, right - left, bottom - top};
}

}  // namespace

// Only the position changes: the result is the view moved to where the target is aligned, at the
// view's own size. A caller sees that no scroll is needed when the position comes back equal.
FloatRect AlignRectInView(const FloatRect& view, const FloatRect& target,
                          ScrollAlignment horizontal, ScrollAlignment vertical) {
  return {static_cast<float>(
              AlignedScrollPosition(target.x, target.width, view.x, view.width, horizontal)),
          static_cast<float>(
              AlignedScrollPosition(target.y, target.height, view.y, view.height, vertical)),
          view.width, view.height};
}

// The root's own animator is not filled here. RootFrameViewport does that with
// UpdateScrollAnimator, after bringing both viewports' animators up to date.
RootViewport::RootViewport(ScrollingAreaBase* visual_viewport, ScrollingAreaBase* layout_viewport)
    : visual_viewport_(visual_viewport) {
  KILN_CHECK(visual_viewport != nullptr, "a root viewport joins a visual viewport");
  SetLayoutViewport(layout_viewport);
}

// Joining the viewport that is already joined returns early, which leaves its anchor uncleared.
// Otherwise the old viewport's anchor is handed back before the member is overwritten, since the
// member is the only way to it here.
void RootViewport::SetLayoutViewport(ScrollingAreaBase* layout_viewport) {
  KILN_CHECK(layout_viewport != nullptr, "a root viewport joins a layout viewport");
  if (layout_viewport == layout_viewport_) return;
  // The old viewport's anchor scrolls that viewport again; the new one's scrolls the root.
  if (layout_viewport_ != nullptr) {
    if (ScrollAnchor* anchor = layout_viewport_->GetScrollAnchor()) {
      anchor->SetScroller(layout_viewport_);
      anchor->ClearSelf();
    }
  }
  layout_viewport_ = layout_viewport;
  if (layout_viewport_ != nullptr) {
    if (ScrollAnchor* anchor = layout_viewport_->GetScrollAnchor()) {
      anchor->SetScroller(this);
      anchor->ClearSelf();
    }
  }
}

// The joint offset. -------------------------------------------------------------------------------

FloatPoint RootViewport::GetScrollOffset() const {
  return Add(layout_viewport_->GetScrollOffset(), visual_viewport_->GetScrollOffset());
}

// Floors the sum, not each part: 10.5 and 0.5 give 11, where adding two floors would give 10.
IntPoint RootViewport::ScrollOffsetInt() const { return FloorPointToIntegers(GetScrollOffset()); }

IntPoint RootViewport::MinimumScrollOffsetInt() const {
  IntPoint layout = layout_viewport_->MinimumScrollOffsetInt();
  IntPoint visual = visual_viewport_->MinimumScrollOffsetInt();
  return {SaturatedSum(layout.x, visual.x), SaturatedSum(layout.y, visual.y)};
}

IntPoint RootViewport::MaximumScrollOffsetInt() const {
  IntPoint layout = layout_viewport_->MaximumScrollOffsetInt();
  IntPoint visual = visual_viewport_->MaximumScrollOffsetInt();
  return {SaturatedSum(layout.x, visual.x), SaturatedSum(layout.y, visual.y)};
}

// Keeps the fraction that the integer maximum may lose: with a layout maximum of 900 and a visual
// one of 150.5 this is 1050.5, while the visual area floors its part and the integer version gives
// 1050.
FloatPoint RootViewport::MaximumScrollOffset() const {
  return Add(layout_viewport_->MaximumScrollOffset(), visual_viewport_->MaximumScrollOffset());
}

// The length of the range, not its end: a maximum of 900 and a minimum of -100 give 1000.
int32_t RootViewport::ScrollSize(ScrollbarOrientation orientation) const {
  IntPoint maximum = MaximumScrollOffsetInt();
  IntPoint minimum = MinimumScrollOffsetInt();
  return orientation == ScrollbarOrientation::kHorizontal ? SaturatedSum(maximum.x, -minimum.x)
                                                          : SaturatedSum(maximum.y, -minimum.y);
}

// Pairs the joint offset with the visual viewport's size, because only that part of the layout
// viewport is on screen.
IntRect RootViewport::VisibleContentRect(bool include_scrollbars) const {
  FloatPoint offset = GetScrollOffset();
  ViewSize size = visual_viewport_->VisibleContentSize(include_scrollbars);
  return {SaturatedFloor(offset.x), SaturatedFloor(offset.y), size.width, size.height};
}

ViewSize RootViewport::VisibleContentSize(bool include_scrollbars) const {
  return visual_viewport_->VisibleContentSize(include_scrollbars);
}

// One willing viewport is enough. VisualViewportArea answers true for both axes, so a true here
// does not mean the layout viewport may move; SplitViewportScroll asks that one separately for
// each axis.
bool RootViewport::UserInputScrollable(ScrollbarOrientation orientation) const {
  return visual_viewport_->UserInputScrollable(orientation) ||
         layout_viewport_->UserInputScrollable(orientation);
}

// The layout viewport alone decides this, as it does the scroll behavior, the step size and the
// anchor below; the visual viewport is not asked.
bool RootViewport::IsProgrammaticallyScrollable() const {
  return layout_viewport_->IsProgrammaticallyScrollable();
}

ScrollBehavior RootViewport::ScrollBehaviorStyle() const {
  return layout_viewport_->ScrollBehaviorStyle();
}

float RootViewport::ScrollStep(ScrollGranularity granularity,
                               ScrollbarOrientation orientation) const {
  return layout_viewport_->ScrollStep(granularity, orientation);
}

ScrollAnchor* RootViewport::GetScrollAnchor() { return layout_viewport_->GetScrollAnchor(); }

// Scrolling. -------------------------------------------------------------------------------------

FloatPoint RootViewport::AnimatorOffsetSum() const {
  return Add(layout_viewport_->GetScrollAnimator().CurrentOffset(),
             visual_viewport_->GetScrollAnimator().CurrentOffset());
}

// The root's animator holds a copy of the sum, which goes stale when a viewport moves by itself,
// so the scrolling entry points refresh it first.
void RootViewport::UpdateScrollAnimator() {
  GetScrollAnimator().SetCurrentOffset(AnimatorOffsetSum());
}

// The order of the tests matters. The automatic behavior is resolved first, so a smooth style on
// the layout viewport takes the smooth branch. Anchoring is tested before smoothness, so an
// anchoring scroll moves the layout viewport first even when smooth. Other smooth scrolls start
// with the visual viewport, and only the instant path clamps to the joint range here; the split
// clamps each share by itself.
void RootViewport::SetScrollOffset(FloatPoint offset, ViewScrollType type,
                                   ScrollBehavior behavior) {
  UpdateScrollAnimator();
  if (behavior == ScrollBehavior::kAuto) behavior = layout_viewport_->ScrollBehaviorStyle();
  if (type == ViewScrollType::kProgrammatic && !layout_viewport_->IsProgrammaticallyScrollable()) {
    return;
  }
  if (type == ViewScrollType::kAnchoring) {
    DistributeScrollBetweenViewports(offset, type, behavior, /*layout_first=*/true);
    return;
  }
  if (behavior == ScrollBehavior::kSmooth) {
    DistributeScrollBetweenViewports(offset, type, behavior, /*layout_first=*/false);
    return;
  }
  ScrollingAreaBase::SetScrollOffset(ClampScrollOffset(offset), type, behavior);
}

// The root has no offset of its own to store, so a new one is applied by moving the viewports,
// layout first and at once.
void RootViewport::UpdateScrollOffset(FloatPoint offset, ViewScrollType type) {
  DistributeScrollBetweenViewports(offset, type, ScrollBehavior::kInstant, /*layout_first=*/true);
}

// With the layout animator at 100 (maximum 150) and the visual one at 20, the old sum is 120. An
// offset of 200 is a delta of 80; layout first, the primary target clamps to 150, so 20 + 150 -
// 120 = 50 is applied and the remaining 30 takes the visual viewport to 50, if its range reaches
// that far. What neither can take is dropped.
void RootViewport::DistributeScrollBetweenViewports(FloatPoint offset, ViewScrollType type,
                                                    ScrollBehavior behavior, bool layout_first) {
  FloatPoint old = AnimatorOffsetSum();
  FloatPoint delta = Subtract(offset, old);
  if (IsZero(delta)) return;
  ScrollingAreaBase* primary = layout_first ? layout_viewport_ : visual_viewport_;
  ScrollingAreaBase* secondary = layout_first ? visual_viewport_ : layout_viewport_;

  FloatPoint primary_target =
      primary->ClampScrollOffset(Add(primary->GetScrollAnimator().CurrentOffset(), delta));
  primary->SetScrollOffset(primary_target, type, behavior);

  // What the primary did not take goes to the secondary.
  FloatPoint applied =
      Subtract(Add(secondary->GetScrollAnimator().CurrentOffset(), primary_target), old);
  FloatPoint remaining = Subtract(delta, applied);
  if (IsZero(remaining)) return;
  FloatPoint secondary_target =
      secondary->ClampScrollOffset(Add(secondary->GetScrollAnimator().CurrentOffset(), remaining));
  secondary->SetScrollOffset(secondary_target, type, behavior);
}

void RootViewport::SetScrollOffsetVisualFirst(FloatPoint offset, ViewScrollType type) {
  DistributeScrollBetweenViewports(offset, type, ScrollBehavior::kInstant, /*layout_first=*/false);
}

// Example on one axis, from 0 with a visual maximum of 50 and a target of 120.4: the visual
// viewport goes to 50, 70.4 is left, the layout viewport goes to 71, and the visual one moves back
// by 0.6 to 49.4. Rounding away from zero makes this work: at 70 the layout viewport would leave
// 0.4 that the visual one, already at its end, could not take.
void RootViewport::RestoreToAnchor(FloatPoint target) {
  // Setting each viewport where it stands clamps an offset its range no longer allows.
  visual_viewport_->SetScrollOffset(visual_viewport_->GetScrollOffset(),
                                    ViewScrollType::kProgrammatic, ScrollBehavior::kInstant);
  layout_viewport_->SetScrollOffset(layout_viewport_->GetScrollOffset(),
                                    ViewScrollType::kProgrammatic, ScrollBehavior::kInstant);

  // The visual viewport moves as far as it can ...
  FloatPoint delta = Subtract(target, GetScrollOffset());
  // The delta is measured anew after each move, because a viewport may have stopped short at the
  // end of its range.
  visual_viewport_->SetScrollOffset(Add(visual_viewport_->GetScrollOffset(), delta),
                                    ViewScrollType::kProgrammatic, ScrollBehavior::kInstant);

  // ... the layout viewport by whole pixels past what is left ...
  delta = Subtract(target, GetScrollOffset());
  IntPoint layout = layout_viewport_->ScrollOffsetInt();
  layout_viewport_->SetScrollOffset({static_cast<float>(layout.x) + RoundAwayFromZero(delta.x),
                                     static_cast<float>(layout.y) + RoundAwayFromZero(delta.y)},
                                    ViewScrollType::kProgrammatic, ScrollBehavior::kInstant);

  // ... and the visual viewport takes up the fraction that overshoot left.
  delta = Subtract(target, GetScrollOffset());
  visual_viewport_->SetScrollOffset(Add(visual_viewport_->GetScrollOffset(), delta),
                                    ViewScrollType::kProgrammatic, ScrollBehavior::kInstant);
}

// A user's scroll, offered to the visual viewport first. The delta counts steps and becomes pixels
// through the layout viewport's step size; the result reports unused distance in pixels.
ScrollResult RootViewport::SplitViewportScroll(ScrollGranularity granularity, FloatPoint delta) {
  UpdateScrollAnimator();
  FloatPoint pixels = {delta.x * ScrollStep(granularity, ScrollbarOrientation::kHorizontal),
                       delta.y * ScrollStep(granularity, ScrollbarOrientation::kVertical)};

  FloatPoint visual_share = visual_viewport_->GetScrollAnimator().ComputeDeltaToConsume(pixels);
  FloatPoint layout_delta = Subtract(pixels, visual_share);
  FloatPoint scrollable_axis_delta = {
      layout_viewport_->UserInputScrollable(ScrollbarOrientation::kHorizontal) ? layout_delta.x : 0,
      layout_viewport_->UserInputScrollable(ScrollbarOrientation::kVertical) ? layout_delta.y : 0};
  // When neither viewport would move, everything is returned as unused and running programmatic
  // animations are left alone.
  if (IsZero(visual_share) && IsZero(scrollable_axis_delta)) {
    return {0, 0, pixels.x, pixels.y};
  }

  // The user's scroll takes over from here, so animations are stopped on the root and both
  // viewports before either animator moves.
  ScrollingAreaBase::CancelProgrammaticScrollAnimation();
  layout_viewport_->CancelProgrammaticScrollAnimation();
  visual_viewport_->CancelProgrammaticScrollAnimation();

  ScrollResult visual = visual_viewport_->GetScrollAnimator().UserScroll(visual_share);
  if (visual_share.x == pixels.x && visual_share.y == pixels.y) return visual;

  // If 20 pixels are left on an axis the layout viewport may not scroll, it is passed 0 for that
  // axis and the 20 are added to the unused distance below.
  ScrollResult layout = layout_viewport_->GetScrollAnimator().UserScroll(scrollable_axis_delta);
  // An axis the layout viewport may not scroll keeps its delta unused.
  return {static_cast<uint8_t>(visual.did_scroll_x || layout.did_scroll_x),
          static_cast<uint8_t>(visual.did_scroll_y || layout.did_scroll_y),
          layout.unused_delta_x + (layout_delta.x - scrollable_axis_delta.x),
          layout.unused_delta_y + (layout_delta.y - scrollable_axis_delta.y)};
}

// The visible part is where both viewports overlap in document coordinates, without scrollbars. A
// layout viewport 600 high at 1000 and a visual one 300 high, 200 further down, overlap from 1200
// to 1500. The scroll is instant for every type, and the rectangle is returned unchanged whether
// or not anything moved, even when programmatic scrolling is refused.
FloatRect RootViewport::ScrollIntoView(const FloatRect& rect,
                                       const ScrollIntoViewParameters& parameters) {
  FloatPoint layout_offset = layout_viewport_->GetScrollAnimator().CurrentOffset();
  ViewSize layout_size = layout_viewport_->VisibleContentSize(false);
  FloatPoint joint_offset = AnimatorOffsetSum();
  ViewSize visual_size = visual_viewport_->VisibleContentSize(false);
  FloatRect view =
      Intersection({layout_offset.x, layout_offset.y, static_cast<float>(layout_size.width),
                    static_cast<float>(layout_size.height)},
                   {joint_offset.x, joint_offset.y, static_cast<float>(visual_size.width),
                    static_cast<float>(visual_size.height)});

  FloatRect exposed = AlignRectInView(view, rect, parameters.horizontal, parameters.vertical);
  if (exposed.x == view.x && exposed.y == view.y) return rect;

  FloatPoint offset = {exposed.x, exposed.y};
  UpdateScrollAnimator();
  if (parameters.type == ViewScrollType::kProgrammatic) {
    if (layout_viewport_->IsProgrammaticallyScrollable()) {
      ScrollingAreaBase::SetScrollOffset(ClampScrollOffset(offset), parameters.type,
                                         ScrollBehavior::kInstant);
    }
  } else if (parameters.type == ViewScrollType::kAnchoring) {
    DistributeScrollBetweenViewports(offset, parameters.type, ScrollBehavior::kInstant,
                                     /*layout_first=*/true);
  } else {
    ScrollingAreaBase::SetScrollOffset(ClampScrollOffset(offset), parameters.type,
                                       ScrollBehavior::kInstant);
  }
  return rect;
}

// Animations. ------------------------------------------------------------------------------------

void RootViewport::ServiceScrollAnimations(double monotonic_time) {
  ScrollingAreaBase::ServiceScrollAnimations(monotonic_time);
  layout_viewport_->ServiceScrollAnimations(monotonic_time);
  visual_viewport_->ServiceScrollAnimations(monotonic_time);
}

void RootViewport::UpdateCompositorScrollAnimations() {
  ScrollingAreaBase::UpdateCompositorScrollAnimations();
  layout_viewport_->UpdateCompositorScrollAnimations();
  visual_viewport_->UpdateCompositorScrollAnimations();
}

void RootViewport::CancelProgrammaticScrollAnimation() {
  ScrollingAreaBase::CancelProgrammaticScrollAnimation();
  layout_viewport_->CancelProgrammaticScrollAnimation();
  visual_viewport_->CancelProgrammaticScrollAnimation();
}

void RootViewport::ClearScrollableArea() {
  ScrollingAreaBase::ClearScrollableArea();
  layout_viewport_->ClearScrollableArea();
  visual_viewport_->ClearScrollableArea();
}

// The layout viewport converts first because the visual viewport's location is relative to it.
// With that location at (100, 50) and a scale of 2, a point the first step puts at (150, 80) ends
// at (100, 60).
FloatQuad RootViewport::LocalToVisibleContentQuad(const FloatQuad& quad, const LayoutNode* object,
                                                  uint32_t flags) const {
  if (layout_viewport_ == nullptr) return quad;
  const FloatQuad in_layout = layout_viewport_->LocalToVisibleContentQuad(quad, object, flags);
  return visual_viewport_->LocalToVisibleContentQuad(in_layout, object, flags);
}

runtime_base::SubpixelRect RootViewport::RootContentsToLayoutViewportContents(
    FrameView& view, const runtime_base::SubpixelRect& rect) const {
  const ViewScrollArea* own = view.LayoutViewportScrollableArea();
  // The view whose own scroller is the joined layout viewport needs no shift; for another view the
  // rectangle moves by the layout offset and keeps its size. The null test keeps a view without a
  // scroller from matching a layout viewport that answers null too.
  if (own != nullptr && own == layout_viewport_->AsViewScrollArea()) return rect;
  const FloatPoint offset = layout_viewport_->GetScrollOffset();
  runtime_base::SubpixelRect moved = rect;
  moved.location = {rect.location.first + runtime_base::SubpixelLength::FromFloat(offset.x),
                    rect.location.second + runtime_base::SubpixelLength::FromFloat(offset.y)};
  return moved;
}

}  // namespace engine
